#include "NewID.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Failure.h"
#include "JoinedTransaction.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <bitset>

// Record keys are the second and a counter. Another copy of the program on
// the same database makes keys of the same form, so every key taken is noted
// in the database for a while and a key another copy took in the same second
// is passed over. Noting it and choosing the next free counter happen under
// the write lock, so two copies never choose the same one.

namespace {

constexpr int Counters = 100;
using Taken = std::bitset<Counters + 1>; // 1..100

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss");
// How long a note stays after its second has passed on this station's clock.
// The clocks of the venue's computers may be apart (no time sync, a wrong
// time zone): a station whose clock is behind ours meets our second later,
// and until then the note must be there. A note in our future belongs to a
// station whose clock is ahead and is never dropped here.
constexpr int NotedSeconds = 24 * 3600;

// The counter of this run and the counters taken in the second of its last
// key, so that a run never repeats a key even where nothing can be noted.
int g_counter = 0;
qint64 g_second = -1;
Taken g_takenHere;

// "20240506-070809=1,2,3;20240506-070810=1": the counters taken per second.
QMap<QString, Taken> parseTaken(const QString &text)
{
    QMap<QString, Taken> out;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq != StampFormat.size())
            continue;
        Taken &taken = out[entry.left(eq)];
        for (const QString &n : entry.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int c = n.toInt(&ok);
            if (ok && c >= 1 && c <= Counters)
                taken.set(size_t(c));
        }
    }
    return out;
}

QString formatTaken(const QMap<QString, Taken> &taken)
{
    QStringList entries;
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it) {
        QStringList counters;
        for (int c = 1; c <= Counters; ++c)
            if (it.value().test(size_t(c)))
                counters << QString::number(c);
        entries << it.key() + QLatin1Char('=') + counters.join(QLatin1Char(','));
    }
    return entries.join(QLatin1Char(';'));
}

// The notes live in pSetup beside the settings, read and written here past
// the write-fault hook, so that the writes a save counts stay the save's own.
// Raise DbError.
QSqlQuery noteQuery(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError::failed(-1, QStringLiteral("数据库没有打开"));
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        throw DbError::failed(e.nativeErrorCode().toInt(),
                              e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
    }
    return q;
}

// The notes of the seconds of one hour on one row, "NewIDUsed 2024050607",
// so that a key reads and writes the notes of its own hour only.
QString notesRow(const QDateTime &t)
{
    return NewID::KeysTakenKey + QLatin1Char(' ') + t.toString(QStringLiteral("yyyyMMddHH"));
}

QString readNotes(const QString &row)
{
    QSqlQuery q = noteQuery(QStringLiteral("select setupvalue from pSetup where setupname=?"), {row});
    return q.next() ? q.value(0).toString() : QString();
}

void writeNotes(const QString &row, const QString &text)
{
    QSqlQuery q = noteQuery(QStringLiteral("update pSetup set setupvalue=? where setupname=?"), {text, row});
    if (q.numRowsAffected() > 0)
        return;
    noteQuery(QStringLiteral("insert into pSetup (setupname, setupvalue) values (?, ?)"), {row, text});
}

// Drops the rows of the hours that lie more than NotedSeconds in the past of
// `t`; rows of later hours stay, those in the future of `t` too.
void dropOldNotes(const QDateTime &t)
{
    noteQuery(QStringLiteral("delete from pSetup where setupname >= ? and setupname < ?"),
              {NewID::KeysTakenKey + QLatin1Char(' '), notesRow(t.addSecs(-NotedSeconds))});
}

// The first counter from `from` on, wrapping after 100, that is not taken;
// 0 when all are.
int firstFree(const Taken &taken, int from)
{
    for (int i = 0; i < Counters; ++i) {
        const int c = (from - 1 + i) % Counters + 1;
        if (!taken.test(size_t(c)))
            return c;
    }
    return 0;
}

// Takes the first counter of the second at `t` from `from` on that neither
// this run nor another copy has taken, and notes it in the database. Inside
// the caller's transaction the note is part of it and a failure raises
// DbError as any write of the save would; on its own, a database that cannot
// note it (another copy holding it too long, a read-only file) leaves this
// run's own check.
int takeCounter(const QDateTime &t, int from)
{
    if (!DbConnection::isOpen())
        return firstFree(g_takenHere, from);
    const bool joined = DbConnection::inTransaction();
    try {
        JoinedTransaction trans;
        dropOldNotes(t);
        const QString row = notesRow(t);
        QMap<QString, Taken> noted = parseTaken(readNotes(row));
        const QString stamp = t.toString(StampFormat);
        const int counter = firstFree(noted.value(stamp) | g_takenHere, from);
        if (counter == 0)
            return 0;
        noted[stamp].set(size_t(counter));
        writeNotes(row, formatTaken(noted));
        trans.commit();
        return counter;
    } catch (const Failure::Raised &e) {
        if (joined || !DbError::isDatabase(e))
            throw;
        return firstFree(g_takenHere, from);
    }
}

} // namespace

namespace NewID {

QString GetNewID()
{
    g_counter = g_counter >= Counters ? 1 : g_counter + 1;
    for (;;) {
        const QDateTime t = Clock::now();
        const qint64 second = t.toSecsSinceEpoch();
        if (second != g_second) {
            g_second = second;
            g_takenHere.reset();
        }
        const int counter = takeCounter(t, g_counter);
        if (counter > 0) {
            g_counter = counter;
            g_takenHere.set(size_t(counter));
            return t.toString(StampFormat) + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0'));
        }
        // All hundred keys of this second are taken: wait for the next one.
        Clock::sleep(qMax(1, 1000 - t.time().msec()));
    }
}

void resetKeyCounter()
{
    g_counter = 0;
    g_second = -1;
    g_takenHere.reset();
}

// A list item's key is the record key behind a one-letter prefix.
QString GetKeyID(const QString &listKey)
{
    return listKey.mid(1);
}

} // namespace NewID
