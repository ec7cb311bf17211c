/*
 * Wraps a database failure or a damaged-figure failure in a Failure::Raised, which callers such as
 * DbConnection then throw.
 */
#include "DbError.h"

#include "Failure.h"

namespace DbError {

// The procedure stays empty for a statement's failure and names the procedure for a read's.
Failure::Raised failed(int number, const QString &description, const QString &procedure)
{
    return Failure::Raised(Failure::database(number, description, procedure));
}

Failure::Raised damagedFigure(const QString &row, const QString &field)
{
    return Failure::Raised(Failure::damagedFigure(row, field));
}

} // namespace DbError
