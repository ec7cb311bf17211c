#pragma once

#include "mdThisPrint.h"

#include <QString>
#include <QStringList>
#include <vector>

// Kitchen lines of a room bill that no ticket of their station took: a
// close whose numbering was refused (another station holding the write
// lock, a failed read) leaves them on the bill without a number there. They
// are found again by the bill and go out at the next close of its
// consumption window, once, beside the tickets that did go out, or before
// the checkout closes the bill.
namespace UnsentKitchenLines {

// The batches of bill expenseID, oldest first, holding a line (not taken
// off) that goes to a station in use (its own flag and its goods type's)
// and that did not go out there (KitchenTicketNumbers::wentOut). A failed
// read raises DbError and shows nothing.
QStringList batches(const QString &expenseID);

// What each station of a room-bill batch already has, from the numbers its
// lines went out on: per station, its lines grouped by that station's
// number. A line an older version numbered at a later station went out
// here under a number not kept: it is grouped under its printNo, which a
// run stores back as printNo only. Raises as mdThisPrint::PrintHC does for
// a failed read.
std::vector<mdThisPrint::KitchenTicket> sentPapers(const QString &batchCode);

// Said when kitchen lines stay on the bill without a ticket: how to send them.
inline const QString ResendHint = QStringLiteral(
    "这些商品已记在帐上，但后厨还没有收到，请不要重新录入：稍后再打开这个包厢的“消费明细”，"
    "关闭时后厨单就会送出；结帐时也会先送出它们。");

} // namespace UnsentKitchenLines
