#include "RoomRoadQueries.h"

#include "Bills.h"
#include "DbAccess.h"
#include "Settings.h"

using DbAccess::query;

namespace RoomRoadQueries {

RecordSet activeEmployees()
{
    return query(QStringLiteral("SELECT employeeID, employeeCode, employeeName FROM Employee WHERE state = 0 "
                                "ORDER BY employeeName COLLATE PINYIN"));
}

bool returnsBarred(const QString &expenseID)
{
    if (!Settings::printedListBarsReturns())
        return false;
    const std::optional<Bills::BillRow> bill = Bills::findBill(expenseID);
    return bill && bill->listPrinted;
}

QString lineRemark(const QString &detailID)
{
    const std::optional<Bills::LineRow> line = Bills::findLine(detailID);
    return line ? line->remark : QString();
}

} // namespace RoomRoadQueries
