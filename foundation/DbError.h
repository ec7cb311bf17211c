#pragma once

#include <QString>
#include <stdexcept>

// Raised by ExecuteSQL / UpdateTable and the bound-value variants, and by
// the readers that show no box (query, queryValue, forEachRow, the binary
// columns), which name their procedure for the box a window shows
// (ErrorTrap::runRead, FailedReads).
class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &description, const QString &procedure = QString());
    // The number of the failures the data layer's test hooks inject
    // (DbAccess::failWriteAt, failReadAt); their text is kept as written.
    static constexpr int FaultNumber = 9999;
    int number() const { return m_number; }
    QString description() const { return m_description; }
    // The database module's procedure that raised it; empty for a statement.
    QString procedure() const { return m_procedure; }

private:
    int m_number;
    QString m_description;
    QString m_procedure;
};

// A save refused before it wrote anything: a stored figure it would change
// (a balance, points, a stock, a cost) does not read as a number
// (DbValues::readStoredMoney). Its description names the row and the field,
// for the box the window shows.
class DamagedFigure : public DbError
{
public:
    // row: who holds the figure ("会员 M1（张三）"); field: its caption ("储值").
    DamagedFigure(const QString &row, const QString &field);
};
