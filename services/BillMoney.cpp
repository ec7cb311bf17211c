/*
 * Money rules of bill lines and bills as pure functions over Money. Line amounts come from price
 * times quantity, and bill sums skip deleted lines. The amount due is rounded to the fen first and
 * then to a whole number by the pay-money setting. Two checks keep the figures within what an
 * amount box takes.
 */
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
    // A gift line counts its full price, not its zero due. For example, a gift with expenseMoney
    // 20 and income 5 adds 15.
    return total.rounded(2, Money::Rounding::HalfAwayFromZero);
}

Money wholeByPayMoneyFormat(Money amount, const QString &payMoneyFormat)
{
    const QString format = payMoneyFormat.trimmed();
    if (format == QLatin1String("1")) {
        // The integer division truncates toward zero. So -3.40 gives -3 here and needs the step
        // below to reach -4.
        qint64 whole = amount.raw() / Money::Scale;
        if (amount.raw() < 0 && amount.raw() % Money::Scale != 0)
            --whole; // the next whole number down
        return Money::fromYuan(whole);
    }
    if (format == QLatin1String("2"))
        return amount.rounded(0, Money::Rounding::HalfAwayFromZero);
    return amount;
}

Money byPayMoneyFormat(Money total, const QString &payMoneyFormat)
{
    // Rounding to the fen comes before the whole-yuan step. For example, 9.996 first becomes
    // 10.00, so setting "1" gives 10, not 9.
    return wholeByPayMoneyFormat(total.rounded(2, Money::Rounding::HalfAwayFromZero), payMoneyFormat);
}

Money amountDue(Money goodsMoney, Money roomCharge, const QString &payMoneyFormat)
{
    return byPayMoneyFormat(goodsMoney + roomCharge, payMoneyFormat);
}

Money billedRoomCharge(Money goodsMoney, Money roomCharge)
{
    // When the goods money is on the fen, the charge becomes the rounded sum less the goods. For
    // example, goods 10.00 and room 3.124 sum to 13.124, which rounds to 13.12, so the charge is
    // 3.12.
    if (goodsMoney.toFen() != goodsMoney)
        return roomCharge.toFen();
    return (goodsMoney + roomCharge).toFen() - goodsMoney;
}

bool amountsFit(Money goodsMoney, Money roomCharge, const QString &payMoneyFormat)
{
    // Both within the range, their sum cannot pass what the type holds.
    return goodsMoney.fitsEntry() && roomCharge.fitsEntry()
        && amountDue(goodsMoney, roomCharge, payMoneyFormat).fitsEntry();
}

} // namespace BillMoney
