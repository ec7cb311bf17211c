#include "fThe.h"

using ZRmdDbAccess::Params;
using ZRmdDbAccess::Query;

namespace {

// The plan is the one of the room's type; every room stays in the list.
const QString LinkSelect = QStringLiteral(
    "SELECT The.*, PayLevel.PayLevelName, PayLevel.PayType AS PayType, PayLevel.Price1, "
    "PayLevel.MinMoney, TheAssort.AssortName, TheAssort.PayLevelID "
    "FROM The LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
    "LEFT JOIN PayLevel ON TheAssort.PayLevelID = PayLevel.PayLevelID");

} // namespace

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

RecordSet fThe::GetLinkByID(const QString &strID)
{
    return Query(LinkSelect + QStringLiteral(" WHERE The.TheID = ?"), Params{strID});
}
