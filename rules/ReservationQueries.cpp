#include "ReservationQueries.h"
#include "DbAccess.h"
#include "DbValues.h"
#include "JoinedTransaction.h"
#include "NewID.h"
#include "RoomStates.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::query;

namespace ReservationQueries {

namespace {

QVariantMap columns(const Reservation &r)
{
    return {{QStringLiteral("CustomerName"), r.customerName},
            {QStringLiteral("CustomerPhone"), r.customerPhone},
            {QStringLiteral("CustomerNum"), r.customerNum},
            {QStringLiteral("HouseAssortID"), r.assortID},
            {QStringLiteral("HouseID"), r.theID},
            {QStringLiteral("startTime"), toDbText(r.startTime)},
            {QStringLiteral("endtime"), toDbText(r.endTime)},
            {QStringLiteral("Description"), r.description},
            {QStringLiteral("ReservationTime"), toDbText(r.savedAt)},
            {QStringLiteral("operatorname"), r.operatorName}};
}

} // namespace

RecordSet row(const QString &reservationID)
{
    return query(QStringLiteral("SELECT * FROM Reservation WHERE ReservationID = ?"), Params{reservationID});
}

QString insert(const Reservation &r)
{
    const QString key = NewID::GetNewID();
    QVariantMap row = columns(r);
    row.insert(QStringLiteral("ReservationID"), key);
    DbAccess::insertRow(QStringLiteral("Reservation"), row);
    return key;
}

bool update(const QString &reservationID, const Reservation &r)
{
    const QVariantMap row = columns(r);
    QStringList sets;
    Params params;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << DbValues::bindValue(it.value());
    }
    params << reservationID;
    return ExecuteSQL(QStringLiteral("UPDATE Reservation SET %1 WHERE ReservationID = ? AND COALESCE(state, 0) >= 0")
                          .arg(sets.join(", ")),
                      params)
        == 1;
}

RecordSet list(const QDateTime &from)
{
    QString sql = QStringLiteral("SELECT r.ReservationID, r.ReservationTime, r.CustomerName, r.CustomerPhone, "
                                 "r.CustomerNum, r.startTime, r.endtime, a.AssortName, t.TheCode, "
                                 "r.operatorname, r.Description "
                                 "FROM Reservation r LEFT JOIN TheAssort a ON a.AssortID = r.HouseAssortID "
                                 "LEFT JOIN The t ON t.theid = r.HouseID WHERE r.state >= 0");
    Params params;
    if (from.isValid()) {
        sql += QStringLiteral(" AND r.startTime >= ?");
        params << toDbText(from);
    }
    sql += QStringLiteral(" ORDER BY r.startTime");
    return query(sql, params);
}

namespace {

// Ends the reservation by `change` and gives back the room it holds; a room
// another reservation holds (or one in use since) is left as it is.
qint64 endWithItsHold(const QString &reservationID, const std::function<qint64()> &change)
{
    JoinedTransaction transaction;
    const QString room = DbAccess::queryValue(QStringLiteral("SELECT HouseID FROM Reservation WHERE ReservationID = ?"),
                                              Params{reservationID});
    const qint64 changed = change();
    if (changed > 0 && !room.isEmpty())
        RoomStates::releaseHeldBy(room, reservationID);
    transaction.commit();
    return changed;
}

} // namespace

qint64 cancel(const QString &reservationID)
{
    return endWithItsHold(reservationID, [&] {
        return DbAccess::UpdateTable(QStringLiteral("Reservation"), QStringLiteral("state = -1"),
                                     QStringLiteral("ReservationID = ?"), Params{reservationID});
    });
}

qint64 remove(const QString &reservationID)
{
    return endWithItsHold(reservationID, [&] {
        return DbAccess::DeleteByKey(QStringLiteral("Reservation"), QStringLiteral("ReservationID"), reservationID);
    });
}

} // namespace ReservationQueries
