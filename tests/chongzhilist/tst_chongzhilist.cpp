/*
 * Tests the top-up record list window (frmChongzhiList) against a fixed clock and a seeded
 * chongzhi table. init builds a program directory, pins Clock to Now, sets the operator, and
 * inserts one member and eight top-ups placed on either side of the day, week and month
 * boundaries; cleanup tears everything down in reverse. Each test opens the window through ShowMe,
 * optionally with a period index, then checks the list keys, row texts and the two total boxes.
 * Further tests drive the custom date range, the top-up dialog through ModalDriver, the permission
 * refusal and the spreadsheet export.
 */
#include "AppState.h"
#include "Clock.h"
#include "DbAccess.h"
#include "ListExport.h"
#include "ListView.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChongzhiList.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace DbAccess;

namespace {

// With Now on Tuesday 15 Dec, this week starts on Sunday 13 Dec and this month on 1 Dec, so T6, T7
// and T8 sit exactly on or just past those edges.
const QDateTime Now(QDate(2026, 12, 15), QTime(20, 9, 30)); // a Tuesday

// Inserts one chongzhi row: received goes to factpay and credited to thismemoney, and the operator
// name is always 甲.
void topUp(const QString &id, const QString &code, const QString &time, double received, double credited,
           const QString &desc = QString())
{
    insertRow("chongzhi",
              {{"chongzhiid", id},
               {"MemberCode", code},
               {"OperatorTime", time},
               {"factpay", received},
               {"thismemoney", credited},
               {"operatorname", "甲"},
               {"Description", desc}});
}

// Returns the list's item keys in display order; the window keys each row as "K" plus its
// chongzhiid.
QStringList keys(const ListView *list)
{
    QStringList out;
    // An empty list yields an empty QStringList, which is what the range tests compare against.
    for (int i = 0; i < list->itemCount(); ++i)
        out << list->itemKey(i);
    return out;
}

} // namespace

class TestChongzhiList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh program directory, so the rows inserted below start from an empty
        // database every time.
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        Clock::set(Now);
        // The top-up test relies on this operator being allowed to top up, and later switches to
        // "nobody" to get the refusal.
        AppState::ThisOperatorID = "ph158";
        insertRow("Member", {{"MemberCode", "A01"}, {"MemberName", "张三"}});
        topUp("T1", "A01", "2026-12-15 09:00:00", 100.6, 120, "首充");
        // GONE has no Member row, so the name column of T2 stays blank.
        topUp("T2", "GONE", "2026-12-15 20:09:00", 100.6, 100.4);
        topUp("T3", "A01", "2026-12-15 20:09:37", 20, 20);
        // T4 lies after Now but still on the same date, so "today" means the whole calendar day,
        // not the time up to now.
        topUp("T4", "A01", "2026-12-15 23:59:59", 0, -10);
        // T5 is the next day: it falls outside today but inside this week and this month.
        topUp("T5", "A01", "2026-12-16 00:00:00", 1, 1);
        topUp("T6", "A01", "2026-12-13 00:00:00", 5, 5); // Sunday of this week
        topUp("T7", "A01", "2026-12-01 00:00:00", 7, 7);
        topUp("T8", "A01", "2026-11-30 23:59:59", 9, 9);
        m_boxes = std::make_unique<TestSupport::MessageRecorder>();
        m_modal = std::make_unique<TestSupport::ModalDriver>();
    }
    void cleanup()
    {
        // Deletes the single window instance a test left open before its supporting objects go
        // away.
        if (frmChongzhiList *w = SingleInstance::instance<frmChongzhiList>())
            delete w;
        m_modal.reset();
        m_boxes.reset();
        m_dir.reset();
        Clock::reset();
    }

    void periods_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credited");
        // Totals come from exact sums, not from the rounded row texts: received 100.6+100.6+20+0 =
        // 221.2 shows 221, and credited 120+100.4+20-10 = 230.4 shows 230.
        QTest::newRow("today") << 0 << QStringList{"KT4", "KT3", "KT2", "KT1"} << "221"
                               << "230";
        // Adding T5 and T6 gives 227.2 and 236.4; the keys run newest first, so T6 from Sunday
        // comes last.
        QTest::newRow("this week from Sunday") << 1 << QStringList{"KT5", "KT4", "KT3", "KT2", "KT1", "KT6"} << "227"
                                               << "236";
        // Adding T7 gives 234.2 and 243.4; T8 on 30 Nov stays out.
        QTest::newRow("this month") << 2 << QStringList{"KT5", "KT4", "KT3", "KT2", "KT1", "KT6", "KT7"} << "234"
                                    << "243";
        // Period 7 is not a known period and falls back to today's rows and totals.
        QTest::newRow("outside the range is today") << 7 << QStringList{"KT4", "KT3", "KT2", "KT1"} << "221"
                                                    << "230";
    }
    void periods()
    {
        QFETCH(int, period);
        QFETCH(QStringList, expected);
        QFETCH(QString, received);
        QFETCH(QString, credited);
        frmChongzhiList *w = frmChongzhiList::ShowMe(period);
        QCOMPARE(w->windowTitle(), QString("储值卡充值记录"));
        QCOMPARE(keys(w->lvwThis), expected);
        QCOMPARE(w->txtFactPay->text(), received);
        QCOMPARE(w->txtThisMemoney->text(), credited);
        QCOMPARE(m_boxes->texts(), QStringList());
    }

    void rowsAndExactTotals()
    {
        frmChongzhiList *w = frmChongzhiList::ShowMe(0);
        const int t1 = w->lvwThis->findKey("KT1");
        // Times show as month-day hour:minute, and amounts are rounded to whole numbers, so 100.6
        // shows 101.
        QCOMPARE(w->lvwThis->texts(t1), QStringList({"12-15 09:00", "A01", "张三", "101", "120", "甲", "首充"}));
        const int t2 = w->lvwThis->findKey("KT2");
        QCOMPARE(w->lvwThis->texts(t2), QStringList({"12-15 20:09", "GONE", "", "101", "100", "甲", ""}));
        // Two rows of 100.6 received show 101 each and total 201 with the rest.
        QCOMPARE(w->txtFactPay->text(), QString("221"));
    }

    void sameMinuteMatchesZeroSecondsOnly()
    {
        frmChongzhiList *w = frmChongzhiList::ShowMe();
        // ShowMe without a period opens the window empty until 查询 is pressed.
        QCOMPARE(w->lvwThis->itemCount(), 0); // no query without a period
        const QDateTime at(QDate(2026, 12, 15), QTime(20, 9));
        w->dtpStart->setDateTime(at);
        w->dtpEnd->setDateTime(at);
        w->cmdFind->click();
        // Start and end both at 20:09:00 match T2 only; T3 at 20:09:37 is excluded, so the range
        // is compared to the second.
        QCOMPARE(keys(w->lvwThis), QStringList{"KT2"});
        w->dtpEnd->setDateTime(at.addSecs(-3600)); // end before start
        w->cmdFind->click();
        QCOMPARE(w->lvwThis->itemCount(), 0);
        // An empty result still fills the total box with 0 rather than leaving it blank.
        QCOMPARE(w->txtFactPay->text(), QString("0"));
        QCOMPARE(m_boxes->texts(), QStringList());
    }

    void topUpButtonOpensForATypedMemberAndKeepsTheList()
    {
        frmChongzhiList *w = frmChongzhiList::ShowMe(0);
        // The handler fills the top-up dialog: the member code must start empty and editable, and
        // returnPressed makes the dialog look up the typed member before saving.
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            auto *code = d->findChild<QLineEdit *>("txtMemberCode");
            QVERIFY(!code->isReadOnly());
            QCOMPARE(code->text(), QString());
            code->setText("A01");
            emit code->returnPressed();
            d->findChild<QLineEdit *>("txtFactPay")->setText("50");
            d->findChild<QLineEdit *>("txtThisMemoney")->setText("50");
            d->findChild<QPushButton *>("cmdSave")->click();
        });
        // Turning off top-up printing keeps the save from trying to print.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintChongzhi = false; });
        Clock::set(Now.addYears(1)); // the top-up lands away from the fixture's rows
        w->cmdChongzhi->click();
        // Eight seeded rows plus the one just saved.
        QCOMPARE(queryValue("SELECT COUNT(*) FROM chongzhi").toInt(), 9);
        QCOMPARE(w->lvwThis->itemCount(), 4); // until 查询 is pressed
        const QDateTime real = Clock::now(); // the top-up's own time
        w->dtpStart->setDateTime(real.addSecs(-3600));
        w->dtpEnd->setDateTime(real.addSecs(3600));
        w->cmdFind->click();
        // A range of one hour either side of the shifted clock catches only the new top-up.
        QCOMPARE(w->lvwThis->itemCount(), 1);
        QCOMPARE(w->lvwThis->text(0, 1), QString("A01"));

        AppState::ThisOperatorID = "nobody";
        w->cmdChongzhi->click();
        QCOMPARE(m_boxes->texts(), QStringList{"您没有操作此项业务的权限！"});
        // The refused second click never opened the dialog, so it was shown once only.
        QCOMPARE(m_modal->shown, QStringList{"frmChongzhi"});
    }

    void exportGoesStraightToASpreadsheet()
    {
        QStringList opened;
        // Captures the exported path instead of opening the file; it is cleared afterwards so
        // later tests get the default opener.
        ListExport::setFileOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        frmChongzhiList *w = frmChongzhiList::ShowMe(0);
        w->cmdOutExcel->click();
        ListExport::setFileOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(".xlsx"));
        QVERIFY(QFileInfo(opened.first()).size() > 0);
    }

    // Amounts stored as no number ('abc', '1,000') used to show 0, be left
    // out of the totals without a word and be exported as 0. They show the
    // mark, the total names the row, and the sheet keeps the mark as text;
    // a blank amount is no figure (0), as in every list.
    void damagedAmountsAreMarkedNamedAndExportedAsShown()
    {
        ExecuteSQL("UPDATE chongzhi SET factpay = 'abc' WHERE chongzhiid = 'T3'");
        ExecuteSQL("UPDATE chongzhi SET factpay = '1,000' WHERE chongzhiid = 'T1'");
        ExecuteSQL("UPDATE chongzhi SET thismemoney = '  ' WHERE chongzhiid = 'T2'");
        frmChongzhiList *w = frmChongzhiList::ShowMe(0);
        // Damaged amounts do not drop rows: all four of today's rows are still listed.
        QCOMPARE(keys(w->lvwThis), (QStringList{"KT4", "KT3", "KT2", "KT1"}));
        QCOMPARE(w->lvwThis->texts(1), QStringList({"12-15 20:09", "A01", "张三", "数据已损坏", "20", "甲", ""}));
        // A blank credited amount counts as no figure and shows 0.
        QCOMPARE(w->lvwThis->texts(2), QStringList({"12-15 20:09", "GONE", "", "101", "0", "甲", ""}));
        QCOMPARE(w->lvwThis->texts(3), QStringList({"12-15 09:00", "A01", "张三", "数据已损坏", "120", "甲", "首充"}));
        // The newest damaged row is named; -10 + 20 + 0 + 120 credited.
        QCOMPARE(w->txtFactPay->text(), QString("数据已损坏（12-15 20:09 会员 A01 充值的“实收金额”）"));
        // The credited total still sums the readable rows, since only factpay is damaged in rows
        // that have credited values.
        QCOMPARE(w->txtThisMemoney->text(), QString("130"));
        QCOMPARE(m_boxes->texts(), QStringList());

        QStringList opened;
        ListExport::setFileOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        w->cmdOutExcel->click();
        ListExport::setFileOpener({});
        QCOMPARE(opened.size(), 1);
        const QString sheet = TestSupport::zipMember(opened.first(), "xl/worksheets/sheet1.xml");
        const QString sharedXml = TestSupport::zipMember(opened.first(), "xl/sharedStrings.xml");
        QStringList shared;
        // Collects every shared string in index order, so a cell's shared index can be looked up
        // directly.
        const QRegularExpression text("<t[^>]*>([^<]*)</t>");
        for (auto it = text.globalMatch(sharedXml); it.hasNext();)
            shared << it.next().captured(1);
        // A cell as the sheet holds it: a shared text, or the number.
        const auto cell = [&](const QString &ref) {
            const QRegularExpressionMatch m
                = QRegularExpression(QString("<c r=\"%1\"([^>]*)>\\s*<v>([^<]*)</v>").arg(ref)).match(sheet);
            if (!m.hasMatch())
                return QString("(none)");
            // A cell marked t="s" holds an index into the shared strings; any other cell holds its
            // number as written.
            return m.captured(1).contains("t=\"s\"") ? shared.value(m.captured(2).toInt()) : m.captured(2);
        };
        // Row 1 holds the captions; T3 is row 3, T2 row 4, T1 row 5.
        QCOMPARE(cell("D3"), QString("数据已损坏"));
        QCOMPARE(cell("D5"), QString("数据已损坏"));
        // The blank credited amount of T2 is exported as the number 0, the same as it shows in the
        // list.
        QCOMPARE(cell("E4"), QString("0"));
        QCOMPARE(cell("E5"), QString("120"));
    }

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    std::unique_ptr<TestSupport::MessageRecorder> m_boxes;
    std::unique_ptr<TestSupport::ModalDriver> m_modal;
};

// Runs the test class through the project's own test main.
QEL_TEST_MAIN(TestChongzhiList)
#include "tst_chongzhilist.moc"
