/*
 * Checks that typed room, bill and line rows read each member from the intended column, and that
 * reads treat missing rows and failing reads differently. init() builds the same fixture before
 * each test in a fresh program directory. It holds two pay levels, one room type, three rooms, two
 * bills and one line. cleanup() turns off any injected read failure before dropping the directory.
 * Lookups return an empty optional for a missing row and throw Failure::Raised when the read
 * itself fails.
 */
#include "Bills.h"
#include "DbAccess.h"
#include "Failure.h"
#include "Money.h"
#include "RoomStates.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using DbAccess::insertRow;
using TestSupport::MessageRecorder;

namespace {

// Builds expected Money values from text, so comparisons do not pass through floating point.
Money m(const char *text)
{
    return Money::fromText(QString::fromLatin1(text));
}

// Parses to minute precision only. Stored times with :00 seconds must compare equal to these.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// Every member of the room, bill and line rows comes from its own column:
// each column of the fixture holds a value no other column holds, so a
// member read from a misspelt or wrong column shows.
class TestRowReads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roomRow();
    void roomByNumberAsTyped_data();
    void roomByNumberAsTyped();
    void roomWithoutTypeOrPlan();
    void roomsOfTypeByNumber();
    void billRow();
    void openBillOfRoom();
    void billWhosePlanAndRoomAreGone();
    void lineRow();
    void missingRowsAreEmpty();
    void failedReadRaises_data();
    void failedReadRaises();

private:
    // Owned through a pointer so that init() can create a new directory and cleanup() can destroy
    // it for every test.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void TestRowReads::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    // Every column by name, each with a value of its own: these rows show
    // which column each field of a typed row is read from.
    insertRow("PayLevel", {{"PayLevelID", "P1"}, {"PayLevelName", "标准"}, {"payType", 1}});
    insertRow("PayLevel", {{"PayLevelID", "P2"}, {"PayLevelName", "贵宾"}, {"payType", 0}});
    insertRow("TheAssort", {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
    insertRow("The",
              {{"theid", "R1"},
               {"theCode", "101"},
               {"AssortID", "A1"},
               {"employeeID", "W1"},
               {"theDesc", "窗边"},
               {"State", 4},
               {"ExpenseID", "B9"},
               {"Other1", "2024-05-01 22:05"}});
    // R2 has number 100, below R1's 101, so an ordering by number puts it first.
    insertRow("The", {{"theid", "R2"}, {"theCode", "100"}, {"AssortID", "A1"}, {"State", 0}});
    // R3 has no room type and no State, for the test of a room without a type or plan.
    insertRow("The", {{"theid", "R3"}, {"theCode", "200"}});

    // A bill moved onto plan P2 while its room's type keeps P1.
    insertRow("Expense",
              {{"ExpenseID", "E1"},
               {"theid", "R1"},
               {"OpenTime", "2024-05-01 17:10:00"},
               {"State", 0},
               {"Description", "生日"},
               {"openOperator", "开单甲"},
               {"CustomerNum", 6},
               {"markerCode", "M7"},
               {"StartMoney", 1.01},
               {"IsUseMinMoney", 1},
               {"employeename", "小李"},
               {"employeeID", "W2"},
               {"PayLevelID", "P2"},
               {"payLevelType", 1},
               {"oldMoney", 2.02},
               {"CloseTime", "2024-05-01 23:40:00"},
               {"CloseOperator", "结帐乙"},
               {"CustomerCode", "C001"},
               {"jzr", "签单丙"},
               {"CloseDesc", "老客"},
               {"theMoney", 3.03},
               {"ExpenseMoney", 4.04},
               {"oughtMoney", 5.05},
               {"NoMoney", 6.06},
               {"freepay", 7.07},
               {"factpay", 8.08},
               {"CashPay", 9.09},
               {"VoucherState", 2},
               {"Income", 10.1},
               {"chongzhipay", 11.11},
               {"chongzhiIDCare", "C002"},
               {"Other2", "1"},
               {"CheckForm", "K5"}});
    // E2 has State 1, which the test treats as the open bill of R2.
    insertRow("Expense", {{"ExpenseID", "E2"}, {"theid", "R2"}, {"OpenTime", "2024-05-01 20:00:00"}, {"State", 1}});

    insertRow("ExpenseDetail",
              {{"DetailID", "D1"},
               {"ExpenseID", "E1"},
               {"wareID", "S1"},
               {"num", -2.5},
               {"Price", 12.5},
               {"isFree", 1},
               {"Other1", "提成丁"},
               {"operatorname", "记帐戊"},
               {"ExpenseTime", "2024-05-01 18:20:00"},
               {"theCode", "101"},
               {"thisCode", "BATCH1"},
               {"Description", "少冰"},
               {"isDel", 1}});
}

void TestRowReads::cleanup()
{
    // Switches the injected read failure off, so a failure set by failedReadRaises cannot reach
    // the next test's init().
    DbAccess::failReadAt(0);
    m_dir.reset();
}

void TestRowReads::roomRow()
{
    // Besides the room's own columns, the room type's name and the plan's id, name and pay type
    // come from joined rows: type A1 and plan P1.
    const std::optional<RoomStates::RoomRow> r = RoomStates::findRoom("R1");
    QVERIFY(r);
    QCOMPARE(r->theID, QString("R1"));
    QCOMPARE(r->theCode, QString("101"));
    QCOMPARE(r->assortID, QString("A1"));
    QCOMPARE(r->employeeID, QString("W1"));
    QCOMPARE(r->theDesc, QString("窗边"));
    QCOMPARE(r->state, 4);
    QCOMPARE(r->expenseID, QString("B9"));
    QCOMPARE(r->lockUntil, QString("2024-05-01 22:05"));
    QCOMPARE(r->assortName, QString("小包"));
    QCOMPARE(r->payLevelID, QString("P1"));
    QCOMPARE(r->payLevelName, QString("标准"));
    QCOMPARE(r->payType, 1);
}

void TestRowReads::roomByNumberAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "101"
                           << "R1";
    QTest::newRow("other letter case") << "Z1" << QString();
    // The typed text is compared as it is, without trimming. A blank before or after finds
    // nothing.
    QTest::newRow("blank before") << " 101" << QString();
    QTest::newRow("blank after") << "101 " << QString();
    // Quotes in the typed number are taken as part of the text, so this finds no room at all.
    QTest::newRow("quote") << "1' OR '1'='1" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestRowReads::roomByNumberAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    // R3's number becomes lower-case z1, so the typed Z1 can test how letter case is matched.
    DbAccess::ExecuteSQL("UPDATE The SET theCode = 'z1' WHERE theid = 'R3'");
    if (typed == "Z1")
        found = "R3"; // room numbers match without letter case
    const std::optional<RoomStates::RoomRow> r = RoomStates::findRoomByCode(typed);
    QCOMPARE(r ? r->theID : QString(), found);
}

void TestRowReads::roomWithoutTypeOrPlan()
{
    // A room with no type still comes back: the joined type and plan members are empty, payType is
    // 0, and a missing State reads as 0.
    const std::optional<RoomStates::RoomRow> r = RoomStates::findRoom("R3");
    QVERIFY(r);
    QCOMPARE(r->theCode, QString("200"));
    QCOMPARE(r->assortName, QString());
    QCOMPARE(r->payLevelID, QString());
    QCOMPARE(r->payType, 0);
    QCOMPARE(r->state, 0);
}

void TestRowReads::roomsOfTypeByNumber()
{
    QStringList codes;
    // Only rooms of type A1 are returned, ordered by room number, each with its type name. R3 has
    // no type and is left out.
    for (const RoomStates::RoomRow &r : RoomStates::roomsOfType("A1"))
        codes << r.theCode + "/" + r.assortName;
    QCOMPARE(codes, (QStringList{"100/小包", "101/小包"}));
    QVERIFY(RoomStates::roomsOfType("NONE").isEmpty());
}

void TestRowReads::billRow()
{
    const std::optional<Bills::BillRow> b = Bills::findBill("E1");
    QVERIFY(b);
    QCOMPARE(b->expenseID, QString("E1"));
    QCOMPARE(b->theID, QString("R1"));
    QCOMPARE(b->openTime, at("2024-05-01 17:10"));
    QCOMPARE(b->state, 0);
    QCOMPARE(b->description, QString("生日"));
    QCOMPARE(b->openOperator, QString("开单甲"));
    QCOMPARE(b->customerNum, 6);
    QCOMPARE(b->markerCode, QString("M7"));
    QCOMPARE(b->startMoney, m("1.01"));
    // IsUseMinMoney 1 and Other2 "1" become true flags. chongzhipay and chongzhiIDCare fill
    // cardPay and cardCode.
    QCOMPARE(b->useMinMoney, true);
    QCOMPARE(b->employeeName, QString("小李"));
    QCOMPARE(b->employeeID, QString("W2"));
    QCOMPARE(b->payLevelID, QString("P2"));
    QCOMPARE(b->payLevelType, 1);
    QCOMPARE(b->oldMoney, m("2.02"));
    QCOMPARE(b->closeTime, at("2024-05-01 23:40"));
    QCOMPARE(b->closeOperator, QString("结帐乙"));
    QCOMPARE(b->customerCode, QString("C001"));
    QCOMPARE(b->jzr, QString("签单丙"));
    QCOMPARE(b->closeDesc, QString("老客"));
    QCOMPARE(b->theMoney, m("3.03"));
    QCOMPARE(b->expenseMoney, m("4.04"));
    QCOMPARE(b->oughtMoney, m("5.05"));
    QCOMPARE(b->noMoney, m("6.06"));
    QCOMPARE(b->freePay, m("7.07"));
    QCOMPARE(b->factPay, m("8.08"));
    QCOMPARE(b->cashPay, m("9.09"));
    QCOMPARE(b->voucherState, 2);
    QCOMPARE(b->income, m("10.1"));
    QCOMPARE(b->cardPay, m("11.11"));
    QCOMPARE(b->cardCode, QString("C002"));
    QCOMPARE(b->listPrinted, true);
    QCOMPARE(b->checkForm, QString("K5"));
    // The room's number and type; the plan is the bill's own.
    QCOMPARE(b->theCode, QString("101"));
    QCOMPARE(b->assortName, QString("小包"));
    // The plan name follows the bill's PayLevelID P2, even though room R1's type points at P1.
    QCOMPARE(b->payLevelName, QString("贵宾"));
}

void TestRowReads::openBillOfRoom()
{
    const std::optional<Bills::BillRow> open = Bills::openBillOfRoom("R2");
    QVERIFY(open);
    QCOMPARE(open->expenseID, QString("E2"));
    QCOMPARE(open->state, 1);
    QCOMPARE(open->theCode, QString("100"));
    // E1 of room R1 is closed.
    QVERIFY(!Bills::openBillOfRoom("R1"));
}

void TestRowReads::billWhosePlanAndRoomAreGone()
{
    // Unset columns read as nothing: no time, no money, no flag.
    insertRow("Expense", {{"ExpenseID", "E3"}, {"theid", "GONE"}, {"PayLevelID", "GONE"}, {"State", 1}});
    const std::optional<Bills::BillRow> b = Bills::findBill("E3");
    QVERIFY(b);
    QCOMPARE(b->theCode, QString());
    QCOMPARE(b->assortName, QString());
    QCOMPARE(b->payLevelName, QString());
    QVERIFY(!b->openTime.isValid());
    QVERIFY(!b->closeTime.isValid());
    QCOMPARE(b->theMoney, Money());
    QCOMPARE(b->listPrinted, false);
    QCOMPARE(b->useMinMoney, false);
}

void TestRowReads::lineRow()
{
    const std::optional<Bills::LineRow> l = Bills::findLine("D1");
    QVERIFY(l);
    QCOMPARE(l->detailID, QString("D1"));
    QCOMPARE(l->expenseID, QString("E1"));
    QCOMPARE(l->wareID, QString("S1"));
    // A negative quantity is kept as it is: -2.5 does not become zero or positive.
    QCOMPARE(l->num, Quantity::fromText("-2.5"));
    QCOMPARE(l->price, m("12.5"));
    QCOMPARE(l->isFree, true);
    // Other1 of the line fills stewardName, and thisCode fills batchCode.
    QCOMPARE(l->stewardName, QString("提成丁"));
    QCOMPARE(l->operatorName, QString("记帐戊"));
    QCOMPARE(l->time, at("2024-05-01 18:20"));
    QCOMPARE(l->theCode, QString("101"));
    QCOMPARE(l->batchCode, QString("BATCH1"));
    QCOMPARE(l->remark, QString("少冰"));
    QCOMPARE(l->isDel, true);
}

void TestRowReads::missingRowsAreEmpty()
{
    // Every lookup gives an empty optional, not a throw, when its key matches no row.
    QVERIFY(!RoomStates::findRoom("NOPE"));
    QVERIFY(!RoomStates::findRoomByCode("999"));
    QVERIFY(!Bills::findBill("NOPE"));
    QVERIFY(!Bills::openBillOfRoom("NOPE"));
    QVERIFY(!Bills::findLine("NOPE"));
}

void TestRowReads::failedReadRaises_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("room") << 0;
    QTest::newRow("room by number") << 1;
    QTest::newRow("rooms of a type") << 2;
    QTest::newRow("bill") << 3;
    QTest::newRow("open bill of a room") << 4;
    QTest::newRow("line") << 5;
    QTest::newRow("room state") << 6;
}

void TestRowReads::failedReadRaises()
{
    // A failed read is never taken for a missing row, and shows nothing
    // itself: the window that asked shows the box.
    QFETCH(int, which);
    MessageRecorder boxes;
    // failReadAt(1) makes a read fail. Each case makes exactly one lookup, which must throw
    // Failure::Raised naming GetRecordSet and must show no message box.
    DbAccess::failReadAt(1);
    bool raised = false;
    try {
        switch (which) {
        case 0:
            RoomStates::findRoom("R1");
            break;
        case 1:
            RoomStates::findRoomByCode("101");
            break;
        case 2:
            RoomStates::roomsOfType("A1");
            break;
        case 3:
            Bills::findBill("E1");
            break;
        case 4:
            Bills::openBillOfRoom("R2");
            break;
        case 5:
            Bills::findLine("D1");
            break;
        default:
            RoomStates::read("R1");
        }
    } catch (const Failure::Raised &e) {
        raised = true;
        QCOMPARE(e.failure().readProcedure(), QStringLiteral("GetRecordSet"));
    }
    QVERIFY(raised);
    QVERIFY(boxes.shown.isEmpty());
}

QEL_TEST_MAIN(TestRowReads)
#include "tst_rowreads.moc"
