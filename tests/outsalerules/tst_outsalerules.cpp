/*
 * Tests the checkout rules with Qt Test. It checks how a Lines sale keeps its running total and
 * cost, and how it refuses changes that would leave the box range. It also checks how amountDue
 * rounds a total by a format setting, how quantityText shows a quantity, and which verdict
 * CheckPay gives for the typed cash and settle strings. Each _data slot fills a table whose
 * columns the matching slot fetches by name and type, so the two must agree. Every figure is
 * written as text and parsed by Money::fromText or Quantity::fromText, so each case reads as a
 * cashier would type it.
 */
#include "Money.h"
#include "OutSaleRules.h"
#include "Quantity.h"

#include <QTest>

using namespace OutSaleRules;

namespace {

// Shorthand for the tables. Every money figure in this file passes through Money::fromText, so
// that parser decides what each written figure means.
Money m(const QString &text)
{
    return Money::fromText(text);
}

// Builds a sale line with a fixed ware id and name, so cases differ only in quantity, price, unit
// cost and gift flag. The unit cost defaults to zero and gift to false, which is what most rows
// need.
Line line(const QString &num, const QString &price, const QString &unitCost = "0", bool gift = false)
{
    Line l;
    l.wareID = "W1";
    l.name = "啤酒";
    // The quantity is parsed from text so fractional and negative (returned) amounts such as
    // "-0.5" stay exact as written.
    l.num = Quantity::fromText(num);
    l.price = m(price);
    l.unitCost = m(unitCost);
    l.gift = gift;
    return l;
}

} // namespace

// QTest runs each private slot as a test. A slot named X_data supplies the rows for slot X, which
// runs once per row.
class tst_OutSaleRules : public QObject
{
    Q_OBJECT
private slots:
    void runningFigures_data();
    void runningFigures();
    void linesPastTheBoxRangeChangeNothing();
    void amountDue_data();
    void amountDue();
    void quantityText_data();
    void quantityText();
    void payCheck_data();
    void payCheck();
};

// Steps on the lines ("+key num price cost", "+key num price cost gift",
// "-key") and the running total and cost after the last, worked by hand:
// the total is rounded to the fen at every change, halves away from zero, so
// it need not be the sum of the amounts rounded once.
void tst_OutSaleRules::runningFigures_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("lines");
    // The total is 2 x 12 = 24.00 and the cost is 2 x 4.5 = 9.0000.
    QTest::newRow("one line") << QStringList{"+a 2 12 4.5"} << "24.00"
                              << "9.0000" << 1;
    // 0.5 x 12.35 = 6.175: the half fen goes up.
    QTest::newRow("a half fen up") << QStringList{"+a 0.5 12.35 0"} << "6.18"
                                   << "0.0000" << 1;
    // 6.18 + 6.175 = 12.355, 12.36; the amounts' own sum would be 12.35.
    QTest::newRow("rounded at each change") << QStringList{"+a 0.5 12.35 0", "+b 0.5 12.35 0"} << "12.36"
                                            << "0.0000" << 2;
    // A line goes by its amount as the list shows it: 12.36 - 6.18.
    QTest::newRow("a line goes by its shown amount") << QStringList{"+a 0.5 12.35 0", "+b 0.5 12.35 0", "-a"} << "6.18"
                                                     << "0.0000" << 1;
    // -0.5 x 12.35 = -6.175: away from zero, -6.18.
    QTest::newRow("a return's half fen away from zero") << QStringList{"+a -0.5 12.35 3.3332"} << "-6.18"
                                                        << "-1.6666" << 1;
    // The total is 3 x 10 - 1 x 10 = 20.00 and the cost is 3 x 4 - 1 x 4 = 8.0000, so a negative
    // quantity counts against both figures.
    QTest::newRow("a return lowers both") << QStringList{"+a 3 10 4", "+b -1 10 4"} << "20.00"
                                          << "8.0000" << 2;
    // A gift charges nothing and its goods still cost.
    QTest::newRow("a gift costs, charges nothing") << QStringList{"+a 2 12 4.5 gift", "+b 1 8 3"} << "8.00"
                                                   << "12.0000" << 2;
    // The cost keeps four decimals: 3 x 0.3333.
    QTest::newRow("cost to four decimals") << QStringList{"+a 3 1 0.3333"} << "3.00"
                                           << "0.9999" << 1;
    // 1.5 x 7.77 = 11.655: in as 11.66 and out as the 11.66 the list shows.
    QTest::newRow("add and take back leave nothing") << QStringList{"+a 1.5 7.77 2.22", "-a"} << "0.00"
                                                     << "0.0000" << 0;
    // The same key again stands for the line as it is now.
    QTest::newRow("a line replaced") << QStringList{"+a 1 10 2", "+a 2 10 2"} << "20.00"
                                     << "4.0000" << 1;
    // Removing "z", which no line has, reports false and changes nothing. runningFigures expects
    // remove to succeed for every key but "z".
    QTest::newRow("a key no line has") << QStringList{"+a 1 10 2", "-z"} << "10.00"
                                       << "2.0000" << 1;
}

void tst_OutSaleRules::runningFigures()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, total);
    QFETCH(QString, cost);
    QFETCH(int, lines);
    Lines sale;
    for (const QString &step : steps) {
        // Each step drops its sign and splits on single spaces. w[0] is the key and w[1..3] are
        // quantity, price and cost. Any fifth word marks a gift, so steps must not hold doubled
        // blanks.
        const QStringList w = step.mid(1).split(' ');
        // Every add in these rows is meant to succeed; a refused add fails the row here rather
        // than leaving the totals quietly different.
        if (step.startsWith('+'))
            QVERIFY(sale.add(w[0], line(w[1], w[2], w[3], w.size() > 4)));
        else
            QCOMPARE(sale.remove(w[0]), w[0] != "z");
    }
    // The total is compared at two places and the cost at four, the argument to toString giving
    // the decimals.
    QCOMPARE(sale.total().toString(2), total);
    QCOMPARE(sale.cost().toString(4), cost);
    QCOMPARE(sale.count(), lines);
}

// A line or a total past 99,999,999.99 either way is refused and the sale
// stays as it was; so is taking away a line that would leave such a total.
void tst_OutSaleRules::linesPastTheBoxRangeChangeNothing()
{
    Lines sale;
    // This line alone puts the total exactly at the box's maximum, 99999999.99.
    QVERIFY(sale.add("a", line("1", "99999999.99", "1")));
    // 99999999.99 + 0.01 would make 100000000.00, one fen past the range, so the add is refused.
    QVERIFY(!sale.add("b", line("1", "0.01", "1")));
    // 2 x 50000000 = 100000000.00 is past the range before the sale total is even considered.
    QVERIFY(!sale.add("c", line("2", "50000000", "1"))); // the line's own amount past it
    QCOMPARE(sale.count(), 1);
    QCOMPARE(sale.total().toString(2), QStringLiteral("99999999.99"));
    // The cost is checked too, to show that the refused lines left no cost behind.
    QCOMPARE(sale.cost().toString(2), QStringLiteral("1.00"));

    // A return brings it down; then the return cannot go alone.
    QVERIFY(sale.add("r", line("-1", "10", "1")));
    // Adding d brings the total back to the maximum, so now the return r holds the total in range.
    QVERIFY(sale.add("d", line("1", "10", "1")));
    QCOMPARE(sale.total().toString(2), QStringLiteral("99999999.99"));
    // Removing r alone would give 99999999.99 + 10 = 100000009.99. canRemove reports this in
    // advance and remove agrees with it, leaving all three lines.
    QVERIFY(!sale.canRemove("r"));
    QVERIFY(!sale.remove("r"));
    QCOMPARE(sale.count(), 3);
    // The order matters: without d the total is 99999989.99, and taking r away then returns it to
    // 99999999.99.
    QVERIFY(sale.remove("d"));
    QVERIFY(sale.remove("r"));
    QCOMPARE(sale.total().toString(2), QStringLiteral("99999999.99"));
    QCOMPARE(sale.cost().toString(2), QStringLiteral("1.00"));

    // A quantity and price whose product leaves the money type.
    QVERIFY(!sale.add("x", line("99999999", "99999999.99")));
    QCOMPARE(sale.count(), 1);
}

void tst_OutSaleRules::amountDue_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("due");
    // Format "1" takes the whole number at or below the total, "2" rounds to the whole number with
    // halves away from zero, and "0" leaves the fen as they are.
    QTest::newRow("1 drops the decimals") << "25.80"
                                          << "1"
                                          << "25.00";
    QTest::newRow("1 below 0: the next whole number down") << "-2.50"
                                                           << "1"
                                                           << "-3.00";
    QTest::newRow("2 rounds up from a half") << "25.50"
                                             << "2"
                                             << "26.00";
    QTest::newRow("2 rounds down below a half") << "25.49"
                                                << "2"
                                                << "25.00";
    QTest::newRow("2, a half below 0 away from zero") << "-25.50"
                                                      << "2"
                                                      << "-26.00";
    QTest::newRow("0 keeps the fen") << "25.80"
                                     << "0"
                                     << "25.80";
    // The format is read as a number, so "1.0" and " 2 " act as 1 and 2. Text, empty input, or a
    // number matching no format leaves the total unchanged, the same as 0.
    QTest::newRow("by its number: 1.0") << "25.80"
                                        << "1.0"
                                        << "25.00";
    QTest::newRow("by its number: blanks around") << "25.80"
                                                  << " 2 "
                                                  << "26.00";
    QTest::newRow("no number: any other value") << "25.80"
                                                << "abc"
                                                << "25.80";
    QTest::newRow("empty: any other value") << "25.80"
                                            << ""
                                            << "25.80";
    QTest::newRow("a number past any format") << "25.80"
                                              << "1e30"
                                              << "25.80";
}

void tst_OutSaleRules::amountDue()
{
    QFETCH(QString, total);
    QFETCH(QString, format);
    QFETCH(QString, due);
    // amountDue takes the total as Money and the format as raw text; the result is compared at two
    // places.
    QCOMPARE(OutSaleRules::amountDue(m(total), format).toString(2), due);
}

void tst_OutSaleRules::quantityText_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("shown");
    // Whole quantities show no decimal point. Quantities below 1 show at most two decimals,
    // rounded, so 0.125 shows 0.13, while 1.125 keeps all three.
    QTest::newRow("a half") << "0.5"
                            << "0.5";
    QTest::newRow("a half back") << "-0.5"
                                 << "-0.5";
    QTest::newRow("two decimals below 1") << "0.25"
                                          << "0.25";
    QTest::newRow("whole") << "2"
                           << "2";
    QTest::newRow("whole back") << "-3"
                                << "-3";
    QTest::newRow("one") << "1"
                         << "1";
    QTest::newRow("one and a half") << "1.5"
                                    << "1.5";
    QTest::newRow("below one, rounded to two places") << "0.125"
                                                      << "0.13";
    QTest::newRow("above one, exact") << "1.125"
                                      << "1.125";
}

void tst_OutSaleRules::quantityText()
{
    QFETCH(QString, num);
    QFETCH(QString, shown);
    // The quantity goes through Quantity::fromText first, so each row covers parsing and display
    // together.
    QCOMPARE(OutSaleRules::quantityText(Quantity::fromText(num)), shown);
}

void tst_OutSaleRules::payCheck_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("told"); // "" when the check-out may go on
    // These three messages are shared by several rows; the others are written where they are used.
    const QString range = "金额超出范围，最大为99999999.99！";
    const QString cashWrong = "您输入的顾客支付金额有误，请重新输入！";
    const QString short_ = "实收金额不能小于结算金额，请检查输入是否正确！";
    QTest::newRow("cash equal to the settle") << "10"
                                              << "10"
                                              << "10"
                                              << "";
    // 9.99 is one fen below the settle of 10.00.
    QTest::newRow("cash a fen short") << "9.99"
                                      << "10"
                                      << "10" << short_;
    // 10.005 settles as 10.01.
    QTest::newRow("settle to the fen first") << "10"
                                             << "10.005"
                                             << "10" << short_;
    // 10.004 counts as 10.00, so a cash of 10 is enough.
    QTest::newRow("settle below half a fen") << "10"
                                             << "10.004"
                                             << "10"
                                             << "";
    // Empty cash, a numeral not in digits, or digits followed by other text are all refused with
    // the same cash message.
    QTest::newRow("no cash") << ""
                             << "10"
                             << "10" << cashWrong;
    QTest::newRow("cash not a number") << "十"
                                       << "10"
                                       << "10" << cashWrong;
    QTest::newRow("cash a number and more") << "10元"
                                            << "10"
                                            << "10" << cashWrong;
    // 100000000 is one fen past 99999999.99, and this check comes before any comparison with the
    // settle.
    QTest::newRow("cash past the range") << "100000000"
                                         << "10"
                                         << "10" << range;
    QTest::newRow("settle past the range") << "10"
                                           << "100000000"
                                           << "10" << range;
    // "1,10" is not grouped in threes, so the settle box refuses it; "1,100" below is read as
    // 1100.
    QTest::newRow("settle misgrouped") << "10"
                                       << "1,10"
                                       << "10"
                                       << "您输入的结算金额有误，请重新输入！";
    QTest::newRow("settle grouped right") << "1100"
                                          << "1,100"
                                          << "1100"
                                          << "";
    // With 10 due, a settle below 0 is refused. With -5 due (goods taken back), the row below
    // accepts a settle of -5.
    QTest::newRow("settle below 0 on a sale") << "10"
                                              << "-1"
                                              << "10"
                                              << "结算金额不能小于0，请重新输入！";
    QTest::newRow("settle below 0 on goods taken back") << "0"
                                                        << "-5"
                                                        << "-5"
                                                        << "";
    // 结算 without a number counts 0: any cash will do.
    QTest::newRow("settle not a number") << "0"
                                         << "abc"
                                         << "10"
                                         << "";
    QTest::newRow("empty sale") << "0"
                                << "0"
                                << "0"
                                << "";
    QTest::newRow("cash more than the settle") << "50"
                                               << "40"
                                               << "40"
                                               << "";
    QTest::newRow("cash with blanks around") << " 40 "
                                             << "40"
                                             << "40"
                                             << "";
    // Negative cash still parses as a number, so it fails as short against a settle of 0 rather
    // than as wrong cash.
    QTest::newRow("cash below 0") << "-1"
                                  << "0"
                                  << "40" << short_;
    // Past what the box takes: never 0, always the range message.
    QTest::newRow("settle 1e15") << "0"
                                 << "1e15"
                                 << "40" << range;
    QTest::newRow("settle of 20 digits") << "0"
                                         << "99999999999999999999"
                                         << "40" << range;
    QTest::newRow("settle 12345e13") << "0"
                                     << "12345e13"
                                     << "40" << range;
    QTest::newRow("cash 1e15") << "1e15"
                               << "0"
                               << "40" << range;
    // 结算 counts to the fen: 20.555 is 20.56.
    QTest::newRow("cash half a fen short") << "20.555"
                                           << "20.555"
                                           << "40" << short_;
    QTest::newRow("cash of the settle to the fen") << "20.56"
                                                   << "20.555"
                                                   << "40"
                                                   << "";
    // A due of 0 does not allow a settle below 0 either; only the row with a negative due accepts
    // one.
    QTest::newRow("settle a fen below 0, nothing due") << "0"
                                                       << "-0.01"
                                                       << "0"
                                                       << "结算金额不能小于0，请重新输入！";
    // Counted to the fen first: -0.004 is 0, as the checkout takes it.
    QTest::newRow("settle under half a fen below 0") << "0"
                                                     << "-0.004"
                                                     << "0"
                                                     << "";
    // Grouped by thousands, both boxes read the whole figure; grouped
    // otherwise, each box refuses it.
    QTest::newRow("both grouped by thousands") << "1,200"
                                               << "1,100"
                                               << "1166"
                                               << "";
    // Cash of 1099 is one yuan below a settle of 1100.
    QTest::newRow("grouped cash a yuan short") << "1,099"
                                               << "1,100"
                                               << "1166" << short_;
    // A full-width comma is neither a grouping mark nor a decimal point here, so the settle is
    // refused.
    QTest::newRow("settle with a full-width decimal comma") << "1200" << QStringLiteral("1，5") << "1166"
                                                            << "您输入的结算金额有误，请重新输入！";
    // "1,20" is grouped wrong, so the cash box refuses it before it is compared with the settle.
    QTest::newRow("cash misgrouped") << "1,20"
                                     << "1,100"
                                     << "1166" << cashWrong;
}

void tst_OutSaleRules::payCheck()
{
    QFETCH(QString, cash);
    QFETCH(QString, settle);
    QFETCH(QString, due);
    QFETCH(QString, told);
    // CheckPay receives both boxes exactly as typed and only the due as Money; all parsing and
    // rounding of the boxes happens inside it.
    const PayCheck check = CheckPay(cash, settle, m(due));
    // Ok is expected exactly when the row names no message, and payCheckText must give the empty
    // string for Ok and the exact message otherwise.
    QCOMPARE(check == PayCheck::Ok, told.isEmpty());
    QCOMPARE(payCheckText(check), told);
}

// No QApplication is created for these tests. The moc include below is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_OutSaleRules)
#include "tst_outsalerules.moc"
