/*
 * Benchmarks frmOutSale::SaveData on a program folder seeded with 10 goods types and 500 goods,
 * each holding stock 100000. initTestCase must run first: it creates the folder, the operator name
 * and the settings the window reads. The test builds 21 sales of 50 lines each by selecting list
 * rows and calling AddLine, timing only SaveData into a Timings. It then checks the detail row
 * count and logs median, fastest and slowest. cleanupTestCase clears the setup values before
 * dropping the folder.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmOutSale.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

using DbAccess::ExecuteSQL;

// Reports the time the counter sale's check-out takes for a sale of 50
// lines (header, lines, stock, log row; no printing); never fails on time.
class tst_BenchOutSale : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        AppState::ThisOperatorName = QStringLiteral("收银员");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseWareHouse = true;
            s.IsUseHC = false;
        });
        SettingsStore::SaveSetupValue("PrintOutSale", "0");
        // One transaction wraps the 10 types and 500 goods, committed at the end before any window
        // reads them.
        DbConnection::Transaction tx;
        for (int t = 0; t < 10; ++t)
            TestSupport::newGoodsType(QStringLiteral("T%1").arg(t)).name(QStringLiteral("类别%1").arg(t)).make();
        // Goods i gets type T(i mod 10), price 10 + i mod 50 and a five-digit zero-padded code, so
        // W57 is in T7, costs 17 and has code 00057.
        for (int i = 0; i < 500; ++i)
            TestSupport::newGoods(QStringLiteral("W%1").arg(i))
                .name(QStringLiteral("商品%1").arg(i))
                .mnemonic(QStringLiteral("sp%1").arg(i))
                .price(10 + i % 50)
                .cost(4)
                .type(QStringLiteral("T%1").arg(i % 10))
                .code(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')))
                .stock(100000)
                .make();
        tx.commit();
    }

    void cleanupTestCase()
    {
        SystemInfo::setSetupValue({});
        m_dir.reset();
    }

    void saveFiftyLines()
    {
        frmOutSale w;
        // LoadWares fills lvwWare with the 500 goods that selectRow indexes below.
        w.LoadWares();
        w.chkPrint->setChecked(false);
        TestSupport::Timings ns;
        for (int run = 0; run < 21; ++run) {
            for (int line = 0; line < 50; ++line) {
                w.lvwWare->selectRow((run * 50 + line) % 500);
                w.txtNum->setText(QString::number(1 + line % 3));
                QVERIFY(w.AddLine());
            }
            // 100000 covers any sale here: at most 50 lines × quantity 3 × price 59 = 8850.
            w.txtFactPay->setText("100000");
            // Only SaveData is on the clock; adding the lines is not.
            QElapsedTimer timer;
            timer.start();
            QVERIFY(w.SaveData());
            ns.add(timer.nsecsElapsed());
        }
        // 21 runs × 50 lines = 1050 detail rows.
        QCOMPARE(DbAccess::queryValue("SELECT COUNT(*) FROM OutsaleDetail"), QStringLiteral("1050"));
        qInfo("counter sale of 50 lines saved: median %.2f ms, fastest %.2f ms, slowest %.2f ms (aim: under 30 ms)",
              ns.medianMs(), ns.fastestMs(), ns.slowestMs());
    }
};

QEL_TEST_MAIN(tst_BenchOutSale)
#include "tst_bench_outsale.moc"
