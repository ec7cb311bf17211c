#pragma once

#include "Money.h"

#include <QDateTime>
#include <QtGlobal>
#include <array>
#include <optional>

// The room charge of a stay: what the room itself costs, apart from the goods
// on the bill. Pure functions of their arguments: no database, no window, no
// setting. Bills::charge builds the plan from a PayLevel row and
// calls GetHouseMoney.
namespace RoomCharge {

// One day slot of a price plan (PayLevel start/end/Price/MinMoney/Pricea/MinMoneyA
// with the slot's number), every value whole, as the plan row rounded halves to even.
struct PriceSlot
{
    qint16 start = 0; // first hour of the day covered (0..24)
    qint16 end = 0; // first hour no longer covered (0..24); start >= end covers nothing
    qint16 price = 0; // yuan per hour
    qint16 minMoney = 0; // minimum spend, charging by time only
    qint16 pricea = 0; // buy-out length in hours, buy-out only
    qint16 minMoneyA = 0; // buy-out price, buy-out only
};

// The plan table: rows 0..3 are slots 1..4; row 4 (NoSlot) is the empty slot
// that prices hours no slot covers, so it is kept apart and always zero.
struct PricePlan
{
    static constexpr int NoSlot = 4;

    std::array<PriceSlot, 4> slot{};

    // Row 0..4; anything outside 0..3 is the empty slot.
    const PriceSlot &row(int r) const;
};

// Charging modes of a bill (Expense.payLevelType).
enum PayLevelType : qint16 { BuyOut = 0, ByTime = 1 };

// Part-unit rules (PayLevel.NotOne).
enum NotOneRule : qint16 { LastPartFree = 0, LastPartAsUnit = 1, LastPartByMinutes = 2 };

// Minutes from a to b by minute marks: whole-minute count of b less that of a
// (10:00:59 to 10:01:00 is one minute). Negative when b lies before a.
qint64 minutesBetween(const QDateTime &a, const QDateTime &b);

// The plan-table row (0..3, or 4 for none) of the moment's hour of the day.
// The first matching slot wins when slots overlap.
int GetTimeSection(const QDateTime &moment, const PricePlan &plan);

// Time charge of the span start..end: whole units of `unit` minutes counted
// from start, each priced at the slot it begins in and rounded on its own,
// then the last part unit by `notOne` (0 free, 1 a whole unit when longer than
// `privilegeTime` minutes, other values by its minutes). An end not after the
// start charges nothing. With `unit` below 1 no whole unit exists and the whole
// span is the last part unit. `ok` (optional) turns false on failure (invalid
// time, amount out of range); the result is then 0.
Money GetTimeMoney(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne, qint16 privilegeTime,
                   const PricePlan &plan, bool *ok = nullptr);

// The room charge of a stay, or none when it cannot be computed (an invalid
// time, an amount out of range).
// afterTime: a stay of at most that many minutes costs only `oldMoney`; past it
// the whole stay is charged. payLevelType 1 charges by time (with the opening
// slot's minimum spend when isUseMinMoney; a minimum of 0 is none); any other
// value is buy-out: the opening slot's buy-out price, plus time charging from
// the end of its block.
// oldMoney (the carried charge) is added to every result, after the minimum
// spend; wareMoney (the bill's goods) only counts against the minimum spend.
std::optional<Money> GetHouseMoney(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne,
                                   qint16 privilegeTime, qint32 afterTime, Money oldMoney, Money wareMoney,
                                   const PricePlan &plan, bool isUseMinMoney, qint16 payLevelType);

// A plan field's number as the plan table holds it: rounded to a whole number,
// halves to even (12.5 gives 12, 13.5 gives 14). False when the rounded value
// does not fit the width (or the number is not finite).
bool planWhole16(double value, qint16 *out);
bool planWhole32(double value, qint32 *out);

} // namespace RoomCharge
