/*
 * Data-driven Qt Test cases for the checkout money rules. Each _data slot builds a table of string
 * inputs and expected results, and its matching slot takes one row at a time, turns amount strings
 * into Money through m, calls one rule function and compares the result as trimmed text or as
 * Money. The rules covered are the amount due under each rounding format, discount amounts and
 * tenths, change and its colour, price and close-time allowances, member pricing, and the columns
 * of a closed bill. The cashier's boxes get the most cases. Those tests chain a State through
 * opened, withSettle, withCard, withCoupon and withCash in the cashier's order, then check the
 * amounts, the range flags or the first payment fault.
 */
#include "CheckoutRules.h"

#include <QTest>

using namespace CheckoutRules;

namespace {

// Lets every table hold amounts as text such as "12.35" or "-2.5" and still hand Money to the
// rules.
Money m(const QString &text)
{
    return Money::fromText(text);
}

// Fixed reference time for the close-time rows and the closed-bill entries; the close-time cases
// shift it by seconds or days instead of naming new times.
const QDateTime Start(QDate(2024, 5, 1), QTime(21, 55));

// The amounts of a state in one line, to compare with a worked-out line.
QString described(const State &s)
{
    // Each amount goes through plainText, so trailing zeros are dropped ("120.5", not "120.50").
    // The expected lines in stateAfterEdits_data must be written the same way, field order
    // included.
    return QStringLiteral("due %1 settle %2 discount %3 card %4 coupon %5 cash %6 change %7")
        .arg(plainText(s.due), plainText(s.settle), plainText(s.discount), plainText(s.card.amount),
             plainText(s.coupon.amount), plainText(s.cash.amount), plainText(s.change));
}

} // namespace

// QTest runs each private slot as a test, and a slot with a matching _data slot runs once for each
// row added there.
class tst_CheckoutRules : public QObject
{
    Q_OBJECT
private slots:
    void amountDue_data();
    void amountDue();
    void plainText_data();
    void plainText();
    void discount_data();
    void discount();
    void change_data();
    void change();
    void allowance_data();
    void allowance();
    void closeTime_data();
    void closeTime();
    void memberOught_data();
    void memberOught();
    void memberSettle_data();
    void memberSettle();
    void proposedCardPart_data();
    void proposedCardPart();
    void columnsByKind_data();
    void columnsByKind();
    void couponCountsUpToWhatIsLeft_data();
    void couponCountsUpToWhatIsLeft();
    void roomChargeStoredAsBilled_data();
    void roomChargeStoredAsBilled();
    void stateAfterEdits_data();
    void stateAfterEdits();
    void paymentFaults_data();
    void paymentFaults();
    void cardAgainstTheBalance_data();
    void cardAgainstTheBalance();
    void settleOutOfRange_data();
    void settleOutOfRange();
    void typedPayments_data();
    void typedPayments();
    void shownWhenLeft_data();
    void shownWhenLeft();
    void settleBelowZero_data();
    void settleBelowZero();
};

// Goods and room charge are added, then rounded by format. "1" drops to a whole unit, "2" rounds
// half away from zero to a whole unit, and any other format, the empty one included, keeps the
// total to the fen. E.g. 2.5 + 10 = 12.5 under format 2 gives 13, and 2.99 + 10 = 12.99 under
// format 1 gives 12.
void tst_CheckoutRules::amountDue_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("due");

    QTest::newRow("12.35 format 1") << "12.35"
                                    << "0"
                                    << "1"
                                    << "12";
    QTest::newRow("12.35 format 2") << "12.35"
                                    << "0"
                                    << "2"
                                    << "12";
    QTest::newRow("12.35 other format") << "12.35"
                                        << "0"
                                        << "0"
                                        << "12.35";
    QTest::newRow("12.35 empty format") << "12.35"
                                        << "0"
                                        << ""
                                        << "12.35";
    QTest::newRow("12.5 format 2 rounds up") << "2.5"
                                             << "10"
                                             << "2"
                                             << "13";
    QTest::newRow("12.99 format 1 drops") << "2.99"
                                          << "10"
                                          << "1"
                                          << "12";
    // 12.345 is rounded to the fen with the half fen going up, giving 12.35.
    QTest::newRow("cents first: 12.345") << "12.345"
                                         << "0"
                                         << "0"
                                         << "12.35";
    // The total is rounded to the fen before the whole unit: 12.495 becomes 12.50, which format 2
    // takes to 13. Rounding 12.495 straight to a unit would have given 12.
    QTest::newRow("cents first, then whole") << "12.495"
                                             << "0"
                                             << "2"
                                             << "13";
    QTest::newRow("nothing due") << "0"
                                 << "0"
                                 << "2"
                                 << "0";
    // Format 1 goes toward minus infinity, not toward zero: -2.5 gives -3, while 12.99 gave 12.
    QTest::newRow("negative format 1 goes down") << "-2.5"
                                                 << "0"
                                                 << "1"
                                                 << "-3";
    // Format 2 sends ties away from zero on both sides, so -2.5 gives -3 just as 12.5 gives 13.
    QTest::newRow("negative format 2 away from zero") << "-2.5"
                                                      << "0"
                                                      << "2"
                                                      << "-3";
}

void tst_CheckoutRules::amountDue()
{
    QFETCH(QString, goods);
    QFETCH(QString, room);
    QFETCH(QString, format);
    QFETCH(QString, due);
    // The result is compared through plainText, so each expected value is written in trimmed form
    // ("12", "12.35").
    QCOMPARE(CheckoutRules::plainText(CheckoutRules::amountDue(m(goods), m(room), format)), due);
}

// plainText drops trailing zeros and a bare point but keeps up to four decimals. Every row also
// reads its text back through readPayment.
void tst_CheckoutRules::plainText_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "12"
                           << "12";
    QTest::newRow("one decimal") << "12.50"
                                 << "12.5";
    QTest::newRow("four decimals") << "10.4975"
                                   << "10.4975";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("negative") << "-4.5"
                              << "-4.5";
}

void tst_CheckoutRules::plainText()
{
    QFETCH(QString, amount);
    QFETCH(QString, text);
    QCOMPARE(CheckoutRules::plainText(m(amount)), text);
    // Round trip: the text plainText gives must read back through readPayment to the very amount
    // it came from.
    QCOMPARE(readPayment(text).amount, m(amount));
}

// The discount amount is due less settle. The tenths are settle / due x 10 as text with two
// decimals. E.g. due 300 and settle 200 give 200 / 300 x 10 = 6.666..., shown 6.67, and an amount
// of 100.
void tst_CheckoutRules::discount_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tenths");
    QTest::newRow("none") << "200"
                          << "200"
                          << "0"
                          << "10.00";
    QTest::newRow("eight tenths") << "200"
                                  << "160"
                                  << "40"
                                  << "8.00";
    QTest::newRow("rounded") << "300"
                             << "200"
                             << "100"
                             << "6.67";
    // With nothing due, the tenths come back as "10" with no decimals, where a division by zero
    // would otherwise be.
    QTest::newRow("nothing due") << "0"
                                 << "0"
                                 << "0"
                                 << "10";
    // Settling above due gives a negative discount and tenths above ten: 110 / 100 x 10 = 11.00,
    // and 100 - 110 = -10.
    QTest::newRow("settled above due") << "100"
                                       << "110"
                                       << "-10"
                                       << "11.00";
    // Settle x 1000 passes 64 bits: the rate is worked in 128.
    QTest::newRow("a bill past the box") << "9999899999000.01"
                                         << "9999899999000.01"
                                         << "0"
                                         << "10.00";
    // Ties on a fen amount round away from zero, never to the even hundredth:
    // 4.02 / 8 x 10 = 5.025, 4.1 / 8 x 10 = 5.125.
    QTest::newRow("tie on a fen") << "8"
                                  << "4.02"
                                  << "3.98"
                                  << "5.03";
    // 4.1 / 8 x 10 = 5.125 is expected as 5.13, where rounding half to even would give 5.12.
    QTest::newRow("tie over an even hundredth") << "8"
                                                << "4.1"
                                                << "3.9"
                                                << "5.13";
    // 0.01 due against 99999999.99 settled gives 99999999.99 / 0.01 x 10 = 99999999990 tenths and
    // a discount of 0.01 - 99999999.99 = -99999999.98.
    QTest::newRow("largest settle on a fen") << "0.01"
                                             << "99999999.99"
                                             << "-99999999.98"
                                             << "99999999990.00";
}

void tst_CheckoutRules::discount()
{
    QFETCH(QString, due);
    QFETCH(QString, settle);
    QFETCH(QString, amount);
    QFETCH(QString, tenths);
    // Both functions get the same due and settle. The amount is checked as trimmed text, and the
    // tenths as the string discountTenths returns.
    QCOMPARE(CheckoutRules::plainText(discountAmount(m(due), m(settle))), amount);
    QCOMPARE(discountTenths(m(due), m(settle)), tenths);
}

// Card, then coupon, count only up to what is still left of settle, while cash counts in full.
// Change is the counted sum less settle. E.g. card 30 and cash 100 against settle 100 give 30 +
// 100 - 100 = 30.
void tst_CheckoutRules::change_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("card and cash over") << "30"
                                        << "100"
                                        << "0"
                                        << "100"
                                        << "30.00" << ChangeOkColor;
    // Change below zero means money is still owed: 90 - 100 = -10.00, with ChangeShortColor.
    QTest::newRow("cash short") << "0"
                                << "90"
                                << "0"
                                << "100"
                                << "-10.00" << ChangeShortColor;
    QTest::newRow("exact with coupon") << "0"
                                       << "80"
                                       << "20"
                                       << "100"
                                       << "0.00" << ChangeOkColor;
    // 100 - 99.995 = 0.005 is expected as the text 0.01, the half fen going up.
    QTest::newRow("cents") << "0"
                           << "100"
                           << "0"
                           << "99.995"
                           << "0.01" << ChangeOkColor;
    // A coupon counts only up to what is left to pay: no change for it.
    QTest::newRow("coupon above settle") << "0"
                                         << "0"
                                         << "30"
                                         << "26"
                                         << "0.00" << ChangeOkColor;
    // The coupon of 30 counts 26, all of settle, so the 10 in cash all comes back: 26 + 10 - 26 =
    // 10.
    QTest::newRow("coupon above settle, cash back") << "0"
                                                    << "10"
                                                    << "30"
                                                    << "26"
                                                    << "10.00" << ChangeOkColor;
    // The card's 20 leaves 6 of 26, so the coupon of 10 counts 6 and the change is 20 + 6 - 26 =
    // 0.
    QTest::newRow("coupon above what the card leaves") << "20"
                                                       << "0"
                                                       << "10"
                                                       << "26"
                                                       << "0.00" << ChangeOkColor;
    // The card counts 26 of its 30, so only the cash comes back: 26 + 5 - 26 = 5.
    QTest::newRow("card above settle") << "30"
                                       << "5"
                                       << "0"
                                       << "26"
                                       << "5.00" << ChangeOkColor;
    // A counter sale of returns settles below 0: the cash goes back.
    QTest::newRow("refund") << "0"
                            << "0"
                            << "0"
                            << "-10"
                            << "10.00" << ChangeOkColor;
}

void tst_CheckoutRules::change()
{
    QFETCH(QString, card);
    QFETCH(QString, cash);
    QFETCH(QString, coupon);
    QFETCH(QString, settle);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    // changeText shows two decimals, unlike plainText. In these rows changeColor gives the short
    // colour to the negative change and the ok colour to zero and above.
    const Money c = CheckoutRules::change(m(card), m(cash), m(coupon), m(settle));
    QCOMPARE(changeText(c), text);
    QCOMPARE(changeColor(c), color);
}

// The allowance bounds how far settle may fall below due. With due 100, no factor and allowance
// 10, settle 90 is within and 89.99 is one cent over. Factor 0.80 lowers that floor, so 75 passes
// while 69 still fails.
void tst_CheckoutRules::allowance_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("factorText");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<double>("allowance");
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("within") << "100"
                            << ""
                            << "90" << 10.0 << false;
    QTest::newRow("one cent over") << "100"
                                   << ""
                                   << "89.99" << 10.0 << true;
    QTest::newRow("member factor counts") << "100"
                                          << "0.80"
                                          << "75" << 10.0 << false;
    QTest::newRow("member factor, over") << "100"
                                         << "0.80"
                                         << "69" << 10.0 << true;
    // The factor text "0" reads as no factor, so the floor stays at 90 and 89 fails.
    QTest::newRow("factor 0 reads as none") << "100"
                                            << "0"
                                            << "89" << 10.0 << true;
    // With allowance 0, raising the price to 120 is no excess, since nothing is taken off due.
    QTest::newRow("no allowance, raised price") << "100"
                                                << ""
                                                << "120" << 0.0 << false;
}

void tst_CheckoutRules::allowance()
{
    QFETCH(QString, due);
    QFETCH(QString, factorText);
    QFETCH(QString, settle);
    QFETCH(double, allowance);
    QFETCH(bool, exceeds);
    // allowanceFactor turns the factor text into the factor checkAllowance uses. An empty text
    // stands for no member factor.
    const Result<void> allowed = checkAllowance(m(due), allowanceFactor(factorText), m(settle), allowance);
    // A Result<void> tests false when the check fails, so !allowed must be true exactly in the
    // rows marked as exceeding.
    QCOMPARE(!allowed, exceeds);
    if (exceeds) {
        // Both checkout windows show this one box and go on.
        QVERIFY(allowed.failure().isRefusal());
        // The message is compared character for character, so changing its wording or punctuation
        // breaks this test.
        QCOMPARE(allowed.failure().text(), QStringLiteral("对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"));
        QCOMPARE(allowed.failure().icon(), Failure::Icon::Information);
    }
}

// The close time may move earlier than Start by at most allowance minutes, and later by any
// amount. E.g. with allowance 15, 15 minutes earlier passes and 16 fails.
void tst_CheckoutRules::closeTime_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<double>("allowance");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("unchanged") << Start << 0.0 << true;
    QTest::newRow("exactly the allowance earlier") << Start.addSecs(-15 * 60) << 15.0 << true;
    QTest::newRow("one minute more") << Start.addSecs(-16 * 60) << 15.0 << false;
    // With allowance 0, even one minute earlier is refused.
    QTest::newRow("no allowance, one minute earlier") << Start.addSecs(-60) << 0.0 << false;
    QTest::newRow("later, however far") << Start.addDays(3) << 0.0 << true;
    // From 23:50 the day before to 21:55 is 10 minutes plus 21 h 55 min, 1325 minutes, exactly the
    // allowance. The day therefore counts, not just the time of day.
    QTest::newRow("across midnight") << QDateTime(QDate(2024, 4, 30), QTime(23, 50)) << 1325.0 << true;
}

void tst_CheckoutRules::closeTime()
{
    QFETCH(QDateTime, value);
    QFETCH(double, allowance);
    QFETCH(bool, allowed);
    // Start is both the reference and, in the first row, the value, so an unchanged time is
    // allowed with allowance 0.
    QCOMPARE(closeTimeAllowed(value, Start, allowance), allowed);
}

// The factor applies to the amount less the excluded goods, and the excluded part is added back at
// full price: (200 - 50) x 0.8 + 50 = 170. Nothing is rounded here, so 12.35 x 0.85 keeps 10.4975.
void tst_CheckoutRules::memberOught_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QString>("result");
    QTest::newRow("excluded goods at full price") << "200" << 0.8 << "50"
                                                  << "170";
    QTest::newRow("factor 1") << "200" << 1.0 << "50"
                              << "200";
    QTest::newRow("nothing excluded") << "12.35" << 0.85 << "0"
                                      << "10.4975";
    // With everything excluded the factor has no effect: (50 - 50) x 0.5 + 50 = 50.
    QTest::newRow("all excluded") << "50" << 0.5 << "50"
                                  << "50";
}

void tst_CheckoutRules::memberOught()
{
    QFETCH(QString, amount);
    QFETCH(double, factor);
    QFETCH(QString, excluded);
    QFETCH(QString, result);
    QCOMPARE(CheckoutRules::plainText(CheckoutRules::memberOught(m(amount), factor, m(excluded))), result);
}

// memberSettle rounds a member amount by format: "0" to the fen with half up, "1" down to a whole
// unit, "2" half up to a whole unit. No fen step comes first for a whole unit.
void tst_CheckoutRules::memberSettle_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("settle");
    // 10.4975 to the fen is 10.50, shown as 10.5 by plainText.
    QTest::newRow("plain rounds to the fen") << "10.4975"
                                             << "0"
                                             << "10.5";
    QTest::newRow("plain, half a fen up") << "148.325"
                                          << "0"
                                          << "148.33";
    QTest::newRow("plain, below half a fen") << "148.3249"
                                             << "0"
                                             << "148.32";
    // 12.996 drops to 12. A fen step first would give 13.00 and so 13.
    QTest::newRow("format 1 drops, no cents step") << "12.996"
                                                   << "1"
                                                   << "12";
    QTest::newRow("format 2 rounds half up") << "12.5"
                                             << "2"
                                             << "13";
    // 12.4975 under format 2 gives 12. Rounding to the fen first, as amountDue does, would make
    // 12.50 and then 13.
    QTest::newRow("format 2 rounds down") << "12.4975"
                                          << "2"
                                          << "12";
}

void tst_CheckoutRules::memberSettle()
{
    QFETCH(QString, amount);
    QFETCH(QString, format);
    QFETCH(QString, settle);
    QCOMPARE(CheckoutRules::plainText(CheckoutRules::memberSettle(m(amount), format)), settle);
}

// The proposed card part is the smaller of settle and card balance: min(170, 80) = 80 and min(170,
// 300) = 170.
void tst_CheckoutRules::proposedCardPart_data()
{
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("part");
    QTest::newRow("balance below") << "170"
                                   << "80"
                                   << "80";
    QTest::newRow("balance above") << "170"
                                   << "300"
                                   << "170";
    QTest::newRow("equal") << "170"
                           << "170"
                           << "170";
    // An empty card proposes 0, whatever settle is.
    QTest::newRow("empty card") << "170"
                                << "0"
                                << "0";
}

void tst_CheckoutRules::proposedCardPart()
{
    QFETCH(QString, settle);
    QFETCH(QString, balance);
    QFETCH(QString, part);
    QCOMPARE(CheckoutRules::plainText(CheckoutRules::proposedCardPart(m(settle), m(balance))), part);
}

// Each row is one settlement kind and the Closing columns expected from the fixed Entry built in
// columnsByKind. In the paid row, cashpay is settle less card, 100 - 30 = 70, and income is settle
// less goods cost, 100 - 25 = 75.
void tst_CheckoutRules::columnsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("factpay");
    QTest::addColumn<QString>("cashpay");
    QTest::addColumn<QString>("freepay");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("cardpay");
    QTest::addColumn<QString>("booked");

    // Due 110, discount 10, settle 100 with card 30, cash 100 (change 30),
    // coupon 0; goods cost 25. Free and on-account entries arrive with the
    // payments zeroed by the checks.
    QTest::newRow("paid") << int(Bills::Paid) << "100"
                          << "70"
                          << "0"
                          << "75"
                          << "30"
                          << "100";
    // A free bill takes in nothing, so its income is just the goods cost taken away, 0 - 25 = -25,
    // and nothing is booked.
    QTest::newRow("free") << int(Bills::Free) << "0"
                          << "0"
                          << "0"
                          << "-25"
                          << "0"
                          << "0";
    // On account, income still counts the settle, 100 - 25 = 75, but the booked amount is 0.
    QTest::newRow("on account") << int(Bills::OnAccount) << "0"
                                << "0"
                                << "0"
                                << "75"
                                << "0"
                                << "0";
}

void tst_CheckoutRules::columnsByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, factpay);
    QFETCH(QString, cashpay);
    QFETCH(QString, freepay);
    QFETCH(QString, income);
    QFETCH(QString, cardpay);
    QFETCH(QString, booked);

    // The fields are set by hand so that every column can be traced from them; the room charge 80
    // is apart from due and settle.
    Entry e;
    e.closeTime = Start;
    e.customerCode = "M1";
    e.closeOperator = "收银甲";
    e.jzr = "张三";
    e.closeDesc = "备注";
    e.roomCharge = m("80");
    e.due = m("110");
    e.discount = m("10");
    e.settle = m("100");
    const bool paid = kind == int(Bills::Paid);
    // Card and cash are set for the paid kind alone, and the other kinds keep a default Money.
    e.card = paid ? m("30") : Money();
    e.cash = paid ? m("100") : Money();
    e.goodsCost = m("25");
    const Bills::Closing c = closingFor(Bills::Settlement(kind), e);
    QCOMPARE(int(c.settlement), kind);
    // Room charge, due and discount pass into theMoney, expenseMoney and noMoney the same way in
    // all three rows.
    QCOMPARE(c.theMoney, m("80"));
    QCOMPARE(c.expenseMoney, m("110"));
    QCOMPARE(c.noMoney, m("10"));
    QCOMPARE(c.factPay, m(factpay));
    QCOMPARE(c.cashPay, m(cashpay));
    QCOMPARE(c.freePay, m(freepay));
    QCOMPARE(c.income, m(income));
    QCOMPARE(c.cardPay, m(cardpay));
    // cardCode takes the customer code only on a paid closing, while customerCode is kept in every
    // row.
    QCOMPARE(c.cardCode, paid ? QStringLiteral("M1") : QString());
    QCOMPARE(c.customerCode, QStringLiteral("M1"));
    QCOMPARE(c.jzr, QStringLiteral("张三"));
    // settledForMember gives the settle 100 for a paid bill and 0 for the other two kinds, as the
    // booked column lists.
    QCOMPARE(settledForMember(Bills::Settlement(kind), e.settle), m(booked));
}

// A paid save with a coupon above what the card leaves to pay: the coupon is
// stored for what it paid, the cash part is never below 0. Goods cost 11.
void tst_CheckoutRules::couponCountsUpToWhatIsLeft_data()
{
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("freepay");
    QTest::addColumn<QString>("cashpay");
    QTest::addColumn<QString>("income");
    // The coupon of 30 counts 26, all of settle, so freePay is 26, nothing is paid in cash, and
    // income is 26 - 26 - 11 = -11.
    QTest::newRow("coupon alone") << "26"
                                  << "0"
                                  << "30"
                                  << "0"
                                  << "26"
                                  << "0"
                                  << "-11";
    // The card's 20 leaves 6 of 26, so the coupon is stored as 6, and income is 26 - 6 - 11 = 9.
    QTest::newRow("coupon after the card") << "26"
                                           << "20"
                                           << "10"
                                           << "0"
                                           << "6"
                                           << "0"
                                           << "9";
    // The 50 in cash goes back as change because the coupon already covers 26, so cashPay stays 0.
    QTest::newRow("cash given back") << "26"
                                     << "0"
                                     << "30"
                                     << "50"
                                     << "26"
                                     << "0"
                                     << "-11";
    // With the coupon at 20, the cash part is 26 - 20 = 6 although 10 was given, and income is 26
    // - 20 - 11 = -5.
    QTest::newRow("coupon below") << "26"
                                  << "0"
                                  << "20"
                                  << "10"
                                  << "20"
                                  << "6"
                                  << "-5";
}

void tst_CheckoutRules::couponCountsUpToWhatIsLeft()
{
    QFETCH(QString, settle);
    QFETCH(QString, card);
    QFETCH(QString, coupon);
    QFETCH(QString, cash);
    QFETCH(QString, freepay);
    QFETCH(QString, cashpay);
    QFETCH(QString, income);
    Entry e;
    // Due equals settle, so no discount enters these columns.
    e.due = m(settle);
    e.settle = m(settle);
    e.card = m(card);
    e.coupon = m(coupon);
    e.cash = m(cash);
    e.goodsCost = m("11");
    const Bills::Closing c = closingFor(Bills::Paid, e);
    QCOMPARE(c.freePay, m(freepay));
    QCOMPARE(c.cashPay, m(cashpay));
    // cardPay is the card as given in each row; no row here puts the card above settle.
    QCOMPARE(c.cardPay, m(card));
    QCOMPARE(c.income, m(income));
}

// The room charge a closed bill stores, every kind alike: to the fen, so
// goods + room charge is the amount due (to the fen).
void tst_CheckoutRules::roomChargeStoredAsBilled_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("room"); // as charged, 4 decimals
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("due"); // format "0": to the fen

    // Units rounded one by one leave ten-thousandths: 490.0005 bills 490.00.
    QTest::newRow("a half of a fen's tenth down") << "0"
                                                  << "490.0005"
                                                  << "490.00"
                                                  << "490";
    // A buy-out with overtime and 96 of goods: 422.6666 due 422.67.
    QTest::newRow("thirds up") << "96"
                               << "326.6666"
                               << "326.67"
                               << "422.67";
    // 0.005 rounds away from zero to 0.01, and 10 + 0.005 = 10.005 is due as 10.01.
    QTest::newRow("a half fen away from zero") << "10"
                                               << "0.005"
                                               << "0.01"
                                               << "10.01";
    // A whole charge is stored unchanged: 46 and 46.00 give the same four-decimal text.
    QTest::newRow("whole fen kept") << "54"
                                    << "46"
                                    << "46.00"
                                    << "100";
    // Goods taken back below 0: the total -0.995 rounds away from zero to
    // -1.00, so the charge billed is 0.00.
    QTest::newRow("goods below zero") << "-1"
                                      << "0.005"
                                      << "0.00"
                                      << "-1";
    // Goods finer than the fen (half a unit at 12.345): the charge alone.
    QTest::newRow("goods finer than the fen") << "6.1725"
                                              << "33.3333"
                                              << "33.33"
                                              << "39.51";
}

void tst_CheckoutRules::roomChargeStoredAsBilled()
{
    QFETCH(QString, goods);
    QFETCH(QString, room);
    QFETCH(QString, stored);
    QFETCH(QString, due);
    Entry e;
    e.goods = m(goods);
    e.roomCharge = m(room);
    // Format "0" makes due the total to the fen, and it is checked first so that a wrong stored
    // charge is not blamed on due.
    e.due = CheckoutRules::amountDue(m(goods), m(room), "0");
    QCOMPARE(e.due, m(due));
    // Each kind must store the same rounded charge. toString(4) would show any ten-thousandths
    // left on it, which a compare at the fen would hide.
    for (const Bills::Settlement kind : {Bills::Paid, Bills::Free, Bills::OnAccount})
        QCOMPARE(closingFor(kind, e).theMoney.toString(4), m(stored).toString(4));
}

// A bill of goods 54 and room charge 46 (due 100), then the cashier's edits
// in order, each "box=text".
void tst_CheckoutRules::stateAfterEdits_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("amounts");
    // Opened with nothing paid, change is 0 - 100 = -100, the whole due still owed.
    QTest::newRow("opened") << QStringList{} << "due 100 settle 100 discount 0 card 0 coupon 0 cash 0 change -100";
    QTest::newRow("cash over") << QStringList{"cash=120"}
                               << "due 100 settle 100 discount 0 card 0 coupon 0 cash 120 change 20";
    // A new settle zeroes card, coupon and cash, so the 50 and 20 typed before are gone.
    QTest::newRow("new settle clears the payments")
        << QStringList{"cash=50", "card=20", "settle=80"}
        << "due 100 settle 80 discount 20 card 0 coupon 0 cash 0 change -80";
    QTest::newRow("settle then cash") << QStringList{"settle=80", "cash=100"}
                                      << "due 100 settle 80 discount 20 card 0 coupon 0 cash 100 change 20";
    // Settle may pass due, and the discount then goes negative: 100 - 120.5 = -20.5.
    QTest::newRow("settle above due") << QStringList{"settle=120.5"}
                                      << "due 100 settle 120.5 discount -20.5 card 0 coupon 0 cash 0 change -120.5";
    // 30 + 6 + 60 = 96 against 86 gives change 10. The coupon counts in full because 6 is under
    // the 56 the card leaves.
    QTest::newRow("card, coupon and cash") << QStringList{"settle=86", "card=30", "coupon=6", "cash=60"}
                                           << "due 100 settle 86 discount 14 card 30 coupon 6 cash 60 change 10";
    // 结算 26: a coupon of 30 counts 26, so the cash all comes back.
    QTest::newRow("coupon only up to what is left")
        << QStringList{"settle=26", "coupon=30", "cash=10"}
        << "due 100 settle 26 discount 74 card 0 coupon 30 cash 10 change 10";
    // The card leaves 16 of 86: a coupon of 20 counts 16.
    QTest::newRow("coupon after the card") << QStringList{"settle=86", "card=70", "coupon=20"}
                                           << "due 100 settle 86 discount 14 card 70 coupon 20 cash 0 change 0";
    // The card counts only up to 结算: no change from the card.
    QTest::newRow("card above settle") << QStringList{"settle=50", "card=60"}
                                       << "due 100 settle 50 discount 50 card 60 coupon 0 cash 0 change 0";
    // The leading number of "12abc" counts, so cash is 12 and change is 12 - 100 = -88.
    QTest::newRow("text after the number")
        << QStringList{"cash=12abc"} << "due 100 settle 100 discount 0 card 0 coupon 0 cash 12 change -88";
    // withoutPayments zeroes card, coupon and cash but keeps settle and discount.
    QTest::newRow("payments dropped") << QStringList{"card=10", "cash=100", "none"}
                                      << "due 100 settle 100 discount 0 card 0 coupon 0 cash 0 change -100";
    // A typed 结算 counts to the fen, as the member's does: 21 less 20.56.
    QTest::newRow("settle to the fen") << QStringList{"settle=20.555", "cash=21"}
                                       << "due 100 settle 20.56 discount 79.44 card 0 coupon 0 cash 21 change 0.44";
    // 20.005 to the fen is 20.01, so the discount is 100 - 20.01 = 79.99.
    QTest::newRow("half a fen rounds up")
        << QStringList{"settle=20.005"} << "due 100 settle 20.01 discount 79.99 card 0 coupon 0 cash 0 change -20.01";
}

void tst_CheckoutRules::stateAfterEdits()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, amounts);
    // Goods 54 and room 46 under format "0" open at due 100 and settle 100.
    State s = opened(m("54"), m("46"), "0");
    for (const QString &edit : edits) {
        // section splits at the first '='. The name comes before it, and everything after it,
        // possibly empty, is the typed text. "none" has no '=' and so is all name.
        const QString box = edit.section('=', 0, 0);
        const QString text = edit.section('=', 1);
        // Each with* returns a new State and s is reassigned, so the edits chain in order. Order
        // matters because a later settle clears the payments before it.
        if (box == "settle")
            s = withSettle(s, readPayment(text));
        else if (box == "card")
            s = withCard(s, readPayment(text));
        else if (box == "coupon")
            s = withCoupon(s, readPayment(text));
        else if (box == "cash")
            s = withCash(s, readPayment(text));
        else if (box == "none")
            s = withoutPayments(s);
        else
            QFAIL(qPrintable("no such box: " + box));
    }
    QCOMPARE(described(s), amounts);
}

// 结算 86 and a balance of 100 on the card; the payments as typed.
void tst_CheckoutRules::paymentFaults_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<int>("fault");
    using F = PaymentFault;
    // 30 + 6 + 50 = 86 pays the settle exactly.
    QTest::newRow("paid in full") << "30"
                                  << "6"
                                  << "50" << int(F::None);
    QTest::newRow("cash over") << "0"
                               << "0"
                               << "100" << int(F::None);
    // A coupon box that is not a number counts 0 without a fault: 30 + 0 + 56 = 86.
    QTest::newRow("coupon text counts 0") << "30"
                                          << "abc"
                                          << "56" << int(F::None);
    // Cash must hold a number. An empty box, trailing letters or a negative figure each give the
    // Cash fault.
    QTest::newRow("cash empty") << "0"
                                << "0"
                                << "" << int(F::Cash);
    QTest::newRow("cash not a number") << "0"
                                       << "0"
                                       << "12abc" << int(F::Cash);
    QTest::newRow("negative cash") << "0"
                                   << "0"
                                   << "-5" << int(F::Cash);
    // A figure past what the box takes gives the range fault instead, whether written out in
    // digits or in exponent form.
    QTest::newRow("cash too large") << "0"
                                    << "0"
                                    << "99999999999999999999" << int(F::CashRange);
    QTest::newRow("cash 1e15") << "0"
                               << "0"
                               << "1e15" << int(F::CashRange);
    QTest::newRow("negative coupon") << "0"
                                     << "-5"
                                     << "100" << int(F::Coupon);
    QTest::newRow("coupon too large") << "0"
                                      << "12345e13"
                                      << "100" << int(F::CouponRange);
    QTest::newRow("card not a number") << "x"
                                       << "0"
                                       << "100" << int(F::Card);
    QTest::newRow("card too large") << "1e400"
                                    << "0"
                                    << "100" << int(F::CardRange);
    // Card and cash are both bad, and Cash is reported, so cash is checked before card.
    QTest::newRow("cash told before card") << "x"
                                           << "0"
                                           << "x" << int(F::Cash);
    // 100.01 is past both the balance 100 and the settle 86. CardAboveBalance is reported, so the
    // balance is checked before the settle.
    QTest::newRow("card above balance") << "100.01"
                                        << "0"
                                        << "0" << int(F::CardAboveBalance);
    // 90 is within the balance 100 but above the settle 86.
    QTest::newRow("card above settle") << "90"
                                       << "0"
                                       << "0" << int(F::CardAboveSettle);
    QTest::newRow("card exactly settle") << "86"
                                         << "0"
                                         << "0" << int(F::None);
    // 30 + 6 + 49.99 = 85.99, a fen under 86.
    QTest::newRow("one fen short") << "30"
                                   << "6"
                                   << "49.99" << int(F::Short);
    // A coupon above what is left still pays nothing beyond 结算.
    QTest::newRow("coupon covers the rest") << "80"
                                            << "30"
                                            << "0" << int(F::None);
    // Grouped by thousands, every box reads the whole figure; grouped
    // otherwise, each refuses it, the coupon too, that counts text as 0.
    QTest::newRow("grouped by thousands") << "30"
                                          << "6"
                                          << "1,050" << int(F::None);
    // "1,05" is not in groups of three, so the cash box refuses it.
    QTest::newRow("cash misgrouped") << "30"
                                     << "6"
                                     << "1,05" << int(F::Cash);
    QTest::newRow("coupon misgrouped") << "30"
                                       << "1,5"
                                       << "100" << int(F::Coupon);
    // The full-width comma in "3，0" is read as a grouping mark, and a misplaced one, so the card
    // box refuses it.
    QTest::newRow("card misgrouped") << QStringLiteral("3，0") << "0"
                                     << "100" << int(F::Card);
}

void tst_CheckoutRules::paymentFaults()
{
    QFETCH(QString, card);
    QFETCH(QString, coupon);
    QFETCH(QString, cash);
    QFETCH(int, fault);
    // Settle is set before the payments because withSettle clears them. The card balance is 100 in
    // every row.
    State s = withSettle(opened(m("54"), m("46"), "0"), m("86"));
    s = withCard(s, readPayment(card));
    s = withCoupon(s, readPayment(coupon));
    s = withCash(s, readPayment(cash));
    QCOMPARE(int(firstPaymentFault(s, m("100"))), fault);
}

// The card may pay all that is on it, and not a fen more.
void tst_CheckoutRules::cardAgainstTheBalance_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("fault");
    using F = PaymentFault;
    QTest::newRow("the whole balance") << "50"
                                       << "50" << int(F::None);
    QTest::newRow("a fen past the balance") << "50"
                                            << "50.01" << int(F::CardAboveBalance);
    // An empty card with no card part is no fault: 0 is not above a balance of 0.
    QTest::newRow("nothing on the card, nothing paid") << "0"
                                                       << "0" << int(F::None);
}

void tst_CheckoutRules::cardAgainstTheBalance()
{
    QFETCH(QString, balance);
    QFETCH(QString, card);
    QFETCH(int, fault);
    // 结算 86: the card part and cash 36 pay it.
    State s = withSettle(opened(m("54"), m("46"), "0"), m("86"));
    s = withCard(s, readPayment(card));
    // Cash 86 alone covers the settle, so any fault comes from the card and not from a shortfall.
    s = withCash(s, readPayment("86"));
    QCOMPARE(int(firstPaymentFault(s, m(balance))), fault);
}

// A typed 结算 past what the box takes is no amount: no discount is worked
// from it and the save refuses it.
void tst_CheckoutRules::settleOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<bool>("counts"); // an amount the discount is worked from
    QTest::newRow("1e15") << "1e15" << false << false;
    QTest::newRow("20 digits") << "99999999999999999999" << false << false;
    QTest::newRow("12345e13") << "12345e13" << false << false;
    // 100000000 is one fen past 99999999.99, the largest the settle box takes.
    QTest::newRow("a fen past the box") << "100000000" << false << false;
    QTest::newRow("the largest the box takes") << "99999999.99" << true << true;
    // Letters read as 0, which is in range and still an amount that counts.
    QTest::newRow("junk counts 0") << "abc" << true << true;
    // "1,100" is grouped by thousands and counts as 1100.
    QTest::newRow("grouped by thousands") << "1,100" << true << true;
    // Misgrouped text is within range, yet no discount is worked from it.
    QTest::newRow("misgrouped") << "1,10" << true << false;
}

void tst_CheckoutRules::settleOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(bool, inRange);
    QFETCH(bool, counts);
    const State s = withSettle(opened(m("54"), m("46"), "0"), readPayment(text));
    // settleInRange records the range alone. settleCounts and amountsCount also need the grouping
    // right, and they agree in every row.
    QCOMPARE(s.settleInRange, inRange);
    QCOMPARE(settleCounts(s), counts);
    QCOMPARE(amountsCount(s), counts);
    // The member's price is an amount again.
    QVERIFY(settleCounts(withSettle(s, m("86"))));
}

// What a payment box counts for, typed in full width by a Chinese input
// method as well as in ASCII.
void tst_CheckoutRules::typedPayments_data()
{
    // readPayment reads full-width digits, minus, point and comma as their ASCII forms, then takes
    // the leading number. number says whether the whole text is one number, inRange whether it
    // fits the box, and misgrouped whether its commas are out of groups of three.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<bool>("misgrouped");
    QTest::newRow("５８.３４") << QStringLiteral("５８.３４") << "58.34" << true << true << false;
    QTest::newRow("３０") << QStringLiteral("３０") << "30" << true << true << false;
    QTest::newRow("－５") << QStringLiteral("－５") << "-5" << true << true << false;
    // Half-width and full-width digits may be mixed in one figure.
    QTest::newRow("mixed 5８") << QStringLiteral("5８") << "58" << true << true << false;
    // Nine digits make a number past the box, so the amount reads 0 and inRange is false.
    QTest::newRow("１２３４５６７８９ past the box")
        << QStringLiteral("１２３４５６７８９") << "0" << true << false << false;
    // Letters give amount 0 and number false, but they are not out of range.
    QTest::newRow("letters count 0") << "abc"
                                     << "0" << false << true << false;
    QTest::newRow("full-width letters count 0") << QStringLiteral("ａｂ") << "0" << false << true << false;
    // "1,100" once counted 1.
    QTest::newRow("grouped by thousands") << "1,100"
                                          << "1100" << true << true << false;
    QTest::newRow("full-width comma") << QStringLiteral("１，２００") << "1200" << true << true << false;
    // A unit after the digits keeps the amount 1100 but makes number false.
    QTest::newRow("grouped, then a unit") << QStringLiteral("1,100元") << "1100" << false << true << false;
    // A misgrouped text reads 0, and counts() turns false while inRange stays true.
    QTest::newRow("misgrouped counts nothing") << "1,10"
                                               << "0" << false << true << true;
    QTest::newRow("decimal comma counts nothing") << "1,5"
                                                  << "0" << false << true << true;
}

void tst_CheckoutRules::typedPayments()
{
    QFETCH(QString, text);
    QFETCH(QString, amount);
    QFETCH(bool, number);
    QFETCH(bool, inRange);
    QFETCH(bool, misgrouped);
    const Payment p = readPayment(text);
    QCOMPARE(CheckoutRules::plainText(p.amount), amount);
    QCOMPARE(p.number, number);
    QCOMPARE(p.inRange, inRange);
    QCOMPARE(p.misgrouped, misgrouped);
    // counts() is inRange and not misgrouped; number plays no part in it, so "abc" still counts,
    // as 0.
    QCOMPARE(p.counts(), inRange && !misgrouped);
}

// Once left, an amount box shows the figure a save takes from it; a text
// the save refuses stays as typed, for the cashier to mend.
void tst_CheckoutRules::shownWhenLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("settle"); // 结算: its leading number, to the fen
    QTest::addColumn<QString>("cash"); // a box that needs a number: 现金, 储卡支付
    QTest::addColumn<QString>("coupon"); // 赠券: its leading number
    QTest::newRow("grouped") << "1,100"
                             << "1100"
                             << "1100"
                             << "1100";
    QTest::newRow("full-width grouped") << QStringLiteral("１，１００．５") << "1100.5"
                                        << "1100.5"
                                        << "1100.5";
    // The settle box rounds 20.555 to the fen, 20.56, while the payment boxes keep it as typed.
    QTest::newRow("half a fen") << "20.555"
                                << "20.56"
                                << "20.555"
                                << "20.555";
    // Blanks around a number are dropped in every box.
    QTest::newRow("blanks around") << " 12 "
                                   << "12"
                                   << "12"
                                   << "12";
    // For cash the unit leaves the text no number, so it stays as typed; the coupon box shows its
    // leading 12.
    QTest::newRow("a unit after") << "12元"
                                  << "12"
                                  << "12元"
                                  << "12";
    // Settle and coupon show letters as 0, while cash keeps them for the cashier.
    QTest::newRow("letters") << "abc"
                             << "0"
                             << "abc"
                             << "0";
    // An empty box shows 0 for settle and coupon and stays empty for cash.
    QTest::newRow("empty") << ""
                           << "0"
                           << ""
                           << "0";
    // Misgrouped and out-of-range texts stay as typed in all three boxes.
    QTest::newRow("misgrouped") << "1,10"
                                << "1,10"
                                << "1,10"
                                << "1,10";
    QTest::newRow("past the box") << "1e15"
                                  << "1e15"
                                  << "1e15"
                                  << "1e15";
}

void tst_CheckoutRules::shownWhenLeft()
{
    QFETCH(QString, text);
    QFETCH(QString, settle);
    QFETCH(QString, cash);
    QFETCH(QString, coupon);
    // The bool picks the rules of a box that needs a number (true) or the coupon's rules (false).
    QCOMPARE(settleShownWhenLeft(text), settle);
    QCOMPARE(paymentShownWhenLeft(text, true), cash);
    QCOMPARE(paymentShownWhenLeft(text, false), coupon);
}

// A 结算 below 0 pays money out: only a bill that takes goods back (amount
// due below 0) may have one. No card part is ever above it.
void tst_CheckoutRules::settleBelowZero_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("change");
    // Due 10 with settle -5 is refused, yet the state still shows change 0 - (-5) = 5.00.
    QTest::newRow("10 due, -5 settled") << "10"
                                        << "-5" << true << "5.00";
    // Even one fen out is refused when nothing is due.
    QTest::newRow("nothing due, a fen out") << "0"
                                            << "-0.01" << true << "0.01";
    QTest::newRow("10 due, 0 settled") << "10"
                                       << "0" << false << "0.00";
    // A due of -5 from goods taken back may settle at -5, paying 5.00 out.
    QTest::newRow("goods taken back") << "-5"
                                      << "-5" << false << "5.00";
}

void tst_CheckoutRules::settleBelowZero()
{
    QFETCH(QString, due);
    QFETCH(QString, settle);
    QFETCH(bool, refused);
    QFETCH(QString, change);
    // The refusal is checked apart from the state, and the state itself reports no payment fault.
    QCOMPARE(settleBelowZeroRefused(m(due), m(settle)), refused);
    // Due is opened as goods with a 0 room charge under format "0", so it stays as given.
    State s = withSettle(opened(m(due), m("0"), "0"), readPayment(settle));
    QCOMPARE(changeText(s.change), change);
    // A card balance of 0 passes here, as no card part is above a settle of 0 or below.
    QCOMPARE(int(firstPaymentFault(s, m("0"))), int(PaymentFault::None));
}

// Builds main without creating an application object, then runs every slot of tst_CheckoutRules.
QTEST_APPLESS_MAIN(tst_CheckoutRules)
#include "Money.h"
#include "tst_checkoutrules.moc"
