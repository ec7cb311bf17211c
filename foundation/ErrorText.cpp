#include "ErrorText.h"

#include "DbError.h"
#include "Utils.h"

namespace ErrorText {

NumberedError::NumberedError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{}

int errorNumber(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->number();
    if (const auto *f = dynamic_cast<const NumberedError *>(&error))
        return f->number();
    if (const auto *o = dynamic_cast<const Utils::OverflowError *>(&error))
        return o->number();
    return GeneralErrorNumber;
}

QString errorDescription(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->description();
    if (const auto *f = dynamic_cast<const NumberedError *>(&error))
        return f->description();
    return QString::fromUtf8(error.what());
}

namespace {

// Calls use(error) for a std::exception, or answers fallback for anything else.
template<typename T, typename Use>
T withError(std::exception_ptr error, T fallback, Use use)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return use(e);
    } catch (...) {} // not a std::exception: it has no text of its own, the fallback stands for it
    return fallback;
}

} // namespace

int errorNumber(std::exception_ptr error)
{
    return withError<int>(error, GeneralErrorNumber, [](const std::exception &e) { return errorNumber(e); });
}

QString errorDescription(std::exception_ptr error)
{
    return withError<QString>(error, QStringLiteral("未知错误"),
                              [](const std::exception &e) { return errorDescription(e); });
}

} // namespace ErrorText
