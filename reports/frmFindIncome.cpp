/*
 * Builds the profit statistics window inside a PeriodFrame: three grand totals in the band and two
 * tabs, room bills and counter sales, each a list above a row of totals. FindData does all the
 * work in order: it clears, reads the bills and shows their totals, reads the sales and shows
 * theirs, then shows the grand totals. A failed read stops it there, so the later totals stay
 * empty and the grand totals read 0. Every money figure goes through a FigureTotal, so a figure
 * stored as no number makes its total name the row to mend.
 */
#include "frmFindIncome.h"
#include "Money.h"
#include "WaitCursor.h"

#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FigureTotal.h"
#include "ListView.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ReportCells;

namespace {

PeriodFrame::Frame incomeFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmFindIncome");
    s.title = QStringLiteral("营业利润统计");
    s.states = PeriodFrame::StateList::Bills;
    s.titleBand = true;
    return s;
}

// Makes one tab page, a list filling it above an empty row for totals, and hands both back through
// the reference parameters so the caller can fill them.
QWidget *page(ListView *&list, const char *name, QHBoxLayout *&bar)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    list = new ListView(w);
    list->setObjectName(QLatin1String(name));
    v->addWidget(list, 1);
    bar = new QHBoxLayout;
    v->addLayout(bar);
    return w;
}

} // namespace

frmFindIncome *frmFindIncome::ShowMe(int period, QWidget *parent)
{
    return Show<frmFindIncome>(period, parent);
}

frmFindIncome *frmFindIncome::instance()
{
    return SingleInstance::instance<frmFindIncome>();
}

frmFindIncome::frmFindIncome(QWidget *parent) : PeriodFrame(incomeFrame(), parent)
{
    bandExtras()->addSpacing(20);
    lblAllOughtMoney = addTotalBox(bandExtras(), QStringLiteral("应收金额:"), QStringLiteral("lblAllOughtMoney"));
    lblAllFactPay = addTotalBox(bandExtras(), QStringLiteral("实收金额:"), QStringLiteral("lblAllFactPay"));
    lblAllIncome = addTotalBox(bandExtras(), QStringLiteral("利润总计:"), QStringLiteral("lblAllIncome"));

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    body()->addWidget(ctbThis, 1);

    QHBoxLayout *bar = nullptr;
    // page rebinds bar to each new page's row, so the totals added next land on the page just
    // made.
    ctbThis->addTab(page(lvwExpense, "lvwExpense", bar), QStringLiteral("包厢情况"));
    addColumns(lvwExpense,
               {{"ExpenseID", "消费单号", 1750},
                {"OpenTime", "开单时间", 1500},
                {"CloseTime", "结帐时间", 1500},
                {"CloseOperator", "结帐人", 1440},
                {"CustomerNum", "顾客人数", 1300},
                {"VoucherState", "支付状态", 1440},
                {"StartMoney", "门票", 1200},
                {"theMoney", "包厢费", 1440},
                {"oughtMoney", "应收金额", 1000},
                {"factpay", "实收金额", 1000},
                {"Income", "营业利润", 1440},
                {"CloseDesc", "结帐备注", 1440}});
    prepareList(lvwExpense, true);
    // Twelve formats for the twelve columns, in the same order; every money column uses
    // currency2Cell.
    lvwExpense->showFields({plainCell, minuteCell, minuteCell, plainCell, numberCell, voucherStateText, currency2Cell,
                            currency2Cell, currency2Cell, currency2Cell, currency2Cell, plainCell});
    lvwExpense->setKeyField(0, QStringLiteral("K"));
    lblStartMoney = addTotalBox(bar, QStringLiteral("门票:"), QStringLiteral("lblStartMoney"));
    lblTheMoney = addTotalBox(bar, QStringLiteral("包厢费:"), QStringLiteral("lblTheMoney"));
    lblOughtMoney = addTotalBox(bar, QStringLiteral("应收金额:"), QStringLiteral("lblOughtMoney"));
    lblFactPay = addTotalBox(bar, QStringLiteral("实收金额:"), QStringLiteral("lblFactPay"));
    lblIncome = addTotalBox(bar, QStringLiteral("利润合计:"), QStringLiteral("lblIncome"));
    bar->addStretch(1);

    ctbThis->addTab(page(lvwOutSale, "lvwOutSale", bar), QStringLiteral("外卖情况"));
    addColumns(lvwOutSale,
               {{"ExpenseID", "消费单号", 1750},
                {"CloseTime", "结帐时间", 1500},
                {"CloseOperator", "收银员", 1440},
                {"oughtMoney", "应收金额", 2000},
                {"factpay", "实收金额", 2000},
                {"Income", "营业利润", 2000},
                {"Description", "结帐备注", 3000}});
    prepareList(lvwOutSale, true);
    lvwOutSale->showFields({plainCell, minuteCell, plainCell, currency2Cell, currency2Cell, currency2Cell, plainCell});
    lvwOutSale->setKeyField(0, QStringLiteral("K"));
    lblOughtMoneyOutSale = addTotalBox(bar, QStringLiteral("应收金额:"), QStringLiteral("lblOughtMoneyOutSale"));
    lblFactPayOutSale = addTotalBox(bar, QStringLiteral("实收金额:"), QStringLiteral("lblFactPayOutSale"));
    lblIncomeOutSale = addTotalBox(bar, QStringLiteral("利润合计:"), QStringLiteral("lblIncomeOutSale"));
    bar->addStretch(1);
}

ListView *frmFindIncome::listToExport()
{
    return ctbThis->currentIndex() == 1 ? lvwOutSale : lvwExpense;
}

void frmFindIncome::FindData()
{
    // A year of bills takes a while to read.
    const WaitCursor busy;
    // The grand totals are reset to 0 rather than cleared, and they keep that value if either read
    // fails.
    for (QLabel *l : {lblAllOughtMoney, lblAllFactPay, lblAllIncome})
        l->setText(QStringLiteral("0"));
    for (QLabel *l : {lblStartMoney, lblTheMoney, lblOughtMoney, lblFactPay, lblIncome, lblOughtMoneyOutSale,
                      lblFactPayOutSale, lblIncomeOutSale})
        l->clear();
    // Both lists go first: a failed statement must not leave the previous
    // query's rows beside emptied totals.
    lvwExpense->clearItems();
    lvwOutSale->clearItems();

    // Room bills. Each figure through the one reader: a total with a figure
    // stored as no number says which row to mend instead.
    FigureTotal start, room, ought, fact, income;
    // Turns a figure as read into the cell the list keeps.
    const auto cell = [](const StoredFigure &f) { return FigureCells::value(f); };
    lvwExpense->beginUpdate();
    bool ok = ErrorTrap::runRead([&] {
        ReportQueries::incomeBills(
            periodCondition(QStringLiteral("Expense.CloseTime")), stateCondition(), [&](const QSqlQuery &q) {
                using namespace ReportQueries;
                const auto row = [&] { return QStringLiteral("消费单 ") + q.value(IbExpenseID).toString(); };
                const StoredFigure s = start.add(q.value(IbStartMoney), row, "门票");
                const StoredFigure r = room.add(q.value(IbTheMoney), row, "包厢费");
                const StoredFigure o = ought.add(q.value(IbOughtMoney), row, "应收金额");
                const StoredFigure f = fact.add(q.value(IbFactPay), row, "实收金额");
                const StoredFigure i = income.add(q.value(IbIncome), row, "利润");
                // The list keeps the amounts read; the profit column holds
                // the profit with the admission.
                const QVariant profit = i.damaged || s.damaged ? QVariant(StoredFigure::mark())
                                                               : QVariant::fromValue(i.value + s.value);
                lvwExpense->addRow({q.value(IbExpenseID), q.value(IbOpenTime), q.value(IbCloseTime),
                                    q.value(IbCloseOperator), q.value(IbCustomerNum), q.value(IbVoucherState), cell(s),
                                    cell(r), cell(o), cell(f), profit, q.value(IbCloseDesc)});
            });
    });
    lvwExpense->endUpdate();
    // Stopping here leaves the sales tab empty and the grand totals at 0.
    if (!ok)
        return; // the statement's box was shown; the statistics stop here
    // The profit with the admission.
    FigureTotal profit = income;
    profit.takeDamage(start);
    lblStartMoney->setText(start.text(fixed2));
    lblTheMoney->setText(room.text(fixed2));
    lblOughtMoney->setText(ought.text(fixed2));
    lblFactPay->setText(fact.text(fixed2));
    lblIncome->setText(profit.text([&](Money m) { return fixed2(m + start.value()); }));

    // Counter sales, whatever the ticks.
    FigureTotal sOught, sFact, sIncome;
    lvwOutSale->beginUpdate();
    ok = ErrorTrap::runRead([&] {
        // Here sales are chosen by their close time, again with no state condition.
        ReportQueries::incomeSales(periodCondition(QStringLiteral("Outsale.CloseTime")), [&](const QSqlQuery &q) {
            using namespace ReportQueries;
            const auto row = [&] { return QStringLiteral("外卖单 ") + q.value(IsExpenseID).toString(); };
            const StoredFigure o = sOught.add(q.value(IsOughtMoney), row, "应收金额");
            const StoredFigure f = sFact.add(q.value(IsFactPay), row, "实收金额");
            const StoredFigure i = sIncome.add(q.value(IsIncome), row, "利润");
            lvwOutSale->addRow({q.value(IsExpenseID), q.value(IsCloseTime), q.value(IsCloseOperator), cell(o), cell(f),
                                cell(i), q.value(IsDescription)});
        });
    });
    lvwOutSale->endUpdate();
    // A failed sales read leaves the grand totals at 0 while the bill totals stay shown.
    if (!ok)
        return;
    lblOughtMoneyOutSale->setText(sOught.text(fixed2));
    lblFactPayOutSale->setText(sFact.text(fixed2));
    lblIncomeOutSale->setText(sIncome.text(fixed2));

    // Grand totals from the exact sums, admission inside the bills' profit.
    const auto both = [](FigureTotal bills, const FigureTotal &sales, Money more = Money()) {
        bills.takeDamage(sales);
        return bills.text([&](Money m) { return fixed2(m + sales.value() + more); });
    };
    lblAllOughtMoney->setText(both(ought, sOught));
    lblAllFactPay->setText(both(fact, sFact));
    // The admission is added here because profit holds only the bills' profit sum: a bills profit
    // of 500.00, an admission of 80.00 and a sales profit of 40.00 show 620.00.
    lblAllIncome->setText(both(profit, sIncome, start.value()));
}
