#include "fThe.h"

using ZRmdDbAccess::GetRecordSet;
using ZRmdDbAccess::Params;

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
    return GetRecordSet(QStringLiteral("SELECT * FROM The WHERE AssortID = ? ORDER BY TheCode"), Params{assortID});
}

RecordSet fThe::GetAll()
{
    return GetRecordSet(QStringLiteral("SELECT * FROM The"));
}

RecordSet fThe::GetLinkAll(const QString &strWhere, const Params &params)
{
    return GetRecordSet(ZRmdDbAccess::WithWhere(LinkSelect, strWhere), params);
}

RecordSet fThe::GetEmployee(const QString &strWhere, const Params &params)
{
    const QString sql = QStringLiteral("SELECT The.*, Employee.EmployeeName AS EName, TheAssort.AssortName "
                                       "FROM The LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
                                       "LEFT JOIN Employee ON The.EmployeeID = Employee.EmployeeID");
    return GetRecordSet(ZRmdDbAccess::WithWhere(sql, strWhere), params);
}

RecordSet fThe::GetLinkByID(const QString &strID)
{
    return GetLinkAll(QStringLiteral("The.TheID = ?"), Params{strID});
}

RecordSet fThe::GetLinkByHouseCode(const QString &houseCode)
{
    return GetLinkAll(QStringLiteral("The.TheCode = ?"), Params{houseCode});
}

RecordSet fThe::GetByID(const QString &strID)
{
    return GetRecordSet(QStringLiteral("SELECT * FROM The WHERE theid = ?"), Params{strID});
}
