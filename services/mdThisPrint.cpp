#include "mdThisPrint.h"

namespace mdThisPrint {

QString PrintResult::errorText() const
{
    return error ? error->text() : QString();
}

std::optional<Failure> PrintResult::failure() const
{
    return failure([this](const QString &) { return *error; });
}

std::optional<Failure> PrintResult::failure(const std::function<Failure(const QString &)> &told) const
{
    if (error)
        return told(errorText()).after(warnings);
    if (warnings.empty())
        return std::nullopt;
    return warnings.back().after(std::vector<Failure>(warnings.begin(), warnings.end() - 1));
}

QString savedNotPrintedText(const QString &saved, const QString &printError)
{
    return saved + QStringLiteral("，但单据没有打印：") + printError;
}

} // namespace mdThisPrint
