#pragma once

#include "DbAccess.h"

#include <QSqlQuery>
#include <functional>

namespace QueryRows {

// Runs a query forward-only and hands each row to `row` as it is stepped,
// holding no rows in memory: the reader of lists filled from many rows, which
// take the values by column number. Shows no box: a failure raises DbError
// naming GetRecordSet, for the window to show (ErrorTrap::runRead); rows
// already handed on stay handed on.
void forEachRow(const QString &sql, const DbAccess::Params &params, const std::function<void(const QSqlQuery &)> &row);

} // namespace QueryRows
