/*
 * Drives PeriodFrame through frmProbe, a subclass with one list. Its FindData counts the queries
 * and records the period and state conditions it gets. initTestCase hooks Clock and ListExport, so
 * windows see a fixed time and exports record their paths instead of opening files. init resets
 * that time and the recorded paths before each test, and cleanupTestCase removes both hooks. The
 * tests read the window's members directly to check the presets, the pickers, the state list, the
 * export menu and button, the title band picture and list sorting.
 */
#include "Clock.h"
#include "ListExport.h"
#include "ListView.h"
#include "PeriodFrame.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A member window of the frame: one list, and the conditions of each query.
class frmProbe : public PeriodFrame
{
public:
    // The list is named, given two columns and placed in the body before prepareList receives it.
    explicit frmProbe(const Frame &frame) : PeriodFrame(frame)
    {
        lvwThis = new ListView(this);
        lvwThis->setObjectName(QStringLiteral("lvwThis"));
        lvwThis->addColumn(QStringLiteral("a"), QStringLiteral("名称"));
        lvwThis->addColumn(QStringLiteral("b"), QStringLiteral("金额"));
        body()->addWidget(lvwThis);
        prepareList(lvwThis, true);
    }
    // Called for each query. It counts the query, keeps the period condition on CloseTime and the
    // state condition, and refills the list with one fixed row so that exports have content.
    void FindData() override
    {
        ++queries;
        last = periodCondition(QStringLiteral("CloseTime"));
        lastState = stateCondition();
        lvwThis->clearItems();
        lvwThis->addItem(QStringList{QStringLiteral("茶"), QStringLiteral("12.00")}, QStringLiteral("K1"));
    }
    // The export actions take their rows from this list.
    ListView *listToExport() override { return lvwThis; }

    ListView *lvwThis;
    int queries = 0;
    PeriodRules::SqlCondition last;
    QString lastState;
};

// The base frame for most tests: bill states, a title band, not maximised. Tests copy it and
// change one field.
PeriodFrame::Frame probeFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmProbe");
    s.title = QStringLiteral("探针");
    s.states = PeriodFrame::StateList::Bills;
    s.titleBand = true;
    s.maximised = false;
    return s;
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    // Minutes default to zero and seconds are always zero, matching the minute precision of the
    // pickers.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestPeriodFrame : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and kept for all tests. titleBand removes and writes files
    // inside it.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // The paths handed to the file opener, in order. Cleared in init.
    QStringList m_opened;
    // The time Clock returns. A test may change it before it builds a window.
    QDateTime m_now = at(2026, 12, 15, 14, 30);

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>(false);
        // Records each exported path instead of opening the file, and returns true as the opener's
        // result.
        ListExport::setFileOpener([this](const QString &path) {
            m_opened << path;
            return true;
        });
        // The lambda reads m_now at each call, so a later change to m_now still takes effect.
        Clock::set([this] { return m_now; });
    }
    void cleanupTestCase()
    {
        // Removes both hooks so that later code sees the real clock and opener.
        Clock::reset();
        ListExport::setFileOpener({});
    }
    void init()
    {
        m_opened.clear();
        m_now = at(2026, 12, 15, 14, 30);
    }

    void presets_data()
    {
        QTest::addColumn<QDateTime>("now");
        // The index uses the same codes as the preset rows: 0 day, 1 week from Sunday, 2 month.
        // Any other index falls back to today.
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // 2026-12-13 is a Sunday, 2026-12-19 a Saturday.
        QTest::newRow("week on a Sunday") << at(2026, 12, 13, 9) << 1 << at(2026, 12, 13) << at(2026, 12, 20);
        QTest::newRow("week on a Saturday") << at(2026, 12, 19, 23, 59) << 1 << at(2026, 12, 13) << at(2026, 12, 20);
        QTest::newRow("week over New Year") << at(2026, 12, 31, 12) << 1 << at(2026, 12, 27) << at(2027, 1, 3);
        QTest::newRow("month on 15 December") << at(2026, 12, 15, 10) << 2 << at(2026, 12, 1) << at(2027, 1, 1);
        QTest::newRow("month on 31 January") << at(2027, 1, 31, 23) << 2 << at(2027, 1, 1) << at(2027, 2, 1);
        QTest::newRow("today") << at(2026, 12, 15, 14, 30) << 0 << at(2026, 12, 15) << at(2026, 12, 16);
        QTest::newRow("today at year end") << at(2026, 12, 31, 23, 59) << 0 << at(2026, 12, 31) << at(2027, 1, 1);
        QTest::newRow("index 7 is today") << at(2026, 12, 15, 1) << 7 << at(2026, 12, 15) << at(2026, 12, 16);
        QTest::newRow("index -1 is today") << at(2026, 12, 15, 1) << -1 << at(2026, 12, 15) << at(2026, 12, 16);
    }
    // A preset sets both pickers; ShowMe selects it and queries that period.
    void presets()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, index);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        m_now = now;
        frmProbe w(probeFrame());
        w.selectPeriodAndFind(1); // another preset first, so the click below fires
        w.selectPeriodAndFind(index);
        QCOMPARE(w.dtpStart->dateTime(), start);
        QCOMPARE(w.dtpEnd->dateTime(), end);
        // The bound parameters are the pickers' times as text with seconds, in start, end order.
        QCOMPARE(w.last.params.value(0).toString(), start.toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(w.last.params.value(1).toString(), end.toString("yyyy-MM-dd HH:mm:ss"));
    }

    void showMeOutsideRangeQueriesToday_data()
    {
        QTest::addColumn<int>("period");
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
    }
    // An index outside 0 to 2 checks the first preset and runs exactly one query, for today at the
    // fixed time.
    void showMeOutsideRangeQueriesToday()
    {
        QFETCH(int, period);
        frmProbe w(probeFrame());
        w.selectPeriodAndFind(period);
        QVERIFY(w.optDay[0]->isChecked());
        QCOMPARE(w.queries, 1);
        QCOMPARE(w.last.params, (QVariantList{"2026-12-15 00:00:00", "2026-12-16 00:00:00"}));
    }

    // Clicking a preset moves the pickers without running a query. Only the find button runs the
    // next one.
    void presetOnlySetsThePickers()
    {
        frmProbe w(probeFrame());
        w.selectPeriodAndFind(0);
        QCOMPARE(w.lvwThis->itemCount(), 1);
        w.optDay[2]->click();
        QCOMPARE(w.queries, 1);
        QCOMPARE(w.dtpStart->dateTime(), at(2026, 12, 1));
        QCOMPARE(w.dtpEnd->dateTime(), at(2027, 1, 1));
        w.cmdFind->click();
        QCOMPARE(w.queries, 2);
        QCOMPARE(w.last.params, (QVariantList{"2026-12-01 00:00:00", "2027-01-01 00:00:00"}));
    }

    // Selecting through ShowMe the preset already selected keeps the pickers
    // as the user left them; another preset sets them.
    void showMeWithTheSelectedPresetKeepsThePickers()
    {
        frmProbe w(probeFrame());
        w.selectPeriodAndFind(1);
        w.dtpStart->setDateTime(at(2026, 11, 2, 8));
        w.selectPeriodAndFind(1);
        QCOMPARE(w.last.params.value(0).toString(), QStringLiteral("2026-11-02 08:00:00"));
        w.selectPeriodAndFind(0);
        QCOMPARE(w.last.params.value(0).toString(), QStringLiteral("2026-12-15 00:00:00"));
    }

    // By default, equal pickers give an equality on the column. With equalityRule off, the same
    // times give an empty half-open range.
    void equalPickersGiveEquality()
    {
        frmProbe w(probeFrame());
        w.dtpStart->setDateTime(at(2026, 12, 15, 10, 30));
        w.dtpEnd->setDateTime(at(2026, 12, 15, 10, 30));
        w.cmdFind->click();
        QCOMPARE(w.last.text, QStringLiteral("(CloseTime=?)"));
        PeriodFrame::Frame s = probeFrame();
        s.equalityRule = false; // the sales ranking
        frmProbe r(s);
        r.dtpStart->setDateTime(at(2026, 12, 15, 10, 30));
        r.dtpEnd->setDateTime(at(2026, 12, 15, 10, 30));
        r.cmdFind->click();
        QCOMPARE(r.last.text, QStringLiteral("(CloseTime>=? and CloseTime<?)"));
    }

    // The bill list has three states, all ticked at first, and the second caption keeps a trailing
    // blank. Unticking the third state excludes state 2. The chart list has two entries, and with
    // both unticked the condition keeps state 1. With no list, no widget of that name is created.
    void stateList()
    {
        frmProbe w(probeFrame());
        QVERIFY(w.lstState);
        QCOMPARE(w.lstState->count(), 3);
        QCOMPARE(w.lstState->item(0)->text(), QStringLiteral("现结帐单"));
        QCOMPARE(w.lstState->item(1)->text(), QStringLiteral("免费帐单 "));
        QCOMPARE(w.lstState->item(2)->text(), QStringLiteral("挂帐帐单"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(w.stateTicked(i));
        w.lstState->item(2)->setCheckState(Qt::Unchecked);
        w.cmdFind->click();
        QCOMPARE(w.lastState, QStringLiteral(" And VoucherState<>2 "));

        PeriodFrame::Frame s = probeFrame();
        s.states = PeriodFrame::StateList::Chart;
        frmProbe c(s);
        QCOMPARE(c.lstState->count(), 2);
        c.setStateTicked(0, false);
        c.setStateTicked(1, false);
        c.cmdFind->click();
        QCOMPARE(c.lastState, QStringLiteral(" And VoucherState=1 "));

        s.states = PeriodFrame::StateList::None;
        frmProbe n(s);
        QVERIFY(!n.lstState);
        QVERIFY(!n.findChild<QListWidget *>(QStringLiteral("lstState")));
    }

    void exportMenu_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("text first") << int(PeriodFrame::Export::TextThenExcel)
                                    << QStringList{"导出为文本文件", "导出为Excel文件"};
        QTest::newRow("excel first") << int(PeriodFrame::Export::ExcelThenText)
                                     << QStringList{"导出为Excel文件", "导出为文本文件"};
    }
    // The export kind sets the order of the two menu entries. Both entries work either way.
    void exportMenu()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, entries);
        PeriodFrame::Frame s = probeFrame();
        s.exportKind = PeriodFrame::Export(kind);
        frmProbe w(s);
        w.selectPeriodAndFind(0);
        QStringList shown;
        for (QAction *a : w.mnuExport->actions())
            shown << a->text();
        QCOMPARE(shown, entries);

        // The Excel entry must write an existing .xlsx file. The text entry writes the list's row
        // with its columns separated by a tab.
        w.mnuExportExcel->trigger();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.last().endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFile::exists(m_opened.last()));
        w.mnuExportTxt->trigger();
        QCOMPARE(m_opened.size(), 2);
        QFile text(m_opened.last());
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(text.readAll());
        QVERIFY2(content.contains(QStringLiteral("茶\t12.00")), qPrintable(content));
    }

    // ExcelDirect exports straight from the button. With None, the button stays hidden.
    void exportDirectAndNone()
    {
        PeriodFrame::Frame s = probeFrame();
        s.exportKind = PeriodFrame::Export::ExcelDirect;
        frmProbe direct(s);
        direct.selectPeriodAndFind(0);
        direct.cmdOutExcel->click();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.last().endsWith(QStringLiteral(".xlsx")));

        s.exportKind = PeriodFrame::Export::None;
        frmProbe none(s);
        QVERIFY(none.cmdOutExcel->isHidden());
    }

    // A missing band picture leaves the band plain; the rest still loads.
    void titleBand()
    {
        // Without the picture, the title style stays empty, yet the window still checks today,
        // sets the start picker and ticks the states.
        QFile::remove(m_dir->file(QStringLiteral("Image/TitleBg.gif")));
        {
            frmProbe w(probeFrame());
            QVERIFY(w.picTitle->styleSheet().isEmpty());
            QVERIFY(w.optDay[0]->isChecked());
            QCOMPARE(w.dtpStart->dateTime(), at(2026, 12, 15));
            QVERIFY(w.stateTicked(2));
        }
        QDir().mkpath(m_dir->file(QStringLiteral("Image")));
        QImage band(40, 20, QImage::Format_RGB32);
        band.fill(Qt::darkCyan);
        // The picture is saved as PNG under the same .gif name if saving it as GIF fails. The
        // style sheet only has to name the file.
        QVERIFY(band.save(m_dir->file(QStringLiteral("Image/TitleBg.gif")), "GIF")
                || band.save(m_dir->file(QStringLiteral("Image/TitleBg.gif")), "PNG"));
        frmProbe w(probeFrame());
        QVERIFY(w.picTitle->styleSheet().contains(QStringLiteral("TitleBg.gif")));
        PeriodFrame::Frame s = probeFrame();
        s.titleBand = false;
        frmProbe plain(s);
        QVERIFY(plain.picTitle->styleSheet().isEmpty());
    }

    // By default the presets are push buttons named optDay_ plus their index. With pushButtonDays
    // off they become plain buttons that take dayCaptions, and the pickers show times to the
    // minute.
    void pushAndPlainPresets()
    {
        frmProbe w(probeFrame());
        QVERIFY(qobject_cast<QPushButton *>(w.optDay[0]));
        QCOMPARE(w.optDay[1]->objectName(), QStringLiteral("optDay_1"));
        QCOMPARE(w.optDay[1]->text(), QStringLiteral("本周"));
        PeriodFrame::Frame s = probeFrame();
        s.pushButtonDays = false;
        s.dayCaptions = QStringList{"当日", "本周", "本月"};
        frmProbe plain(s);
        QVERIFY(!qobject_cast<QPushButton *>(plain.optDay[0]));
        QCOMPARE(plain.optDay[0]->text(), QStringLiteral("当日"));
        QCOMPARE(plain.dtpStart->displayFormat(), QStringLiteral("yyyy年MM月dd日 HH:mm"));
    }

    // The probe's list starts with an ascending arrow on its first column and sorts when a header
    // is clicked.
    void headerClickSortsOnlyWhereAsked()
    {
        frmProbe w(probeFrame());
        QCOMPARE(w.lvwThis->headerArrow(0), QStringLiteral("Ascending"));
        QVERIFY(w.lvwThis->clickSorts());
    }
};

QEL_TEST_MAIN(TestPeriodFrame)
#include "tst_periodframe.moc"
