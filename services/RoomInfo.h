#pragma once

#include "Bills.h"
#include "Money.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// What the front desk shows of the selected room beside the board: the room's
// name and plan, and for a room in use its open bill with the goods money and
// the room charge up to a moment. No widgets: the board's panel displays it.
namespace RoomInfo {

struct OpenBill
{
    QDateTime openTime;
    QString employeeName;
    QString customerNum; // as stored
    QString description;
    bool useMinMoney = false;
    bool byTime = false; // charged by time, else at a fixed rate (buy-out)
    Money goodsMoney;
    std::optional<Money> roomCharge; // none when it cannot be computed
    // Opened in a minute after the moment (a station's clock ahead): the
    // room charge and the total are unknown, not what the charge reads.
    bool stayUnknown = false;
    // A figure of the bill's sums stored as no number: its money is shown
    // as damaged, never as a number.
    bool damaged = false;

    // Room charge and goods together; none when the charge or the stay is unknown.
    std::optional<Money> total() const;
};

struct Info
{
    bool roomFound = false;
    QString title; // room type and room number, "大包厢 A102"
    QString planName;
    QDateTime asOf; // the moment the room charge and the time used run to
    std::optional<OpenBill> bill; // a room shown in use whose bill was read
    bool warnMissingPlan = false; // then Bills::MissingPlanWarning
};

// The information of room theID as the board shows it: inUse and billID come
// from the board's item, so the panel agrees with the list until its next
// refresh. The room charge runs up to now; a bill whose plan is missing asks
// for the warning as Bills::charge does. A failed read leaves its part out
// and goes to NotedFailures. Shows nothing itself.
Info forRoom(const QString &theID, bool inUse, const QString &billID, const QDateTime &now,
             Bills::PlanWarning warning = Bills::PlanWarning::EachTime);

} // namespace RoomInfo
