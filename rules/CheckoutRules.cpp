/*
 * Works out the checkout window's money and time rules: the amount due, the discount, the card,
 * coupon and cash parts, the change, the texts of its refusals, and the closing written for each
 * settlement kind. State is a value handed through the with… functions. opened sets the due and
 * settles to it. withSettle rounds the settlement to the fen and clears every payment. Each
 * payment setter reruns inStep, so discount and change follow the current figures. closingFor
 * turns an Entry into the Bills::Closing that CheckoutQueries::save writes.
 */
#include "CheckoutRules.h"

#include "Utils.h"

#include <cmath>

namespace CheckoutRules {

QString plainText(Money amount)
{
    return amount.toCompactString(4);
}

Money memberSettle(Money amount, const QString &payMoneyFormat)
{
    const QString format = payMoneyFormat.trimmed();
    // Formats "1" and "2" (after trimming) are rounded to whole amounts by BillMoney. Every other
    // format, blank included, keeps the fen.
    if (format == QLatin1String("1") || format == QLatin1String("2"))
        return BillMoney::wholeByPayMoneyFormat(amount, format);
    // To the fen as the bill prints it: shown, stored and printed alike.
    return amount.rounded(2, Money::Rounding::HalfAwayFromZero);
}

QString pastRangeText(Money due)
{
    return QStringLiteral("这个帐单的应收金额为%1元，超出了最大金额99999999.99元，不能结帐！\n"
                          "请先在“消费明细”中退回部分商品，再来结帐。")
        .arg(due.toString(2));
}

Money discountAmount(Money due, Money settle)
{
    // Positive when the settlement is below the due. A settlement above the due gives a negative
    // discount.
    return due - settle;
}

QString discountTenths(Money due, Money settle)
{
    // A zero due shows 10 (no discount) instead of dividing by zero.
    if (due.isZero())
        return QStringLiteral("10");
    // settle / due x 10 in hundredths, halves away from zero; the product is
    // held in 128 bits, as settle x 1000 may pass 64.
    const qint64 hundredths = multiplyDivide(settle.raw(), 1000, due.raw(), Money::Rounding::HalfAwayFromZero);
    // Example: settle 80 of a due of 100 gives 800 hundredths. fromRaw then timesInt(100) turns
    // that count into the amount shown as 8.00.
    return Money::fromRaw(hundredths).timesInt(100).toString(2);
}

Money countedCard(Money card, Money settle)
{
    // A card part of 0 or less passes through unchanged. A positive one counts at most up to the
    // settlement, and not at all when the settlement is 0 or less. Example: card 50 against settle
    // 30 counts 30.
    if (card <= Money())
        return card;
    const Money left = settle > Money() ? settle : Money();
    return card < left ? card : left;
}

Money countedCoupon(Money card, Money coupon, Money settle)
{
    if (coupon <= Money())
        return coupon;
    // The coupon counts only against what the card leaves. Example: card 20, coupon 50, settle 60
    // leaves 40, so the coupon counts 40.
    const Money afterCard = settle - countedCard(card, settle);
    const Money left = afterCard > Money() ? afterCard : Money();
    return coupon < left ? coupon : left;
}

Money change(Money card, Money cash, Money coupon, Money settle)
{
    // Cash counts in full, so any overpayment is change. Example: card 20, cash 50, coupon 0,
    // settle 60 gives 10. A negative result is the amount still short.
    return countedCard(card, settle) + cash + countedCoupon(card, coupon, settle) - settle;
}

QString changeText(Money change)
{
    return change.toString(2);
}

QColor changeColor(Money change)
{
    // Zero change counts as enough.
    return change >= Money() ? ChangeOkColor : ChangeShortColor;
}

double allowanceFactor(const QString &panelFactorText)
{
    const double factor = readPayment(panelFactorText).amount.toDouble();
    // A factor text that reads as 0, including blank or unreadable text (readPayment gives 0 for
    // both), means no factor: 1.
    return factor == 0 ? 1 : factor;
}

Result<void> checkAllowance(Money due, double memberFactor, Money settle, double allowance)
{
    // The amount taken off is measured from the member price, not the plain due. Example: due 100,
    // factor 0.9, settle 85 takes off 5, refused only when the allowance is below 5.
    const Money takenOff = due.times(memberFactor) - settle;
    if (takenOff <= Money::fromDouble(allowance))
        return Result<void>::done();
    return Failure::refusal(QStringLiteral("对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"),
                            Failure::Icon::Information);
}

qint64 minutesEarlier(const QDateTime &value, const QDateTime &start)
{
    const auto minute = [](const QDateTime &t) {
        // Counts whole minutes from the Julian day, hour and minute. Seconds are dropped, so
        // 10:00:59 and 10:00:00 are the same minute.
        return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
    };
    // Positive when value lies before start.
    return minute(start) - minute(value);
}

bool closeTimeAllowed(const QDateTime &value, const QDateTime &start, double allowanceMinutes)
{
    // Any time at or after start passes. An earlier one passes only within allowanceMinutes.
    return double(minutesEarlier(value, start)) <= allowanceMinutes;
}

bool closesBeforeOpening(const QDateTime &closeTime, const QDateTime &openTime)
{
    // An invalid time on either side never refuses. A close in the opening's minute, even seconds
    // before it, is allowed.
    return openTime.isValid() && closeTime.isValid() && minutesEarlier(closeTime, openTime) > 0;
}

QString closeBeforeOpenText(const QDateTime &closeTime, const QDateTime &openTime, bool closeTimeSettable)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QString text = QStringLiteral("结帐时间 %1 早于这个帐单的开台时间 %2，不能结帐！\n"
                                  "可能是开台或结帐的站点电脑时钟不准，请先核对各站点的时钟。")
                       .arg(closeTime.toString(format), openTime.toString(format));
    // The hint about changing the close time is added only where the close time can be set.
    if (closeTimeSettable)
        text += QStringLiteral("\n有权修改结帐时间的操作员可把结帐时间改到开台时间或之后，再点“重新计费”。");
    return text;
}

QString chargedAtOtherTimeText(const QDateTime &closeTime, const QDateTime &chargedAt)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    return QStringLiteral("结帐时间已改为 %1，窗口中的费用却是按 %2 计算的，本次没有结帐！\n"
                          "请先点“重新计费”，核对按新结帐时间计算的费用后再结帐。")
        .arg(closeTime.toString(format), chargedAt.toString(format));
}

QString changedElsewhereText(const QStringList &changed, Money shownDue, Money newDue)
{
    const QString due = shownDue == newDue
        ? QStringLiteral("应收金额仍为%1元。").arg(newDue.toString(2))
        : QStringLiteral("应收金额由%1元变为%2元。").arg(shownDue.toString(2), newDue.toString(2));
    return QStringLiteral("这个帐单在本窗口打开后已被其他站点改动（%1），本次没有结帐！\n"
                          "窗口已按改动后的帐单重新计费：%2请核对后重新结帐。")
        .arg(changed.join(QStringLiteral("、")), due);
}

Money memberOught(Money amount, double factor, Money excluded)
{
    // Excluded goods take no factor. Example: amount 100, excluded 20, factor 0.8 gives 80 × 0.8 +
    // 20 = 84.
    return (amount - excluded).times(factor) + excluded;
}

Money proposedCardPart(Money settle, Money balance)
{
    return settle >= balance ? balance : settle;
}

Payment readPayment(const QString &text)
{
    Payment p;
    Money leading;
    const Money::Read read = Money::readLeading(text, leading);
    // Text that does not read Ok gives amount 0. inRange is false only for OutOfRange, so
    // unreadable text still counts as in range. number and misgrouped are separate checks of the
    // whole text.
    p.amount = read == Money::Read::Ok ? leading : Money();
    p.inRange = read != Money::Read::OutOfRange;
    p.number = Utils::isNumeric(text);
    p.misgrouped = Utils::isMisgrouped(text);
    return p;
}

bool settleBelowZeroRefused(Money due, Money settle)
{
    // A bill whose due is itself below 0 may settle below 0.
    return settle < Money() && due >= Money();
}

Money settleToFen(Money settle)
{
    return settle.rounded(2, Money::Rounding::HalfAwayFromZero);
}

QString settleShownWhenLeft(const QString &typed)
{
    const Payment p = readPayment(typed);
    // Text that counts is shown again rounded to the fen. Any other text stays as typed.
    return p.counts() ? plainText(settleToFen(p.amount)) : typed;
}

QString paymentShownWhenLeft(const QString &typed, bool needsNumber)
{
    const Payment p = readPayment(typed);
    // With needsNumber set, the whole text must also be numeric before it is reshown.
    return p.counts() && (p.number || !needsNumber) ? plainText(p.amount) : typed;
}

Payment paymentOf(Money amount)
{
    Payment p;
    p.amount = amount;
    return p;
}

namespace {

State inStep(State s)
{
    // Every payment setter and withoutPayments pass through here, so discount and change never lag
    // behind the figures.
    s.discount = discountAmount(s.due, s.settle);
    s.change = change(s.card.amount, s.cash.amount, s.coupon.amount, s.settle);
    return s;
}

} // namespace

State opened(Money goods, Money roomCharge, const QString &payMoneyFormat)
{
    State s;
    s.goods = goods;
    s.roomCharge = roomCharge;
    s.due = amountDue(goods, roomCharge, payMoneyFormat);
    // A bill opens settled at its full due, with no payments.
    return withSettle(s, s.due);
}

State withSettle(State s, Money settle)
{
    s.settle = settleToFen(settle);
    // An amount is taken as in range and well grouped. The Payment overload restores both flags
    // from the typed text after this call.
    s.settleInRange = true;
    s.settleMisgrouped = false;
    // Any new settlement puts card, coupon and cash back to 0.
    return withoutPayments(s);
}

State withSettle(State s, const Payment &typed)
{
    s = withSettle(s, typed.amount);
    s.settleInRange = typed.inRange;
    s.settleMisgrouped = typed.misgrouped;
    return s;
}

bool settleCounts(const State &s)
{
    return s.settleInRange && !s.settleMisgrouped;
}

bool amountsCount(const State &s)
{
    return settleCounts(s) && s.card.counts() && s.coupon.counts() && s.cash.counts();
}

State withCard(State s, Payment card)
{
    s.card = card;
    return inStep(s);
}

State withCoupon(State s, Payment coupon)
{
    s.coupon = coupon;
    return inStep(s);
}

State withCash(State s, Payment cash)
{
    s.cash = cash;
    return inStep(s);
}

State withoutPayments(State s)
{
    s.card = s.coupon = s.cash = paymentOf(Money());
    return inStep(s);
}

bool hasPayments(const State &s)
{
    return s.card.amount > Money() || s.coupon.amount > Money() || s.cash.amount > Money();
}

PaymentFault firstPaymentFault(const State &s, Money balance)
{
    // Faults are checked in a fixed order, cash, then coupon, then card, then the totals, and the
    // first one found is answered. Cash and card must be plain numbers; a coupon need only be well
    // grouped.
    if (!s.cash.inRange)
        return PaymentFault::CashRange;
    if (!s.cash.number || s.cash.amount < Money())
        return PaymentFault::Cash;
    if (!s.coupon.inRange)
        return PaymentFault::CouponRange;
    if (s.coupon.misgrouped || s.coupon.amount < Money())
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
    // Short compares the settlement with the payments as typed, not with the counted parts.
    if (s.settle > s.cash.amount + s.card.amount + s.coupon.amount)
        return PaymentFault::Short;
    return PaymentFault::None;
}

Bills::Closing closingFor(Bills::Settlement kind, const Entry &e)
{
    Bills::Closing c;
    c.closeTime = e.closeTime;
    c.customerCode = e.customerCode;
    c.closeOperator = e.closeOperator;
    c.jzr = e.jzr;
    c.closeDesc = e.closeDesc;
    c.theMoney = BillMoney::billedRoomCharge(e.goods, e.roomCharge);
    c.expenseMoney = e.due;
    c.noMoney = e.discount;
    c.settlement = kind;
    // Only Paid fills the payment figures. Free books the goods cost as a loss, and OnAccount
    // counts the settlement less that cost; both leave the payments at Closing's defaults.
    switch (kind) {
    case Bills::Paid:
        c.freePay = countedCoupon(e.card, e.coupon, e.settle);
        c.factPay = e.settle;
        // Cash kept is cash less change. Example: cash 50 with change 10 stores 40.
        c.cashPay = e.cash - change(e.card, e.cash, e.coupon, e.settle);
        // The counted coupon part is taken off the income, as well as the goods cost.
        c.income = e.settle - e.goodsCost - c.freePay;
        c.cardPay = e.card;
        // CheckoutQueries::save replaces this with the looked-up member's code whenever the card
        // part is not zero.
        c.cardCode = e.customerCode;
        break;
    case Bills::Free:
        c.income = -e.goodsCost;
        break;
    case Bills::OnAccount:
        c.income = e.settle - e.goodsCost;
        break;
    }
    return c;
}

Money settledForMember(Bills::Settlement kind, Money settle)
{
    // Only a paid save books the settlement on the member's card; any other kind books 0.
    return kind == Bills::Paid ? settle : Money();
}

} // namespace CheckoutRules
