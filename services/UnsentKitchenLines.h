#pragma once

#include "mdThisPrint.h"

#include <QString>
#include <QStringList>
#include <vector>

// Kitchen lines of a room bill that no ticket of their station took: a
// close whose numbering was refused (another station holding the write
// lock, a failed read) leaves them on the bill without a number. They are
// found again by the bill and go out at the next close of its consumption
// window, once, beside the tickets that did go out.
namespace UnsentKitchenLines {

// The batches of bill expenseID, oldest first, holding a line (not taken
// off) that goes to a station in use (its own flag and its goods type's)
// and that no ticket of that station numbered. Stations number a batch in
// the order 1 to 5 and a line keeps the last number, so a line carrying
// station d's number went out on every station up to d. A failed read
// raises DbError and shows nothing.
QStringList batches(const QString &expenseID);

// What each station of a room-bill batch already has, from the numbers
// stored on its lines: per station, its lines grouped by the number that
// took them (for a station before the one whose number a line carries, that
// number). Lines without a number of that station or a later one are on no
// paper. Raises as mdThisPrint::PrintHC does for a failed read.
std::vector<mdThisPrint::KitchenTicket> sentPapers(const QString &batchCode);

// The station a ticket number belongs to ("H3_…" is station 3), 0 for a
// text that is no ticket number.
int stationOf(const QString &printNo);

// Said when kitchen lines stay on the bill without a ticket: how to send them.
inline const QString ResendHint = QStringLiteral(
    "这些商品已记在帐上，但后厨还没有收到，请不要重新录入：稍后再打开这个包厢的“消费明细”，"
    "关闭时后厨单就会送出。");

} // namespace UnsentKitchenLines
