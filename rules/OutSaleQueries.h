#pragma once

#include "CounterSales.h"
#include "Failure.h"
#include "Result.h"
#include "mdThisPrint.h"

#include <QString>
#include <optional>
#include <vector>

// The counter sale's check-out without the window: one transaction holding
// the sale number, the header and lines with their stock, the receipt and
// the kitchen tickets, then the commit and the log row. Shows no box: what
// went wrong is handed back for the window to tell once the transaction is
// over.
namespace OutSaleQueries {

// The documents of a check-out that went out although the sale was undone.
// They carry the sale's number and their own; both stay taken, and the next
// try of the same sale is saved under that sale number.
struct Sent
{
    QString saleID;
    // The sale as the last receipt that went out shows it.
    std::optional<CounterSales::Sale> receipt;
    // Each paper the kitchens have, with its lines.
    std::vector<mdThisPrint::KitchenTicket> tickets;

    bool any() const { return receipt || !tickets.empty(); }
};

struct SaveRequest
{
    CounterSales::Sale sale; // saleID left empty: the save numbers it
    bool printReceipt = false;
    // Print again what earlier tries of this sale sent (Sent below): the
    // receipt, and each kitchen paper under its number marked "补". By
    // default a paper is left out unless the sale changed since: the
    // receipt prints again when its lines or total did, and a kitchen gets
    // a new ticket only for lines none of its papers lists.
    bool reprintSent = false;
};

// What went out, a line each, for the failed save's box and the next try's
// question.
QString sentLines(const Sent &sent);
// The question before a try of a sale whose documents went out before.
QString askReprintText(const Sent &sent);
// The question before closing the window on such a sale.
QString askCloseText(const Sent &sent);
// What the cashier is told when the program closes the window on one.
QString unloadedText(const Sent &sent);

// Under a failed check-out's error box: the cashier must know the sale is not
// in the books and is still there to check out again.
inline const QString NotSavedText = QStringLiteral("这笔外卖没有保存，所售商品和收款仍在窗口中，可以再次结帐。");

struct Sold
{
    QString saleID;
    QString receiptError; // the receipt failed: its description
    // The receipt printed with copies missing, a box each.
    std::vector<Failure> receiptWarnings;
    // Stations that could not print, copies missing, lines taken off and
    // lines changed on papers that went out, a box each.
    std::vector<Failure> kitchenWarnings;
};

// The save in its order: number ("Out", "-"), header and lines, the receipt
// when asked, the kitchen tickets when kitchen printing is on (any failure
// there undoes the sale), commit, log row. Nothing is left of a failed save:
// it answers the error that stopped it, told with NotSavedText under it and
// placed by the window. Reads that failed on the way go to NotedFailures, for
// the window to show once the transaction is over.
//
// Every queue the documents will print on is asked first (unreadyQueues):
// one that will not print stops the save before anything prints, a refusal
// naming each. A save that fails once documents went out keeps their numbers
// and the sale number taken (never given again) and adds them to `sent`,
// for the next try; a saved sale empties it.
Result<Sold> save(const SaveRequest &request, Sent &sent);
Result<Sold> save(const SaveRequest &request);

} // namespace OutSaleQueries
