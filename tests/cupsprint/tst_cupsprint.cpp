#include "DocFixture.h"

#include "Bills.h"
#include "PrinterSwitch.h"
#include "Report.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "mdThisPrint.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace DocFixture;

// A room bill printed by name on a real CUPS queue (cups-pdf, made by
// scripts/cups-setup.sh) comes out as a PDF file holding the bill. Skips
// where the scheduler or the queue is missing; every wait is bounded.
class TestCupsPrint : public QObject
{
    Q_OBJECT

private:
    QString m_queue = qEnvironmentVariable("QEL_CUPS_QUEUE", QStringLiteral("QelPDF"));

    // cups-pdf's output folders: its "Out" setting for the job's owner and
    // the folder of anonymous jobs.
    static QStringList outputDirs()
    {
        QStringList dirs;
        QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
        if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QString &raw : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'))) {
                const QString l = raw.trimmed();
                if (l.startsWith(QLatin1String("Out ")) || l.startsWith(QLatin1String("AnonDirName "))) {
                    QString dir = l.section(QLatin1Char(' '), 1).trimmed();
                    dir.replace(QLatin1String("${HOME}"), QDir::homePath());
                    dir.replace(QLatin1String("${USER}"), qEnvironmentVariable("USER", QStringLiteral("root")));
                    dirs << dir;
                }
            }
        }
        dirs << QDir::homePath() + QStringLiteral("/PDF") << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
        dirs.removeDuplicates();
        return dirs;
    }
    static QSet<QString> pdfsIn(const QStringList &dirs)
    {
        QSet<QString> out;
        for (const QString &d : dirs)
            for (const QString &f : QDir(d).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                out.insert(QDir(d).filePath(f));
        return out;
    }

    // First page as a grey picture at 100 dpi (pdftoppm).
    static QImage raster(const QString &pdf, const QString &stem)
    {
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), pdf, stem});
        return QImage(stem + QStringLiteral(".png"));
    }

    static bool inked(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }
    static int inkCount(const QImage &img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += inked(img, x, y);
        return n;
    }
    static int unmatchedInk(const QImage &a, const QImage &b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (!inked(a, x, y))
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int bx = x + dx, by = y + dy;
                        near = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() && inked(b, bx, by);
                    }
                n += !near;
            }
        }
        return n;
    }

private slots:
    // Without the scheduler or the queue nothing here can run: a skip in
    // initTestCase is what CTest reports as a skipped test.
    void initTestCase()
    {
        const QString state = runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")});
        if (!state.contains(QStringLiteral("scheduler is running")))
            QSKIP("CUPS scheduler not running (scripts/cups-setup.sh starts it)");
        if (!QPrinterInfo::availablePrinterNames().contains(m_queue))
            QSKIP(qPrintable(QStringLiteral("print queue %1 missing (scripts/cups-setup.sh adds it)").arg(m_queue)));
    }

    void roomBillOnACupsPdfQueue()
    {
        qunsetenv("PRINT_TO_PDF_DIR");
        TestSupport::ProgramDir program;
        TestSupport::MessageRecorder boxes;
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV旗舰店");
        SystemInfo::DefaultPrinterName = QPrinterInfo::defaultPrinterName();
        PrinterSwitch::RestorePrinter();
        SettingsStore::SaveSetupValue(QStringLiteral("Printer"), m_queue);
        room(QStringLiteral("R1"), QStringLiteral("A08"), QStringLiteral("豪包"), QString());
        const QDateTime open(QDate(2024, 3, 1), QTime(20, 0));
        const QString billID = QStringLiteral("CUPS-%1").arg(QDateTime::currentMSecsSinceEpoch());
        bill(billID, QStringLiteral("R1"), open, QString(),
             {{"State", 0},
              {"CloseTime", dbTime(open.addSecs(7200))},
              {"CloseOperator", QStringLiteral("赵会计")},
              {"theMoney", 200},
              {"oughtMoney", 236},
              {"NoMoney", 6},
              {"factpay", 230}});
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("爆米花"), QStringLiteral("T"));
        line(false, billID, "X1", "A08", open, {"D1", "W1", 3, 12});

        const QStringList dirs = outputDirs();
        const QSet<QString> before = pdfsIn(dirs);
        QList<ReportJob> jobs;
        Report::setJobObserver([&jobs](const ReportJob &job) { jobs.append(job); });
        const mdThisPrint::PrintResult printed = mdThisPrint::PrintExpense(Bills::findBill(billID), true);
        Report::setJobObserver({});
        QVERIFY2(!printed.failed(), qPrintable(printed.error));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].printer, m_queue);
        QVERIFY(jobs[0].pdfFile.isEmpty());
        QCOMPARE(PrinterSwitch::currentPrinterName(), SystemInfo::DefaultPrinterName.trimmed());

        // cups-pdf names the file after the job ("结帐单", its UTF-8 bytes in
        // octal) and writes it a moment after the job is queued.
        QStringList octal;
        for (const char c : QStringLiteral("结帐单").toUtf8())
            octal << QString::number(uchar(c), 8);
        const QString titleMark = octal.join(QLatin1Char('_'));
        QString found;
        QDeadlineTimer deadline(60000);
        while (found.isEmpty() && !deadline.hasExpired()) {
            for (const QString &f : pdfsIn(dirs) - before) {
                if (QFileInfo(f).fileName().contains(titleMark)
                    && runTool(QStringLiteral("pdfinfo"), {f}).contains(QStringLiteral("Pages:")))
                    found = f;
            }
            if (found.isEmpty())
                QThread::msleep(250);
        }
        QVERIFY2(!found.isEmpty(),
                 qPrintable(QStringLiteral("no PDF of the bill appeared in %1 within 60 s").arg(dirs.join(", "))));
        qInfo("printed on %s: %s", qPrintable(m_queue), qPrintable(found));

        // cups-pdf re-renders the text as glyph drawings, so the file is
        // compared as a picture with the same bill printed to a PDF file.
        QTemporaryDir ref;
        qputenv("PRINT_TO_PDF_DIR", ref.path().toUtf8());
        jobs.clear();
        Report::setJobObserver([&jobs](const ReportJob &job) { jobs.append(job); });
        mdThisPrint::PrintExpense(Bills::findBill(billID), true);
        Report::setJobObserver({});
        qunsetenv("PRINT_TO_PDF_DIR");
        QCOMPARE(jobs.size(), 1);
        const QString refText = squeezed(pdfText(jobs[0].pdfFile));
        QVERIFY2(refText.contains(billID) && refText.contains(QStringLiteral("包厢费200.00")), qPrintable(refText));
        const QImage printedImage = raster(found, ref.filePath(QStringLiteral("printed")));
        const QImage expectedImage = raster(jobs[0].pdfFile, ref.filePath(QStringLiteral("expected")));
        QVERIFY(!printedImage.isNull() && !expectedImage.isNull());
        // The page length is measured with each printer's own metrics: a few
        // pixels either way.
        QCOMPARE(printedImage.width(), expectedImage.width());
        QVERIFY(qAbs(printedImage.height() - expectedImage.height()) <= 5);
        // Ink that has no ink within a pixel in the other picture counts
        // as a difference (the two printers place glyphs a pixel apart).
        const int inkedExpected = inkCount(expectedImage);
        const int missing = unmatchedInk(expectedImage, printedImage);
        const int extra = unmatchedInk(printedImage, expectedImage);
        qInfo("inked pixels %d; missing on the printed page %d, extra %d", inkedExpected, missing, extra);
        QVERIFY(inkedExpected > 500);
        QVERIFY2(missing < inkedExpected / 100 && extra < inkedExpected / 100,
                 "the printed bill does not look like the bill");
        QFile::remove(found);
    }
};

QEL_TEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
