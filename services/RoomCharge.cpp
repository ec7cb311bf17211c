#include "RoomCharge.h"

#include <cmath>
#include <limits>

namespace RoomCharge {

namespace {

constexpr qint64 SecsPerDay = 86400;
constexpr qint64 SecsPerHour = 3600;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Times are wall-clock date-times without a zone (as stored in the database),
// so they are counted as plain seconds of a day count: no daylight-saving jump
// may change the length of a stay. Milliseconds play no part.
bool toSecs(const QDateTime &dt, qint64 *out)
{
    if (!dt.isValid())
        return false;
    *out = dt.date().toJulianDay() * SecsPerDay + dt.time().msecsSinceStartOfDay() / 1000;
    return true;
}

qint64 minuteMarks(qint64 fromSecs, qint64 toSecs)
{
    return floorDiv(toSecs, 60) - floorDiv(fromSecs, 60);
}

int hourOf(qint64 secs)
{
    return int(floorMod(secs, SecsPerDay) / SecsPerHour);
}

int sectionOfHour(int hour, const PricePlan &plan)
{
    for (int r = 0; r < 4; ++r) {
        const PriceSlot &slot = plan.slot[size_t(r)];
        if (slot.start <= hour && hour < slot.end)
            return r;
    }
    return PricePlan::NoSlot;
}

bool fitsRaw(__int128 v, qint64 *out)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return false;
    *out = qint64(v);
    return true;
}

// price / 60 x minutes as money, rounded halves to even. Worked on whole
// numbers: the exact value is a multiple of 1/3 ten-thousandth, never a half,
// so this equals rounding the floating product.
bool priceForMinutes(qint64 pricePerHour, qint64 minutes, qint64 *raw)
{
    const __int128 num = __int128(pricePerHour) * minutes * Money::Scale;
    __int128 q = num / 60;
    const __int128 r = num % 60;
    if (r != 0) {
        const __int128 twice = 2 * (r < 0 ? -r : r);
        if (twice > 60 || (twice == 60 && q % 2 != 0))
            q += num < 0 ? -1 : 1;
    }
    return fitsRaw(q, raw);
}

// The time charge on plain seconds; the caller guarantees valid times.
bool timeMoney(qint64 start, qint64 end, qint16 unit, qint16 notOne, qint16 privilegeTime, const PricePlan &plan,
               qint64 *result)
{
    *result = 0;
    if (end <= start)
        return true; // nothing to charge (an end before the start is no stay)

    // Price of one whole unit per plan row; a unit below one minute has no
    // length and so no price.
    qint64 unitPrice[5] = {0, 0, 0, 0, 0};
    if (unit >= 1) {
        for (int r = 0; r <= PricePlan::NoSlot; ++r)
            if (!priceForMinutes(plan.row(r).price, unit, &unitPrice[r]))
                return false;
    }

    __int128 total = 0;
    qint64 t = start;
    int s = sectionOfHour(hourOf(start), plan);

    if (unit >= 1) {
        // Units counted from the opening moment; each priced at the slot its
        // beginning falls in. Runs of units beginning in the same slot are
        // added at once, which gives exactly the unit-by-unit sum.
        const qint64 unitSecs = qint64(unit) * 60;
        qint64 remaining = (end - start) / unitSecs;
        while (remaining > 0) {
            const int hour = hourOf(t);
            s = sectionOfHour(hour, plan);
            int sameHours = 1;
            while (sameHours < 24 && sectionOfHour((hour + sameHours) % 24, plan) == s)
                ++sameHours;
            qint64 count = remaining;
            if (sameHours < 24) {
                const qint64 boundary = t - floorMod(t, SecsPerHour) + sameHours * SecsPerHour;
                count = qMin(remaining, (boundary - t + unitSecs - 1) / unitSecs);
            }
            total += __int128(count) * unitPrice[s];
            t += count * unitSecs;
            remaining -= count;
        }
    }

    if (t == end)
        return fitsRaw(total, result);

    // A last stretch shorter than one unit (possibly only seconds).
    const qint64 rest = minuteMarks(t, end);
    switch (notOne) {
    case LastPartFree:
        if (total > 0)
            return fitsRaw(total, result);
        // Nothing accumulated: one hour's price of the last unit's slot.
        return fitsRaw(__int128(plan.row(s).price) * Money::Scale, result);
    case LastPartAsUnit:
        if (rest > privilegeTime)
            total += unitPrice[sectionOfHour(hourOf(t), plan)];
        return fitsRaw(total, result);
    default: {
        qint64 part = 0;
        if (!priceForMinutes(plan.row(sectionOfHour(hourOf(t), plan)).price, rest, &part))
            return false;
        return fitsRaw(total + part, result);
    }
    }
}

} // namespace

const PriceSlot &PricePlan::row(int r) const
{
    static const PriceSlot none;
    if (r < 0 || r >= NoSlot)
        return none;
    return slot[size_t(r)];
}

qint64 minutesBetween(const QDateTime &a, const QDateTime &b)
{
    qint64 sa = 0, sb = 0;
    if (!toSecs(a, &sa) || !toSecs(b, &sb))
        return 0;
    return minuteMarks(sa, sb);
}

int GetTimeSection(const QDateTime &moment, const PricePlan &plan)
{
    return sectionOfHour(moment.time().hour(), plan);
}

Money GetTimeMoney(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne, qint16 privilegeTime,
                   const PricePlan &plan, bool *ok)
{
    qint64 s = 0, e = 0, raw = 0;
    const bool good = toSecs(start, &s) && toSecs(end, &e) && timeMoney(s, e, unit, notOne, privilegeTime, plan, &raw);
    if (ok)
        *ok = good;
    return good ? Money::fromRaw(raw) : Money();
}

std::optional<StayCharge> stayCharge(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne,
                                     qint16 privilegeTime, qint32 afterTime, Money oldMoney, const PricePlan &plan,
                                     bool isUseMinMoney, qint16 payLevelType)
{
    qint64 s = 0, e = 0;
    if (!toSecs(start, &s) || !toSecs(end, &e))
        return std::nullopt;

    const qint64 m = minuteMarks(s, e);
    // Within the free start (or no stay at all) only the carried charge is due;
    // past it the whole stay counts from the opening moment.
    if (e < s || m <= afterTime)
        return StayCharge{oldMoney, Money()};

    const PriceSlot &opening = plan.row(sectionOfHour(hourOf(s), plan));

    if (payLevelType == ByTime) {
        qint64 time = 0;
        if (!timeMoney(s, e, unit, notOne, privilegeTime, plan, &time))
            return std::nullopt;
        qint64 raw = 0;
        if (!fitsRaw(__int128(time) + oldMoney.raw(), &raw))
            return std::nullopt;
        // A slot whose minimum is 0 has none: returned goods do not turn
        // into a room charge.
        const bool minimum = isUseMinMoney && opening.minMoney > 0;
        return StayCharge{Money::fromRaw(raw), Money::fromYuan(minimum ? opening.minMoney : 0)};
    }

    // Buy-out (mode 0 and every value but 1): the opening slot's block, then by time.
    __int128 f = __int128(opening.minMoneyA) * Money::Scale;
    if (opening.pricea > 0) {
        const qint64 excess = m - qint64(opening.pricea) * 60;
        if (excess > 0) {
            qint64 time = 0;
            if (!timeMoney(s + qint64(opening.pricea) * SecsPerHour, e, unit, notOne, privilegeTime, plan, &time))
                return std::nullopt;
            f += time;
        }
    }
    qint64 raw = 0;
    if (!fitsRaw(f + oldMoney.raw(), &raw))
        return std::nullopt;
    return StayCharge{Money::fromRaw(raw), Money()};
}

std::optional<Money> withMinimum(const StayCharge &stay, Money wareMoney)
{
    __int128 r = stay.stay.raw();
    // Goods and room charge together make at least the minimum: the carried
    // charge counts towards it like the time.
    if (stay.minimum.raw() > 0 && wareMoney.raw() + r < stay.minimum.raw())
        r = __int128(stay.minimum.raw()) - wareMoney.raw();
    qint64 raw = 0;
    if (!fitsRaw(r, &raw))
        return std::nullopt;
    return Money::fromRaw(raw);
}

std::optional<Money> GetHouseMoney(const QDateTime &start, const QDateTime &end, qint16 unit, qint16 notOne,
                                   qint16 privilegeTime, qint32 afterTime, Money oldMoney, Money wareMoney,
                                   const PricePlan &plan, bool isUseMinMoney, qint16 payLevelType)
{
    const std::optional<StayCharge> stay = stayCharge(start, end, unit, notOne, privilegeTime, afterTime, oldMoney,
                                                      plan, isUseMinMoney, payLevelType);
    if (!stay)
        return std::nullopt;
    return withMinimum(*stay, wareMoney);
}

namespace {

bool roundHalfEven(double value, double lo, double hi, double *out)
{
    if (!std::isfinite(value))
        return false;
    double whole = std::floor(value);
    const double diff = value - whole;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    if (whole < lo || whole > hi)
        return false;
    *out = whole;
    return true;
}

} // namespace

bool planWhole16(double value, qint16 *out)
{
    double w = 0;
    if (!roundHalfEven(value, -32768.0, 32767.0, &w))
        return false;
    *out = qint16(w);
    return true;
}

bool planWhole32(double value, qint32 *out)
{
    double w = 0;
    if (!roundHalfEven(value, -2147483648.0, 2147483647.0, &w))
        return false;
    *out = qint32(w);
    return true;
}

} // namespace RoomCharge
