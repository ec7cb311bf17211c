#include "Bills.h"
#include "DbAccess.h"
#include "ShownCharge.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::InsertRow;

// The room board refreshes every few seconds and checkout recomputes on every
// change of its end time, so the charge of a large open bill must stay cheap.
// Reports only; never fails on time.
class BenchBilling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void getByIDCurrency500Lines();
    void getByIDCurrency500LinesQBenchmark();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void BenchBilling::initTestCase()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    InsertRow("PayLevel",
              {{"PayLevelID", "P1"},
               {"Unit", 30},
               {"NotOne", 1},
               {"PrivilegeTime", 10},
               {"AfterTime", 5},
               {"start1", 8},
               {"end1", 18},
               {"Price1", 60},
               {"MinMoney1", 100},
               {"start2", 18},
               {"end2", 24},
               {"Price2", 90},
               {"start3", 0},
               {"end3", 8},
               {"Price3", 40}});
    InsertRow("TheAssort", {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
    InsertRow("The", {{"theid", "R1"}, {"theCode", "101"}, {"AssortID", "A1"}, {"State", 1}, {"ExpenseID", "E1"}});
    InsertRow("Ware", {{"WareID", "W1"}, {"WareName", "啤酒"}, {"Price", 10}, {"ProcurePrice", 4}});
    InsertRow("Expense",
              {{"ExpenseID", "E1"},
               {"theid", "R1"},
               {"OpenTime", "2024-05-01 17:10:00"},
               {"State", 1},
               {"PayLevelID", "P1"},
               {"payLevelType", 1},
               {"IsUseMinMoney", 1}});
    // Other bills' lines around it, as in a database that has run for a while.
    DbAccess::Transaction t;
    for (int bill = 0; bill < 20; ++bill)
        for (int i = 0; i < 500; ++i)
            InsertRow("ExpenseDetail",
                      {{"DetailID", QString("D%1-%2").arg(bill).arg(i)},
                       {"ExpenseID", bill == 0 ? QString("E1") : QString("X%1").arg(bill)},
                       {"wareID", "W1"},
                       {"num", 1 + i % 3},
                       {"Price", 10.5},
                       {"oughtMoney", (i % 7 == 0) ? 0.0 : 10.5 * (1 + i % 3)},
                       {"Income", 6.5 * (1 + i % 3)},
                       {"isFree", i % 7 == 0 ? 1 : 0},
                       {"isDel", i % 50 == 0 ? 1 : 0},
                       {"ExpenseTime", "2024-05-01 18:00:00"}});
    t.commit();
}

void BenchBilling::cleanupTestCase()
{
    m_dir.reset();
}

void BenchBilling::getByIDCurrency500Lines()
{
    const QDateTime end(QDate(2024, 5, 2), QTime(1, 35));
    Money ware;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes("E1", end, ware, charge); // warm the cache
    QVERIFY(ware > Money());
    QVERIFY(charge && *charge > Money());

    const int runs = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        TestSupport::chargeShowingNotes("E1", end, ware, charge);
    const double ms = timer.nsecsElapsed() / 1e6 / runs;
    qInfo("Charge, bill of 500 lines: %.3f ms per call (aim: under 2 ms)", ms);
}

void BenchBilling::getByIDCurrency500LinesQBenchmark()
{
    const QDateTime end(QDate(2024, 5, 2), QTime(1, 35));
    Money ware;
    std::optional<Money> charge;
    QBENCHMARK
    {
        TestSupport::chargeShowingNotes("E1", end, ware, charge);
    }
}

QEL_TEST_MAIN(BenchBilling)
#include "tst_bench_billing.moc"
