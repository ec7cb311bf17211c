#pragma once

#include "FigureTotal.h"
#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"
#include "Result.h"

#include <QDate>
#include <QString>
#include <QVector>

// Stock documents: stock-in (WareIn, WareInList) and overflow and loss
// (WareLoss, WareLossList). A document is saved whole in one transaction:
// header, lines and, while stock keeping is on, each line's stock (and, for a
// stock-in, the weighted unit cost) through the stock writer. A failure
// leaves nothing; the error reaches the caller after the rollback.
namespace StockDocQueries {

struct Header
{
    QDate date; // stored as the day at 00:00:00
    QString code; // 单据编号
    QString handler; // 经办人
    QString desc; // remarks
    QString createName; // the operator who saves it
    QString supplierID; // stock-in only; required there
    Money sumMoney; // stock-in only
};

struct Line
{
    QString id; // made when the line was entered
    QString wareID;
    Quantity num; // negative: a return or a loss
    Money price;
    Money money;
    QString desc; // cut to 50 characters when stored
    QString supplierID; // stock-in only
};

// The stored text of a document date.
QString docDateText(const QDate &date);

// A line's figures are kept to the fen, halves away from zero, as the lists
// show them: the document total, the browsers and the weighted cost then add
// up to what the user saw.
Money toFen(Money amount);
// A stock-in line's unit price: the amount as typed over the quantity as
// typed, to the fen; 0 for quantity 0.
Money stockInPrice(Quantity num, Money amount);
// An overflow or loss line's amount: quantity x the goods' sale price,
// to the fen. Raises Utils::overflowError past what Money holds.
Money lossAmount(Quantity num, Money price);

// Answer the new document's key, or why it was not stored (nothing stored
// then): an error, numbered 5 where the document itself is at fault.
Result<QString> saveWareIn(const Header &header, const QVector<Line> &lines, bool keepStock);
Result<QString> saveWareLoss(const Header &header, const QVector<Line> &lines, bool keepStock);

// The reads below raise DbError naming their procedure and show no box; the
// window shows it (ErrorTrap::runRead).

// Goods of one type for the stock list, by name, with the type's name:
// WareID, WareName, wareTypeName, minnum, nownum.
RecordSet waresOfType(const QString &typeID);

// The browsers' views of one kind of document over a period condition
// (its text on the document's InTime and its bound values). A supplier key
// narrows stock-in documents by the header's supplier and lines and sums by
// each line's own supplier; "" means every supplier.
enum class DocKind { StockIn, OverflowLoss };
struct PeriodCondition
{
    QString sql;
    QVariantList params;
};
// Documents of the period, by date: every column, the key first.
RecordSet documents(DocKind kind, const PeriodCondition &period, const QString &supplierID);
// The lines of one document by goods name, with the goods' name and unit.
RecordSet documentLines(DocKind kind, const QString &docID);
// Every line of the period by date, with its document's date, number and
// handler and the goods' name and unit.
RecordSet periodLines(DocKind kind, const PeriodCondition &period, const QString &supplierID);
// The sum of those lines' amounts, from their typed values, whichever
// columns their configured list shows; the lines are left at the first. An
// amount stored as no number makes no total: it names the document and goods.
FigureTotal periodLinesTotal(RecordSet &lines);
// Quantity and amount per goods name and unit, by name: WareName, wareUnit,
// Num, TheMoney, and NotNumbers: how many of its lines' quantities and
// amounts are stored as no number (those sums are then no figures).
RecordSet periodSums(DocKind kind, const PeriodCondition &period, const QString &supplierID);

} // namespace StockDocQueries
