#pragma once

#include "Money.h"

#include <QDateTime>
#include <QtGlobal>
#include <array>
#include <optional>

// The room charge of a stay: what the room itself costs, apart from the goods
// on the bill. Pure functions of their arguments: no database, no window, no
// setting. Bills::charge builds the plan from a PayLevel row and takes the
// two steps of GetHouseMoney apart, keeping the stay's charge for a merge.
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

// What a stay costs before the minimum spend is looked at: `stay` is the time
// or buy-out charge plus the carried charge oldMoney (what a merged room ran
// up); `minimum` is the minimum spend that goods and room charge must make
// together, 0 when none applies (the switch off, buy-out, a slot without one,
// a stay within the free start).
struct StayCharge
{
    Money stay;
    Money minimum;
};

// The stay's charge up to `end`, or none when it cannot be computed (an
// invalid time, an amount out of range).
// afterTime: a stay of at most that many minutes costs only `oldMoney`; past it
// the whole stay is charged. payLevelType 1 charges by time (with the opening
// slot's minimum spend when isUseMinMoney; a minimum of 0 is none); any other
// value is buy-out: the opening slot's buy-out price, plus time charging from
// the end of its block.
std::optional<StayCharge> stayCharge(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne,
                                     qint16 privilegeTime, qint32 afterTime, Money oldMoney, const PricePlan &plan,
                                     bool isUseMinMoney, qint16 payLevelType);

// The room charge of a stay with wareMoney of goods on its bill: the stay's
// charge, or the minimum less the goods when goods and stay fall short of the
// minimum. None when it does not fit the money type.
std::optional<Money> withMinimum(const StayCharge &stay, Money wareMoney);

// The room charge of a stay: stayCharge, then withMinimum. One bill, one
// minimum: the carried charge is part of what the minimum replaces.
std::optional<Money> GetHouseMoney(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne,
                                   qint16 privilegeTime, qint32 afterTime, Money oldMoney, Money wareMoney,
                                   const PricePlan &plan, bool isUseMinMoney, qint16 payLevelType);

// A plan field's number as the plan table holds it: rounded to a whole number,
// halves to even (12.5 gives 12, 13.5 gives 14). False when the rounded value
// does not fit the width (or the number is not finite).
bool planWhole16(double value, qint16 *out);
bool planWhole32(double value, qint32 *out);

} // namespace RoomCharge
