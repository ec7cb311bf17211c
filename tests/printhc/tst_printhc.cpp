/*
 * Drives the kitchen-ticket reprint window frmPrintHC and the mdThisPrint print calls against a
 * fixture database that is seeded fresh for every test. init fixes the clock at Now and writes
 * numbered lines for room bill B1 and for one counter sale, some inside and some outside the two
 * hours the window lists. Each test opens the window through ShowMe, selects a row or types a
 * search, and clicks. It then checks the list and the print jobs and message boxes that the
 * PrintSession recorded. Several tests also check that ticket numbers and number counters stay
 * unchanged. cleanup disarms read failures, closes the window, restores the clock and drops the
 * session.
 */
#include "Clock.h"
#include "DocFixture.h"
#include "NotedFailures.h"

#include "AppState.h"
#include "Bills.h"
#include "DbAccess.h"
#include "ListView.h"
#include "Printers.h"
#include "Report.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmPrintHC.h"
#include "mdThisPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace DocFixture;

// Registers the job type so that QTest data rows can carry a print call as a std::function, and
// QFETCH can read it back in failedReadsComeBackWithoutABox.
Q_DECLARE_METATYPE(std::function<mdThisPrint::PrintResult()>)

namespace {

// Every time in the seed data is set relative to this fixed moment, which init hands to Clock;
// 14:00:30 makes the listed range start at 12:00 once cut to the minute.
const QDateTime Now(QDate(2024, 3, 1), QTime(14, 0, 30));

// Writes one order line through the fixture, then stamps its ticket number with an UPDATE. A
// counter sale goes to OutsaleDetail under its own code as ExpenseID, with 外卖 as its room code.
// Any other line goes to ExpenseDetail under bill B1, with room code A01.
void numbered(bool isOutsale, const QString &detailID, const QString &thisCode, const QString &ware,
              const QString &flags, const QDateTime &time, const QString &printNo)
{
    const QString theCode = isOutsale ? QStringLiteral("外卖") : QStringLiteral("A01");
    const QString expenseID = isOutsale ? thisCode : QStringLiteral("B1");
    line(isOutsale, expenseID, thisCode, theCode, time, {detailID, ware, 1, 10, flags});
    DbAccess::ExecuteSQL(QStringLiteral("UPDATE %1 SET printNo = ? WHERE DetailID = ?")
                             .arg(isOutsale ? "OutsaleDetail" : "ExpenseDetail"),
                         {printNo, detailID});
}

} // namespace

class TestPrintHC : public QObject
{
    Q_OBJECT

private:
    // Created anew in init and reset in cleanup, so the boxes, jobs and printer failures that one
    // test records never reach the next test.
    std::unique_ptr<DocFixture::PrintSession> m_session;

private slots:
    void init()
    {
        m_session = std::make_unique<DocFixture::PrintSession>();
        Clock::set(Now);

        wareType(QStringLiteral("T1"), 1);
        wareType(QStringLiteral("T2"), 0, 1);
        ware(QStringLiteral("W1"), QStringLiteral("宫保鸡丁"), QStringLiteral("T1"));
        ware(QStringLiteral("W2"), QStringLiteral("扎啤"), QStringLiteral("T2"));
        // Bill B1 in room R1 carries waiter 小王, whose name the reprinted room-bill tickets must
        // show.
        bill(QStringLiteral("B1"), QStringLiteral("R1"), Now.addSecs(-4 * 3600), QStringLiteral("小王"));
        // Batch K1: one ticket per station; its station-1 lines saved in two minutes.
        numbered(false, "K1a", "K1", "W1", "1", Now.addSecs(-30 * 60), "H1_20240301-00004");
        numbered(false, "K1b", "K1", "W1", "1", Now.addSecs(-29 * 60), "H1_20240301-00004");
        // Saved in the same minute as K1a, seconds apart: one row with it.
        numbered(false, "K1d", "K1", "W1", "1", Now.addSecs(-30 * 60 - 20), "H1_20240301-00004");
        // K1c shares batch K1 but holds the station-2 ticket, so reprinting any row of K1 prints
        // both stations' tickets.
        numbered(false, "K1c", "K1", "W2", "2", Now.addSecs(-30 * 60), "H2_20240301-00002");
        // At the start of the two hours (cut to the minute: 12:00) and just before it.
        numbered(false, "K2a", "K2", "W1", "1", QDateTime(QDate(2024, 3, 1), QTime(12, 0)), "H1_20240301-00003");
        // K3a, one second before 12:00, falls outside the listed range, so ticket
        // H1_20240301-00001 never appears.
        numbered(false, "K3a", "K3", "W1", "1", QDateTime(QDate(2024, 3, 1), QTime(11, 59, 59)), "H1_20240301-00001");
        // A line never numbered.
        line(false, "B1", "K4", "A01", Now, {"K4a", "W1", 1, 10, "1"});
        // A counter sale.
        numbered(true, "O1", "20240301-00009", "W2", "2", Now.addSecs(-10 * 60), "H2_20240301-00003");
    }
    void cleanup()
    {
        // The read failure is disarmed first, so closing the window and everything after it reads
        // normally even when a test stopped before its own reset.
        DbAccess::failReadAt(0);
        TestSupport::closeInstance<frmPrintHC>();
        Clock::reset();
        m_session.reset();
    }

    void windowAndControls()
    {
        frmPrintHC *w = frmPrintHC::ShowMe();
        QCOMPARE(w->objectName(), QStringLiteral("frmPrintHC"));
        QCOMPARE(w->windowTitle(), QStringLiteral("补打后厨单据"));
        QVERIFY(!w->isModal());
        QCOMPARE(w->findChild<QLabel *>("Label1")->text(), QStringLiteral("票据号"));
        QCOMPARE(w->findChild<QPushButton *>("Command1")->text(), QStringLiteral("查找"));
        QCOMPARE(w->findChild<QPushButton *>("OKButton")->text(), QStringLiteral("补打"));
        QCOMPARE(w->findChild<QPushButton *>("CancelButton")->text(), QStringLiteral("关闭"));
        auto *list = w->findChild<ListView *>("lvwThis");
        QVERIFY(list && w->findChild<QLineEdit *>("txtThis"));
        QCOMPARE(list->columnCount(), 5);
        QCOMPARE(list->columnCaption(0), QStringLiteral("后厨单号"));
        QCOMPARE(list->columnCaption(4), QStringLiteral("本次消费号"));
        // The hidden column still holds the batch code, which row 0 shows as K1 in
        // listsTheLastTwoHours. Sorting by header click is off, so the rows keep the order the
        // window loaded.
        QVERIFY(list->isColumnHidden(int(frmPrintHC::Column::ThisCode)));
        QVERIFY(!list->clickSorts());
    }

    // Traced from init: K1b at 13:31:30 gives the first row. K1a at 13:30:30 and K1d at 13:30:10
    // share ticket and minute, so they give one 13:30 row. K1c gives H2's 13:30 row, and K2a at
    // 12:00 is the oldest kept. K3a and the unnumbered K4a are absent. The counter sale at 13:50
    // comes last although it is newer.
    void listsTheLastTwoHours()
    {
        frmPrintHC *w = frmPrintHC::ShowMe();
        ListView *list = w->lvwThis;
        // Room-bill tickets first, newest first; then the counter sale's.
        QCOMPARE(TestSupport::listColumn(list, int(frmPrintHC::Column::PrintNo)),
                 (QStringList{"H1_20240301-00004", "H1_20240301-00004", "H2_20240301-00002", "H1_20240301-00003",
                              "H2_20240301-00003"}));
        QCOMPARE(TestSupport::listColumn(list, int(frmPrintHC::Column::Time)),
                 (QStringList{QStringLiteral("01日 13:31"), QStringLiteral("01日 13:30"), QStringLiteral("01日 13:30"),
                              QStringLiteral("01日 12:00"), QStringLiteral("01日 13:50")}));
        QCOMPARE(list->text(4, int(frmPrintHC::Column::TheCode)), QStringLiteral("外卖"));
        QCOMPARE(list->text(4, int(frmPrintHC::Column::ExpenseID)), QStringLiteral("20240301-00009"));
        QCOMPARE(list->text(0, int(frmPrintHC::Column::ThisCode)), QStringLiteral("K1"));
        // The row tag tells room-bill rows (0) from counter-sale rows (1).
        QCOMPARE(list->itemTag(0).toInt(), 0);
        QCOMPARE(list->itemTag(4).toInt(), 1);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        // The text is trimmed and compared without case, and any part of the number matches, as
        // this row and the next show.
        QTest::newRow("station 2, lower case") << " h2_ " << QStringList{"H2_20240301-00002", "H2_20240301-00003"};
        QTest::newRow("part of the serial") << "-00003" << QStringList{"H1_20240301-00003", "H2_20240301-00003"};
        QTest::newRow("blanks keep everything")
            << "   "
            << QStringList{"H1_20240301-00004", "H1_20240301-00004", "H2_20240301-00002", "H1_20240301-00003",
                           "H2_20240301-00003"};
        QTest::newRow("nothing found") << "H5_" << QStringList();
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        frmPrintHC *w = frmPrintHC::ShowMe();
        w->txtThis->setText(text);
        QTest::keyClick(w->txtThis, Qt::Key_Return); // Enter searches
        QCOMPARE(TestSupport::listColumn(w->lvwThis, frmPrintHC::Column::PrintNo), numbers);
        // The button reloads first: a narrower search on a filtered list still works.
        w->txtThis->setText(QStringLiteral("H1_"));
        w->Command1->click();
        // 3 counts the two H1_20240301-00004 rows and H1_20240301-00003. The nothing-found row
        // proves the reload, since its list was empty before the click.
        QCOMPARE(w->lvwThis->itemCount(), 3);
    }

    void reprintWithoutSelectionAsks()
    {
        frmPrintHC *w = frmPrintHC::ShowMe();
        // With the selection cleared by -1, the reprint button has no row to act on, so it may
        // only warn and must send no job.
        w->lvwThis->selectRow(-1);
        w->OKButton->click();
        QCOMPARE(m_session->boxes.texts(), QStringList{QStringLiteral("请选择要补打的票据！")});
        QCOMPARE(m_session->boxes.shown[0].icon, QMessageBox::Warning);
        QVERIFY(m_session->jobs.isEmpty());
    }

    void reprint_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("who");
        // Any row of a batch reprints every station in use for that batch.
        QTest::newRow("room bill, station 2 row")
            << 2 << QStringList{"H1_20240301-00004", "H2_20240301-00002"} << QStringLiteral("服务员小王");
        // The counter sale has a single station-2 line, so only its one ticket is reprinted,
        // signed by the cashier rather than a waiter.
        QTest::newRow("counter sale") << 4 << QStringList{"H2_20240301-00003"} << QStringLiteral("收银员李收银");
    }
    void reprint()
    {
        QFETCH(int, row);
        QFETCH(QStringList, captions);
        QFETCH(QString, who);
        TestSupport::changeSettings(
            [](SystemInfo::SetupValueRecord &s) { s.IsUseHC = false; }); // the reprint does not depend on it
        // Both stations get a printer, since a batch reprint prints one ticket per station the
        // batch uses.
        station(1, true, QStringLiteral("Kitchen1"));
        station(2, true, QStringLiteral("Bar"));
        // The ticket numbers of every line are joined and taken before the reprint, so the check
        // after it can show that reprinting assigns no number.
        const QString before = DbAccess::queryValue(
            QStringLiteral("SELECT group_concat(printNo) FROM (SELECT printNo FROM ExpenseDetail "
                           "UNION ALL SELECT printNo FROM OutsaleDetail)"));
        frmPrintHC *w = frmPrintHC::ShowMe();
        w->lvwThis->selectRow(row);
        w->OKButton->click();

        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        QStringList got;
        for (const auto &j : m_session->jobs)
            got << j.caption;
        QCOMPARE(got, captions);
        // The last job's PDF text, after squeezed, must carry the reprint mark and the waiter or
        // cashier named in the data row.
        const QString text = squeezed(pdfText(m_session->jobs.last().pdfFile));
        QVERIFY2(text.contains(QStringLiteral("补")) && text.contains(who), qPrintable(text));
        // Nothing changed: no new number, no line touched; the window stays.
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr1")), QString());
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("NextNo_Pr2")), QString());
        QCOMPARE(
            DbAccess::queryValue(QStringLiteral("SELECT group_concat(printNo) FROM (SELECT printNo FROM ExpenseDetail "
                                                "UNION ALL SELECT printNo FROM OutsaleDetail)")),
            before);
        QVERIFY(w->isVisible());
        // The window still lists the same five rows after printing.
        QCOMPARE(w->lvwThis->itemCount(), 5);
    }

    // Goods ordered in 104 whose party moved to 105, or was merged into the
    // party of 105: the list and the reprinted ticket send the kitchen to 105.
    void reprintNamesTheRoomTheBillIsIn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("waiter");
        QTest::newRow("still in 104") << QString() << QStringLiteral("104") << QStringLiteral("小王");
        QTest::newRow("moved to 105") << QStringLiteral("move") << QStringLiteral("105") << QStringLiteral("小王");
        QTest::newRow("merged into 105") << QStringLiteral("merge") << QStringLiteral("105") << QStringLiteral("小李");
    }
    void reprintNamesTheRoomTheBillIsIn()
    {
        QFETCH(QString, change);
        QFETCH(QString, room);
        QFETCH(QString, waiter);
        station(1, true, QStringLiteral("Kitchen1"));
        TestSupport::newRoomType(QStringLiteral("A1")).name(QStringLiteral("小包")).make();
        TestSupport::newRoom(QStringLiteral("R1"))
            .code(QStringLiteral("104"))
            .type(QStringLiteral("A1"))
            .inUse("B1")
            .make();
        TestSupport::newRoom(QStringLiteral("R2")).code(QStringLiteral("105")).type(QStringLiteral("A1")).make();
        // All of B1's lines are stamped with room 104. A list that later shows 105 therefore takes
        // it from the bill's current room, not from the line.
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET theCode = '104' WHERE ExpenseID = 'B1'"));
        if (change == QLatin1String("move")) {
            // Moves bill B1 from R1 to R2 through the real bill code, which must succeed before
            // the window is opened.
            const Result<void> moved = Bills::moveTo({QStringLiteral("B1"), QStringLiteral("R1"), QStringLiteral("R2"),
                                                      QString(), QString(), QStringLiteral("张三"), QString()});
            QVERIFY2(moved, qPrintable(TestSupport::whyFailed(moved)));
        } else if (change == QLatin1String("merge")) {
            // As a merge leaves it: the lines on the receiving bill, the merged bill gone.
            bill(QStringLiteral("B2"), QStringLiteral("R2"), Now.addSecs(-5 * 3600), QStringLiteral("小李"));
            DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET ExpenseID = 'B2' WHERE ExpenseID = 'B1'"));
            DbAccess::ExecuteSQL(QStringLiteral("DELETE FROM Expense WHERE ExpenseID = 'B1'"));
        }

        frmPrintHC *w = frmPrintHC::ShowMe();
        QCOMPARE(w->lvwThis->text(0, frmPrintHC::Column::PrintNo), QStringLiteral("H1_20240301-00004"));
        QCOMPARE(w->lvwThis->text(0, frmPrintHC::Column::TheCode), room);
        // The counter sale's row stays 外卖.
        QCOMPARE(w->lvwThis->text(4, frmPrintHC::Column::TheCode), QStringLiteral("外卖"));
        w->lvwThis->selectRow(0);
        QTest::mouseClick(w->OKButton, Qt::LeftButton);

        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        QCOMPARE(m_session->jobs.size(), 1);
        const QString text = squeezed(pdfText(m_session->jobs[0].pdfFile));
        QVERIFY2(text.contains(QStringLiteral("包号") + room) && text.contains(QStringLiteral("服务员") + waiter),
                 qPrintable(text));
    }

    // A print whose read fails shows nothing itself: the read comes back
    // first for the window to tell, then the job's own error. The kitchen
    // tickets print all the same when only the consumption ticket's read
    // failed.
    void failedReadsComeBackWithoutABox_data()
    {
        using Job = std::function<mdThisPrint::PrintResult()>;
        QTest::addColumn<Job>("job");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("printed");
        // The read failure is armed inside the call, so the reads the test makes before job() runs
        // are not counted. With print true, the consumption ticket is printed as well, and its
        // read is the one that fails at 1.
        const auto batch = [](bool print, int failAt) {
            return Job([=] {
                DbAccess::failReadAt(failAt);
                return mdThisPrint::PrintExpenseThis(print, QStringLiteral("K1"), QStringLiteral("小王"));
            });
        };
        // The batch's kitchen ticket, then that of the bill's line K4a, never numbered.
        QTest::newRow("consumption ticket's lines")
            << batch(true, 1) << QStringLiteral("消费单：无法读取本次消费。")
            << QStringList{"DRExpenseThisHC@Kitchen1", "DRExpenseThisHC@Kitchen1"};
        QTest::newRow("kitchen lines") << batch(false, 1) << QStringLiteral("后厨单：无法读取后厨打印的消费项目。")
                                       << QStringList();
        QTest::newRow("kitchen ticket's bill")
            << batch(false, 2) << QStringLiteral("后厨单：无法读取帐单。") << QStringList();
        QTest::newRow("interim list's lines") << Job([] {
            // The bill is found before the failure is armed, so the failing read is the one
            // PrintExpense makes for the bill's details.
            const std::optional<Bills::BillRow> b = Bills::findBill(QStringLiteral("B1"));
            DbAccess::failReadAt(1);
            return mdThisPrint::PrintExpense(b, false);
        }) << QStringLiteral("无法读取帐单明细。")
                                              << QStringList();
    }
    void failedReadsComeBackWithoutABox()
    {
        QFETCH(std::function<mdThisPrint::PrintResult()>, job);
        QFETCH(QString, error);
        QFETCH(QStringList, printed);
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        station(1, true, QStringLiteral("Kitchen1"));
        // Made before the job so that the failed read the job makes is gathered for take() below.
        NotedFailures::Collector reads;
        const mdThisPrint::PrintResult result = job();
        // Disarmed at once so the checks below read normally.
        DbAccess::failReadAt(0);
        QVERIFY2(m_session->boxes.shown.isEmpty(), qPrintable(m_session->boxes.texts().join('|')));
        const std::vector<Failure> failedReads = NotedFailures::take();
        QCOMPARE(failedReads.size(), size_t(1));
        QCOMPARE(failedReads[0].readProcedure(), QStringLiteral("GetRecordSet"));
        QVERIFY2(result.errorText().contains(error), qPrintable(result.errorText()));
        // When only the consumption ticket's read failed, Kitchen1 still gets two kitchen tickets,
        // one for batch K1 and one for the unnumbered line K4a. The other rows print nothing.
        QCOMPARE(m_session->reports(), printed);
    }

    void reprintFailureIsShownAndTheWindowStays()
    {
        station(1, true, QStringLiteral("Kitchen1"));
        frmPrintHC *w = frmPrintHC::ShowMe();
        // breakOutput makes later print output fail. The click must then raise one Critical box
        // while the window stays open.
        QVERIFY(m_session->breakOutput());
        w->lvwThis->selectRow(0);
        w->OKButton->click();
        QCOMPARE(m_session->boxes.shown.size(), 1);
        QCOMPARE(m_session->boxes.shown[0].icon, QMessageBox::Critical);
        QVERIFY(m_session->boxes.shown[0].text.contains(QStringLiteral("打印时发生错误！")));
        QVERIFY(w->isVisible());
    }

    // A reprint with two copies whose second is refused reached the kitchen:
    // one warning tells the missing copy, no error box.
    void reprintMissingItsSecondCopyIsAWarning()
    {
        // Station 1 prints two copies. The hook below makes Kitchen1 refuse every job after its
        // first, so only the second copy is lost.
        station(1, true, QStringLiteral("Kitchen1"), 2);
        m_session->afterJob = [this](const ReportJob &job) {
            if (job.printer == QLatin1String("Kitchen1"))
                m_session->failOn({QStringLiteral("Kitchen1")});
        };
        frmPrintHC *w = frmPrintHC::ShowMe();
        w->lvwThis->selectRow(0);
        QTest::mouseClick(w->OKButton, Qt::LeftButton);
        // Cleared right after the click, so the hook, which captures this, runs only for this
        // reprint.
        m_session->afterJob = {};
        QCOMPARE(m_session->reports(), QStringList{"DRExpenseThisHC@Kitchen1"});
        QCOMPARE(m_session->boxes.shown.size(), 1);
        QCOMPARE(m_session->boxes.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(m_session->boxes.shown[0].text,
                 QStringLiteral("后厨单 H1_20240301-00004（后厨打印机1）已经送到厨房，但只打印了 1 份，少了 1 份："
                                "打印机“Kitchen1”没有响应。"));
        QVERIFY(w->isVisible());
    }

    // A station without its printer is told before the ticket that failed,
    // though that ticket's station comes first.
    void reprintTellsTheStationsBeforeTheError()
    {
        station(1, true, QStringLiteral("Kitchen1"));
        // Station 2 is in use but has no printer name. Batch K1 has a station-2 line, so the
        // missing printer is warned about before station 1's failed ticket is reported.
        station(2, true, QString());
        frmPrintHC *w = frmPrintHC::ShowMe();
        QVERIFY(m_session->breakOutput());
        w->lvwThis->selectRow(0);
        w->OKButton->click();
        QCOMPARE(m_session->boxes.shown.size(), 2);
        QCOMPARE(m_session->boxes.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(m_session->boxes.shown[0].text,
                 QStringLiteral("未找到后厨打印机2，请在“营业设置”中重新设置后厨打印机2！"));
        QCOMPARE(m_session->boxes.shown[1].icon, QMessageBox::Critical);
        QVERIFY2(m_session->boxes.shown[1].text.contains(QStringLiteral("后厨单 H1_20240301-00004（后厨打印机1）：")),
                 qPrintable(m_session->boxes.shown[1].text));
        QVERIFY(w->isVisible());
    }

    // A reprint whose lines cannot be read: the read's box, then the print's.
    void reprintTellsAFailedReadBeforeTheError()
    {
        station(1, true, QStringLiteral("Kitchen1"));
        frmPrintHC *w = frmPrintHC::ShowMe();
        w->lvwThis->selectRow(0);
        // Armed after ShowMe, so the list loads normally and the failing read is one the reprint
        // makes.
        DbAccess::failReadAt(1);
        w->OKButton->click();
        DbAccess::failReadAt(0);
        QCOMPARE(m_session->boxes.shown.size(), 2);
        QVERIFY2(m_session->boxes.shown[0].text.contains(QStringLiteral("in procedure GetRecordSet")),
                 qPrintable(m_session->boxes.shown[0].text));
        QCOMPARE(m_session->boxes.shown[1].text,
                 QStringLiteral("错误信息: 无法读取后厨打印的消费项目。\n错误描述: 打印时发生错误！"));
        // No job reached a printer, because the kitchen lines could not be read.
        QVERIFY(m_session->jobs.isEmpty());
        QVERIFY(w->isVisible());
    }

    void oneInstanceLoadedOnce()
    {
        frmPrintHC *w = frmPrintHC::ShowMe();
        QCOMPARE(w->lvwThis->itemCount(), 5);
        // K5a at Now falls inside the two hours, so a fresh load lists six rows while the open
        // window still shows five.
        numbered(false, "K5a", "K5", "W1", "1", Now, "H1_20240301-00005");
        // Showing again only brings it to the front.
        QCOMPARE(frmPrintHC::ShowMe(), w);
        QCOMPARE(w->lvwThis->itemCount(), 5);
        // Esc closes it; the next showing loads a fresh list.
        QTest::keyClick(w, Qt::Key_Escape);
        // Running the posted deferred deletes here destroys the window closed by Esc, after which
        // instance() must be null and ShowMe must build a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmPrintHC::instance());
        QCOMPARE(frmPrintHC::ShowMe()->lvwThis->itemCount(), 6);
    }
};

QEL_TEST_MAIN(TestPrintHC)
#include "tst_printhc.moc"
