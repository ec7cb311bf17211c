/*
 * Shows three sales rankings for the chosen period on tabs: goods on room bills, goods sold over
 * the counter, and staff commission per goods item and employee. The constructor builds the tabs
 * and tags each one. FindData reads the tag of the showing tab and runs its loader, and
 * listToExport uses the same tag to hand over that tab's list. Both goods tabs go through
 * fillGoods, which numbers rows in the order ReportQueries returns them and puts the stored-figure
 * mark in place of any damaged quantity or amount. loadSteward does the same and also fills the
 * two totals.
 */
#include "frmBusReorder.h"
#include "Failure.h"
#include "Money.h"
#include "WaitCursor.h"

#include "BillLineLists.h"
#include "ErrorTrap.h"
#include "ListView.h"
#include "NotedFailures.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using ReportCells::padded;

namespace {

// Frame settings handed to PeriodFrame: the window's name and title, the period caption, and
// export to Excel first, then to text.
PeriodFrame::Frame reorderFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmBusReorder");
    s.title = QStringLiteral("销售排行");
    s.periodLabel = QStringLiteral("查询时间:");
    s.exportKind = PeriodFrame::Export::ExcelThenText;
    s.titleBand = true;
    s.equalityRule = false;
    return s;
}

// The rankings' cells, right-aligned in eight places as the old lists
// printed them; the rows hold the numbers.
QString rankCell(const QVariant &value)
{
    return ReportCells::padded(value.toString());
}

// Whole quantities and amounts without a bare point ("6", not "6.").
QString paddedCompactCell(const QVariant &value)
{
    return ReportCells::padded(ReportCells::compactCell(value));
}

// Amounts with two decimals, right-aligned like the other cells; the commission tab uses it for
// quantity, amount and commission.
QString paddedFixedCell(const QVariant &value)
{
    return ReportCells::padded(ReportCells::fixed2Cell(value));
}

// Both goods rankings share these four columns. Each formatter in showFields applies to the column
// at the same position, so the two lists must stay in step.
void rankingColumns(ListView *list)
{
    PeriodFrame::addColumns(list,
                            {{"Rank", "排名", 2500},
                             {"WareName", "商品及服务名称", 2000},
                             {"Num", "消费数量", 2000},
                             {"OughtMoney", "消费金额", 3000}});
    list->showFields({rankCell, ReportCells::plainCell, paddedCompactCell, paddedCompactCell});
}

} // namespace

frmBusReorder *frmBusReorder::ShowMe(int period, QWidget *parent)
{
    return Show<frmBusReorder>(period, parent);
}

frmBusReorder *frmBusReorder::instance()
{
    return SingleInstance::instance<frmBusReorder>();
}

frmBusReorder::frmBusReorder(QWidget *parent) : PeriodFrame(reorderFrame(), parent)
{
    tabThis = new QTabWidget(this);
    tabThis->setObjectName(QStringLiteral("tabThis"));
    body()->addWidget(tabThis, 1);

    // Builds one goods tab: two radio buttons in one group, with ids 0 for goods and 1 for types
    // and named prefix_0 and prefix_1, goods checked first, above a ranking list. The buttons and
    // the list are written back through the opts array and the list reference.
    auto goodsTab = [this](QRadioButton **opts, const QString &prefix, ListView *&list, const char *listName) {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *row = new QHBoxLayout;
        auto *group = new QButtonGroup(page);
        const char *captions[] = {"显示商品", "显示分类"};
        for (int i = 0; i < 2; ++i) {
            opts[i] = new QRadioButton(QString::fromUtf8(captions[i]), page);
            opts[i]->setObjectName(QStringLiteral("%1_%2").arg(prefix).arg(i));
            group->addButton(opts[i], i);
            row->addWidget(opts[i]);
        }
        opts[0]->setChecked(true);
        row->addStretch(1);
        v->addLayout(row);
        list = new ListView(page);
        list->setObjectName(QLatin1String(listName));
        rankingColumns(list);
        v->addWidget(list, 1);
        return page;
    };
    tabThis->addTab(goodsTab(optWare, QStringLiteral("optWare"), lvwWare, "lvwWare"), QStringLiteral("商品销售排行"));
    tabThis->addTab(goodsTab(optOutsale, QStringLiteral("optOutsale"), lvwOutsale, "lvwOutsale"),
                    QStringLiteral("外卖销售排行"));
    prepareList(lvwWare, true);
    // The counter-sale ranking shows no arrows and keeps its rank order.
    lvwOutsale->setClickSorts(false);
    // The arrows are cleared here because this list is set up without prepareList, unlike the
    // other two.
    lvwOutsale->clearSortArrows();

    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("按员工查询:"), page));
    cboEmployee = new QComboBox(page);
    cboEmployee->setObjectName(QStringLiteral("cboEmployee"));
    cboEmployee->setMinimumWidth(140);
    row->addWidget(cboEmployee);
    row->addStretch(1);
    // Adds a caption and a read-only, right-aligned box for one total to the employee row, and
    // returns the box.
    auto total = [&](const QString &caption, const char *name) {
        row->addWidget(new QLabel(caption, page));
        auto *box = new QLineEdit(page);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(140);
        row->addWidget(box);
        return box;
    };
    txtTiCheng = total(QStringLiteral("提成合计:"), "txtTiCheng");
    txtMoney = total(QStringLiteral("金额合计:"), "txtMoney");
    v->addLayout(row);
    lvwSteward = new ListView(page);
    lvwSteward->setObjectName(QStringLiteral("lvwSteward"));
    // This tab adds the commission employee and the commission to the goods columns, and shows
    // quantity and amounts with two decimals.
    addColumns(lvwSteward,
               {{"Rank", "排名", 2500},
                {"WareName", "商品及服务名称", 2000},
                {"Num", "消费数量", 2000},
                {"OughtMoney", "消费金额", 3000},
                {"Other1", "提成员工", 3000},
                {"TiChengMoney", "提成", 1440}});
    lvwSteward->showFields(
        {rankCell, ReportCells::plainCell, paddedFixedCell, paddedFixedCell, ReportCells::plainCell, paddedFixedCell});
    prepareList(lvwSteward, true);
    v->addWidget(lvwSteward, 1);
    tabThis->addTab(page, QStringLiteral("服务员提成排行"));

    // Tags name each tab by what it ranks, so FindData and listToExport never depend on the tab
    // captions. Both compare the tags lowercased.
    tabThis->tabBar()->setTabData(0, QStringLiteral("Ware"));
    tabThis->tabBar()->setTabData(1, QStringLiteral("Outsale"));
    tabThis->tabBar()->setTabData(2, QStringLiteral("Steward"));

    // Each step of the preparation stands on its own: the window opens and
    // what failed is told.
    try {
        // A failed employee load is noted with Form_Load and this window's name instead of leaving
        // the constructor.
        ErrorTrap::runRead([this] { BillLineLists::LoadEmployeeCombo(cboEmployee); });
    } catch (...) {
        const Failure failed = Failure::caught();
        NotedFailures::add(
            Failure::error(failed.number(), failed.description(), QStringLiteral("Form_Load"), objectName()));
    }
}

QString frmBusReorder::tabTag(int index) const
{
    return tabThis->tabBar()->tabData(index).toString();
}

// Any tag other than outsale or steward falls to the room-bill ranking.
ListView *frmBusReorder::listToExport()
{
    const QString tag = tabTag(tabThis->currentIndex()).toLower();
    if (tag == QLatin1String("outsale"))
        return lvwOutsale;
    if (tag == QLatin1String("steward"))
        return lvwSteward;
    return lvwWare;
}

void frmBusReorder::FindData()
{
    // A year of bills takes a while to read.
    const WaitCursor busy;
    // Only the showing tab is queried. The other tabs keep their last rows until they are run
    // themselves.
    const QString tag = tabTag(tabThis->currentIndex()).toLower();
    if (tag == QLatin1String("ware"))
        loadWare();
    else if (tag == QLatin1String("outsale"))
        LoadOutsale();
    else if (tag == QLatin1String("steward"))
        loadSteward();
}

void frmBusReorder::loadWare()
{
    // The second radio button ranks by type instead of by goods.
    fillGoods(lvwWare, false, optWare[1]->isChecked());
}

void frmBusReorder::LoadOutsale()
{
    fillGoods(lvwOutsale, true, optOutsale[1]->isChecked());
}

void frmBusReorder::fillGoods(ListView *list, bool counterSales, bool byType)
{
    // The list is cleared before the query, so a failed read leaves it empty and does not show the
    // previous period.
    list->clearItems();
    QVector<ReportQueries::RankRow> rows;
    if (!ErrorTrap::runRead([&] { ReportQueries::rankGoods(counterSales, byType, periodStart(), periodEnd(), rows); }))
        return;
    list->beginUpdate();
    // Ranks count rows in the order the query returns them, damaged rows included: the first row
    // is 1.
    int rank = 0;
    QString damaged;
    const QVariant mark(StoredFigure::mark());
    for (const ReportQueries::RankRow &r : rows) {
        const bool figures = r.damagedRow.isEmpty();
        // Only the first damaged row is remembered, so the error names one bill however many rows
        // are damaged.
        if (!figures && damaged.isEmpty())
            damaged = r.damagedRow;
        // Each row is keyed as K followed by the query's key.
        list->addRow({++rank, r.name, figures ? QVariant::fromValue(r.num) : mark,
                      figures ? QVariant::fromValue(r.oughtMoney) : mark},
                     QStringLiteral("K") + r.key);
    }
    list->endUpdate();
    // The error shows after endUpdate, so by then the list holds every row, marks included.
    if (!damaged.isEmpty())
        ErrorTrap::show(Failure::damagedFigure(damaged, QStringLiteral("消费明细的数量或金额")), this);
}

void frmBusReorder::loadSteward()
{
    lvwSteward->clearItems();
    txtMoney->clear();
    QVector<ReportQueries::RankRow> rows;
    if (!ErrorTrap::runRead(
            [&] { ReportQueries::rankCommission(periodStart(), periodEnd(), cboEmployee->currentText(), rows); }))
        return;
    // Both sums run over every row, but they are shown only when no row is damaged. For example,
    // rows of 30.00 and 12.50 with commissions of 3.00 and 1.25 give 42.50 and 4.25.
    Money money, commission;
    QString damaged;
    const QVariant mark(StoredFigure::mark());
    lvwSteward->beginUpdate();
    int rank = 0;
    for (const ReportQueries::RankRow &r : rows) {
        const bool figures = r.damagedRow.isEmpty();
        if (!figures && damaged.isEmpty())
            damaged = r.damagedRow;
        lvwSteward->addRow({++rank, r.name, figures ? QVariant::fromValue(r.num) : mark,
                            figures ? QVariant::fromValue(r.oughtMoney) : mark, r.employee,
                            figures ? QVariant::fromValue(r.tiCheng) : mark});
        money += r.oughtMoney;
        commission += r.tiCheng;
    }
    lvwSteward->endUpdate();
    // No total is made of a figure stored as no number: it names the bill.
    const Failure refusal = Failure::damagedFigure(damaged, QStringLiteral("消费明细的数量、金额或提成"));
    // With a damaged row, both boxes show the mark followed by that row's name in full-width
    // brackets instead of a number.
    const QString named = StoredFigure::mark() + QStringLiteral("（") + damaged + QStringLiteral("）");
    txtMoney->setText(damaged.isEmpty() ? ReportCells::fixed2(money) : named);
    txtTiCheng->setText(damaged.isEmpty() ? ReportCells::fixed2(commission) : named);
    // The refusal is built on every load but shown only when some row is damaged.
    if (!damaged.isEmpty())
        ErrorTrap::show(refusal, this);
}
