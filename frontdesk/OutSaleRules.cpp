/*
 * Keeps a counter sale's lines by key with a running total and cost, and holds the sale's small
 * rules: the amount due under the pay-money setting, the quantity text, and the check of the cash
 * given.
 */
#include "OutSaleRules.h"

#include "CheckoutRules.h"
#include "Utils.h"

namespace OutSaleRules {

Money Line::amount() const
{
    // A gift line adds nothing to the total, though cost() still counts it.
    return gift ? Money() : num.times(price);
}

Money Line::cost() const
{
    return num.times(unitCost);
}

// Any line already under the key is removed first, so adding again replaces it instead of counting
// it twice. The total is rounded again to two places, half away from zero, after each change,
// while the cost is summed unrounded.
void Lines::add(const QString &key, const Line &line)
{
    remove(key);
    m_lines.insert(key, line);
    m_total = (m_total + line.amount()).rounded(2, Money::Rounding::HalfAwayFromZero);
    m_cost += line.cost();
}

bool Lines::remove(const QString &key)
{
    const auto it = m_lines.constFind(key);
    if (it == m_lines.constEnd())
        return false;
    m_total = (m_total - it->amount()).rounded(2, Money::Rounding::HalfAwayFromZero);
    m_cost -= it->cost();
    m_lines.erase(it);
    return true;
}

bool Lines::setRemark(const QString &key, const QString &remark)
{
    const auto it = m_lines.find(key);
    if (it == m_lines.end())
        return false;
    it->remark = remark;
    return true;
}

void Lines::clear()
{
    m_lines.clear();
    m_total = Money();
    m_cost = Money();
}

// The pointer points into the hash and holds only until the next add, remove or clear.
const Line *Lines::find(const QString &key) const
{
    const auto it = m_lines.constFind(key);
    return it == m_lines.constEnd() ? nullptr : &*it;
}

Money AmountDue(Money total, const QString &payMoneyFormat)
{
    // The setting counts by its number: " 1", "1.0" and "1" alike.
    const qint64 format = Money::fromText(payMoneyFormat).toWholeHalfEven();
    // The setting goes through Money and toWholeHalfEven, and its whole number is turned back into
    // text for CheckoutRules.
    return CheckoutRules::ByPayMoneyFormat(total, QString::number(format));
}

QString QuantityText(Quantity num)
{
    // Only nonzero quantities strictly between -1 and 1 take the two-place compact form; zero and
    // quantities of magnitude 1 or more use the quantity's own text.
    if (!num.isZero() && num > Quantity::fromWhole(-1) && num < Quantity::fromWhole(1))
        return Money::fromRaw(num.raw()).toCompactString(2);
    return num.toString();
}

PayCheck CheckPay(const QString &cashText, const QString &settleText)
{
    // The cash is tested first, so a non-numeric entry is reported even if the settle text is bad
    // too. The settle text itself is never tested.
    if (!ZRmdCommon::IsNumeric(cashText))
        return PayCheck::CashNotNumeric;
    // Cash equal to the settle amount passes.
    if (Money::fromText(settleText) > Money::fromText(cashText))
        return PayCheck::CashBelowSettle;
    return PayCheck::Ok;
}

QString PayCheckText(PayCheck check)
{
    switch (check) {
    case PayCheck::CashNotNumeric:
        return QStringLiteral("您输入的顾客支付金额有误，请重新输入！");
    case PayCheck::CashBelowSettle:
        return QStringLiteral("实收金额不能小于结算金额，请检查输入是否正确！");
    case PayCheck::Ok:
        break;
    }
    // Ok, and any value outside the switch, gives an empty string.
    return QString();
}

} // namespace OutSaleRules
