/*
 * Reads and writes the Reservation table. insert stores a row under a fresh key. update re-reads
 * the stored row inside a joined transaction and lets EditedRow compare it with the loaded values
 * before writing. cancel and remove end a reservation and release the room it held. Cancelling
 * sets state to -1 instead of deleting, and both list and update treat a negative state as gone.
 * Insert uses the table's mixed-case column names, while comparisons use the lower-case map of
 * reservationValues.
 */
#include "ReservationQueries.h"
#include "DbAccess.h"
#include "DbValues.h"
#include "JoinedTransaction.h"
#include "NewID.h"
#include "RoomStates.h"
#include "Utils.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::query;

namespace ReservationQueries {

namespace {

// This map includes the save time and the operator, which reservationValues leaves out. update
// writes those two separately.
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
    // The key is made here and returned, so the caller can refer to the row just stored.
    const QString key = NewID::GetNewID();
    QVariantMap row = columns(r);
    row.insert(QStringLiteral("ReservationID"), key);
    DbAccess::insertRow(QStringLiteral("Reservation"), row);
    return key;
}

// The lower-case keys match those the loaded row is read with, such as "customername". Save time
// and operator are not among the compared values.
QVariantMap reservationValues(const Reservation &r)
{
    return {{QStringLiteral("customername"), r.customerName},
            {QStringLiteral("customerphone"), r.customerPhone},
            {QStringLiteral("customernum"), r.customerNum},
            {QStringLiteral("houseassortid"), r.assortID},
            {QStringLiteral("houseid"), r.theID},
            {QStringLiteral("starttime"), toDbText(r.startTime)},
            {QStringLiteral("endtime"), toDbText(r.endTime)},
            {QStringLiteral("description"), r.description}};
}

namespace {

// A stored value as a refusal tells it: the room type and room by name, a
// time to the minute as the pickers show it.
QString toldValue(const QString &column, const QVariant &v)
{
    // Ids are turned into names by a lookup. An id whose row no longer exists gives an empty name
    // and falls through to the plain text at the end.
    if (!v.isNull() && column == QLatin1String("houseassortid")) {
        const QString name = DbAccess::queryValue(QStringLiteral("SELECT AssortName FROM TheAssort WHERE AssortID = ?"),
                                                  Params{v.toString()});
        if (!name.isEmpty())
            return name;
    } else if (!v.isNull() && column == QLatin1String("houseid")) {
        const QString code = DbAccess::queryValue(QStringLiteral("SELECT TheCode FROM The WHERE theid = ?"),
                                                  Params{v.toString()});
        if (!code.isEmpty())
            return code;
    } else if (!v.isNull() && (column == QLatin1String("starttime") || column == QLatin1String("endtime"))) {
        // Stored times are text, and the first 16 characters are the date and time to the minute,
        // with the seconds dropped.
        return v.toString().left(16);
    } else if (!v.isNull() && column == QLatin1String("customernum")) {
        return Utils::plainNumberText(v.toDouble());
    }
    return EditedRow::toldAsText(v);
}

} // namespace

Result<EditedRow::Outcome> update(const QString &reservationID, const Reservation &r, const EditedRow::Loaded &loaded)
{
    struct Column
    {
        const char *column;
        const char *caption;
        const char *box;
    };
    // Each entry pairs a column with the caption and the form box that a refusal names.
    static const Column Columns[] = {
        {"CustomerName", "预订人", "txtCustomerName"}, {"CustomerPhone", "联系电话", "txtCustomerPhone"},
        {"CustomerNum", "顾客人数", "txtCustomerNum"}, {"HouseAssortID", "包厢类型", "imgcmbAssort"},
        {"HouseID", "预订手牌", "imgcmbHouse"},        {"startTime", "预抵时间", "dtpStartTime"},
        {"endtime", "保留时间", "dtpEndTime"},         {"Description", "预订备注", "txtDesc"}};
    QVector<EditedRow::Field> fields;
    for (const Column &c : Columns) {
        const QString name = QString::fromLatin1(c.column);
        // The lambda captures the lower-cased name because toldValue matches on lower-case keys,
        // so "HouseID" is told as the room's code.
        fields.append({name, QString::fromUtf8(c.caption), QString::fromLatin1(c.box),
                       [key = name.toLower()](const QVariant &v) { return toldValue(key, v); }});
    }
    const QVariantMap now = reservationValues(r);
    const EditedRow::Row row{
        QStringLiteral("Reservation"), QStringLiteral("ReservationID"), reservationID,
        QStringLiteral("预订（%1）").arg(loaded.stored.value(QStringLiteral("customername")).toString())};
    return attempt([&]() -> Result<EditedRow::Outcome> {
        JoinedTransaction transaction;
        // Re-reading inside the transaction catches a reservation removed or cancelled since it
        // was loaded, before anything is written.
        const RecordSet stored = ReservationQueries::row(reservationID);
        if (stored.isEmpty() || stored.number(QStringLiteral("state")) < 0)
            return EditedRow::Outcome::Gone; // a cancelled reservation takes no changes
        const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded, now);
        if (!updated)
            return updated;
        // The save time and operator are stamped only when EditedRow reports Saved, so an
        // unchanged form leaves them as they were.
        if (*updated == EditedRow::Outcome::Saved)
            ExecuteSQL(QStringLiteral("UPDATE Reservation SET ReservationTime = ?, operatorname = ? "
                                      "WHERE ReservationID = ?"),
                       Params{toDbText(r.savedAt), r.operatorName, reservationID});
        transaction.commit();
        return *updated;
    });
}

RecordSet list(const QDateTime &from)
{
    QString sql = QStringLiteral("SELECT r.ReservationID, r.ReservationTime, r.CustomerName, r.CustomerPhone, "
                                 "r.CustomerNum, r.startTime, r.endtime, a.AssortName, t.TheCode, "
                                 "r.operatorname, r.Description "
                                 "FROM Reservation r LEFT JOIN TheAssort a ON a.AssortID = r.HouseAssortID "
                                 "LEFT JOIN The t ON t.theid = r.HouseID WHERE r.state >= 0");
    Params params;
    // An invalid from lists every reservation not cancelled. The state >= 0 test already leaves
    // out those cancelled with -1.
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
    // The room is read before change runs, because remove deletes the row that names it.
    const QString room = DbAccess::queryValue(QStringLiteral("SELECT HouseID FROM Reservation WHERE ReservationID = ?"),
                                              Params{reservationID});
    const qint64 changed = change();
    // The room is released only when a row was actually changed, so an unknown id or a reservation
    // already gone releases nothing.
    if (changed > 0 && !room.isEmpty())
        RoomStates::releaseHeldBy(room, reservationID);
    transaction.commit();
    return changed;
}

} // namespace

qint64 cancel(const QString &reservationID)
{
    return endWithItsHold(reservationID, [&] {
        // Cancelling keeps the row and only marks it with state -1, which list and update skip.
        return DbAccess::UpdateTable(QStringLiteral("Reservation"), QStringLiteral("state = -1"),
                                     QStringLiteral("ReservationID = ?"), Params{reservationID});
    });
}

qint64 remove(const QString &reservationID)
{
    return endWithItsHold(reservationID, [&] {
        // Removing deletes the row itself. Its room was read beforehand, so it can still be
        // released.
        return DbAccess::DeleteByKey(QStringLiteral("Reservation"), QStringLiteral("ReservationID"), reservationID);
    });
}

} // namespace ReservationQueries
