/*
 * Tests the reconciliation list frmShouyinInfo on five Shouyininfo rows, written once for the
 * whole test case inside a PeriodStage that also records the files the window opens. Each test
 * opens the window through ShowMe, and cleanup closes it after each test. The cases cover the
 * default period and its total, where the picker captions sit, the cashier filter with _ and % as
 * wildcards, equal start and end times, and sorting before an Excel export.
 */
#include "ReportFixture.h"

#include "ListExport.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmShouyinInfo.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ReportFixture;

class TestShouyinInfo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeriodStage> m_stage;

    static void record(const QString &id, const QString &when, const QString &cashier, double money)
    {
        insert(QStringLiteral("Shouyininfo"),
               {{"theid", id}, {"theDate", when}, {"ShouyinName", cashier}, {"theMoney", money}});
    }

private slots:
    // The rows test the period's edges. H2 lies 40 seconds into the minute of H1, and H4 sits
    // exactly on the midnight that ends the 15th. H5's name holds an apostrophe and its amount is
    // a fraction of a unit.
    void initTestCase()
    {
        m_stage = std::make_unique<PeriodStage>();
        record("H1", "2026-12-15 10:30:00", "李收银", 100);
        record("H2", "2026-12-15 10:30:40", "李收银", 50);
        record("H3", "2026-12-15 21:00:00", "王经理", 1234.5);
        record("H4", "2026-12-16 00:00:00", "李收银", 7);
        record("H5", "2026-12-15 22:00:00", "O'Brien", 0.25);
    }
    void cleanupTestCase()
    {
        TestSupport::closeInstance<frmShouyinInfo>();
        m_stage.reset();
    }
    void cleanup() { TestSupport::closeInstance<frmShouyinInfo>(); }

    void todayAndItsTotal()
    {
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(0);
        QCOMPARE(w->windowTitle(), QStringLiteral("收银对帐记录"));
        QVERIFY(qobject_cast<QRadioButton *>(w->optDay[0]));
        // The end is excluded: H4 at midnight belongs to the next day.
        QCOMPARE(TestSupport::listKeySet(w->lvwThis), (QStringList{"KH1", "KH2", "KH3", "KH5"}));
        const int r = w->lvwThis->findKey("KH3");
        // Dates show as month-day and minute, amounts with two decimals, and the last column is
        // empty.
        QCOMPARE(w->lvwThis->texts(r), (QStringList{"12-15 21:00", "王经理", "1234.50", ""}));
        // 100 + 50 + 1234.5 + 0.25 = 1384.75; H4's 7 is left out.
        QCOMPARE(w->lblMoney->text(), QStringLiteral("￥1,384.75"));
    }

    // The band names the two pickers: 开始时间: before the first, 结束时间:
    // between the two, on their line.
    void pickerCaptions()
    {
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(0);
        QLabel *start = nullptr;
        QLabel *end = nullptr;
        for (QLabel *l : w->picTitle->findChildren<QLabel *>()) {
            if (l->text() == QStringLiteral("开始时间:"))
                start = l;
            else if (l->text() == QStringLiteral("结束时间:"))
                end = l;
            QVERIFY(l->text() != QStringLiteral("－"));
        }
        QVERIFY(start && end);
        const QRect s = start->geometry(), e = end->geometry();
        const QRect from = w->dtpStart->geometry(), to = w->dtpEnd->geometry();
        // From left to right: start caption, start picker, end caption, end picker. The next two
        // checks make each caption overlap its picker's height.
        QVERIFY(s.right() < from.left() && from.right() < e.left() && e.right() < to.left());
        QVERIFY(s.top() < from.bottom() && s.bottom() > from.top());
        QVERIFY(e.top() < to.bottom() && e.bottom() > to.top());
    }

    void cashierFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("total");
        // The text matches only the cashier of H1 and H2, so the total is 100 + 50.
        QTest::newRow("part of the name") << "收银" << QStringList{"KH1", "KH2"} << "￥150.00";
        QTest::newRow("underscore is a wildcard") << "李_银" << QStringList{"KH1", "KH2"} << "￥150.00";
        QTest::newRow("percent is a wildcard") << "李%银" << QStringList{"KH1", "KH2"} << "￥150.00";
        // Lower case still finds H5, and the apostrophe in the search text does not break the
        // search.
        QTest::newRow("case ignored") << "o'b" << QStringList{"KH5"} << "￥0.25";
        QTest::newRow("nobody") << "张" << QStringList{} << "￥0.00";
    }
    void cashierFilter()
    {
        QFETCH(QString, text);
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(0);
        w->txtShouyin->setText(text);
        w->cmdFind->click();
        QTEST(TestSupport::listKeySet(w->lvwThis), "found");
        QTEST(w->lblMoney->text(), "total");
    }

    // theDate carries seconds: equal start and end find only the
    // reconciliation made at that minute with zero seconds.
    void equalStartAndEnd()
    {
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(0);
        w->dtpStart->setDateTime(at(15, 10, 30));
        w->dtpEnd->setDateTime(at(15, 10, 30));
        w->cmdFind->click();
        // H2 at 10:30:40 falls outside an interval that both begins and ends at 10:30:00.
        QCOMPARE(TestSupport::listKeySet(w->lvwThis), QStringList{"KH1"});
    }

    void exportAndSort()
    {
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(1);
        QCOMPARE(w->mnuExport->actions().first()->text(), QStringLiteral("导出为Excel文件"));
        // Emitting the header's click sorts by the money column, with the smallest first.
        emit w->lvwThis->header()->sectionClicked(2);
        QCOMPARE(w->lvwThis->text(0, 2), QStringLiteral("0.25"));
        w->mnuExportExcel->trigger();
        // The stage keeps the path of each file opened, so the last one is the export.
        QVERIFY(m_stage->opened.last().endsWith(QStringLiteral(".xlsx")));
    }
};

QEL_TEST_MAIN(TestShouyinInfo)
#include "tst_shouyininfo.moc"
