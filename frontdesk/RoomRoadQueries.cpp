#include "RoomRoadQueries.h"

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
    return ZRmdDbAccess::GetFirstValue(QStringLiteral("SELECT Other2 FROM Expense WHERE ExpenseID = ?"),
                                       Params{expenseID})
        == QLatin1String("1");
}

QString LineRemark(const QString &detailID, bool *found)
{
    RecordSet rs = GetRecordSet(QStringLiteral("SELECT Description FROM ExpenseDetail WHERE DetailID = ?"),
                                Params{detailID});
    const bool has = rs.isValid() && !rs.isEmpty();
    if (found)
        *found = has;
    if (!has)
        return QString();
    rs.moveFirst();
    return rs.text(QStringLiteral("Description"));
}

} // namespace RoomRoadQueries
