/*
 * Reads room rows and changes their State, ExpenseID and lock time (Other1) through guarded
 * single-statement updates. Each writer's WHERE names the states it may start from, and exactlyOne
 * turns the affected-row count into the answer. A room another station changed meanwhile therefore
 * yields false instead of being overwritten. countsAs interprets a stored state, and stop uses it
 * on a row read just before its update.
 */
#include "RoomStates.h"

#include "DbAccess.h"
#include "Period.h"
#include "RecordSet.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;

namespace RoomStates {

namespace {

// Local wall-clock minutes, so a change of daylight-saving time does not
// shift a lock by an hour.
qint64 wallMinute(const QDateTime &t)
{
    // Example: 21:30:00 and 21:30:59 on the same day give the same number, so seconds never decide
    // a lock.
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
}

bool exactlyOne(qint64 changed)
{
    // 0 means the row is missing or no longer in a state the update accepts.
    return changed == 1;
}

// The plan is the one of the room's type; a room without either still reads.
const QString RoomSelect = QStringLiteral(
    "SELECT The.theid, The.theCode, The.AssortID, The.employeeID, The.theDesc, The.State, The.ExpenseID, "
    "The.Other1, TheAssort.AssortName, TheAssort.PayLevelID, PayLevel.PayLevelName, PayLevel.payType "
    "FROM The LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
    "LEFT JOIN PayLevel ON TheAssort.PayLevelID = PayLevel.PayLevelID ");

// condition is appended after the joins and must hold exactly one placeholder, which key fills.
QVector<RoomRow> readRooms(const QString &condition, const QVariant &key)
{
    RecordSet rs = DbAccess::query(RoomSelect + condition, Params{key});
    QVector<RoomRow> rooms;
    rooms.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        RoomRow r;
        r.theID = rs.text(QStringLiteral("theid"));
        r.theCode = rs.text(QStringLiteral("theCode"));
        r.assortID = rs.text(QStringLiteral("AssortID"));
        r.employeeID = rs.text(QStringLiteral("employeeID"));
        r.theDesc = rs.text(QStringLiteral("theDesc"));
        r.state = rs.integer(QStringLiteral("State"));
        r.expenseID = rs.text(QStringLiteral("ExpenseID"));
        r.lockUntil = rs.text(QStringLiteral("Other1"));
        r.assortName = rs.text(QStringLiteral("AssortName"));
        r.payLevelID = rs.text(QStringLiteral("PayLevelID"));
        r.payLevelName = rs.text(QStringLiteral("PayLevelName"));
        r.payType = rs.integer(QStringLiteral("payType"));
        rooms.append(r);
    }
    return rooms;
}

std::optional<RoomRow> firstRoom(const QVector<RoomRow> &rooms)
{
    if (rooms.isEmpty())
        return std::nullopt;
    return rooms.first();
}

} // namespace

State countsAs(const QVariant &state, const QString &lockUntil, const QDateTime &now)
{
    bool ok = false;
    // A NULL state sets s to -1 with ok false; text that is not an integer after trimming, such as
    // "x", also leaves ok false, and both count as idle.
    const int s = state.isNull() ? -1 : state.toString().trimmed().toInt(&ok);
    if (!ok)
        return Idle;
    switch (s) {
    case InUse:
    case Stopped:
    case Held:
        return State(s);
    case Locked: {
        const QDateTime until = fromDbText(lockUntil);
        // The lock holds through its whole last minute: a lock until 21:30 counts as locked at
        // 21:30:59 and as idle from 21:31; an unreadable time counts as idle at once.
        if (until.isValid() && wallMinute(now) <= wallMinute(until))
            return Locked;
        return Idle;
    }
    default:
        return Idle;
    }
}

QString lockUntilText(const QDateTime &now, int minutes)
{
    // Example: 30 minutes adds 1800 seconds to now as Period::toMinute gives it, then formats the
    // result to the minute.
    return Period::toMinute(now).addSecs(qint64(minutes) * 60).toString(LockTimeFormat);
}

Room read(const QString &theID)
{
    // Only the three columns the guarded writers compare; state stays a QVariant so that stop can
    // match a NULL again.
    const RecordSet rs = DbAccess::query(QStringLiteral("SELECT State, ExpenseID, Other1 FROM The WHERE theid = ?"),
                                         Params{theID});
    Room room;
    // No row leaves found false and the other fields empty.
    if (rs.isEmpty())
        return room;
    room.found = true;
    room.state = rs.value(QStringLiteral("State"));
    room.expenseID = rs.value(QStringLiteral("ExpenseID")).toString();
    room.lockUntil = rs.value(QStringLiteral("Other1")).toString();
    return room;
}

std::optional<RoomRow> findRoom(const QString &theID)
{
    return firstRoom(readRooms(QStringLiteral("WHERE The.theid = ?"), theID));
}

std::optional<RoomRow> findRoomByCode(const QString &theCode)
{
    return firstRoom(readRooms(QStringLiteral("WHERE The.theCode = ?"), theCode));
}

QVector<RoomRow> roomsOfType(const QString &assortID)
{
    return readRooms(QStringLiteral("WHERE The.AssortID = ? ORDER BY The.theCode"), assortID);
}

RecordSet roomsWithWaiter(const QString &assortID)
{
    const QString sql = QStringLiteral("SELECT The.*, Employee.EmployeeName AS EName, TheAssort.AssortName "
                                       "FROM The LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
                                       "LEFT JOIN Employee ON The.EmployeeID = Employee.EmployeeID");
    if (assortID.isEmpty())
        return DbAccess::query(sql);
    return DbAccess::query(sql + QStringLiteral(" WHERE The.AssortID = ?"), Params{assortID});
}

bool setInUse(const QString &theID, const QString &expenseID)
{
    // IS NULL is needed because NOT IN on a NULL State yields no match in SQL, so a never-used
    // room could not open without it; idle, held and locked rows, and any other number, pass.
    return exactlyOne(ExecuteSQL(QStringLiteral("UPDATE The SET State = 1, ExpenseID = ? "
                                                "WHERE theid = ? AND (State IS NULL OR State NOT IN (1, 2))"),
                                 Params{expenseID, theID}));
}

bool setInUseFromIdle(const QString &theID, const QString &expenseID)
{
    return exactlyOne(
        ExecuteSQL(QStringLiteral("UPDATE The SET State = 1, ExpenseID = ? WHERE theid = ? AND State = 0"),
                   Params{expenseID, theID}));
}

bool Free(const QString &theID, const QString &expenseID)
{
    // Guarded by the bill too, so a checkout for a bill no longer on the room changes nothing; the
    // lock time is emptied as well.
    return exactlyOne(ExecuteSQL(QStringLiteral("UPDATE The SET State = 0, ExpenseID = '', Other1 = '' "
                                                "WHERE theid = ? AND State = 1 AND ExpenseID = ?"),
                                 Params{theID, expenseID}));
}

bool lockUntil(const QString &theID, const QString &expenseID, const QDateTime &until)
{
    // The stored time is until as Period::toMinute gives it, in LockTimeFormat, the same text
    // countsAs later reads back.
    return exactlyOne(ExecuteSQL(QStringLiteral("UPDATE The SET State = 4, ExpenseID = '', Other1 = ? "
                                                "WHERE theid = ? AND State = 1 AND ExpenseID = ?"),
                                 Params{Period::toMinute(until).toString(LockTimeFormat), theID, expenseID}));
}

bool freeOrLock(const QString &theID, const QString &expenseID, int lockMinutes, const QDateTime &now)
{
    // Example: lockMinutes 15 locks until 15 minutes past now's minute; 0 or a negative count
    // frees the room instead.
    if (lockMinutes >= 1)
        return lockUntil(theID, expenseID, Period::toMinute(now).addSecs(qint64(lockMinutes) * 60));
    return Free(theID, expenseID);
}

bool stop(const QString &theID, const QDateTime &now)
{
    // Whether a lock has run out is decided here, by the same rule the board
    // shows; the update then expects the row exactly as it was read.
    const Room room = read(theID);
    if (!room.found || countsAs(room.state, room.lockUntil, now) != Idle)
        return false;
    // A room never locked may hold NULL there, which reads back as no text.
    return exactlyOne(ExecuteSQL(QStringLiteral("UPDATE The SET State = 2 WHERE theid = ? AND State IS ? "
                                                "AND COALESCE(Other1, '') = COALESCE(?, '')"),
                                 Params{theID, room.state, room.lockUntil}));
}

bool resume(const QString &theID)
{
    // Clears the lock time but leaves ExpenseID as it is.
    return exactlyOne(ExecuteSQL(
        QStringLiteral("UPDATE The SET State = 0, Other1 = '' WHERE theid = ? AND State IN (2, 4)"), Params{theID}));
}

bool hold(const QString &theID, const QString &reservationID)
{
    // reservationID fills two placeholders: the new key, and the key an existing hold must already
    // carry for a repeat to count as success.
    return exactlyOne(ExecuteSQL(QStringLiteral("UPDATE The SET State = 3, ExpenseID = ? WHERE theid = ? "
                                                "AND (State = 0 OR (State = 3 AND ExpenseID = ?))"),
                                 Params{reservationID, theID, reservationID}));
}

bool releaseHeldBy(const QString &theID, const QString &reservationID)
{
    // Guarded by the key, so a room that another reservation holds since is left alone.
    return exactlyOne(ExecuteSQL(
        QStringLiteral("UPDATE The SET State = 0, ExpenseID = '' WHERE theid = ? AND State = 3 AND ExpenseID = ?"),
        Params{theID, reservationID}));
}

bool releaseHold(const QString &theID)
{
    // No ExpenseID check: any hold on the room ends.
    return exactlyOne(
        ExecuteSQL(QStringLiteral("UPDATE The SET State = 0 WHERE theid = ? AND State = 3"), Params{theID}));
}

} // namespace RoomStates
