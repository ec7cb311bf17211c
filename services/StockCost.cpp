#include "StockCost.h"

#include "DbAccess.h"
#include "SystemInfo.h"

using ZRmdDbAccess::ExecuteSQL;
using ZRmdDbAccess::Params;

namespace StockCost {

bool IsKeepingStock()
{
    return mdThis::SetupValue.IsUseWareHouse == 1;
}

namespace {

bool raiseStock(const QString &wareID, Quantity by)
{
    return ExecuteSQL(QStringLiteral("UPDATE Ware SET nownum = ROUND(COALESCE(nownum, 0) + ?, 4) WHERE wareID = ?"),
                      Params{by.toVariant(), wareID})
           == 1;
}

} // namespace

bool Sale(const QString &wareID, Quantity num)
{
    if (!IsKeepingStock())
        return false;
    return raiseStock(wareID, -num);
}

bool Return(const QString &wareID, Quantity num)
{
    if (!IsKeepingStock())
        return false;
    return raiseStock(wareID, num);
}

} // namespace StockCost
