/*
 * Builds the time spans of the report and history windows and turns a picked span into a bound SQL
 * condition on a time column. preset gives days, weeks or months as half-open intervals between
 * local midnights, and condition cuts both ends to the minute before comparing them.
 */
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
        const QDate sunday = Utils::GetWeekStart(now, 1).date();
        return {midnight(sunday), midnight(sunday.addDays(7))};
    }
    case ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {midnight(first), midnight(first.addMonths(1))};
    }
    // Today and every unknown code land here.
    default:
        return {midnight(today), midnight(today.addDays(1))};
    }
}

QDateTime toMinute(const QDateTime &dt)
{
    const QTime t = dt.time();
    return QDateTime(dt.date(), QTime(t.hour(), t.minute()));
}

Condition condition(const QString &column, const QDateTime &start, const QDateTime &end, bool halfOpenOnly)
{
    const QString s = toDbText(toMinute(start));
    const QString e = toDbText(toMinute(end));
    // Example: 09:30:15 to 09:30:50 both cut to 09:30, so the single-minute equality is used
    // unless halfOpenOnly asks for the range.
    if (s == e && !halfOpenOnly)
        return {QStringLiteral("(%1=?)").arg(column), {s}};
    return {QStringLiteral("(%1>=? and %1<?)").arg(column), {s, e}};
}

} // namespace Period
