#include "HouseRules.h"

#include "Utils.h"

#include <cmath>

namespace HouseRules {

namespace {
std::optional<Failure> fail(int n, const QString &message, const QString &control, bool select)
{
    return Failure{n, message, control, select};
}

bool shortNumber(const QString &text, int *out)
{
    const double r = std::nearbyint(Utils::val(text)); // halves to even
    if (!std::isfinite(r) || r < -32768 || r > 32767)
        return false;
    *out = int(r);
    return true;
}
} // namespace

std::optional<Failure> checkRoom(const QString &code, bool typeChosen)
{
    if (code.trimmed().isEmpty())
        return fail(1, QStringLiteral("请输入手牌编号！"), QStringLiteral("txtHouseCode"), false);
    if (!typeChosen)
        return fail(2, QStringLiteral("请选择包厢的类型！"), QStringLiteral("imgcmbAssort"), false);
    return std::nullopt;
}

std::optional<Failure> checkBatch(const QString &first, const QString &last, bool typeChosen)
{
    using Utils::isNumeric;
    using Utils::val;
    if (first.trimmed().isEmpty())
        return fail(1, QStringLiteral("请输入手牌编号！"), QStringLiteral("txtHouseCode"), false);
    if (!isNumeric(first))
        return fail(2, QStringLiteral("手牌编号只能输入数字！"), QStringLiteral("txtHouseCode"), true);
    if (!isNumeric(last))
        return fail(3, QStringLiteral("手牌的结束编号只能输入数字！"), QStringLiteral("txtEndCode"), true);
    if (val(last) < val(first))
        return fail(4, QStringLiteral("手牌的结束编号应大于开始编号！"), QStringLiteral("txtEndCode"), true);
    if (!typeChosen)
        return fail(5, QStringLiteral("请选择包厢的类型！"), QStringLiteral("imgcmbAssort"), false);
    return std::nullopt;
}

bool batchRange(const QString &first, const QString &last, int *from, int *to)
{
    return shortNumber(last, to) && shortNumber(first, from);
}

QString batchCode(const QString &prefix, int number)
{
    return prefix + (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

QStringList batchCodes(const QString &prefix, int from, int to)
{
    QStringList codes;
    for (int n = from; n <= to; ++n)
        codes << batchCode(prefix, n);
    return codes;
}

} // namespace HouseRules
