#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// Raised by ExecuteSQL / UpdateTable and the bound-value variants, and by
// the readers that show no box (Query, QueryValue, ForEachRow, the binary
// columns), which name their procedure for the box a window shows
// (ErrorTrap::showDbFailure).
class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &description, const QString &procedure = QString());
    // A service's own error over the read that failed under it: the window
    // shows the read's box first, then this one.
    DbError(int number, const QString &description, const DbError &failedRead);
    int number() const { return m_number; }
    QString description() const { return m_description; }
    // The database module's procedure that raised it; empty for a statement.
    QString procedure() const { return m_procedure; }
    // The read that failed under a service's error; null when none did.
    const DbError *failedRead() const { return m_failedRead.get(); }

private:
    int m_number;
    QString m_description;
    QString m_procedure;
    std::shared_ptr<const DbError> m_failedRead;
};
