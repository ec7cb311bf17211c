#pragma once

#include "Failure.h"

#include <QString>

// The database's failures as they are raised: by ExecuteSQL / UpdateTable
// and the bound-value variants, and by the readers that show no box (query,
// queryValue, forEachRow, the binary columns), which name their procedure
// for the box a window shows (ErrorTrap::runRead, NotedFailures). Each is a
// Failure::Raised whose failure comes from Failure::Source::Database.
namespace DbError {

// The number of the failures the data layer's test hooks inject
// (DbAccess::failWriteAt, failReadAt); their text is kept as written.
constexpr int FaultNumber = 9999;

// A statement's failure, or a read's when procedure names the database
// module's procedure that raised it.
Failure::Raised failed(int number, const QString &description, const QString &procedure = QString());

// A save refused before it wrote anything: a stored figure it would change
// does not read as a number (DbValues::readStoredMoney); the warning names
// the row ("会员 M1（张三）") and the field ("储值").
Failure::Raised damagedFigure(const QString &row, const QString &field);

// Whether a caught failure is the database's (a statement, a read, a
// damaged figure), for a catch that handles only those.
inline bool isDatabase(const Failure::Raised &raised)
{
    return raised.failure().source() == Failure::Source::Database;
}

// Whether a statement failed on a key or unique value its table already
// holds (the engine's primary-key and unique constraints).
inline bool isKeyTaken(const Failure &failure)
{
    return failure.source() == Failure::Source::Database && (failure.number() == 1555 || failure.number() == 2067);
}

} // namespace DbError
