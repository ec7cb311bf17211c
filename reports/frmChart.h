#pragma once

#include "FieldList.h"
#include "PeriodFrame.h"

class QBarSeries;
class QChart;
class QChartView;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The statistics chart "统计图表": the takings of room bills or counter sales
// grouped by day, week or month, as a list and as a chart of its three series.
class frmChart : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmChart(QWidget *parent = nullptr);
    static frmChart *ShowMe(int period, QWidget *parent = nullptr);
    static frmChart *instance();

    void FindData() override { LoadExpense(); }
    void LoadExpense();

    QRadioButton *optType[3]; // 日线, 周线, 月线
    QRadioButton *optSaleType[2]; // 包厢, 外卖
    QPushButton *chkShowAll; // a toggle button, changes nothing
    QTabWidget *ctbThis;
    // The list's columns: a period, then its three amounts.
    enum class Column { Day, Expense, FactPay, Income };
    FieldList<Column> *lvwExpense;
    QChartView *chaThis;

    // The chart's series as last drawn: labels and values per series.
    QStringList chartCategories() const;
    QList<QList<double>> chartValues() const;
    QStringList chartSeriesNames() const;

protected:
    ListView *listToExport() override { return nullptr; }

private:
    void fillChart();
    QBarSeries *m_series = nullptr;
};
