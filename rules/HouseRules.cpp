/*
 * Checks the room editor and batch window input in the order the windows expect. Every failure
 * becomes an information refusal that focuses the control to mend. It also turns a typed range
 * into whole numbers and builds the room codes a range gives.
 */
#include "HouseRules.h"

#include "Utils.h"

#include <cmath>

namespace HouseRules {

namespace {
Failure fail(const QString &message, const QString &control)
{
    return Failure::refusal(message, Failure::Icon::Information).focusOn(control);
}

bool shortNumber(const QString &text, int *out)
{
    // Under the default rounding mode, nearbyint rounds halves to even: "2.5" gives 2 and "3.5"
    // gives 4.
    const double r = std::nearbyint(Utils::val(text)); // halves to even
    // Infinities and NaN fail, as does anything outside the signed 16-bit range.
    if (!std::isfinite(r) || r < -32768 || r > 32767)
        return false;
    *out = int(r);
    return true;
}
} // namespace

Result<void> checkRoom(const QString &code, bool typeChosen)
{
    if (code.trimmed().isEmpty())
        return fail(QStringLiteral("请输入手牌编号！"), QStringLiteral("txtHouseCode"));
    if (!typeChosen)
        return fail(QStringLiteral("请选择包厢的类型！"), QStringLiteral("imgcmbAssort"));
    return Result<void>::done();
}

Result<void> checkBatch(const QString &first, const QString &last, bool typeChosen)
{
    using Utils::isNumeric;
    using Utils::val;
    if (first.trimmed().isEmpty())
        return fail(QStringLiteral("请输入手牌编号！"), QStringLiteral("txtHouseCode"));
    if (!isNumeric(first))
        return fail(QStringLiteral("手牌编号只能输入数字！"), QStringLiteral("txtHouseCode"));
    if (!isNumeric(last))
        return fail(QStringLiteral("手牌的结束编号只能输入数字！"), QStringLiteral("txtEndCode"));
    if (val(last) < val(first))
        return fail(QStringLiteral("手牌的结束编号应大于开始编号！"), QStringLiteral("txtEndCode"));
    if (!typeChosen)
        return fail(QStringLiteral("请选择包厢的类型！"), QStringLiteral("imgcmbAssort"));
    return Result<void>::done();
}

bool batchRange(const QString &first, const QString &last, int *from, int *to)
{
    // The end of the range is read first; when it fails, the start is not read and *from is left
    // untouched.
    return shortNumber(last, to) && shortNumber(first, from);
}

QString batchCode(const QString &prefix, int number)
{
    // With prefix "A", 5 gives "A05" and 12 gives "A12".
    return prefix + (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

QStringList batchCodes(const QString &prefix, int from, int to)
{
    QStringList codes;
    // A start above the end gives an empty list.
    for (int n = from; n <= to; ++n)
        codes << batchCode(prefix, n);
    return codes;
}

} // namespace HouseRules
