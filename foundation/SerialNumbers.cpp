#include "SerialNumbers.h"

#include "Clock.h"
#include "DbAccess.h"
#include "DbError.h"
#include "JoinedTransaction.h"
#include "RecordSet.h"
#include "SettingsStore.h"

#include <algorithm>

namespace SerialNumbers {

namespace {

bool allDigits(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The counter part of a stored number of the same day, or 0 when it does not
// continue that day's series.
qint64 storedCounter(const QString &last, const QString &day, const QString &separator)
{
    if (last.size() <= 8 || last.left(8) != day)
        return 0;
    QString digits;
    if (last.mid(8, separator.size()) == separator) {
        digits = last.mid(8 + separator.size());
    } else {
        // The separator changed: the counter is the trailing run of digits.
        qsizetype i = last.size();
        while (i > 8 && last.at(i - 1).isDigit())
            --i;
        digits = last.mid(i);
    }
    if (digits.isEmpty() || digits.size() > 18 || !allDigits(digits))
        return 0;
    return digits.toLongLong();
}

// The highest counter of the day's numbers in a place. Only counters of five
// to seven digits count: a record key of the form yyyyMMdd-HHmmss plus two or
// three digits, left there by an older version when no number could be made,
// has eight or more.
qint64 highestInPlace(const Place &place, const QString &day, const QString &separator)
{
    const QString from = place.lead + day + separator;
    // Every text that starts with `from` sorts from `from` to just before this.
    QString to = from;
    to.back() = QChar(to.back().unicode() + 1);
    QString sql = QStringLiteral("select %2 from %1 where %2 >= ? and %2 < ?").arg(place.table, place.column);
    DbAccess::Params params{from, to};
    if (!place.since.isEmpty()) {
        sql += QStringLiteral(" and %1 >= ?").arg(place.since);
        params << toDbText(QDateTime(QDate::fromString(day, QStringLiteral("yyyyMMdd")).addDays(-1), QTime(0, 0)));
    }
    const RecordSet rows = DbAccess::query(sql, params);
    qint64 highest = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString number = rows.valueAt(r, 0).toString();
        if (!number.startsWith(from, Qt::CaseInsensitive))
            continue;
        const QString digits = number.mid(from.size());
        if (digits.size() >= 5 && digits.size() <= 7 && allDigits(digits))
            highest = std::max(highest, digits.toLongLong());
    }
    return highest;
}

} // namespace

QString GetNextNo(const QString &kind, const QString &separator, const QList<Place> &places)
{
    return GetNextNo(kind, separator, Clock::today(), places);
}

QString GetNextNo(const QString &kind, const QString &separator, const QDate &day, const QList<Place> &places)
{
    const QString key = QStringLiteral("NextNo_") + kind;
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));
    // Read and raise in one step; a caller's open transaction carries it.
    JoinedTransaction trans;
    bool counterRead = false;
    const QString last = SettingsStore::GetSetupValue(key, &counterRead);
    if (!counterRead && places.isEmpty())
        throw DbError::failed(-1, QStringLiteral("编号的计数（%1）不能读取").arg(key));
    qint64 n = counterRead ? storedCounter(last, dayText, separator) : 0;
    for (const Place &place : places)
        n = std::max(n, highestInPlace(place, dayText, separator));
    const QString number = dayText + separator + QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0'));
    // A counter that cannot be written costs nothing: the next number passes
    // over this one where it landed.
    SettingsStore::SaveSetupValue(key, number);
    trans.commit();
    return number;
}

void keepGiven(const QString &kind, const QString &separator, const QString &number)
{
    const QString day = number.left(8);
    const qint64 n = storedCounter(number, day, separator);
    if (n == 0)
        return;
    const QString key = QStringLiteral("NextNo_") + kind;
    JoinedTransaction trans;
    bool counterRead = false;
    const QString last = SettingsStore::GetSetupValue(key, &counterRead);
    // A counter of a later day has left this number's day behind for good.
    const bool past = counterRead && last.size() > 8 && allDigits(last.left(8))
        && (last.left(8) > day || (last.left(8) == day && storedCounter(last, day, separator) >= n));
    if (past)
        return;
    if (!SettingsStore::SaveSetupValue(key, number))
        throw DbError::failed(-1, QStringLiteral("编号的计数（%1）不能保存").arg(key));
    trans.commit();
}

} // namespace SerialNumbers
