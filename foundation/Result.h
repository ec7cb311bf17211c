#pragma once

#include <QString>

// How an operation that may fail ended: done, or not and why. The layers
// below the windows hand it back and show nothing; the window tells the
// reason in its own words.
class [[nodiscard]] Result
{
public:
    static Result done() { return Result(true, QString()); }
    static Result failed(const QString &reason) { return Result(false, reason); }

    explicit operator bool() const { return m_done; }
    // Why it failed; empty when it was done (or no reason is known).
    QString reason() const { return m_reason; }

private:
    Result(bool done, const QString &reason) : m_done(done), m_reason(reason) {}
    bool m_done;
    QString m_reason;
};
