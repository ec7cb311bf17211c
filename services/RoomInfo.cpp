#include "RoomInfo.h"

#include "RoomCharge.h"
#include "fThe.h"

namespace RoomInfo {

std::optional<Money> OpenBill::total() const
{
    if (!roomCharge)
        return std::nullopt;
    return *roomCharge + goodsMoney;
}

Info ForRoom(const QString &theID, bool inUse, const QString &billID, const QDateTime &now,
             fExpense::PlanWarning warning)
{
    Info info;
    info.asOf = now;
    RecordSet room = fThe().GetLinkByID(theID);
    if (room.isValid() && !room.isEmpty()) {
        room.moveFirst();
        info.roomFound = true;
        info.title = room.text(QStringLiteral("AssortName")) + QLatin1Char(' ') + room.text(QStringLiteral("TheCode"));
        info.planName = room.text(QStringLiteral("PayLevelName"));
    }
    if (!inUse)
        return info;

    Money goods;
    Money charge;
    RecordSet bill = fExpense().GetByIDCurrency(billID, now, goods, charge, warning);
    if (!bill.isValid() || bill.isEmpty())
        return info;
    bill.moveFirst();
    OpenBill b;
    b.openTime = bill.dateTime(QStringLiteral("OpenTime"));
    b.employeeName = bill.text(QStringLiteral("employeename"));
    b.customerNum = bill.text(QStringLiteral("CustomerNum"));
    b.description = bill.text(QStringLiteral("Description"));
    b.useMinMoney = bill.number(QStringLiteral("IsUseMinMoney")) == 1;
    b.byTime = bill.number(QStringLiteral("payLevelType")) != 0;
    b.goodsMoney = goods;
    if (charge != mdRoomCharge::FailedCharge())
        b.roomCharge = charge;
    info.bill = b;
    return info;
}

} // namespace RoomInfo
