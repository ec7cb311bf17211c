#pragma once

#include "CounterSales.h"
#include "Failure.h"

#include <QString>
#include <exception>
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

struct SaveResult
{
    bool saved = false;
    QString saleID;
    std::exception_ptr error; // not saved: what stopped it
    QString receiptError; // saved, the receipt failed: its description
    std::vector<Failure> kitchenWarnings; // saved: stations that could not print, a box each
};

// The save in its order: number ("Out", "-"), header and lines, the receipt
// when asked, the kitchen tickets when kitchen printing is on (any failure
// there undoes the sale), commit, log row. Nothing is left of a failed save.
// Reads that failed on the way go to FailedReads, for the window to show
// once the transaction is over.
SaveResult save(const SaveRequest &request);

} // namespace OutSaleQueries
