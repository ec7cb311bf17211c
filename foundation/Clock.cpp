/*
 * Answers the time from a test source when one is set, else the system clock; under a source
 * without its own sleeper, sleep() only adds to an offset that now() adds to the source's time.
 */
#include "Clock.h"

#include <QThread>

namespace Clock {

namespace {

std::function<QDateTime()> g_source;
std::function<void(int)> g_sleeper;
// How far sleeps have moved a test clock on.
qint64 g_sleptMs = 0;

} // namespace

QDateTime now()
{
    if (!g_source)
        return QDateTime::currentDateTime();
    return g_source().addMSecs(g_sleptMs);
}

QDate today()
{
    return now().date();
}

void sleep(int ms)
{
    if (ms <= 0)
        return;
    if (g_sleeper)
        g_sleeper(ms);
    else if (g_source)
        g_sleptMs += ms;
    else
        QThread::msleep(ulong(ms));
}

void set(const QDateTime &frozen)
{
    set(std::function<QDateTime()>([frozen] { return frozen; }), {});
}

void set(std::function<QDateTime()> source, std::function<void(int)> sleeper)
{
    g_source = std::move(source);
    g_sleeper = std::move(sleeper);
    // Each new source starts with no offset left over from the last one.
    g_sleptMs = 0;
}

void reset()
{
    set(std::function<QDateTime()>(), {});
}

} // namespace Clock
