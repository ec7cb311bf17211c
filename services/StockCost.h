#pragma once

#include "Money.h"
#include "Quantity.h"
#include "Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The one writer of goods' stock on hand (Ware.nownum) and unit cost
// (Ware.ProcurePrice). Sales, returns and overflow or loss change stock by a
// relative update on the goods key, so two stations selling at once both
// count. Everything here changes stock only while stock keeping is on. The
// operations join the caller's transaction (a stock-in reads and writes the
// goods row, so it runs in one of its own when the caller has none).
// Database errors raise DbError; a failed read goes to NotedFailures and
// raises this module's own wording, and nothing here shows a box. A stock or
// cost to change that does not read as a number as stored (damaged outside
// the program) raises DbError::damagedFigure before it is written.
namespace StockCost {

// Whether stock is kept (the stock-keeping setting).
bool isKeepingStock();

// The goods' unit cost (ProcurePrice) now; nothing when the goods row is gone.
// Raises DbError when it cannot be read.
std::optional<Money> unitCost(const QString &wareID);

// The columns a sold goods line keeps of its goods: thePrice, the list price
// now, and Income, the line's profit over the unit cost. Nothing is added
// when the goods row is gone. Raises DbError when it cannot be read.
void addSaleColumns(QVariantMap &row, const QString &wareID, Quantity num, Money price);

// A sale of num units (a return when num is negative) lowers the stock by num.
// True when a goods row changed.
bool sale(const QString &wareID, Quantity num);
// Takes back a sale of num units (a deleted bill line): the stock rises by num.
bool returnToStock(const QString &wareID, Quantity num);

// Stock and unit cost after a stock-in line.
struct StockAndCost
{
    Quantity stock;
    Money cost;
};
// The unit cost after a stock-in line of quantity q (negative for goods sent
// back) paid `amount` for the whole line, on a stock of q0 at unit cost p0.
// On a stock above 0 it is the weighted average (amount + q0 x p0) / (q0 + q);
// on a stock of 0 or below (units sold before any arrived) it is the line's
// own amount / q, as nothing in stock is left to weigh; a return taking the
// stock below 0 keeps p0, and one sending back all of it leaves 0. To two
// decimals (halves away from zero), never below 0. A negative p0 counts as 0.
StockAndCost afterStockIn(Quantity q0, Money p0, Quantity q, Money amount);

// A stock-in line: stock and unit cost of the goods by afterStockIn. True
// when they changed, false when stock keeping is off (nothing changed). A
// goods row that is gone fails (numbered ErrorText::GeneralErrorNumber, the
// stock-in document not saved): the caller rolls the document back.
Result<bool> StockIn(const QString &wareID, Quantity q, Money amount);

// An overflow (positive) or loss (negative) line: the stock changes by num, the
// cost stays. A goods row that is gone changes nothing.
bool overflowOrLoss(const QString &wareID, Quantity num);

// Every goods item's stock by its movements, from one grouped query: stock-in
// lines plus overflow and loss lines, less room-bill and counter-sale lines
// not marked deleted. Goods without movements are absent (their stock is 0).
QHash<QString, Quantity> movementStock();

// Sets the stock of the given goods to their movement stock (0 without
// movements) where the stored stock differs, all or none; a stored stock
// that is no number always differs, so the recount mends it. Answers how
// many goods rows were written. Runs whatever the stock-keeping setting.
int recount(const QStringList &wareIDs);

} // namespace StockCost
