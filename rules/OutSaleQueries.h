#pragma once

#include "CounterSales.h"
#include "Failure.h"
#include "Result.h"

#include <QString>
#include <vector>

// The counter sale's check-out without the window: one transaction holding
// the sale number, the header and lines with their stock, the receipt and
// the kitchen tickets, then the commit and the log row. Shows no box: what
// went wrong is handed back for the window to tell once the transaction is
// over.
namespace OutSaleQueries {

struct SaveRequest
{
    CounterSales::Sale sale; // saleID left empty: the save numbers it
    bool printReceipt = false;
};

// Under a failed check-out's error box: the cashier must know the sale is not
// in the books and is still there to check out again.
inline const QString NotSavedText = QStringLiteral("这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。");

struct Sold
{
    QString saleID;
    QString receiptError; // the receipt failed: its description
    std::vector<Failure> kitchenWarnings; // stations that could not print, a box each
};

// The save in its order: number ("Out", "-"), header and lines, the receipt
// when asked, the kitchen tickets when kitchen printing is on (any failure
// there undoes the sale), commit, log row. Nothing is left of a failed save:
// it answers the error that stopped it, told with NotSavedText under it and
// placed by the window. Reads that failed on the way go to FailedReads, for
// the window to show once the transaction is over.
Result<Sold> save(const SaveRequest &request);

} // namespace OutSaleQueries
