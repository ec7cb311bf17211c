#include "frmFindIncome.h"
#include "Money.h"
#include "WaitCursor.h"

#include "ErrorTrap.h"
#include "ListView.h"
#include "ReportCells.h"
#include "ReportQueries.h"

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
    for (QLabel *l : {lblAllOughtMoney, lblAllFactPay, lblAllIncome})
        l->setText(QStringLiteral("0"));
    for (QLabel *l : {lblStartMoney, lblTheMoney, lblOughtMoney, lblFactPay, lblIncome, lblOughtMoneyOutSale,
                      lblFactPayOutSale, lblIncomeOutSale})
        l->clear();
    // Both lists go first: a failed statement must not leave the previous
    // query's rows beside emptied totals.
    lvwExpense->clearItems();
    lvwOutSale->clearItems();

    // Room bills.
    Money start, room, ought, fact, income;
    lvwExpense->beginUpdate();
    bool ok = ErrorTrap::runRead([&] {
        ReportQueries::incomeBills(
            periodCondition(QStringLiteral("Expense.CloseTime")), stateCondition(), [&](const QSqlQuery &q) {
                using namespace ReportQueries;
                const Money s = Money::fromVariant(q.value(IbStartMoney));
                const Money r = Money::fromVariant(q.value(IbTheMoney));
                const Money o = Money::fromVariant(q.value(IbOughtMoney));
                const Money f = Money::fromVariant(q.value(IbFactPay));
                const Money i = Money::fromVariant(q.value(IbIncome));
                // The list keeps the amounts read; the profit column holds
                // the profit with the admission.
                lvwExpense->addRow({q.value(IbExpenseID), q.value(IbOpenTime), q.value(IbCloseTime),
                                    q.value(IbCloseOperator), q.value(IbCustomerNum), q.value(IbVoucherState),
                                    QVariant::fromValue(s), QVariant::fromValue(r), QVariant::fromValue(o),
                                    QVariant::fromValue(f), QVariant::fromValue(i + s), q.value(IbCloseDesc)});
                start += s;
                room += r;
                ought += o;
                fact += f;
                income += i;
            });
    });
    lvwExpense->endUpdate();
    if (!ok)
        return; // the statement's box was shown; the statistics stop here
    lblStartMoney->setText(fixed2(start));
    lblTheMoney->setText(fixed2(room));
    lblOughtMoney->setText(fixed2(ought));
    lblFactPay->setText(fixed2(fact));
    lblIncome->setText(fixed2(income + start));

    // Counter sales, whatever the ticks.
    Money sOught, sFact, sIncome;
    lvwOutSale->beginUpdate();
    ok = ErrorTrap::runRead([&] {
        ReportQueries::incomeSales(periodCondition(QStringLiteral("Outsale.CloseTime")), [&](const QSqlQuery &q) {
            using namespace ReportQueries;
            const Money o = Money::fromVariant(q.value(IsOughtMoney));
            const Money f = Money::fromVariant(q.value(IsFactPay));
            const Money i = Money::fromVariant(q.value(IsIncome));
            lvwOutSale->addRow({q.value(IsExpenseID), q.value(IsCloseTime), q.value(IsCloseOperator),
                                QVariant::fromValue(o), QVariant::fromValue(f), QVariant::fromValue(i),
                                q.value(IsDescription)});
            sOught += o;
            sFact += f;
            sIncome += i;
        });
    });
    lvwOutSale->endUpdate();
    if (!ok)
        return;
    lblOughtMoneyOutSale->setText(fixed2(sOught));
    lblFactPayOutSale->setText(fixed2(sFact));
    lblIncomeOutSale->setText(fixed2(sIncome));

    // Grand totals from the exact sums, admission inside the bills' profit.
    lblAllOughtMoney->setText(fixed2(ought + sOught));
    lblAllFactPay->setText(fixed2(fact + sFact));
    lblAllIncome->setText(fixed2(income + start + sIncome));
}
