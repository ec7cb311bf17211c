#pragma once

#include "Money.h"
#include "PeriodRules.h"

#include <QSqlQuery>
#include <QString>
#include <functional>

// The statements of the report windows. Each reads only the columns its list
// shows and hands the rows, as stepped, to the caller; the column numbers are
// the enums below. A statement that fails raises DbError (naming
// GetRecordSet); the windows show it through ErrorTrap::runRead.
namespace ReportQueries {

using RowFn = std::function<void(const QSqlQuery &)>;
using PeriodRules::SqlCondition;

// ---- Business query -------------------------------------------------------

enum FindBillColumn {
    FbExpenseID,
    FbMarkerCode,
    FbTheCode,
    FbEmployeeName,
    FbOpenTime,
    FbOpenOperator,
    FbCloseTime,
    FbCloseOperator,
    FbCustomerNum,
    FbStartMoney,
    FbVoucherState,
    FbTheMoney,
    FbOughtMoney,
    FbFactPay,
    FbCashPay,
    FbChongzhiPay,
    FbFreePay,
    FbDescription,
    FbCloseDesc
};
// Bills closed in the period (on Expense.CloseTime), narrowed by a state
// condition of PeriodRules::billStateCondition; with the room's code.
void findBills(const SqlCondition &period, const QString &stateCondition, const RowFn &row);

enum FindSaleColumn { FsExpenseID, FsOpenTime, FsOpenOperator, FsOughtMoney, FsFactPay, FsDescription };
// Counter sales made in the period (on OutSale.OpenTime), whatever their state.
void findSales(const SqlCondition &period, const RowFn &row);

// ---- Profit ---------------------------------------------------------------

enum IncomeBillColumn {
    IbExpenseID,
    IbOpenTime,
    IbCloseTime,
    IbCloseOperator,
    IbCustomerNum,
    IbVoucherState,
    IbStartMoney,
    IbTheMoney,
    IbOughtMoney,
    IbFactPay,
    IbIncome,
    IbCloseDesc
};
// Bills closed in the period, by opening time.
void incomeBills(const SqlCondition &period, const QString &stateCondition, const RowFn &row);

enum IncomeSaleColumn { IsExpenseID, IsCloseTime, IsCloseOperator, IsOughtMoney, IsFactPay, IsIncome, IsDescription };
// Counter sales closed in the period.
void incomeSales(const SqlCondition &period, const RowFn &row);

// ---- Chart ----------------------------------------------------------------

enum class ChartGrouping { Day, Week, Month };
struct ChartGroup
{
    QString key;
    Money expenseMoney;
    Money factPay;
    Money income;
    // The first bill or sale of the group with one of those figures stored
    // as no number: the group's sums are then no figures.
    QString damagedRow;
};
// Sums of expenseMoney, factpay and Income per group key, in ascending key
// order. Day keys are dates ("2026-03-05"), week keys the week of the year
// (weeks from Sunday, week 1 holding 1 January), month keys 1..12; week and
// month keys carry no year. `period` is made on "CloseTime" of the table.
void chartGroups(bool counterSales, ChartGrouping grouping, const SqlCondition &period, const QString &stateCondition,
                 QVector<ChartGroup> &out);

// ---- Sales ranking --------------------------------------------------------

struct RankRow
{
    QString key; // goods or type key
    QString name; // goods or type name
    Money num; // quantities are exact decimals of four places, like money
    Money oughtMoney;
    Money tiCheng; // commission ranking only
    QString employee; // commission ranking only
    // The first bill or sale whose line holds one of these figures stored
    // as no number: the row's sums are then no figures.
    QString damagedRow;
};
// Goods of room-bill (or counter-sale) lines entered in [start, end), not
// deleted, by goods or by type; the largest quantity first, then the larger
// amount.
void rankGoods(bool counterSales, bool byType, const QDateTime &start, const QDateTime &end, QVector<RankRow> &out);
// Commission per goods item and employee over the lines of bills closed in
// [start, end); `employee` empty for all.
void rankCommission(const QDateTime &start, const QDateTime &end, const QString &employee, QVector<RankRow> &out);

// ---- Cashier reconciliation -----------------------------------------------

enum CheckBillColumn { CbExpenseID, CbMarkerCode, CbCloseTime, CbFactPay, CbCashPay, CbFreePay };
// The cashier's unreconciled bills, on account excepted, by close time.
void uncheckedBills(const QString &cashier, const RowFn &row);
enum CheckSaleColumn { CsExpenseID, CsCloseTime, CsFactPay, CsCashPay };
void uncheckedSales(const QString &cashier, const RowFn &row);

// Marks one listed bill or sale reconciled while it is still unreconciled,
// not on account and the cashier's; answers whether it was marked. Raises
// DbError. Call inside the reconciliation's transaction.
bool markChecked(bool counterSale, const QString &expenseID, const QString &cashier);
// Adds the reconciliation's record; raises DbError.
void addReconciliation(const QString &cashier, Money money, const QDateTime &when);

// ---- Reconciliation history -----------------------------------------------

enum HistoryColumn { HiTheID, HiTheDate, HiShouyinName, HiTheMoney };
// Reconciliations in the period (on theDate), of cashiers whose name holds
// `cashierPart` (LIKE, so "%" and "_" act as wildcards) when it is not empty.
void reconciliations(const SqlCondition &period, const QString &cashierPart, const RowFn &row);

} // namespace ReportQueries
