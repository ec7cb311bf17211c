#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// The kitchen ticket numbers of lines, one per station a line went out on
// (table KitchenTicketLine); the line's printNo keeps the last of them. A
// line numbered by an older version has its printNo alone: it stands for
// its own station, and the stations before it (numbered in the order 1 to
// 5) took the line under numbers not kept.
namespace KitchenTicketNumbers {

// Station -> number of the ticket the line went out on there.
using Numbers = QMap<int, QString>;

// The station a ticket number belongs to ("H3_…" is station 3), 0 for a
// text that is no ticket number.
int stationOf(const QString &printNo);

// A line's numbers: those kept per station, or, for a line an older
// version numbered (none kept), its printNo under its own station.
Numbers lineNumbers(const Numbers &kept, const QString &printNo);
// Whether the line went out at `station`: a number kept there, or, for a
// line an older version numbered, a printNo of that station or a later one.
bool wentOut(const Numbers &kept, const QString &printNo, int station);

// The numbers kept for the lines of a batch (room-bill lines when
// !isOutsale, else counter-sale lines), by line key; a line without any is
// not listed. Raises DbError when they cannot be read.
QHash<QString, Numbers> ofBatch(bool isOutsale, const QString &batchCode);
// The same for the lines of a room bill.
QHash<QString, Numbers> ofBill(const QString &expenseID);

// Stores `number`, a ticket of `station`, on the batch's lines that the
// station's line flag sends there, or on the lines listed: as their printNo
// and as their number at that station. A number of another station (a
// paper an older version numbered, whose own number at this station was
// not kept) is stored as printNo only. Raises DbError when a line cannot
// be written.
void storeFlagged(bool isOutsale, const QString &batchCode, int station, const QString &number);
void storeLines(bool isOutsale, const QString &batchCode, int station, const QStringList &detailIDs,
                const QString &number);

} // namespace KitchenTicketNumbers
