/*
 * Times the print of one room bill with 200 goods lines through mdThisPrint::PrintExpense to a PDF
 * file. The test first builds a program folder, a temporary PDF folder passed through
 * PRINT_TO_PDF_DIR, a message-box recorder and the venue and printer settings. It then writes one
 * room, one bill and 200 goods with one line each. A report-job observer collects every print job.
 * After one cold print and 15 timed prints, it checks that no message box appeared, that 16 jobs
 * were seen, the last being DREndExpense, and that the last PDF's text names every goods line.
 */
#include "DbConnection.h"
#include "DocFixture.h"

#include "Bills.h"
#include "Printers.h"
#include "Report.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "mdThisPrint.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace DocFixture;

// Reports the time to print a 200-line room bill to a PDF file, from the
// bill's rows in the database to the written file; never fails on time.
class tst_BenchDocuments : public QObject
{
    Q_OBJECT
private slots:
    void finalBill200Lines();
};

void tst_BenchDocuments::finalBill200Lines()
{
    TestSupport::ProgramDir program;
    QTemporaryDir pdf;
    // Set before any print runs and unset at the end, so the temporary folder is only in effect
    // for this test.
    qputenv("PRINT_TO_PDF_DIR", pdf.path().toUtf8());
    TestSupport::MessageRecorder boxes;
    SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV旗舰店");
    SystemInfo::DefaultPrinterName = QStringLiteral("Office");
    SettingsStore::SaveSetupValue(QStringLiteral("Printer"), QStringLiteral("Receipt"));
    SettingsStore::SaveSetupValue(QStringLiteral("EndBillNum"), QStringLiteral("1"));

    room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("大包"), QString());
    const QDateTime open(QDate(2024, 3, 1), QTime(20, 0));
    bill(QStringLiteral("B1"), QStringLiteral("R1"), open, QStringLiteral("小王"),
         {{"State", 0},
          {"CloseTime", dbTime(open.addSecs(3 * 3600))},
          {"CloseOperator", QStringLiteral("赵会计")},
          {"theMoney", 360},
          {"oughtMoney", 5000},
          {"NoMoney", 0},
          {"factpay", 5000}});
    wareType(QStringLiteral("T"), 0);
    {
        DbConnection::Transaction tx;
        // Each pass writes one goods item and one bill line. The quantity i % 7 + 1 cycles from 1
        // to 7: i = 6 gives 7 and i = 7 gives 1. Line times fall one second apart after the open
        // time, so they follow the order of i.
        for (int i = 1; i <= 200; ++i) {
            const QString w = QStringLiteral("W%1").arg(i);
            ware(w, QStringLiteral("商品%1 青岛纯生啤酒").arg(i), QStringLiteral("T"));
            line(false, "B1", "X", "A01", open.addSecs(i), {QStringLiteral("D%1").arg(i), w, double(i % 7 + 1), 12.5});
        }
        tx.commit();
    }
    // The bill is read once, outside every timing, so the timed runs measure only the print.
    const std::optional<Bills::BillRow> b = Bills::findBill(QStringLiteral("B1"));

    QList<ReportJob> jobs;
    // The observer appends every job into jobs by reference. The cold print plus the 15 timed runs
    // gives the 16 jobs compared below.
    Report::setJobObserver([&jobs](const ReportJob &job) { jobs.append(job); });
    QElapsedTimer cold;
    cold.start();
    QVERIFY(!mdThisPrint::PrintExpense(b, true).failed());
    qInfo("first room bill of the run (layout read, fonts loaded): %.1f ms", cold.nsecsElapsed() / 1e6);

    bool printed = true;
    const TestSupport::Timings times = TestSupport::timeRuns(
        15, [&] { printed = !mdThisPrint::PrintExpense(b, true).failed() && printed; });
    QVERIFY(printed);
    qInfo("200-line room bill to PDF (query, labels, render): median %.1f ms, fastest %.1f ms, slowest %.1f ms "
          "(aim: under 100 ms)",
          times.medianMs(), times.fastestMs(), times.slowestMs());
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(jobs.size(), 16);
    QCOMPARE(jobs.last().report, QStringLiteral("DREndExpense"));
    const QString text = pdfText(jobs.last().pdfFile);
    if (!qEnvironmentVariableIsEmpty("BENCH_SHOW"))
        qInfo("%s", qPrintable(text.left(3000)));
    // The text is counted after squeezing it, and 200 matches means each of the 200 lines reached
    // the PDF.
    QCOMPARE(squeezed(text).count(QStringLiteral("生啤酒")), 200); // each name wraps once
    // Cleared before jobs goes out of scope, since the observer still holds a reference to it.
    Report::setJobObserver({});
    qunsetenv("PRINT_TO_PDF_DIR");
}

QEL_TEST_MAIN(tst_BenchDocuments)
#include "tst_bench_documents.moc"
