#pragma once

// Header only, for the benchmarks.

#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <functional>

namespace TestSupport {

// A benchmark's runs in nanoseconds; the median (the upper middle of an even
// count), the fastest and the slowest in milliseconds.
class Timings
{
public:
    Timings() = default;
    explicit Timings(QVector<qint64> ns) : m_ns(std::move(ns)) { std::sort(m_ns.begin(), m_ns.end()); }
    void add(qint64 ns) { m_ns.insert(std::upper_bound(m_ns.begin(), m_ns.end(), ns), ns); }
    double medianMs() const { return m_ns.isEmpty() ? 0 : m_ns.at(m_ns.size() / 2) / 1e6; }
    double fastestMs() const { return m_ns.isEmpty() ? 0 : m_ns.first() / 1e6; }
    double slowestMs() const { return m_ns.isEmpty() ? 0 : m_ns.last() / 1e6; }

private:
    QVector<qint64> m_ns;
};

// body run `runs` times, each run timed.
inline Timings timeRuns(int runs, const std::function<void()> &body)
{
    Timings out;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        out.add(t.nsecsElapsed());
    }
    return out;
}

} // namespace TestSupport
