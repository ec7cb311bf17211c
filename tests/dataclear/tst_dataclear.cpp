/*
 * Tests DataClearPrompts::ClearSystemData, DataClear::DeleteSystemData and
 * DataClearPrompts::ClearPassword on a program directory that init creates anew before each test.
 * fill seeds rows, counts takes a snapshot of the row count of each table in AllTables, and
 * MessageRecorder records every message box and answers it from queued replies. The end-program
 * handler set in init tallies exits, so the tests can check both the boxes shown and whether the
 * program ended. Failure cases add temporary triggers that abort a delete, then check that every
 * count is back and no transaction is left open.
 */
#include "AppState.h"
#include "DataClear.h"
#include "DataClearPrompts.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::insertRow;
using DbAccess::queryValue;

namespace {

// The tables snapshotted by counts and passed to sweepWriteFaults; a table not cleared in a mode
// must keep its count.
const QStringList AllTables{
    "Expense",          "ExpenseDetail", "Outsale",      "OutsaleDetail",  "Reservation",   "The",
    "TheAssort",        "PayLevel",      "Operator",     "Puissance",      "SysPuissance",  "Employee",
    "CompanyInfo",      "Ware",          "WareType",     "WareLevel",      "Supplier",      "WareIn",
    "WareInList",       "WareLoss",      "WareLossList", "Temp1",          "MemberSetup",   "Member",
    "chongzhi",         "Shouyininfo",   "s_log",        "XK_FormControl", "sys_AutoInput", "pSetup",
    "KitchenTicketLine"};

// where is pasted in as raw SQL after WHERE; empty counts the whole table.
int count(const QString &table, const QString &where = QString())
{
    return queryValue("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where)).toInt();
}

// A map keyed by table name, so that two snapshots compare with one QCOMPARE.
QMap<QString, int> counts()
{
    QMap<QString, int> out;
    for (const QString &t : AllTables)
        out[t] = count(t);
    return out;
}

// Two rows in every table the clears touch, plus the delivered rights and
// administrator; a stopped and a locked room, stock on hand.
void fill()
{
    // Detail rows all point at the first parent (E1, O1, I1, L1); Ware stock is 5 and 10.
    for (int i = 1; i <= 2; ++i) {
        const QString n = QString::number(i);
        insertRow("Expense", {{"ExpenseID", "E" + n}, {"State", 1}});
        insertRow("ExpenseDetail", {{"DetailID", "D" + n}, {"ExpenseID", "E1"}});
        insertRow("Outsale", {{"ExpenseID", "O" + n}});
        insertRow("OutsaleDetail", {{"DetailID", "OD" + n}, {"ExpenseID", "O1"}});
        insertRow("KitchenTicketLine",
                  {{"DetailID", "D" + n}, {"isOutsale", 0}, {"station", 1}, {"printNo", "H1_" + n}});
        insertRow("Reservation", {{"ReservationID", "V" + n}});
        insertRow("TheAssort", {{"AssortID", "A" + n}});
        insertRow("PayLevel", {{"PayLevelID", "P" + n}});
        insertRow("Employee", {{"EmployeeID", "M" + n}});
        insertRow("CompanyInfo", {{"CompanyName", "店" + n}});
        insertRow("Ware", {{"WareID", "W" + n}, {"nownum", 5 * i}});
        insertRow("WareType", {{"WareTypeID", "T" + n}});
        insertRow("WareLevel", {{"WareLevelID", "T" + n}});
        insertRow("Supplier", {{"SupplierID", "S" + n}});
        insertRow("WareIn", {{"WareInID", "I" + n}});
        insertRow("WareInList", {{"WareInListID", "IL" + n}, {"WareInID", "I1"}});
        insertRow("WareLoss", {{"WareLossID", "L" + n}});
        insertRow("WareLossList", {{"WareLossListID", "LL" + n}, {"WareLossID", "L1"}});
        insertRow("Temp1", {{"WareID", "W" + n}});
        insertRow("MemberSetup", {{"SetupID", "MS" + n}});
        insertRow("Member", {{"MemberCode", "C" + n}, {"pw", "x"}});
        insertRow("chongzhi", {{"chongzhiid", "Z" + n}});
        insertRow("Shouyininfo", {{"theid", "Y" + n}});
        insertRow("s_log", {{"logid", "G" + n}});
        insertRow("XK_FormControl", {{"FormControlName", "frmX-lvw"}, {"colname", "c" + n}});
        insertRow("sys_AutoInput", {{"autoinputID", "U" + n}});
        insertRow("pSetup", {{"setupname", "key" + n}, {"setupvalue", "v"}});
    }
    // R1 has state 2 and no expense, and R2 has state 4 with expense E1 and an Other1 value; a
    // business clear must reset both and keep R2's Other1.
    insertRow("The", {{"theid", "R1"}, {"theCode", "101"}, {"State", 2}, {"ExpenseID", ""}});
    insertRow(
        "The",
        {{"theid", "R2"}, {"theCode", "102"}, {"State", 4}, {"ExpenseID", "E1"}, {"Other1", "2024-05-01 20:00:00"}});
    // The administrator (whatever the delivered data holds) and another operator, both with grants.
    ExecuteSQL("INSERT OR IGNORE INTO Operator (OperatorID, LoginName) VALUES ('ph158', 'admin')");
    // OR IGNORE keeps an existing row with the same key instead of failing on it.
    ExecuteSQL("INSERT OR IGNORE INTO Puissance (OperatorID, SysPuissanceID, isHave) VALUES ('ph158', 'S01', 1)");
    insertRow("Operator", {{"OperatorID", "OP2"}, {"LoginName", "cashier"}});
    insertRow("Puissance", {{"OperatorID", "OP2"}, {"SysPuissanceID", "D001"}, {"isHave", 1}});
    insertRow("Puissance", {{"OperatorID", "OP2"}, {"SysPuissanceID", "D002"}, {"isHave", 1}});
    // S01 is added only to an empty table, so delivered rights stay untouched.
    if (count("SysPuissance") == 0)
        insertRow("SysPuissance", {{"SysPuissanceID", "S01"}});
}

// Text of the first confirmation box in both modes.
const QString Question = QStringLiteral("您打算清除系统中的所有数据吗？");

} // namespace

class TestDataClear : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clear_data();
    void clear();
    void answeringNoChangesNothing();
    void failedDeleteRaisesWithoutABox();
    void failureRollsEverythingBack_data();
    void failureRollsEverythingBack();
    void businessClearOfEmptyDatabaseCountsNothing();
    void everyFailingStepLeavesEverything_data();
    void everyFailingStepLeavesEverything();
    void clearPassword_data();
    void clearPassword();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    int m_exits = 0;
};

void TestDataClear::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    m_exits = 0;
    // Code 0 adds 1 and any other code adds 100, so m_exits of 1 means exactly one exit, and that
    // with code 0.
    AppState::setEndProgramHandler([this](int code) { m_exits += code == 0 ? 1 : 100; });
}

void TestDataClear::cleanup()
{
    // The handler is cleared before the directory goes.
    AppState::setEndProgramHandler({});
    m_dir.reset();
}

void TestDataClear::clear_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("business") << false;
    QTest::newRow("full") << true;
}

// With each emptied table holding only fill's two rows, a business clear reports 11 × 2 + 2 + 2 =
// 26 rows. The two extra pairs are the room and stock resets. A full clear adds the master-data
// rows and every Operator and Puissance row except the administrator's.
void TestDataClear::clear()
{
    QFETCH(bool, full);
    fill();
    const QMap<QString, int> before = counts();
    const int adminGrants = count("Puissance", "OperatorID = 'ph158'");
    QVERIFY(adminGrants > 0);

    TestSupport::MessageRecorder rec;
    // One Yes answers the warning; the summary box that follows needs no queued answer.
    rec.answers << QMessageBox::Yes;
    QVERIFY(DataClearPrompts::ClearSystemData(full));
    QCOMPARE(m_exits, 1);
    QCOMPARE(rec.shown.size(), 2);
    QCOMPARE(rec.shown[0].text, Question);
    QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(rec.shown[0].defaultButton, QMessageBox::No);

    const QMap<QString, int> after = counts();
    QStringList emptied{"ExpenseDetail", "Expense",           "Reservation", "WareInList",   "WareIn",  "OutsaleDetail",
                        "Outsale",       "KitchenTicketLine", "Shouyininfo", "WareLossList", "WareLoss"};
    QStringList masterData{"Employee",  "pSetup",   "CompanyInfo", "chongzhi", "Member",   "MemberSetup", "The",
                           "TheAssort", "PayLevel", "WareLevel",   "Ware",     "WareType", "s_log"};
    if (full)
        emptied += masterData;
    int expectedRows = 0;
    for (const QString &t : AllTables) {
        if (emptied.contains(t)) {
            QVERIFY2(after[t] == 0, qPrintable(t));
            expectedRows += before[t];
        } else if (full && (t == "Operator" || t == "Puissance")) {
            // Only the administrator's rows may remain; before minus after is what was removed and
            // counted.
            QVERIFY2(after[t] == count(t, "OperatorID = 'ph158'"), qPrintable(t));
            expectedRows += before[t] - after[t];
        } else {
            QVERIFY2(after[t] == before[t], qPrintable(t));
        }
    }
    if (full) {
        QCOMPARE(count("Operator"), 1);
        QCOMPARE(count("Puissance"), adminGrants);
        // The room and stock resets also count before their rows go.
        expectedRows += 2 + 2;
    } else {
        // Rooms go back to state 0 with no expense, but R2's Other1 is kept.
        QCOMPARE(count("The", "State = 0 AND ExpenseID = ''"), 2);
        QCOMPARE(queryValue("SELECT Other1 FROM The WHERE theid = 'R2'"), QString("2024-05-01 20:00:00"));
        QCOMPARE(count("Ware", "nownum = 0"), 2);
        QCOMPARE(count("Operator", "OperatorID = 'OP2'"), 1);
        expectedRows += 2 + 2;
    }
    QCOMPARE(rec.shown[1].text,
             QString("系统共清除了%1条数据！\n系统将自动退出，退出后请您重新登陆系统！").arg(expectedRows));
    QCOMPARE(rec.shown[1].icon, QMessageBox::Information);
}

void TestDataClear::answeringNoChangesNothing()
{
    fill();
    const QMap<QString, int> before = counts();
    TestSupport::MessageRecorder rec;
    rec.answers << QMessageBox::No;
    // Only the warning is shown; nothing is deleted and the program does not end.
    QVERIFY(!DataClearPrompts::ClearSystemData(true));
    QCOMPARE(rec.texts(), QStringList{Question});
    QCOMPARE(counts(), before);
    QCOMPARE(m_exits, 0);
}

// The data work asks nothing and shows nothing: a failure rolls back and
// raises for the window to tell.
void TestDataClear::failedDeleteRaisesWithoutABox()
{
    fill();
    const QMap<QString, int> before = counts();
    ExecuteSQL("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON WareLoss "
               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    TestSupport::MessageRecorder rec;
    bool raised = false;
    try {
        // Called without the prompts, so any box recorded would have come from the data work
        // itself.
        DataClear::DeleteSystemData(true);
    } catch (const std::exception &) {
        raised = true;
    }
    // Dropped before any check, because a failing check returns from the function.
    ExecuteSQL("DROP TRIGGER refuse_delete");
    QVERIFY2(raised, "the failed clear raised nothing");
    QCOMPARE(rec.texts(), QStringList());
    QCOMPARE(counts(), before);
    QCOMPARE(m_exits, 0);
    // The rollback must also have closed the transaction.
    QVERIFY(!DbConnection::inTransaction());
}

void TestDataClear::failureRollsEverythingBack_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("failingTable");
    // A trigger on WareLoss or s_log makes the rollback undo every deletion that ran before the
    // refused one.
    QTest::newRow("business, late table") << false << "WareLoss";
    QTest::newRow("full, last table") << true << "s_log";
}

void TestDataClear::failureRollsEverythingBack()
{
    QFETCH(bool, full);
    QFETCH(QString, failingTable);
    fill();
    const QMap<QString, int> before = counts();
    // The stock reset must be rolled back too, not only the deletions.
    const int stock = count("Ware", "nownum > 0");
    ExecuteSQL("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON " + failingTable
               + " BEGIN SELECT RAISE(ABORT, 'refused by test'); END");

    TestSupport::MessageRecorder rec;
    rec.answers << QMessageBox::Yes;
    QVERIFY(!DataClearPrompts::ClearSystemData(full));
    QCOMPARE(m_exits, 0);
    QCOMPARE(rec.shown.size(), 2);
    QCOMPARE(rec.shown[1].icon, QMessageBox::Critical);
    QVERIFY(rec.shown[1].text.startsWith("错误信息: "));
    QVERIFY(rec.shown[1].text.contains("refused by test"));
    QVERIFY(rec.shown[1].text.endsWith("\n错误描述: 系统初始化时发生错误，请重新启动计算机后重试！"));
    QCOMPARE(counts(), before);
    QCOMPARE(count("Ware", "nownum > 0"), stock);
    QVERIFY(!DbConnection::inTransaction());
    ExecuteSQL("DROP TRIGGER refuse_delete");

    // Once the trigger is gone, a clean business clear returns the rows of the 11 emptied tables
    // plus the rows of The and Ware, which are reset rather than deleted but still counted. The
    // qint64(0) at the front makes the sum qint64.
    QCOMPARE(DataClear::DeleteSystemData(false),
             qint64(0) + count("Expense") + count("ExpenseDetail") + count("Reservation") + count("WareInList")
                 + count("WareIn") + count("OutsaleDetail") + count("Outsale") + count("KitchenTicketLine")
                 + count("Shouyininfo") + count("WareLossList") + count("WareLoss") + count("The") + count("Ware"));
}

void TestDataClear::everyFailingStepLeavesEverything_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("steps");
    // These agree with clear's lists: 11 emptied tables plus 2 resets make 13, and adding 13
    // master-data tables plus Operator and Puissance makes 28.
    QTest::newRow("business") << false << 13;
    QTest::newRow("full") << true << 28;
}

void TestDataClear::everyFailingStepLeavesEverything()
{
    QFETCH(bool, full);
    QFETCH(int, steps);
    fill();
    TestSupport::MessageRecorder rec;
    const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults(AllTables, [&] {
        // Each run asks once, so each run queues its own Yes.
        rec.answers << QMessageBox::Yes;
        DataClearPrompts::ClearSystemData(full);
    });
    QCOMPARE(sweep.faults, steps);
    QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join(QLatin1Char('\n'))));
    // Each failure was reported; the run without a fault cleared and ended.
    QCOMPARE(rec.shown.size(), 2 * steps + 2);
    // The first run fails at its first write, and its error is the second box shown.
    QVERIFY(rec.shown[1].text.contains("injected fault at write 1"));
    QCOMPARE(m_exits, 1);
    QCOMPARE(count("Expense"), 0);
}

void TestDataClear::businessClearOfEmptyDatabaseCountsNothing()
{
    // The and Ware are emptied first because their resets count rows even when nothing is deleted.
    ExecuteSQL("DELETE FROM The");
    ExecuteSQL("DELETE FROM Ware");
    QCOMPARE(DataClear::DeleteSystemData(false), qint64(0));
}

void TestDataClear::clearPassword_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("pwAfter");
    QTest::newRow("confirmed") << "C1" << true << true << "";
    // A lower-case code is expected to clear C1's password as well.
    QTest::newRow("case ignored") << "c1" << true << true << "";
    QTest::newRow("cancelled") << "C1" << false << false << "x";
    QTest::newRow("unknown card") << "NOPE" << true << false << "x";
    // A code with a quote must still match its own row.
    QTest::newRow("quote in code") << "O'Brien" << true << true << "";
}

void TestDataClear::clearPassword()
{
    QFETCH(QString, code);
    QFETCH(bool, confirm);
    QFETCH(bool, result);
    QFETCH(QString, pwAfter);
    insertRow("Member", {{"MemberCode", "C1"}, {"pw", "x"}});
    insertRow("Member", {{"MemberCode", "C2"}, {"pw", "y"}});
    insertRow("Member", {{"MemberCode", "O'Brien"}, {"pw", "x"}});
    TestSupport::MessageRecorder rec;
    rec.answers << (confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    QCOMPARE(DataClearPrompts::ClearPassword(code), result);
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown[0].text, QString("您真打算消除此会员的密码吗？"));
    QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
    QCOMPARE(rec.shown[0].defaultButton, QMessageBox::Cancel);
    QCOMPARE(rec.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // For the unknown card, C1's password must still be "x".
    const QString target = code == "NOPE" ? "C1" : code;
    QCOMPARE(queryValue("SELECT pw FROM Member WHERE MemberCode = ?", {target}), pwAfter);
    // C2 is never touched, whatever the row.
    QCOMPARE(queryValue("SELECT pw FROM Member WHERE MemberCode = 'C2'"), QString("y"));
}

QEL_TEST_MAIN(TestDataClear)
#include "tst_dataclear.moc"
