/*
 * Turns a caught exception into the number and description that the error boxes show, and runs
 * bodies under a trap that boxes whatever they throw. The std::exception overloads test the
 * concrete type. DbError and this namespace's Failure carry both number and description; the
 * overflow error carries a number only. Anything else takes GeneralErrorNumber and its what()
 * text. The exception_ptr overloads rethrow to reach that type. run answers false after the
 * unexpected-error box, and runWithContext after a plain error box under a context.
 */
#include "ErrorTrap.h"

#include "DbAccess.h"

namespace ErrorTrap {

Failure::Failure(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{}

int errorNumber(const std::exception &error)
{
    // DbError is tested first, so a DbError that is also another listed type reports the DbError
    // number.
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->number();
    if (const auto *f = dynamic_cast<const Failure *>(&error))
        return f->number();
    if (const auto *o = dynamic_cast<const ZRmdCommon::OverflowError *>(&error))
        return o->number();
    return GeneralErrorNumber;
}

QString errorDescription(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->description();
    if (const auto *f = dynamic_cast<const Failure *>(&error))
        return f->description();
    // The overflow error reaches this line too, so its description is its what() text.
    return QString::fromUtf8(error.what());
}

namespace {

// Calls use(error) for a std::exception, or answers fallback for anything else.
template<typename T, typename Use>
T withError(std::exception_ptr error, T fallback, Use use)
{
    // A null pointer is not rethrown and falls straight through to the fallback.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return use(e);
    } catch (...) {}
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

void report(std::exception_ptr error, const QString &procedure, const QString &holder, ZRmdCommon::ErrorPlace place)
{
    ZRmdCommon::ShowUnexpectedError(errorNumber(error), errorDescription(error), procedure, holder, place);
}

bool run(const QString &procedure, const QString &holder, const std::function<void()> &body,
         ZRmdCommon::ErrorPlace place)
{
    try {
        body();
        return true;
    } catch (...) {
        // The box is shown from inside the catch, and false tells the caller the body did not
        // finish.
        report(std::current_exception(), procedure, holder, place);
        return false;
    }
}

bool runWithContext(const QString &context, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (...) {
        ZRmdCommon::ShowError(errorDescription(std::current_exception()), context);
        return false;
    }
}

} // namespace ErrorTrap
