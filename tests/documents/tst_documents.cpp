/*
 * Checks every printed document: consumption tickets, kitchen tickets, final and interim room
 * bills, counter-sale receipts and opening tickets. Each is printed through mdThisPrint against a
 * DocFixture::PrintSession, which records each report job (caption, layout, printer, PDF file) and
 * any message box. Each test builds rows with the DocFixture helpers, calls a print entry point,
 * then checks the job captions, text or word positions read back from the PDFs, and the kitchen
 * numbers stored on lines and in settings. init fixes the clock at 2024-03-01 20:25, so kitchen
 * numbers read H<station>_20240301-NNNNN. cleanup restores the clock and drops the session.
 */
#include "AppState.h"
#include "Bills.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DocFixture.h"
#include "Failure.h"
#include "KitchenFlags.h"
#include "ListView.h"
#include "NotedFailures.h"
#include "Printers.h"
#include "RecordSet.h"
#include "Report.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmPrintHC.h"
#include "mdThisPrint.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace DocFixture;

namespace {

// The company name set in init; ticket headings are expected to carry it.
const QString Venue = QStringLiteral("青禾KTV旗舰店");

// The business day of every bill and of the clock; kitchen numbers carry it as 20240301.
QDate day1()
{
    return QDate(2024, 3, 1);
}
// When the lines of a ticket were taken: on the day the numbers are dated.
QDateTime at()
{
    return QDateTime(day1(), QTime(20, 15));
}

// The kitchen tickets of a batch; answers what the user is to be told. No
// read is meant to fail here.
QStringList printHC(bool counterSale, const QString &code, bool reprint)
{
    // The Collector catches noted read failures, so pending() can show that none happened.
    // QTest::qVerify is called directly because QVERIFY expands to a bare return, which does not
    // compile in a function that returns a QStringList.
    std::vector<Failure> warnings;
    NotedFailures::Collector reads;
    mdThisPrint::PrintHC(counterSale ? mdThisPrint::Batch::counterSale(code) : mdThisPrint::Batch::roomBill(code),
                         reprint, warnings);
    // A failed read here would be reported without stopping the print, so it is checked separately
    // from the warnings.
    QTest::qVerify(NotedFailures::pending() == 0, "NotedFailures::pending() == 0", "a read failed", __FILE__, __LINE__);
    QStringList texts;
    for (const Failure &warning : warnings) {
        // Every kitchen warning must carry the warning icon; only its text is returned for the
        // caller to compare.
        QTest::qVerify(warning.icon() == Failure::Icon::Warning, "warning.icon() == Failure::Icon::Warning",
                       "a kitchen warning without its icon", __FILE__, __LINE__);
        texts << warning.text();
    }
    return texts;
}

} // namespace

using PrintJob = std::function<mdThisPrint::PrintResult()>;
// Lets a PrintJob be stored in a QTest data column, which missingBillPrintsNothing relies on.
Q_DECLARE_METATYPE(PrintJob)

class TestDocuments : public QObject
{
    Q_OBJECT

private:
    // Owns the captured jobs and boxes. A new session is made in init, so nothing carries between
    // tests.
    std::unique_ptr<DocFixture::PrintSession> m_session;
    // The date the clock reports. kitchenNumbersCountPerStationPerDay moves it one day on to check
    // that numbers restart each day.
    QDate m_today;

    // Job captions in the order printed; kitchen tickets use their number as caption.
    QStringList captions() const
    {
        QStringList out;
        for (const auto &j : m_session->jobs)
            out << j.caption;
        return out;
    }
    // Expected strings run label and value together, e.g. "服务员小王", and match against this squeezed
    // PDF text.
    QString textOf(int job) const { return squeezed(pdfText(m_session->jobs.at(job).pdfFile)); }
    // Points the PDF output at a path below a plain file, so every job fails.
    void breakOutput() { QVERIFY(m_session->breakOutput()); }
    // A room-bill batch of bill B1 in room A01 (station flags per line).
    void kitchenBatch()
    {
        // wareType's flags after the id are stations 1 to 5 in order, so (0, 0, 1) marks station 3
        // only.
        wareType(QStringLiteral("T1"), 1); // station 1
        wareType(QStringLiteral("T3"), 0, 0, 1); // station 3
        wareType(QStringLiteral("TX"), 0); // no station
        ware(QStringLiteral("W1"), QStringLiteral("宫保鸡丁"), QStringLiteral("T1"));
        ware(QStringLiteral("W3"), QStringLiteral("鲜榨橙汁"), QStringLiteral("T3"));
        ware(QStringLiteral("WX"), QStringLiteral("矿泉水"), QStringLiteral("TX"));
        bill(QStringLiteral("B1"), QStringLiteral("R1"), at().addSecs(-3600), QStringLiteral("小王"));
        const QDateTime t = at();
        // Three lines in batch K1 of bill B1, room A01: K1 goes to station 1 with a remark, K2 to
        // station 3, K3 to no station. The fifth field carries the line's station digits.
        line(false, "B1", "K1", "A01", t, {"K1", "W1", 2, 28, "1", QStringLiteral("少辣")});
        line(false, "B1", "K1", "A01", t, {"K2", "W3", 1, 15, "3"});
        line(false, "B1", "K1", "A01", t, {"K3", "WX", 3, 5, ""});
    }

private slots:
    // Sets the company details, and the receipt printer "Receipt" that every non-kitchen job is
    // expected to use.
    void init()
    {
        m_session = std::make_unique<DocFixture::PrintSession>();
        SystemInfo::ThisCompanyName = Venue;
        SystemInfo::ThisCompanyAddress = QStringLiteral("湖滨路88号");
        SystemInfo::ThisCompanyPhone = QStringLiteral("0571-88886666");
        SettingsStore::SaveSetupValue(QStringLiteral("Printer"), QStringLiteral("Receipt"));
        m_today = day1();
        // The numbers' day, at ten minutes after the lines were taken.
        Clock::set([this] { return QDateTime(m_today, at().time().addSecs(600)); });
    }
    void cleanup()
    {
        // When DOCUMENTS_KEEP names a directory, each job's PDF is copied there before the session
        // is dropped, so the output can be inspected.
        const QString keep = qEnvironmentVariable("DOCUMENTS_KEEP");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            for (const auto &j : m_session->jobs)
                QFile::copy(j.pdfFile, keep + QLatin1Char('/') + QFileInfo(j.pdfFile).fileName());
        }
        // The clock is restored before the session goes, so no later test sees this test's day.
        Clock::reset();
        m_session.reset();
    }

    // ---- consumption ticket ------------------------------------------------

    void consumptionTicket_data()
    {
        // Worked totals: 3.5 + 2.25 = 5.75; 2×10 − 1×10 = 10.00; −1×12 = −12.00, which prints with
        // its sign.
        QTest::addColumn<QList<double>>("nums");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("total");
        QTest::newRow("two lines with decimals") << QList<double>{1, 1} << QList<double>{3.5, 2.25} << "5.75";
        QTest::newRow("one whole line") << QList<double>{1} << QList<double>{8} << "8.00";
        QTest::newRow("returns alone") << QList<double>{-1} << QList<double>{12} << "-12.00";
        QTest::newRow("a return lowers the sum") << QList<double>{2, -1} << QList<double>{10, 10} << "10.00";
    }
    void consumptionTicket()
    {
        QFETCH(QList<double>, nums);
        QFETCH(QList<double>, prices);
        QFETCH(QString, total);
        // Creates both goods for every row; each row uses at most two lines.
        wareType(QStringLiteral("T"), 0);
        const QStringList names{QStringLiteral("青岛啤酒"), QStringLiteral("开心果")};
        for (int i = 0; i < names.size(); ++i)
            ware(QStringLiteral("W%1").arg(i), names[i], QStringLiteral("T"));
        bill(QStringLiteral("20240301-120000-01"), QStringLiteral("R1"), at(), QStringLiteral("小王"));
        const QDateTime t = at();
        // The apostrophe in the batch code must reach the job's caption unchanged.
        for (int i = 0; i < nums.size(); ++i)
            line(false, "20240301-120000-01", "BATCH'1", "A01", t,
                 {QStringLiteral("D%1").arg(i), QStringLiteral("W%1").arg(i), nums[i], prices[i]});

        mdThisPrint::PrintExpenseThis(true, QStringLiteral("BATCH'1"), QStringLiteral("小王"));

        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        // The consumption ticket's caption is "mvr_q0" followed by the batch code.
        QCOMPARE(captions(), QStringList{QStringLiteral("mvr_q0BATCH'1")});
        QCOMPARE(m_session->jobs[0].report, QStringLiteral("DRExpenseThis"));
        QCOMPARE(m_session->jobs[0].printer, QStringLiteral("Receipt"));
        const QString text = textOf(0);
        QVERIFY2(text.contains(Venue), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("消费帐单")));
        QVERIFY(text.contains(QStringLiteral("单号20240301-120000-01")));
        QVERIFY(text.contains(QStringLiteral("包号A01")));
        QVERIFY(text.contains(QStringLiteral("服务员小王")));
        // The total stands right after the 消费 label, e.g. "消费5.75".
        QVERIFY2(text.contains(QStringLiteral("消费") + total), qPrintable(text));
        for (int i = 0; i < nums.size(); ++i)
            QVERIFY2(text.contains(names[i]), qPrintable(text));
        // The job is over: the start-up default is the default again.
    }

    // D1 counts 30 and D3 counts 2×4.5 = 9, so 39.00 in all. D2 is marked deleted (seventh field
    // 1) and its 99 must not appear. D3's goods row is missing, yet the line is still charged.
    void consumptionTicketSkipsDeletedLinesAndKeepsGoneGoods()
    {
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("果盘"), QStringLiteral("T"));
        bill(QStringLiteral("B1"), QStringLiteral("R1"), at(), QString());
        const QDateTime t = at();
        line(false, "B1", "C1", "A01", t, {"D1", "W1", 1, 30});
        line(false, "B1", "C1", "A01", t, {"D2", "W1", 1, 99, "", "", 1}); // deleted
        line(false, "B1", "C1", "A01", t, {"D3", "GONE", 2, 4.5}); // goods deleted since

        mdThisPrint::PrintExpenseThis(true, QStringLiteral("C1"), QString());

        QCOMPARE(m_session->jobs.size(), 1);
        const QString text = textOf(0);
        QVERIFY2(text.contains(QStringLiteral("消费39.00")), qPrintable(text));
        // 99 appears only on the deleted line, so its absence shows that line was skipped.
        QVERIFY(!text.contains(QStringLiteral("99")));
        QVERIFY(text.contains(QStringLiteral("果盘")));
    }

    void consumptionTicketPaths_data()
    {
        // Only station 1 is put in use, so kitchen printing adds at most one "H1_" job. An empty
        // code prints nothing, even with both switches on.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<QStringList>("expected"); // job captions, with the kitchen number's prefix
        QTest::newRow("empty code prints nothing") << "" << true << true << QStringList();
        QTest::newRow("no print box, kitchen on") << "K1" << false << true << QStringList{"H1_"};
        QTest::newRow("no print box, kitchen off") << "K1" << false << false << QStringList();
        QTest::newRow("print box and kitchen") << "K1" << true << true << QStringList{"mvr_q0K1", "H1_"};
    }
    void consumptionTicketPaths()
    {
        QFETCH(QString, code);
        QFETCH(bool, print);
        QFETCH(bool, kitchen);
        QFETCH(QStringList, expected);
        kitchenBatch();
        // IsUseHC decides whether PrintExpenseThis also prints the batch's kitchen tickets.
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseHC = kitchen; });
        station(1, true, QStringLiteral("Kitchen1"));
        mdThisPrint::PrintExpenseThis(print, code, QStringLiteral("小王"));

        QCOMPARE(m_session->jobs.size(), expected.size());
        // Prefixes are compared because the kitchen caption goes on with the day and number.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(m_session->jobs[i].caption.startsWith(expected[i]), qPrintable(m_session->jobs[i].caption));
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // With output broken, the error comes back in the result with no warnings, and the print
    // itself shows no box.
    void consumptionTicketFailureIsReportedAfterRestore()
    {
        kitchenBatch();
        breakOutput();
        // The error comes back for the window to show; the job shows nothing.
        const mdThisPrint::PrintResult result = mdThisPrint::PrintExpenseThis(true, QStringLiteral("K1"), QString());
        QVERIFY(result.failed());
        QVERIFY(result.warnings.empty());
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // This observer replaces the session's own recording: it keeps the first job itself, then
    // breaks output, so the next job fails. That next job is the kitchen ticket.
    void failingKitchenTicketIsReportedByTheConsumptionTicket()
    {
        kitchenBatch();
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"));
        // The consumption ticket prints; the kitchen ticket then fails.
        Report::setJobObserver([this](const ReportJob &job) {
            m_session->jobs.append(job);
            breakOutput();
        });
        const mdThisPrint::PrintResult result = mdThisPrint::PrintExpenseThis(true, QStringLiteral("K1"), QString());
        QCOMPARE(captions(), QStringList{QStringLiteral("mvr_q0K1")});
        // The error names the station by its printer label 后厨打印机1.
        QVERIFY2(result.errorText().contains(QStringLiteral("后厨打印机1")), qPrintable(result.errorText()));
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // ---- kitchen tickets ---------------------------------------------------

    void kitchenTicketsOnePerStationInUse()
    {
        // Station 2 is in use but has no lines, so it prints nothing. Tickets come in station
        // order, each on its station's printer, each the first number of the day.
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        station(2, true, QStringLiteral("Bar")); // in use, no lines: nothing
        station(3, true, QStringLiteral("Kitchen3"));

        printHC(false, QStringLiteral("K1"), false);

        QVERIFY(m_session->boxes.shown.isEmpty());
        QCOMPARE(captions(), (QStringList{"H1_20240301-00001", "H3_20240301-00001"}));
        QCOMPARE(m_session->jobs[0].printer, QStringLiteral("Kitchen1"));
        QCOMPARE(m_session->jobs[1].printer, QStringLiteral("Kitchen3"));
        const QString t1 = textOf(0);
        QVERIFY2(t1.contains(QStringLiteral("后厨单")) && t1.contains("H1_20240301-00001"), qPrintable(t1));
        QVERIFY(t1.contains(QStringLiteral("宫保鸡丁")) && t1.contains(QStringLiteral("少辣")));
        QVERIFY(t1.contains(QStringLiteral("服务员小王")) && t1.contains(QStringLiteral("单号B1")));
        QVERIFY(!t1.contains(QStringLiteral("鲜榨橙汁")) && !t1.contains(QStringLiteral("矿泉水")));
        // 补 marks a reprint; a first print must not carry it.
        QVERIFY(!t1.contains(QStringLiteral("补")));
        const QString t3 = textOf(1);
        QVERIFY(t3.contains(QStringLiteral("鲜榨橙汁")) && !t3.contains(QStringLiteral("宫保鸡丁")));

        // The numbers are stored on each station's lines.
        auto printNo = [](const QString &id) {
            // Each line keeps the number of the ticket it went out on; K3 has no station, so it
            // stays empty.
            return DbAccess::queryValue(QStringLiteral("SELECT printNo FROM ExpenseDetail WHERE DetailID = ?"), {id});
        };
        QCOMPARE(printNo("K1"), QStringLiteral("H1_20240301-00001"));
        QCOMPARE(printNo("K2"), QStringLiteral("H3_20240301-00001"));
        QCOMPARE(printNo("K3"), QString());
    }

    // Each of the five stations, alone in use or all together: its ticket
    // on its own printer under its own number, with only its own goods.
    void everyStationPrintsOnlyItsGoods_data()
    {
        // Five rows each put one station in use, and a sixth puts all five in use.
        QTest::addColumn<QList<int>>("inUse");
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("station %d alone", n) << QList<int>{n};
        QTest::newRow("all five") << QList<int>{1, 2, 3, 4, 5};
    }
    void everyStationPrintsOnlyItsGoods()
    {
        QFETCH(QList<int>, inUse);
        // Both lists are indexed by station − 1.
        const QStringList dishes{QStringLiteral("宫保鸡丁"), QStringLiteral("扎啤"), QStringLiteral("鲜榨橙汁"),
                                 QStringLiteral("果盘"), QStringLiteral("烤串")};
        const QStringList printers{"Kitchen1", "Bar", "Kitchen3", "Fruit", "Grill"};
        bill(QStringLiteral("B1"), QStringLiteral("R1"), at().addSecs(-3600), QStringLiteral("小王"));
        // Station n gets a type flagged for n only, one dish, and a line one second after the
        // previous one. It is in use only if the row lists it.
        for (int n = 1; n <= 5; ++n) {
            const QString digit = QString::number(n);
            wareType("T" + digit, n == 1, n == 2, n == 3, n == 4, n == 5);
            ware("W" + digit, dishes[n - 1], "T" + digit);
            line(false, "B1", "K1", "A01", at().addSecs(n), {"K" + digit, "W" + digit, 1, 10, digit});
            station(n, inUse.contains(n), printers[n - 1]);
        }

        printHC(false, QStringLiteral("K1"), false);

        QVERIFY(m_session->boxes.shown.isEmpty());
        QCOMPARE(m_session->jobs.size(), inUse.size());
        // Jobs come in station order, matching the ascending inUse lists. Job j must carry only
        // its own station's dish and number 00001.
        for (int j = 0; j < inUse.size(); ++j) {
            const int n = inUse[j];
            QCOMPARE(m_session->jobs[j].printer, printers[n - 1]);
            QCOMPARE(m_session->jobs[j].caption, QStringLiteral("H%1_20240301-00001").arg(n));
            const QString text = textOf(j);
            for (int d = 1; d <= 5; ++d)
                QVERIFY2(text.contains(dishes[d - 1]) == (d == n), qPrintable(text));
            QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT printNo FROM ExpenseDetail WHERE DetailID = ?"),
                                          {QStringLiteral("K%1").arg(n)}),
                     QStringLiteral("H%1_20240301-00001").arg(n));
        }
    }

    // A line whose goods go to the kitchen and to the bar is on two tickets:
    // each station's number is kept for it, its reprint at each station
    // carries that station's number, and the reprint window lists both.
    void aLineAtTwoStationsKeepsEachStationsNumber_data()
    {
        QTest::addColumn<bool>("counterSale");
        QTest::newRow("room bill") << false;
        QTest::newRow("counter sale") << true;
    }
    void aLineAtTwoStationsKeepsEachStationsNumber()
    {
        QFETCH(bool, counterSale);
        // T12 is flagged for stations 1 and 2, so line L12 goes out on two tickets.
        wareType(QStringLiteral("T12"), 1, 1);
        ware(QStringLiteral("W12"), QStringLiteral("扎啤套餐"), QStringLiteral("T12"));
        bill(QStringLiteral("B1"), QStringLiteral("R1"), at().addSecs(-3600), QStringLiteral("小王"));
        // A counter sale uses its sale id both as bill and code. The room bill is batch K9 of B1.
        const QString code = counterSale ? QStringLiteral("20240301-00007") : QStringLiteral("K9");
        line(counterSale, counterSale ? code : QStringLiteral("B1"), code,
             counterSale ? QStringLiteral("外卖") : QStringLiteral("A01"), at(), {"L12", "W12", 1, 30, "12"});
        station(1, true, QStringLiteral("Kitchen1"));
        station(2, true, QStringLiteral("Bar"));

        printHC(counterSale, code, false);
        const QStringList numbers{"H1_20240301-00001", "H2_20240301-00001"};
        QCOMPARE(captions(), numbers);
        // KitchenTicketLine keeps one row per line and station. Ordering by station before
        // group_concat gives "1 H1_…, 2 H2_…".
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT group_concat(station || ' ' || printNo, ', ') FROM "
                                                     "(SELECT * FROM KitchenTicketLine WHERE DetailID = 'L12' "
                                                     "AND isOutsale = ? ORDER BY station)"),
                                      {counterSale ? 1 : 0}),
                 QStringLiteral("1 H1_20240301-00001, 2 H2_20240301-00001"));

        // The reprint takes no new numbers: same captions, now marked 补 and printed on the
        // station's printer.
        m_session->jobs.clear();
        printHC(counterSale, code, true);
        QCOMPARE(captions(), numbers);
        QCOMPARE(m_session->jobs[0].printer, QStringLiteral("Kitchen1"));
        QVERIFY(textOf(0).contains(QStringLiteral("补")) && textOf(0).contains(QStringLiteral("H1_20240301-00001")));

        // The reprint window's list must show both stations' numbers; it is sorted first, so the
        // row order does not matter.
        frmPrintHC *w = frmPrintHC::ShowMe();
        QStringList listed;
        for (int r = 0; r < w->lvwThis->itemCount(); ++r)
            listed << w->lvwThis->text(r, frmPrintHC::Column::PrintNo);
        listed.sort();
        QCOMPARE(listed, numbers);
        w->close();
        // Runs pending DeferredDelete events now, so any deletion the close scheduled happens
        // inside this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Worked sequence: the first print gives H1 and H3 00001. With station 3 off, the second print
    // takes only H1 00002. On the next day both counters restart at 20240302-00001, and the
    // day-one numbers are left behind.
    void kitchenNumbersCountPerStationPerDay()
    {
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        printHC(false, QStringLiteral("K1"), false);
        station(3, false, QStringLiteral("Kitchen3"));
        printHC(false, QStringLiteral("K1"), false); // station 1 only
        m_today = day1().addDays(1);
        station(3, true, QStringLiteral("Kitchen3"));
        printHC(false, QStringLiteral("K1"), false);
        QCOMPARE(captions(),
                 (QStringList{"H1_20240301-00001", "H3_20240301-00001", "H1_20240301-00002", "H1_20240302-00001",
                              "H3_20240302-00001"}));
    }

    void kitchenCopies_data()
    {
        // A copies setting of 0 or below prints one copy; 3 prints three jobs under the same
        // number.
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("printed");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("-2") << -2 << 1;
    }
    void kitchenCopies()
    {
        QFETCH(int, copies);
        QFETCH(int, printed);
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"), copies);
        printHC(false, QStringLiteral("K1"), false);
        QCOMPARE(m_session->jobs.size(), printed);
        for (const auto &j : m_session->jobs)
            QCOMPARE(j.caption, QStringLiteral("H1_20240301-00001"));
        // The counter holds the last number taken, without the "H1_" prefix, and moved only once
        // for three copies.
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr1")), QStringLiteral("20240301-00001"));
    }

    // Two copies, the second refused by the queue: the ticket reached the
    // kitchen, so nothing failed; the missing copy is told once, as a
    // warning, and the other station still prints.
    void kitchenSecondCopyRefusedIsAMissingCopy()
    {
        // The afterJob hook breaks Kitchen1 after its first job, so the second copy is refused
        // while station 3 still prints.
        kitchenBatch();
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"), 2);
        station(3, true, QStringLiteral("Kitchen3"));
        m_session->afterJob = [this](const ReportJob &job) {
            if (job.printer == QLatin1String("Kitchen1"))
                m_session->failOn({QStringLiteral("Kitchen1")});
        };
        const mdThisPrint::PrintResult result = mdThisPrint::PrintExpenseThis(true, QStringLiteral("K1"), QString());
        // The hooks are cleared before the checks, so nothing fails after this print.
        m_session->afterJob = {};
        m_session->failOn({});
        QCOMPARE(captions(), (QStringList{"mvr_q0K1", "H1_20240301-00001", "H3_20240301-00001"}));
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        // One warning counts the shortfall: 2 copies asked for, 1 printed, 1 missing, and it names
        // the printer that did not answer.
        QCOMPARE(result.warnings.size(), std::size_t(1));
        QCOMPARE(result.warnings[0].text(),
                 QStringLiteral("后厨单 H1_20240301-00001（后厨打印机1）已经送到厨房，但只打印了 1 份，少了 1 份："
                                "打印机“Kitchen1”没有响应。"));
    }

    void kitchenStationWithoutPrinterWarnsAndOthersPrint()
    {
        kitchenBatch();
        // A printer name of blanks counts as none: station 1 is skipped with a warning naming the
        // setting, and station 3 prints.
        station(1, true, QStringLiteral("  "));
        station(3, true, QStringLiteral("Kitchen3"));
        QCOMPARE(printHC(false, QStringLiteral("K1"), false),
                 QStringList{QStringLiteral("未找到后厨打印机1，请在“营业设置”中重新设置后厨打印机1！")});
        QVERIFY(m_session->boxes.shown.isEmpty());
        QCOMPARE(captions(), QStringList{QStringLiteral("H3_20240301-00001")});
    }

    void kitchenTicketOfADeletedBill()
    {
        kitchenBatch();
        // With every Expense row deleted, the batch's lines have no bill; the print warns and
        // sends no job.
        DbAccess::ExecuteSQL(QStringLiteral("DELETE FROM Expense"));
        station(1, true, QStringLiteral("Kitchen1"));
        QCOMPARE(printHC(false, QStringLiteral("K1"), false),
                 QStringList{QStringLiteral("错误！此消费已被删除，无法完成后厨打印！")});
        QVERIFY(m_session->boxes.shown.isEmpty());
        QVERIFY(m_session->jobs.isEmpty());
    }

    void kitchenReprint_data()
    {
        // The reprint names the waiter on a room bill and the cashier on a counter sale.
        QTest::addColumn<bool>("isOutsale");
        QTest::addColumn<QString>("who");
        QTest::newRow("room bill") << false << QStringLiteral("服务员小王");
        QTest::newRow("counter sale") << true << QStringLiteral("收银员李收银");
    }
    void kitchenReprint()
    {
        QFETCH(bool, isOutsale);
        QFETCH(QString, who);
        kitchenBatch();
        const QDateTime t = at();
        // Adds a counter-sale line at station 1 as well. Each row prints only its own code, so
        // each gets H1 00001.
        line(true, "20240301-00007", "20240301-00007", QStringLiteral("外卖"), t, {"O1", "W1", 1, 28, "1"});
        const QString code = isOutsale ? QStringLiteral("20240301-00007") : QStringLiteral("K1");
        station(1, true, QStringLiteral("Kitchen1"));
        printHC(isOutsale, code, false);
        QCOMPARE(captions(), QStringList{QStringLiteral("H1_20240301-00001")});
        m_session->jobs.clear();

        printHC(isOutsale, code, true);
        QCOMPARE(captions(), QStringList{QStringLiteral("H1_20240301-00001")});
        const QString text = textOf(0);
        QVERIFY2(text.contains(QStringLiteral("补")) && text.contains(who), qPrintable(text));
        QVERIFY(text.contains(isOutsale ? QStringLiteral("包号外卖") : QStringLiteral("包号A01")));
        // No new number was taken.
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr1")), QStringLiteral("20240301-00001"));
    }

    // Lines never numbered, reprinted: the job takes the layout's name, and the counter stays
    // empty.
    void reprintOfUnnumberedLinesPrintsAnEmptyNumber()
    {
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        printHC(false, QStringLiteral("K1"), true);
        QCOMPARE(m_session->jobs.size(), 1);
        // No number: the job goes by the layout's own name.
        QCOMPARE(m_session->jobs[0].caption, QStringLiteral("后厨单"));
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr1")), QString());
    }

    // With output broken, the failure is raised to the caller instead of being shown in a box.
    void failingKitchenTicketReachesTheCaller()
    {
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        breakOutput();
        bool raised = false;
        try {
            printHC(false, QStringLiteral("K1"), false);
        } catch (const Failure::Raised &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // Tickets that fail to print keep their numbers, every station still
    // tries, and the reprint window lists them all.
    void failedKitchenTicketsKeepTheirNumbers()
    {
        // The failure names both stations, so station 3 still tried after station 1 failed. Each
        // line kept the number it was given.
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        breakOutput();
        QString failure;
        try {
            printHC(false, QStringLiteral("K1"), false);
        } catch (const Failure::Raised &e) {
            failure = e.failure().description();
        }
        QVERIFY2(failure.contains(QStringLiteral("后厨打印机1")) && failure.contains(QStringLiteral("后厨打印机3")),
                 qPrintable(failure));
        auto printNo = [](const QString &id) {
            return DbAccess::queryValue(QStringLiteral("SELECT printNo FROM ExpenseDetail WHERE DetailID = ?"), {id});
        };
        QCOMPARE(printNo("K1"), QStringLiteral("H1_20240301-00001"));
        QCOMPARE(printNo("K2"), QStringLiteral("H3_20240301-00001"));

        frmPrintHC *w = frmPrintHC::ShowMe();
        QStringList listed;
        for (int r = 0; r < w->lvwThis->itemCount(); ++r)
            listed << w->lvwThis->text(r, frmPrintHC::Column::PrintNo);
        listed.sort();
        QCOMPARE(listed, (QStringList{"H1_20240301-00001", "H3_20240301-00001"}));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A close finds the bill's kitchen lines that no ticket of their station
    // took (an earlier close stopped before numbering them) and sends them,
    // once: each station only what none of its tickets listed. Batch K1:
    // 宫保鸡丁 to station 1, 鲜榨橙汁 to 3, 矿泉水 to none, 水果茶 to 1 and 3.
    void unsentKitchenLinesGoOutOnce_data()
    {
        // Each row sets the stored printNo of K1 to K4, an optional change, the expected tickets
        // and the per-station numbers kept.
        QTest::addColumn<QStringList>("stored"); // printNo of K1, K2, K3, K4
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("tickets"); // caption: the dishes on it
        QTest::addColumn<QStringList>("kept"); // "line station number": each station's number kept
        const QStringList none{"", "", "", ""};
        // Nothing numbered: both stations send, and 水果茶 (K4) goes on both tickets.
        QTest::newRow("nothing numbered")
            << none << QString()
            << QStringList{"H1_20240301-00001:宫保鸡丁 水果茶", "H3_20240301-00001:鲜榨橙汁 水果茶"} << QStringList();
        // K1 and K4 carry station 1's number, so only station 3 sends. Its counter is fresh, so
        // that ticket is 00001.
        QTest::newRow("station 1 went out, station 3 did not")
            << QStringList{"H1_20240301-00007", "", "", "H1_20240301-00007"} << QString()
            << QStringList{"H3_20240301-00001:鲜榨橙汁 水果茶"} << QStringList();
        // Station 3 numbers after station 1: 水果茶 went to both.
        QTest::newRow("both went out") << QStringList{"H1_20240301-00007", "H3_20240301-00002", "", "H3_20240301-00002"}
                                       << QString() << QStringList() << QStringList();
        // Station 3 is not in use, so only station 1 sends.
        QTest::newRow("station 3 not in use") << none << QStringLiteral("station 3 off")
                                              << QStringList{"H1_20240301-00001:宫保鸡丁 水果茶"} << QStringList();
        // Deleted lines and lines without station flags send nothing.
        QTest::newRow("taken off the bill") << none << QStringLiteral("deleted") << QStringList() << QStringList();
        QTest::newRow("entered with kitchen printing off")
            << none << QStringLiteral("no flags") << QStringList() << QStringList();
        // Numbers kept per station: 水果茶 went out at station 1 only.
        QTest::newRow("kept: station 3 missing 水果茶")
            << QStringList{"H1_20240301-00007", "H3_20240301-00002", "", "H1_20240301-00007"} << QString()
            << QStringList{"H3_20240301-00003:水果茶"}
            << QStringList{"K1 1 H1_20240301-00007", "K2 3 H3_20240301-00002", "K4 1 H1_20240301-00007"};
        // Every station of every line is kept, so nothing is sent.
        QTest::newRow("kept: all went out")
            << QStringList{"H1_20240301-00007", "H3_20240301-00002", "", "H3_20240301-00002"} << QString()
            << QStringList()
            << QStringList{"K1 1 H1_20240301-00007", "K2 3 H3_20240301-00002", "K4 1 H1_20240301-00007",
                           "K4 3 H3_20240301-00002"};
    }

    void unsentKitchenLinesGoOutOnce()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, change);
        QFETCH(QStringList, tickets);
        QFETCH(QStringList, kept);
        kitchenBatch();
        // K4 goes to stations 1 and 3.
        wareType(QStringLiteral("T13"), 1, 0, 1);
        ware(QStringLiteral("W13"), QStringLiteral("水果茶"), QStringLiteral("T13"));
        line(false, "B1", "K1", "A01", at(), {"K4", "W13", 1, 18, "13"});
        // Writes each line's stored number, with an empty string stored as NULL.
        for (int i = 0; i < 4; ++i)
            DbAccess::ExecuteSQL(
                QStringLiteral("UPDATE ExpenseDetail SET printNo = ? WHERE DetailID = ?"),
                {stored[i].isEmpty() ? QVariant() : QVariant(stored[i]), QStringLiteral("K%1").arg(i + 1)});
        // Each kept entry "line station number" becomes a KitchenTicketLine row of a room bill
        // (isOutsale 0).
        for (const QString &k : kept) {
            const QStringList parts = k.split(' ');
            DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO KitchenTicketLine (DetailID, isOutsale, station, printNo) "
                                                "VALUES (?, 0, ?, ?)"),
                                 {parts[0], parts[1].toInt(), parts[2]});
        }
        if (change == QLatin1String("deleted"))
            DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET isDel = 1"));
        if (change == QLatin1String("no flags"))
            DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET isPrint1 = NULL, isPrint3 = NULL"));
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"));
        // Station 3 stays in use except in the "station 3 off" row.
        station(3, change != QLatin1String("station 3 off"), QStringLiteral("Kitchen3"));

        // The consumption window closed again with nothing new entered.
        const mdThisPrint::PrintResult result = mdThisPrint::PrintExpenseThis(true, QString(), QStringLiteral("小王"),
                                                                              QStringLiteral("B1"));
        QVERIFY2(!result.failure(), qPrintable(result.errorText()));
        QStringList got;
        // Builds "caption:dishes" for each job, listing only the four dishes of this batch, to
        // compare with the row.
        for (int j = 0; j < m_session->jobs.size(); ++j) {
            QStringList dishes;
            for (const QString &dish : {"宫保鸡丁", "鲜榨橙汁", "矿泉水", "水果茶"})
                if (textOf(j).contains(dish))
                    dishes << dish;
            got << m_session->jobs[j].caption + ":" + dishes.join(' ');
        }
        QCOMPARE(got, tickets);

        // Sent once: the next close sends nothing.
        m_session->jobs.clear();
        QVERIFY(
            !mdThisPrint::PrintExpenseThis(true, QString(), QStringLiteral("小王"), QStringLiteral("B1")).failure());
        // The first close numbered what it sent, so a second close finds nothing left.
        QVERIFY(m_session->jobs.isEmpty());
    }

    // Another station holds the write lock past the wait when the window
    // closes: the consumption ticket prints, no kitchen line is numbered,
    // and the box says the goods are on the bill and how to send them; the
    // next close, the lock gone, sends each station its ticket, once.
    void kitchenLinesHeldByTheWriteLockGoOutAtTheNextClose()
    {
        kitchenBatch();
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        QSqlDatabase db = DbConnection::DbConnection();
        // A 100 ms busy timeout makes the program's own connection give up quickly on the held
        // lock.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        // A second connection to the same file stands in for another station. BEGIN IMMEDIATE
        // takes the write lock and keeps it through the print.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_station"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));

        const mdThisPrint::PrintResult held = mdThisPrint::PrintExpenseThis(
            true, QStringLiteral("K1"), QStringLiteral("小王"), QStringLiteral("B1"));
        // The lock is released, and the handle is cleared before removeDatabase, since Qt warns
        // when removing a connection still in use.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_station"));

        QCOMPARE(captions(), QStringList{QStringLiteral("mvr_q0K1")});
        QVERIFY2(held.errorText().contains(QStringLiteral("后厨单：另一个站点正在保存数据，请稍后重试")),
                 qPrintable(held.errorText()));
        // Chinese alone, without the engine's English after it.
        QVERIFY2(!held.errorText().contains(QStringLiteral("database is locked")), qPrintable(held.errorText()));
        QVERIFY2(held.errorText().endsWith(
                     QStringLiteral("稍后再打开这个包厢的“消费明细”，关闭时后厨单就会送出；结帐时也会先送出它们。")),
                 qPrintable(held.errorText()));
        // No line took a number while the lock was held, so the next close treats every kitchen
        // line as unsent.
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT COUNT(*) FROM ExpenseDetail WHERE printNo <> ''")),
                 QStringLiteral("0"));

        m_session->jobs.clear();
        const mdThisPrint::PrintResult next = mdThisPrint::PrintExpenseThis(true, QString(), QStringLiteral("小王"),
                                                                            QStringLiteral("B1"));
        QVERIFY2(!next.failure(), qPrintable(next.errorText()));
        // The held close took no numbers, so both stations start at 00001.
        QCOMPARE(captions(), (QStringList{"H1_20240301-00001", "H3_20240301-00001"}));
        QVERIFY(textOf(0).contains(QStringLiteral("宫保鸡丁")) && textOf(1).contains(QStringLiteral("鲜榨橙汁")));
        m_session->jobs.clear();
        QVERIFY(
            !mdThisPrint::PrintExpenseThis(true, QString(), QStringLiteral("小王"), QStringLiteral("B1")).failure());
        QVERIFY(m_session->jobs.isEmpty());
    }

    void kitchenTicketOnAMissingPrinterFails()
    {
        // A station printer that is not installed: the ticket fails as its
        // station's, keeps its number, and no other printer prints it.
        Printers::setInstalledPrintersForTesting(QStringList{QStringLiteral("Office")});
        kitchenBatch();
        station(1, true, QStringLiteral("NoSuchKitchen"));
        std::vector<Failure> warnings;
        QString told;
        try {
            mdThisPrint::PrintHC(mdThisPrint::Batch::roomBill(QStringLiteral("K1")), false, warnings);
        } catch (const Failure::Raised &e) {
            told = e.failure().description();
        }
        Printers::setInstalledPrintersForTesting(std::nullopt);
        // The failure text is built by kitchenTicketFailure from the number, the station and the
        // printer message.
        QCOMPARE(
            told,
            mdThisPrint::kitchenTicketFailure(QStringLiteral("H1_20240301-00001"), 1,
                                              QStringLiteral("找不到打印机“NoSuchKitchen”，请检查打印机是否已安装。")));
        QCOMPARE(m_session->jobs.size(), 0);
        // The number was stored before the print failed and is kept.
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT printNo FROM ExpenseDetail WHERE DetailID = 'K1'")),
                 QStringLiteral("H1_20240301-00001"));
    }

    void kitchenNumbersFollowTheCallersTransaction()
    {
        // The counter sale prints inside its save transaction: a rollback
        // takes the stored numbers and the counter back with the sale.
        kitchenBatch();
        const QDateTime t = at();
        line(true, "20240301-00008", "20240301-00008", QStringLiteral("外卖"), t, {"O1", "W1", 1, 28, "1"});
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        {
            // Leaving the scope without commit rolls back the stored number and the counter. The
            // job already printed stays in the captions.
            DbConnection::Transaction tx;
            printHC(true, QStringLiteral("20240301-00008"), false);
            QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT printNo FROM OutsaleDetail")),
                     QStringLiteral("H1_20240301-00001"));
        } // rolled back
        QCOMPARE(captions(), QStringList{QStringLiteral("H1_20240301-00001")});
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT printNo FROM OutsaleDetail")), QString());
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr1")), QString());

        // A failing ticket inside the transaction reaches the caller, which rolls back.
        breakOutput();
        bool raised = false;
        {
            DbConnection::Transaction tx;
            try {
                printHC(true, QStringLiteral("20240301-00008"), false);
                tx.commit();
            } catch (const Failure::Raised &) {
                raised = true;
            }
        }
        QVERIFY(raised);
        QVERIFY(!DbConnection::inTransaction());
        QCOMPARE(DbAccess::queryValue(QStringLiteral("SELECT printNo FROM OutsaleDetail")), QString());
    }

    void setPrintFlags_data()
    {
        QTest::addColumn<QString>("wareID");
        // −1 means the key must be absent from the row map.
        QTest::addColumn<QList<int>>("flags"); // expected isPrint1..5; -1 = untouched
        QTest::newRow("kitchen and bar") << "WHB" << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("station 5 only") << "W5" << QList<int>{0, 0, 0, 0, 1};
        // Goods with no row, or whose type row is missing, leave the map without any isPrint keys.
        QTest::newRow("goods without a row") << "NONE" << QList<int>{-1, -1, -1, -1, -1};
        QTest::newRow("goods whose type is gone") << "WGONE" << QList<int>{-1, -1, -1, -1, -1};
    }
    void setPrintFlags()
    {
        QFETCH(QString, wareID);
        QFETCH(QList<int>, flags);
        wareType(QStringLiteral("THB"), 1, 1);
        wareType(QStringLiteral("T5"), 0, 0, 0, 0, 1);
        ware(QStringLiteral("WHB"), QStringLiteral("a"), QStringLiteral("THB"));
        ware(QStringLiteral("W5"), QStringLiteral("b"), QStringLiteral("T5"));
        ware(QStringLiteral("WGONE"), QStringLiteral("c"), QStringLiteral("NOTYPE"));
        // SetPrintFlags adds isPrint1 to isPrint5 to this map from the goods' type; no read
        // failure may be noted.
        QVariantMap row{{QStringLiteral("wareID"), wareID}};
        NotedFailures::Collector reads;
        KitchenFlags::SetPrintFlags(wareID, row);
        QCOMPARE(NotedFailures::pending(), 0);
        for (int i = 0; i < 5; ++i) {
            const QString key = QStringLiteral("isPrint%1").arg(i + 1);
            if (flags[i] < 0)
                QVERIFY(!row.contains(key));
            else
                QCOMPARE(row.value(key).toInt(), flags[i]);
        }
    }

    void newPrintNoOutsideStations()
    {
        // Stations outside 1 to 5 get no number.
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::roomBill(QStringLiteral("K1")), 0), QString());
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::roomBill(QStringLiteral("K1")), 6), QString());
        // A number is used up even when no line takes it.
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::counterSale(QStringLiteral("none")), 2),
                 QStringLiteral("H2_20240301-00001"));
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::counterSale(QStringLiteral("none")), 2),
                 QStringLiteral("H2_20240301-00002"));
    }

    // A station's counter lost: the next ticket passes over the numbers the
    // lines of room bills and counter sales already carry that day.
    void newPrintNoAfterALostCounter()
    {
        // Lines of a room bill and a counter sale carry H2 numbers 00005 and 00003 for the day.
        // With the counter deleted, the next number is the highest found plus one, 00006, and that
        // is stored as the counter.
        DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO ExpenseDetail (DetailID, thisCode, printNo, ExpenseTime) "
                                            "VALUES ('D1', 'K1', 'H2_20240301-00005', '2024-03-01 20:00:00')"));
        DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO OutsaleDetail (DetailID, thisCode, printNo, ExpenseTime) "
                                            "VALUES ('D2', 'S1', 'H2_20240301-00003', '2024-03-01 20:10:00')"));
        DbAccess::ExecuteSQL(QStringLiteral("DELETE FROM pSetup WHERE setupname = 'NextNo_Pr2'"));
        QCOMPARE(mdThisPrint::NewPrintNo(mdThisPrint::Batch::counterSale(QStringLiteral("none")), 2),
                 QStringLiteral("H2_20240301-00006"));
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr2")), QStringLiteral("20240301-00006"));
    }

    // ---- room bills -----------------------------------------------------------

    // The final bill prints what checkout stored; the interim list (not
    // final) charges the room up to now, the clock's 03-01 20:25.
    void finalBill_data()
    {
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QDateTime>("open");
        QTest::addColumn<double>("theMoney");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("copiesSetting");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Final bills open at 20:00 and close at 23:40, so the stay prints as 3小时40分钟.
        const QDateTime eight(day1(), QTime(20, 0));
        // Stored: room charge, ought (charge + 36 of goods), 6.00 off, paid.
        const QStringList detailedClosed{"开单03-0120:00", "结帐03-0123:40", "时间3小时40分钟", "收银员赵会计"};
        const QStringList conciseClosed{"收银赵会计03-0123:40"};
        // The bill's plan is gone: the charge up to now would be 0 (and warn).
        QTest::newRow("detailed with room charge, 3 copies")
            << true << "P-GONE" << eight << 80.0 << "0"
            << "3"
            << "DREndExpense" << 3 << QStringList{"结帐单", "包厢费80.00", "116.006.00110.00"} + detailedClosed
            << QStringList();
        QTest::newRow("concise with room charge")
            << true << "P-GONE" << eight << 80.0 << "1"
            << "0"
            << "DREndExpense_c" << 1 << QStringList{"结帐单", "包厢费80.00", "116.006.00110.00"} + conciseClosed
            << QStringList{"开单"};
        // A room charge of 0 chooses the NoHouse layouts. Empty settings give the detailed layout
        // and one copy; style "2" is concise and copies "-2" give one.
        QTest::newRow("detailed without room charge")
            << true << "P-GONE" << eight << 0.0 << ""
            << ""
            << "DREndExpenseNoHouse" << 1 << QStringList{"消费明细", "36.006.0030.00"} + detailedClosed
            << QStringList{"包厢费"};
        QTest::newRow("concise without room charge")
            << true << "P-GONE" << eight << 0.0 << "2"
            << "-2"
            << "DREndExpenseNoHouse_c" << 1 << QStringList{"消费明细", "36.006.0030.00"} + conciseClosed
            << QStringList{"开单", "包厢费"};
        QTest::newRow("copies 2.5 is 2") << true << "P-GONE" << eight << 0.0 << "0"
                                         << "2.5"
                                         << "DREndExpenseNoHouse" << 2
                                         << QStringList{"消费明细", "36.006.0030.00"} + detailedClosed
                                         << QStringList{"包厢费"};
        // Opened 2 hours 5 minutes before the print; the buy-out is 120; one
        // copy whatever the setting asks.
        QTest::newRow("interim list, detailed with the room charge so far")
            << false << "P1" << QDateTime(day1(), QTime(18, 20)) << 0.0 << "0"
            << "3"
            << "DREndExpense" << 1
            << QStringList{Venue,          "结帐单",         "地址：湖滨路88号", "电话：0571-88886666",
                           "欢迎再次光临", "开单03-0118:20", "结帐03-0120:25",   "时间2小时5分钟",
                           "收银员无",     "156.00无无",     "包厢费120.00"}
            << QStringList();
        // Opened by a station whose clock ran two hours ahead: the stay, its
        // charge and the total are unknown, never 0.00 or the goods alone.
        QTest::newRow("interim list of a bill opened ahead of now")
            << false << "P1" << QDateTime(day1(), QTime(22, 25)) << 0.0 << "0"
            << "3"
            << "DREndExpense" << 1 << QStringList{"结帐单", "时间未知", "未知无无", "包厢费未知"}
            << QStringList{"包厢费0.00", "36.00无无"};
        // A plan that charges nothing: the list without the room.
        QTest::newRow("interim list, concise without room charge")
            << false << "P0" << QDateTime(day1(), QTime(19, 25)) << 0.0 << "1"
            << "4"
            << "DREndExpenseNoHouse_c" << 1 << QStringList{"消费明细", "收银无", "36.00无无"}
            << QStringList{"开单", "包厢费"};
    }
    void finalBill()
    {
        QFETCH(bool, isFinal);
        QFETCH(QString, plan);
        QFETCH(QDateTime, open);
        QFETCH(double, theMoney);
        QFETCH(QString, style);
        QFETCH(QString, copiesSetting);
        QFETCH(QString, layout);
        QFETCH(int, copies);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        // Buy-out all day at 120, and one that charges nothing.
        for (const auto &[id, minimum] : {std::pair{"P1", 120}, std::pair{"P0", 0}})
            TestSupport::newPricePlan(id)
                .name("买断")
                .buyOut()
                .slot(1, 0, 24, 0)
                .slotBuyOut(1, 10, minimum)
                .unit(60)
                .make();
        // Room R1, named A01, of type 中包, carries the row's plan. P-GONE names no plan row.
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), plan);
        QVariantMap stored{{"PayLevelID", plan}};
        // Only a final bill stores the checkout figures; the interim list works its figures out
        // itself.
        if (isFinal)
            stored.insert({{"State", 0},
                           {"CloseTime", dbTime(QDateTime(QDate(2024, 3, 1), QTime(23, 40)))},
                           {"CloseOperator", QStringLiteral("赵会计")},
                           {"theMoney", theMoney},
                           {"oughtMoney", theMoney + 36},
                           {"NoMoney", 6},
                           {"factpay", theMoney + 30}});
        bill(QStringLiteral("B7"), QStringLiteral("R1"), open, QString(), stored);
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("爆米花"), QStringLiteral("T"));
        // Two batches, one row: 4 taken, the gift not charged.
        line(false, "B7", "X1", "A01", open, {"D1", "W1", 3, 12});
        // The gift line (last field true) adds 1 to the quantity but nothing to the amount. The
        // row prints 爆米花, 4, 36: "爆米花436".
        line(false, "B7", "X2", "A01", open, {"D2", "W1", 1, 12, "", "", 0, true}); // gift
        SettingsStore::SaveSetupValue(QStringLiteral("IndustryCategory"), style);
        SettingsStore::SaveSetupValue(QStringLiteral("EndBillNum"), copiesSetting);
        SettingsStore::SaveSetupValue(QStringLiteral("PrinterYM"), QStringLiteral("欢迎再次光临"));

        QVERIFY(!mdThisPrint::PrintExpense(Bills::findBill(QStringLiteral("B7")), isFinal).failed());

        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        // The copies count of the row gives the number of jobs, each on the receipt printer.
        QCOMPARE(m_session->jobs.size(), copies);
        QCOMPARE(m_session->jobs[0].report, layout);
        QCOMPARE(m_session->jobs[0].printer, QStringLiteral("Receipt"));
        const QString text = textOf(0);
        for (const QString &s : shown + QStringList{"爆米花436", "包厢中包-A01", "单据B7"})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in ") + text));
        for (const QString &s : notShown)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
    }

    void billWithoutLinesLeavesNoOldNumber()
    {
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), QString());
        const QDateTime open(QDate(2024, 3, 1), QTime(20, 0));
        const QVariantMap closed{{"State", 0},    {"CloseTime", dbTime(open.addSecs(600))},
                                 {"theMoney", 0}, {"oughtMoney", 0},
                                 {"NoMoney", 0},  {"factpay", 0}};
        bill(QStringLiteral("FIRST"), QStringLiteral("R1"), open, QString(), closed);
        // EMPTY has no lines and its room is missing, so its print must carry nothing of FIRST:
        // not its id, not room A01, not its open time.
        bill(QStringLiteral("EMPTY"), QStringLiteral("GONE-ROOM"), open, QString(), closed);
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("爆米花"), QStringLiteral("T"));
        line(false, "FIRST", "X1", "A01", open, {"D1", "W1", 1, 12});
        auto print = [](const QString &id) { return !mdThisPrint::PrintExpense(Bills::findBill(id), true).failed(); };
        QVERIFY(print(QStringLiteral("FIRST")));
        QVERIFY(print(QStringLiteral("EMPTY")));
        QCOMPARE(m_session->jobs.size(), 2);
        const QString text = textOf(1);
        QVERIFY(!text.contains(QStringLiteral("FIRST")));
        QVERIFY(!text.contains(QStringLiteral("A01")));
        QVERIFY(!text.contains(QStringLiteral("03-0120:00")));
    }

    void billPrintFailureShowsPlainBoxAfterRestore()
    {
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), QString());
        bill(QStringLiteral("B1"), QStringLiteral("R1"), QDateTime(QDate(2024, 3, 1), QTime(20, 0)), QString(),
             {{"theMoney", 0}, {"State", 0}});
        breakOutput();
        const mdThisPrint::PrintResult result = mdThisPrint::PrintExpense(Bills::findBill(QStringLiteral("B1")), true);
        QVERIFY(result.failed());
        // A failed bill print returns plain text, without the 错误信息 header, and shows no box.
        QVERIFY(!result.errorText().contains(QStringLiteral("错误信息")));
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // A figure stored as no number SQLite reads used to print as the number
    // its text begins with ('1,200' as 1200). Nothing prints; the print's
    // failure names the bill or sale and the field to mend.
    void damagedFigurePrintsNothing_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("document"); // 0 final bill, 1 interim list, 2 counter-sale receipt
        QTest::addColumn<QString>("named"); // empty: it prints
        QTest::newRow("final bill, room charge 1,200")
            << "UPDATE Expense SET theMoney = ?" << QVariant("1,200") << 0 << "消费单 B7的“包厢费”";
        // Full-width digits and a one-byte blob count as damaged as well. A NULL line and a
        // negative payment print.
        QTest::newRow("final bill, line 50abc") << "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D1'"
                                                << QVariant("50abc") << 0 << "消费单 B7 的 爆米花的“数量或金额”";
        QTest::newRow("interim list, line full-width")
            << "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D1'" << QVariant("２０") << 1
            << "消费单 B7 的 爆米花的“数量或金额”";
        QTest::newRow("receipt, settled 9,600")
            << "UPDATE Outsale SET factpay = ?" << QVariant("9,600") << 2 << "外卖单 S1的“实收金额”";
        QTest::newRow("receipt, line quantity blob")
            << "UPDATE OutsaleDetail SET num = ?" << QVariant(QByteArray("2", 1)) << 2
            << "外卖单 S1 的 爆米花的“数量或金额”";
        QTest::newRow("final bill, line null")
            << "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D1'" << QVariant() << 0 << QString();
        QTest::newRow("receipt, settled negative")
            << "UPDATE Outsale SET factpay = ?" << QVariant(-40) << 2 << QString();
    }
    void damagedFigurePrintsNothing()
    {
        QFETCH(QString, update);
        QFETCH(QVariant, stored);
        QFETCH(int, document);
        QFETCH(QString, named);
        // A P1 buy-out of 120 lets the interim list work out a room charge.
        TestSupport::newPricePlan("P1").name("买断").buyOut().slot(1, 0, 24, 0).slotBuyOut(1, 10, 120).unit(60).make();
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), QStringLiteral("P1"));
        const QDateTime open(day1(), QTime(19, 0));
        QVariantMap closed{{"PayLevelID", "P1"}};
        // Only the final bill gets checkout figures: 120 for the room plus 36 of goods makes 156.
        if (document == 0)
            closed.insert({{"State", 0},
                           {"CloseTime", dbTime(open.addSecs(3600))},
                           {"theMoney", 120},
                           {"oughtMoney", 156},
                           {"NoMoney", 0},
                           {"factpay", 156}});
        bill(QStringLiteral("B7"), QStringLiteral("R1"), open, QString(), closed);
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("爆米花"), QStringLiteral("T"));
        line(false, "B7", "X1", "A01", open, {"D1", "W1", 3, 12});
        DbAccess::insertRow(QStringLiteral("Outsale"),
                            {{"ExpenseID", "S1"},
                             {"OpenTime", dbTime(open)},
                             {"CloseTime", dbTime(open)},
                             {"CloseOperator", QStringLiteral("李收银")},
                             {"factpay", 40}});
        line(true, "S1", "S1", QStringLiteral("外卖"), open, {"O1", "W1", 2, 20});
        // Damages one stored figure, bound as the statement's single parameter.
        DbAccess::ExecuteSQL(update, {stored});

        // Document 2 prints the receipt from the Outsale rows. Documents 0 and 1 print bill B7 as
        // final or interim.
        const mdThisPrint::PrintResult result = document == 2
            ? mdThisPrint::PrintOutSale(DbAccess::query(QStringLiteral("SELECT * FROM Outsale")))
            : mdThisPrint::PrintExpense(Bills::findBill(QStringLiteral("B7")), document == 0);
        if (named.isEmpty()) {
            QVERIFY2(!result.failed(), qPrintable(result.errorText()));
            QCOMPARE(m_session->jobs.size(), 1);
            return;
        }
        QVERIFY(result.failed());
        QVERIFY2(result.errorText().contains(named), qPrintable(result.errorText()));
        QVERIFY(m_session->jobs.isEmpty());
    }

    // A bill gone before its print: nothing prints and the text says why.
    void missingBillPrintsNothing_data()
    {
        QTest::addColumn<PrintJob>("job");
        QTest::newRow("interim list") << PrintJob([] { return mdThisPrint::PrintExpense(std::nullopt, false); });
        QTest::newRow("final bill") << PrintJob([] { return mdThisPrint::PrintExpense(std::nullopt, true); });
        QTest::newRow("opening ticket") << PrintJob(
            [] { return mdThisPrint::PrintOpenSlip(std::nullopt, QStringLiteral("A01"), QStringLiteral("30")); });
    }
    void missingBillPrintsNothing()
    {
        QFETCH(PrintJob, job);
        // Pending failures of 0 shows the missing bill was told through the result, not as a
        // failed read.
        NotedFailures::Collector reads;
        const mdThisPrint::PrintResult result = job();
        QCOMPARE(result.errorText(), QStringLiteral("没有找到要打印的帐单。"));
        QCOMPARE(NotedFailures::pending(), 0);
        QVERIFY(m_session->jobs.isEmpty());
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // ---- legibility ------------------------------------------------------------

    // The concise bills' cashier line: the name at the left, the close time
    // standing apart at the right edge, also for a long name.
    void conciseCashierLine_data()
    {
        QTest::addColumn<double>("theMoney");
        QTest::addColumn<QString>("layout");
        QTest::newRow("with room charge") << 80.0 << "DREndExpense_c";
        QTest::newRow("without room charge") << 0.0 << "DREndExpenseNoHouse_c";
    }
    void conciseCashierLine()
    {
        QFETCH(double, theMoney);
        QFETCH(QString, layout);
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), QStringLiteral("P-GONE"));
        // Closed 22:44, so the words "12-14" and "22:44" must appear separately on the cashier
        // line.
        const QDateTime open(QDate(2024, 12, 14), QTime(20, 0));
        bill(QStringLiteral("B8"), QStringLiteral("R1"), open, QString(),
             {{"PayLevelID", "P-GONE"},
              {"State", 0},
              {"CloseTime", dbTime(QDateTime(QDate(2024, 12, 14), QTime(22, 44)))},
              {"CloseOperator", QStringLiteral("系统管理员")},
              {"theMoney", theMoney},
              {"oughtMoney", theMoney + 10},
              {"NoMoney", 0},
              {"factpay", theMoney + 10}});
        SettingsStore::SaveSetupValue(QStringLiteral("IndustryCategory"), QStringLiteral("1"));
        QVERIFY(!mdThisPrint::PrintExpense(Bills::findBill(QStringLiteral("B8")), true).failed());
        QCOMPARE(m_session->jobs.size(), 1);
        QCOMPARE(m_session->jobs[0].report, layout);
        const QList<PdfWord> words = pdfWords(m_session->jobs[0].pdfFile);
        QString all;
        for (const PdfWord &w : words)
            all += w.text + QLatin1Char(' ');
        auto find = [&](const QString &text) {
            return std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == text; });
        };
        const auto day = find(QStringLiteral("12-14"));
        const auto time = find(QStringLiteral("22:44"));
        QVERIFY2(day != words.end() && time != words.end(), qPrintable(all));
        // Right-aligned on the layout's right edge.
        const Report loaded = Report::load(layout);
        const ReportLayout &l = loaded.layout();
        // Layout measures are divided by 20 to give points, the unit of the PDF word boxes; the
        // time must end within 3 pt of that edge.
        const double rightEdge = (l.marginLeft + l.width) / 20.0;
        QVERIFY2(qAbs(time->box.right() - rightEdge) < 3, qPrintable(QString::number(time->box.right())));
        // The name's characters end a blank's width before the day starts.
        const QString name = QStringLiteral("系统管理员");
        // Each word whose last character belongs to the name and which shares the day's line must
        // end at least 2 pt before the day starts.
        for (const PdfWord &w : words) {
            if (w.text.isEmpty() || !name.contains(w.text.right(1)) || w.box.bottom() < day->box.top()
                || w.box.top() > day->box.bottom())
                continue;
            QVERIFY2(w.box.right() + 2.0 <= day->box.left(),
                     qPrintable(w.text + QStringLiteral(" runs into the time: ") + all));
        }
    }

    void longTextsStayOnTheReceipt_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("consumption ticket") << "consumption";
        QTest::newRow("kitchen ticket") << "kitchen";
        QTest::newRow("counter-sale receipt") << "outsale";
        QTest::newRow("room bill") << "bill";
    }
    void longTextsStayOnTheReceipt()
    {
        QFETCH(QString, document);
        const QString longName = QStringLiteral("特级法式香草黑椒牛排配时令蔬菜拼盘");
        const QString remark = QStringLiteral("七分熟少盐不要洋葱酱汁另放");
        // A long company name stresses the heading's width as well.
        SystemInfo::ThisCompanyName = QStringLiteral("青禾量贩式KTV主题会所湖滨路旗舰店（二期）");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"));
        wareType(QStringLiteral("T1"), 1);
        ware(QStringLiteral("W1"), longName, QStringLiteral("T1"), 168);
        ware(QStringLiteral("W2"), QStringLiteral("可乐"), QStringLiteral("T1"), 8);
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("豪华大包"), QString());
        const QDateTime t(QDate(2024, 3, 1), QTime(20, 0));
        // Total 344 = 2 × 168 + 8 for the two lines.
        bill(QStringLiteral("20240301-200000-01"), QStringLiteral("R1"), t, QStringLiteral("欧阳小明"),
             {{"State", 0},
              {"CloseTime", dbTime(t.addSecs(3600))},
              {"CloseOperator", QStringLiteral("李收银")},
              {"theMoney", 0},
              {"oughtMoney", 344},
              {"NoMoney", 0},
              {"factpay", 344}});
        const bool isOutsale = document == QLatin1String("outsale");
        const QString id = isOutsale ? QStringLiteral("20240301-00001") : QStringLiteral("20240301-200000-01");
        if (isOutsale)
            DbAccess::insertRow(QStringLiteral("Outsale"),
                                {{"ExpenseID", id},
                                 {"CloseTime", dbTime(t)},
                                 {"CloseOperator", QStringLiteral("李收银")},
                                 {"factpay", 344}});
        line(isOutsale, id, id, isOutsale ? QStringLiteral("外卖") : QStringLiteral("A01"), t,
             {"D1", "W1", 2, 168, "1", remark});
        line(isOutsale, id, id, isOutsale ? QStringLiteral("外卖") : QStringLiteral("A01"), t.addSecs(60),
             {"D2", "W2", 1, 8, "1"});

        if (document == QLatin1String("consumption")) {
            // Kitchen printing is switched off, so the consumption ticket is the only job.
            TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = false; });
            mdThisPrint::PrintExpenseThis(true, id, QStringLiteral("欧阳小明"));
        } else if (document == QLatin1String("kitchen")) {
            printHC(false, id, false);
        } else if (isOutsale) {
            QVERIFY(!mdThisPrint::PrintOutSale(DbAccess::query(QStringLiteral("SELECT * FROM Outsale"))).failed());
        } else {
            QVERIFY(!mdThisPrint::PrintExpense(Bills::findBill(id), true).failed());
        }
        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        QCOMPARE(m_session->jobs.size(), 1);

        // Every word inside the layout's width, none printed over another,
        // the numbers and names whole, the long texts complete.
        const Report loaded = Report::load(m_session->jobs[0].report);
        const ReportLayout &layout = loaded.layout();
        // Half a point of tolerance is allowed past the layout's right edge.
        const double rightEdge = (layout.marginLeft + layout.width) / 20.0 + 0.5;
        const QList<PdfWord> words = pdfWords(m_session->jobs[0].pdfFile);
        QVERIFY(!words.isEmpty());
        QString all;
        for (int i = 0; i < words.size(); ++i) {
            all += words[i].text;
            QVERIFY2(words[i].box.right() <= rightEdge,
                     qPrintable(QStringLiteral("%1 ends at %2 pt, past %3")
                                    .arg(words[i].text)
                                    .arg(words[i].box.right())
                                    .arg(rightEdge)));
            // Every pair of words is checked, so no two words may overlap anywhere on the page.
            for (int j = i + 1; j < words.size(); ++j)
                QVERIFY2(!overPrinted(words[i], words[j]),
                         qPrintable(words[i].text + QStringLiteral(" over ") + words[j].text));
        }
        // Ids, the waiter and the kitchen number must each print as one whole word. So must the
        // quantity 2, which must stand apart from the name.
        const QStringList whole = document == QLatin1String("kitchen")
            ? QStringList{id, QStringLiteral("欧阳小明"), QStringLiteral("H1_20240301-00001"), QStringLiteral("2")}
            : QStringList{id, QStringLiteral("2")}; // the quantity stands apart from the name
        for (const QString &w : whole)
            QVERIFY2(std::any_of(words.begin(), words.end(), [&](const PdfWord &pw) { return pw.text == w; }),
                     qPrintable(w + QStringLiteral(" is not one word in ") + all));
        // Drops every character outside the long name's set, so the name may wrap across words yet
        // must appear whole and in order.
        QString name = all;
        name.remove(QRegularExpression(QStringLiteral("[^特级法式香草黑椒牛排配时令蔬菜拼盘]")));
        QVERIFY2(name.contains(longName), qPrintable(all));
        if (document == QLatin1String("kitchen")) {
            QString note = all;
            note.remove(QRegularExpression(QStringLiteral("[^七分熟少盐不要洋葱酱汁另放]")));
            QVERIFY2(note == remark, qPrintable(all));
        }
    }

    // Every money figure prints to two decimals, as one word standing at
    // least a digit's width (4 pt) apart from whatever shares its line, up to
    // the largest amount a bill takes; once "果盘 2116.68" ran quantity and
    // amount together (3 pt apart) and 12.50 printed as "12.5".
    void amountsStandApart_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("style"); // IndustryCategory: 0 detailed, 1 concise
        QTest::addColumn<double>("roomCharge");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("figures"); // besides the lines' amounts
        // Bill figures: ought 99999999.99, discount 0.01, paid 99999999.98.
        const QStringList bill{"99999999.99", "0.01", "99999999.98"};
        QTest::newRow("bill, detailed") << "bill"
                                        << "0" << 99999999.99 << "DREndExpense" << bill + QStringList{"99999999.99"};
        QTest::newRow("bill, concise") << "bill"
                                       << "1" << 99999999.99 << "DREndExpense_c" << bill + QStringList{"99999999.99"};
        QTest::newRow("bill without room, detailed") << "bill"
                                                     << "0" << 0.0 << "DREndExpenseNoHouse" << bill;
        QTest::newRow("bill without room, concise") << "bill"
                                                    << "1" << 0.0 << "DREndExpenseNoHouse_c" << bill;
        // Lines give 2 × 58.34 = 116.68, 3 × 33333333.33 = 99999999.99 and 1 × 12.5 = 12.50. The
        // consumption total is their sum, 100000129.17.
        QTest::newRow("consumption ticket") << "consumption"
                                            << "0" << 0.0 << "DRExpenseThis" << QStringList{"100000129.17"};
        // The unit prices print too.
        QTest::newRow("counter-sale receipt")
            << "outsale"
            << "0" << 0.0 << "DROutSale" << QStringList{"99999999.99", "58.34", "33333333.33", "12.50"};
    }
    void amountsStandApart()
    {
        QFETCH(QString, document);
        QFETCH(QString, style);
        QFETCH(double, roomCharge);
        QFETCH(QString, layout);
        QFETCH(QStringList, figures);
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("果盘"), QStringLiteral("T"), 58.34);
        ware(QStringLiteral("W2"), QStringLiteral("至尊套餐"), QStringLiteral("T"), 33333333.33);
        ware(QStringLiteral("W3"), QStringLiteral("茶"), QStringLiteral("T"), 12.5);
        room(QStringLiteral("R1"), QStringLiteral("A01"), QStringLiteral("中包"), QStringLiteral("P-GONE"));
        const QDateTime t(QDate(2024, 3, 1), QTime(20, 0));
        const bool isOutsale = document == QLatin1String("outsale");
        const QString id = isOutsale ? QStringLiteral("20240301-00001") : QStringLiteral("B1");
        bill(QStringLiteral("B1"), QStringLiteral("R1"), t, QStringLiteral("小王"),
             {{"PayLevelID", "P-GONE"},
              {"State", 0},
              {"CloseTime", dbTime(t.addSecs(3600))},
              {"CloseOperator", QStringLiteral("李收银")},
              {"theMoney", roomCharge},
              {"oughtMoney", 99999999.99},
              {"NoMoney", 0.01},
              {"factpay", 99999999.98}});
        if (isOutsale)
            DbAccess::insertRow(QStringLiteral("Outsale"),
                                {{"ExpenseID", id},
                                 {"CloseTime", dbTime(t)},
                                 {"CloseOperator", QStringLiteral("李收银")},
                                 {"factpay", 99999999.99}});
        const QString theCode = isOutsale ? QStringLiteral("外卖") : QStringLiteral("A01");
        line(isOutsale, id, id, theCode, t, {"D1", "W1", 2, 58.34});
        line(isOutsale, id, id, theCode, t.addSecs(60), {"D2", "W2", 3, 33333333.33});
        line(isOutsale, id, id, theCode, t.addSecs(120), {"D3", "W3", 1, 12.5});
        SettingsStore::SaveSetupValue(QStringLiteral("IndustryCategory"), style);

        if (document == QLatin1String("consumption"))
            mdThisPrint::PrintExpenseThis(true, id, QStringLiteral("小王"));
        else if (isOutsale)
            QVERIFY(!mdThisPrint::PrintOutSale(DbAccess::query(QStringLiteral("SELECT * FROM Outsale"))).failed());
        else
            QVERIFY(!mdThisPrint::PrintExpense(Bills::findBill(id), true).failed());
        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        QCOMPARE(m_session->jobs.size(), 1);
        QCOMPARE(m_session->jobs[0].report, layout);

        const Report loaded = Report::load(layout);
        const ReportLayout &l = loaded.layout();
        const double rightEdge = (l.marginLeft + l.width) / 20.0 + 0.5;
        const QList<PdfWord> words = pdfWords(m_session->jobs[0].pdfFile);
        QString all;
        for (const PdfWord &w : words)
            all += w.text + QLatin1Char(' ');
        // Two words share a line when their vertical overlap exceeds half the smaller height.
        const auto sameLine = [](const PdfWord &a, const PdfWord &b) {
            return qMin(a.box.bottom(), b.box.bottom()) - qMax(a.box.top(), b.box.top())
                > 0.5 * qMin(a.box.height(), b.box.height());
        };
        // Both amounts and the quantities 2 and 3 must stand apart as well.
        const QStringList apart = figures + QStringList{"116.68", "99999999.99", "12.50", "2", "3"};
        for (const QString &figure : apart) {
            int seen = 0;
            for (const PdfWord &found : words) {
                if (found.text != figure)
                    continue;
                ++seen;
                QVERIFY2(found.box.right() <= rightEdge, qPrintable(figure + QStringLiteral(" runs off the paper")));
                for (const PdfWord &w : words) {
                    if (&w == &found || !sameLine(w, found))
                        continue;
                    // The gap is the horizontal distance between the two boxes, whichever comes
                    // first. Overlapping boxes give a negative gap.
                    const double gap = qMax(w.box.left() - found.box.right(), found.box.left() - w.box.right());
                    QVERIFY2(
                        gap >= 4.0,
                        qPrintable(
                            QStringLiteral("%1 and %2 are %3 pt apart in %4").arg(figure, w.text).arg(gap).arg(all)));
                }
            }
            QVERIFY2(seen > 0, qPrintable(figure + QStringLiteral(" is not one word in ") + all));
        }
        // "12.5" standing alone as a word would mean an amount lost its second decimal.
        QVERIFY2(!all.contains(QStringLiteral(" 12.5 ")), qPrintable(all));
    }

    // A kitchen ticket's quantity of several characters prints clear of the
    // goods name and of the remark, as one whole word.
    void kitchenQuantityClearOfTheName_data()
    {
        QTest::addColumn<double>("num");
        QTest::addColumn<QString>("shown");
        // Quantities of three characters: whole numbers, leading zeros and decimals.
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("12.5") << 12.5 << "12.5";
    }
    void kitchenQuantityClearOfTheName()
    {
        QFETCH(double, num);
        QFETCH(QString, shown);
        const QString longName = QStringLiteral("特级法式香草黑椒牛排配时令蔬菜拼盘");
        station(1, true, QStringLiteral("Kitchen1"));
        wareType(QStringLiteral("T1"), 1);
        ware(QStringLiteral("W1"), longName, QStringLiteral("T1"), 168);
        bill(QStringLiteral("B1"), QStringLiteral("R1"), at(), QStringLiteral("小王"));
        line(false, "B1", "K9", "A01", at(), {"D1", "W1", num, 168, "1", QStringLiteral("少辣")});
        printHC(false, QStringLiteral("K9"), false);
        QCOMPARE(m_session->jobs.size(), 1);
        const QList<PdfWord> words = pdfWords(m_session->jobs[0].pdfFile);
        QString all;
        for (const PdfWord &w : words)
            all += w.text + QLatin1Char(' ');
        const auto quantity = std::find_if(words.begin(), words.end(),
                                           [&](const PdfWord &w) { return w.text == shown; });
        QVERIFY2(quantity != words.end(), qPrintable(shown + QStringLiteral(" is not one word in ") + all));
        for (const PdfWord &w : words)
            QVERIFY2(&w == &*quantity || !overPrinted(w, *quantity),
                     qPrintable(w.text + QStringLiteral(" over ") + shown));
        QString name = all;
        name.remove(QRegularExpression(QStringLiteral("[^特级法式香草黑椒牛排配时令蔬菜拼盘]")));
        QVERIFY2(name.contains(longName), qPrintable(all));
        // The name's words end before the quantity starts on its lines.
        for (const PdfWord &w : words) {
            // Name words are picked by their first character; those on the quantity's lines must
            // end before it, within 0.5 pt.
            const bool nameWord = !w.text.isEmpty() && longName.contains(w.text.left(1));
            if (nameWord && w.box.top() < quantity->box.bottom() && w.box.bottom() > quantity->box.top())
                QVERIFY2(w.box.right() <= quantity->box.left() + 0.5,
                         qPrintable(w.text + QStringLiteral(" reaches into ") + shown));
        }
    }

    // ---- counter-sale receipt -------------------------------------------------

    void counterSaleReceipt_data()
    {
        QTest::addColumn<QString>("copiesSetting");
        QTest::addColumn<int>("copies");
        QTest::newRow("2 copies") << "2" << 2;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("-1") << "-1" << 1;
    }
    void counterSaleReceipt()
    {
        QFETCH(QString, copiesSetting);
        QFETCH(int, copies);
        wareType(QStringLiteral("T"), 0);
        ware(QStringLiteral("W1"), QStringLiteral("红牛"), QStringLiteral("T"), 10); // list price 10
        ware(QStringLiteral("W2"), QStringLiteral("薯片"), QStringLiteral("T"), 6);
        const QDateTime t(QDate(2024, 3, 1), QTime(21, 7, 33));
        DbAccess::insertRow(QStringLiteral("Outsale"),
                            {{"ExpenseID", "20240301-00003"},
                             {"OpenTime", dbTime(t)},
                             {"CloseTime", dbTime(t)},
                             {"CloseOperator", QStringLiteral("李收银")},
                             {"factpay", 40}});
        // Sold at 8 (discounted) in two lines of 2 and 3 units.
        line(true, "20240301-00003", "20240301-00003", QStringLiteral("外卖"), t, {"O1", "W1", 2, 8});
        // O1 and O2 are one row: 红牛, 5 units at 8.00, 40.00. O3 is half a unit of 薯片 at 0.
        line(true, "20240301-00003", "20240301-00003", QStringLiteral("外卖"), t, {"O2", "W1", 3, 8});
        line(true, "20240301-00003", "20240301-00003", QStringLiteral("外卖"), t, {"O3", "W2", 0.5, 0});
        // OutSaleNum gives the copies: 2 prints two, while empty, 0 and −1 print one.
        SettingsStore::SaveSetupValue(QStringLiteral("OutSaleNum"), copiesSetting);

        const RecordSet sale = DbAccess::query(QStringLiteral("SELECT * FROM Outsale"));
        QVERIFY(!mdThisPrint::PrintOutSale(sale).failed());

        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        QCOMPARE(m_session->jobs.size(), copies);
        QCOMPARE(m_session->jobs[0].report, QStringLiteral("DROutSale"));
        QCOMPARE(m_session->jobs[0].caption, QStringLiteral("外卖结帐单"));
        const QString text = textOf(0);
        for (const QString &s : {Venue, QStringLiteral("单号20240301-00003"), QStringLiteral("收银李收银03-0121:07"),
                                 QStringLiteral("消费合计：40.00"), QStringLiteral("红牛5"),
                                 QStringLiteral("8.0040.00"), QStringLiteral("薯片0.5")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in ") + text));
        // Only the sold price may appear; the list price of 10 must not.
        QVERIFY2(!text.contains(QStringLiteral("10.00")), "the list price is not the sold price");
    }

    // A copies count stored damaged prints no copy of its document and says
    // which setting to mend; a station whose count reads prints as ever.
    void damagedCopiesPrintNothing_data()
    {
        QTest::addColumn<QString>("stored");
        for (const char *stored : {"2abc", "1,000", "１", "12O"})
            QTest::newRow(stored) << QString::fromUtf8(stored);
    }
    void damagedCopiesPrintNothing()
    {
        QFETCH(QString, stored);
        // Every damaged copies setting is told with this same sentence, naming the setting, its
        // key, the stored text and what was not printed.
        const auto told = [&](const QString &caption, const QString &key, const QString &undone) {
            return QStringLiteral("设置“%1”（%2）数据已损坏（存为“%3”），不是有效的数字，%4！请先修正这个设置。")
                .arg(caption, key, stored, undone);
        };
        // Kitchen station 1's count damaged, station 3's good.
        kitchenBatch();
        station(1, true, QStringLiteral("Kitchen1"));
        station(3, true, QStringLiteral("Kitchen3"));
        // HCNum is station 1's copies count, while HCNum3 stays valid. The settings are reloaded
        // so the damage is seen, then both stations are set in use again.
        SettingsStore::SaveSetupValue(QStringLiteral("HCNum"), stored);
        SettingsStore::SaveSetupValue(QStringLiteral("HCNum3"), QStringLiteral("1"));
        QVERIFY(SystemInfo::LoadSetupValue());
        station(1, true, QStringLiteral("Kitchen1"), 0);
        station(3, true, QStringLiteral("Kitchen3"));
        QVERIFY(SystemInfo::SetupValue().damaged(Settings::Id::HCNum));
        // Station 1 prints nothing and warns; station 3 prints its ticket.
        QCOMPARE(printHC(false, QStringLiteral("K1"), false),
                 QStringList{told(QStringLiteral("后厨打印机1打印份数"), QStringLiteral("HCNum"),
                                  QStringLiteral("后厨打印机1的后厨单没有打印"))});
        QCOMPARE(captions(), QStringList{QStringLiteral("H3_20240301-00001")});

        // The final bill.
        const QDateTime open(QDate(2024, 3, 1), QTime(20, 0));
        bill(QStringLiteral("B9"), QStringLiteral("R1"), open, QString(),
             {{"State", 0}, {"CloseTime", dbTime(open.addSecs(600))}, {"theMoney", 0}, {"factpay", 0}});
        // A damaged EndBillNum stops the final bill, and the result carries the sentence.
        SettingsStore::SaveSetupValue(QStringLiteral("EndBillNum"), stored);
        const mdThisPrint::PrintResult bill = mdThisPrint::PrintExpense(Bills::findBill(QStringLiteral("B9")), true);
        QCOMPARE(
            bill.errorText(),
            told(QStringLiteral("结帐单据打印份数"), QStringLiteral("EndBillNum"), QStringLiteral("结帐单没有打印")));

        // The counter-sale receipt.
        DbAccess::insertRow(QStringLiteral("Outsale"),
                            {{"ExpenseID", "20240301-00003"},
                             {"OpenTime", dbTime(open)},
                             {"CloseTime", dbTime(open)},
                             {"factpay", 40}});
        // A damaged OutSaleNum stops the receipt in the same way.
        SettingsStore::SaveSetupValue(QStringLiteral("OutSaleNum"), stored);
        const mdThisPrint::PrintResult receipt = mdThisPrint::PrintOutSale(
            DbAccess::query(QStringLiteral("SELECT * FROM Outsale")));
        QCOMPARE(receipt.errorText(),
                 told(QStringLiteral("外卖单据打印份数"), QStringLiteral("OutSaleNum"),
                      QStringLiteral("外卖结帐单没有打印")));

        // The station-3 kitchen ticket is the only job of the whole test.
        QCOMPARE(m_session->jobs.size(), 1);
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    void counterSaleReceiptFailure()
    {
        // A sale with only an id and a payment is enough for the print to reach the output and
        // fail there.
        DbAccess::insertRow(QStringLiteral("Outsale"), {{"ExpenseID", "S1"}, {"factpay", 1}});
        breakOutput();
        QVERIFY(mdThisPrint::PrintOutSale(DbAccess::query(QStringLiteral("SELECT * FROM Outsale"))).failed());
        QVERIFY(m_session->boxes.shown.isEmpty());
    }

    // ---- opening ticket -------------------------------------------------------

    void openingTicket()
    {
        bill(QStringLiteral("20240301-140500-01"), QStringLiteral("R1"), QDateTime(QDate(2024, 3, 1), QTime(14, 5)),
             QString());
        const std::optional<Bills::BillRow> b = Bills::findBill(QStringLiteral("20240301-140500-01"));
        // The opening ticket of room A01 with a ticket charge of "30", printed on the receipt
        // printer with the DRStartExpense layout.
        QVERIFY(!mdThisPrint::PrintOpenSlip(b, QStringLiteral("A01"), QStringLiteral("30")).failed());
        QCOMPARE(m_session->jobs.size(), 1);
        QCOMPARE(m_session->jobs[0].report, QStringLiteral("DRStartExpense"));
        QCOMPARE(m_session->jobs[0].printer, QStringLiteral("Receipt"));
        const QString text = textOf(0);
        for (const QString &s :
             {Venue, QStringLiteral("接待单据"), QStringLiteral("地址：湖滨路88号"),
              QStringLiteral("单号20240301-140500-01"), QStringLiteral("门票30"), QStringLiteral("开单03-0114:05"),
              QStringLiteral("接待张三"), QStringLiteral("包厢号A01"), QStringLiteral("签字：")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in ") + text));

        m_session->jobs.clear();
        breakOutput();
        // The opening prints inside its transaction: the text comes back, no box.
        QVERIFY(mdThisPrint::PrintOpenSlip(b, QStringLiteral("A01"), QStringLiteral("30")).failed());
        QVERIFY(m_session->boxes.shown.isEmpty());
    }
};

QEL_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
