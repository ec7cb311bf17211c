#include "RoomRoadQueries.h"

#include "Bills.h"
#include "SettingsStore.h"

using ZRmdDbAccess::GetRecordSet;
using ZRmdDbAccess::Params;

namespace RoomRoadQueries {

RecordSet ActiveEmployees()
{
    return GetRecordSet(QStringLiteral("SELECT employeeID, employeeCode, employeeName FROM Employee WHERE state = 0 "
                                       "ORDER BY employeeName COLLATE PINYIN"));
}

RecordSet BillRow(const QString &expenseID)
{
    return GetRecordSet(QStringLiteral("SELECT * FROM Expense WHERE ExpenseID = ?"), Params{expenseID});
}

bool ReturnsBarred(const QString &expenseID)
{
    if (mdZRDll::GetSetupValue(QStringLiteral("PrintExpenseEndBill")) != QLatin1String("1"))
        return false;
    try {
        const std::optional<Bills::BillRow> bill = Bills::FindBill(expenseID);
        return bill && bill->listPrinted;
    } catch (const DbError &) {
        return false; // the failed read has shown its box
    }
}

QString LineRemark(const QString &detailID)
{
    try {
        const std::optional<Bills::LineRow> line = Bills::FindLine(detailID);
        return line ? line->remark : QString();
    } catch (const DbError &) {
        return QString(); // the failed read has shown its box
    }
}

} // namespace RoomRoadQueries
