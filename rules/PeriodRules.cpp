/*
 * Turns the report windows' choices into SQL pieces and keeps a whole-number guest count. The
 * period condition wraps Period::condition, the two state functions map list ticks to VoucherState
 * tests, and GuestTotal rounds its sum after each add.
 */
#include "PeriodRules.h"

#include "Period.h"
#include "Utils.h"

namespace PeriodRules {

SqlCondition periodCondition(const QString &column, const QDateTime &start, const QDateTime &end, bool equalityRule)
{
    // Period::condition is given the negation of equalityRule, so the default of true passes
    // false.
    const Period::Condition c = Period::condition(column, start, end, !equalityRule);
    return {c.sql, c.params};
}

QString billStateCondition(bool paid, bool free, bool onAccount)
{
    // The number of ticks picks the case. For example, paid and free ticked gives 2, and since
    // onAccount is false the text excludes VoucherState 2.
    const int ticked = int(paid) + int(free) + int(onAccount);
    if (ticked == 0 || ticked == 3)
        return QString();
    if (ticked == 1)
        return paid ? QStringLiteral(" And VoucherState=0 ")
            : free  ? QStringLiteral(" And VoucherState=1 ")
                    : QStringLiteral(" And VoucherState=2 ");
    // Two ticked: leave out the third.
    return !onAccount ? QStringLiteral(" And VoucherState<>2 ")
        : !free       ? QStringLiteral(" And VoucherState<>1 ")
                      : QStringLiteral(" And VoucherState<>0 ");
}

QString chartStateCondition(bool paid, bool free)
{
    if (paid && free)
        return QString();
    if (paid)
        return QStringLiteral(" And VoucherState=0 ");
    return QStringLiteral(" And VoucherState=1 ");
}

void GuestTotal::add(double guests)
{
    // The running sum is rounded back to a whole number after every add, so fractions never build
    // up across bills.
    m_sum = Utils::cLng(double(m_sum) + guests);
}

} // namespace PeriodRules
