#include "Period.h"

#include "Utils.h"

namespace Period {

namespace {

QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

Interval preset(int code, const QDateTime &now)
{
    const QDate today = now.date();
    switch (code) {
    case ThisWeek: {
        const QDate sunday = ZRmdCommon::GetWeekStart(now, 1).date();
        return {midnight(sunday), midnight(sunday.addDays(7))};
    }
    case ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {midnight(first), midnight(first.addMonths(1))};
    }
    default:
        return {midnight(today), midnight(today.addDays(1))};
    }
}

QDateTime toMinute(const QDateTime &dt)
{
    const QTime t = dt.time();
    return QDateTime(dt.date(), QTime(t.hour(), t.minute()));
}

Interval queryInterval(const QDateTime &start, const QDateTime &end, bool halfOpenOnly)
{
    const QDateTime s = toMinute(start);
    const QDateTime e = toMinute(end);
    if (s == e && !halfOpenOnly)
        return {s, s.addSecs(60)};
    return {s, e};
}

Condition condition(const QString &column, const QDateTime &start, const QDateTime &end, bool halfOpenOnly)
{
    const Interval i = queryInterval(start, end, halfOpenOnly);
    return {QStringLiteral("(%1 >= ? and %1 < ?)").arg(column), {toDbText(i.start), toDbText(i.end)}};
}

} // namespace Period
