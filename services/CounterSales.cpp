/*
 * Writes a counter sale as one Outsale header row plus one OutsaleDetail row per line, all inside
 * one joined transaction, and reads a stored header back by its id. write() puts the header first,
 * then each line through writeLine(), and commits only after the last line, so any throw along the
 * way leaves the transaction uncommitted.
 */
#include "CounterSales.h"

#include "DbAccess.h"
#include "DbError.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "KitchenFlags.h"
#include "NotedFailures.h"
#include "Period.h"
#include "StockCost.h"
#include "SystemInfo.h"

#include <QVariantMap>

using DbAccess::Params;

namespace CounterSales {

namespace {

// Drops the sub-second part while keeping the date, so 12:30:45.678 becomes 12:30:45.
QDateTime toSecond(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// ExpenseMoney is always num times price, while oughtMoney is the charged amount, so a gift of 2
// at 5.00 stores ExpenseMoney 10.00 and oughtMoney 0.
void writeLine(const Sale &sale, const Line &line, const QString &lineTime)
{
    // ExpenseID and thisCode both carry the sale id.
    QVariantMap row{
        {QStringLiteral("DetailID"), line.detailID},
        {QStringLiteral("ExpenseID"), sale.saleID},
        {QStringLiteral("wareID"), line.wareID},
        {QStringLiteral("num"), line.num.toVariant()},
        {QStringLiteral("Price"), line.price.toVariant()},
        {QStringLiteral("oughtMoney"), line.amount.toVariant()},
        {QStringLiteral("isFree"), line.isFree ? 1 : 0},
        {QStringLiteral("operatorname"), sale.operatorName},
        {QStringLiteral("ExpenseTime"), lineTime},
        {QStringLiteral("theCode"), TheCode},
        {QStringLiteral("ExpenseMoney"), line.num.times(line.price).toVariant()},
        {QStringLiteral("thisCode"), sale.saleID},
    };
    const QString remark = line.remark.trimmed();
    if (!remark.isEmpty())
        row.insert(QStringLiteral("Description"), remark);
    // Kitchen print columns are added only when the setup turns that option on.
    if (SystemInfo::SetupValue().IsUseHC)
        KitchenFlags::SetPrintFlags(line.wareID, row);
    // The stock change runs before this line's row is inserted, so both happen under the same
    // transaction as the header.
    StockCost::addSaleColumns(row, line.wareID, line.num, line.price);
    // The stock goes down by a relative update, so stations selling the same
    // goods at once all count.
    StockCost::sale(line.wareID, line.num);
    DbAccess::insertRow(QStringLiteral("OutsaleDetail"), row);
}

} // namespace

void write(const Sale &sale)
{
    // Open and close times share the same minute value, since the sale is written whole at
    // check-out.
    const QString minute = toDbText(Period::toMinute(sale.time));
    JoinedTransaction transaction;
    DbAccess::insertRow(QStringLiteral("Outsale"),
                        {
                            {QStringLiteral("ExpenseID"), sale.saleID},
                            {QStringLiteral("OpenTime"), minute},
                            {QStringLiteral("CloseTime"), minute},
                            {QStringLiteral("Description"), sale.description},
                            {QStringLiteral("openOperator"), sale.operatorName},
                            {QStringLiteral("CloseOperator"), sale.operatorName},
                            {QStringLiteral("State"), 0},
                            {QStringLiteral("VoucherState"), 0},
                            {QStringLiteral("ExpenseMoney"), sale.due.toVariant()},
                            {QStringLiteral("oughtMoney"), sale.due.toVariant()},
                            {QStringLiteral("NoMoney"), sale.discount.toVariant()},
                            {QStringLiteral("factpay"), sale.settle.toVariant()},
                            {QStringLiteral("CashPay"), sale.cashPay.toVariant()},
                            {QStringLiteral("Income"), sale.income.toVariant()},
                        });
    // Every line of one sale carries the same second-precision time, computed once here.
    const QString lineTime = toDbText(toSecond(sale.time));
    for (const Line &line : sale.lines)
        writeLine(sale, line, lineTime);
    transaction.commit();
}

// Only Failure::Raised is noted and turned into a DbError with code -1; any other exception passes
// through unchanged.
RecordSet saleRow(const QString &saleID)
{
    try {
        return DbAccess::query(QStringLiteral("SELECT * FROM Outsale WHERE ExpenseID = ?"), Params{saleID});
    } catch (const Failure::Raised &read) {
        NotedFailures::add(read);
        throw DbError::failed(-1, QStringLiteral("外卖单据读取失败"));
    }
}

} // namespace CounterSales
