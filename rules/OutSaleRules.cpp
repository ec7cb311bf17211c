/*
 * Keeps a counter sale's lines by key, with a running total rounded to the fen and an unrounded
 * running cost, and derives the amount due and the cash check from typed text. Lines::add and
 * Lines::remove compute every new figure before touching any member, so a refused call leaves the
 * list, total and cost as they were. CheckPay reads both amounts first and then tests them in a
 * fixed order.
 */
#include "OutSaleRules.h"

#include "CheckoutRules.h"
#include "Failure.h"
#include "Utils.h"

namespace OutSaleRules {

Money Line::amount() const
{
    return gift ? Money() : num.times(price);
}

Money Line::cost() const
{
    // Cost ignores the gift flag, so a gift line still adds its goods' cost.
    return num.times(unitCost);
}

namespace {

Money toFen(Money m)
{
    // For example, 1.005 becomes 1.01 and -1.005 becomes -1.01.
    return m.rounded(2, Money::Rounding::HalfAwayFromZero);
}

} // namespace

bool Lines::add(const QString &key, const Line &line)
{
    Money amount;
    Money total;
    Money cost;
    try {
        // Each figure within the box range keeps every sum far inside the type.
        amount = line.amount();
        cost = line.cost();
        const Line *old = find(key);
        // Replacing a key first takes out the old line's amount to the fen: a total of 10.00, an
        // old amount of 3.333 (3.33) and a new one of 5.555 give 12.225, stored as 12.23.
        total = toFen(m_total - (old ? toFen(old->amount()) : Money()) + amount);
        cost = m_cost - (old ? old->cost() : Money()) + cost;
    } catch (const Failure::Raised &) {
        return false;
    }
    // The cost is not range-checked; only the line amount and the new total must fit a box.
    if (!amount.fitsEntry() || !total.fitsEntry())
        return false;
    m_lines.insert(key, line);
    m_total = total;
    m_cost = cost;
    return true;
}

bool Lines::canRemove(const QString &key) const
{
    const Line *line = find(key);
    // This is the same formula remove uses, so remove never fails after this answers true.
    return line && toFen(m_total - toFen(line->amount())).fitsEntry();
}

bool Lines::remove(const QString &key)
{
    if (!canRemove(key))
        return false;
    const auto it = m_lines.constFind(key);
    // The line goes by the amount the list shows (to the fen), so a line
    // added and taken back leaves the total as it was.
    m_total = toFen(m_total - toFen(it->amount()));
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

const Line *Lines::find(const QString &key) const
{
    const auto it = m_lines.constFind(key);
    return it == m_lines.constEnd() ? nullptr : &*it;
}

Money amountDue(Money total, const QString &payMoneyFormat)
{
    // The setting counts by its number: " 1", "1.0" and "1" alike.
    // A setting that holds no number, or one past any format, is "any other value".
    Money number;
    // "2.5" gives 2 and "abc" gives 0, so CheckoutRules always receives a plain integer text.
    const qint64 format = Money::readLeading(payMoneyFormat, number) == Money::Read::Ok ? number.toWholeHalfEven() : 0;
    return CheckoutRules::byPayMoneyFormat(total, QString::number(format));
}

QString quantityText(Quantity num)
{
    if (!num.isZero() && num > Quantity::fromWhole(-1) && num < Quantity::fromWhole(1))
        return Money::fromRaw(num.raw()).toCompactString(2);
    return num.toString();
}

PayCheck CheckPay(const QString &cashText, const QString &settleText, Money due)
{
    // Both texts are read before any test; the order below decides which single message is shown
    // when several amounts are wrong.
    const CheckoutRules::Payment cash = CheckoutRules::readPayment(cashText);
    const CheckoutRules::Payment settle = CheckoutRules::readPayment(settleText);
    if (!cash.inRange)
        return PayCheck::CashOutOfRange;
    if (!cash.number)
        return PayCheck::CashNotNumeric;
    if (!settle.inRange)
        return PayCheck::SettleOutOfRange;
    if (settle.misgrouped)
        return PayCheck::SettleMisgrouped;
    if (CheckoutRules::settleBelowZeroRefused(due, CheckoutRules::settleToFen(settle.amount)))
        return PayCheck::SettleBelowZero;
    // Only the settle amount is brought to the fen before it is compared with the cash as read.
    if (CheckoutRules::settleToFen(settle.amount) > cash.amount)
        return PayCheck::CashBelowSettle;
    return PayCheck::Ok;
}

QString payCheckText(PayCheck check)
{
    switch (check) {
    case PayCheck::CashOutOfRange:
    case PayCheck::SettleOutOfRange:
        return Money::entryRangeText();
    case PayCheck::CashNotNumeric:
        return CheckoutRules::CashNotNumberText;
    case PayCheck::SettleMisgrouped:
        return CheckoutRules::SettleMisgroupedText;
    case PayCheck::SettleBelowZero:
        return CheckoutRules::SettleBelowZeroText;
    case PayCheck::CashBelowSettle:
        return QStringLiteral("实收金额不能小于结算金额，请检查输入是否正确！");
    case PayCheck::Ok:
        break;
    }
    return QString();
}

} // namespace OutSaleRules
