#pragma once

#include "RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// The one writer of a room row's State, ExpenseID and lock time (The.Other1).
//
// Every update names the state(s) it expects the row to have and answers
// whether exactly one row changed: another station may have opened, checked
// out or stopped the room meanwhile, and a false answer tells the caller to
// roll back and say so. Each update is one statement, so it joins whatever
// transaction the caller has open. Database errors raise DbError.
namespace RoomStates {

enum State : int {
    Idle = 0,
    InUse = 1,
    Stopped = 2,
    Held = 3, // reserved: ExpenseID holds the reservation's key
    Locked = 4, // after checkout, until the time in Other1 has passed
};

// Lock-until times are kept to the minute.
inline const QString LockTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// The state a room row counts as at `now`: a lock counts until the minute in
// lockUntil has passed and as idle after it (also with no readable time); an
// empty or unknown state counts as idle.
State countsAs(const QVariant &state, const QString &lockUntil, const QDateTime &now);

// The lock-until text of a room locked at `now` for `minutes`.
QString lockUntilText(const QDateTime &now, int minutes);

struct Room
{
    bool found = false;
    QVariant state; // as stored (may be null)
    QString expenseID;
    QString lockUntil;
};
Room read(const QString &theID);

// A room as the windows show it, with its room type and that type's price
// plan (empty when the room has no type or the type no plan).
struct RoomRow
{
    QString theID;
    QString theCode;
    QString assortID;
    QString employeeID; // the room's own waiter
    QString theDesc;
    qint64 state = 0; // as stored; null reads idle
    QString expenseID; // the open bill, or the reservation holding the room
    QString lockUntil;
    QString assortName;
    QString payLevelID;
    QString payLevelName;
    qint64 payType = 0; // of the type's plan: 1 by time
};
// The reads below show no box: a failed query raises DbError naming its
// procedure, for the window to show (ErrorTrap::runRead).
std::optional<RoomRow> findRoom(const QString &theID);
// The room numbered exactly as typed: blanks count, letter case does not.
std::optional<RoomRow> findRoomByCode(const QString &theCode);
// The rooms of one room type, by number.
QVector<RoomRow> roomsOfType(const QString &assortID);
// The rooms of one room type ("" for every room) with their waiter's name
// as EName and their type's AssortName, for the settings' rooms list.
RecordSet roomsWithWaiter(const QString &assortID);

// Opening: State 1 with the bill, from any state but in use or stopped.
bool setInUse(const QString &theID, const QString &expenseID);
// Moving a bill in: State 1 with the bill, only from idle (stored State 0).
bool setInUseFromIdle(const QString &theID, const QString &expenseID);
// Checkout, a move away, a merge: State 0, no bill, no lock; only while the
// room is in use with this bill.
bool Free(const QString &theID, const QString &expenseID);
// Checkout with a lock time: State 4 until `until`, no bill; only while the
// room is in use with this bill.
bool lockUntil(const QString &theID, const QString &expenseID, const QDateTime &until);
// Checkout: locks for lockMinutes after `now` when that is 1 or more, else frees.
bool freeOrLock(const QString &theID, const QString &expenseID, int lockMinutes, const QDateTime &now);
// Stops a room that counts as idle at `now` (a lock that has run out included).
bool stop(const QString &theID, const QDateTime &now);
// A stopped or locked room back to idle, its lock time emptied.
bool resume(const QString &theID);
// Holds an idle room (stored State 0) for a reservation; a room this same
// reservation holds already is accepted as it is.
bool hold(const QString &theID, const QString &reservationID);
// A reservation moved to another room gives its old room back: State 0 and
// no reservation key, only while this reservation still holds it.
bool releaseHeldBy(const QString &theID, const QString &reservationID);
// Ends a hold: State 0; ExpenseID keeps the reservation's key, which the
// reservation list still shows.
bool releaseHold(const QString &theID);

} // namespace RoomStates
