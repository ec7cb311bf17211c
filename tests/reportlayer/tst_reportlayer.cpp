/*
 * Exercises the report layer from end to end: value formatting, layout parsing, label lookup by
 * section, printing to PDF files, paging, copy counts, printer choice, CUPS queue refusal texts
 * and preview. Before each test, init makes a fresh temporary folder and points PRINT_TO_PDF_DIR
 * at it, so printing writes PDF files there. It also collects every ReportJob into m_jobs through
 * the job observer and fakes the installed printers and the receipt printer. cleanup undoes these
 * hooks. initTestCase points CUPS_SERVER at a socket that does not exist, so the machine's own
 * printers stay out. Tests then read the PDFs back with pdfinfo and pdfText and compare text, page
 * counts, metadata and the recorded jobs.
 */
#include "AppState.h"
#include "CupsQueue.h"
#include "DbAccess.h"
#include "DbError.h"
#include "Failure.h"
#include "Money.h"
#include "Printers.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportError.h"
#include "ReportFormat.h"
#include "ReportPreview.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the path of a layout JSON under the source tree's tests/reportlayer folder; the file's
// existence is not checked, which missingLayoutFile relies on.
QString layoutFile(const QString &name)
{
    return TestSupport::sourceDir() + QStringLiteral("/tests/reportlayer/") + name;
}

using TestSupport::pdfText;
using TestSupport::runTool;
using TestSupport::squeezed;

// Reads the page count from pdfinfo's "Pages:" line; returns -1 when no such line is found, so a
// compare against a real count fails rather than matching 0.
int pdfPages(const QString &file)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The field name goes into the pattern unescaped, so it must be a plain word such as Title or
// Creator. Since "." stops at a newline, the capture is the rest of that one line, trimmed; the
// result is empty when the field is absent.
QString pdfInfoField(const QString &file, const QString &field)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    const auto m = QRegularExpression(field + QStringLiteral(":\\s+(.*)")).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Three lines of a consumption batch, Chinese names, one long enough to wrap.
ReportData threeLines()
{
    // These column names are the fields the receipt layout's text boxes read;
    // missingFieldIsAnError shows that dropping oughtMoney makes printing fail. The third row is
    // negative, which the yuan format prints as -￥8.00.
    ReportData data({QStringLiteral("WareName"), QStringLiteral("Num"), QStringLiteral("oughtMoney")});
    data << QVariantList{QStringLiteral("青岛啤酒"), 3.0, 24.0} << QVariantList{QStringLiteral("爆米花"), 1.5, 12.5}
         << QVariantList{QStringLiteral("特级果盘拼盘加冰"), -1.0, -8.0};
    return data;
}

ReportData manyRows(int n)
{
    ReportData data(
        {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("OpenTime"), QStringLiteral("Money")});
    for (int i = 1; i <= n; ++i)
        data << QVariantList{i, QStringLiteral("项目%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("2024-03-01 14:05:59"), 1000.0 + i + 0.5};
    return data;
}

} // namespace

// Test fixture; every slot prints into its own temporary folder and inspects the produced PDFs and
// the jobs the report layer reported.
class TestReportLayer : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before every test so pdfFiles sees only the current test's output; deleted
    // once in cleanupTestCase.
    QTemporaryDir *m_pdfDir = nullptr;
    // Lives for the whole run, so the CUPS socket path set in initTestCase stays inside an
    // existing, empty folder.
    QTemporaryDir *m_noServer = nullptr;
    // Every job announced through Report's observer, in print order; tests read printer, caption
    // and page count from it.
    QList<ReportJob> m_jobs;

    // With this variable set, printing writes a PDF named after the caption into the test folder
    // instead of sending the job to a printer.
    void usePdf() { qputenv("PRINT_TO_PDF_DIR", m_pdfDir->path().toUtf8()); }
    void noPdf() { qunsetenv("PRINT_TO_PDF_DIR"); }
    // Only *.pdf files, sorted by name, so the expected lists in the tests are compared sorted
    // too.
    QStringList pdfFiles() const
    {
        return QDir(m_pdfDir->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

private slots:
    // Runs before each test slot and resets every shared hook so no test sees another's printers
    // or jobs.
    void init()
    {
        // Deleting the previous folder removes the previous test's PDFs along with it.
        delete m_pdfDir;
        m_pdfDir = new QTemporaryDir;
        m_jobs.clear();
        Report::setJobObserver([this](const ReportJob &job) { m_jobs.append(job); });
        // Only Receipt and Kitchen1 count as installed, so a name like "Nope" is refused.
        Printers::setInstalledPrintersForTesting(QStringList{QStringLiteral("Receipt"), QStringLiteral("Kitchen1")});
        // Start-up default printer; jobPrinterByName varies it to test the fallback order.
        SystemInfo::DefaultPrinterName = QStringLiteral("Receipt");
        Printers::setReceiptPrinterReader([] { return QStringLiteral("Receipt"); });
        usePdf();
    }
    // Runs after each test slot; hooks are cleared so a later test starts without this one's
    // observer or fake printers.
    void cleanup()
    {
        // REPORTLAYER_KEEP=<folder> keeps the printed files for a look.
        const QString keep = qEnvironmentVariable("REPORTLAYER_KEEP");
        // QFile::copy does not overwrite, so a file already kept under the same name in the folder
        // stays as it was.
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            for (const QString &f : pdfFiles())
                QFile::copy(m_pdfDir->filePath(f), keep + QLatin1Char('/') + f);
        }
        Report::setJobObserver({});
        Printers::setReceiptPrinterReader({});
        // nullopt means no installed list at all, the state
        // unknownPrinterIsAcceptedWhenPrintingToPdf relies on.
        Printers::setInstalledPrintersForTesting(std::nullopt);
        noPdf();
    }
    // Runs once before every test; the environment must be set here because the printer list is
    // read the first time it is asked for.
    void initTestCase()
    {
        // Printers of this machine stay out of sight: a print server that
        // is not there and no default queue named, before Qt first asks.
        m_noServer = new QTemporaryDir;
        // The socket path is encoded in the file system's encoding; nothing listens at it, so
        // every CUPS request fails to connect.
        qputenv("CUPS_SERVER", QFile::encodeName(m_noServer->filePath(QStringLiteral("cups.sock"))));
        // PRINTER and LPDEST can name a default queue; unsetting both keeps the user's own default
        // out of the tests.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
    }
    void cleanupTestCase()
    {
        delete m_pdfDir;
        delete m_noServer;
    }

    // An empty format selects ReportFormat::plainText, any other text goes to ReportFormat::apply.
    // The rows pin the rules. 2.675 must give 2.68 although the nearest double lies just below
    // 2.675, and "0" rounds halves away from zero (2.5 to 3, -2.5 to -3). -0.001 prints without a
    // minus, the yuan sign follows the minus, and text that is not a number passes through
    // unchanged.
    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QVariant null;
        QTest::newRow("plain null") << null << QString() << QString();
        QTest::newRow("plain 12.5") << QVariant(12.5) << QString() << "12.5";
        QTest::newRow("plain 3.0") << QVariant(3.0) << QString() << "3";
        QTest::newRow("plain money") << QVariant::fromValue(Money::fromText("8")) << QString() << "8";
        QTest::newRow("plain text") << QVariant(QStringLiteral("爆米花")) << QString() << "爆米花";
        QTest::newRow("0.00 half up") << QVariant(2.675) << "0.00"
                                      << "2.68";
        QTest::newRow("0.00 whole") << QVariant(8) << "0.00"
                                    << "8.00";
        QTest::newRow("0.00 sums") << QVariant(3.5 + 2.25) << "0.00"
                                   << "5.75";
        QTest::newRow("0.00 negative") << QVariant(-12.0) << "0.00"
                                       << "-12.00";
        QTest::newRow("0.00 tiny negative") << QVariant(-0.001) << "0.00"
                                            << "0.00";
        QTest::newRow("0 half away") << QVariant(2.5) << "0"
                                     << "3";
        QTest::newRow("0 negative half away") << QVariant(-2.5) << "0"
                                              << "-3";
        QTest::newRow("0.## whole") << QVariant(5.0) << "0.##"
                                    << "5";
        QTest::newRow("0.## two") << QVariant(5.25) << "0.##"
                                  << "5.25";
        QTest::newRow("0.## rounds") << QVariant(5.125) << "0.##"
                                     << "5.13";
        QTest::newRow("yuan") << QVariant(1234.5) << "￥0.00"
                              << "￥1234.50";
        QTest::newRow("yuan negative") << QVariant(-12) << "￥0.00"
                                       << "-￥12.00";
        QTest::newRow("grouping") << QVariant(1234567.891) << "#,##0.00"
                                  << "1,234,567.89";
        QTest::newRow("percent") << QVariant(0.125) << "0.0%"
                                 << "12.5%";
        QTest::newRow("money value") << QVariant::fromValue(Money::fromText("40")) << "0.00"
                                     << "40.00";
        QTest::newRow("numeric text") << QVariant(QStringLiteral("7.5")) << "0.00"
                                      << "7.50";
        QTest::newRow("text under number") << QVariant(QStringLiteral("abc")) << "0.00"
                                           << "abc";
        // Three sections separated by ";" choose the positive, negative and zero forms: 0.0 takes
        // "-", and -3.0 takes "(0.00)" without its own minus.
        QTest::newRow("sections zero") << QVariant(0.0) << "0.00;(0.00);-"
                                       << "-";
        QTest::newRow("sections negative") << QVariant(-3.0) << "0.00;(0.00);-"
                                           << "(3.00)";
        QTest::newRow("date text") << QVariant(QStringLiteral("2024-03-01 14:05:59")) << "yyyy-MM-dd HH:mm"
                                   << "2024-03-01 14:05";
        QTest::newRow("date hh is 24h") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5))) << "MM-dd hh:mm"
                                        << "03-01 14:05";
        QTest::newRow("named fixed") << QVariant(3) << "Fixed"
                                     << "3.00";
    }
    // Data-driven check of one value against one format, with the path chosen as in formats_data.
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const QString got = format.isEmpty() ? ReportFormat::plainText(value) : ReportFormat::apply(value, format);
        QCOMPARE(got, expected);
    }

    // Every row must make ReportLayout::fromJson raise Failure::Raised.
    void badLayouts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{ nope");
        QTest::newRow("unknown section") << QByteArray(R"({"sections":{"Section9":{"height":10}}})");
        // "a" and "A" sit in different sections, so control names must be unique across the whole
        // layout and compared regardless of case.
        QTest::newRow("duplicate names") << QByteArray(
            R"({"sections":{"Section4":{"height":10,"controls":[{"type":"label","name":"a"}]},)"
            R"("Section2":{"height":10,"controls":[{"type":"label","name":"A"}]}}})");
        QTest::newRow("text box without field")
            << QByteArray(R"({"sections":{"Section1":{"height":10,"controls":[{"type":"textbox","name":"t"}]}}})");
        QTest::newRow("unknown control type")
            << QByteArray(R"({"sections":{"Section1":{"height":10,"controls":[{"type":"image","name":"i"}]}}})");
        QTest::newRow("bad alignment") << QByteArray(
            R"({"sections":{"Section1":{"height":10,"controls":[{"type":"label","name":"l","align":"up"}]}}})");
    }
    // The JSON is parsed from memory, so no layout file is needed for these cases.
    void badLayouts()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, ReportLayout::fromJson(json, QStringLiteral("x")));
    }

    // A layout file that is not there raises a failure instead of giving an empty report.
    void missingLayoutFile()
    {
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, Report::fromFile(layoutFile(QStringLiteral("none.json"))));
    }

    // Labels are addressed by section and name together; a caption set is read back unchanged.
    void labelsBySectionAndName()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setLabelCaption(QStringLiteral("Section2"), QStringLiteral("lblExpenseID"), QStringLiteral("X1"));
        QCOMPARE(report.labelCaption(QStringLiteral("Section2"), QStringLiteral("lblExpenseID")), QStringLiteral("X1"));
        // A control is found only in its own section; text boxes have no caption.
        QVERIFY_THROWS_EXCEPTION(
            Failure::Raised,
            report.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("lblExpenseID"), QString()));
        // A name that no control in the section bears is an error, not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(
            Failure::Raised, report.setLabelCaption(QStringLiteral("Section2"), QStringLiteral("lblNone"), QString()));
        QVERIFY_THROWS_EXCEPTION(
            Failure::Raised, report.setLabelCaption(QStringLiteral("Section1"), QStringLiteral("txtNum"), QString()));
        // An unknown section is an error as well.
        QVERIFY_THROWS_EXCEPTION(
            Failure::Raised, report.setLabelCaption(QStringLiteral("Section7"), QStringLiteral("Label1"), QString()));
        // Lookup ignores case (TXTNUM finds txtNum) but stays within the section.
        QVERIFY(report.hasControl(QStringLiteral("Section1"), QStringLiteral("TXTNUM")));
        QVERIFY(!report.hasControl(QStringLiteral("Section2"), QStringLiteral("txtNum")));
    }

    // Prints the sample receipt to a PDF and checks the file name, title, page count, the printed
    // texts and the recorded job.
    void receiptToPdf()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setDataSource(threeLines());
        report.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("lblCompanyName"),
                               QStringLiteral("青禾KTV旗舰店"));
        report.setLabelCaption(QStringLiteral("Section2"), QStringLiteral("lblExpenseID"),
                               QStringLiteral("20240301-140559"));
        report.setLabelCaption(QStringLiteral("Section2"), QStringLiteral("lblThisSum"), QStringLiteral("28.50"));
        // The caption becomes both the PDF's file name and its Title field.
        report.setCaption(QStringLiteral("mvr_q0B-001"));
        // An empty printer name; with PDF mode on, the output goes to the test folder.
        report.print(QString());

        QCOMPARE(pdfFiles(), QStringList{QStringLiteral("mvr_q0B-001.pdf")});
        const QString file = m_pdfDir->filePath(QStringLiteral("mvr_q0B-001.pdf"));
        QCOMPARE(pdfPages(file), 1);
        QCOMPARE(pdfInfoField(file, QStringLiteral("Title")), QStringLiteral("mvr_q0B-001"));
        const QString text = pdfText(file);
        for (const char *expected : {"青禾KTV旗舰店", "消费帐单", "20240301-140559", "28.50", "消费项目", "青岛啤酒",
                                     "爆米花", "￥24.00", "￥12.50", "-￥8.00", "谢谢惠顾"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
        // The quantity's stored format is of the general kind: plain text.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("爆米花\\s+1\\.5\\s"))), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("2.0")));
        // One print call gives exactly one job, carrying the caption and the page count.
        QCOMPARE(m_jobs.size(), 1);
        QCOMPARE(m_jobs[0].caption, QStringLiteral("mvr_q0B-001"));
        QCOMPARE(m_jobs[0].pages, 1);
    }

    // The receipt layout lengthens its page to hold all rows, so 200 lines still give a single
    // page.
    void continuousReceiptGrowsInsteadOfPaging()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        ReportData data({QStringLiteral("WareName"), QStringLiteral("Num"), QStringLiteral("oughtMoney")});
        for (int i = 1; i <= 200; ++i)
            data << QVariantList{QStringLiteral("商品%1").arg(i), 1, i};
        report.setDataSource(data);
        report.setCaption(QStringLiteral("long"));
        report.print(QString());
        const QString file = m_pdfDir->filePath(QStringLiteral("long.pdf"));
        QCOMPARE(pdfPages(file), 1);
        const QString text = pdfText(file);
        // The trailing blank keeps 商品10 or 商品100 from matching the first row.
        QVERIFY(text.contains(QStringLiteral("商品1 ")));
        QVERIFY(text.contains(QStringLiteral("商品200")));
        QVERIFY(text.contains(QStringLiteral("谢谢惠顾")));
    }

    // The A4 layout breaks pages; page header and footer repeat, report header and footer appear
    // once.
    void pagingWithHeadersAndFooters()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_a4.json")));
        report.setDataSource(manyRows(200));
        // The total is supplied by the caller as a label caption; the test does not check that the
        // layout sums it.
        report.setLabelCaption(QStringLiteral("Section5"), QStringLiteral("lblTotal"), QStringLiteral("220,100.00"));
        report.print(QString());
        // No caption was set, so the file takes the layout's own caption.
        const QString file = m_pdfDir->filePath(QStringLiteral("营业清单.pdf"));
        QVERIFY2(QFileInfo::exists(file), qPrintable(pdfFiles().join(',')));
        const int pages = pdfPages(file);
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        // The job's page count must match what the PDF really holds.
        QCOMPARE(m_jobs.value(0).pages, pages);

        // pdfText output ends each page with a form feed; dropping empty parts removes the piece
        // after the last one, so there is one string per page.
        const QStringList pageTexts = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        int rowsSeen = 0;
        for (int p = 0; p < pages; ++p) {
            const QString &t = pageTexts[p];
            // Page header and footer on every page, the report header and footer once.
            QVERIFY2(t.contains(QStringLiteral("项目名称")), qPrintable(t));
            // Compared on squeezed text: page 2 of 5 must read 第2页共5页.
            QVERIFY2(squeezed(t).contains(QStringLiteral("第%1页共%2页").arg(p + 1).arg(pages)),
                     qPrintable(t.right(300)));
            // The report header shows on the first page only and the report footer on the last
            // page only.
            QCOMPARE(t.count(QStringLiteral("营业清单")), p == 0 ? 1 : 0);
            QCOMPARE(t.contains(QStringLiteral("合计")), p == pages - 1);
            // Counting three-digit names on each page and requiring a total of 200 shows that no
            // row is lost or repeated at a page break.
            rowsSeen += t.count(QRegularExpression(QStringLiteral("项目\\d{3}")));
        }
        QCOMPARE(rowsSeen, 200);
        const QString all = pageTexts.join(QString());
        QVERIFY(all.contains(QStringLiteral("项目001")));
        QVERIFY(all.contains(QStringLiteral("2024-03-01 14:05")));
        // The layout's date format cuts the seconds: 14:05:59 prints as 14:05.
        QVERIFY(!all.contains(QStringLiteral("14:05:59")));
        QVERIFY(all.contains(QStringLiteral("1,200.50")));
        QVERIFY(all.contains(QStringLiteral("220,100.00")));
    }

    // The data lacks oughtMoney, which the layout reads. The error comes from print, not from
    // setDataSource.
    void missingFieldIsAnError()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setDataSource(ReportData({QStringLiteral("WareName"), QStringLiteral("Num")}) << QVariantList{"x", 1});
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, report.print(QString()));
    }

    // Copy counts read from the EndBillNum setting. Blank, zero and negative settings give 1, and
    // text that is not a number gives 0 (unreadable). Halves round to even: 2.5 gives 2, 3.5 gives
    // 4.
    void copies_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("copies");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("-3") << "-3" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("blank") << "  " << 1;
        // Damaged: no copy is read (the bill's print says so).
        QTest::newRow("not a number") << "abc" << 0;
        // A number followed by other text is unreadable as a whole, not read as its leading 2.
        QTest::newRow("leading number") << " 2份" << 0;
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
    }
    // Reads the setting, then prints that many copies on Kitchen1 and checks one file and one job
    // per copy.
    void copies()
    {
        QFETCH(QString, setting);
        QFETCH(int, copies);
        // value_or(0) turns an unreadable setting into 0, the row's expected count.
        const int read = int(Settings::readWhole(Settings::key(Settings::Id::EndBillNum).range, setting).value_or(0));
        QCOMPARE(read, copies);
        // Nothing is printed for an unreadable setting.
        if (copies == 0)
            return;
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setDataSource(threeLines());
        report.setCaption(QStringLiteral("H1_20240301-00001"));
        Printers::print({report, QStringLiteral("Kitchen1"), read});
        QStringList expected{QStringLiteral("H1_20240301-00001.pdf")};
        // The first copy keeps the plain name; copy n is saved as name_n.pdf, e.g. 3 copies give
        // the plain name, _2 and _3.
        for (int i = 2; i <= copies; ++i)
            expected << QStringLiteral("H1_20240301-00001_%1.pdf").arg(i);
        // Sorted to match pdfFiles, which lists by name.
        expected.sort();
        QCOMPARE(pdfFiles(), expected);
        QCOMPARE(m_jobs.size(), copies);
        for (const ReportJob &job : m_jobs)
            QCOMPARE(job.printer, QStringLiteral("Kitchen1"));
    }

    void captionToFileName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "mvr_q020240301-140559"
                               << "mvr_q020240301-140559.pdf";
        QTest::newRow("unsafe characters") << "a/b\\c:d*e?f\"g<h>i|j"
                                           << "a_b_c_d_e_f_g_h_i_j.pdf";
        QTest::newRow("chinese") << "外卖结帐单"
                                 << "外卖结帐单.pdf";
        QTest::newRow("trailing dots and blanks") << " x. "
                                                  << "x.pdf";
        QTest::newRow("empty") << ""
                               << "report.pdf";
    }
    void captionToFileName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        // reportPdfFileName returns a path inside the folder; only its last part is compared.
        QCOMPARE(QFileInfo(reportPdfFileName(m_pdfDir->path(), caption)).fileName(), file);
    }

    // A second print with the same caption adds _2 instead of overwriting the first file.
    void emptyCaptionUsesLayoutCaption()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.print(QString());
        report.print(QString());
        QCOMPARE(pdfFiles(), (QStringList{QStringLiteral("样张.pdf"), QStringLiteral("样张_2.pdf")}));
    }

    // The printer a job names is the one it prints on; nothing is switched,
    // so no job leaves its printer to the next.
    void jobPrinterByName_data()
    {
        // Resolution order shown by the rows: the job's own name with trailing blanks cut, else
        // the receipt printer setting, else the start-up default if still installed, else "" for
        // the print server's default.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("receipt"); // the setting "Printer"
        QTest::addColumn<QString>("startup");
        QTest::addColumn<QString>("printer"); // "!" + why when it fails
        // The expected text of a refusal; the leading "!" marks rows where jobPrinter must raise.
        const QString missing = QStringLiteral("!找不到打印机“Nope”，请检查打印机是否已安装。");
        QTest::newRow("named") << "Kitchen1"
                               << "Receipt"
                               << "Receipt"
                               << "Kitchen1";
        QTest::newRow("trailing blanks stripped") << "Kitchen1  "
                                                  << "Receipt"
                                                  << "Receipt"
                                                  << "Kitchen1";
        QTest::newRow("empty: the receipt printer") << ""
                                                    << "Kitchen1"
                                                    << "Receipt"
                                                    << "Kitchen1";
        QTest::newRow("blank receipt setting: the start-up default") << ""
                                                                     << "   "
                                                                     << "Receipt"
                                                                     << "Receipt";
        // The start-up default is not among the installed printers, so the choice falls through to
        // the server's default.
        QTest::newRow("start-up default gone since: the server's") << ""
                                                                   << ""
                                                                   << "Removed Printer"
                                                                   << "";
        QTest::newRow("no printer at start: the server's") << ""
                                                           << ""
                                                           << ""
                                                           << "";
        QTest::newRow("not installed") << "Nope"
                                       << "Receipt"
                                       << "Receipt" << missing;
        // A receipt setting naming a printer that is not installed fails; it does not fall back to
        // the default.
        QTest::newRow("receipt printer not installed") << ""
                                                       << "Nope"
                                                       << "Receipt" << missing;
    }
    // Resolves the printer with PDF mode off, as for real printing, and turns a failure into "!"
    // plus its text so one column holds both outcomes.
    void jobPrinterByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, receipt);
        QFETCH(QString, startup);
        QFETCH(QString, printer);
        noPdf();
        Printers::setReceiptPrinterReader([receipt] { return receipt; });
        SystemInfo::DefaultPrinterName = startup;
        QString got;
        try {
            got = Printers::jobPrinter(name);
        } catch (const Failure::Raised &e) {
            got = QLatin1Char('!') + e.failure().description();
        }
        QCOMPARE(got, printer);
        // queueRefusal must report the same reason for the same name that jobPrinter failed on.
        if (printer.startsWith(QLatin1Char('!')))
            QCOMPARE(Printers::queueRefusal(name), printer.mid(1));
    }

    // The same report printed three times; the empty name resolves to the receipt printer each
    // time and leaves no choice behind for the next job.
    void twoJobsEachOnItsPrinter()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        Printers::print({report, QStringLiteral("Kitchen1"), 1});
        Printers::print({report, QString(), 1});
        Printers::print({report, QStringLiteral("Kitchen1"), 1});
        QStringList printers;
        for (const ReportJob &job : m_jobs)
            printers << job.printer;
        QCOMPARE(printers, (QStringList{"Kitchen1", "Receipt", "Kitchen1"}));
    }

    // PDF mode with no installed list: the name is not checked, and it is written into the PDF's
    // Creator field.
    void unknownPrinterIsAcceptedWhenPrintingToPdf()
    {
        // Without a list of installed printers, PDF files take any name.
        Printers::setInstalledPrintersForTesting(std::nullopt);
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setCaption(QStringLiteral("station"));
        Printers::print({report, QStringLiteral("Bar Printer"), 1});
        QCOMPARE(m_jobs.value(0).printer, QStringLiteral("Bar Printer"));
        QCOMPARE(pdfInfoField(m_pdfDir->filePath(QStringLiteral("station.pdf")), QStringLiteral("Creator")),
                 QStringLiteral("Bar Printer"));
    }

    // A printer name no installed printer bears: the job fails naming it and
    // never prints on another printer.
    void missingPrinterFailsTheJob_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("printing") << false;
        QTest::newRow("to PDF files") << true;
    }
    // attemptPrint returns the failure as a Result instead of raising it; no job may be recorded
    // in either mode.
    void missingPrinterFailsTheJob()
    {
        QFETCH(bool, pdf);
        if (!pdf)
            noPdf();
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        const Result<void> printed = Printers::attemptPrint({report, QStringLiteral("Nope"), 1});
        QVERIFY(!printed);
        QCOMPARE(printed.failure().description(), QStringLiteral("找不到打印机“Nope”，请检查打印机是否已安装。"));
        QVERIFY(m_jobs.isEmpty());
    }

    // The job shows nothing itself: its caller tells the failure.
    void failureReachesTheCaller()
    {
        // Records any message box, so it can check that the job itself showed none.
        TestSupport::MessageRecorder rec;
        // Makes jobs on Kitchen1 fail as an unresponsive printer would.
        Report::setFailingPrintersForTesting({QStringLiteral("Kitchen1")});
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        const Result<void> printed = Printers::attemptPrint({report, QStringLiteral("Kitchen1"), 1});
        // Cleared before the checks, since a failing QVERIFY returns early and would otherwise
        // leave Kitchen1 failing for later tests.
        Report::setFailingPrintersForTesting({});
        QVERIFY(!printed);
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(printed.failure().description(), QStringLiteral("打印机“Kitchen1”没有响应。"));
        // The failure is tagged as coming from printing, not from data or layout.
        QCOMPARE(printed.failure().source(), Failure::Source::Printing);
    }

    // A job that succeeds shows no message, and an empty printer name goes to the receipt printer.
    void goodJobShowsNothing()
    {
        TestSupport::MessageRecorder boxes;
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        Printers::print({report, QString(), 1});
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(m_jobs.value(0).printer, QStringLiteral("Receipt"));
    }

    void receiptPrinterFromSettingsAndRowsFromQuery()
    {
        TestSupport::ProgramDir program;
        // Without the fake reader, receiptPrinterName reads the stored "Printer" setup value.
        Printers::setReceiptPrinterReader({});
        QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("Printer"), QStringLiteral("Kitchen1")));
        QCOMPARE(Printers::receiptPrinterName(), QStringLiteral("Kitchen1"));

        // A two-row query whose column names match the receipt layout's fields.
        RecordSet rs = DbAccess::query(QStringLiteral("select '青岛啤酒' as WareName, 2 as Num, 16.0 as oughtMoney "
                                                      "union all select '爆米花', 1, 12.5"));
        QVERIFY(rs.isValid());
        // Moves the caller's cursor to the last row, index 1, so the next check shows
        // setDataSource does not move it.
        rs.moveLast();
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        report.setDataSource(rs);
        QCOMPARE(rs.position(), 1); // the caller's cursor stays where it was
        QCOMPARE(report.dataSource().rowCount(), 2);
        report.setCaption(QStringLiteral("fromquery"));
        Printers::print({report, QString(), 1});
        QCOMPARE(m_jobs.value(0).printer, QStringLiteral("Kitchen1"));
        const QString text = pdfText(m_pdfDir->filePath(QStringLiteral("fromquery.pdf")));
        QVERIFY2(text.contains(QStringLiteral("￥16.00")) && text.contains(QStringLiteral("￥12.50")),
                 qPrintable(text));
        // Columns are found whatever their case.
        QCOMPARE(ReportData::fromRecordSet(rs).value(1, QStringLiteral("wARENAME")).toString(),
                 QStringLiteral("爆米花"));
    }

    // An address long enough to wrap must push the phone line down instead of overlapping it.
    void growingControlPushesLinesBelow()
    {
        // Report::load finds named layouts under AppPath; the cache is cleared before and after so
        // reports loaded under another path do not carry over.
        AppState::AppPath = TestSupport::sourceDir();
        Report::clearCache();
        Report ticket = Report::load(QStringLiteral("DRStartExpense"));
        const QString address = QStringLiteral("浙江省杭州市西湖区文三路一百二十号青禾大厦一楼东侧");
        ticket.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("lblAddress"), address);
        ticket.setLabelCaption(QStringLiteral("Section4"), QStringLiteral("lblPhone"), QStringLiteral("0571-1234567"));
        ticket.setCaption(QStringLiteral("grow"));
        ticket.print(QString());
        // Cleared before the checks, so a failing check does not leave this layout cached.
        Report::clearCache();
        const QString text = squeezed(pdfText(m_pdfDir->filePath(QStringLiteral("grow.pdf"))));
        // The whole address prints, and the phone line comes after it, not over it.
        QVERIFY2(text.contains(QStringLiteral("地址：浙江省")), qPrintable(text));
        // The address's last characters; the phone text must come after them in the extracted
        // text.
        const int addressEnd = text.indexOf(QStringLiteral("东侧"));
        QVERIFY2(addressEnd > 0, qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral("电话：0571-1234567")) > addressEnd, qPrintable(text));
    }

    // What a cashier reads of a queue that will not print: CUPS's plain
    // words for rejecting and stopping are left out, the reasons one can act
    // on are said in Chinese once each, a message of the venue's own stays.
    void queueRefusals_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("told");
        const QString rejecting = QStringLiteral("打印机“R”拒绝接收打印任务，请在打印服务（CUPS）中设置它接收任务。");
        const QString stopped = QStringLiteral("打印机“R”已停止，打印任务不会打印出来，请在打印服务（CUPS）中启用它。");
        QTest::newRow("ready") << true << false << "" << QStringList{} << QString();
        QTest::newRow("ready, paper low") << true << false << "" << QStringList{"media-low-report"} << QString();
        QTest::newRow("rejecting") << false << false << "Rejecting Jobs" << QStringList{} << rejecting;
        QTest::newRow("stopped") << true << true << "Paused" << QStringList{"paused"} << stopped;
        QTest::newRow("stopped, paper and cover")
            << true << true << ""
            << QStringList{"media-empty-error", "media-needed", "media-jam-warning", "cover-open-report"}
            << stopped + QStringLiteral("原因：缺纸，卡纸，机盖打开。");
        QTest::newRow("stopped by the backend")
            << true << true << "Unable to connect to printer." << QStringList{"offline-report", "com.vendor-x-error"}
            << stopped + QStringLiteral("原因：打印机离线，Unable to connect to printer。");
        QTest::newRow("rejecting and stopped")
            << false << true << "Paused" << QStringList{"paused"}
            << rejecting + QStringLiteral("它也已停止，请在打印服务（CUPS）中启用它。");
        QTest::newRow("rejecting, the venue's reason")
            << false << false << "换纸中" << QStringList{} << rejecting + QStringLiteral("原因：换纸中。");
    }
    // The queue state is built by hand, so no print server is needed to check the wording.
    void queueRefusals()
    {
        QFETCH(bool, accepting);
        QFETCH(bool, stopped);
        QFETCH(QString, message);
        QFETCH(QStringList, reasons);
        QFETCH(QString, told);
        CupsQueue::QueueState state;
        state.accepting = accepting;
        state.stopped = stopped;
        state.message = message;
        state.reasons = reasons;
        QCOMPARE(CupsQueue::refusal(QStringLiteral("R"), state), told);
    }

    // No PDF mode and no print server (here no CUPS answers): the job must
    // fail and say why, not vanish, on a named printer as on the default.
    void printingWithoutAnyPrinterFails_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("printer");
        QTest::newRow("no printer at all") << QStringList{} << QString();
        QTest::newRow("named printer") << QStringList{QStringLiteral("Kitchen1")} << QStringLiteral("Kitchen1");
    }
    // With PDF mode off and no CUPS answering, printing must raise a server error, whether the
    // printer is named or the default.
    void printingWithoutAnyPrinterFails()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, printer);
        noPdf();
        // The named row lists Kitchen1 as installed, so the failure comes from the server, not
        // from an unknown name.
        Printers::setInstalledPrintersForTesting(installed);
        // No receipt printer chosen either: the job goes to the server's default.
        Printers::setReceiptPrinterReader([] { return QString(); });
        // Confirms the CUPS_SERVER redirect from initTestCase: Qt sees no printers at all.
        QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList{});
        // No start-up default either, so nothing is left to fall back on.
        SystemInfo::DefaultPrinterName.clear();
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_receipt.json")));
        QString error;
        try {
            Printers::print({report, printer, 1});
        } catch (const Failure::Raised &e) {
            error = e.failure().description();
        }
        QCOMPARE(error, QStringLiteral("无法连接打印服务（CUPS），请检查打印服务是否已启动。"));
        QVERIFY(m_jobs.isEmpty());
    }

    // Each job has a report of its own: what one sets never reaches the next.
    void eachJobHasItsOwnReport()
    {
        AppState::AppPath = TestSupport::sourceDir();
        Report::clearCache();
        Report a = Report::load(QStringLiteral("DRStartExpense"));
        a.setLabelCaption(QStringLiteral("Section2"), QStringLiteral("lblID"), QStringLiteral("B-1"));
        const Report b = Report::load(QStringLiteral("DRStartExpense"));
        QCOMPARE(b.labelCaption(QStringLiteral("Section2"), QStringLiteral("lblID")), QString());
        // A layout name with no file behind it raises a failure.
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, Report::load(QStringLiteral("DRNoSuchReport")));
        Report::clearCache();
    }

    // Fills the opening ticket's labels and one data row, then checks that every value and the
    // layout's fixed texts print.
    void openingTicketLayout()
    {
        AppState::AppPath = TestSupport::sourceDir();
        Report::clearCache();
        Report ticket = Report::load(QStringLiteral("DRStartExpense"));
        ReportData bill({QStringLiteral("ExpenseID"), QStringLiteral("OpenTime")});
        bill << QVariantList{QStringLiteral("20240301-140559"), QStringLiteral("2024-03-01 14:05:00")};
        ticket.setDataSource(bill);
        // Pairs of section and label name, matched by index with values below.
        const QList<QPair<QString, QString>> labels{{"Section4", "lblCompanyName"},  {"Section4", "lblAddress"},
                                                    {"Section4", "lblPhone"},        {"Section2", "lblID"},
                                                    {"Section2", "lblOpenTime"},     {"Section2", "lblStartMoney"},
                                                    {"Section2", "lblOpenOperator"}, {"Section2", "lblTheCode"}};
        // The double blank in the time disappears once squeezed, so extracted spacing does not
        // decide the match.
        const QStringList values{"青禾KTV",      "人民路1号", "0571-1234567", "20240301-140559",
                                 "03-01  14:05", "50",        "张三",         "A01"};
        for (int i = 0; i < labels.size(); ++i)
            ticket.setLabelCaption(labels[i].first, labels[i].second, values[i]);
        ticket.print(QString());
        QCOMPARE(pdfFiles(), QStringList{QStringLiteral("开单单据.pdf")});
        const QString text = squeezed(pdfText(m_pdfDir->filePath(QStringLiteral("开单单据.pdf"))));
        for (const QString &v : values)
            QVERIFY2(text.contains(squeezed(v)), qPrintable(v + "\n" + text));
        // The layout's fixed captions run straight into their values once squeezed, e.g. 门票 with
        // 50 reads 门票50.
        for (const char *fixed : {"接待单据", "地址：人民路1号", "电话：0571-1234567", "欢迎光临", "单号", "开单",
                                  "门票50", "接待张三", "包厢号A01", "签字："})
            QVERIFY2(text.contains(QString::fromUtf8(fixed)), qPrintable(QString::fromUtf8(fixed) + "\n" + text));
        Report::clearCache();
    }

    // Preview must lay out pages without writing any file, even with PDF mode on.
    void previewRendersPages()
    {
        Report report = Report::fromFile(layoutFile(QStringLiteral("sample_a4.json")));
        report.setDataSource(manyRows(60));
        int shownPages = -1;
        // Replaces the modal run. It reads the page count from the dialog's preview widget, or -1
        // when none is found, and returns Rejected so the dialog closes at once.
        Dialogs::setModalHandler([&](QDialog *dialog) {
            shownPages = dialog->findChild<QPrintPreviewWidget *>()
                ? dialog->findChild<QPrintPreviewWidget *>()->pageCount()
                : -1;
            return int(QDialog::Rejected);
        });
        ReportPreview::preview(report);
        // Cleared right after preview, so later tests run their dialogs normally.
        Dialogs::setModalHandler({});
        QVERIFY2(shownPages >= 2, qPrintable(QString::number(shownPages)));
        QVERIFY(pdfFiles().isEmpty());
    }
};

QEL_TEST_MAIN(TestReportLayer)
#include "tst_reportlayer.moc"
