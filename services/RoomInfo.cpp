/*
 * Builds the side panel's view of one room in two steps. First it reads the room row through
 * RoomStates, with NotedFailures handling a failed read. Then, only for a room the board shows in
 * use, it copies the bill and its charge from Bills::charge into an OpenBill.
 */
#include "RoomInfo.h"

#include "NotedFailures.h"
#include "RoomStates.h"

namespace RoomInfo {

std::optional<Money> OpenBill::total() const
{
    // Either gap gives no total rather than the goods money alone.
    if (!roomCharge || stayUnknown)
        return std::nullopt;
    return *roomCharge + goodsMoney;
}

Info forRoom(const QString &theID, bool inUse, const QString &billID, const QDateTime &now, Bills::PlanWarning warning)
{
    Info info;
    info.asOf = now;
    std::optional<RoomStates::RoomRow> room;
    // A room that cannot be read: the panel shows none, and the read's box.
    NotedFailures::tolerate([&] { room = RoomStates::findRoom(theID); });
    if (room) {
        info.roomFound = true;
        info.title = room->assortName + QLatin1Char(' ') + room->theCode;
        info.planName = room->payLevelName;
    }
    // A room not in use gets no bill read, even when billID is not empty.
    if (!inUse)
        return info;

    Bills::BillCharge charge = Bills::charge(billID, now, warning);
    info.warnMissingPlan = charge.warnMissingPlan;
    // No bill was read, but the missing-plan flag set above still reaches the panel.
    if (!charge.bill)
        return info;
    const Bills::BillRow &bill = *charge.bill;
    OpenBill b;
    b.openTime = bill.openTime;
    b.employeeName = bill.employeeName;
    b.customerNum = QString::number(bill.customerNum);
    b.description = bill.description;
    b.useMinMoney = bill.useMinMoney;
    b.byTime = bill.payLevelType != 0;
    b.goodsMoney = charge.goodsMoney;
    b.roomCharge = charge.roomCharge;
    b.stayUnknown = charge.stayUnknown;
    b.damaged = charge.damaged.has_value();
    info.bill = b;
    return info;
}

} // namespace RoomInfo
