#pragma once

// The data layer's one header: statements here, and the parts they work
// with, so a caller includes this alone.
#include "RecordSet.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSqlDatabase;

// Common database library: queries and statements on the one connection.
// Values from input reach SQL only through the Params ('?' placeholders).
namespace DbAccess {

using Params = QVariantList;

// Forgets the declared column types remembered per query, as a schema change
// through ExecuteSQL does; for schema changes made on another connection.
// A new or reopened connection forgets them by itself.
void forgetColumnKinds();

// Runs a query; shows no box: a failure raises DbError naming GetRecordSet
// (the procedure the read's box names), for the window to show
// (ErrorTrap::runRead). The reader of the data layer.
RecordSet query(const QString &sql, const Params &params = {});
// The same reader on another open connection (a database about to be
// restored, read as the program reads its own); the fault hook leaves it
// alone and the column kinds are not kept.
RecordSet queryOn(const QSqlDatabase &db, const QString &sql, const Params &params = {});
// First field of the first row as text, or "" when there is none; a failure
// raises DbError naming GetFirstValue.
QString queryValue(const QString &sql, const Params &params = {});

// Runs a statement; answers the rows affected; raises DbError on failure.
qint64 ExecuteSQL(const QString &sql, const Params &params = {});
// "Update table Set setClause where whereClause"; raises DbError.
qint64 UpdateTable(const QString &table, const QString &setClause, const QString &whereClause,
                   const Params &params = {});
// Deletes the rows whose key column holds keyValue (bound) and answers how
// many went: 0 when none matched. Raises DbError when the statement fails,
// so a failure is never read as "nothing to delete"; shows no box.
qint64 DeleteByKey(const QString &table, const QString &keyField, const QString &keyValue);
// Inserts one row from column/value pairs (bound); raises DbError.
void insertRow(const QString &table, const QVariantMap &values);
// The same row written only while condition (SQL with its own '?' marks,
// bound from conditionParams) holds, in one statement; answers 1 when
// written, 0 when the condition did not hold. Raises DbError.
qint64 insertRowWhere(const QString &table, const QVariantMap &values, const QString &condition,
                      const Params &conditionParams = {});

// Binary column to and from a file, on the row where keyField = keyValue.
// Raise DbError naming WriteDataToDB or ReadDataDB (a missing row, a file
// that cannot be read or written, the live database file).
void WriteDataToDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                   const QString &fileName);
void ReadDataDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                const QString &fileName);

// Test hook: the nth write statement from now on (INSERT, UPDATE, DELETE or
// REPLACE through ExecuteSQL and everything built on it; 1 the next one)
// raises DbError(DbError::FaultNumber) instead of running. 0 turns it off.
void failWriteAt(int n);
// Write statements run (or failed) since the last failWriteAt.
int writeCount();
// The same for queries read through query, queryValue, forEachRow
// and ReadDataDB: the nth fails as a broken query does.
void failReadAt(int n);
int readCount();
// Counts a read made outside this module (forEachRow); raises the injected
// fault as DbError when it is the read failReadAt chose.
void countRead(const QString &procedure);

} // namespace DbAccess
