#pragma once

#include "DbAccess.h"

#include <QDateTime>
#include <QString>

// Periods of the report and history windows.
namespace Period {

// The period codes a window's ShowMe takes; any other code counts as Today.
enum Preset { Today = 0, ThisWeek = 1, ThisMonth = 2 };

// A half-open interval: start included, end excluded.
struct Interval
{
    QDateTime start;
    QDateTime end;
    bool operator==(const Interval &o) const { return start == o.start && end == o.end; }
};

// The preset of code at now: today from 00:00 to tomorrow 00:00; the week
// from its Sunday 00:00 to the next Sunday 00:00; the month from its first
// day 00:00 to the first of the next month 00:00.
Interval preset(int code, const QDateTime &now);

// The time cut to the minute, seconds dropped: the one cut for what is kept
// to the minute (bills, counter sales, locks, the log) and for the pickers'
// start and end (seconds never reach a query).
QDateTime toMinute(const QDateTime &dt);

// The condition on a time column stored as "yyyy-MM-dd HH:mm:ss" text, the
// pickers cut to the minute. Start and end on the same minute give
// "(<column>=?)" with that minute and seconds 00: only the rows stamped at
// exactly that minute, as the period windows filter. Otherwise, and always
// with halfOpenOnly (a window that never uses the minute rule),
// "(<column>>=? and <column><?)", start included and end excluded.
struct Condition
{
    QString sql;
    DbAccess::Params params;
};
Condition condition(const QString &column, const QDateTime &start, const QDateTime &end, bool halfOpenOnly = false);

} // namespace Period
