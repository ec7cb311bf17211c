/*
 * Builds the business query window inside a PeriodFrame: a bills tab and a counter-sales tab, each
 * a list above a line list and its totals. FindData reloads both tabs. LoadExpense also keeps what
 * the printouts read: the rows in m_bills, the period bounds, m_printRefusal and m_havePrintData.
 * LoadOutsale keeps m_saleRefusal. A click on a bill or sale loads its lines into the list below
 * it. Both print buttons use only that kept state, so they refuse until a bill load has run
 * through, and while a kept refusal names a figure stored as no number.
 */
#include "frmFind.h"
#include "Failure.h"
#include "Money.h"
#include "NewID.h"
#include "ScreenFit.h"
#include "WaitCursor.h"

#include "AppState.h"
#include "BillLineLists.h"
#include "CellTable.h"
#include "Clock.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FigureTotal.h"
#include "FormControl.h"
#include "ListView.h"
#include "ReportCells.h"
#include "ReportQueries.h"
#include "StoredFigure.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ReportCells;
using Twips::twipsToPixels;

namespace {

// What PeriodFrame builds around this window: its name and title, three day-range captions, the
// bills' state list and the title band.
PeriodFrame::Frame findFrame()
{
    PeriodFrame::Frame s;
    s.name = QStringLiteral("frmFind");
    s.title = QStringLiteral("营业查询");
    s.dayCaptions = QStringList{QStringLiteral("当日"), QStringLiteral("本周"), QStringLiteral("本月")};
    s.states = PeriodFrame::StateList::Bills;
    s.titleBand = true;
    return s;
}

// The query's row as the list holds it: every column's value, in the
// query's order, which is the list's.
QVector<QVariant> rowValues(const QSqlQuery &q, int columns)
{
    QVector<QVariant> cells(columns);
    for (int c = 0; c < columns; ++c)
        cells[c] = q.value(c);
    return cells;
}

// Each column shows its own field of the row, formatted when shown; a row
// is keyed by its first field.
void showFields(ListView *list, const QVector<ListCellFormat> &formats)
{
    list->showFields(formats);
    list->setKeyField(0, QStringLiteral("K"));
}

// The list's column keys in column order; cells are filled by the same position, so key c names
// the query's column c.
QStringList columnKeys(const ListView *list)
{
    QStringList keys;
    for (int c = 0; c < list->columnCount(); ++c)
        keys.append(list->columnKey(c));
    return keys;
}

// A failed statement has shown its own box; the procedure's box follows.
void reportFailedQuery(const QString &procedure)
{
    // Names the procedure and this form in the box, so the message tells which of the two loads
    // failed.
    ErrorTrap::show(Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("查询没有结果"), procedure,
                                   QStringLiteral("frmFind")));
}

} // namespace

frmFind *frmFind::ShowMe(int period, QWidget *parent)
{
    return Show<frmFind>(period, parent);
}

frmFind *frmFind::instance()
{
    return SingleInstance::instance<frmFind>();
}

frmFind::frmFind(QWidget *parent) : PeriodFrame(findFrame(), parent)
{
    // The tick is read only when a bill is clicked and is passed to the line loader; nothing here
    // reloads the lines when it changes.
    chkShowAll = new QCheckBox(QStringLiteral("显示删除项目"));
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    bandExtras()->insertWidget(0, chkShowAll);
    bandExtras()->insertSpacing(1, 12);

    cmdPrint = new QPushButton(QStringLiteral("报表"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    addBandButton(cmdPrint);
    cmdFindPrintOK = new QPushButton(QStringLiteral("对帐"));
    cmdFindPrintOK->setObjectName(QStringLiteral("cmdFindPrintOK"));
    addBandButton(cmdFindPrintOK);

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    body()->addWidget(ctbThis, 1);

    // Page 0: bills, their lines and the bill totals.
    auto *page0 = new QWidget;
    auto *v0 = new QVBoxLayout(page0);
    auto *split0 = new QSplitter(Qt::Vertical, page0);
    // Its columns follow ExpenseColumn's order, and each cell is filled from the query's column at
    // the same position, so a column added or moved here must move in the enum and the query too.
    lvwExpense = new FieldList<ExpenseColumn>(split0);
    lvwExpense->setObjectName(QStringLiteral("lvwExpense"));
    addColumns(lvwExpense,
               {{"ExpenseID", "消费单号", 1750},
                {"markerCode", "手工单号", 1440},
                {"TheCode", "包厢号", 1100},
                {"employeename", "服务员", 1440},
                {"OpenTime", "开单时间", 1500},
                {"openOperator", "开单人", 1000},
                {"CloseTime", "结帐时间", 1500},
                {"CloseOperator", "结帐人", 1000},
                {"CustomerNum", "顾客数", 1000},
                {"StartMoney", "门票", 1000},
                {"VoucherState", "支付状态", 1200},
                {"theMoney", "包厢费", 1440},
                {"oughtMoney", "应收金额", 1200},
                {"factpay", "实收合计", 1200},
                {"CashPay", "实收现金", 1200},
                {"chongzhipay", "储卡支付", 1200},
                {"freepay", "赠券支付", 1200},
                {"Description", "开单备注", 1440},
                {"CloseDesc", "结帐备注", 1440}});
    prepareList(lvwExpense, false);
    // One format per column, in the same order as the nineteen columns above.
    showFields(lvwExpense,
               {plainCell, plainCell, plainCell, plainCell, minuteCell, plainCell, minuteCell, plainCell, numberCell,
                numberCell, voucherStateText, fixed2Cell, fixed2Cell, fixed2Cell, fixed2Cell, fixed2Cell, fixed2Cell,
                plainCell, plainCell});
    // Shows the lines of the bill last clicked; the list above gets three parts of the splitter's
    // height to this one's one.
    lvwDetail = new BillLineLists::LineList(split0);
    lvwDetail->setObjectName(QStringLiteral("lvwDetail"));
    setDesignLineColumns(lvwDetail);
    split0->setStretchFactor(0, 3);
    split0->setStretchFactor(1, 1);
    v0->addWidget(split0, 1);
    // Seven totals do not fit one row of a 1024-pixel screen: two rows, so
    // every total is read without scrolling.
    auto *bar0 = new QHBoxLayout;
    lblSumNum = addTotalBox(bar0, QStringLiteral("顾客数"), QStringLiteral("lblSumNum"), 900);
    lblSumStartMoney = addTotalBox(bar0, QStringLiteral("门票"), QStringLiteral("lblSumStartMoney"));
    lblSumMoney = addTotalBox(bar0, QStringLiteral("实收合计"), QStringLiteral("lblSumMoney"));
    lblCashPay = addTotalBox(bar0, QStringLiteral("实收现金"), QStringLiteral("lblCashPay"));
    bar0->addStretch(1);
    auto *bar0b = new QHBoxLayout;
    lblSumChongzhi = addTotalBox(bar0b, QStringLiteral("储卡支付"), QStringLiteral("lblSumChongzhi"));
    lblSumFreePay = addTotalBox(bar0b, QStringLiteral("赠券支付"), QStringLiteral("lblSumFreePay"));
    lblSumExpenseMoney = addTotalBox(bar0b, QStringLiteral("应收金额"), QStringLiteral("lblSumExpenseMoney"));
    bar0b->addStretch(1);
    v0->addLayout(bar0);
    v0->addLayout(bar0b);
    ctbThis->addTab(page0, QStringLiteral("包厢情况"));

    // Page 1: counter sales, their lines and totals.
    auto *page1 = new QWidget;
    auto *v1 = new QVBoxLayout(page1);
    auto *split1 = new QSplitter(Qt::Vertical, page1);
    lvwOutSale = new ListView(split1);
    lvwOutSale->setObjectName(QStringLiteral("lvwOutSale"));
    addColumns(lvwOutSale,
               {{"ExpenseID", "消费单号", 1750},
                {"OpenTime", "销售时间", 1500},
                {"openOperator", "开单人", 1000},
                {"oughtMoney", "应收金额", 1200},
                {"factpay", "实收金额", 1200},
                {"Description", "备注", 3000}});
    prepareList(lvwOutSale, false);
    showFields(lvwOutSale, {plainCell, minuteCell, plainCell, fixed2Cell, fixed2Cell, plainCell});
    lvwOutSaleDetail = new BillLineLists::LineList(split1);
    lvwOutSaleDetail->setObjectName(QStringLiteral("lvwOutSaleDetail"));
    setDesignLineColumns(lvwOutSaleDetail);
    split1->setStretchFactor(0, 3);
    split1->setStretchFactor(1, 1);
    v1->addWidget(split1, 1);
    auto *bar1 = new QHBoxLayout;
    lblSumMoneyOutsale = addTotalBox(bar1, QStringLiteral("实收金额"), QStringLiteral("lblSumMoneyOutsale"));
    lblSumExpenseMoneyOutsale = addTotalBox(bar1, QStringLiteral("应收金额"),
                                            QStringLiteral("lblSumExpenseMoneyOutsale"));
    bar1->addStretch(1);
    // Unlike the bill totals, the two sales totals sit in a single row wrapped by
    // ScreenFit::scrollingRow.
    v1->addWidget(ScreenFit::scrollingRow(bar1));
    ctbThis->addTab(page1, QStringLiteral("外卖情况"));

    // Clicking a header of either line list neither sorts it nor shows an arrow, so the lines stay
    // in the order they were loaded.
    for (ListView *list : {lvwDetail, lvwOutSaleDetail}) {
        list->setClickSorts(false);
        list->clearSortArrows();
    }
    connect(lvwExpense, &QAbstractItemView::clicked, this, [this] { lvwExpense_ItemClick(); });
    connect(lvwOutSale, &QAbstractItemView::clicked, this, [this] { lvwOutsale_ItemClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdFindPrintOK, &QPushButton::clicked, this, [this] { cmdFindPrintOK_Click(); });
}

void frmFind::setDesignLineColumns(ListView *list)
{
    addColumns(list,
               {{"WareName", "消费项目", 1750},
                {"num", "数量", 600},
                {"Price", "单价", 800},
                {"operatorname", "记帐人", 1440}});
}

// Exports whichever tab is showing: index 1 is the sales tab, and any other index means the bills.
ListView *frmFind::listToExport()
{
    return ctbThis->currentIndex() == 1 ? lvwOutSale : lvwExpense;
}

void frmFind::FindData()
{
    // A year of bills takes a while to read.
    const WaitCursor busy;
    // Bills first, then sales; a failed bill read shows its box but does not stop the sales read.
    LoadExpense();
    LoadOutsale();
}

void frmFind::LoadExpense()
{
    // Everything the last load showed goes first, and m_havePrintData drops to false, so a load
    // that fails midway leaves the print buttons refusing.
    for (QLabel *l :
         {lblSumNum, lblSumStartMoney, lblSumMoney, lblCashPay, lblSumChongzhi, lblSumFreePay, lblSumExpenseMoney})
        l->clear();
    lvwExpense->clearItems();
    lvwDetail->clearItems();
    m_havePrintData = false;
    // The printed list reads its columns by name from the list's own rows.
    m_bills = ReportData(columnKeys(lvwExpense));

    PeriodRules::GuestTotal guests;
    FigureTotal startMoney, factPay, cashPay, chongzhi, freePay, ought;
    const QString state = stateCondition();
    const PeriodRules::SqlCondition period = periodCondition(QStringLiteral("Expense.CloseTime"));
    // The list and the printed list hold the same rows, once.
    CellTable bills;
    const bool ok = ErrorTrap::runRead([&] {
        const int columns = lvwExpense->columnCount();
        // One buffer is refilled for every row before the row is handed to the table.
        QVector<QVariant> cells(columns);
        ReportQueries::findBills(period, state, [&](const QSqlQuery &q) {
            using namespace ReportQueries;
            for (int c = 0; c < columns; ++c)
                cells[c] = q.value(c);
            const QVariant &num = cells.at(FbCustomerNum);
            const auto row = [&] { return QStringLiteral("消费单 ") + cells.at(FbExpenseID).toString(); };
            // Each figure goes in with the row's name and its field, so a total that meets a
            // figure stored as no number can name the bill and the field to mend.
            startMoney.add(cells.at(FbStartMoney), row, "门票");
            ought.add(cells.at(FbOughtMoney), row, "应收金额");
            // Only the received total's reading is kept, to rewrite that one cell below; the other
            // money cells stay as the query returned them.
            const StoredFigure f = factPay.add(cells.at(FbFactPay), row, "实收金额");
            cashPay.add(cells.at(FbCashPay), row, "现金");
            chongzhi.add(cells.at(FbChongzhiPay), row, "储卡支付");
            freePay.add(cells.at(FbFreePay), row, "赠券");
            // A whole number is added as it is; reading it back from its text
            // gives the same and costs most of a row.
            const bool whole = num.typeId() == QMetaType::LongLong || num.typeId() == QMetaType::Int;
            // Example: an Int 4 adds 4.0 directly, while any other type goes through numberCell's
            // text and Utils::val.
            guests.add(whole ? double(num.toLongLong()) : Utils::val(numberCell(num)));
            // Printed as the amount read, not as stored; a damaged one as the mark.
            cells[FbFactPay] = f.damaged ? QVariant(StoredFigure::mark()) : QVariant(f.value.toDouble());
            bills.addRow(cells);
        });
    });
    // The list keeps the rows' values and formats the cells it shows.
    lvwExpense->addRows(bills);
    m_bills = ReportData(columnKeys(lvwExpense), bills);
    // On a failed read, the rows read before the failure stay listed and kept in m_bills, but the
    // totals stay empty and m_havePrintData stays false, so neither printout runs on them.
    if (!ok) {
        reportFailedQuery(QStringLiteral("LoadExpense"));
        return;
    }
    // The guest count shows as QString::number of its sum, without grouping, and takes no part in
    // the refusal below.
    lblSumNum->setText(QString::number(guests.value()));
    lblSumStartMoney->setText(startMoney.text(grouped2));
    lblSumMoney->setText(factPay.text(grouped2));
    lblCashPay->setText(cashPay.text(grouped2));
    lblSumChongzhi->setText(chongzhi.text(grouped2));
    lblSumFreePay->setText(freePay.text(grouped2));
    lblSumExpenseMoney->setText(ought.text(grouped2));
    // A list whose totals are not all money prints nothing: it says which row to mend.
    m_printRefusal.reset();
    // The first failing total in this order is kept: with both admission and gift-coupon figures
    // damaged, the refusal names the admission.
    for (const FigureTotal *t : {&startMoney, &factPay, &cashPay, &chongzhi, &freePay, &ought})
        if (!m_printRefusal)
            m_printRefusal = t->failure();
    // The period bounds are taken together with the rows, so the printout's period always belongs
    // to the rows it prints.
    m_billStart = periodStart();
    m_billEnd = periodEnd();
    m_havePrintData = true;
}

void frmFind::LoadOutsale()
{
    lblSumMoneyOutsale->clear();
    lblSumExpenseMoneyOutsale->clear();
    lvwOutSale->clearItems();
    lvwOutSaleDetail->clearItems();
    FigureTotal factPay, ought;
    // beginUpdate and endUpdate bracket every row added during the read.
    lvwOutSale->beginUpdate();
    const bool ok = ErrorTrap::runRead([&] {
        const int columns = lvwOutSale->columnCount();
        // Sales are chosen by their open time and take no state condition, so the state ticks
        // change only the bill tab.
        ReportQueries::findSales(periodCondition(QStringLiteral("OutSale.OpenTime")), [&](const QSqlQuery &q) {
            using namespace ReportQueries;
            const QVector<QVariant> cells = rowValues(q, columns);
            const auto row = [&] { return QStringLiteral("外卖单 ") + cells.at(FsExpenseID).toString(); };
            ought.add(cells.at(FsOughtMoney), row, "应收金额");
            factPay.add(cells.at(FsFactPay), row, "实收金额");
            lvwOutSale->addRow(cells);
        });
    });
    lvwOutSale->endUpdate();
    if (!ok) {
        reportFailedQuery(QStringLiteral("LoadOutsale"));
        return;
    }
    lblSumMoneyOutsale->setText(factPay.text(grouped2));
    lblSumExpenseMoneyOutsale->setText(ought.text(grouped2));
    // The statement takes only the sales' received total (see printSource), so only that total's
    // failure is kept.
    m_saleRefusal = factPay.failure();
}

void frmFind::lvwExpense_ItemClick()
{
    // A negative row means nothing is selected; the lines already shown stay as they were.
    const int row = lvwExpense->selectedRow();
    if (row < 0)
        return;
    ErrorTrap::runRead([&] {
        // The row's key, set on column 0 by showFields, gives the bill's ID through
        // NewID::GetKeyID; the tick decides whether deleted lines are listed as well.
        BillLineLists::LoadDataExpenseDetail(NewID::GetKeyID(lvwExpense->itemKey(row)), lvwDetail,
                                             chkShowAll->isChecked());
    });
}

void frmFind::lvwOutsale_ItemClick()
{
    const int row = lvwOutSale->selectedRow();
    if (row < 0)
        return;
    ErrorTrap::runRead(
        [&] { BillLineLists::LoadDataOutsaleDetail(NewID::GetKeyID(lvwOutSale->itemKey(row)), lvwOutSaleDetail); });
}

// The totals are taken as the labels show them, grouped text and all, so they match the screen;
// the admission and receivable totals are not passed.
FindPrints::Source frmFind::printSource() const
{
    FindPrints::Source s;
    s.bills = m_bills;
    s.start = m_billStart;
    s.end = m_billEnd;
    s.sumNum = lblSumNum->text();
    s.sumMoney = lblSumMoney->text();
    s.cashPay = lblCashPay->text();
    s.sumChongzhi = lblSumChongzhi->text();
    s.sumFreePay = lblSumFreePay->text();
    s.sumMoneyOutSale = lblSumMoneyOutsale->text();
    return s;
}

void frmFind::cmdPrint_Click()
{
    ErrorTrap::run(QStringLiteral("cmdPrint_Click"), objectName(), [this] {
        // Refuses with failure 91 until a bill load has run through.
        if (!m_havePrintData)
            throw Failure::Raised(Failure::error(91, QStringLiteral("没有可打印的查询结果")));
        // A damaged bill total refuses the list; the sales figures do not matter here.
        if (m_printRefusal)
            throw Failure::Raised(*m_printRefusal);
        FindPrints::previewBillList(printSource(), this);
    });
}

void frmFind::cmdFindPrintOK_Click()
{
    ErrorTrap::run(QStringLiteral("cmdFindPrintOK_Click"), objectName(), [this] {
        if (!m_havePrintData)
            throw Failure::Raised(Failure::error(91, QStringLiteral("没有可打印的查询结果")));
        // The statement needs both tabs' totals, so either refusal stops it, with the bills'
        // checked first.
        for (const std::optional<Failure> &refusal : {m_printRefusal, m_saleRefusal})
            if (refusal)
                throw Failure::Raised(*refusal);
        // Prints straight away, stamped with the signed-in operator's name and the current time.
        FindPrints::printStatement(printSource(), AppState::ThisOperatorName, Clock::now());
    });
}
