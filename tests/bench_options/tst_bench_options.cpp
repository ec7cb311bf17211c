/*
 * Builds a venue of 5 price plans, 10 room types, 40 employees, 300 rooms, 40 goods types, 2,000
 * goods and 49 extra operators in one transaction. It then times frmOption::ShowMe three times,
 * checking the room, goods and operator list counts after each run. Timings are only logged.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmOption.h"

#include <QElapsedTimer>
#include <QTest>

// Reports how long the options window takes to open on a venue with 300
// rooms, 2,000 goods and 50 operators (aim: under 200 ms); never fails on time.
class TestBenchOptions : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        // The operator is set before the window is ever opened.
        AppState::ThisOperatorID = QStringLiteral("ph158");
        using DbAccess::ExecuteSQL;
        DbConnection::Transaction tr;
        for (int p = 0; p < 5; ++p)
            TestSupport::newPricePlan(QStringLiteral("p%1").arg(p))
                .name(QStringLiteral("计费%1").arg(p))
                .slot(1, 0, 12, 0)
                .slot(2, 12, 24, 0)
                .make();
        for (int a = 0; a < 10; ++a)
            TestSupport::newRoomType(QStringLiteral("a%1").arg(a))
                .name(QStringLiteral("分类%1").arg(a))
                .plan(QStringLiteral("p%1").arg(a % 5))
                .make();
        for (int e = 0; e < 40; ++e)
            ExecuteSQL("insert into Employee (EmployeeID, EmployeeName, State) values (?, ?, 0)",
                       {QStringLiteral("e%1").arg(e), QStringLiteral("员工%1").arg(e)});
        // Rooms are spread round-robin over the 10 types and 40 employees: h = 57 gives type a7
        // and waiter e17.
        for (int h = 0; h < 300; ++h)
            TestSupport::newRoom(QStringLiteral("h%1").arg(h))
                .code(QStringLiteral("A%1").arg(h, 3, 10, QLatin1Char('0')))
                .type(QStringLiteral("a%1").arg(h % 10))
                .waiter(QStringLiteral("e%1").arg(h % 40))
                .description(QStringLiteral("备注"))
                .make();
        for (int t = 0; t < 40; ++t)
            TestSupport::newGoodsType(QStringLiteral("t%1").arg(t))
                .name(QStringLiteral("类别%1").arg(t))
                .discounted(t % 2 == 1)
                .make();
        // Prices run from 0.5 to 96.5 and stock from 0 to 49, with goods spread round-robin over
        // the 40 types.
        for (int w = 0; w < 2000; ++w)
            TestSupport::newGoods(QStringLiteral("w%1").arg(w))
                .name(QStringLiteral("商品%1").arg(w))
                .unit(QStringLiteral("瓶"))
                .mnemonic(QStringLiteral("sp%1").arg(w))
                .price((w % 97) + 0.5)
                .stock(w % 50)
                .commission(1)
                .type(QStringLiteral("t%1").arg(w % 40))
                .make();
        // 49 operators are inserted here; the 50 checked below include one that was not inserted
        // here.
        for (int o = 0; o < 49; ++o)
            ExecuteSQL(
                "insert into Operator (OperatorID, operatorname, LoginName) values (?, ?, ?)",
                {QStringLiteral("o%1").arg(o), QStringLiteral("操作员%1").arg(o), QStringLiteral("op%1").arg(o)});
        tr.commit();
    }

    void openOptions()
    {
        // Three runs, the first with cold caches. Each run's window is deleted before the next run
        // starts.
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            frmOption *w = frmOption::ShowMe(0);
            // Events are handled inside the timing, so work queued while the window opens is
            // counted.
            QCoreApplication::processEvents();
            const qint64 ms = t.elapsed();
            QCOMPARE(w->findChild<ListView *>("lvwHouse")->itemCount(), 300);
            QCOMPARE(w->findChild<ListView *>("lvwWare")->itemCount(), 2000);
            QCOMPARE(w->findChild<ListView *>("lvwOperator")->itemCount(), 50);
            qInfo("open options window (300 rooms, 2,000 goods, 50 operators), run %d: %lld ms  (aim 200 ms)", run + 1,
                  static_cast<long long>(ms));
            delete w;
        }
    }
};

QEL_TEST_MAIN(TestBenchOptions)
#include "tst_bench_options.moc"
