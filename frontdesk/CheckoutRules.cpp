/*
 * Money rules of checkout, kept free of widgets: the amount due rounded by the pay-money format,
 * the discount, the split of card, coupon and cash against the settled amount, change, checks on
 * typed payments, and the figures of a closed bill. State goes in and comes out by value. Each
 * With… step sets one input and recomputes discount and change through inStep. WithSettle also
 * clears every payment, so the settled amount must be set before card, coupon and cash. ClosingFor
 * turns the finished figures into a Bills::Closing according to how the bill was settled.
 */
#include "CheckoutRules.h"

#include "Utils.h"

#include <cmath>

namespace CheckoutRules {

QString PlainText(Money amount)
{
    return amount.toCompactString(4);
}

namespace {

// Format "1" drops to the whole yuan below, "2" rounds halves away from zero, and any other text
// keeps the fen. Integer division truncates toward zero, so -12.30 first gives -12 and the step
// down makes it -13.
Money wholeByFormat(Money amount, const QString &format)
{
    if (format == QLatin1String("1")) {
        qint64 whole = amount.raw() / Money::Scale;
        if (amount.raw() < 0 && amount.raw() % Money::Scale != 0)
            --whole; // the next whole number down
        return Money::fromYuan(whole);
    }
    if (format == QLatin1String("2"))
        return amount.rounded(0, Money::Rounding::HalfAwayFromZero);
    return amount;
}

} // namespace

Money ByPayMoneyFormat(Money total, const QString &payMoneyFormat)
{
    return wholeByFormat(total.rounded(2, Money::Rounding::HalfAwayFromZero), payMoneyFormat.trimmed());
}

// Unlike ByPayMoneyFormat, formats "1" and "2" work on the amount before it is rounded to the fen.
Money MemberSettle(Money amount, const QString &payMoneyFormat)
{
    const QString format = payMoneyFormat.trimmed();
    if (format == QLatin1String("1") || format == QLatin1String("2"))
        return wholeByFormat(amount, format);
    // To the fen as the bill prints it: shown, stored and printed alike.
    return amount.rounded(2, Money::Rounding::HalfAwayFromZero);
}

Money AmountDue(Money goodsMoney, Money roomCharge, const QString &payMoneyFormat)
{
    return ByPayMoneyFormat(goodsMoney + roomCharge, payMoneyFormat);
}

Money DiscountAmount(Money due, Money settle)
{
    return due - settle;
}

QString DiscountTenths(Money due, Money settle)
{
    // A zero amount due counts as no discount: ten tenths.
    if (due.isZero())
        return QStringLiteral("10");
    // settle / due x 10 in hundredths, halves away from zero; the product is
    // held in 128 bits, as settle x 1000 may pass 64.
    const qint64 hundredths = multiplyDivide(settle.raw(), 1000, due.raw(), Money::Rounding::HalfAwayFromZero);
    return Money::fromRaw(hundredths).timesInt(100).toString(2);
}

Money CountedCard(Money card, Money settle)
{
    // A card amount of 0 or less is returned unchanged. Otherwise the card counts at most up to
    // the settled amount, never below 0: card 80 against settle 50 counts 50.
    if (card <= Money())
        return card;
    const Money left = settle > Money() ? settle : Money();
    return card < left ? card : left;
}

Money CountedCoupon(Money card, Money coupon, Money settle)
{
    if (coupon <= Money())
        return coupon;
    // The coupon counts only against what the card leaves: card 30, coupon 50, settle 60 counts 30
    // of the coupon.
    const Money afterCard = settle - CountedCard(card, settle);
    const Money left = afterCard > Money() ? afterCard : Money();
    return coupon < left ? coupon : left;
}

Money Change(Money card, Money cash, Money coupon, Money settle)
{
    // Because card and coupon are capped, only cash can turn into change. Example: settle 100,
    // card 30, coupon 20, cash 100 gives change 50.
    return CountedCard(card, settle) + cash + CountedCoupon(card, coupon, settle) - settle;
}

QString ChangeText(Money change)
{
    return change.toString(2);
}

QColor ChangeColor(Money change)
{
    return change >= Money() ? ChangeOkColor : ChangeShortColor;
}

double AllowanceFactor(const QString &panelFactorText)
{
    const double factor = ReadPayment(panelFactorText).amount.toDouble();
    // Blank or unreadable factor text reads 0 and counts as 1.
    return factor == 0 ? 1 : factor;
}

bool ExceedsAllowance(Money due, double memberFactor, Money settle, double allowance)
{
    // Example: due 100, factor 0.9, settle 80, allowance 5 takes off 10 beyond the member price,
    // so it exceeds.
    const Money takenOff = due.times(memberFactor) - settle;
    return takenOff > Money::fromDouble(allowance);
}

qint64 MinutesEarlier(const QDateTime &value, const QDateTime &start)
{
    const auto minute = [](const QDateTime &t) {
        // Whole minutes counted from the Julian day; seconds are dropped, so 10:00:59 and 10:00:00
        // are the same minute.
        return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
    };
    return minute(start) - minute(value);
}

bool CloseTimeAllowed(const QDateTime &value, const QDateTime &start, double allowanceMinutes)
{
    return double(MinutesEarlier(value, start)) <= allowanceMinutes;
}

Money MemberOught(Money amount, double factor, Money excluded)
{
    // The excluded part stays at full price: amount 100, excluded 20, factor 0.8 gives 80 x 0.8 +
    // 20 = 84.
    return (amount - excluded).times(factor) + excluded;
}

Money ProposedCardPart(Money settle, Money balance)
{
    return settle >= balance ? balance : settle;
}

Payment ReadPayment(const QString &text)
{
    Payment p;
    Money leading;
    const Money::Read read = Money::readLeading(text, leading);
    // The amount reads 0 when the text has no leading number or its number is out of range; only
    // the latter clears inRange.
    p.amount = read == Money::Read::Ok ? leading : Money();
    p.inRange = read != Money::Read::OutOfRange;
    p.number = Utils::IsNumeric(text);
    return p;
}

bool SettleBelowZeroRefused(Money due, Money settle)
{
    // Refused only for a negative settle against a due of 0 or more; a negative due may settle
    // below 0.
    return settle < Money() && due >= Money();
}

Money SettleToFen(Money settle)
{
    return settle.rounded(2, Money::Rounding::HalfAwayFromZero);
}

Payment PaymentOf(Money amount)
{
    Payment p;
    p.amount = amount;
    return p;
}

namespace {

State inStep(State s)
{
    s.discount = DiscountAmount(s.due, s.settle);
    s.change = Change(s.card.amount, s.cash.amount, s.coupon.amount, s.settle);
    return s;
}

} // namespace

State Opened(Money goods, Money roomCharge, const QString &payMoneyFormat)
{
    State s;
    s.goods = goods;
    s.roomCharge = roomCharge;
    s.due = AmountDue(goods, roomCharge, payMoneyFormat);
    return WithSettle(s, s.due);
}

State WithSettle(State s, Money settle)
{
    s.settle = SettleToFen(settle);
    s.settleInRange = true;
    return WithoutPayments(s);
}

State WithSettle(State s, const Payment &typed)
{
    s = WithSettle(s, typed.amount);
    // The inner WithSettle sets settleInRange to true, so the typed flag must be set after it.
    s.settleInRange = typed.inRange;
    return s;
}

bool AmountsInRange(const State &s)
{
    return s.settleInRange && s.card.inRange && s.coupon.inRange && s.cash.inRange;
}

State WithCard(State s, Payment card)
{
    s.card = card;
    return inStep(s);
}

State WithCoupon(State s, Payment coupon)
{
    s.coupon = coupon;
    return inStep(s);
}

State WithCash(State s, Payment cash)
{
    s.cash = cash;
    return inStep(s);
}

State WithoutPayments(State s)
{
    s.card = s.coupon = s.cash = PaymentOf(Money());
    return inStep(s);
}

bool HasPayments(const State &s)
{
    return s.card.amount > Money() || s.coupon.amount > Money() || s.cash.amount > Money();
}

PaymentFault FirstPaymentFault(const State &s, Money balance)
{
    // Faults are reported in a fixed order: cash, then coupon, then card, then the total. The card
    // is checked against the balance before the settled amount.
    if (!s.cash.inRange)
        return PaymentFault::CashRange;
    if (!s.cash.number || s.cash.amount < Money())
        return PaymentFault::Cash;
    if (!s.coupon.inRange)
        return PaymentFault::CouponRange;
    if (s.coupon.amount < Money())
        return PaymentFault::Coupon;
    if (!s.card.inRange)
        return PaymentFault::CardRange;
    if (!s.card.number || s.card.amount < Money())
        return PaymentFault::Card;
    if (s.card.amount > balance)
        return PaymentFault::CardAboveBalance;
    // No card part is never above 结算, even a 结算 below 0.
    if (s.card.amount > Money() && s.card.amount > s.settle)
        return PaymentFault::CardAboveSettle;
    if (s.settle > s.cash.amount + s.card.amount + s.coupon.amount)
        return PaymentFault::Short;
    return PaymentFault::None;
}

Bills::Closing ClosingFor(Bills::Settlement kind, const Entry &e)
{
    Bills::Closing c;
    c.closeTime = e.closeTime;
    c.customerCode = e.customerCode;
    c.closeOperator = e.closeOperator;
    c.jzr = e.jzr;
    c.closeDesc = e.closeDesc;
    c.theMoney = e.roomCharge;
    c.expenseMoney = e.due;
    c.noMoney = e.discount;
    c.settlement = kind;
    switch (kind) {
    case Bills::Paid:
        c.freePay = CountedCoupon(e.card, e.coupon, e.settle);
        c.factPay = e.settle;
        // Cash kept is cash paid less change. Income leaves out the goods cost and the coupon part
        // that counted.
        c.cashPay = e.cash - Change(e.card, e.cash, e.coupon, e.settle);
        c.income = e.settle - e.goodsCost - c.freePay;
        c.cardPay = e.card;
        c.cardCode = e.customerCode;
        break;
    case Bills::Free:
        // A free bill takes in nothing; only the goods cost is booked, as a loss.
        c.income = -e.goodsCost;
        break;
    case Bills::OnAccount:
        c.income = e.settle - e.goodsCost;
        break;
    }
    return c;
}

Money SettledForMember(Bills::Settlement kind, Money settle)
{
    return kind == Bills::Paid ? settle : Money();
}

} // namespace CheckoutRules
