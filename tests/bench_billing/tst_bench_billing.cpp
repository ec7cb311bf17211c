/*
 * Times the charge of one open bill in a database that holds many bill lines, and only reports the
 * figures. initTestCase builds a shared program directory with a price plan, a room, goods and
 * bill E1, plus 10,000 lines spread over 20 bills. Both timing slots charge E1 up to the same end
 * time: one with a hand-written loop, one under QBENCHMARK. cleanupTestCase then drops the
 * directory.
 */
#include "Bills.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Money.h"
#include "RowBuilders.h"
#include "ShownCharge.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

using DbAccess::ExecuteSQL;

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
    // Owns the program directory for the whole test case, so the data built in initTestCase stays
    // in place for both timing slots until cleanupTestCase resets it.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void BenchBilling::initTestCase()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    using namespace TestSupport;
    newPricePlan("P1")
        .unit(30)
        .wholeUnitsAfter(5)
        .freeMinutes(10)
        .slot(1, 8, 18, 60)
        .slotMinimum(1, 100)
        .slot(2, 18, 24, 90)
        .slot(3, 0, 8, 40)
        .make();
    newRoomType("A1").name("小包").plan("P1").make();
    newRoom("R1").code("101").type("A1").inUse("E1").make();
    newGoods("W1").name("啤酒").price(10).cost(4).make();
    newBill("E1").room("R1").openedAt(QDateTime(QDate(2024, 5, 1), QTime(17, 10))).plan("P1", 1).useMinimum().make();
    // Other bills' lines around it, as in a database that has run for a while.
    DbConnection::Transaction t;
    for (int bill = 0; bill < 20; ++bill)
        for (int i = 0; i < 500; ++i) {
            auto line = newBillLine(bill == 0 ? QString("E1") : QString("X%1").arg(bill), "W1",
                                    QString("D%1-%2").arg(bill).arg(i));
            if (i % 7 == 0)
                line.free();
            line.goods(1 + i % 3, 10.5)
                .income(6.5 * (1 + i % 3))
                .deleted(i % 50 == 0)
                .at(QDateTime(QDate(2024, 5, 1), QTime(18, 0)))
                .make();
        }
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
    // The untimed first call also checks that goods and room charge are both positive, so the loop
    // measures a real result rather than an empty bill.
    QVERIFY(ware > Money());
    QVERIFY(charge && *charge > Money());

    const int runs = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        TestSupport::chargeShowingNotes("E1", end, ware, charge);
    // Average per call in milliseconds: for example, 300,000,000 ns over 200 runs gives 1.5 ms.
    const double ms = timer.nsecsElapsed() / 1e6 / runs;
    qInfo("Charge, bill of 500 lines: %.3f ms per call (aim: under 2 ms)", ms);
}

void BenchBilling::getByIDCurrency500LinesQBenchmark()
{
    const QDateTime end(QDate(2024, 5, 2), QTime(1, 35));
    Money ware;
    std::optional<Money> charge;
    // QBENCHMARK chooses its own repeat count and prints its own figure. Unlike the slot above,
    // there is no separate first call here.
    QBENCHMARK
    {
        TestSupport::chargeShowingNotes("E1", end, ware, charge);
    }
}

QEL_TEST_MAIN(BenchBilling)
#include "tst_bench_billing.moc"
