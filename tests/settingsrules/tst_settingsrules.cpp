/*
 * Checks, against fixed data, the rules for pay-level plans, rooms and options. For plans, that
 * covers how choosing a slot's end hour shapes the later slots, the field checks and their order,
 * the stored row and the summary texts. For rooms, it covers batch checks and room codes. For
 * options, it covers readings of stored settings, 16-bit fits, the discount factor and kitchen
 * print checks. Each data-driven test has a matching _data slot that declares columns and rows,
 * and QtTest runs the test once per row. goodInput gives a plan that passes every check, so a row
 * that changes one field shows which check catches it.
 */
#include "EngineMain.h"
#include "EngineSupport.h"
#include "HouseRules.h"
#include "OptionRules.h"
#include "PayLevelRules.h"
#include "Settings.h"
#include "StoredFigure.h"
#include "SystemInfo.h"

#include <QTest>

using namespace PayLevelRules;

namespace {
// Returns the whole hours from `from` to `to`, both included; for example, range(9, 24) holds 16
// hours, and from greater than to gives an empty vector.
QVector<int> range(int from, int to)
{
    QVector<int> v;
    for (int h = from; h <= to; ++h)
        v << h;
    return v;
}

// A plan's entries that pass every check.
Input goodInput()
{
    Input in;
    in.name = QStringLiteral("白天");
    in.afterTime = QStringLiteral("5");
    in.page = 0;
    // Choosing hour 24 as slot 1's end makes one slot cover the whole day, so the check that some
    // slot ends at 24 passes.
    in.daySlots = newSlots();
    chooseEnd(in.daySlots, 1, 24);
    // Every buy-out and timed price and minimum on both pages is "0", which the checks accept for
    // each slot.
    for (int i = 0; i < SlotCount; ++i) {
        in.priceA[i] = in.minMoneyA[i] = in.price[i] = in.minMoney[i] = QStringLiteral("0");
    }
    // A positive whole unit, so the unit checks (7 and 10) pass.
    in.unit = QStringLiteral("10");
    in.privilegeTime = QStringLiteral("0");
    return in;
}
} // namespace

// Each private slot runs as one test function, and a slot named X_data feeds its rows to the slot
// named X.
class TestSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    void cascade_data()
    {
        // Choices are flattened (slot, hour) pairs applied in order with chooseEnd; the other
        // columns give, for each of the four slots, the start text, the chosen end and the size of
        // its end list; slot2First is slot 2's first offered hour, or -1 when it offers none.
        QTest::addColumn<QVector<int>>("choices"); // pairs: slot, hour
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QVector<int>>("chosen");
        QTest::addColumn<QVector<int>>("listSizes");
        QTest::addColumn<int>("slot2First");

        // Ending slot 1 at 8 starts slot 2 at "8" with the 16 hours 9..24 and 24 already chosen;
        // slots 3 and 4 start at "24" with empty lists.
        QTest::newRow("8 opens slot 2 from 8 to 24") << QVector<int>{1, 8} << QStringList{"0", "8", "24", "24"}
                                                     << QVector<int>{8, 24, 0, 0} << QVector<int>{24, 16, 0, 0} << 9;
        // Ending slot 2 at 12 gives slot 3 the 12 hours 13..24, again with 24 already chosen.
        QTest::newRow("8 then 12") << QVector<int>{1, 8, 2, 12} << QStringList{"0", "8", "12", "24"}
                                   << QVector<int>{8, 12, 24, 0} << QVector<int>{24, 16, 12, 0} << 9;
        QTest::newRow("8, 12, then 20 in slot 3")
            << QVector<int>{1, 8, 2, 12, 3, 20} << QStringList{"0", "8", "12", "20"} << QVector<int>{8, 12, 20, 24}
            << QVector<int>{24, 16, 12, 4} << 9;
        // With slot 1 ending at 24, slot 2 starts at "24" and offers nothing, while slots 3 and 4
        // keep the "0" they started with.
        QTest::newRow("24 alone") << QVector<int>{1, 24} << QStringList{"0", "24", "0", "0"}
                                  << QVector<int>{24, 0, 0, 0} << QVector<int>{24, 0, 0, 0} << -1;
        // After 23, only hour 24 is left, so slot 2's list holds that one hour and it is chosen.
        QTest::newRow("23 gives slot 2 the single hour 24")
            << QVector<int>{1, 23} << QStringList{"0", "23", "24", "0"} << QVector<int>{23, 24, 0, 0}
            << QVector<int>{24, 1, 0, 0} << 24;
        // Going back to 24 clears the later ends and lists, but slots 3 and 4 keep the "24" start
        // set by the earlier choice of 8.
        QTest::newRow("going back to 24 keeps later starts")
            << QVector<int>{1, 8, 1, 24} << QStringList{"0", "24", "24", "24"} << QVector<int>{24, 0, 0, 0}
            << QVector<int>{24, 0, 0, 0} << -1;
        // Slot 4 is the last slot, so its choice opens no further list.
        QTest::newRow("a choice in slot 4 changes nothing else")
            << QVector<int>{1, 8, 2, 12, 3, 20, 4, 22} << QStringList{"0", "8", "12", "20"}
            << QVector<int>{8, 12, 20, 22} << QVector<int>{24, 16, 12, 4} << 9;
    }

    void cascade()
    {
        QFETCH(QVector<int>, choices);
        QFETCH(QStringList, starts);
        QFETCH(QVector<int>, chosen);
        QFETCH(QVector<int>, listSizes);
        QFETCH(int, slot2First);
        Slots s = newSlots();
        // Every choice in a row must be one the slot offers, or the row fails here.
        for (int i = 0; i < choices.size(); i += 2)
            QVERIFY(chooseEnd(s, choices[i], choices[i + 1]));
        for (int i = 0; i < SlotCount; ++i) {
            QCOMPARE(s.start[i], starts[i]);
            QCOMPARE(s.endChosen[i], chosen[i]);
            QCOMPARE(s.endItems[i].size(), listSizes[i]);
        }
        // -1 stands in the data for an empty slot-2 list, so one column covers both cases.
        QCOMPARE(s.endItems[1].isEmpty() ? -1 : s.endItems[1].first(), slot2First);
        // A non-empty end list always runs up to hour 24.
        if (!s.endItems[1].isEmpty())
            QCOMPARE(s.endItems[1].last(), 24);
    }

    void hourNotOffered()
    {
        Slots s = newSlots();
        QVERIFY(chooseEnd(s, 1, 8));
        // A snapshot taken before the refused choices, to prove that a refused choice leaves the
        // slots unchanged.
        const Slots before = s;
        QVERIFY(!chooseEnd(s, 2, 8)); // slot 2 offers 9..24 only
        // Once slot 1 ends at 8, slot 3's list is empty, so every hour is refused there.
        QVERIFY(!chooseEnd(s, 3, 5));
        QCOMPARE(s.endChosen[1], before.endChosen[1]);
        QCOMPARE(s.endItems[2], before.endItems[2]);
    }

    void storedPlanRebuildsTheSameSlots_data()
    {
        // Starts and ends per slot as stored; an end of 0 marks a slot the plan does not use.
        QTest::addColumn<QVector<int>>("starts");
        QTest::addColumn<QVector<int>>("ends");
        QTest::newRow("one slot") << QVector<int>{0, 24, 0, 0} << QVector<int>{24, 0, 0, 0};
        QTest::newRow("two") << QVector<int>{0, 8, 24, 0} << QVector<int>{8, 24, 0, 0};
        QTest::newRow("four") << QVector<int>{0, 6, 12, 18} << QVector<int>{6, 12, 18, 24};
        QTest::newRow("23") << QVector<int>{0, 23, 24, 0} << QVector<int>{23, 24, 0, 0};
    }

    void storedPlanRebuildsTheSameSlots()
    {
        QFETCH(QVector<int>, starts);
        QFETCH(QVector<int>, ends);
        // What the user's clicks give...
        Slots clicked = newSlots();
        // Clicks are replayed in slot order and stop at the first unused slot, the same order a
        // user would click in.
        for (int i = 0; i < SlotCount && ends[i] != 0; ++i)
            QVERIFY(chooseEnd(clicked, i + 1, ends[i]));
        // ...the stored row gives again.
        Slots shown = newSlots();
        // showStored takes the stored starts and ends as plain arrays of four ints each.
        QVERIFY(showStored(shown, starts.constData(), ends.constData()));
        for (int i = 0; i < SlotCount; ++i) {
            QCOMPARE(shown.endChosen[i], clicked.endChosen[i]);
            QCOMPARE(shown.endItems[i], clicked.endItems[i]);
        }
        // A slot's start text is the stored number written as decimal text.
        QCOMPARE(shown.start[1], QString::number(starts[1]));
    }

    void storedEndOutsideItsList()
    {
        const int starts[4] = {0, 8, 0, 0};
        // Slot 2's stored end of 5 is not in its list, which offers 9..24 once slot 1 ends at 8.
        const int ends[4] = {8, 5, 0, 0};
        Slots s = newSlots();
        QVERIFY(!showStored(s, starts, ends));
        // showStored applies the slots in order and stops at the bad one, so slot 1's end has
        // already been set.
        QCOMPARE(s.endChosen[0], 8); // what came before the error stays
        // Hour 30 lies past every hour that slot 1 offers.
        const int bad1[4] = {30, 0, 0, 0};
        Slots t = newSlots();
        QVERIFY(!showStored(t, starts, bad1));
    }

    void checks_data()
    {
        // field names the Input member to overwrite ("noEnd" and "no24" stand for changes to the
        // slots); check is the expected check number, control the focus name, and page the
        // expected page, -1 in most rows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");

        // One message is shared by every check-9 row, whichever price box is at fault.
        const QString amount = QStringLiteral("金额必须是0到32767之间的整数！");
        QTest::newRow("blank name") << "name"
                                    << "   " << 1 << "请计费标准名称！"
                                    << "txtPayLevelName" << -1;
        QTest::newRow("grace not a number") << "afterTime"
                                            << "5x" << 2 << "请输入开始计费时间！"
                                            << "txtAfterTime" << -1;
        QTest::newRow("empty grace") << "afterTime"
                                     << "" << 2 << "请输入开始计费时间！"
                                     << "txtAfterTime" << -1;
        QTest::newRow("no slot 1 end") << "noEnd"
                                       << "" << 3 << "请选择时段1结束时间！"
                                       << "cmbEnd1" << -1;
        QTest::newRow("no end at 24") << "no24"
                                      << "" << 4 << "必须设置一个时段的结束时间为24点！"
                                      << "cmbEnd1" << -1;
        // Text in a buy-out minimum fails check 5, and an empty plain minimum fails check 6; a
        // later test shows that text in a price box passes instead.
        QTest::newRow("buy-out price 3 abc") << "minMoneyA3"
                                             << "abc" << 5 << "最低消费金额必须输入数字！输入0表示不计费。"
                                             << "txtMinMoneyA3" << 0;
        QTest::newRow("minimum 2 empty") << "minMoney2"
                                         << "" << 6 << "最低消费金额必须输入数字！输入0表示没有最低消费要求。"
                                         << "txtMinMoney2" << 1;
        // Zero, negative, fractional and non-numeric units all fail check 7; a too-large unit
        // fails check 10 instead.
        QTest::newRow("unit 0") << "unit"
                                << "0" << 7 << "请输入计费单位！"
                                << "txtUnit" << -1;
        QTest::newRow("unit -10") << "unit"
                                  << "-10" << 7 << "请输入计费单位！"
                                  << "txtUnit" << -1;
        QTest::newRow("unit 0.3") << "unit"
                                  << "0.3" << 7 << "请输入计费单位！"
                                  << "txtUnit" << -1;
        QTest::newRow("unit text") << "unit"
                                   << "abc" << 7 << "请输入计费单位！"
                                   << "txtUnit" << -1;
        QTest::newRow("privilege abc") << "privilegeTime"
                                       << "abc" << 8 << "请输入优惠时间！"
                                       << "txtPrivilegeTime" << -1;
        // 1.5 is a number, so it passes the not-a-number checks and is caught by check 9 because
        // it is not a whole amount.
        QTest::newRow("buy-out hours 1.5") << "priceA2"
                                           << "1.5" << 9 << amount << "txtPriceA2" << 0;
        QTest::newRow("buy-out price 40000") << "minMoneyA1"
                                             << "40000" << 9 << amount << "txtMinMoneyA1" << 0;
        QTest::newRow("negative rate") << "price4"
                                       << "-3" << 9 << amount << "txtPrice4" << 1;
        QTest::newRow("minimum 12.5") << "minMoney1"
                                      << "12.5" << 9 << amount << "txtMinMoney1" << 1;
        QTest::newRow("unit 40000") << "unit"
                                    << "40000" << 10 << "请输入计费单位！"
                                    << "txtUnit" << 1;
        // The same large value fails check 10 for the grace time, the unit and the privilege time,
        // each with its own message.
        QTest::newRow("grace 40000") << "afterTime"
                                     << "40000" << 10 << "请输入开始计费时间！"
                                     << "txtAfterTime" << -1;
        QTest::newRow("privilege 40000") << "privilegeTime"
                                         << "40000" << 10 << "请输入优惠时间！"
                                         << "txtPrivilegeTime" << 1;
    }

    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, check);
        QFETCH(QString, message);
        QFETCH(QString, control);
        QFETCH(int, page);
        Input in = goodInput();
        // goodInput must pass as it stands, so the one change below is what makes the check fail.
        QVERIFY(!PayLevelRules::check(in));
        // The name must be the prefix plus exactly one character, the 1-based slot number. So
        // "minMoneyA3" (10 characters) matches only "minMoneyA" (9 + 1) and writes index 2, while
        // "minMoney" (8) and "price" (5) do not match it.
        auto slotBox = [&](QString *boxes, const QString &prefix) {
            if (field.startsWith(prefix) && field.size() == prefix.size() + 1)
                boxes[field.right(1).toInt() - 1] = value;
        };
        if (field == "name")
            in.name = value;
        else if (field == "afterTime")
            in.afterTime = value;
        else if (field == "unit")
            in.unit = value;
        else if (field == "privilegeTime")
            in.privilegeTime = value;
        else if (field == "noEnd")
            in.daySlots = newSlots();
        else if (field == "no24")
            in.daySlots.endChosen[0] = 8, in.daySlots.endChosen[1] = 0;
        slotBox(in.minMoneyA, "minMoneyA");
        slotBox(in.minMoney, "minMoney");
        slotBox(in.priceA, "priceA");
        slotBox(in.price, "price");
        const auto f = PayLevelRules::check(in);
        QVERIFY(f);
        QCOMPARE(f->check, check);
        QCOMPARE(f->failure.text(), message);
        QCOMPARE(f->failure.focusName(), control);
        // Every failure in these rows uses the Information icon.
        QCOMPARE(f->failure.icon(), Failure::Icon::Information);
        QCOMPARE(f->page, page);
    }

    void checksStopAtTheFirstAndPageAComesFirst()
    {
        Input in = goodInput();
        // This minimum is in an earlier slot than the buy-out minimum below, yet check 5 is
        // reported first.
        in.minMoney[0] = QStringLiteral("x"); // check 6
        in.minMoneyA[2] = QStringLiteral("y"); // check 5 comes first
        QCOMPARE(PayLevelRules::check(in)->failure.focusName(), QStringLiteral("txtMinMoneyA3"));
        in = goodInput();
        in.price[0] = QStringLiteral("1.5"); // page B
        in.priceA[3] = QStringLiteral("2.5"); // page A, later slot, still first
        // Page A's prices are checked before page B's, even when the page-A box is in a later
        // slot.
        QCOMPARE(PayLevelRules::check(in)->failure.focusName(), QStringLiteral("txtPriceA4"));
        // Text that does not begin with a number keeps its old rule: stored as 0.
        in = goodInput();
        in.price[1] = QStringLiteral("abc");
        in.priceA[1] = QStringLiteral(" 12 ");
        // Text in a timed price and a buy-out price padded with blanks both pass the checks.
        QVERIFY(!PayLevelRules::check(in));
        // The text that is no number becomes 0, and the padded " 12 " becomes 12.
        QCOMPARE(toRow(in).price[1], 0.0);
        QCOMPARE(toRow(in).priceA[1], 12.0);
    }

    void row()
    {
        Input in = goodInput();
        in.name = QStringLiteral(" 夜场 ");
        in.description = QStringLiteral("  周末 ");
        in.page = 1;
        // Ending slot 1 at 8 makes slot 2 start at 8 with 24 already chosen, as the cascade rows
        // show.
        chooseEnd(in.daySlots, 1, 8);
        in.unit = QStringLiteral("12.6");
        in.afterTime = QStringLiteral("2.5");
        in.notOne = 1;
        in.privilegeTime = QStringLiteral("3");
        in.minMoneyA[1] = QStringLiteral("100");
        const Row r = toRow(in);
        // The name is stored exactly as typed, blanks included, while the description below is
        // trimmed.
        QCOMPARE(r.name, QStringLiteral(" 夜场 "));
        QCOMPARE(r.description, QStringLiteral("周末"));
        // The pay type in the row comes from the plan's page.
        QCOMPARE(r.payType, 1);
        QCOMPARE(r.start[1], 8);
        QCOMPARE(r.end[0], 8);
        QCOMPARE(r.end[1], 24);
        QCOMPARE(r.end[2], 0);
        // A unit of 12.6 is rounded to the nearest whole number, 13.
        QCOMPARE(r.unit, 13);
        QCOMPARE(r.afterTime, 3); // halves away from zero
        QCOMPARE(r.minMoneyA[1], 100.0);
    }

    void texts()
    {
        // The summary joins the slot's start and end hours with the buy-out and timed prices read
        // through StoredFigure.
        QCOMPARE(slotSummary("0", "8", StoredFigure::read(100), StoredFigure::read(60)),
                 QStringLiteral("0-8点 买断价格:100元 计时价格:60元"));
        // Whole amounts print with no decimal part, and 12.5 keeps its one decimal.
        QCOMPARE(amountText(12), QStringLiteral("12"));
        QCOMPARE(amountText(12.5), QStringLiteral("12.5"));
    }

    // ---- Rooms -------------------------------------------------------------

    void batchChecks_data()
    {
        // first and last are the typed box texts, and typeChosen says whether a room type is
        // picked; an empty message means the batch passes.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("typeChosen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("control");
        QTest::newRow("blank first") << " "
                                     << "5" << true << "请输入手牌编号！"
                                     << "txtHouseCode";
        QTest::newRow("first not numeric") << "A1"
                                           << "5" << true << "手牌编号只能输入数字！"
                                           << "txtHouseCode";
        // An empty end number fails as not numeric rather than as blank.
        QTest::newRow("empty last") << "1"
                                    << "" << true << "手牌的结束编号只能输入数字！"
                                    << "txtEndCode";
        QTest::newRow("last below first") << "5"
                                          << "4" << true << "手牌的结束编号应大于开始编号！"
                                          << "txtEndCode";
        QTest::newRow("no type") << "1"
                                 << "5" << false << "请选择包厢的类型！"
                                 << "imgcmbAssort";
        // Equal first and last numbers are allowed, so a batch may hold a single room.
        QTest::newRow("equal numbers pass") << "5"
                                            << "5" << true << ""
                                            << "";
    }

    void batchChecks()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, typeChosen);
        QFETCH(QString, message);
        QFETCH(QString, control);
        const Result<void> checked = HouseRules::checkBatch(first, last, typeChosen);
        // ok() is true exactly when the row expects no message; a failed Result also tests false,
        // which the branch below relies on.
        QCOMPARE(checked.ok(), message.isEmpty());
        if (!checked) {
            QCOMPARE(checked.failure().text(), message);
            QCOMPARE(checked.failure().focusName(), control);
            QCOMPARE(checked.failure().icon(), Failure::Icon::Information);
        }
    }

    void batchCodes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("codes");
        // Each number is padded to at least two digits and appended to the prefix.
        QTest::newRow("A1..12") << "A"
                                << "1"
                                << "12" << QStringList{"A01", "A02", "A03", "A04", "A05", "A06",
                                                       "A07", "A08", "A09", "A10", "A11", "A12"};
        // "001" is read as the number 1, so typed zeros are lost before the two-digit padding.
        QTest::newRow("typed zeros dropped") << ""
                                             << "001"
                                             << "003" << QStringList{"01", "02", "03"};
        QTest::newRow("one room") << ""
                                  << "5"
                                  << "5" << QStringList{"05"};
        // 1.5 and 2.5 both round half to even to 2, which leaves the one code "02".
        QTest::newRow("halves to even") << ""
                                        << "1.5"
                                        << "2.5" << QStringList{"02"};
        // The prefix keeps its blank, and 100 keeps its three digits, since the padding only
        // raises numbers to a minimum of two digits.
        QTest::newRow("prefix kept as typed") << " B-"
                                              << "99"
                                              << "100" << QStringList{" B-99", " B-100"};
    }

    void batchCodes()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, codes);
        int from = 0, to = 0;
        // batchRange turns the two texts into numbers through the out-pointers and returns false
        // when it refuses them.
        QVERIFY(HouseRules::batchRange(first, last, &from, &to));
        QCOMPARE(HouseRules::batchCodes(prefix, from, to), codes);
    }

    void batchOutOfRange()
    {
        int from = 0, to = 0;
        // 99999 and -40000 are refused; both fall outside -32768..32767.
        QVERIFY(!HouseRules::batchRange("1", "99999", &from, &to));
        QVERIFY(!HouseRules::batchRange("-40000", "1", &from, &to));
        const QStringList big = HouseRules::batchCodes("A", 1, 120);
        QCOMPARE(big.size(), 120);
        // Each code is padded on its own, so 9 becomes "A09" while 120 stays "A120" in the same
        // batch.
        QCOMPARE(big.at(8), QStringLiteral("A09"));
        QCOMPARE(big.at(9), QStringLiteral("A10"));
        QCOMPARE(big.last(), QStringLiteral("A120"));
    }

    void roomChecks()
    {
        // A blank code is refused; with a code present, a missing type is refused next.
        QCOMPARE(TestSupport::whyFailed(HouseRules::checkRoom("  ", true)), QStringLiteral("请输入手牌编号！"));
        QCOMPARE(TestSupport::whyFailed(HouseRules::checkRoom("A1", false)), QStringLiteral("请选择包厢的类型！"));
        // A single room's code may hold letters and a leading blank, unlike a batch's first
        // number, which must be numeric.
        QVERIFY(HouseRules::checkRoom(" A1", true).ok());
    }

    // ---- Options -----------------------------------------------------------

    void storedReadings_data()
    {
        // One stored setting text is read by four readers, and the row gives each reader's
        // expected result.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("moneyFormat");
        QTest::addColumn<int>("hClose");
        QTest::addColumn<QString>("lockTime");
        QTest::addColumn<QString>("endBillNum");
        QTest::newRow("missing") << "" << 0 << 0 << "0"
                                 << "1";
        // 1.6 rounds to 2 for the money-format index and the bill number, while the lock time
        // keeps the text as stored.
        QTest::newRow("1.6 rounds to 2") << "1.6" << 2 << 0 << "1.6"
                                         << "2";
        // 0.5 and 1.5 round half to even; 0 as a bill number is raised to "1".
        QTest::newRow("0.5 rounds to 0") << "0.5" << 0 << 0 << "0.5"
                                         << "1";
        QTest::newRow("1.5 rounds to 2") << "1.5" << 2 << 0 << "1.5"
                                         << "2";
        // The close-house index is 1 only for a stored 1; 1.6 and 2 give 0.
        QTest::newRow("1") << "1" << 1 << 1 << "1"
                           << "1";
        QTest::newRow("2") << "2" << 2 << 0 << "2"
                           << "2";
        // A negative or non-numeric setting reads as 0, and the bill number falls back to "1".
        QTest::newRow("negative") << "-5" << 0 << 0 << "0"
                                  << "1";
        QTest::newRow("text") << "abc" << 0 << 0 << "0"
                              << "1";
        // A leading number is read and the text after it is dropped; 7 gives money-format index 0.
        QTest::newRow("number then text") << "7x" << 0 << 0 << "7"
                                          << "7";
    }

    void storedReadings()
    {
        QFETCH(QString, stored);
        QFETCH(int, moneyFormat);
        QFETCH(int, hClose);
        QFETCH(QString, lockTime);
        QFETCH(QString, endBillNum);
        QCOMPARE(OptionRules::payMoneyFormatIndex(stored), moneyFormat);
        QCOMPARE(OptionRules::closeHouseIndex(stored), hClose);
        QCOMPARE(OptionRules::lockTimeText(stored), lockTime);
        QCOMPARE(OptionRules::endBillNumText(stored), endBillNum);
    }

    // Counts and the lock time are loaded as 16-bit whole numbers, halves to even.
    void countsThatLoad_data()
    {
        // box is the typed text; stored, checked only when it fits, is the text written for it.
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QString>("stored");
        QTest::newRow("largest") << "32767" << true << "32767";
        // 32766.5 rounds half to even to 32766, which still fits.
        QTest::newRow("half rounds down to even") << "32766.5" << true << "32766.5";
        // 32767.5 rounds to 32768, one past the 16-bit maximum.
        QTest::newRow("half rounds up past it") << "32767.5" << false << "";
        QTest::newRow("smallest") << "-32768" << true << "-32768";
        QTest::newRow("kitchen copies 40000") << "40000" << false << "";
        QTest::newRow("1e14") << "1e14" << false << "";
        QTest::newRow("1e400") << "1e400" << false << "";
        QTest::newRow("20 digits") << "99999999999999999999" << false << "";
        // Letters read as 0, so they fit and are stored as "0".
        QTest::newRow("letters read 0") << "abc" << true << "0";
        QTest::newRow("-0") << "-0" << true << "0";
        // A small exponent is written out as plain decimal text.
        QTest::newRow("small exponent") << "2e-5" << true << "0.00002";
    }
    void countsThatLoad()
    {
        QFETCH(QString, box);
        QFETCH(bool, fits);
        QFETCH(QString, stored);
        QCOMPARE(OptionRules::fitsShort(box), fits);
        if (fits)
            QCOMPARE(OptionRules::numberText(box), stored);
    }

    void lockTimeSave()
    {
        // The stored lock time drops the fraction (2.7 gives "2"), while the mirror rounds (2.7
        // gives 3).
        QCOMPARE(OptionRules::lockTimeStored("2.7"), QStringLiteral("2"));
        QCOMPARE(OptionRules::lockTimeMirror("2.7"), 3);
        // The mirror rounds half to even, so 2.5 gives 2.
        QCOMPARE(OptionRules::lockTimeMirror("2.5"), 2);
        // topWebIndex is 1 only for "1"; text and other numbers such as 7 give 0.
        QCOMPARE(OptionRules::topWebIndex("abc"), 0);
        QCOMPARE(OptionRules::topWebIndex("7"), 0);
        QCOMPARE(OptionRules::topWebIndex("1"), 1);
    }

    void discountFactor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        // stored is checked only for valid rows, and problem is the message shown when the
        // discount is ticked.
        QTest::addColumn<QString>("problem"); // with the discount on
        const QString notNumber = QStringLiteral("折扣比率只能输入数字，请输入正确的折扣比率！");
        // Outside (0, 1] one box says the range and how 9折 is typed.
        const QString range = QStringLiteral("折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！");
        QTest::newRow("0.8") << "0.8" << true << "0.8"
                             << "";
        QTest::newRow("leading blank") << " 0.8" << true << "0.8"
                                       << "";
        // Exponent notation is accepted and stored in plain form.
        QTest::newRow("exponent") << "1e-1" << true << "0.1"
                                  << "";
        // Text after the number, an empty box or a comma makes the factor no number at all.
        QTest::newRow("trailing text") << "0.8abc" << false << "" << notNumber;
        QTest::newRow("empty") << "" << false << "" << notNumber;
        QTest::newRow("comma in the middle") << "1,10" << false << "" << notNumber;
        QTest::newRow("zero") << "0" << false << "" << range;
        QTest::newRow("negative") << "-0.5" << false << "" << range;
        // A cashier's "9折" typed as 9 multiplied every price by 9.
        QTest::newRow("9 for 9折") << "9" << false << "" << range;
        QTest::newRow("above 1") << "1.2" << false << "" << range;
        QTest::newRow("1: no discount") << "1" << true << "1"
                                        << "";
        // Trailing zeros are dropped, so "1.000" is stored as "1".
        QTest::newRow("1 with zeros") << "1.000" << true << "1"
                                      << "";
        // Kept to the seven digits the factor holds, not the six of a short print.
        QTest::newRow("seven digits") << "0.8765432" << true << "0.8765432"
                                      << "";
        QTest::newRow("10") << "10" << false << "" << range;
        // Once stored as "inf", or as a factor no price times it fits.
        QTest::newRow("past the most") << "10.01" << false << "" << range;
        // Huge values still parse as numbers, so they get the range message rather than the
        // not-a-number one.
        QTest::newRow("1e400") << "1e400" << false << "" << range;
        QTest::newRow("1e39, infinite in single precision") << "1e39" << false << "" << range;
        QTest::newRow("20 digits") << "99999999999999999999" << false << "" << range;
        // "inf" is refused as not a number, unlike 1e400, which is read as a number out of range.
        QTest::newRow("inf") << "inf" << false << "" << notNumber;
        // Full-width digits are taken as a number here, so this row gets the range message.
        QTest::newRow("full-width past the most") << "１２" << false << "" << range;
    }

    void discountFactor()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        QFETCH(QString, problem);
        QCOMPARE(OptionRules::discountFactorValid(text), valid);
        if (valid)
            QCOMPARE(OptionRules::discountFactorText(text), stored);
        QCOMPARE(OptionRules::discountFactorProblem(text, true), problem);
        // Unticked, a factor that is no number is still refused; what the
        // tick alone asks for (above 0, within range) waits for the tick.
        const QString notNumber = QStringLiteral("折扣比率只能输入数字，请输入正确的折扣比率！");
        QCOMPARE(OptionRules::discountFactorProblem(text, false), problem == notNumber ? notNumber : QString());
    }

    void printCheck_data()
    {
        // failing is the 1-based number of the station the check stops at, or 0 when every station
        // passes.
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<QVector<int>>("enabled"); // stations ticked
        QTest::addColumn<QVector<int>>("withPrinter"); // stations with a printer
        QTest::addColumn<int>("failing");
        // With the kitchen off, stations are not checked even when ticked without a printer.
        QTest::newRow("kitchen off, a ticked station without printer")
            << false << QVector<int>{1} << QVector<int>{} << 0;
        // Station 1 passes with its printer, so station 2 is the first to fail.
        QTest::newRow("station 2 without printer, 1 with") << true << QVector<int>{1, 2} << QVector<int>{1} << 2;
        QTest::newRow("station 1 without printer") << true << QVector<int>{1, 2} << QVector<int>{} << 1;
        // Station 5 is ticked and has a printer, and the unticked stations 1 to 4 need no printer.
        QTest::newRow("unticked stations need nothing") << true << QVector<int>{5} << QVector<int>{5} << 0;
    }

    void printCheck()
    {
        QFETCH(bool, kitchen);
        QFETCH(QVector<int>, enabled);
        QFETCH(QVector<int>, withPrinter);
        QFETCH(int, failing);
        OptionRules::PrintInput in;
        // A bill number of "0" is rewritten to "1" by checkPrintInput, while "2.5" for the other
        // count is left as typed.
        in.endBillNum = QStringLiteral("0");
        in.outSaleNum = QStringLiteral("2.5");
        in.useKitchen = kitchen;
        // There are five stations, matched to the 1-based numbers in the row's vectors.
        for (int i = 0; i < 5; ++i) {
            in.stations[i].enabled = enabled.contains(i + 1);
            in.stations[i].printerChosen = withPrinter.contains(i + 1);
            in.stations[i].copies = QStringLiteral("0");
        }
        QCOMPARE(OptionRules::checkPrintInput(in), failing);
        QCOMPARE(in.endBillNum, QStringLiteral("1"));
        QCOMPARE(in.outSaleNum, QStringLiteral("2.5"));
        for (int i = 0; i < 5; ++i) {
            // Ticked stations up to the failing one get at least one copy.
            const bool corrected = kitchen && enabled.contains(i + 1) && (failing == 0 || i + 1 <= failing);
            QCOMPARE(in.stations[i].copies, corrected ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // Station 1's message carries no number, while station 2's ends with "2".
        if (failing)
            QCOMPARE(OptionRules::stationMessage(failing),
                     failing == 1 ? QStringLiteral("请选择后厨打印机！") : QStringLiteral("请选择后厨打印机2！"));
    }

    void copiesAboveZeroStay()
    {
        OptionRules::PrintInput in;
        in.endBillNum = in.outSaleNum = QStringLiteral("3");
        in.useKitchen = true;
        // A copies text of "0.4" is above zero, so it is kept even though it is below one copy.
        in.stations[0] = {true, QStringLiteral("0.4"), true};
        // A bill number of "3" needs no correction, and the ticked station has its printer.
        QCOMPARE(OptionRules::checkPrintInput(in), 0);
        QCOMPARE(in.stations[0].copies, QStringLiteral("0.4"));
    }

    void stationWriteOrder()
    {
        QVector<int> order;
        for (const auto &k : OptionRules::StationsInWriteOrder)
            order << k.station;
        // Stations are written in the order 1, 3, 4, 5, 2, with station 2 last.
        QCOMPARE(order, (QVector<int>{1, 3, 4, 5, 2}));
        // Station 2's copies setting is stored under the name "btNum".
        QCOMPARE(Settings::name(Settings::stationIds(2).copies), QStringLiteral("btNum"));
    }
};

// The .moc include after this line carries the meta-object code for the Q_OBJECT class declared in
// this file.
QEL_ENGINE_TEST_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
