/*
 * Builds stock-in and overflow-or-loss documents, stores them and reads them back for the
 * browsers. Both saves take their shared header and line columns from headerValues and lineValues,
 * and write the header and then the lines in one transaction that commits only after the last
 * line. tablesOf maps a DocKind to its document table, line table and key column, and every read
 * builds its SQL from that triple. linesFrom is shared by the line and sum reads, so both filter
 * the same way.
 */
#include "StockDocQueries.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbValues.h"
#include "ErrorText.h"
#include "ExactSum.h"
#include "NewID.h"
#include "StockCost.h"

using namespace DbAccess;

namespace StockDocQueries {

QString docDateText(const QDate &date)
{
    // A date becomes its day at midnight, so every document of one day stores the same text
    // whatever time it was saved.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

Money toFen(Money amount)
{
    // Halves go away from zero on both signs: 1.005 becomes 1.01 and -1.005 becomes -1.01.
    return amount.rounded(2, Money::Rounding::HalfAwayFromZero);
}

Money stockInPrice(Quantity num, Money amount)
{
    // A zero quantity answers 0 rather than dividing by zero.
    if (num.isZero())
        return Money();
    // Both hold ten-thousandths: amount raw x 100 over quantity raw is fen.
    const qint64 fen = multiplyDivide(amount.raw(), 100, num.raw(), Money::Rounding::HalfAwayFromZero);
    // Example: amount 10.00 (raw 100000) over quantity 3 (raw 30000) gives 100000 x 100 / 30000 =
    // 333.33, rounded to 333 fen; multiplying by Scale/100 brings it back to raw 33300, that is
    // 3.33.
    return Money::fromRaw(fen).timesInt(Money::Scale / 100);
}

Money lossAmount(Quantity num, Money price)
{
    // The exact product rounded once, straight to the fen.
    const qint64 fen = multiplyDivide(num.raw(), price.raw(), Quantity::Scale * (Money::Scale / 100),
                                      Money::Rounding::HalfAwayFromZero);
    // Example: quantity 2.5 (raw 25000) at price 3.33 (raw 33300) gives 832500000 over 10000 x
    // 100, which is 832.5, rounded once to 833 fen, that is 8.33.
    return Money::fromRaw(fen).timesInt(Money::Scale / 100);
}

namespace {

QVariantMap headerValues(const QString &keyColumn, const QString &key, const Header &h)
{
    return {{keyColumn, key},
            {QStringLiteral("InTime"), docDateText(h.date)},
            {QStringLiteral("thejb"), h.handler},
            {QStringLiteral("createname"), h.createName},
            {QStringLiteral("theDesc"), h.desc},
            {QStringLiteral("theCode"), h.code}};
}

QVariantMap lineValues(const QString &table, const QString &docColumn, const QString &docKey, const Line &l)
{
    // The line's own key column is the table name plus "ID" (WareInListID, WareLossListID), and
    // the remark keeps only its first 50 characters.
    return {{table + QStringLiteral("ID"), l.id},
            {docColumn, docKey},
            {QStringLiteral("wareID"), l.wareID},
            {QStringLiteral("num"), l.num.toVariant()},
            {QStringLiteral("Price"), DbValues::bindValue(l.price)},
            {QStringLiteral("theMoney"), DbValues::bindValue(l.money)},
            {QStringLiteral("wareDesc"), l.desc.left(50)}};
}

} // namespace

Result<QString> saveWareIn(const Header &header, const QVector<Line> &lines, bool keepStock)
{
    // The supplier is checked before any key is made or any transaction is opened, so a refusal
    // leaves nothing to undo.
    if (header.supplierID.isEmpty())
        return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("没有选择供应商，进货单不能保存。"));
    return attempt([&]() -> Result<QString> {
        const QString id = NewID::GetNewID();
        // The header and every line go into this transaction; any return before t.commit() leaves
        // it uncommitted.
        DbConnection::Transaction t;
        QVariantMap h = headerValues(QStringLiteral("WareInID"), id, header);
        h.insert(QStringLiteral("SupplierID"), header.supplierID);
        h.insert(QStringLiteral("sumMoney"), DbValues::bindValue(header.sumMoney));
        insertRow(QStringLiteral("WareIn"), h);
        for (const Line &l : lines) {
            QVariantMap v = lineValues(QStringLiteral("WareInList"), QStringLiteral("WareInID"), id, l);
            v.insert(QStringLiteral("SupplierID"), l.supplierID);
            insertRow(QStringLiteral("WareInList"), v);
            if (!keepStock)
                continue;
            // With stock keeping on, each line moves its goods' stock and cost as it is written.
            // The first refusal returns its failure before the commit.
            const Result<bool> stocked = StockCost::StockIn(l.wareID, l.num, l.money);
            if (!stocked)
                return stocked.failure();
        }
        t.commit();
        return id;
    });
}

Result<QString> saveWareLoss(const Header &header, const QVector<Line> &lines, bool keepStock)
{
    return attempt([&] {
        const QString id = NewID::GetNewID();
        DbConnection::Transaction t;
        insertRow(QStringLiteral("WareLoss"), headerValues(QStringLiteral("WareLossID"), id, header));
        for (const Line &l : lines) {
            insertRow(QStringLiteral("WareLossList"),
                      lineValues(QStringLiteral("WareLossList"), QStringLiteral("WareLossID"), id, l));
            // Only while stock keeping is on is the line's quantity booked to the goods as an
            // overflow or a loss.
            if (keepStock)
                StockCost::overflowOrLoss(l.wareID, l.num);
        }
        t.commit();
        return id;
    });
}

namespace {

struct Tables
{
    QString doc, line, key;
};

Tables tablesOf(DocKind kind)
{
    if (kind == DocKind::StockIn)
        return {QStringLiteral("WareIn"), QStringLiteral("WareInList"), QStringLiteral("WareInID")};
    return {QStringLiteral("WareLoss"), QStringLiteral("WareLossList"), QStringLiteral("WareLossID")};
}

// The lines joined to their documents and goods, narrowed to the period and
// to a line supplier.
QString linesFrom(const Tables &t, const PeriodCondition &period, const QString &supplierID, Params *params)
{
    // The line table is the left side of both joins, so a line whose document or goods row is
    // missing still appears, with those columns null.
    QString sql = QStringLiteral("FROM (%1 LEFT JOIN %2 ON %1.%3 = %2.%3) LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                                 "WHERE %4")
                      .arg(t.line, t.doc, t.key, period.sql);
    *params = period.params;
    // The supplier's placeholder comes after the period's, so its value is appended after the
    // period's values to keep the bound order.
    if (!supplierID.isEmpty()) {
        sql += QStringLiteral(" AND %1.SupplierID = ?").arg(t.line);
        *params << supplierID;
    }
    return sql;
}

} // namespace

RecordSet documents(DocKind kind, const PeriodCondition &period, const QString &supplierID)
{
    const Tables t = tablesOf(kind);
    QString sql = QStringLiteral("SELECT %1.* FROM %1 WHERE %2").arg(t.doc, period.sql);
    Params p = period.params;
    // Only stock-in headers are narrowed by supplier; for the loss kind the supplier key is
    // ignored.
    if (kind == DocKind::StockIn && !supplierID.isEmpty()) {
        sql += QStringLiteral(" AND WareIn.SupplierID = ?");
        p << supplierID;
    }
    return query(sql + QStringLiteral(" ORDER BY %1.InTime").arg(t.doc), p);
}

RecordSet documentLines(DocKind kind, const QString &docID)
{
    const Tables t = tablesOf(kind);
    return query(QStringLiteral("SELECT %1.*, Ware.wareUnit, Ware.WareName FROM %1 LEFT JOIN Ware "
                                "ON %1.wareID = Ware.WareID WHERE %1.%2 = ? ORDER BY Ware.WareName COLLATE PINYIN")
                     .arg(t.line, t.key),
                 {docID});
}

FigureTotal periodLinesTotal(RecordSet &lines)
{
    FigureTotal sum;
    // Walks every line and adds its stored amount. The text naming a line by document number and
    // goods name is passed as a function, so it is not built in advance for each row.
    for (lines.moveFirst(); !lines.eof(); lines.moveNext())
        sum.add(
            lines.value(QStringLiteral("theMoney")),
            [&] {
                return QStringLiteral("单据 %1 的 %2")
                    .arg(lines.text(QStringLiteral("theCode")), lines.text(QStringLiteral("WareName")));
            },
            "金额");
    // The cursor goes back to the first row, so the caller reads the lines from the top.
    lines.moveFirst();
    return sum;
}

RecordSet periodLines(DocKind kind, const PeriodCondition &period, const QString &supplierID)
{
    const Tables t = tablesOf(kind);
    Params p;
    // The loss kind passes no supplier, so linesFrom adds no supplier condition.
    const QString from = linesFrom(t, period, kind == DocKind::StockIn ? supplierID : QString(), &p);
    return query(
        QStringLiteral("SELECT %1.*, %2.InTime, %2.theCode, %2.thejb, Ware.WareName, Ware.wareUnit ").arg(t.line, t.doc)
            + from + QStringLiteral(" ORDER BY %1.InTime").arg(t.doc),
        p);
}

RecordSet periodSums(DocKind kind, const PeriodCondition &period, const QString &supplierID)
{
    const Tables t = tablesOf(kind);
    Params p;
    const QString from = linesFrom(t, period, kind == DocKind::StockIn ? supplierID : QString(), &p);
    // Quantities and amounts are summed with ExactSum's SQL. NotNumbers adds the two not-a-number
    // counts, so a group with any damaged figure shows a count above zero.
    return query(
        QStringLiteral("SELECT Ware.WareName, Ware.wareUnit, %1 AS Num, %2 AS TheMoney, %3 + %4 AS NotNumbers ")
                .arg(ExactSum::exactSumSql(t.line + QStringLiteral(".num")),
                     ExactSum::exactSumSql(t.line + QStringLiteral(".theMoney")),
                     ExactSum::notNumberCountSql(t.line + QStringLiteral(".num")),
                     ExactSum::notNumberCountSql(t.line + QStringLiteral(".theMoney")))
            + from + QStringLiteral(" GROUP BY Ware.WareName, Ware.wareUnit ORDER BY Ware.WareName COLLATE PINYIN"),
        p);
}

RecordSet waresOfType(const QString &typeID)
{
    return query(QStringLiteral("SELECT Ware.WareID, Ware.WareName, WareType.wareTypeName, Ware.minnum, "
                                "Ware.nownum FROM Ware LEFT JOIN WareType ON Ware.WareTypeID = "
                                "WareType.WareTypeID WHERE Ware.WareTypeID = ? ORDER BY Ware.WareName COLLATE PINYIN"),
                 {typeID});
}

} // namespace StockDocQueries
