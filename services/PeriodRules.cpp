/*
 * Builds the time ranges and SQL filter pieces that report queries use. PeriodPreset turns a
 * preset index into a range of whole days that includes its start and excludes its end. MinuteText
 * and PeriodCondition turn a range into minute-precision text, passed as bound parameters. The two
 * state functions pick VoucherState filters from tick boxes, and GuestTotal keeps a running guest
 * count.
 */
#include "PeriodRules.h"

#include "Utils.h"

namespace PeriodRules {

Period PeriodPreset(int index, const QDateTime &now)
{
    const QDate today = now.date();
    QDate start = today;
    QDate end = today.addDays(1);
    // Index 1 is the week from GetWeekStart(now, 1) and index 2 is the calendar month; any other
    // index is today alone. For 15 March, index 2 gives 1 March 00:00 up to 1 April 00:00.
    if (index == 1) {
        start = ZRmdCommon::GetWeekStart(now, 1).date();
        end = start.addDays(7);
    } else if (index == 2) {
        start = QDate(today.year(), today.month(), 1);
        end = start.addMonths(1);
    }
    return {QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0))};
}

QString MinuteText(const QDateTime &t)
{
    // Seconds are always written as ":00", so 10:23:47 becomes "10:23:00" and both ends of a range
    // fall on whole minutes.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(":00");
}

SqlCondition PeriodCondition(const QString &column, const QDateTime &start, const QDateTime &end,
                             bool equalityRule)
{
    const QString s = MinuteText(start);
    const QString e = MinuteText(end);
    // With equalityRule, a range whose ends share a minute matches that minute exactly; the
    // general form would need x>=s and x<s, which no row meets.
    if (equalityRule && s == e)
        return {QStringLiteral("(%1=?)").arg(column), {s}};
    return {QStringLiteral("(%1>=? and %1<?)").arg(column), {s, e}};
}

QString BillStateCondition(bool paid, bool free, bool onAccount)
{
    // No box ticked and all three ticked both mean no filter.
    const int ticked = int(paid) + int(free) + int(onAccount);
    if (ticked == 0 || ticked == 3)
        return QString();
    if (ticked == 1)
        return paid ? QStringLiteral(" And VoucherState=0 ")
                    : free ? QStringLiteral(" And VoucherState=1 ") : QStringLiteral(" And VoucherState=2 ");
    // Two ticked: leave out the third.
    return !onAccount ? QStringLiteral(" And VoucherState<>2 ")
                      : !free ? QStringLiteral(" And VoucherState<>1 ") : QStringLiteral(" And VoucherState<>0 ");
}

QString ChartStateCondition(bool paid, bool free)
{
    if (paid && free)
        return QString();
    if (paid)
        return QStringLiteral(" And VoucherState=0 ");
    return QStringLiteral(" And VoucherState=1 ");
}

void GuestTotal::add(double guests)
{
    // The sum goes through CLng after every addition, not once at the end, so each step's
    // conversion carries into the next.
    m_sum = ZRmdCommon::CLng(double(m_sum) + guests);
}

} // namespace PeriodRules
