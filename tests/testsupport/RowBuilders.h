#pragma once

// Rows for a test's fixture, one builder per table: name the columns the
// test is about, let the rest take a default, make() writes the row through
// bound parameters and answers its key (a new key when none was given).
//
//   const QString plan = newPricePlan("P1").byTime().slot(1, 0, 24, 60).make();
//   newRoomType("A1").name("大包厢").plan(plan).make();
//   newRoom("t1").code("A101").type("A1").inUse("E1").make();
//   newBill("E1").room("t1").openedAt(opened).plan(plan, 1).make();
//   newBillLine("E1", "W1").goods(2, 12).make();
//
// A column without a word of its own goes through set(); set(col, QVariant())
// writes NULL. Rows a test plants on purpose (hostile text, an old format,
// a value out of range) stay raw SQL in the test, where a reader sees them.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace TestSupport {

// Writes one row (bound parameters); raises DbError.
void insertBuiltRow(const QString &table, const QVariantMap &row);
// A new key of the program's own shape.
QString newRowKey();
// Money as stored: REAL of at most four decimals.
QVariant storedMoney(double yuan);

template<class Self>
class RowBuilder
{
public:
    Self &set(const QString &column, const QVariant &value)
    {
        m_row.insert(column, value);
        return self();
    }
    const QString &key() const { return m_key; }
    // Writes the row and answers its key.
    QString make() const
    {
        insertBuiltRow(m_table, m_row);
        return m_key;
    }

protected:
    RowBuilder(const char *table, const char *keyColumn, const QString &key)
        : m_table(QLatin1String(table)), m_key(key.isEmpty() ? newRowKey() : key)
    {
        m_row.insert(QLatin1String(keyColumn), m_key);
    }
    Self &self() { return static_cast<Self &>(*this); }
    Self &money(const char *column, double yuan) { return set(QLatin1String(column), storedMoney(yuan)); }

    QString m_table;
    QString m_key;
    QVariantMap m_row;
};

// A price plan (PayLevel). Default: named by its key, buy-out, no slot; the
// other columns take the table's defaults (unit 1 minute, 5 minutes grace).
class PricePlanBuilder : public RowBuilder<PricePlanBuilder>
{
public:
    explicit PricePlanBuilder(const QString &key);
    PricePlanBuilder &name(const QString &n) { return set("PayLevelName", n); }
    PricePlanBuilder &byTime() { return set("payType", 1); }
    PricePlanBuilder &buyOut() { return set("payType", 0); }
    // Slot n (1-4) from hour `start` to hour `end` at pricePerHour.
    PricePlanBuilder &slot(int n, int start, int end, double pricePerHour);
    // Slot n's minimum charge when billed by time.
    PricePlanBuilder &slotMinimum(int n, double yuan);
    // Slot n's buy-out: `hours` for `yuan`.
    PricePlanBuilder &slotBuyOut(int n, double hours, double yuan);
    PricePlanBuilder &unit(int minutes) { return set("Unit", minutes); }
    // A part unit longer than afterMinutes counts whole (NotOne 1).
    PricePlanBuilder &wholeUnitsAfter(int afterMinutes) { return set("NotOne", 1).set("AfterTime", afterMinutes); }
    PricePlanBuilder &freeMinutes(int minutes) { return set("PrivilegeTime", minutes); }
    PricePlanBuilder &minimum(double yuan) { return money("MinMoney", yuan); }
};
inline PricePlanBuilder newPricePlan(const QString &key = QString())
{
    return PricePlanBuilder(key);
}

// A room type (TheAssort), named by its key unless told.
class RoomTypeBuilder : public RowBuilder<RoomTypeBuilder>
{
public:
    explicit RoomTypeBuilder(const QString &key);
    RoomTypeBuilder &name(const QString &n) { return set("AssortName", n); }
    RoomTypeBuilder &plan(const QString &payLevelID) { return set("PayLevelID", payLevelID); }
};
inline RoomTypeBuilder newRoomType(const QString &key = QString())
{
    return RoomTypeBuilder(key);
}

// A room (The): idle, its code its key unless told.
class RoomBuilder : public RowBuilder<RoomBuilder>
{
public:
    explicit RoomBuilder(const QString &key);
    RoomBuilder &code(const QString &c) { return set("theCode", c); }
    RoomBuilder &type(const QString &assortID) { return set("AssortID", assortID); }
    RoomBuilder &state(int s) { return set("State", s); }
    RoomBuilder &inUse(const QString &expenseID) { return state(1).set("ExpenseID", expenseID); }
    RoomBuilder &stopped() { return state(2); }
    RoomBuilder &held(const QString &reservationID) { return state(3).set("ExpenseID", reservationID); }
    // Locked until `until`, stored to the minute as the board writes it.
    RoomBuilder &lockedUntil(const QString &until) { return state(4).set("Other1", until); }
    RoomBuilder &lockedUntil(const QDateTime &until);
    RoomBuilder &waiter(const QString &employeeID) { return set("employeeID", employeeID); }
    RoomBuilder &description(const QString &d) { return set("theDesc", d); }
};
inline RoomBuilder newRoom(const QString &key = QString())
{
    return RoomBuilder(key);
}

// A room bill (Expense): open, opened now (to the minute) unless told.
class BillBuilder : public RowBuilder<BillBuilder>
{
public:
    explicit BillBuilder(const QString &key);
    BillBuilder &room(const QString &theID) { return set("theid", theID); }
    BillBuilder &openedAt(const QDateTime &at);
    BillBuilder &state(int s) { return set("State", s); }
    // payLevelType: 1 by time, 0 buy-out (as the plan's payType).
    BillBuilder &plan(const QString &payLevelID, int payLevelType)
    {
        return set("PayLevelID", payLevelID).set("payLevelType", payLevelType);
    }
    BillBuilder &guests(int n) { return set("CustomerNum", n); }
    BillBuilder &waiter(const QString &name, const QString &employeeID = QString());
    BillBuilder &openOperator(const QString &name) { return set("openOperator", name); }
    BillBuilder &description(const QString &d) { return set("Description", d); }
    BillBuilder &marker(const QString &code) { return set("markerCode", code); }
    BillBuilder &useMinimum(bool on = true) { return set("IsUseMinMoney", on ? 1 : 0); }
    BillBuilder &startMoney(double yuan) { return money("StartMoney", yuan); }
    // Room charge carried from an earlier room (a change of room, a merge).
    BillBuilder &carried(double yuan) { return money("oldMoney", yuan); }
    BillBuilder &member(const QString &code) { return set("CustomerCode", code); }
    // The member card the bill was paid with.
    BillBuilder &card(const QString &code) { return set("chongzhiIDCare", code); }

    // Closed (State 0) at `at`, by `operatorName` when one is given.
    BillBuilder &closedAt(const QDateTime &at, const QString &operatorName = QString());
    BillBuilder &roomMoney(double yuan) { return money("theMoney", yuan); }
    BillBuilder &goodsMoney(double yuan) { return money("ExpenseMoney", yuan); }
    BillBuilder &due(double yuan) { return money("oughtMoney", yuan); }
    BillBuilder &unpaid(double yuan) { return money("NoMoney", yuan); }
    BillBuilder &free(double yuan) { return money("freepay", yuan); }
    BillBuilder &paid(double yuan) { return money("factpay", yuan); }
    BillBuilder &cash(double yuan) { return money("CashPay", yuan); }
    BillBuilder &income(double yuan) { return money("Income", yuan); }
    // VoucherState: 0 paid, 1 free, 2 on account.
    BillBuilder &settlement(int voucherState) { return set("VoucherState", voucherState); }
    BillBuilder &signer(const QString &jzr) { return set("jzr", jzr); }
    BillBuilder &cardPay(const QString &cardCode, double yuan) { return card(cardCode).money("chongzhipay", yuan); }
    BillBuilder &checkForm(const QString &id) { return set("CheckForm", id); }
};
inline BillBuilder newBill(const QString &key = QString())
{
    return BillBuilder(key);
}

// A line of a room bill (ExpenseDetail), or of a counter sale with
// counterSale(): one of the goods at 0, added now (to the minute), its own
// batch; goods() sets the quantity, price and both amounts together.
class BillLineBuilder : public RowBuilder<BillLineBuilder>
{
public:
    BillLineBuilder(const QString &expenseID, const QString &wareID, const QString &key);
    BillLineBuilder &counterSale();
    BillLineBuilder &goods(double num, double price);
    BillLineBuilder &free();
    BillLineBuilder &deleted(bool on = true) { return set("isDel", on ? 1 : 0); }
    BillLineBuilder &due(double yuan) { return money("oughtMoney", yuan); }
    BillLineBuilder &listPrice(double yuan) { return money("thePrice", yuan); }
    BillLineBuilder &income(double yuan) { return money("Income", yuan); }
    BillLineBuilder &at(const QDateTime &t);
    BillLineBuilder &operatorName(const QString &name) { return set("operatorname", name); }
    BillLineBuilder &room(const QString &theCode) { return set("theCode", theCode); }
    BillLineBuilder &batch(const QString &thisCode) { return set("thisCode", thisCode); }
    BillLineBuilder &remark(const QString &text) { return set("Description", text); }
    // The employee credited (Other1) and the commission (TiChengMoney).
    BillLineBuilder &steward(const QString &name, double commission)
    {
        return set("Other1", name).money("TiChengMoney", commission);
    }
    // Kitchen stations the line goes to, digits 1-5 ("13"); the others 0.
    BillLineBuilder &stations(const QString &digits);
};
inline BillLineBuilder newBillLine(const QString &expenseID, const QString &wareID, const QString &key = QString())
{
    return BillLineBuilder(expenseID, wareID, key);
}

// A goods type (WareType), named by its key, no discount, no station.
class GoodsTypeBuilder : public RowBuilder<GoodsTypeBuilder>
{
public:
    explicit GoodsTypeBuilder(const QString &key);
    GoodsTypeBuilder &name(const QString &n) { return set("wareTypeName", n); }
    GoodsTypeBuilder &discounted(bool on = true) { return set("isDoDiscount", on ? 1 : 0); }
    GoodsTypeBuilder &noMemberPrice(bool on = true) { return set("isNomember", on ? 1 : 0); }
    // Kitchen or bar station n (1-5: isHC, isBT, isHC3, isHC4, isHC5).
    GoodsTypeBuilder &station(int n, bool on = true);
};
inline GoodsTypeBuilder newGoodsType(const QString &key = QString())
{
    return GoodsTypeBuilder(key);
}

// Goods (Ware), named by their key, price, cost and stock 0 unless told.
class GoodsBuilder : public RowBuilder<GoodsBuilder>
{
public:
    explicit GoodsBuilder(const QString &key);
    GoodsBuilder &name(const QString &n) { return set("WareName", n); }
    GoodsBuilder &code(const QString &c) { return set("WareCode", c); }
    GoodsBuilder &mnemonic(const QString &m) { return set("Mnemonics", m); }
    GoodsBuilder &unit(const QString &u) { return set("wareUnit", u); }
    GoodsBuilder &type(const QString &wareTypeID) { return set("WareTypeID", wareTypeID); }
    GoodsBuilder &price(double yuan) { return money("Price", yuan); }
    GoodsBuilder &cost(double yuan) { return money("ProcurePrice", yuan); }
    GoodsBuilder &stock(double num) { return set("nownum", num); }
    GoodsBuilder &minStock(double num) { return set("minnum", num); }
    GoodsBuilder &commission(double yuan) { return money("tiCheng", yuan); }
};
inline GoodsBuilder newGoods(const QString &key = QString())
{
    return GoodsBuilder(key);
}

// A stock-in document (WareIn) or, with loss(), an overflow/loss document
// (WareLoss), dated today unless told (the day at 00:00:00, as stored).
class StockDocBuilder : public RowBuilder<StockDocBuilder>
{
public:
    StockDocBuilder(bool loss, const QString &key);
    StockDocBuilder &on(const QDate &day);
    StockDocBuilder &code(const QString &c) { return set("theCode", c); }
    StockDocBuilder &handler(const QString &name) { return set("thejb", name); }
    StockDocBuilder &maker(const QString &name) { return set("createname", name); }
    StockDocBuilder &remark(const QString &text) { return set("theDesc", text); }
    StockDocBuilder &supplier(const QString &id) { return set("SupplierID", id); }
    StockDocBuilder &sum(double yuan) { return money("sumMoney", yuan); }
};
inline StockDocBuilder newStockIn(const QString &key = QString())
{
    return StockDocBuilder(false, key);
}
inline StockDocBuilder newStockLoss(const QString &key = QString())
{
    return StockDocBuilder(true, key);
}

// A line of a stock document; goods() sets quantity, price and amount.
class StockLineBuilder : public RowBuilder<StockLineBuilder>
{
public:
    StockLineBuilder(bool loss, const QString &docID, const QString &wareID, const QString &key);
    StockLineBuilder &goods(double num, double price);
    StockLineBuilder &amount(double yuan) { return money("theMoney", yuan); }
    StockLineBuilder &supplier(const QString &id) { return set("SupplierID", id); }
    StockLineBuilder &remark(const QString &text) { return set("wareDesc", text); }
};
inline StockLineBuilder newStockInLine(const QString &docID, const QString &wareID, const QString &key = QString())
{
    return StockLineBuilder(false, docID, wareID, key);
}
inline StockLineBuilder newStockLossLine(const QString &docID, const QString &wareID, const QString &key = QString())
{
    return StockLineBuilder(true, docID, wareID, key);
}

} // namespace TestSupport
