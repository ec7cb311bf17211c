#include "BillMoney.h"

namespace BillMoney {

Money ExpenseMoney(Money price, double num)
{
    return price.times(num);
}

Money oughtMoney(Money price, double num, bool isFree)
{
    return isFree ? Money() : price.times(num);
}

Money Income(Money price, Money procurePrice, double num)
{
    return (price - procurePrice).times(num);
}

Money goodsMoney(const QVector<BillLine> &lines)
{
    Money total;
    for (const BillLine &line : lines)
        if (line.isDel != 1)
            total += line.oughtMoney;
    return total;
}

Money goodsCost(const QVector<BillLine> &lines)
{
    Money total;
    for (const BillLine &line : lines)
        if (line.isDel != 1 && line.hasCost)
            total += (line.isFree ? line.expenseMoney : line.oughtMoney) - line.income;
    return total.rounded(2, Money::Rounding::HalfAwayFromZero);
}

} // namespace BillMoney
