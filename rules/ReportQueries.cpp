/*
 * Builds the report windows' SQL around a period condition made by the caller, with a bill state
 * condition glued right behind it where bills are read. The row readers step each row to the
 * caller's RowFn through forEachRow. The chart and ranking functions instead clear the caller's
 * vector and fill it with typed structs. Sums go through ExactSum, arrive as raw integers, and
 * rawMoney turns them into Money. A companion firstNotNumber column names the first bill holding a
 * non-numeric figure. The listing and marking of reconciliations share one unchecked condition, so
 * both pick the same rows.
 */
#include "ReportQueries.h"

#include "DbAccess.h"
#include "ExactSum.h"
#include "Money.h"
#include "NewID.h"
#include "Period.h"
#include "QueryRows.h"

#include <cmath>

using DbAccess::Params;
using ExactSum::exactSumRawSql;
using QueryRows::forEachRow;

namespace ReportQueries {

namespace {

// NULL becomes a default Money. Any other value is read as a double and rounded with llround
// before Money::fromRaw, so 1234.9999 becomes raw 1235.
Money rawMoney(const QVariant &v)
{
    return v.isNull() ? Money() : Money::fromRaw(std::llround(v.toDouble()));
}

} // namespace

void findBills(const SqlCondition &period, const QString &stateCondition, const RowFn &row)
{
    // The state condition is appended directly after period.text, so it must begin with " And" and
    // carry literals only. The period's params are the only bound values.
    forEachRow(QStringLiteral("SELECT Expense.ExpenseID, Expense.markerCode, The.TheCode, Expense.employeename, "
                              "Expense.OpenTime, Expense.openOperator, Expense.CloseTime, Expense.CloseOperator, "
                              "Expense.CustomerNum, Expense.StartMoney, Expense.VoucherState, Expense.theMoney, "
                              "Expense.oughtMoney, Expense.factpay, Expense.CashPay, Expense.chongzhipay, "
                              "Expense.freepay, Expense.Description, Expense.CloseDesc "
                              "FROM Expense LEFT JOIN The ON Expense.theID = The.TheID WHERE ")
                   + period.text + stateCondition,
               period.params, row);
}

void findSales(const SqlCondition &period, const RowFn &row)
{
    // No state condition is applied here, so sales in every state within the period are listed.
    forEachRow(QStringLiteral("SELECT ExpenseID, OpenTime, openOperator, oughtMoney, factpay, Description "
                              "FROM Outsale WHERE ")
                   + period.text,
               period.params, row);
}

void incomeBills(const SqlCondition &period, const QString &stateCondition, const RowFn &row)
{
    // ORDER BY is appended last, after the period and state pieces, so neither of those pieces may
    // end the statement with its own ordering.
    forEachRow(QStringLiteral("SELECT ExpenseID, OpenTime, CloseTime, CloseOperator, CustomerNum, "
                              "VoucherState, StartMoney, theMoney, oughtMoney, factpay, Income, CloseDesc "
                              "FROM Expense WHERE ")
                   + period.text + stateCondition + QStringLiteral(" ORDER BY Expense.OpenTime"),
               period.params, row);
}

void incomeSales(const SqlCondition &period, const RowFn &row)
{
    // There is no state filter and no ORDER BY, so rows come in whatever order SQLite steps them.
    forEachRow(QStringLiteral("SELECT ExpenseID, CloseTime, CloseOperator, oughtMoney, factpay, Income, "
                              "Description FROM Outsale WHERE ")
                   + period.text,
               period.params, row);
}

void chartGroups(bool counterSales, ChartGrouping grouping, const SqlCondition &period, const QString &stateCondition,
                 QVector<ChartGroup> &out)
{
    // The vector is cleared first, so a repeated call replaces the earlier groups instead of
    // adding to them.
    out.clear();
    QString key;
    switch (grouping) {
    case ChartGrouping::Day:
        key = QStringLiteral("date(CloseTime)");
        break;
    // For example, if 1 January is a Thursday, %w of the start of year is 4. So 4 January (%j 4)
    // gives (4-1+4)/7+1 = 2, the Sunday that begins week 2, while 3 January gives (2+4)/7+1 = 1.
    case ChartGrouping::Week:
        // Week 1 holds 1 January; each week begins on a Sunday.
        key = QStringLiteral("((CAST(strftime('%j', CloseTime) AS INTEGER) - 1 "
                             "+ CAST(strftime('%w', CloseTime, 'start of year') AS INTEGER)) / 7 + 1)");
        break;
    case ChartGrouping::Month:
        // The month number alone is the key, so the same month of two years falls into one group
        // when the period spans them.
        key = QStringLiteral("CAST(strftime('%m', CloseTime) AS INTEGER)");
        break;
    }
    const QString table = counterSales ? QStringLiteral("Outsale") : QStringLiteral("Expense");
    // A sum over a figure stored as no number would add what SQLite makes of
    // its text: the group names its first such row instead.
    const QString notNumber = ExactSum::firstNotNumberSql(
        {QStringLiteral("expenseMoney"), QStringLiteral("factpay"), QStringLiteral("Income")},
        QStringLiteral("ExpenseID"));
    // %1 appears three times, so the select, the grouping and the ordering all use the same key
    // expression. Counter sales get no state condition. The ? marks inside period.text are bound
    // by period.params.
    const QString sql = QStringLiteral("SELECT %1 AS CloseTime, %2 AS ExpenseMoney, %3 AS FactPay, %4 AS Income, "
                                       "%8 AS DamagedRow "
                                       "FROM %5 WHERE %6%7 GROUP BY %1 ORDER BY %1")
                            .arg(key, exactSumRawSql(QStringLiteral("expenseMoney")),
                                 exactSumRawSql(QStringLiteral("factpay")), exactSumRawSql(QStringLiteral("Income")),
                                 table, period.text, counterSales ? QString() : stateCondition, notNumber);
    // This label is put before the damaged ExpenseID, so the message tells which kind of document
    // holds it.
    const QString rowName = counterSales ? QStringLiteral("外卖单 ") : QStringLiteral("消费单 ");
    forEachRow(sql, period.params, [&out, &rowName](const QSqlQuery &q) {
        // Column 4 is DamagedRow. It is NULL when every figure in the group was a number, and
        // damagedRow then stays empty.
        const QVariant damaged = q.value(4);
        out.append(ChartGroup{q.value(0).toString(), rawMoney(q.value(1)), rawMoney(q.value(2)), rawMoney(q.value(3)),
                              damaged.isNull() ? QString() : rowName + damaged.toString()});
    });
}

void rankGoods(bool counterSales, bool byType, const QDateTime &start, const QDateTime &end, QVector<RankRow> &out)
{
    out.clear();
    // The detail table follows counterSales. The period here is built on each line's ExpenseTime,
    // not on a bill's close time, and passes true straight to Period::condition.
    const QString d = counterSales ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
    // Summed per goods item first, reading the lines in goods order (the "+"
    // keeps the time index out of it, so a year is one pass over the ranking
    // index); names and types are joined to the sums only.
    const Period::Condition period = Period::condition(QStringLiteral("+") + d + QStringLiteral(".ExpenseTime"), start,
                                                       end, true);
    // A quantity or amount stored as no number would add what SQLite makes
    // of its text: the row names the first bill or sale holding one.
    const QString perGoods = QStringLiteral("SELECT %1.WareID AS WareID, %2 AS Num, %3 AS Money, %5 AS Damaged "
                                            "FROM %1 WHERE %4 AND COALESCE(%1.isDel, 0)<>1 GROUP BY %1.WareID")
                                 .arg(d, exactSumRawSql(d + QStringLiteral(".Num")),
                                      exactSumRawSql(d + QStringLiteral(".OughtMoney")), period.sql,
                                      ExactSum::firstNotNumberSql(
                                          {d + QStringLiteral(".Num"), d + QStringLiteral(".OughtMoney")},
                                          d + QStringLiteral(".ExpenseID")));
    const QString rowName = counterSales ? QStringLiteral("外卖单 ") : QStringLiteral("消费单 ");
    // By type, the per-goods sums are summed again per type. min(g.Damaged) keeps one damaged bill
    // of any goods in the type and is NULL only when none is damaged. Goods with no type join to a
    // NULL type and group together under an empty key.
    const QString sql = byType
        ? QStringLiteral("SELECT WareType.WareTypeID, sum(g.Num), WareType.WareTypeName, sum(g.Money), min(g.Damaged) "
                         "FROM (%1) g LEFT JOIN Ware ON g.WareID = Ware.WareID "
                         "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                         "GROUP BY WareType.WareTypeID, WareType.WareTypeName ORDER BY 2 DESC, 4 DESC")
              .arg(perGoods)
        : QStringLiteral("SELECT g.WareID, g.Num, Ware.WareName, g.Money, g.Damaged FROM (%1) g "
                         "LEFT JOIN Ware ON g.WareID = Ware.WareID ORDER BY g.Num DESC, g.Money DESC")
              .arg(perGoods);
    // Every ? sits in the perGoods subquery's period condition, so period.params alone binds the
    // statement.
    forEachRow(sql, period.params, [&out, &rowName](const QSqlQuery &q) {
        RankRow r;
        r.key = q.value(0).toString();
        // Quantities go through rawMoney as well, because ExactSum gives them in the same raw
        // scale as money.
        r.num = rawMoney(q.value(1));
        r.name = q.value(2).toString();
        r.oughtMoney = rawMoney(q.value(3));
        if (!q.value(4).isNull())
            r.damagedRow = rowName + q.value(4).toString();
        out.append(r);
    });
}

void rankCommission(const QDateTime &start, const QDateTime &end, const QString &employee, QVector<RankRow> &out)
{
    out.clear();
    // The lines of the bills closed in the period, summed per goods item and
    // employee in one pass over the ranking index.
    const Period::Condition period = Period::condition(QStringLiteral("Expense.CloseTime"), start, end, true);
    // The period is tested on the bill's CloseTime through the subquery. The unary + on
    // ExpenseDetail.ExpenseID keeps SQLite from using an index on that column for the IN test.
    QString perLine = QStringLiteral("SELECT WareID, Other1, %1 AS Num, %2 AS Money, %3 AS TiCheng, %5 AS Damaged "
                                     "FROM ExpenseDetail "
                                     "WHERE +ExpenseDetail.ExpenseID IN (SELECT Expense.ExpenseID FROM Expense "
                                     "WHERE %4) AND COALESCE(ExpenseDetail.isDel, 0)<>1 ")
                          .arg(exactSumRawSql(QStringLiteral("Num")), exactSumRawSql(QStringLiteral("OughtMoney")),
                               exactSumRawSql(QStringLiteral("TiChengMoney")), period.sql,
                               ExactSum::firstNotNumberSql({QStringLiteral("Num"), QStringLiteral("OughtMoney"),
                                                            QStringLiteral("TiChengMoney")},
                                                           QStringLiteral("ExpenseDetail.ExpenseID")));
    // Params are copied so the employee value can follow the period's. Its ? comes after the
    // subquery's placeholders in the text, which matches this order.
    Params params = period.params;
    if (!employee.isEmpty()) {
        perLine += QStringLiteral("AND ExpenseDetail.Other1=? ");
        params << employee;
    }
    // GROUP BY is added last because the optional employee filter is a WHERE term and must come
    // before it.
    perLine += QStringLiteral("GROUP BY WareID, Other1");
    const QString sql = QStringLiteral("SELECT g.WareID, g.Num, Ware.WareName, g.Money, g.TiCheng, g.Other1, g.Damaged "
                                       "FROM (%1) g LEFT JOIN Ware ON g.WareID = Ware.WareID "
                                       "ORDER BY g.Num DESC, g.Money DESC")
                            .arg(perLine);
    forEachRow(sql, params, [&out](const QSqlQuery &q) {
        RankRow r;
        r.key = q.value(0).toString();
        r.num = rawMoney(q.value(1));
        r.name = q.value(2).toString();
        r.oughtMoney = rawMoney(q.value(3));
        r.tiCheng = rawMoney(q.value(4));
        r.employee = q.value(5).toString();
        // Only ExpenseDetail is read here, so a damaged row is always labelled as a room bill.
        if (!q.value(6).isNull())
            r.damagedRow = QStringLiteral("消费单 ") + q.value(6).toString();
        out.append(r);
    });
}

namespace {

// Listing and marking share this condition, so a row is marked only while it would still be
// listed. The row must have an empty or NULL CheckForm, must not be on account (VoucherState 2),
// and must have been closed by this cashier. Its single ? takes the cashier.
const QString UncheckedCondition = QStringLiteral(
    "(CheckForm='' OR CheckForm IS NULL) AND VoucherState<>2 AND CloseOperator=?");

} // namespace

void uncheckedBills(const QString &cashier, const RowFn &row)
{
    // The cashier is the only bound value, taken by the ? in UncheckedCondition.
    forEachRow(QStringLiteral("SELECT ExpenseID, markerCode, CloseTime, factpay, CashPay, freepay "
                              "FROM Expense WHERE ")
                   + UncheckedCondition + QStringLiteral(" ORDER BY CloseTime"),
               {cashier}, row);
}

void uncheckedSales(const QString &cashier, const RowFn &row)
{
    forEachRow(QStringLiteral("SELECT ExpenseID, CloseTime, factpay, CashPay FROM Outsale WHERE ") + UncheckedCondition
                   + QStringLiteral(" ORDER BY CloseTime"),
               {cashier}, row);
}

bool markChecked(bool counterSale, const QString &expenseID, const QString &cashier)
{
    // The WHERE repeats UncheckedCondition. So a row already checked, since put on account, or
    // closed by another cashier updates nothing, and the call answers false. The == 1 test also
    // answers false if more than one row shares the ExpenseID.
    return DbAccess::UpdateTable(counterSale ? QStringLiteral("Outsale") : QStringLiteral("Expense"),
                                 QStringLiteral("CheckForm='Y'"),
                                 QStringLiteral("ExpenseID=? AND ") + UncheckedCondition, {expenseID, cashier})
        == 1;
}

void addReconciliation(const QString &cashier, Money money, const QDateTime &when)
{
    // Each call takes a fresh key from NewID, so two reconciliations at the same moment are
    // separate rows. The amount is stored as a double.
    DbAccess::insertRow(QStringLiteral("Shouyininfo"),
                        {{QStringLiteral("theid"), NewID::GetNewID()},
                         {QStringLiteral("theDate"), toDbText(when)},
                         {QStringLiteral("ShouyinName"), cashier},
                         {QStringLiteral("theMoney"), money.toDouble()}});
}

void reconciliations(const SqlCondition &period, const QString &cashierPart, const RowFn &row)
{
    QString sql = QStringLiteral("SELECT theid, theDate, ShouyinName, theMoney FROM Shouyininfo WHERE ") + period.text;
    Params params = period.params;
    // The part is wrapped in % on both sides, so it matches anywhere in the name. An empty part
    // adds no filter at all.
    if (!cashierPart.isEmpty()) {
        sql += QStringLiteral(" AND shouyinName LIKE ?");
        params << QStringLiteral("%") + cashierPart + QStringLiteral("%");
    }
    forEachRow(sql, params, row);
}

} // namespace ReportQueries
