/*
 * Groups the takings of room bills or of counter sales by day, week or month for the chosen
 * period, and shows them twice: as a four-column list and as a bar chart. LoadExpense reads the
 * groups into the list, and fillChart then rebuilds the chart from the list's own cells, so the
 * chart draws what the list shows. The chart accessors read the series of the last drawing back
 * only while the view still shows that chart.
 */
#include "frmChart.h"
#include "Money.h"
#include "WaitCursor.h"

#include "ErrorTrap.h"
#include "ListView.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// No export from this window; the day buttons read 当日, 本周 and 本月, and the state list is the one
// kept for the chart.
PeriodFrame::Frame chartFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmChart");
    s.title = QStringLiteral("统计图表");
    s.periodLabel = QStringLiteral("查询时间:");
    s.dayCaptions = QStringList{QStringLiteral("当日"), QStringLiteral("本周"), QStringLiteral("本月")};
    s.states = PeriodFrame::StateList::Chart;
    s.exportKind = PeriodFrame::Export::None;
    return s;
}

} // namespace

frmChart *frmChart::ShowMe(int period, QWidget *parent)
{
    return Show<frmChart>(period, parent);
}

frmChart *frmChart::instance()
{
    return SingleInstance::instance<frmChart>();
}

frmChart::frmChart(QWidget *parent) : PeriodFrame(chartFrame(), parent)
{
    // The option buttons are inserted at the front of the period band, in order, ahead of what it
    // already holds; the toggle button goes at the end.
    QHBoxLayout *extras = bandExtras();
    int at = 0;
    extras->insertWidget(at++, new QLabel(QStringLiteral("显示方案:")));
    auto *types = new QButtonGroup(this);
    const char *typeCaptions[] = {"日线", "周线", "月线"};
    for (int i = 0; i < 3; ++i) {
        optType[i] = new QRadioButton(QString::fromUtf8(typeCaptions[i]));
        optType[i]->setObjectName(QStringLiteral("optType_%1").arg(i));
        types->addButton(optType[i], i);
        extras->insertWidget(at++, optType[i]);
    }
    // Day grouping and room bills are checked at the start.
    optType[0]->setChecked(true);
    extras->insertSpacing(at++, 12);
    auto *kinds = new QButtonGroup(this);
    const char *kindCaptions[] = {"包厢", "外卖"};
    for (int i = 0; i < 2; ++i) {
        optSaleType[i] = new QRadioButton(QString::fromUtf8(kindCaptions[i]));
        optSaleType[i]->setObjectName(QStringLiteral("optSaleType_%1").arg(i));
        kinds->addButton(optSaleType[i], i);
        extras->insertWidget(at++, optSaleType[i]);
    }
    optSaleType[0]->setChecked(true);
    extras->insertSpacing(at++, 12);

    // A tick drawn as a button that stays down while on; it changes nothing.
    chkShowAll = new QPushButton(QStringLiteral("显示删除项目"));
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    chkShowAll->setCheckable(true);
    chkShowAll->setAutoDefault(false);
    extras->addWidget(chkShowAll);

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    body()->addWidget(ctbThis, 1);
    // The list is addressed by Column, so fillChart can read each cell by name and not by a bare
    // index.
    lvwExpense = new FieldList<Column>;
    lvwExpense->setObjectName(QStringLiteral("lvwExpense"));
    addColumns(lvwExpense,
               {{"CloseTime", "结账日期", 1750},
                {"ExpenseMoney", "消费金额", 2000},
                {"FactPay", "结帐金额", 2000},
                {"Income", "利润情况", 2000}});
    lvwExpense->showFields(
        {ReportCells::plainCell, ReportCells::wholeCell, ReportCells::wholeCell, ReportCells::wholeCell});
    // Clicking a header does not sort, so the rows keep the query's order, and the chart's
    // categories follow that order.
    lvwExpense->setClickSorts(false);
    lvwExpense->clearSortArrows();
    ctbThis->addTab(lvwExpense, QStringLiteral("列表"));

    // The view starts without a chart of its own; each fillChart hands it a new one.
    chaThis = new QChartView;
    chaThis->setObjectName(QStringLiteral("chaThis"));
    chaThis->setRenderHint(QPainter::Antialiasing);
    ctbThis->addTab(chaThis, QStringLiteral("图示"));
}

void frmChart::LoadExpense()
{
    // A year of bills takes a while to read.
    const WaitCursor busy;
    lvwExpense->clearItems();
    // The second sale-type button selects counter sales.
    const bool counter = optSaleType[1]->isChecked();
    // Month is tested before week, and week before day; since the group allows only one checked
    // button, this picks the checked one.
    const ReportQueries::ChartGrouping grouping = optType[2]->isChecked() ? ReportQueries::ChartGrouping::Month
        : optType[1]->isChecked()                                         ? ReportQueries::ChartGrouping::Week
                                                                          : ReportQueries::ChartGrouping::Day;
    // Outsale or Expense names the table whose CloseTime the period condition tests. The state
    // condition is applied to room bills only.
    const QString table = counter ? QStringLiteral("Outsale") : QStringLiteral("Expense");
    QVector<ReportQueries::ChartGroup> groups;
    const bool ok = ErrorTrap::runRead([&] {
        ReportQueries::chartGroups(counter, grouping, periodCondition(table + QStringLiteral(".CloseTime")),
                                   counter ? QString() : stateCondition(), groups);
    });
    // A failed read leaves the list empty and the chart as last drawn, and the error is reported
    // under LoadExpense with this window's name.
    if (!ok) {
        ErrorTrap::show(Failure::error(5, QStringLiteral("查询没有结果"), QStringLiteral("LoadExpense"), objectName()));
        return;
    }
    lvwExpense->beginUpdate();
    QString damaged;
    for (const ReportQueries::ChartGroup &g : groups) {
        // A week is named as a cashier counts it, not by its bare number.
        const QString label = grouping == ReportQueries::ChartGrouping::Week ? QStringLiteral("第%1周").arg(g.key)
                                                                             : g.key;
        if (!g.damagedRow.isEmpty()) {
            // No sum of a figure stored as no number: the row is named below.
            const QVariant mark(StoredFigure::mark());
            lvwExpense->addRow({label, mark, mark, mark});
            if (damaged.isEmpty())
                damaged = g.damagedRow;
            continue;
        }
        lvwExpense->addRow({label, QVariant::fromValue(g.expenseMoney), QVariant::fromValue(g.factPay),
                            QVariant::fromValue(g.income)});
    }
    lvwExpense->endUpdate();
    // The chart is drawn from the list, so it must come after endUpdate.
    fillChart();
    if (!damaged.isEmpty())
        ErrorTrap::show(Failure::damagedFigure(damaged, QStringLiteral("消费金额、实收金额或利润")), this);
}

void frmChart::fillChart()
{
    // The chart shows the list's values as the list shows them: whole yuan.
    auto *chart = new QChart;
    chart->setTitle(QString());
    // The series is parented to the new chart; m_series always points at the series of the last
    // chart built.
    m_series = new QBarSeries(chart);
    const char *names[] = {"消费金额", "实收金额", "利润情况"};
    const Column fields[] = {Column::Expense, Column::FactPay, Column::Income};
    QStringList categories;
    // Categories are the list's period labels in list order, for example 第23周 on a weekly list.
    for (int r = 0; r < lvwExpense->itemCount(); ++r)
        categories << lvwExpense->text(r, Column::Day);
    for (int s = 0; s < 3; ++s) {
        auto *set = new QBarSet(QString::fromUtf8(names[s]));
        for (int r = 0; r < lvwExpense->itemCount(); ++r)
            // A damaged group (its cell holds the mark) stands at 0.
            *set << lvwExpense->value(r, fields[s])
                        .value<Money>()
                        .rounded(0, Money::Rounding::HalfAwayFromZero)
                        .toDouble();
        m_series->append(set);
    }
    chart->addSeries(m_series);
    auto *axisX = new QBarCategoryAxis(chart);
    axisX->append(categories);
    // Dates side by side would be cut short: slanted, each stays whole.
    if (categories.size() > 6)
        axisX->setLabelsAngle(-60);
    chart->addAxis(axisX, Qt::AlignBottom);
    m_series->attachAxis(axisX);
    auto *axisY = new QValueAxis(chart);
    // Whole-number labels, to match the bars rounded to whole yuan.
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisY, Qt::AlignLeft);
    m_series->attachAxis(axisY);
    // The axis always holds 0. A flat range (every sum 0, or no rows) has
    // nothing to scale: Qt's nice numbers would make it NaN and draw no
    // labels, so it gets whole steps of one yuan instead.
    double low = 0;
    double high = 0;
    for (QBarSet *set : m_series->barSets())
        for (int i = 0; i < set->count(); ++i) {
            low = qMin(low, set->at(i));
            high = qMax(high, set->at(i));
        }
    // Because both bounds start at 0, low is never above 0 and high never below it. For example,
    // bars of 120, 80 and -30 give a range of -30 to 120 before nice numbers widen it, while
    // all-zero bars give 0 to 4 in five ticks.
    if (low == high) {
        axisY->setRange(0, 4);
        axisY->setTickCount(5);
    } else {
        axisY->setRange(low, high);
        axisY->applyNiceNumbers();
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes the new chart before the old one is deleted, so it never holds a deleted
    // chart. Deleting the old chart also takes its series and axes.
    QChart *old = chaThis->chart();
    chaThis->setChart(chart);
    if (old != chart)
        delete old;
}

QStringList frmChart::chartCategories() const
{
    // Reads the horizontal axis back. No axis, or a first axis of another type, gives an empty
    // list.
    const auto axes = chaThis->chart()->axes(Qt::Horizontal);
    if (axes.isEmpty())
        return {};
    if (auto *a = qobject_cast<QBarCategoryAxis *>(axes.first()))
        return a->categories();
    return {};
}

QList<QList<double>> frmChart::chartValues() const
{
    QList<QList<double>> out;
    // If the view's chart was replaced elsewhere, m_series no longer belongs to it and no values
    // are reported.
    if (!m_series || chaThis->chart() != m_series->chart())
        return out;
    for (QBarSet *set : m_series->barSets()) {
        QList<double> values;
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
        out << values;
    }
    return out;
}

QStringList frmChart::chartSeriesNames() const
{
    QStringList out;
    // Names are given only while the view still shows the chart that holds m_series.
    if (m_series && chaThis->chart() == m_series->chart())
        for (QBarSet *set : m_series->barSets())
            out << set->label();
    return out;
}
