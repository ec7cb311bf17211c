/*
 * Drives the chart window frmChart against one staged database shared by every slot. Each query
 * opens the window through ShowMe, ticks a grouping and a sale kind, sets both dates and presses
 * cmdFind, then reads the list rows and chart data back. initTestCase adds bills through takings
 * to the fixture's data: sums that test rounding to whole yuan, a weekend, the turn of a year, one
 * month a year apart and an all-zero day. The window is closed after each slot and the stage
 * released after the last, so a slot that alters a row must restore it itself. Some slots record
 * message boxes and Qt warnings to check that none appear.
 */
#include "ReportFixture.h"

#include "DbAccess.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChart.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <cmath>

using namespace ReportFixture;

namespace {

// Noon is the default time, so a bill given only a date falls well inside that day's range.
QDateTime on(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A bill closed at `close` with the three summed columns.
void takings(const QString &id, const QDateTime &close, double expense, double fact, double income, int state = 0)
{
    // The bill opens one hour before it closes, always with "R1" and the same cashier name. It
    // writes the three figures into ExpenseMoney, factpay and Income, with state 0 unless another
    // is given.
    closedBill(id, "R1", close.addSecs(-3600), close, QStringLiteral("李收银"), state,
               {{"ExpenseMoney", expense}, {"factpay", fact}, {"Income", income}});
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeriodStage> m_stage;

    // Changing the options alone does not run the query, as settingsWaitForTheQuery shows, so
    // cmdFind is pressed after every setting is made.
    static frmChart *query(const QDateTime &start, const QDateTime &end, int grouping, int kind = 0)
    {
        frmChart *w = frmChart::ShowMe(0);
        w->optType[grouping]->setChecked(true);
        w->optSaleType[kind]->setChecked(true);
        w->dtpStart->setDateTime(start);
        w->dtpEnd->setDateTime(end);
        w->cmdFind->click();
        return w;
    }

private slots:
    void initTestCase()
    {
        m_stage = std::make_unique<PeriodStage>();
        fill();
        // November: one day whose sums are 1234.4, 1200.6 and 300.2.
        takings("N1", on(2026, 11, 10, 12), 1000, 1000.6, 100.1);
        takings("N2", on(2026, 11, 10, 18), 234.4, 200, 200.1);
        // A Saturday and the Sunday after it.
        takings("N3", on(2026, 11, 14), 10, 10, 1);
        takings("N4", on(2026, 11, 15), 20, 20, 2);
        // Across New Year, and the same month a year apart.
        takings("Y1", on(2026, 12, 29), 5, 5, 1);
        takings("Y2", on(2027, 1, 2), 7, 7, 1);
        takings("Y3", on(2025, 12, 5), 3, 3, 1);
        // A day whose bills were all free: every sum is 0.
        takings("Z1", on(2023, 6, 5, 12), 0, 0, 0);
        takings("Z2", on(2023, 6, 5, 18), 0, 0, 0);
    }
    void cleanupTestCase()
    {
        TestSupport::closeInstance<frmChart>();
        m_stage.reset();
    }
    void cleanup() { TestSupport::closeInstance<frmChart>(); }

    void dayGroupsRoundToWholeYuan()
    {
        TestSupport::MessageRecorder boxes;
        // 1234.4 rounds down to 1234, 1200.6 up to 1201 and 300.2 down to 300, so the list shows
        // rounded values rather than cut-off ones.
        frmChart *w = query(on(2026, 11, 10, 0), on(2026, 11, 11, 0), 0);
        QCOMPARE(TestSupport::listRows(w->lvwExpense), (QList<QStringList>{{"2026-11-10", "1234", "1201", "300"}}));
        QCOMPARE(w->chartCategories(), QStringList{"2026-11-10"});
        QCOMPARE(w->chartSeriesNames(), (QStringList{"消费金额", "实收金额", "利润情况"}));
        // chartValues holds one list per series in series order, each with one value per category.
        QCOMPARE(w->chartValues(), (QList<QList<double>>{{1234}, {1201}, {300}}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A day holding a figure stored as no number SQLite reads used to sum
    // the number its text begins with ('9,600' as 9600). Its row shows as
    // damaged, and a box names the bill and the figures to mend.
    void damagedFigureIsNamedNotSummed_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("settled 9,600") << "factpay" << QVariant("9,600");
        QTest::newRow("profit 50abc") << "Income" << QVariant("50abc");
        QTest::newRow("due blob") << "ExpenseMoney" << QVariant(QByteArray("20", 2));
    }
    void damagedFigureIsNamedNotSummed()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        // The column name is pasted into the SQL while the value is bound through ?, so the blob
        // row stores bytes rather than text.
        DbAccess::ExecuteSQL("UPDATE Expense SET " + column + " = ? WHERE ExpenseID = 'N2'", {stored});
        TestSupport::MessageRecorder boxes;
        frmChart *w = query(on(2026, 11, 10, 0), on(2026, 11, 16, 0), 0);
        // N2 is put back before any check: the stage is seeded once, and a failing QCOMPARE
        // returns early, which would leave the damage for later slots.
        DbAccess::ExecuteSQL("UPDATE Expense SET ExpenseMoney = 234.4, factpay = 200, Income = 200.1 "
                             "WHERE ExpenseID = 'N2'");
        // All three figures of the damaged day show the damage message, though only one column was
        // altered; the other days sum as before.
        QCOMPARE(TestSupport::listRows(w->lvwExpense),
                 (QList<QStringList>{{"2026-11-10", "数据已损坏", "数据已损坏", "数据已损坏"},
                                     {"2026-11-14", "10", "10", "1"},
                                     {"2026-11-15", "20", "20", "2"}}));
        QCOMPARE(boxes.texts().size(), 1);
        // Only the start of the box, naming bill N2, is compared.
        QVERIFY2(boxes.texts().first().startsWith("消费单 N2的“"), qPrintable(boxes.texts().first()));
    }

    // A period whose sums are all 0, or that has no bills: the value axis
    // runs up from 0 with its labels, and Qt is not handed a range it
    // cannot scale (it said so on the terminal and drew no labels).
    void flatPeriodDrawsAnAxisFromZero_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("rows");
        // 5 June 2023 holds Z1 and Z2, both all zero, giving one row; 7 June holds no bills.
        QTest::newRow("bills all 0") << on(2023, 6, 5, 0) << 1;
        QTest::newRow("no bills") << on(2023, 6, 7, 0) << 0;
    }
    void flatPeriodDrawsAnAxisFromZero()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, rows);
        // The handler is a captureless lambda so it can convert to a QtMessageHandler function
        // pointer, which is why the list it fills and the handler it chains to are static.
        static QStringList warnings;
        warnings.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // The offscreen platform's own notes are no fault of the chart.
            if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith(QStringLiteral("This plugin does not")))
                warnings << text;
            // Each message is still passed on to the handler that was installed before.
            previous(type, context, text);
        });
        // The guard puts the earlier handler back even when a failing check returns early.
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        TestSupport::MessageRecorder boxes;
        frmChart *w = query(start, start.addDays(1), 0);
        QCOMPARE(w->lvwExpense->itemCount(), rows);
        // Selecting tab 1 and exposing the window makes the chart lay out and build its axes while
        // the handler is recording.
        w->ctbThis->setCurrentIndex(1);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        const QList<QAbstractAxis *> axes = w->chaThis->chart()->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        auto *axis = qobject_cast<QValueAxis *>(axes.first());
        QVERIFY(axis);
        QCOMPARE(axis->min(), 0.0);
        QVERIFY2(axis->max() > 0 && axis->max() < 100, qPrintable(QString::number(axis->max())));
        // Whole steps, so each label (whole yuan) is a different number.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        QVERIFY2(step >= 1 && step == std::floor(step), qPrintable(QString::number(step)));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QVERIFY(boxes.shown.isEmpty());
    }

    void groupings_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("days without takings have no row")
            << on(2026, 11, 9, 0) << on(2026, 11, 16, 0) << 0 << QStringList{"2026-11-10", "2026-11-14", "2026-11-15"};
        // Saturday 14 and Sunday 15 November get different week numbers, so a week here starts on
        // Sunday.
        QTest::newRow("Saturday and Sunday in two weeks")
            << on(2026, 11, 14, 0) << on(2026, 11, 16, 0) << 1 << QStringList{"第46周", "第47周"};
        // Rows follow the week number alone, not the year, so the new year's week 1 comes before
        // the old year's week 53.
        QTest::newRow("new year's first week before the old year's last")
            << on(2026, 12, 28, 0) << on(2027, 1, 5, 0) << 1 << QStringList{"第1周", "第53周"};
        // Y3 in December 2025 and Y1 in December 2026 share key "12", with November 2026's bills
        // in row "11" before it.
        QTest::newRow("the same month of two years shares a row")
            << on(2025, 12, 1, 0) << on(2027, 1, 1, 0) << 2 << QStringList{"11", "12"};
    }
    void groupings()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, grouping);
        QFETCH(QStringList, keys);
        frmChart *w = query(start, end, grouping);
        QStringList got;
        for (const QStringList &r : TestSupport::listRows(w->lvwExpense))
            got << r.first();
        QCOMPARE(got, keys);
    }

    void monthRowSumsBothYears()
    {
        frmChart *w = query(on(2025, 12, 1, 0), on(2027, 1, 1, 0), 2);
        // December 2025 (3) with December 2026: E1..E6 and Y1, e.g. due 3+137.5+80+200.25+66+99+5.
        QCOMPARE(TestSupport::listRows(w->lvwExpense).last(), (QStringList{"12", "591", "303", "191"}));
    }

    void stateTicks_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("expense");
        QTest::newRow("both: every state") << true << true << "418"; // 137.5 + 80 + 200.25
        // 137.5 rounds up to 138.
        QTest::newRow("paid") << true << false << "138";
        QTest::newRow("free") << false << true << "80";
        // With neither box ticked the result matches ticking only free.
        QTest::newRow("neither: free") << false << false << "80";
    }
    void stateTicks()
    {
        QFETCH(bool, paid);
        QFETCH(bool, free);
        // No dates are set, so this uses the range ShowMe fills in, which here yields a single
        // day's row.
        frmChart *w = frmChart::ShowMe(0);
        w->setStateTicked(0, paid);
        w->setStateTicked(1, free);
        w->cmdFind->click();
        QCOMPARE(w->lvwExpense->itemCount(), 1);
        QTEST(w->lvwExpense->text(0, frmChart::Column::Expense), "expense");
        // Counter sales take no state.
        w->optSaleType[1]->setChecked(true);
        w->cmdFind->click();
        QCOMPARE(w->lvwExpense->texts(0), (QStringList{"2026-12-15", "56", "55", "24"}));
    }

    void settingsWaitForTheQuery()
    {
        frmChart *w = frmChart::ShowMe(2);
        // ShowMe(2) starts at the fixture time at(1, 0).
        QCOMPARE(w->dtpStart->dateTime(), at(1, 0));
        const int rowsBefore = w->lvwExpense->itemCount();
        w->optType[2]->setChecked(true);
        w->optSaleType[1]->setChecked(true);
        // The row count is unchanged after ticking other options, because only cmdFind runs the
        // query.
        QCOMPARE(w->lvwExpense->itemCount(), rowsBefore);
        QVERIFY(w->cmdOutExcel->isHidden());
        QCOMPARE(w->lstState->count(), 2);
    }

    // 显示删除项目 is a button that stays down while on, up at load; pressing
    // it changes nothing the query shows.
    void showDeletedIsAToggle()
    {
        frmChart *w = query(on(2026, 11, 10, 0), on(2026, 11, 11, 0), 0);
        auto *toggle = qobject_cast<QPushButton *>(w->findChild<QAbstractButton *>("chkShowAll"));
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), QStringLiteral("显示删除项目"));
        QVERIFY(!toggle->isChecked());
        // The rows before pressing the toggle are kept to compare with the query run after it.
        const QList<QStringList> rows = TestSupport::listRows(w->lvwExpense);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        w->cmdFind->click();
        QCOMPARE(TestSupport::listRows(w->lvwExpense), rows);
        // A second click releases the button again.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
    }

    void equalStartAndEndCountsThatMinute()
    {
        // A start and end at the same minute still take in the bill closed at 12:30 on day 15.
        frmChart *w = query(at(15, 12, 30), at(15, 12, 30), 0);
        QCOMPARE(TestSupport::listRows(w->lvwExpense), (QList<QStringList>{{"2026-12-15", "138", "130", "100"}}));
        // One minute later finds nothing, and the chart keeps its three series, each empty.
        w = query(at(15, 12, 31), at(15, 12, 31), 0);
        QCOMPARE(w->lvwExpense->itemCount(), 0);
        QCOMPARE(w->chartValues(), (QList<QList<double>>{{}, {}, {}}));
    }
};

QEL_TEST_MAIN(TestChart)
#include "tst_chart.moc"
