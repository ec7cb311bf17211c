#include "fThe.h"

using DbAccess::Params;
using DbAccess::Query;

RecordSet fThe::GetAllByAssortType(const QString &assortID)
{
    return Query(QStringLiteral("SELECT * FROM The WHERE AssortID = ? ORDER BY TheCode"), Params{assortID});
}

RecordSet fThe::RoomsWithWaiter(const QString &assortID)
{
    const QString sql = QStringLiteral("SELECT The.*, Employee.EmployeeName AS EName, TheAssort.AssortName "
                                       "FROM The LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
                                       "LEFT JOIN Employee ON The.EmployeeID = Employee.EmployeeID");
    if (assortID.isEmpty())
        return Query(sql);
    return Query(sql + QStringLiteral(" WHERE The.AssortID = ?"), Params{assortID});
}
