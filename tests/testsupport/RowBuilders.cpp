/*
 * Backs the row builders. Three helpers send inserts, keys and money through the program's own
 * DbAccess, NewID and Money. Each builder constructor names its table and key column and presets
 * its defaults. Setters write into one map and return the builder, so calls chain and a later call
 * on the same column wins. Nothing reaches the database until make().
 */
#include "RowBuilders.h"

#include "DbAccess.h"
#include "Money.h"
#include "NewID.h"

namespace TestSupport {

void insertBuiltRow(const QString &table, const QVariantMap &row)
{
    DbAccess::insertRow(table, row);
}

QString newRowKey()
{
    return NewID::GetNewID();
}

QVariant storedMoney(double yuan)
{
    return Money::fromDouble(yuan).toVariant();
}

namespace {

// To the minute, as the program writes an opening or a new line.
QString minuteText(const QDateTime &at)
{
    // Seconds and milliseconds are dropped, so 10:05:42 is stored as 10:05:00.
    const QTime t = at.time();
    return toDbText(QDateTime(at.date(), QTime(t.hour(), t.minute())));
}

} // namespace

PricePlanBuilder::PricePlanBuilder(const QString &key) : RowBuilder("PayLevel", "PayLevelID", key)
{
    set("PayLevelName", m_key);
}

PricePlanBuilder &PricePlanBuilder::slot(int n, int start, int end, double pricePerHour)
{
    set(QStringLiteral("start%1").arg(n), start);
    set(QStringLiteral("end%1").arg(n), end);
    // slot(1, 0, 24, 60) gives start1 0, end1 24 and Price1 60, stored as money.
    return set(QStringLiteral("Price%1").arg(n), storedMoney(pricePerHour));
}

PricePlanBuilder &PricePlanBuilder::slotMinimum(int n, double yuan)
{
    return set(QStringLiteral("MinMoney%1").arg(n), storedMoney(yuan));
}

PricePlanBuilder &PricePlanBuilder::slotBuyOut(int n, double hours, double yuan)
{
    set(QStringLiteral("Pricea%1").arg(n), hours);
    return set(QStringLiteral("MinMoneyA%1").arg(n), storedMoney(yuan));
}

RoomTypeBuilder::RoomTypeBuilder(const QString &key) : RowBuilder("TheAssort", "AssortID", key)
{
    set("AssortName", m_key);
}

RoomBuilder::RoomBuilder(const QString &key) : RowBuilder("The", "theid", key)
{
    set("theCode", m_key);
}

RoomBuilder &RoomBuilder::lockedUntil(const QDateTime &until)
{
    // The time is cut to minutes, then the string overload sets State 4 and Other1.
    return lockedUntil(until.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

BillBuilder::BillBuilder(const QString &key) : RowBuilder("Expense", "ExpenseID", key)
{
    set("State", 1);
    set("OpenTime", minuteText(QDateTime::currentDateTime()));
}

BillBuilder &BillBuilder::openedAt(const QDateTime &at)
{
    return set("OpenTime", toDbText(at));
}

BillBuilder &BillBuilder::waiter(const QString &name, const QString &employeeID)
{
    set("employeename", name);
    // An empty employeeID writes no column, so the table's default stays.
    return employeeID.isEmpty() ? self() : set("employeeID", employeeID);
}

BillBuilder &BillBuilder::closedAt(const QDateTime &at, const QString &operatorName)
{
    // Closing also sets State 0; a later state() call overrides it.
    state(0).set("CloseTime", toDbText(at));
    return operatorName.isEmpty() ? self() : set("CloseOperator", operatorName);
}

BillLineBuilder::BillLineBuilder(const QString &expenseID, const QString &wareID, const QString &key)
    : RowBuilder("ExpenseDetail", "DetailID", key)
{
    set("ExpenseID", expenseID);
    set("wareID", wareID);
    set("thisCode", m_key);
    // Presets num 1, Price 0 and both amounts 0, so a line needs no goods() call.
    goods(1, 0);
    set("ExpenseTime", minuteText(QDateTime::currentDateTime()));
}

BillLineBuilder &BillLineBuilder::counterSale()
{
    // Only the table changes; every column set so far, DetailID included, goes into OutsaleDetail.
    m_table = QStringLiteral("OutsaleDetail");
    return self();
}

BillLineBuilder &BillLineBuilder::goods(double num, double price)
{
    set("num", num);
    money("Price", price);
    money("ExpenseMoney", num * price);
    // isFree is read at this call. With free() before goods(2, 10), oughtMoney stays 0 and
    // ExpenseMoney is 20. With free() after goods(2, 10), free() zeroes oughtMoney itself.
    return money("oughtMoney", m_row.value(QStringLiteral("isFree")).toInt() == 1 ? 0.0 : num * price);
}

BillLineBuilder &BillLineBuilder::free()
{
    return set("isFree", 1).money("oughtMoney", 0);
}

BillLineBuilder &BillLineBuilder::at(const QDateTime &t)
{
    return set("ExpenseTime", toDbText(t));
}

BillLineBuilder &BillLineBuilder::stations(const QString &digits)
{
    // stations("13") sets isPrint1 and isPrint3 to 1 and the other three to 0; digits outside 1-5
    // change nothing.
    for (int s = 1; s <= 5; ++s)
        set(QStringLiteral("isPrint%1").arg(s), digits.contains(QString::number(s)) ? 1 : 0);
    return self();
}

GoodsTypeBuilder::GoodsTypeBuilder(const QString &key) : RowBuilder("WareType", "WareTypeID", key)
{
    set("wareTypeName", m_key);
}

GoodsTypeBuilder &GoodsTypeBuilder::station(int n, bool on)
{
    static const char *const columns[] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    Q_ASSERT(n >= 1 && n <= 5);
    // n picks columns[n - 1], so station(2) sets isBT.
    return set(QLatin1String(columns[n - 1]), on ? 1 : 0);
}

GoodsBuilder::GoodsBuilder(const QString &key) : RowBuilder("Ware", "WareID", key)
{
    set("WareName", m_key);
}

StockDocBuilder::StockDocBuilder(bool loss, const QString &key)
    : RowBuilder(loss ? "WareLoss" : "WareIn", loss ? "WareLossID" : "WareInID", key)
{
    // The default date is today at 00:00:00.
    on(QDate::currentDate());
}

StockDocBuilder &StockDocBuilder::on(const QDate &day)
{
    return set("InTime", toDbText(QDateTime(day, QTime(0, 0))));
}

StockLineBuilder::StockLineBuilder(bool loss, const QString &docID, const QString &wareID, const QString &key)
    : RowBuilder(loss ? "WareLossList" : "WareInList", loss ? "WareLossListID" : "WareInListID", key)
{
    set(loss ? QStringLiteral("WareLossID") : QStringLiteral("WareInID"), docID);
    set("wareID", wareID);
    goods(1, 0);
}

StockLineBuilder &StockLineBuilder::goods(double num, double price)
{
    set("num", num);
    money("Price", price);
    // goods(3, 2.5) stores theMoney 7.5; amount() can override it afterwards.
    return money("theMoney", num * price);
}

} // namespace TestSupport
