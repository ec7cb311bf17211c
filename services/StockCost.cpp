#include "StockCost.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbValues.h"
#include "ErrorText.h"
#include "ExactSum.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "Money.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "StoredFigure.h"
#include "SystemInfo.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;

namespace StockCost {

namespace {

// A failed read raises the service's own wording over the read's failure.
RecordSet readOr(const QString &wording, const QString &sql, const Params &params = {})
{
    try {
        return DbAccess::query(sql, params);
    } catch (const Failure::Raised &read) {
        NotedFailures::add(read);
        throw DbError::failed(-1, wording);
    }
}

const QString WareUnread = QStringLiteral("读取商品资料失败");

} // namespace

bool isKeepingStock()
{
    return SystemInfo::SetupValue().IsUseWareHouse;
}

std::optional<Money> unitCost(const QString &wareID)
{
    const RecordSet ware = readOr(WareUnread, QStringLiteral("SELECT ProcurePrice FROM Ware WHERE wareID = ?"),
                                  Params{wareID});
    if (ware.isEmpty())
        return std::nullopt;
    // A cost stored as no number costs nothing some reader makes of its text.
    const StoredFigure cost = StoredFigure::read(ware.value(QStringLiteral("ProcurePrice")));
    if (cost.damaged)
        throw DbError::damagedFigure(QStringLiteral("商品 ") + wareID, QStringLiteral("成本价"));
    return cost.value.toFen();
}

void addSaleColumns(QVariantMap &row, const QString &wareID, Quantity num, Money price)
{
    const RecordSet ware = readOr(
        WareUnread, QStringLiteral("SELECT Price, ProcurePrice, WareName FROM Ware WHERE wareID = ?"), Params{wareID});
    if (ware.isEmpty())
        return;
    // A price or cost stored as no number sells nothing: the line would
    // carry a figure nobody gave.
    const StoredFigure listPrice = StoredFigure::read(ware.value(QStringLiteral("Price")));
    const StoredFigure cost = StoredFigure::read(ware.value(QStringLiteral("ProcurePrice")));
    if (listPrice.damaged || cost.damaged)
        throw DbError::damagedFigure(
            QStringLiteral("商品 %1（%2）").arg(wareID, ware.value(QStringLiteral("WareName")).toString()),
            listPrice.damaged ? QStringLiteral("单价") : QStringLiteral("成本价"));
    // Goods prices count to the fen, however many decimals a row holds.
    row.insert(QStringLiteral("thePrice"), listPrice.value.toFen().toVariant());
    row.insert(QStringLiteral("Income"), num.times(price - cost.value.toFen()).toVariant());
}

namespace {

// The figures of a goods row a write is about to change, as stored: one that
// does not read as a number refuses the write before anything is written.
void requireReadable(const RecordSet &ware, const QString &wareID)
{
    const std::pair<const char *, const char *> fields[] = {{"nownum", "当前库存"}, {"ProcurePrice", "成本价"}};
    for (const auto &[column, caption] : fields) {
        if (!ware.hasField(QLatin1String(column)))
            continue;
        Money stored;
        if (!DbValues::readStoredMoney(ware.value(QLatin1String(column)), stored))
            throw DbError::damagedFigure(
                QStringLiteral("商品 %1（%2）").arg(wareID, ware.value(QStringLiteral("WareName")).toString()),
                QString::fromUtf8(caption));
    }
}

// Stock is kept to four decimals; a row without a stock counts from 0.
bool raiseStock(const QString &wareID, Quantity by)
{
    const RecordSet ware = readOr(WareUnread, QStringLiteral("SELECT nownum, WareName FROM Ware WHERE wareID = ?"),
                                  Params{wareID});
    if (ware.isEmpty())
        return false;
    requireReadable(ware, wareID);
    return ExecuteSQL(QStringLiteral("UPDATE Ware SET nownum = ROUND(COALESCE(nownum, 0) + ?, 4) WHERE wareID = ?"),
                      Params{by.toVariant(), wareID})
        == 1;
}

} // namespace

bool sale(const QString &wareID, Quantity num)
{
    if (!isKeepingStock())
        return false;
    return raiseStock(wareID, -num);
}

bool returnToStock(const QString &wareID, Quantity num)
{
    if (!isKeepingStock())
        return false;
    return raiseStock(wareID, num);
}

StockAndCost afterStockIn(Quantity q0, Money p0, Quantity q, Money amount)
{
    // A cost left negative by older versions weighs as nothing.
    const Money zero;
    const Money oldCost = p0 < zero ? zero : p0;
    // Amount over quantity in hundredths of a yuan, never below 0.
    const auto perUnit = [zero](Money total, Quantity units) {
        const Money cost = Money::fromRaw(
                               multiplyDivide(total.raw(), 100, units.raw(), Money::Rounding::HalfAwayFromZero))
                               .timesInt(100);
        return cost < zero ? zero : cost;
    };

    StockAndCost out;
    out.stock = q0 + q;
    if (q0 <= Quantity()) {
        // Nothing in stock to weigh (units sold before they arrived): the
        // goods cost what this line paid for each; a line without quantity
        // leaves the cost.
        out.cost = q.isZero() ? oldCost : perUnit(amount, q);
        return out;
    }
    if (out.stock.isZero())
        return out;
    if (out.stock.isNegative()) {
        // More sent back than was held: no stock is left to average over,
        // the cost stays what the stock had.
        out.cost = oldCost;
        return out;
    }
    // (amount + old value) / stock: an empty stock or one without cost is
    // worth nothing.
    out.cost = perUnit(amount + q0.times(oldCost), out.stock);
    return out;
}

Result<bool> StockIn(const QString &wareID, Quantity q, Money amount)
{
    if (!isKeepingStock())
        return false;
    JoinedTransaction transaction;
    const RecordSet ware = readOr(
        WareUnread, QStringLiteral("SELECT nownum, ProcurePrice, WareName FROM Ware WHERE wareID = ?"), Params{wareID});
    if (ware.isEmpty())
        return Failure::error(ErrorText::GeneralErrorNumber,
                              QStringLiteral("商品“%1”已不存在，进货单没有保存。").arg(wareID));
    requireReadable(ware, wareID);
    const QVariant storedStock = ware.value(QStringLiteral("nownum"));
    const QVariant storedCost = ware.value(QStringLiteral("ProcurePrice"));
    const StockAndCost after = afterStockIn(Quantity::fromRaw(StoredFigure::read(storedStock).value.raw()),
                                            StoredFigure::read(storedCost).value.toFen(), q, amount);
    // Written over the values just read: the row must still hold them.
    const qint64 changed = ExecuteSQL(
        QStringLiteral("UPDATE Ware SET nownum = ?, ProcurePrice = ? "
                       "WHERE wareID = ? AND nownum IS ? AND ProcurePrice IS ?"),
        Params{after.stock.toVariant(), after.cost.toVariant(), wareID, storedStock, storedCost});
    if (changed != 1)
        throw DbError::failed(-1, QStringLiteral("商品的库存已被其他电脑同时修改，请重新操作"));
    transaction.commit();
    return true;
}

bool overflowOrLoss(const QString &wareID, Quantity num)
{
    if (!isKeepingStock())
        return false;
    return raiseStock(wareID, num);
}

QHash<QString, Quantity> movementStock()
{
    const RecordSet rs = readOr(
        QStringLiteral("汇总商品进出数量失败"),
        QStringLiteral("SELECT wareID, %1 AS stock FROM ("
                       " SELECT wareID, num AS n FROM WareInList"
                       " UNION ALL SELECT wareID, num FROM WareLossList"
                       " UNION ALL SELECT wareID, -num FROM ExpenseDetail WHERE COALESCE(isDel, 0) <> 1"
                       " UNION ALL SELECT wareID, -num FROM OutsaleDetail WHERE COALESCE(isDel, 0) <> 1"
                       ") GROUP BY wareID")
            .arg(ExactSum::exactSumSql(QStringLiteral("n"))));
    QHash<QString, Quantity> out;
    RecordSet sums = rs;
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        // Keys compare without regard to case, as the database does.
        out.insert(sums.value(0).toString().toLower(),
                   Quantity::fromRaw(StoredFigure::read(sums.value(1)).value.raw()));
    }
    return out;
}

int recount(const QStringList &wareIDs)
{
    JoinedTransaction transaction;
    // Summed inside the transaction: a sale saved at another station while
    // the recount waited for the write lock counts.
    const QHash<QString, Quantity> sums = movementStock();
    int written = 0;
    for (const QString &wareID : wareIDs) {
        const Quantity stock = sums.value(wareID.toLower());
        // The stored stock is not read, only replaced: one stored as no
        // number differs whatever SQLite's arithmetic makes of its text.
        written += int(ExecuteSQL(QStringLiteral("UPDATE Ware SET nownum = ? WHERE wareID = ? "
                                                 "AND (typeof(nownum) NOT IN ('integer', 'real') "
                                                 "OR ROUND(nownum, 4) <> ?)"),
                                  Params{stock.toVariant(), wareID, stock.toVariant()}));
    }
    transaction.commit();
    return written;
}

} // namespace StockCost
