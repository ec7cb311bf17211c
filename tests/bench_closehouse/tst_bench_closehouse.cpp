#include "AppState.h"
#include "DbAccess.h"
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
using DbAccess::InsertRow;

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
        TestSupport::ProgramDir dir;
        InsertRow("PayLevel",
                  {{"PayLevelID", "P1"},
                   {"PayLevelName", "计时"},
                   {"payType", 1},
                   {"start1", 0},
                   {"end1", 24},
                   {"Price1", 60},
                   {"Unit", 60}});
        InsertRow("TheAssort", {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
        InsertRow("The", {{"theid", "R1"}, {"theCode", "101"}, {"AssortID", "A1"}, {"State", 1}, {"ExpenseID", "E1"}});
        const QString opened = toDbText(QDateTime::currentDateTime().addSecs(-3 * 3600));
        InsertRow("Expense",
                  {{"ExpenseID", "E1"},
                   {"theid", "R1"},
                   {"State", 1},
                   {"OpenTime", opened},
                   {"PayLevelID", "P1"},
                   {"payLevelType", 1}});
        {
            DbAccess::Transaction t;
            for (int w = 0; w < 50; ++w)
                InsertRow("Ware",
                          {{"WareID", QString("W%1").arg(w)},
                           {"WareName", QString("商品%1").arg(w)},
                           {"Price", 10 + w},
                           {"ProcurePrice", 4}});
            for (int i = 0; i < 500; ++i)
                InsertRow("ExpenseDetail",
                          {{"DetailID", QString("D%1").arg(i, 4, 10, QChar('0'))},
                           {"ExpenseID", "E1"},
                           {"wareID", QString("W%1").arg(i % 50)},
                           {"num", 1},
                           {"Price", 10 + i % 50},
                           {"ExpenseMoney", 10 + i % 50},
                           {"oughtMoney", 10 + i % 50},
                           {"Income", 6 + i % 50},
                           {"ExpenseTime", opened}});
            t.commit();
        }
        AppState::ThisOperatorID = "ph158";
        AppState::ThisOperatorName = "收银甲";
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 10; });

        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        QElapsedTimer clock;
        driver.on("frmCloseHouse", [&](QDialog *d) {
            opens.add(clock.nsecsElapsed());
            auto *w = static_cast<frmCloseHouse *>(d);
            w->chkPrint->setChecked(false);
            w->findChild<QLineEdit *>("txtFactPay")->setText("100000");
            clock.restart();
            w->OKButton->click();
            saves.add(clock.nsecsElapsed());
        });
        clock.start();
        frmCloseHouse w;
        QVERIFY(w.Edit("E1"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }
    qDebug().noquote() << QString("checkout of a 500-line bill: opening median %1 ms (best %2 ms), "
                                  "save without printing median %3 ms (best %4 ms)")
                              .arg(opens.medianMs(), 0, 'f', 1)
                              .arg(opens.fastestMs(), 0, 'f', 1)
                              .arg(saves.medianMs(), 0, 'f', 1)
                              .arg(saves.fastestMs(), 0, 'f', 1);
}

QEL_TEST_MAIN(tst_BenchCloseHouse)
#include "tst_bench_closehouse.moc"
