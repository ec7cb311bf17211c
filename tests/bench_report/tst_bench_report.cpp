/*
 * Times Report::print of a 200-line bill with PRINT_TO_PDF_DIR set to a temporary folder. The
 * layout is read from bench_bill.json under QEL_SOURCE_DIR. Each print uses the same ReportData of
 * 200 rows and twelve label captions. One first print is timed alone, then 15 runs through
 * timeRuns, then a QBENCHMARK block. The PDF files in the folder are counted between the timed
 * runs and the benchmark.
 */
#include "Printers.h"
#include "Report.h"
#include "TestMain.h"
#include "Timings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// Reports the time to print a 200-line bill to a PDF file; never fails on time.
class tst_BenchReport : public QObject
{
    Q_OBJECT
private slots:
    void bill200Lines();
};

void tst_BenchReport::bill200Lines()
{
    QTemporaryDir dir;
    qputenv("PRINT_TO_PDF_DIR", dir.path().toUtf8());
    const QString source = qEnvironmentVariable("QEL_SOURCE_DIR");
    Report bill = Report::fromFile(source + QStringLiteral("/tests/bench_report/bench_bill.json"));

    ReportData lines(
        {QStringLiteral("WareID"), QStringLiteral("warename"), QStringLiteral("num"), QStringLiteral("oughtMoney")});
    for (int i = 1; i <= 200; ++i)
        lines << QVariantList{i, QStringLiteral("商品%1 青岛纯生啤酒").arg(i), i % 7 + 1, 12.5 * (i % 7 + 1)};
    bill.setDataSource(lines);
    const QList<QPair<QString, QString>> labels{
        {"Section4", "lblCompanyName"}, {"Section4", "lblAddress"},    {"Section4", "lblPhone"},
        {"Section2", "lblTheCode"},     {"Section2", "lblID"},         {"Section2", "lblOpenTime"},
        {"Section2", "lblCloseTime"},   {"Section2", "lblExpendTime"}, {"Section2", "lblCloseOperator"},
        {"Section2", "lblOughtMoney"},  {"Section2", "lblNoMoney"},    {"Section2", "lblFactPay"}};
    // Each of the 12 labels gets the same caption text.
    for (const auto &l : labels)
        bill.setLabelCaption(l.first, l.second, QStringLiteral("青禾 0571-1234567"));

    // Warm-up: fonts are loaded once per run.
    bill.setCaption(QStringLiteral("warmup"));
    QElapsedTimer cold;
    cold.start();
    bill.print(QString());
    qInfo("first print of the run (fonts loaded): %.1f ms", cold.nsecsElapsed() / 1e6);

    int run = 0;
    const TestSupport::Timings times = TestSupport::timeRuns(15, [&] {
        // Each run gets its own caption, bill0 to bill14.
        bill.setCaption(QStringLiteral("bill%1").arg(run++));
        bill.print(QString());
    });
    qInfo("200-line bill to PDF: median %.1f ms, fastest %.1f ms, slowest %.1f ms (aim: under 100 ms)",
          times.medianMs(), times.fastestMs(), times.slowestMs());
    // 1 first print + 15 timed prints = 16 PDF files, counted before QBENCHMARK adds more.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 16);

    QBENCHMARK
    {
        bill.setCaption(QStringLiteral("bench"));
        bill.print(QString());
    }
    // Unset so code run later in the process does not pick up the temporary folder.
    qunsetenv("PRINT_TO_PDF_DIR");
}

QEL_TEST_MAIN(tst_BenchReport)
#include "tst_bench_report.moc"
