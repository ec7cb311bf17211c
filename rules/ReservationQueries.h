#pragma once

#include "EditedRow.h"
#include "RecordSet.h"
#include "Result.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <functional>

// The reads and writes of table Reservation, for the reservation editor and
// the reservation list. Room holds go through RoomStates.
namespace ReservationQueries {

// One reservation as the editor writes it.
struct Reservation
{
    QString customerName;
    QString customerPhone;
    double customerNum = 0;
    QString assortID;
    QString theID;
    QDateTime startTime;
    QDateTime endTime;
    QString description;
    QDateTime savedAt; // rewritten by every save
    QString operatorName; // who saved last
};

// The stored row (every column); empty when the reservation is gone. The
// readers raise DbError and show no box; a failed read names its procedure,
// for the window to show (ErrorTrap::runRead).
RecordSet row(const QString &reservationID);

// Adds the reservation under a new key and answers the key. Raises DbError.
QString insert(const Reservation &r);
// What the reservation editor writes, by lower-case column (EditedRow):
// every field of the editor but the save's time and operator.
QVariantMap reservationValues(const Reservation &r);
// The editor's save of a reservation loaded as `loaded`: only the fields
// that differ from what the editor showed, each only while the row still
// holds what was loaded there; one changed here that another station changed
// meanwhile refuses the save (EditedRow::changedText, focus on its box),
// nothing written. A save that changes anything also stamps its time and
// operator. Gone when the reservation is gone or cancelled (nothing
// written). Raises DbError.
Result<EditedRow::Outcome> update(const QString &reservationID, const Reservation &r, const EditedRow::Loaded &loaded);

// The active reservations (state 0 or more) with their room type's
// AssortName and room's TheCode (empty when either is gone), by arrival;
// only arrivals from `from` on unless it is invalid.
RecordSet list(const QDateTime &from);

// Marks the reservation cancelled (state -1); answers the rows changed. The
// room it holds (its HouseID while State 3 with its key) is freed in the same
// transaction; a room held for another reservation stays. Raises DbError.
qint64 cancel(const QString &reservationID);
// Deletes the reservation and frees the room it holds, as cancel; answers the
// rows deleted (0 when it was gone). Raises DbError.
qint64 remove(const QString &reservationID);

} // namespace ReservationQueries
