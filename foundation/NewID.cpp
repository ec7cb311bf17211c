#include "NewID.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "JoinedTransaction.h"
#include "SettingsStore.h"

#include <QMap>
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
// Seconds before and after now that stay noted: more than any save takes
// between making a key and writing it, and a margin for the clocks of two
// computers.
constexpr int NotedSeconds = 120;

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
    if (!DbConnection::IsOpen())
        return firstFree(g_takenHere, from);
    const bool joined = DbConnection::InTransaction();
    try {
        JoinedTransaction trans;
        SettingsStore::Table &store = SettingsStore::Store();
        QMap<QString, Taken> noted = parseTaken(store.bookkeeping(SettingsStore::KeysTakenKey));
        const QString oldest = t.addSecs(-NotedSeconds).toString(StampFormat);
        const QString newest = t.addSecs(NotedSeconds).toString(StampFormat);
        for (auto it = noted.begin(); it != noted.end();)
            it = it.key() < oldest || it.key() > newest ? noted.erase(it) : std::next(it);
        const QString stamp = t.toString(StampFormat);
        const int counter = firstFree(noted.value(stamp) | g_takenHere, from);
        if (counter == 0)
            return 0;
        noted[stamp].set(size_t(counter));
        store.setBookkeeping(SettingsStore::KeysTakenKey, formatTaken(noted));
        trans.commit();
        return counter;
    } catch (const DbError &) {
        if (joined)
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

void ResetKeyCounter()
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
