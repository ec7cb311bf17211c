/*
 * Serves the opening and consumption windows' reads: employees with state 0 sorted by name under
 * the PINYIN collation, and one bill line's remark.
 */
#include "RoomRoadQueries.h"

#include "Bills.h"
#include "DbAccess.h"

using DbAccess::query;

namespace RoomRoadQueries {

RecordSet activeEmployees()
{
    return query(QStringLiteral("SELECT employeeID, employeeCode, employeeName FROM Employee WHERE state = 0 "
                                "ORDER BY employeeName COLLATE PINYIN"));
}

QString lineRemark(const QString &detailID)
{
    const std::optional<Bills::LineRow> line = Bills::findLine(detailID);
    // A line Bills cannot find answers the empty text, never a failure.
    return line ? line->remark : QString();
}

} // namespace RoomRoadQueries
