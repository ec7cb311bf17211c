#include "ConfigIni.h"
#include "DocFixture.h"
#include "Failure.h"

#include "Bills.h"
#include "Board.h"
#include "Controls.h"
#include "CupsQueue.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Dialogs.h"
#include "ListView.h"
#include "MainCommands.h"
#include "Printers.h"
#include "Report.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmExpenseDetail.h"
#include "frmOutSale.h"
#include "frmPrintHC.h"
#include "mdThisPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace DocFixture;

namespace {

const QDateTime Now(QDate(2024, 5, 31), QTime(14, 5));
const QString Rejecting = QStringLiteral("QelRejecting");
const QString Stopped = QStringLiteral("QelStopped");
const QStringList SaleTables = {"Outsale", "OutsaleDetail", "Ware"};

// What the cashier is told of each queue that will not print, worked out
// from the states scripts/cups-setup.sh gives them: QelRejecting refuses
// jobs with CUPS's own message, QelStopped is stopped with "打印机卡纸".
QString refusalOf(const QString &queue)
{
    if (queue == Rejecting)
        return QStringLiteral("打印机“QelRejecting”拒绝接收打印任务，请在打印服务（CUPS）中设置它接收任务。");
    return QStringLiteral("打印机“QelStopped”已停止，打印任务不会打印出来，请在打印服务（CUPS）中启用它。"
                          "原因：打印机卡纸。");
}

QString ticketNumber(int station, int n)
{
    return QStringLiteral("H%1_%2-%3")
        .arg(station)
        .arg(Now.date().toString("yyyyMMdd"))
        .arg(n, 5, 10, QLatin1Char('0'));
}

} // namespace

// Print jobs on real CUPS queues (cups-pdf, made by scripts/cups-setup.sh):
// a room bill comes out as a PDF file holding the bill, and a queue that
// refuses jobs or is stopped is a print that failed, told as such, with
// everything that follows a failed ticket. Skips where the scheduler or the
// queues are missing; every wait is bounded.
class TestCupsPrint : public QObject
{
    Q_OBJECT

private:
    QString m_queue = qEnvironmentVariable("QEL_CUPS_QUEUE", QStringLiteral("QelPDF"));
    std::unique_ptr<TestSupport::Board> m_board;
    QList<ReportJob> m_jobs;
    QList<ReportJob> m_allJobs; // every job of the test, for tidying up
    QSet<QString> m_pdfsBefore;
    // HOME for the run: a folder of the test's own, not the user's home in
    // the password database, where cups-pdf writes all the same.
    QTemporaryDir m_home;
    QByteArray m_realHome = qgetenv("HOME");
    std::optional<QSet<QString>> m_pdfsAtStart; // once the queues were found

    // The running user's home folder as cups-pdf finds it: from the password
    // database by the job's owner, whatever HOME says.
    static QString ownerHome()
    {
        const passwd *pw = ::getpwuid(::getuid());
        return pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    }
    static QString ownerName()
    {
        const passwd *pw = ::getpwuid(::getuid());
        return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
    }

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
                    dir.replace(QLatin1String("${HOME}"), ownerHome());
                    dir.replace(QLatin1String("${USER}"), ownerName());
                    dirs << dir;
                }
            }
        }
        dirs << ownerHome() + QStringLiteral("/PDF") << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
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

    // lpstat's answer in English, whatever the user's language.
    static QString lpstat(const QStringList &args)
    {
        return runTool(QStringLiteral("env"), QStringList{QStringLiteral("LC_ALL=C"), QStringLiteral("lpstat")} + args);
    }

    // The files cups-pdf writes for the jobs the queue took ("...-job_<id>.pdf"),
    // once CUPS is done with them; no test leaves them behind.
    QStringList outputOf(const QList<ReportJob> &jobs, int waitMs = 60000) const
    {
        QSet<QString> ids;
        for (const ReportJob &j : jobs)
            if (j.queue == m_queue && j.serverJob > 0)
                ids.insert(QStringLiteral("-job_%1.pdf").arg(j.serverJob));
        QStringList found;
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired()) {
            found.clear();
            for (const QString &f : pdfsIn(outputDirs()) - m_pdfsBefore)
                for (const QString &id : ids)
                    if (f.endsWith(id) && runTool(QStringLiteral("pdfinfo"), {f}).contains(QStringLiteral("Pages:")))
                        found << f;
            if (found.size() == ids.size())
                break;
            QThread::msleep(250);
        }
        return found;
    }
    void tidyOutput()
    {
        for (const QString &f : outputOf(m_allJobs + m_jobs, 20000))
            QFile::remove(f);
    }

    // The jobs that went to CUPS as "layout@queue", caption first; the ones
    // CUPS took carry its job id.
    QStringList taken() const
    {
        QStringList out;
        for (const ReportJob &j : m_jobs) {
            if (j.serverJob <= 0)
                return {QStringLiteral("no job id for %1@%2").arg(j.report, j.queue)};
            out << j.caption + QLatin1Char(' ') + j.report + QLatin1Char('@') + j.queue;
        }
        return out;
    }

    // The small venue on the main window, its clock stopped, kitchen
    // printing on with 啤酒 to station 1 and 果盘 to station 2, on the
    // queues named.
    bool openVenue(const QString &receipt, const QString &kitchen, const QString &bar)
    {
        m_board = std::make_unique<TestSupport::Board>(Now);
        if (!m_board->prepare())
            return false;
        TestSupport::fillVenue(Now);
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE WareType SET isBT = 1 WHERE WareTypeID = 'T2'"));
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE WareType SET isDoDiscount = 0"));
        TestSupport::signIn(QStringLiteral("admin"));
        if (!m_board->show())
            return false;
        SystemInfo::DefaultPrinterName.clear();
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) {
            s.IsUseHC = true;
            s.station(1).enabled = true;
            s.station(2).enabled = true;
            s.station(1).printer = kitchen;
            s.station(2).printer = bar;
        });
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV");
        return SettingsStore::SaveSetupValue(QStringLiteral("Printer"), receipt)
            && SettingsStore::SaveSetupValue(QStringLiteral("IsPrintThis"), QStringLiteral("1"))
            && SettingsStore::SaveSetupValue(QStringLiteral("PrintOutSale"), QStringLiteral("1"))
            && ConfigIni::write(ConfigIni::Id::IsAutoAddMode, QStringLiteral("1"));
    }

    static void queuesThatWillNotPrint()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("refusing jobs") << Rejecting;
        QTest::newRow("stopped") << Stopped;
    }

    // 果盘 and 啤酒 added to the open bill E1 as a cashier does, then the
    // window closed, which prints the batch.
    void closeBatchOfFruitAndBeer()
    {
        TestSupport::ModalDriver driver;
        driver.on(QStringLiteral("frmExpenseDetail"), [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            QVERIFY(w->chkPrintThis->isChecked());
            for (const char *input : {"gp 1", "pj 2"}) {
                w->txtInput->setFocus();
                QTest::keyClicks(w->txtInput, QString::fromLatin1(input));
                QTest::keyClick(w->txtInput, Qt::Key_Return);
            }
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        frmExpenseDetail::Add(QStringLiteral("E1"));
        QCOMPARE(driver.shown, QStringList{"frmExpenseDetail"});
    }

    // 啤酒 for the kitchen and 果盘 for the bar sold over the counter from
    // the toolbar's window, 现金 100, checked out with F4.
    frmOutSale *counterSaleOfBeerAndFruit() { return counterSale({QStringLiteral("pj 2"), QStringLiteral("gp 1")}); }

    frmOutSale *counterSale(const QStringList &inputs)
    {
        if (!MainCommands::runToolbarKey(QStringLiteral("OutSale")))
            return nullptr;
        frmOutSale *w = frmOutSale::instance();
        if (!w)
            return nullptr;
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w) || !w->chkPrint->isChecked())
            return nullptr;
        for (const QString &input : inputs) {
            w->txtInput->setFocus();
            QTest::keyClicks(w->txtInput, input);
            QTest::keyClick(w->txtInput, Qt::Key_Return);
        }
        w->txtFactPay->setText(QStringLiteral("100"));
        QTest::keyClick(w, Qt::Key_F4);
        return w;
    }

    // The counter sale of beer and fruit whose bar ticket fails once the
    // receipt and the kitchen's ticket are with CUPS.
    frmOutSale *counterSaleWhoseBarFailsAfterTheKitchensTicket()
    {
        Report::setJobObserver([this](const ReportJob &job) {
            m_jobs.append(job);
            m_allJobs.append(job);
            if (job.caption.startsWith(QLatin1String("H1_")))
                Report::setFailingPrintersForTesting({m_queue});
        });
        frmOutSale *w = counterSaleOfBeerAndFruit();
        Report::setFailingPrintersForTesting({});
        Report::setJobObserver([this](const ReportJob &job) {
            m_jobs.append(job);
            m_allJobs.append(job);
        });
        return w;
    }

private slots:
    // Without the scheduler or the queue nothing here can run: a skip in
    // initTestCase is what CTest reports as a skipped test.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        if (!lpstat({QStringLiteral("-r")}).contains(QStringLiteral("scheduler is running")))
            QSKIP("CUPS scheduler not running (scripts/cups-setup.sh starts it)");
        for (const QString &queue : {m_queue, Rejecting, Stopped}) {
            if (!QPrinterInfo::availablePrinterNames().contains(queue))
                QSKIP(qPrintable(QStringLiteral("print queue %1 missing (scripts/cups-setup.sh adds it)").arg(queue)));
        }
        // The two queues that will not print must be in the states the
        // expected texts are worked from; set otherwise, they are a fault.
        const QString both = Rejecting + QLatin1Char(',') + Stopped;
        const QString accepting = lpstat({QStringLiteral("-a"), both});
        const QString printers = lpstat({QStringLiteral("-p"), both});
        if (!accepting.contains(Rejecting + QStringLiteral(" not accepting"))
            || !accepting.contains(Stopped + QStringLiteral(" accepting"))
            || !printers.contains(Stopped + QStringLiteral(" disabled"))
            || !printers.contains(QStringLiteral("打印机卡纸")))
            QFAIL(qPrintable(
                QStringLiteral("queues %1 and %2 not in their test states (scripts/cups-setup.sh sets them): %3 %4")
                    .arg(Rejecting, Stopped, accepting, printers)));
        // No default from the environment: the tests name it when they need one.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        qunsetenv("PRINT_TO_PDF_DIR");
        m_pdfsAtStart = pdfsIn(outputDirs());
    }

    void cleanupTestCase()
    {
        qputenv("HOME", m_realHome);
        // Every PDF the tests printed was found and removed.
        if (!m_pdfsAtStart)
            return;
        const QStringList left = (pdfsIn(outputDirs()) - *m_pdfsAtStart).values();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    void init()
    {
        m_pdfsBefore = pdfsIn(outputDirs());
        m_jobs.clear();
        m_allJobs.clear();
        Report::setJobObserver([this](const ReportJob &job) {
            m_jobs.append(job);
            m_allJobs.append(job);
        });
    }

    void cleanup()
    {
        Report::setJobObserver({});
        Report::setFailingPrintersForTesting({});
        Dialogs::setMessageHandler({});
        m_board.reset();
        SystemInfo::setSetupValue({});
        Printers::setInstalledPrintersForTesting(std::nullopt);
        qunsetenv("LPDEST");
        tidyOutput();
    }

    void roomBillOnACupsPdfQueue()
    {
        qunsetenv("PRINT_TO_PDF_DIR");
        TestSupport::ProgramDir program;
        TestSupport::MessageRecorder boxes;
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV旗舰店");
        SystemInfo::DefaultPrinterName = QPrinterInfo::defaultPrinterName();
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
        QVERIFY2(!printed.failed(), qPrintable(printed.errorText()));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].printer, m_queue);
        QVERIFY(jobs[0].pdfFile.isEmpty());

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

    // A queue is asked before anything is painted: one that refuses jobs,
    // is stopped (CUPS would queue the job and print nothing) or is gone
    // fails the job with the reason, and nothing reaches CUPS.
    void queueThatWillNotPrintFailsTheJob_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("told");
        QTest::newRow("refusing jobs") << Rejecting << refusalOf(Rejecting);
        QTest::newRow("stopped") << Stopped << refusalOf(Stopped);
        QTest::newRow("gone since it was chosen")
            << "QelGone" << QStringLiteral("找不到打印机“QelGone”，请检查打印机是否已安装。");
    }
    void queueThatWillNotPrintFailsTheJob()
    {
        QFETCH(QString, queue);
        QFETCH(QString, told);
        TestSupport::ProgramDir program;
        // The options window chose it when it was still there.
        Printers::setInstalledPrintersForTesting(QStringList{queue});
        const QString before = runTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), Stopped});
        Report report = Report::load(QStringLiteral("DRExpenseThisHC"));
        report.setCaption(QStringLiteral("H1_x"));
        QString error;
        try {
            Printers::print({report, queue, 1});
        } catch (const Failure::Raised &e) {
            error = e.failure().description();
        }
        QCOMPARE(error, told);
        QVERIFY(m_jobs.isEmpty());
        QCOMPARE(runTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), Stopped}), before);
    }

    // The job itself is read back from CUPS: taken, it has CUPS's job id and
    // comes out; refused (a queue that stopped taking jobs after it was
    // asked, a queue that is gone), the job fails with CUPS's reason.
    void cupsAnswersTheJob_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("told");
        QTest::newRow("taken") << m_queue << QString();
        QTest::newRow("refusing jobs") << Rejecting << refusalOf(Rejecting);
        QTest::newRow("gone") << "QelGone" << QStringLiteral("找不到打印机“QelGone”，请检查打印机是否已安装。");
    }
    void cupsAnswersTheJob()
    {
        QFETCH(QString, queue);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), QStringLiteral("青禾"));
        }
        int job = 0;
        QString error;
        try {
            job = CupsQueue::submitPdf(queue, pdf, QStringLiteral("qel-answer"), QString());
        } catch (const Failure::Raised &e) {
            error = e.failure().description();
        }
        QCOMPARE(error, told);
        QCOMPARE(job > 0, told.isEmpty());
        if (job > 0) {
            ReportJob j;
            j.queue = queue;
            j.serverJob = job;
            m_jobs << j;
            QCOMPARE(outputOf(m_jobs).size(), 1);
        }
    }

    // Closing a batch of 果盘 and 啤酒 while the receipt queue will not
    // print: the box names the consumption ticket with the queue's reason,
    // and both kitchen tickets are taken by their queue.
    void consumptionTicketOnAQueueThatWillNotPrint_data() { queuesThatWillNotPrint(); }
    void consumptionTicketOnAQueueThatWillNotPrint()
    {
        QFETCH(QString, queue);
        QVERIFY(openVenue(queue, m_queue, m_queue));
        TestSupport::MessageRecorder boxes;
        closeBatchOfFruitAndBeer();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("错误信息: 消费已保存，但单据没有打印：消费单：") + refusalOf(queue)
                             + QStringLiteral("\n错误描述: 打印时发生错误！")});
        QCOMPARE(taken(),
                 (QStringList{ticketNumber(1, 1) + " DRExpenseThisHC@" + m_queue,
                              ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue}));
        QCOMPARE(outputOf(m_jobs).size(), 2);
    }

    // A kitchen queue that will not print: the consumption ticket and the
    // bar's ticket are taken, the kitchen's ticket keeps its number, the box
    // names it, and 补打后厨单据 lists it and prints it once the station has
    // a working printer.
    void kitchenTicketOnAQueueThatWillNotPrint_data() { queuesThatWillNotPrint(); }
    void kitchenTicketOnAQueueThatWillNotPrint()
    {
        QFETCH(QString, queue);
        QVERIFY(openVenue(m_queue, queue, m_queue));
        TestSupport::MessageRecorder boxes;
        closeBatchOfFruitAndBeer();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("错误信息: 消费已保存，但单据没有打印：后厨单 ") + ticketNumber(1, 1)
                             + QStringLiteral("（后厨打印机1）：") + refusalOf(queue)
                             + QStringLiteral("\n没有打印的后厨单保留了单号，可在“补打后厨单据”中补打。"
                                              "\n错误描述: 打印时发生错误！")});
        QCOMPARE(m_jobs.size(), 2);
        QCOMPARE(m_jobs[0].report, QStringLiteral("DRExpenseThis"));
        QCOMPARE(taken().last(), ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue);
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT MAX(printNo) FROM ExpenseDetail WHERE wareID = 'W1'")),
                 ticketNumber(1, 1));

        frmPrintHC *reprint = frmPrintHC::ShowMe();
        QVERIFY(reprint);
        QStringList listed = TestSupport::listColumn(reprint->lvwThis, frmPrintHC::Column::PrintNo);
        listed.sort();
        QCOMPARE(listed, (QStringList{ticketNumber(1, 1), ticketNumber(2, 1)}));
        // Reprinted on the same queue it fails again, told the same way.
        int row = -1;
        for (int i = 0; i < reprint->lvwThis->itemCount(); ++i)
            if (reprint->lvwThis->text(i, frmPrintHC::Column::PrintNo) == ticketNumber(1, 1))
                row = i;
        TestSupport::clickRow(reprint->lvwThis, row);
        boxes.clear();
        m_jobs.clear();
        QTest::mouseClick(reprint->OKButton, Qt::LeftButton);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("后厨单 ") + ticketNumber(1, 1)
                                              + QStringLiteral("（后厨打印机1）：") + refusalOf(queue)),
                 qPrintable(boxes.shown[0].text));
        QCOMPARE(taken(), QStringList{ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue});
        // The kitchen's printer set to one that works: it gets its order.
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.station(1).printer = m_queue; });
        boxes.clear();
        m_jobs.clear();
        QTest::mouseClick(reprint->OKButton, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(taken(),
                 (QStringList{ticketNumber(1, 1) + " DRExpenseThisHC@" + m_queue,
                              ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue}));
        reprint->close();
    }

    // Every queue a counter sale's documents go to is asked before anything
    // prints: one that will not print stops the sale with nothing sent to
    // CUPS, told with the document, its station and CUPS's reason, and the
    // sale waits in the window.
    void counterSaleStopsBeforeAnyTicket_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("kitchen");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("told");
        const QString bar = QStringLiteral("后厨单（后厨打印机2）：");
        const QString receiptHint = QStringLiteral("\n不打印外卖结帐单也可以结帐：取消“打印单据”后再结帐。");
        QTest::newRow("bar refusing jobs") << m_queue << m_queue << Rejecting << bar + refusalOf(Rejecting);
        QTest::newRow("kitchen stopped") << m_queue << Stopped << m_queue
                                         << QStringLiteral("后厨单（后厨打印机1）：") + refusalOf(Stopped);
        QTest::newRow("bar's queue gone since it was chosen")
            << m_queue << m_queue << "QelGone"
            << bar + QStringLiteral("找不到打印机“QelGone”，请检查打印机是否已安装。");
        QTest::newRow("receipt refusing jobs")
            << Rejecting << m_queue << m_queue << QStringLiteral("外卖结帐单：") + refusalOf(Rejecting) + receiptHint;
        QTest::newRow("receipt stopped, bar refusing jobs") << Stopped << m_queue << Rejecting
                                                            << QStringLiteral("外卖结帐单：") + refusalOf(Stopped)
                + QStringLiteral("\n") + bar + refusalOf(Rejecting) + receiptHint;
    }
    void counterSaleStopsBeforeAnyTicket()
    {
        QFETCH(QString, receipt);
        QFETCH(QString, kitchen);
        QFETCH(QString, bar);
        QFETCH(QString, told);
        QVERIFY(openVenue(receipt, kitchen, bar));
        // The options window chose QelGone when it was still there.
        Printers::setInstalledPrintersForTesting(QStringList{m_queue, Rejecting, Stopped, "QelGone"});
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &box) {
            shown << QString::number(DbConnection::inTransaction()) + box.text;
            return QMessageBox::Ok;
        });
        const TestSupport::TableSnapshot before(SaleTables);
        frmOutSale *w = counterSaleOfBeerAndFruit();
        QVERIFY(w);
        QCOMPARE(shown,
                 QStringList{QStringLiteral("0以下打印机现在不能打印，还没有打印任何单据：\n") + told
                             + QStringLiteral("\n这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。")});
        QCOMPARE(m_jobs.size(), 0);
        const TestSupport::TableSnapshot after(SaleTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QVERIFY(!w->result());
        QCOMPARE(w->lvwDetail->itemCount(), 2);
        QCOMPARE(w->txtFactPay->text(), QStringLiteral("100"));
        w->close();
    }

    // A sale of the bar's goods only: the kitchen, in use without lines of
    // the sale, is passed over and the bar's refusing queue still stops the
    // sale before the receipt.
    void barOnlySaleStopsOnTheBarsQueue()
    {
        QVERIFY(openVenue(m_queue, m_queue, Rejecting));
        QStringList shown;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &box) {
            shown << box.text;
            return QMessageBox::Ok;
        });
        frmOutSale *w = counterSale({QStringLiteral("gp 1")});
        QVERIFY(w);
        QCOMPARE(shown,
                 QStringList{QStringLiteral("以下打印机现在不能打印，还没有打印任何单据：\n后厨单（后厨打印机2）：")
                             + refusalOf(Rejecting)
                             + QStringLiteral("\n这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。")});
        QCOMPARE(m_jobs.size(), 0);
        QVERIFY(!w->result());
        w->close();
    }

    // The kitchen has its ticket when its queue stops taking jobs: the retry,
    // which prints nothing there, is not stopped by it.
    void retryIsNotStoppedByAStationThatHasItsTicket()
    {
        QVERIFY(openVenue(m_queue, m_queue, m_queue));
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = counterSaleWhoseBarFailsAfterTheKitchensTicket();
        QVERIFY(w);
        QVERIFY(!w->result());
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.station(1).printer = Rejecting; });
        m_jobs.clear();
        boxes.clear();
        boxes.answers << QMessageBox::No;
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.endsWith(QStringLiteral("要把这些单据再打印一次吗？")));
        QVERIFY(w->result());
        QCOMPARE(taken(), QStringList{ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue});
        w->close();
    }

    // The bar's queue stops taking jobs after the check, once the receipt
    // and the kitchen's ticket are with CUPS: the sale is undone, the box
    // names what went out, the kitchen's number is not given to the next
    // room batch, and the next try sends only the bar's ticket, under the
    // sale number the papers carry.
    void counterSaleWhoseBarFailsAfterTheKitchenHasIt()
    {
        QVERIFY(openVenue(m_queue, m_queue, m_queue));
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = counterSaleWhoseBarFailsAfterTheKitchensTicket();
        QVERIFY(w);
        QCOMPARE(taken(),
                 (QStringList{QStringLiteral("外卖结帐单 DROutSale@") + m_queue,
                              ticketNumber(1, 1) + " DRExpenseThisHC@" + m_queue}));
        const QString sale = Now.date().toString("yyyyMMdd") + QStringLiteral("-00001");
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("后厨单 ") + ticketNumber(2, 1)
                                              + QStringLiteral("（后厨打印机2）：打印机“") + m_queue
                                              + QStringLiteral("”没有响应。"))
                     && boxes.shown[0].text.endsWith(
                         QStringLiteral("已经打印出去的单据：\n外卖结帐单 ") + sale + QStringLiteral("\n后厨单 ")
                         + ticketNumber(1, 1)
                         + QStringLiteral("（后厨打印机1已收到这笔外卖）\n"
                                          "再次结帐时不会重复打印这些单据，除非您选择重新打印。")),
                 qPrintable(boxes.shown[0].text));
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT COUNT(*) FROM Outsale WHERE ExpenseID = ?"), {sale}),
                 QStringLiteral("0"));

        m_jobs.clear();
        boxes.clear();
        closeBatchOfFruitAndBeer();
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(m_jobs.size(), 3);
        QCOMPARE(m_jobs[1].caption, ticketNumber(1, 2));
        QCOMPARE(m_jobs[2].caption, ticketNumber(2, 1));

        m_jobs.clear();
        boxes.clear();
        boxes.answers << QMessageBox::No;
        QTest::keyClick(w, Qt::Key_F4);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.endsWith(QStringLiteral("要把这些单据再打印一次吗？")));
        QCOMPARE(taken(), QStringList{ticketNumber(2, 2) + " DRExpenseThisHC@" + m_queue});
        QVERIFY(w->result());
        QCOMPARE(w->lastSaleID(), sale);
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT group_concat(printNo, ' ') FROM "
                                                     "(SELECT printNo FROM OutsaleDetail WHERE ExpenseID = ? "
                                                     "ORDER BY printNo)"),
                                      {sale}),
                 ticketNumber(1, 1) + " " + ticketNumber(2, 2));
        w->close();
    }

    // The kitchen's beer is with CUPS, the bar's queue failed; the cashier
    // takes the beer off and checks out again: the bar's ticket goes to the
    // queue, the sale is saved without the beer, and the box says the
    // kitchen holds a ticket for it though it has nothing else in the sale.
    void counterSaleLineTakenOffAfterItsTicketWentOut()
    {
        QVERIFY(openVenue(m_queue, m_queue, m_queue));
        TestSupport::MessageRecorder boxes;
        frmOutSale *w = counterSaleWhoseBarFailsAfterTheKitchensTicket();
        QVERIFY(w);
        QVERIFY(!w->result());
        QCOMPARE(taken(),
                 (QStringList{QStringLiteral("外卖结帐单 DROutSale@") + m_queue,
                              ticketNumber(1, 1) + " DRExpenseThisHC@" + m_queue}));
        m_jobs.clear();
        boxes.clear();
        w->lvwDetail->selectRow(0);
        QCOMPARE(w->lvwDetail->text(0, frmOutSale::Column::Name), QStringLiteral("啤酒"));
        QTest::mouseClick(w->cmdDel, Qt::LeftButton);
        w->txtFactPay->setText(QStringLiteral("100"));
        boxes.answers << QMessageBox::No;
        QTest::keyClick(w, Qt::Key_F4);
        QVERIFY(w->result());
        QCOMPARE(taken(),
                 (QStringList{QStringLiteral("外卖结帐单 DROutSale@") + m_queue,
                              ticketNumber(2, 1) + " DRExpenseThisHC@" + m_queue}));
        QCOMPARE(outputOf(m_jobs).size(), 2);
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(
            boxes.shown[1].text,
            QStringLiteral("以下商品已经从这笔外卖中去掉，但厨房已收到列有它们的后厨单，请告诉厨房不要再做：\n后厨单 ")
                + ticketNumber(1, 1) + QStringLiteral("：啤酒 2"));
        const QString sale = Now.date().toString("yyyyMMdd") + QStringLiteral("-00001");
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT group_concat(wareID || ':' || printNo, ' ') FROM "
                                                     "OutsaleDetail WHERE ExpenseID = ?"),
                                      {sale}),
                 QStringLiteral("W3:") + ticketNumber(2, 1));
        w->close();
    }

    // The printers the options offer and the default the main window keeps
    // at its start are those Qt's print dialogs show, whatever the default.
    void printersAsThePrintDialogsListThem_data()
    {
        QTest::addColumn<QString>("lpdest");
        QTest::newRow("the server's default") << QString();
        QTest::newRow("LPDEST names one") << Stopped;
        QTest::newRow("LPDEST names none installed") << "QelNoSuchDefault";
    }
    void printersAsThePrintDialogsListThem()
    {
        QFETCH(QString, lpdest);
        if (!lpdest.isEmpty())
            qputenv("LPDEST", lpdest.toUtf8());
        const QStringList printers = Printers::installedPrinters();
        QVERIFY(printers.contains(m_queue));
        QCOMPARE(printers, QPrinterInfo::availablePrinterNames());
        const QString kept = SystemInfo::DefaultPrinterName;
        Printers::rememberDefaultPrinter();
        const QString remembered = SystemInfo::DefaultPrinterName;
        SystemInfo::DefaultPrinterName = kept;
        QCOMPARE(remembered, QPrinterInfo::defaultPrinterName());
        if (lpdest == Stopped)
            QCOMPARE(remembered, Stopped);
    }

    // A printer name no queue bears never prints on another queue, the
    // default one included: its job fails naming the printer, and a room
    // batch's kitchen ticket fails as its station's, its number kept for
    // the reprint window.
    void printerNotInstalledNeverPrintsElsewhere_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("kitchen");
        QTest::addColumn<QString>("lpdest");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("printed");
        const QString missing = QStringLiteral("找不到打印机“QelNotInstalled”，请检查打印机是否已安装。");
        const QString ticket = QStringLiteral(" DRExpenseThisHC@") + m_queue;
        QTest::newRow("receipt, default queue")
            << "QelNotInstalled" << m_queue << m_queue << QStringLiteral("消费单：") + missing
            << QStringList{ticketNumber(1, 1) + ticket, ticketNumber(2, 1) + ticket};
        QTest::newRow("receipt, no default queue")
            << "QelNotInstalled" << m_queue << "QelNoSuchDefault" << QStringLiteral("消费单：") + missing
            << QStringList{ticketNumber(1, 1) + ticket, ticketNumber(2, 1) + ticket};
        QTest::newRow("kitchen, default queue")
            << m_queue << "QelNotInstalled" << m_queue
            << QStringLiteral("后厨单 ") + ticketNumber(1, 1) + QStringLiteral("（后厨打印机1）：") + missing
                + QStringLiteral("\n没有打印的后厨单保留了单号，可在“补打后厨单据”中补打。")
            << QStringList{QStringLiteral("mvr_q0"), ticketNumber(2, 1) + ticket};
    }
    void printerNotInstalledNeverPrintsElsewhere()
    {
        QFETCH(QString, receipt);
        QFETCH(QString, kitchen);
        QFETCH(QString, lpdest);
        QFETCH(QString, told);
        QFETCH(QStringList, printed);
        QVERIFY(openVenue(receipt, kitchen, m_queue));
        qputenv("LPDEST", lpdest.toUtf8());
        TestSupport::MessageRecorder boxes;
        closeBatchOfFruitAndBeer();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("错误信息: 消费已保存，但单据没有打印：") + told
                             + QStringLiteral("\n错误描述: 打印时发生错误！")});
        QStringList got = taken();
        for (QString &job : got)
            if (job.startsWith(QLatin1String("mvr_q0")))
                job = QStringLiteral("mvr_q0");
        QCOMPARE(got, printed);
        for (const ReportJob &job : m_jobs)
            QCOMPARE(job.queue, m_queue);
        if (kitchen != m_queue)
            QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT COUNT(*) FROM ExpenseDetail WHERE printNo = ?"),
                                          {ticketNumber(1, 1)}),
                     QStringLiteral("1"));
    }
};

QEL_TEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
