#include "RecordSet.h"
#pragma once

#include <QDateTime>
#include <QString>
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
// Rewrites the reservation's row; false when it is gone or cancelled. Raises
// DbError.
bool update(const QString &reservationID, const Reservation &r);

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
