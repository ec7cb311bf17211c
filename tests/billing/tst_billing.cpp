/*
 * Builds a fresh fixture for each test and checks bill money, room charges, room and bill queries,
 * line lists, combos and small helpers against it. init makes a new program directory, clears the
 * bills already warned about, and writes two price plans, three room types, two employees, five
 * rooms, two goods and the open bill E1 with its four lines. cleanup drops the directory and
 * empties the calculator program list. Most tests change a stored row with ExecuteSQL and then
 * read the result through Bills, BillMoney, RoomStates, BillLineLists or BillLines.
 * MessageRecorder catches message boxes, so a test can check what was shown and what was only
 * asked for.
 */
#include "BillLineLists.h"
#include "BillLines.h"
#include "BillMoney.h"
#include "Bills.h"
#include "DbAccess.h"
#include "Failure.h"
#include "FormControl.h"
#include "ListView.h"
#include "Money.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "RoomStates.h"
#include "RowBuilders.h"
#include "ShownCharge.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QTest>

using BillLineLists::LineField;
using DbAccess::ExecuteSQL;
using DbAccess::insertRow;

namespace {

// Parses minute-precision text; text in any other shape gives an invalid QDateTime, which would
// quietly break a test's times.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Builds money from a double so the data tables can stay plain numbers, such as 0.1 or
// 99999999.99.
Money yuan(double v)
{
    return Money::fromDouble(v);
}

// Every line goes on bill E1 on 2024-05-01 in room 101, entered by 收银甲 with batch "B-" plus its
// id. Only D1 gets a commission employee (小李). The list tests expect exactly these texts in their
// columns.
void addLine(const QString &id, const QString &ware, double num, double price, double ought, double income, int isFree,
             int isDel, const QString &time)
{
    TestSupport::newBillLine("E1", ware, id)
        .goods(num, price)
        .due(ought)
        .income(income)
        .set("isFree", isFree)
        .set("isDel", isDel)
        .set("ExpenseTime", "2024-05-01 " + time + ":00")
        .operatorName("收银甲")
        .set("Other1", id == "D1" ? "小李" : "")
        .batch("B-" + id)
        .room("101")
        .make();
}

} // namespace

// Bills, rooms and their lines on a fixture database: a plan (30-minute unit,
// a whole unit beyond 10 minutes, 5 free minutes; 8-18 at 60/h, minimum 100,
// 3 hours for 150; 18-24 at 90/h, minimum 200, 4 hours for 300; 0-8 at 40/h),
// rooms with and without type or plan, and bill E1 opened 17:10 with a normal,
// a deleted gift, a gift and a returned line.
class TestBilling : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineMoney_data();
    void lineMoney();
    void goodsSumsSkipDeletedLines();

    void goodsMoneyAndCost();
    void roomCharge_data();
    void goodsCostSkipsLinesWithoutIncomeAndReportsFailure();
    void roomCharge();
    void missingPlanWarnsEachTimeForAPerson();
    void missingPlanWithReturnsChargesTheCarriedCharge();
    void missingPlanWarnsOncePerBillOnAutoRefresh();
    void unknownBillIsChargedNothing();
    void chargeHandsBackFailedReads_data();
    void chargeHandsBackFailedReads();
    void chargeAsksForThePlanWarning();
    void planValueOutOfRangeFailsTheCharge();
    void damagedPlanValueFailsTheCharge_data();
    void damagedPlanValueFailsTheCharge();
    void damagedBillFigureIsNamedNotSummed_data();
    void damagedBillFigureIsNamedNotSummed();
    void lineWithDamagedQuantityIsNotTakenBack();

    void roomQueriesKeepRoomsWithoutTypeOrPlan();
    void roomByNumberIsExact();
    void roomsOfTypeByNumberAndEmployees();
    void billLinkUsesBillsOwnPlan();
    void onAccountBillsBySigner_data();
    void onAccountBillsBySigner();

    void expenseLineList();
    void expenseLineListWithDeleted();
    void expenseLineListOfEmptyBill();
    void outsaleLineList();
    void quantityText_data();
    void quantityText();

    void houseCombo();
    void assortEmployeeSupplierCombos();
    void expendTime_data();
    void expendTime();
    void openTool_data();
    void openTool();

private:
    // Owns the fixture's program directory for one test. cleanup resets it so no test sees
    // another's rows.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void TestBilling::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    // The once-per-bill warning memory is not stored in the database. Without this reset, a bill
    // warned about in an earlier test would stay silent in the next one.
    Bills::forgetWarnedBills();
    using namespace TestSupport;
    newPricePlan("P1")
        .name("标准")
        .byTime()
        .unit(30)
        .wholeUnitsAfter(5)
        .freeMinutes(10)
        .slot(1, 8, 18, 60)
        .slotMinimum(1, 100)
        .slotBuyOut(1, 3, 150)
        .slot(2, 18, 24, 90)
        .slotMinimum(2, 200)
        .slotBuyOut(2, 4, 300)
        .slot(3, 0, 8, 40)
        .make();
    // P2 has a single slot covering the whole day at 100. It is the plan billLinkUsesBillsOwnPlan
    // moves E1 to, and A3's plan.
    newPricePlan("P2").name("贵宾").unit(60).slot(1, 0, 24, 100).make();
    newRoomType("A1").name("小包").plan("P1").make();
    // A2 has an empty plan, and R4 has no type at all. The room queries must still return both
    // rooms.
    newRoomType("A2").name("大包").plan("").make();
    newRoomType("A3").name("空类").plan("P2").make();
    insertRow("Employee", {{"EmployeeID", "M1"}, {"EmployeeName", "小李"}, {"State", 0}});
    // M2 has State 1 and M1 has State 0. The employee combo expects only M1, so the combo keeps
    // only State 0 employees.
    insertRow("Employee", {{"EmployeeID", "M2"}, {"EmployeeName", "老王"}, {"State", 1}});
    newRoom("R1").code("101").type("A1").inUse("E1").waiter("M1").make();
    newRoom("R2").code("102").type("A1").make();
    newRoom("R0").code("100").type("A1").make();
    newRoom("R3").code("201").type("A2").make();
    // R0 has code 100, so it sorts before 101 and 102 in roomsOfType.
    newRoom("R4").code("301").make();
    newGoods("W1").name("啤酒").code("01").price(10).cost(4).make();
    newGoods("W2").name("果盘").code("02").price(30).cost(12).make();
    // E1 is opened at 17:10 in slot 1, which runs 8 to 18. Charges ending after 18:00 cross into
    // slot 2 at 90/h.
    newBill("E1").room("R1").openedAt(at("2024-05-01 17:10")).plan("P1", 1).useMinimum(false).make();
    addLine("D1", "W1", 2, 10, 20, 12, 0, 0, "17:20"); // normal
    addLine("D2", "W2", 1, 30, 0, 18, 1, 1, "17:30"); // deleted (and a gift)
    addLine("D3", "W2", 1, 30, 0, 18, 1, 0, "17:40"); // gift
    addLine("D4", "W1", -1, 10, -10, -6, 0, 0, "17:50"); // returned
}

void TestBilling::cleanup()
{
    m_dir.reset();
    // Tests that point the calculator at a list of test programs leave it set, so the list is
    // emptied for the next test.
    BillLines::setCalculatorPrograms({});
}

void TestBilling::lineMoney_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("num");
    QTest::addColumn<bool>("isFree");
    QTest::addColumn<double>("expenseMoney");
    QTest::addColumn<double>("ought");
    QTest::addColumn<double>("income");
    // Income is (price - cost) x quantity. For example (12.5 - 4) x 2 = 17. The gift still earns
    // (30 - 12) x 1 = 18 while being due 0, and the return earns (10 - 4) x -1 = -6.
    QTest::newRow("normal") << 12.5 << 4.0 << 2.0 << false << 25.0 << 25.0 << 17.0;
    QTest::newRow("gift keeps its cost") << 30.0 << 12.0 << 1.0 << true << 30.0 << 0.0 << 18.0;
    QTest::newRow("return") << 10.0 << 4.0 << -1.0 << false << -10.0 << -10.0 << -6.0;
    // 33.33 x 0.5 = 16.665 is kept to the tenth of a cent, not rounded to cents.
    QTest::newRow("fraction") << 33.33 << 0.0 << 0.5 << false << 16.665 << 16.665 << 16.665;
}

void TestBilling::lineMoney()
{
    QFETCH(double, price);
    QFETCH(double, cost);
    QFETCH(double, num);
    QFETCH(bool, isFree);
    QFETCH(double, expenseMoney);
    QFETCH(double, ought);
    QFETCH(double, income);
    QCOMPARE(BillMoney::ExpenseMoney(yuan(price), num), yuan(expenseMoney));
    QCOMPARE(BillMoney::oughtMoney(yuan(price), num, isFree), yuan(ought));
    QCOMPARE(BillMoney::Income(yuan(price), yuan(cost), num), yuan(income));
}

void TestBilling::goodsSumsSkipDeletedLines()
{
    // Ten lines of 0.1 sum exactly; the deleted line counts nowhere.
    QVector<BillMoney::BillLine> lines(10, {yuan(0.1), yuan(0.03), 0});
    // Third member 1 marks the line deleted. Its 500 would make the sum 501 if counted.
    lines.append({yuan(500), yuan(0), 1});
    QCOMPARE(BillMoney::goodsMoney(lines), yuan(1));
    // Cost 10 x 0.07 = 0.7; rounding to cents is half away from zero.
    QCOMPARE(BillMoney::goodsCost(lines), yuan(0.7));
    // 0.005 rounds up to 0.01 and -0.005 to -0.01, which shows the rounding is half away from
    // zero.
    QCOMPARE(BillMoney::goodsCost({{yuan(0.005), Money(), 0}}), yuan(0.01));
    QCOMPARE(BillMoney::goodsCost({{yuan(-0.005), Money(), 0}}), yuan(-0.01));
    QCOMPARE(BillMoney::goodsMoney({}), Money());
}

void TestBilling::goodsMoneyAndCost()
{
    Money ware;
    std::optional<Money> charge;
    TestSupport::MessageRecorder rec;
    // Starts at 19:05, 1 hour 55 minutes after opening. With ware and charge both filled, the test
    // then checks that charge gives the same figures without showing anything.
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge);
    QVERIFY(rec.shown.isEmpty());
    const Bills::BillCharge c = Bills::charge("E1", at("2024-05-01 19:05"));
    QVERIFY(c.bill);
    QCOMPARE(c.bill->theCode, QString("101"));
    QCOMPARE(c.bill->assortName, QString("小包"));
    QCOMPARE(c.bill->payLevelName, QString("标准"));
    QCOMPARE(c.goodsMoney, ware);
    QCOMPARE(c.roomCharge, charge);
    // 20 + 0 (gift) - 10 (return); the deleted 30 is skipped.
    QCOMPARE(ware, yuan(10));
    // (20-12) + (30-18) for the gift at its cost + (-10+6)
    QCOMPARE(Bills::goodsCost("E1"), yuan(16));
    // An unknown bill has no lines, so its cost is zero rather than a failure.
    QCOMPARE(Bills::goodsCost("nothing"), Money());
}

// A line whose Income was never written (its goods were gone at entry) has
// no cost to add; a cost that cannot be read is a failure, never 0.
void TestBilling::goodsCostSkipsLinesWithoutIncomeAndReportsFailure()
{
    // W9 is not among the fixture's goods. With Income set NULL, D5 must add nothing, so the cost
    // stays at 16.
    addLine("D5", "W9", 1, 50, 50, 0, 0, 0, "18:00");
    ExecuteSQL("update ExpenseDetail set Income = NULL where DetailID = 'D5'");
    QCOMPARE(Bills::goodsCost("E1"), yuan(16));

    // Renaming the table makes the next read of lines fail, so goodsCost has to raise. If it
    // returned instead, procedure would stay empty and the check below would fail.
    ExecuteSQL("alter table ExpenseDetail rename to ExpenseDetailAway");
    TestSupport::MessageRecorder rec;
    QString procedure;
    try {
        Bills::goodsCost("E1");
    } catch (const Failure::Raised &e) {
        procedure = e.failure().readProcedure();
    }
    // The table is restored before any check, because a failed QCOMPARE returns from the test at
    // once.
    ExecuteSQL("alter table ExpenseDetailAway rename to ExpenseDetail");
    // Raised for the window to show; nothing shown here.
    QCOMPARE(procedure, QStringLiteral("GetRecordSet"));
    QVERIFY(rec.shown.isEmpty());
}

void TestBilling::roomCharge_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("payLevelType");
    QTest::addColumn<int>("useMin");
    QTest::addColumn<double>("oldMoney");
    QTest::addColumn<double>("expected");
    // The figures follow from E1 opening at 17:10. Ending at 17:15 falls within the free start and
    // charges nothing. Ending at 17:50 is 40 minutes, charged as one half-hour at 60/h = 30. With
    // the minimum on, slot 1's 100 less the 10 of goods gives 90. A carried charge of 7.5 gives 30
    // + 7.5 = 37.5.
    QTest::newRow("within free start") << "17:15" << 1 << 0 << 0.0 << 0.0;
    QTest::newRow("by time across slots") << "19:05" << 1 << 0 << 0.0 << 150.0;
    QTest::newRow("minimum spend less goods") << "17:50" << 1 << 1 << 0.0 << 90.0;
    QTest::newRow("minimum spend off") << "17:50" << 1 << 0 << 0.0 << 30.0;
    QTest::newRow("carried charge added") << "17:50" << 1 << 0 << 7.5 << 37.5;
    // Type 0 charges by buy-out blocks. 17:10 to 20:10 is exactly the 3-hour block for 150. Twenty
    // more minutes, to 20:30, add a half-hour of slot 2 at 90/h = 45, so 195. Type 2 is charged
    // like type 0.
    QTest::newRow("buy-out block") << "20:10" << 0 << 0 << 0.0 << 150.0;
    QTest::newRow("buy-out then time") << "20:30" << 0 << 0 << 0.0 << 195.0;
    QTest::newRow("other mode is buy-out") << "20:10" << 2 << 0 << 0.0 << 150.0;
}

void TestBilling::roomCharge()
{
    QFETCH(QString, end);
    QFETCH(int, payLevelType);
    QFETCH(int, useMin);
    QFETCH(double, oldMoney);
    QFETCH(double, expected);
    // The three columns are bound in the order of the placeholders: payLevelType, IsUseMinMoney,
    // then oldMoney.
    ExecuteSQL("UPDATE Expense SET payLevelType = ?, IsUseMinMoney = ?, oldMoney = ? WHERE ExpenseID = 'E1'",
               {payLevelType, useMin, oldMoney});
    Money ware;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 " + end), ware, charge);
    QCOMPARE(charge, std::optional<Money>(yuan(expected)));
}

void TestBilling::missingPlanWarnsEachTimeForAPerson()
{
    // A plan ID that matches no plan leaves only the carried 12.5 to charge, while the goods still
    // sum to 10.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'GONE', oldMoney = 12.5 WHERE ExpenseID = 'E1'");
    TestSupport::MessageRecorder rec;
    Money ware;
    std::optional<Money> charge;
    for (int i = 0; i < 2; ++i) {
        TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge);
        QCOMPARE(charge, std::optional<Money>(yuan(12.5)));
        QCOMPARE(ware, yuan(10));
    }
    // The charge was worked out twice in the default mode, so the warning text must appear twice,
    // once per call.
    QCOMPARE(rec.texts(), QStringList(2, Bills::MissingPlanWarning));
    QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
}

void TestBilling::missingPlanWithReturnsChargesTheCarriedCharge()
{
    // More goods returned than sold and the minimum switch on: the empty plan
    // has no minimum to make up.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'GONE', oldMoney = 3, IsUseMinMoney = 1 WHERE ExpenseID = 'E1'");
    // The goods become 20 - 10 - 60 = -50. Even with the minimum switch on, the charge is only the
    // carried 3, not a top-up from -50.
    addLine("D5", "W2", -2, 30, -60, -36, 0, 0, "18:00");
    TestSupport::MessageRecorder rec;
    Money ware;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge);
    QCOMPARE(ware, yuan(-50));
    QCOMPARE(charge, std::optional<Money>(yuan(3)));
    QCOMPARE(rec.texts(), QStringList{Bills::MissingPlanWarning});
}

void TestBilling::missingPlanWarnsOncePerBillOnAutoRefresh()
{
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'GONE' WHERE ExpenseID = 'E1'");
    // E2 has an empty plan ID on a room of type A2, which also has no plan. It is a second bill
    // that is warned about in the same session.
    TestSupport::newBill("E2").room("R3").openedAt(at("2024-05-01 18:00")).plan("", 1).make();
    TestSupport::MessageRecorder rec;
    Money ware;
    std::optional<Money> charge;
    const auto autoRefresh = Bills::PlanWarning::OncePerBill;
    // Three rounds of two bills in the once-per-bill mode must show only two boxes. The charge
    // left last is E2's, which has nothing carried, so it is zero.
    for (int i = 0; i < 3; ++i) {
        TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge, autoRefresh);
        TestSupport::chargeShowingNotes("E2", at("2024-05-01 19:05"), ware, charge, autoRefresh);
    }
    QCOMPARE(rec.shown.size(), 2); // once for each bill
    QCOMPARE(charge, std::optional<Money>(Money()));
    // A person opening the bill is still told.
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge);
    QCOMPARE(rec.shown.size(), 3);
}

// Each read of the charge failing in turn: the charge is unknown, the goods
// shown when their own read worked, the failure handed back and no box.
void TestBilling::chargeHandsBackFailedReads_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("billRead");
    QTest::addColumn<QString>("goods");
    // failReadAt(n) makes the nth read fail; 0 turns this off again. When the bill read fails, the
    // goods read still works and shows 10.00, but billRead is false. When the lines read fails,
    // the goods show 0.00. When the plan read fails, the goods are known but the charge is not.
    QTest::newRow("the bill") << 1 << false << "10.00";
    QTest::newRow("its lines") << 2 << true << "0.00";
    QTest::newRow("its plan") << 3 << true << "10.00";
}

void TestBilling::chargeHandsBackFailedReads()
{
    QFETCH(int, read);
    QFETCH(bool, billRead);
    QFETCH(QString, goods);
    TestSupport::MessageRecorder rec;
    DbAccess::failReadAt(read);
    // The collector gathers failures noted during the charge, so NotedFailures::take can hand back
    // exactly the one read that failed.
    NotedFailures::Collector reads;
    const Bills::BillCharge c = Bills::charge("E1", at("2024-05-01 19:05"));
    DbAccess::failReadAt(0);
    QVERIFY(rec.shown.isEmpty());
    const std::vector<Failure> failedReads = NotedFailures::take();
    QCOMPARE(int(failedReads.size()), 1);
    QCOMPARE(failedReads.front().readProcedure(), QStringLiteral("GetRecordSet"));
    QCOMPARE(c.billRead, billRead);
    QCOMPARE(c.goodsMoney.toString(), goods);
    QVERIFY(!c.roomCharge);
    QVERIFY(!c.warnMissingPlan);
}

// The missing-plan warning is asked for, not shown: once per bill for a
// window refreshing by itself, each time for a person.
void TestBilling::chargeAsksForThePlanWarning()
{
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'GONE', oldMoney = 12.5 WHERE ExpenseID = 'E1'");
    TestSupport::MessageRecorder rec;
    const auto autoRefresh = Bills::PlanWarning::OncePerBill;
    // Only the first call in the once-per-bill mode asks for the warning. A later call with the
    // default mode asks again, and nothing is shown because charge only reports the request.
    const Bills::BillCharge first = Bills::charge("E1", at("2024-05-01 19:05"), autoRefresh);
    QVERIFY(first.warnMissingPlan);
    QCOMPARE(first.roomCharge, std::optional<Money>(yuan(12.5)));
    QVERIFY(!Bills::charge("E1", at("2024-05-01 19:05"), autoRefresh).warnMissingPlan);
    QVERIFY(Bills::charge("E1", at("2024-05-01 19:05")).warnMissingPlan);
    QVERIFY(rec.shown.isEmpty());
}

void TestBilling::unknownBillIsChargedNothing()
{
    TestSupport::MessageRecorder rec;
    // The outputs start at 99 so the checks prove that an unknown bill overwrites them with zero
    // and does not leave them untouched.
    Money ware = yuan(99);
    std::optional<Money> charge = yuan(99);
    TestSupport::chargeShowingNotes("NOPE", at("2024-05-01 19:05"), ware, charge);
    const Bills::BillCharge c = Bills::charge("NOPE", at("2024-05-01 19:05"));
    QVERIFY(c.billRead);
    QVERIFY(!c.bill);
    QCOMPARE(ware, Money());
    QCOMPARE(charge, std::optional<Money>(Money()));
    // Its plan is unknown, not missing: the window that needs the bill says it is gone.
    QVERIFY(!c.warnMissingPlan);
    QCOMPARE(rec.texts(), QStringList());
}

void TestBilling::planValueOutOfRangeFailsTheCharge()
{
    // 40000 per hour is out of range for the plan. The charge becomes unknown (no value), while
    // the goods still sum to 10.
    ExecuteSQL("UPDATE PayLevel SET Price2 = 40000 WHERE PayLevelID = 'P1'");
    Money ware;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 19:05"), ware, charge);
    QCOMPARE(ware, yuan(10));
    QVERIFY(!charge.has_value());
    // Halves go to even: 60.5 charges 60 an hour, 61.5 charges 62.
    ExecuteSQL("UPDATE PayLevel SET Price2 = 90, Price1 = 60.5 WHERE PayLevelID = 'P1'");
    // 17:10 to 17:40 is one half-hour. 60.5 rounds to 60 and gives 30; 61.5 rounds to 62 and gives
    // 31.
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 17:40"), ware, charge);
    QCOMPARE(charge, std::optional<Money>(yuan(30)));
    ExecuteSQL("UPDATE PayLevel SET Price1 = 61.5 WHERE PayLevelID = 'P1'");
    TestSupport::chargeShowingNotes("E1", at("2024-05-01 17:40"), ware, charge);
    QCOMPARE(charge, std::optional<Money>(yuan(31)));
}

// A plan figure stored as no number SQLite reads is charged as nothing the
// plan's editor and list would show: the charge cannot be worked out. It used
// to charge what a lenient reader made of the text ('1,000' or '６０').
void TestBilling::damagedPlanValueFailsTheCharge_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("price by time, full-width") << "Price1"
                                               << "６０";
    QTest::newRow("price by time, comma") << "Price1"
                                          << "1,000";
    QTest::newRow("slot start, letters") << "start1"
                                         << "0点";
    QTest::newRow("unit, letters") << "Unit"
                                   << "60min";
    QTest::newRow("whole units after, letters") << "AfterTime"
                                                << "5分钟";
    QTest::newRow("whole units after, full-width") << "AfterTime"
                                                   << "５";
}

void TestBilling::damagedPlanValueFailsTheCharge()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // The column name is joined into the SQL text because a column cannot be bound. The damaged
    // text itself is passed as a bound value, so it is stored exactly as written.
    ExecuteSQL("UPDATE PayLevel SET " + column + " = ? WHERE PayLevelID = 'P1'", {stored});
    const Bills::BillCharge c = Bills::charge("E1", at("2024-05-01 19:05"));
    // Only the plan is damaged, so the goods are still read and still sum to 10.
    QCOMPARE(c.goodsMoney, yuan(10));
    QVERIFY(!c.roomCharge.has_value());
}

// A bill's or a line's money stored as no number SQLite reads used to be
// summed as the number its text begins with ('1,000' as 1000, '50abc' as
// 50). It is named, bill and field, and nothing is charged from it; what
// reads as a number (NULL, 0, negative, large) sums as before.
void TestBilling::damagedBillFigureIsNamedNotSummed_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("row"); // empty: nothing damaged
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("charged"); // the room charge is still worked out
    QTest::addColumn<double>("goods");
    const QString lineDue = "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D1'";
    const QString line1 = "消费单 E1 的消费明细 D1";
    // A damaged D1 amount makes the whole goods sum unknown, so the room charge is not worked out
    // either. The goods column then holds 0 because it is not checked for damaged rows.
    QTest::newRow("line amount, comma") << lineDue << QVariant("1,000") << line1 << "金额" << false << 0.0;
    QTest::newRow("line amount, letters") << lineDue << QVariant("50abc") << line1 << "金额" << false << 0.0;
    QTest::newRow("line amount, full-width") << lineDue << QVariant("２０") << line1 << "金额" << false << 0.0;
    QTest::newRow("line amount, blob") << lineDue << QVariant(QByteArray("\x01\x02", 2)) << line1 << "金额" << false
                                       << 0.0;
    QTest::newRow("line profit") << "UPDATE ExpenseDetail SET Income = ? WHERE DetailID = 'D4'" << QVariant("-6元")
                                 << "消费单 E1 的消费明细 D4"
                                 << "利润" << false << 0.0;
    // D2 is deleted, so a damaged amount on it is never read for a sum. The goods stay 20 - 10 =
    // 10 and the charge is worked out.
    QTest::newRow("deleted line is in no sum") << "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D2'"
                                               << QVariant("50abc") << QString() << QString() << true << 10.0;
    QTest::newRow("carried charge") << "UPDATE Expense SET oldMoney = ? WHERE ExpenseID = 'E1'" << QVariant("1,200")
                                    << "消费单 E1"
                                    << "并台转入的包厢费" << false << 0.0;
    // Values that read as numbers replace D1's 20 in the sum 20 + 0 - 10. NULL and 0 give -10,
    // -5.5 gives -15.5, 99999999.99 gives 99999989.99, and the text "30" gives 20.
    QTest::newRow("line amount null") << lineDue << QVariant() << QString() << QString() << true << -10.0;
    QTest::newRow("line amount 0") << lineDue << QVariant(0) << QString() << QString() << true << -10.0;
    QTest::newRow("line amount negative") << lineDue << QVariant(-5.5) << QString() << QString() << true << -15.5;
    QTest::newRow("line amount large") << lineDue << QVariant(99999999.99) << QString() << QString() << true
                                       << 99999989.99;
    QTest::newRow("line amount as number text") << lineDue << QVariant("30") << QString() << QString() << true << 20.0;
}

void TestBilling::damagedBillFigureIsNamedNotSummed()
{
    QFETCH(QString, update);
    QFETCH(QVariant, stored);
    QFETCH(QString, row);
    QFETCH(QString, field);
    QFETCH(bool, charged);
    QFETCH(double, goods);
    ExecuteSQL(update, {stored});
    const Bills::BillCharge c = Bills::charge("E1", at("2024-05-01 19:05"));
    QVERIFY(c.bill);
    if (row.isEmpty()) {
        QVERIFY(!c.damaged);
        QCOMPARE(c.goodsMoney, yuan(goods));
    } else {
        QVERIFY(c.damaged);
        QCOMPARE(c.damaged->row, row);
        QCOMPARE(c.damaged->field, field);
        // The damaged figure is reported as a refusal whose description names the bill, or the
        // bill and line.
        QVERIFY(c.damaged->failure().isRefusal());
        QVERIFY(c.damaged->failure().description().contains(row));
    }
    QCOMPARE(c.roomCharge.has_value(), charged);
    // The stored bill without its room charge reads the same lines.
    QCOMPARE(Bills::goodsCharge("E1").damaged.has_value(), !row.isEmpty() && !update.contains("oldMoney"));
}

// Taking back a line puts its quantity back into stock: a quantity stored as
// no number is named and nothing is deleted.
void TestBilling::lineWithDamagedQuantityIsNotTakenBack()
{
    ExecuteSQL("UPDATE ExpenseDetail SET num = '２' WHERE DetailID = 'D1'");
    // DeleteLine must refuse before removing anything. The count below confirms that D1 is still
    // stored.
    const Result<void> taken = Bills::DeleteLine("D1");
    QVERIFY(!taken);
    QVERIFY2(taken.failure().description().contains("消费单 E1 的消费明细 D1的“数量”"),
             qPrintable(taken.failure().description()));
    QCOMPARE(DbAccess::queryValue("SELECT COUNT(*) FROM ExpenseDetail WHERE DetailID = 'D1'").toInt(), 1);
}

void TestBilling::roomQueriesKeepRoomsWithoutTypeOrPlan()
{
    const std::optional<RoomStates::RoomRow> noPlan = RoomStates::findRoom("R3");
    QVERIFY(noPlan);
    QCOMPARE(noPlan->assortName, QString("大包"));
    QCOMPARE(noPlan->payLevelName, QString());
    const std::optional<RoomStates::RoomRow> noType = RoomStates::findRoom("R4");
    QVERIFY(noType);
    QCOMPARE(noType->assortName, QString());
    const std::optional<RoomStates::RoomRow> withPlan = RoomStates::findRoom("R1");
    QCOMPARE(withPlan->payLevelName, QString("标准"));
    QCOMPARE(withPlan->payType, 1);
    QCOMPARE(RoomStates::roomsOfType("A1").size(), 3);
    // An empty type matches every room, all five, including R4 with no type and R3 whose type has
    // no plan.
    QCOMPARE(RoomStates::roomsWithWaiter("").recordCount(), 5);
    QCOMPARE(RoomStates::findRoom("R2")->theCode, QString("102"));
}

void TestBilling::roomByNumberIsExact()
{
    QVERIFY(RoomStates::findRoomByCode("101"));
    // A leading space does not match and a quoted text matches nothing, so the code is compared
    // whole and is not spliced into the SQL.
    QVERIFY(!RoomStates::findRoomByCode(" 101"));
    QVERIFY(!RoomStates::findRoomByCode("1' OR '1'='1"));
}

void TestBilling::roomsOfTypeByNumberAndEmployees()
{
    QStringList codes;
    for (const RoomStates::RoomRow &room : RoomStates::roomsOfType("A1"))
        codes << room.theCode;
    // The rooms of a type come back sorted by room number.
    QCOMPARE(codes, (QStringList{"100", "101", "102"}));
    RecordSet emp = RoomStates::roomsWithWaiter("A1");
    QCOMPARE(emp.recordCount(), 3);
    // The filter narrows the record set to R1, so the name fields read below are R1's. EName comes
    // from the waiter M1.
    emp.setFilter([](const RecordSet &r) { return r.text("theid") == "R1"; });
    QCOMPARE(emp.text("EName"), QString("小李"));
    QCOMPARE(emp.text("AssortName"), QString("小包"));
    QCOMPARE(RoomStates::roomsWithWaiter("").recordCount(), 5);
}

void TestBilling::billLinkUsesBillsOwnPlan()
{
    // After a move the bill carries the new plan while its old room's type keeps P1.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'P2' WHERE ExpenseID = 'E1'");
    const std::optional<Bills::BillRow> bill = Bills::findBill("E1");
    QVERIFY(bill);
    QCOMPARE(bill->payLevelName, QString("贵宾"));
    QCOMPARE(bill->assortName, QString("小包"));
    // E1 is open, so R1 has an open bill. After State is set to 0 the bill counts as closed and
    // the room has none.
    QVERIFY(Bills::openBillOfRoom("R1"));
    ExecuteSQL("UPDATE Expense SET State = 0 WHERE ExpenseID = 'E1'");
    QVERIFY(!Bills::openBillOfRoom("R1"));
}

void TestBilling::onAccountBillsBySigner_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QStringList>("bills");
    QTest::newRow("every signer") << "" << QStringList{"E0", "E3"};
    QTest::newRow("part of a name") << "张" << QStringList{"E3"};
    QTest::newRow("nobody") << "李四" << QStringList{};
    // The quoted signer text finds no bill, so it is matched as text, not spliced into the query.
    QTest::newRow("a quote") << "' OR '1'='1" << QStringList{};
}

void TestBilling::onAccountBillsBySigner()
{
    QFETCH(QString, signer);
    QFETCH(QStringList, bills);
    // E1 is open; E2 closed and paid; E0 and E3 on account, E0 opened first.
    const auto closed = [](const char *id, int voucherState, const char *signer, const char *opened) {
        TestSupport::newBill(id).state(0).settlement(voucherState).signer(signer).openedAt(at(opened)).make();
    };
    closed("E2", 0, "张三", "2024-04-01 09:00");
    closed("E3", 2, "老张三", "2024-04-02 10:00");
    closed("E0", 2, "王五", "2024-04-01 10:00");
    RecordSet rs = Bills::onAccountBills(signer);
    QStringList got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("ExpenseID");
    QCOMPARE(got, bills);
}

void TestBilling::expenseLineList()
{
    BillLineLists::LineList list;
    // The last argument says whether deleted lines are listed. With false, D2 is left out, so
    // three lines remain.
    BillLineLists::LoadDataExpenseDetail("E1", &list, false);
    QCOMPARE(list.columnCount(), 8);
    QStringList captions;
    for (int c = 0; c < list.columnCount(); ++c)
        captions << list.columnCaption(c);
    QCOMPARE(captions, (QStringList{"消费项目", "数量", "单价", "金额", "提成员工", "消费时间", "记帐人", "本次单号"}));
    QCOMPARE(list.columnWidth(0), Twips::twipsToPixels(1600));
    // The eighth column, the batch number, has width 0. It is filled but not shown.
    QCOMPARE(list.columnWidth(7), 0);
    QCOMPARE(list.headerArrow(0), QString("Ascending"));
    QCOMPARE(list.itemCount(), 3);
    // Newest first.
    QCOMPARE(list.texts(0), (QStringList{"啤酒", "-1", "10.00", "-10.00", "", "17:50", "收银甲", "B-D4"}));
    QCOMPARE(list.texts(1), (QStringList{"果盘", "1", "30.00", "0.00", "", "17:40", "收银甲", "B-D3"}));
    QCOMPARE(list.texts(2), (QStringList{"啤酒", "2", "10.00", "20.00", "小李", "17:20", "收银甲", "B-D1"}));
    // The key is "K" plus the line id, and the tag holds the goods id.
    QCOMPARE(list.itemKey(2), QString("KD1"));
    QCOMPARE(list.itemTag(2).toString(), QString("W1"));
    // The gift colour is given only to the name cell of a gift line. A return line gets neither
    // the gift nor the deleted colour.
    QCOMPARE(list.cellForeground(1, LineField::Name), BillLineLists::GiftLineColor);
    QVERIFY(list.cellForeground(1, LineField::Num) != BillLineLists::GiftLineColor);
    QVERIFY(list.cellForeground(0, LineField::Name) != BillLineLists::GiftLineColor);
    QVERIFY(list.cellForeground(0, LineField::Name) != BillLineLists::DeletedLineColor);
}

void TestBilling::expenseLineListWithDeleted()
{
    BillLineLists::LineList list;
    BillLineLists::LoadDataExpenseDetail("E1", &list, true);
    QCOMPARE(list.itemCount(), 4);
    const int row = list.findKey("KD2");
    // With deleted lines listed newest first (D4, D3, D2, D1), D2 is at row 2.
    QCOMPARE(row, 2);
    // Deleted wins over gift.
    QCOMPARE(list.cellForeground(row, LineField::Name), BillLineLists::DeletedLineColor);
    // The flags and amounts travel with the line, whatever its colour.
    list.setCellForeground(row, LineField::Name, BillLineLists::GiftLineColor);
    // After the name cell is repainted in the gift colour, the line still reads as deleted. Its
    // flags are not taken from the colours.
    const BillLineLists::LineValues deleted = BillLineLists::getLineValues(&list, row);
    QVERIFY(deleted.deleted);
    const BillLineLists::LineValues beer = BillLineLists::getLineValues(&list, list.findKey("KD1"));
    QVERIFY(!beer.deleted && !beer.gift);
    QCOMPARE(beer.num, Quantity::fromWhole(2));
    QCOMPARE(beer.price, Money::fromYuan(10));
    QCOMPARE(beer.due, Money::fromYuan(20));
    QVERIFY(BillLineLists::getLineValues(&list, list.findKey("KD3")).gift);
    // Refilling replaces what was there.
    BillLineLists::LoadDataExpenseDetail("E1", &list, false);
    QCOMPARE(list.itemCount(), 3);
    QCOMPARE(list.findKey("KD2"), -1);
}

void TestBilling::expenseLineListOfEmptyBill()
{
    BillLineLists::LineList list;
    list.addColumn("x", "old");
    list.addItem("stale");
    // E9 has no lines. Loading it replaces the stale column and item with the eight standard
    // columns and no rows.
    BillLineLists::LoadDataExpenseDetail("E9", &list, true);
    QCOMPARE(list.columnCount(), 8);
    QCOMPARE(list.itemCount(), 0);
}

void TestBilling::outsaleLineList()
{
    // Each tuple gives line id, goods, quantity, price and amount. Both lines go on a counter-sale
    // bill, which is not an expense bill.
    for (const auto &l : {std::make_tuple("O1", "W2", 0.5, 30.0, 15.0), std::make_tuple("O2", "W1", 3.0, 10.0, 30.0)})
        TestSupport::newBillLine("20240501-00001", std::get<1>(l), std::get<0>(l))
            .counterSale()
            .goods(std::get<2>(l), std::get<3>(l))
            .due(std::get<4>(l))
            .make();
    BillLineLists::LineList list;
    BillLineLists::LoadDataOutsaleDetail("20240501-00001", &list);
    // The counter-sale list has four columns: name, quantity, price and amount.
    QCOMPARE(list.columnCount(), 4);
    QCOMPARE(list.columnWidth(3), Twips::twipsToPixels(1500));
    QCOMPARE(list.itemCount(), 2);
    // By goods name in pinyin: 果盘 (guo) before 啤酒 (pi).
    QCOMPARE((QStringList{list.text(0, LineField::Name), list.text(1, LineField::Name)}),
             (QStringList{"果盘", "啤酒"}));
    const int row = list.findKey("KO1");
    QCOMPARE(list.texts(row), (QStringList{"果盘", "0.5", "30.00", "15.00"}));
}

void TestBilling::quantityText_data()
{
    QTest::addColumn<double>("num");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("-0.5") << -0.5 << "-0.5";
    QTest::newRow("0.25") << 0.25 << "0.25";
    // Whole numbers lose their decimals and others keep at most two. 0.125 rounds up to 0.13 and
    // -0.333 to -0.33.
    QTest::newRow("0.125 to two decimals") << 0.125 << "0.13";
    QTest::newRow("-0.333") << -0.333 << "-0.33";
    QTest::newRow("1") << 1.0 << "1";
    QTest::newRow("1.5") << 1.5 << "1.5";
    QTest::newRow("-2") << -2.0 << "-2";
    QTest::newRow("12") << 12.0 << "12";
}

void TestBilling::quantityText()
{
    QFETCH(double, num);
    QFETCH(QString, text);
    QCOMPARE(BillLines::quantityText(num), text);
}

void TestBilling::houseCombo()
{
    QComboBox combo;
    // An empty type lists every room and selects the first.
    BillLineLists::LoadHouseCombo(&combo, "");
    QCOMPARE(combo.count(), 5);
    QCOMPARE(combo.currentIndex(), 0);
    BillLineLists::LoadHouseCombo(&combo, "A2");
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentText(), QString("201"));
    QCOMPARE(combo.currentData().toString(), QString("KR3"));
    BillLineLists::LoadHouseCombo(&combo, "A3");
    // A3 has no rooms, so the combo is left empty with no selection (index -1).
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestBilling::assortEmployeeSupplierCombos()
{
    QComboBox combo;
    BillLineLists::LoadAssortCombo(&combo);
    QCOMPARE(combo.count(), 3);
    // The first room type is selected, and item data is "K" plus the type ID.
    QCOMPARE(combo.currentData().toString(), QString("KA1"));
    QCOMPARE(combo.currentText(), QString("小包"));

    BillLineLists::LoadEmployeeCombo(&combo);
    QCOMPARE(combo.count(), 2); // the blank and the one active employee
    QCOMPARE(combo.itemText(1), QString("小李"));
    QCOMPARE(combo.currentIndex(), 0);

    // With the flag on and no suppliers, the combo holds one entry keyed "K". After S1 is added
    // and the flag is off, only S1's entry remains.
    BillLineLists::LoadSupplierCombo(&combo, true);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.currentData().toString(), QString("K"));
    insertRow("Supplier", {{"SupplierID", "S1"}, {"SupplierName", "酒水商"}});
    BillLineLists::LoadSupplierCombo(&combo, false);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentData().toString(), QString("KS1"));
}

void TestBilling::expendTime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    // Minutes are counted by clock minute marks, not by seconds. 10:00:30 to 10:00:59 is 0
    // minutes, while 10:00:59 to 10:01:00 already counts 1 minute.
    QTest::newRow("0") << "10:00:30"
                       << "10:00:59"
                       << "0分钟";
    QTest::newRow("minute mark") << "10:00:59"
                                 << "10:01:00"
                                 << "1分钟";
    QTest::newRow("59") << "10:00:00"
                        << "10:59:00"
                        << "59分钟";
    QTest::newRow("60") << "10:00:00"
                        << "11:00:00"
                        << "1小时0分钟";
    QTest::newRow("125") << "10:00:00"
                         << "12:05:00"
                         << "2小时5分钟";
    // An end before the start, or a missing (invalid) end, gives the unknown text instead of a
    // negative time.
    QTest::newRow("before") << "10:00:00"
                            << "09:59:00"
                            << "未知";
    QTest::newRow("missing") << "10:00:00"
                             << ""
                             << "未知";
}

void TestBilling::expendTime()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    const QDate d(2024, 5, 1);
    const QDateTime e = end.isEmpty() ? QDateTime() : QDateTime(d, QTime::fromString(end, "HH:mm:ss"));
    QCOMPARE(BillLines::GetExpendTime(QDateTime(d, QTime::fromString(start, "HH:mm:ss")), e), text);
}

// The calculator and the text editor: the first that starts. When none
// does, the answer says so and nothing is shown here (the front desk tells
// what to install).
void TestBilling::openTool_data()
{
    QTest::addColumn<bool>("calculator");
    QTest::newRow("calculator") << true;
    QTest::newRow("text editor") << false;
}

void TestBilling::openTool()
{
    QFETCH(bool, calculator);
    // Each row picks the program setter and opener for one tool, so both tools run the same
    // checks.
    const auto setPrograms = calculator ? BillLines::setCalculatorPrograms : BillLines::setEditorPrograms;
    const auto open = calculator ? BillLines::OpenCalc : BillLines::OpenNotepad;
    TestSupport::MessageRecorder rec;
    // A list whose only program cannot start makes the opener return false without showing a box.
    setPrograms({"/nonexistent/program"});
    QVERIFY(!open());
    QVERIFY(rec.shown.isEmpty());
    // The programs are tried in order: the missing one fails and "true" starts. The list is
    // emptied again before the checks, since a failed check would return early.
    setPrograms({"/nonexistent/program", "true"});
    const bool started = open();
    setPrograms({});
    QVERIFY(started);
    QVERIFY(rec.shown.isEmpty());
}

QEL_TEST_MAIN(TestBilling)
#include "tst_billing.moc"
