/*
 * Seeds 40 goods types and 2,000 goods in one transaction, plus room t1 in use by bill E1, then
 * times two things. fillGoods repeats frmExpenseDetail::LoadWares 20 times after one untimed fill,
 * then checks the list and the type tree. addLine calls Bills::AddLine 200 times on E1, carrying
 * each returned batch code into the next line, then checks the detail count and one stock figure.
 * Both print median, fastest and slowest through report(). addLine relies on the rows initTestCase
 * committed.
 */
#include "AppState.h"
#include "Bills.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "Money.h"
#include "NotedFailures.h"
#include "RowBuilders.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmExpenseDetail.h"
#include "frmMain.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>

using DbAccess::ExecuteSQL;

namespace {

// Median, fastest and slowest of the runs, in milliseconds.
void report(const char *what, const QVector<qint64> &ns, const char *aim)
{
    // The raw nanosecond samples go straight into Timings.
    const TestSupport::Timings t(ns);
    qInfo("%s: median %.2f ms, fastest %.2f ms, slowest %.2f ms (aim: %s)", what, t.medianMs(), t.fastestMs(),
          t.slowestMs(), aim);
}

} // namespace

// Reports the time to fill consumption entry's goods list and type tree with
// 2,000 goods in 40 types, and to add one line with its stock change; never
// fails on time.
class tst_BenchRoomRoad : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        AppState::ThisOperatorName = QStringLiteral("管理员");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
        DbConnection::Transaction tx;
        for (int t = 0; t < 40; ++t) {
            // Type codes are zero-padded to two digits, T00 to T39, matching the codes the goods
            // are given below.
            const QString type = QStringLiteral("T%1").arg(t, 2, 10, QLatin1Char('0'));
            // Every fourth type prices by an hour-slot plan.
            TestSupport::newGoodsType(type)
                .name(QStringLiteral("类别%1").arg(t))
                .discounted(t % 4 == 0)
                .station(1, t % 2 == 1)
                .make();
            // Only types 0, 4, 8 and so on get a WareLevel row, 10 in all.
            if (t % 4 == 0)
                ExecuteSQL("insert into WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, "
                           "end2, Discount2) values (?, '夜场', 0, 18, 1, 18, 24, 0.8)",
                           {type});
        }
        // Goods i goes to type i mod 40, so each type holds 50 goods; W57 is in T17 at price 17.
        for (int i = 0; i < 2000; ++i)
            TestSupport::newGoods(QStringLiteral("W%1").arg(i))
                .name(QStringLiteral("商品%1 青岛纯生").arg(i))
                .mnemonic(QStringLiteral("sp%1").arg(i))
                .price(10 + i % 50)
                .cost(4)
                .commission(1)
                .type(QStringLiteral("T%1").arg(i % 40, 2, 10, QLatin1Char('0')))
                .code(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')))
                .stock(100000)
                .make();
        TestSupport::newRoom("t1").code("A101").inUse("E1").make();
        TestSupport::newBill("E1").room("t1").openedAt(QDateTime(QDate(2024, 5, 31), QTime(18, 0))).make();
        tx.commit();
    }

    void cleanupTestCase()
    {
        SystemInfo::setSetupValue({});
        m_dir.reset();
    }

    void fillGoods()
    {
        frmExpenseDetail w;
        // This first fill is left out of the 20 timed ones.
        w.LoadWares(); // first fill: the queries prepared, the fonts measured
        QVector<qint64> ns;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            w.LoadWares();
            ns << t.nsecsElapsed();
        }
        QCOMPARE(w.lvwWare->itemCount(), 2000);
        QCOMPARE(w.tvWare->topLevelItemCount(), 40);
        report("goods list and type tree, 2,000 goods in 40 types", ns, "under 50 ms");
    }

    void addLine()
    {
        QVector<qint64> ns;
        QString batch;
        for (int i = 0; i < 200; ++i) {
            Bills::NewLine line;
            line.expenseID = QStringLiteral("E1");
            // i*7 mod 2000 picks 200 distinct goods because 7 and 2000 share no factor: i=0 gives
            // W0, i=1 gives W7, and W0 comes up only at i=0.
            line.wareID = QStringLiteral("W%1").arg(i * 7 % 2000);
            // Quantity 2 each, so W0, used once, drops from 100000 to 99998, as checked below.
            line.num = Quantity::fromWhole(2);
            line.price = Money::fromYuan(12);
            line.operatorName = QStringLiteral("管理员");
            line.time = QDateTime::currentDateTime();
            line.theCode = QStringLiteral("A101");
            // The first line passes an empty batch; each later line reuses the code the previous
            // AddLine returned.
            line.batchCode = batch;
            QElapsedTimer t;
            t.start();
            // pending() is checked against 0 after each call while reads is in scope.
            NotedFailures::Collector reads;
            const Result<Bills::AddedLine> added = Bills::AddLine(line);
            // The clock is read straight after AddLine, so the checks below are not timed.
            ns << t.nsecsElapsed();
            QVERIFY(added.ok());
            QCOMPARE(NotedFailures::pending(), 0);
            batch = added->batchCode;
        }
        QCOMPARE(DbAccess::queryValue("select count(*) from ExpenseDetail"), QStringLiteral("200"));
        QCOMPARE(DbAccess::queryValue("select nownum from Ware where WareID='W0'").toDouble(), 99998.0);
        report("one bill line with its stock change (own transaction)", ns, "under 5 ms");
    }
};

QEL_TEST_MAIN(tst_BenchRoomRoad)
#include "tst_bench_roomroad.moc"
