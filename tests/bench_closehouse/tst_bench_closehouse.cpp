/*
 * Measures checkout of a 500-line bill over five runs, each on a fresh program directory with a
 * one-slot timed plan, 50 goods and bill E1 opened three hours before now. When frmCloseHouse
 * shows itself, a ModalDriver handler records the time so far as opening. It then turns printing
 * off, enters a payment, clicks OK and records the save time. The slot fails only if Edit fails or
 * a message is shown.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "RowBuilders.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmCloseHouse.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using DbAccess::ExecuteSQL;

// Figures of checkout on a bill of 500 lines: opening the window (bill,
// room charge, lines, goods cost) and the save without printing.
class tst_BenchCloseHouse : public QObject
{
    Q_OBJECT
private slots:
    void checkoutOf500Lines();
};

void tst_BenchCloseHouse::checkoutOf500Lines()
{
    const int runs = 5;
    TestSupport::Timings opens;
    TestSupport::Timings saves;
    for (int run = 0; run < runs; ++run) {
        // A new directory each run means every checkout starts from the open bill, not from one
        // closed by the previous run.
        TestSupport::ProgramDir dir;
        using namespace TestSupport;
        newPricePlan("P1").name("计时").byTime().slot(1, 0, 24, 60).unit(60).make();
        newRoomType("A1").name("小包").plan("P1").make();
        newRoom("R1").code("101").type("A1").inUse("E1").make();
        const QDateTime opened = QDateTime::currentDateTime().addSecs(-3 * 3600);
        newBill("E1").room("R1").openedAt(opened).plan("P1", 1).make();
        {
            DbConnection::Transaction t;
            for (int w = 0; w < 50; ++w)
                newGoods(QString("W%1").arg(w)).name(QString("商品%1").arg(w)).price(10 + w).cost(4).make();
            for (int i = 0; i < 500; ++i)
                newBillLine("E1", QString("W%1").arg(i % 50), QString("D%1").arg(i, 4, 10, QChar('0')))
                    .goods(1, 10 + i % 50)
                    .income(6 + i % 50)
                    .at(opened)
                    .make();
            t.commit();
        }
        AppState::ThisOperatorID = "ph158";
        AppState::ThisOperatorName = "收银甲";
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 10; });

        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        QElapsedTimer clock;
        // The handler runs while the dialog is modal. Its first reading therefore covers
        // construction, Edit loading the bill, and the dialog appearing.
        driver.on("frmCloseHouse", [&](QDialog *d) {
            opens.add(clock.nsecsElapsed());
            auto *w = static_cast<frmCloseHouse *>(d);
            w->chkPrint->setChecked(false);
            w->findChild<QLineEdit *>("txtFactPay")->setText("100000");
            // Restarting here keeps the setup of the checkbox and payment out of the save time,
            // which then covers only the OK click.
            clock.restart();
            w->OKButton->click();
            saves.add(clock.nsecsElapsed());
        });
        clock.start();
        frmCloseHouse w;
        QVERIFY(w.Edit("E1"));
        // Any message recorded during checkout fails the run, with the texts joined by '|' as the
        // reason.
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }
    // Each figure is taken over the five runs and printed with one decimal.
    qDebug().noquote() << QString("checkout of a 500-line bill: opening median %1 ms (best %2 ms), "
                                  "save without printing median %3 ms (best %4 ms)")
                              .arg(opens.medianMs(), 0, 'f', 1)
                              .arg(opens.fastestMs(), 0, 'f', 1)
                              .arg(saves.medianMs(), 0, 'f', 1)
                              .arg(saves.fastestMs(), 0, 'f', 1);
}

QEL_TEST_MAIN(tst_BenchCloseHouse)
#include "tst_bench_closehouse.moc"
