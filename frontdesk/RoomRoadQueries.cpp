/*
 * Wraps three reads for the room road: the active employees sorted by name under the PINYIN
 * collation, whether a bill's returns are barred, and the remark of one bill line.
 */
#include "RoomRoadQueries.h"

#include "Bills.h"
#include "DbAccess.h"
#include "Settings.h"

using DbAccess::Query;

namespace RoomRoadQueries {

RecordSet ActiveEmployees()
{
    return Query(QStringLiteral("SELECT employeeID, employeeCode, employeeName FROM Employee WHERE state = 0 "
                                "ORDER BY employeeName COLLATE PINYIN"));
}

bool ReturnsBarred(const QString &expenseID)
{
    // With the setting off, returns are never barred and the bill is not read.
    if (!Settings::printedListBarsReturns())
        return false;
    const std::optional<Bills::BillRow> bill = Bills::FindBill(expenseID);
    // A bill that cannot be found, or whose list is not printed, does not bar returns.
    return bill && bill->listPrinted;
}

QString LineRemark(const QString &detailID)
{
    const std::optional<Bills::LineRow> line = Bills::FindLine(detailID);
    // A line that cannot be found gives an empty remark.
    return line ? line->remark : QString();
}

} // namespace RoomRoadQueries
