#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Dated serial numbers: counter sales (kind "Out") and kitchen tickets
// ("Pr1".."Pr5"). A number is the day's "yyyyMMdd", the caller's separator
// and a counter of at least five digits, "00001" first each day. The last one
// given out per kind is kept in pSetup under "NextNo_" + kind; the numbers
// themselves land in a table, and the table has the last word, so a counter
// that was lost, damaged or set back never gives a number again.
namespace SerialNumbers {

// Where the numbers of a kind land: column `column` of `table`, each number
// behind `lead` ("H1_" on kitchen tickets). With `since` given (a time
// column), only rows of the day before and later are looked at, for a column
// without an index whose rows get their number when they are saved.
struct Place
{
    Place(const QString &table, const QString &column, const QString &lead = QString(),
          const QString &since = QString())
        : table(table), column(column), lead(lead), since(since)
    {}
    QString table;
    QString column;
    QString lead;
    QString since;
};

// The next number of a kind: one past both the counter and the highest
// number of that day found in places. Reads and raises the counter in one
// step, inside the caller's open transaction when there is one. A counter
// that cannot be read or written leaves the places to tell; DbError when a
// place cannot be read, or when nothing at all can be read.
QString GetNextNo(const QString &kind, const QString &separator, const QDate &day, const QList<Place> &places);
// The same for today.
QString GetNextNo(const QString &kind, const QString &separator, const QList<Place> &places);

// Makes sure a number GetNextNo gave (without its lead) is never given
// again although the rows it landed on were undone: a number that reached
// paper. Raises the counter to it unless the counter already stands at or
// past it; joins the caller's transaction. DbError when the counter cannot
// be written.
void keepGiven(const QString &kind, const QString &separator, const QString &number);

} // namespace SerialNumbers
