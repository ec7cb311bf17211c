#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

// Rules the period report windows share that need no widget: the bill-state
// condition of the state list and the running guest count.
namespace PeriodRules {

// A where-clause piece with its bound values.
struct SqlCondition
{
    QString text;
    QVariantList params;
};

// The period condition of Period::condition on a column of stored
// date-times: with `equalityRule`, start and end on the same minute match
// only the rows stamped at exactly that minute (seconds 00); otherwise the
// start is included and the end excluded.
SqlCondition periodCondition(const QString &column, const QDateTime &start, const QDateTime &end,
                             bool equalityRule = true);

// Condition appended right behind a bill query's period condition, from the
// ticks of the three-item state list (paid, free, on account). All three or
// none ticked give nothing. The text starts with a blank and " And".
QString billStateCondition(bool paid, bool free, bool onAccount);

// The chart's two-item variant: both ticked give nothing, paid alone gives
// paid bills, anything else (free alone, or nothing ticked) free bills.
QString chartStateCondition(bool paid, bool free);

// The guest count of a bill list: each bill's number is added and the running
// sum rounded to a whole number at once (halves to even), so 1.5 + 2 gives 4.
class GuestTotal
{
public:
    void add(double guests);
    qint64 value() const { return m_sum; }
    void clear() { m_sum = 0; }

private:
    qint64 m_sum = 0;
};

} // namespace PeriodRules
