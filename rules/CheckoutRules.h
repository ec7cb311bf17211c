#pragma once

#include "BillMoney.h"
#include "Bills.h"
#include "Money.h"
#include "Result.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The money rules of checkout, kept apart from the window so they can be
// checked without one: the amount due and its rounding setting, discount and
// change, the amounts of one checkout as a state and the faults of its
// payments, the operator's allowance, the close-time allowance, the member
// discount and card part, and the bill columns a save writes for each kind.
namespace CheckoutRules {

// An amount as the boxes show it: a plain number without trailing zeros
// ("12.5", "12", "10.4975").
QString plainText(Money amount);

// The bill's rounding and amount due, shared with the saves that check them.
using BillMoney::amountDue;
using BillMoney::byPayMoneyFormat;

// The discount amount: amount due less the amount to settle.
Money discountAmount(Money due, Money settle);
// The discount in tenths, "10.00" meaning none: settle / due x 10 as "0.00";
// "10" when nothing is due.
QString discountTenths(Money due, Money settle);

// What the card and a coupon count for: never more than is left to pay (the
// card against the amount to settle, the coupon against what the card leaves),
// so a coupon never pays change.
Money countedCard(Money card, Money settle);
Money countedCoupon(Money card, Money coupon, Money settle);
// Change: card + cash + coupon, as they count, less the amount to settle; it
// never exceeds the cash given.
Money change(Money card, Money cash, Money coupon, Money settle);
QString changeText(Money change); // "0.00"
QColor changeColor(Money change); // blue at 0 or more, red below
// A bill whose figures ran past what a box takes (its room charge grew)
// cannot be closed in any way; checkout says so once, naming the amount due.
QString pastRangeText(Money due);

inline const QColor ChangeOkColor = QColor(Qt::blue);
inline const QColor ChangeShortColor = QColor(Qt::red);

// The member factor the allowance uses: the panel's factor, 1 when it is 0
// or the panel shows none.
double allowanceFactor(const QString &panelFactorText);
// Refused (an information box) when the money taken off (due x factor -
// settle) is more than the operator may take off. Only a warning: the saves
// do not test it again.
Result<void> checkAllowance(Money due, double memberFactor, Money settle, double allowance);

// Whole minutes from `value` to `start` by minute marks (positive when the
// close time was moved earlier).
qint64 minutesEarlier(const QDateTime &value, const QDateTime &start);
// A close time passes when it lies at most allowanceMinutes before the start
// value; a later one passes however far.
bool closeTimeAllowed(const QDateTime &value, const QDateTime &start, double allowanceMinutes);

// A close time before the bill's opening (by minute marks): the room charge
// cannot be worked out from it, so no save closes the bill at it.
bool closesBeforeOpening(const QDateTime &closeTime, const QDateTime &openTime);
// The box that says so, naming both times and that a station's clock may be
// wrong; where the close time can be set (checkout), how to go on.
QString closeBeforeOpenText(const QDateTime &closeTime, const QDateTime &openTime, bool closeTimeSettable);

// The box of a save whose close time is not the one its figures were worked
// out at (the close time changed since the last 重新计费): the charge of one
// time is never stored under another.
QString chargedAtOtherTimeText(const QDateTime &closeTime, const QDateTime &chargedAt);

// The box of a save that found the bill changed at another station since the
// window worked its figures out (what changed, as Bills::basisChanges names
// it), with the amount due it showed and the one worked out again.
QString changedElsewhereText(const QStringList &changed, Money shownDue, Money newDue);

// The amount after the member discount: factor x (amount - excluded) +
// excluded, where `excluded` is the part in goods that members pay in full.
Money memberOught(Money amount, double factor, Money excluded);
// The amount to settle of a member, by "PayMoneyFormat" without the cents
// step: "1" drops the decimals (the next whole number down), "2" rounds to a
// whole number (halves away from zero), anything else rounds to the fen
// (halves away from zero), as the printed bill shows it.
Money memberSettle(Money amount, const QString &payMoneyFormat);
// The card part the password step proposes: the balance when the amount to
// settle is at least the balance, else the amount to settle.
Money proposedCardPart(Money settle, Money balance);

// An amount box's text, read once when it changes: the amount it counts
// for (the number the text begins with; an empty text, or one that does not
// begin with a number, counts 0), whether the whole text is that number, and
// whether it lies within what an amount box takes. An amount past that range,
// or one whose commas do not group it by three ("1,10"), counts 0 on the
// screen and is refused at the save, never saved as 0 or as the digits
// before the comma.
struct Payment
{
    Money amount;
    bool number = true; // the whole text reads as a number (an empty one does not)
    bool inRange = true; // not past what an amount box takes
    bool misgrouped = false; // "1,10", "1,5": refused, whatever the box
    // The amount stands for the text: the box shows it and a save may take it.
    bool counts() const { return inRange && !misgrouped; }
};
Payment readPayment(const QString &text);
Payment paymentOf(Money amount);
// A 结算 below 0 pays money out: only a bill whose amount due is itself
// below 0 (goods taken back) may have one. True when it is refused.
bool settleBelowZeroRefused(Money due, Money settle);
inline const QString SettleBelowZeroText = QStringLiteral("结算金额不能小于0，请重新输入！");
// A 结算 that begins with a number its commas do not group ("1,10").
inline const QString SettleMisgroupedText = QStringLiteral("您输入的结算金额有误，请重新输入！");
// Cash received that does not read as a number.
inline const QString CashNotNumberText = QStringLiteral("您输入的顾客支付金额有误，请重新输入！");
// A typed 结算 counts to the fen (halves away from zero), as the member's
// price does: the one figure that is shown, stored and printed.
Money settleToFen(Money settle);
// What an amount box shows once left: the figure a save takes from it
// ("1,100" shows 1100, 20.555 in 结算 20.56), or the text as typed where a
// save refuses it (past the range, misgrouped, no number where one is needed).
QString settleShownWhenLeft(const QString &typed);
QString paymentShownWhenLeft(const QString &typed, bool needsNumber);

// The amounts of one checkout as the window shows them. Changed only
// through the functions below, which keep the discount and the change in
// step with what was entered.
struct State
{
    Money goods; // goods money of the bill
    Money roomCharge;
    Money due; // goods + room charge, rounded by "PayMoneyFormat"
    Money settle; // 结算, to the fen
    bool settleInRange = true; // false: 结算 holds a number past what the box takes
    bool settleMisgrouped = false; // true: 结算 holds "1,10" or the like
    Money discount; // due - settle
    Payment card;
    Payment coupon;
    Payment cash;
    Money change; // as change() counts it
};

// A bill just loaded: 结算 is the amount due and nothing is paid yet.
State opened(Money goods, Money roomCharge, const QString &payMoneyFormat);
// A new 结算, the member's price or typed: the payments start again at 0.
State withSettle(State state, Money settle);
State withSettle(State state, const Payment &typed);
// 结算 stands for its text: within what the box takes and grouped right.
bool settleCounts(const State &state);
// Every amount stands for its box's text: the discount and change mean something.
bool amountsCount(const State &state);
State withCard(State state, Payment card);
State withCoupon(State state, Payment coupon);
State withCash(State state, Payment cash);
// Free and on-account saves take no payments.
State withoutPayments(State state);
bool hasPayments(const State &state);

// The first thing wrong with the payments of a paid save, in the order the
// cashier is told. The password check comes between the coupon and the card.
enum class PaymentFault {
    None,
    Cash, // not a number or negative
    CashRange, // past what the box takes
    Coupon, // negative, or its commas do not group it
    CouponRange,
    Card, // not a number or negative
    CardRange,
    CardAboveBalance,
    CardAboveSettle, // a card part above 结算: the card pays no change
    Short, // cash + card + coupon below 结算
};
PaymentFault firstPaymentFault(const State &state, Money balance);

// What the boxes hold at a save.
struct Entry
{
    QDateTime closeTime;
    QString customerCode;
    QString closeOperator;
    QString jzr; // trimmed by the caller
    QString closeDesc; // trimmed by the caller
    Money goods; // the goods money the amount due was worked out from
    Money roomCharge; // as charged, with its digits
    Money due;
    Money discount; // the discount-amount box
    Money settle;
    Money card;
    Money coupon;
    Money cash;
    Money goodsCost;
};
// The checkout columns of the bill for a settlement kind: paid writes the
// payments (the coupon as it counts, the cash less its change), free and on
// account write none; Income is settle - cost - coupon (paid), -cost (free)
// or settle - cost (on account). The room charge is stored as billed
// (BillMoney::billedRoomCharge), so the bill's parts add up to its total.
Bills::Closing closingFor(Bills::Settlement kind, const Entry &entry);
// The amount a paid save books on the member's card: settle for kind 0, else 0.
Money settledForMember(Bills::Settlement kind, Money settle);

} // namespace CheckoutRules
