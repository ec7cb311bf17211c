/*
 * Runs SQL on the program's connection, or on a given one, and turns each failure into a raised
 * DbError. Queries are read fully into memory and handed to RecordSetBuilder with column kinds
 * taken from SQLite's declared types. For the live connection these kinds are cached per query
 * text and dropped when DbConnection's generation moves or a schema statement runs. Write
 * statements and live reads each pass a counter that test hooks use to make the nth one fail. The
 * row helpers build statement text from table and column names and bind every value through '?'
 * marks.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "ErrorText.h"
#include "Failure.h"

#include "DbValues.h"
#include "RecordSet.h"
#include "Result.h"
#include "SafeFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace DbAccess {

namespace {

// Declared column types by query text; cleared when the connection or the
// schema changes.
QHash<QString, QVector<FieldKind>> g_kindCache;
// The DbConnection generation the cache was filled under; a different generation means a new
// connection and a stale cache.
quint64 g_kindGeneration = 0;

QVector<FieldKind> declaredKinds(const QSqlDatabase &db, const QString &sql, int columnCount)
{
    // A column the statement does not describe stays Unknown, as does every column when preparing
    // fails or there is no raw handle.
    QVector<FieldKind> kinds(columnCount, FieldKind::Unknown);
    if (sqlite3 *h = DbConnection::rawHandle(db)) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // A second statement is prepared only to read each column's declared type; it is never
        // stepped.
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
            const int n = qMin(columnCount, sqlite3_column_count(stmt));
            for (int i = 0; i < n; ++i) {
                const char *decl = sqlite3_column_decltype(stmt, i);
                kinds[i] = fieldKindFromDeclType(decl ? QString::fromUtf8(decl) : QString());
            }
        }
        // Also reached when preparing failed; finalizing a null statement does nothing in SQLite.
        sqlite3_finalize(stmt);
    }
    return kinds;
}

QVector<FieldKind> columnKinds(const QSqlDatabase &db, const QString &sql, int columnCount)
{
    if (g_kindGeneration != DbConnection::generation()) {
        g_kindCache.clear();
        g_kindGeneration = DbConnection::generation();
    }
    auto it = g_kindCache.constFind(sql);
    // A cached entry is used only when its width matches this result's column count; otherwise the
    // kinds are read again and replace it.
    if (it != g_kindCache.constEnd() && it.value().size() == columnCount)
        return it.value();
    const QVector<FieldKind> kinds = declaredKinds(db, sql, columnCount);
    g_kindCache.insert(sql, kinds);
    return kinds;
}

bool prepareAndExec(QSqlQuery &query, const QString &sql, const Params &params)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &p : params)
        query.addBindValue(DbValues::bindValue(p));
    return query.exec();
}

int g_failReadAt = 0;
int g_readCount = 0;

// Runs a query into memory; answers false with the error on failure. live:
// the one connection, whose reads the fault hook counts and whose column
// kinds are kept per query.
bool runQuery(const QSqlDatabase &db, bool live, const QString &sql, const Params &params, RecordSet &out,
              QSqlError &error)
{
    if (!db.isValid() || !db.isOpen()) {
        error = QSqlError(QStringLiteral("数据库没有打开"), QString(), QSqlError::ConnectionError);
        return false;
    }
    // Only live reads are counted, and the count rises before the check: after failReadAt(2) the
    // first read gets 1 and runs, and the second gets 2 and fails. With the hook at 0, no read
    // matches.
    if (live && ++g_readCount == g_failReadAt) {
        error = QSqlError(QString(), QStringLiteral("injected fault at read %1").arg(g_readCount),
                          QSqlError::StatementError, QString::number(DbError::FaultNumber));
        return false;
    }
    QSqlQuery query(db);
    // Forward-only, since the rows are walked once into memory.
    query.setForwardOnly(true);
    if (!prepareAndExec(query, sql, params)) {
        error = query.lastError();
        return false;
    }
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rec.fieldName(i);
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = query.value(i);
        rows.append(std::move(row));
    }
    // An error while stepping ends next() early; without this check the rows read so far would be
    // answered as the full result.
    if (query.lastError().isValid()) {
        error = query.lastError();
        return false;
    }
    query.finish();
    // Another connection's kinds are read fresh each time, so they never enter the live
    // connection's cache.
    out = RecordSetBuilder::make(names, live ? columnKinds(db, sql, n) : declaredKinds(db, sql, n), std::move(rows));
    return true;
}

bool runQuery(const QString &sql, const Params &params, RecordSet &out, QSqlError &error)
{
    return runQuery(DbConnection::DbConnection(), true, sql, params, out, error);
}

// A CREATE, ALTER or DROP at the start, after any blanks and in any case, may change declared
// types, so ExecuteSQL empties the kind cache for it.
bool isSchemaChange(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

int g_failWriteAt = 0;
int g_writeCount = 0;

// Only these four leading verbs count toward the write fault hook.
bool isWrite(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(insert|update|delete|replace)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

void forgetColumnKinds()
{
    g_kindCache.clear();
}

RecordSet query(const QString &sql, const Params &params)
{
    RecordSet rs;
    QSqlError error;
    if (!runQuery(sql, params, rs, error))
        throw DbError::failed(DbErrorText::sqlErrorNumber(error), DbErrorText::sqlErrorDescription(error),
                              QStringLiteral("GetRecordSet"));
    return rs;
}

RecordSet queryOn(const QSqlDatabase &db, const QString &sql, const Params &params)
{
    RecordSet rs;
    QSqlError error;
    if (!runQuery(db, false, sql, params, rs, error))
        throw DbError::failed(DbErrorText::sqlErrorNumber(error), DbErrorText::sqlErrorDescription(error),
                              QStringLiteral("GetRecordSet"));
    return rs;
}

QString queryValue(const QString &sql, const Params &params)
{
    RecordSet rs;
    QSqlError error;
    if (!runQuery(sql, params, rs, error))
        throw DbError::failed(DbErrorText::sqlErrorNumber(error), DbErrorText::sqlErrorDescription(error),
                              QStringLiteral("GetFirstValue"));
    // No row, or a result with no columns, answers the empty text rather than raising.
    if (rs.isEmpty() || rs.fieldCount() == 0)
        return QString();
    rs.moveFirst();
    return rs.text(0);
}

qint64 ExecuteSQL(const QString &sql, const Params &params)
{
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError::failed(-1, QStringLiteral("数据库没有打开"));
    // The cache is emptied before the statement runs, so even a failing schema statement clears
    // it.
    if (isSchemaChange(sql))
        g_kindCache.clear();
    // As with reads, the write count rises before the check, so failWriteAt(1) fails the very next
    // write statement; other statements do not count.
    if (isWrite(sql) && ++g_writeCount == g_failWriteAt)
        throw DbError::failed(DbError::FaultNumber, QStringLiteral("injected fault at write %1").arg(g_writeCount));
    QSqlQuery query(db);
    if (!prepareAndExec(query, sql, params))
        throw DbError::failed(DbErrorText::sqlErrorNumber(query.lastError()),
                              DbErrorText::sqlErrorDescription(query.lastError()));
    const int affected = query.numRowsAffected();
    query.finish();
    return affected < 0 ? 0 : affected;
}

qint64 UpdateTable(const QString &table, const QString &setClause, const QString &whereClause, const Params &params)
{
    // The clauses go in as given; only their '?' marks are bound from params.
    return ExecuteSQL(QStringLiteral("Update ") + table + QStringLiteral(" Set ") + setClause
                          + QStringLiteral(" where ") + whereClause,
                      params);
}

qint64 DeleteByKey(const QString &table, const QString &keyField, const QString &keyValue)
{
    return ExecuteSQL(QStringLiteral("delete From ") + table + QStringLiteral(" where ") + keyField
                          + QStringLiteral("=?"),
                      Params{keyValue});
}

namespace {

// The column list, the marks and the values of a row to insert.
void rowParts(const QString &table, const QVariantMap &values, QString &columns, QString &marks, Params &params)
{
    if (values.isEmpty())
        throw DbError::failed(-1, QStringLiteral("InsertRow: no values for ") + table);
    QStringList names;
    // A QVariantMap walks its keys in sorted order, so columns and values line up: {b:2, a:1}
    // gives the columns a,b and the params 1,2.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        names << it.key();
        params << it.value();
    }
    columns = names.join(QLatin1Char(','));
    marks = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace

void insertRow(const QString &table, const QVariantMap &values)
{
    QString columns, marks;
    Params params;
    rowParts(table, values, columns, marks, params);
    ExecuteSQL(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, columns, marks), params);
}

qint64 insertRowWhere(const QString &table, const QVariantMap &values, const QString &condition,
                      const Params &conditionParams)
{
    QString columns, marks;
    Params params;
    rowParts(table, values, columns, marks, params);
    // The row's values come first and the condition's after, matching the order of the marks in
    // the statement.
    params += conditionParams;
    // With values {a:1} this runs INSERT INTO t (a) SELECT ? WHERE condition; when the condition
    // is false the SELECT yields no row, nothing is inserted and 0 comes back.
    return ExecuteSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4").arg(table, columns, marks, condition),
                      params);
}

void WriteDataToDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                   const QString &fileName)
{
    const QString procedure = QStringLiteral("WriteDataToDB");
    // A fileName that DbConnection takes for the database file is refused before anything is read.
    if (DbConnection::isDatabaseFile(fileName))
        throw DbError::failed(-1, QStringLiteral("不能使用正在使用的数据库文件: ") + fileName, procedure);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError::failed(-1, file.errorString() + QStringLiteral(": ") + fileName, procedure);
    const QByteArray bytes = file.readAll();
    file.close();
    qint64 n = 0;
    try {
        n = ExecuteSQL(QStringLiteral("Update %1 Set %2=? where %3=?").arg(table, column, keyField),
                       Params{bytes, keyValue});
    } catch (const Failure::Raised &e) {
        // A failure from ExecuteSQL is raised again under this procedure's name, keeping its
        // number and description.
        throw DbError::failed(e.failure().number(), e.failure().description(), procedure);
    }
    // No row matched keyValue: the file was read but stored nowhere, and this is raised as a
    // missing record.
    if (n == 0)
        throw DbError::failed(-1, QStringLiteral("没有找到记录 %1").arg(keyValue), procedure);
}

void ReadDataDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                const QString &fileName)
{
    const QString procedure = QStringLiteral("ReadDataDB");
    RecordSet rs;
    QSqlError error;
    if (!runQuery(QStringLiteral("Select %1 from %2 where %3=?").arg(column, table, keyField), Params{keyValue}, rs,
                  error))
        throw DbError::failed(DbErrorText::sqlErrorNumber(error), DbErrorText::sqlErrorDescription(error), procedure);
    if (rs.isEmpty())
        throw DbError::failed(-1, QStringLiteral("没有找到记录 %1").arg(keyValue), procedure);
    const QVariant v = rs.value(0);
    // A NULL column writes an empty file.
    const QByteArray bytes = v.isNull() ? QByteArray() : v.toByteArray();
    // Checked after the read and before anything is written, so a fileName DbConnection takes for
    // the database file is never written.
    if (DbConnection::isDatabaseFile(fileName))
        throw DbError::failed(-1, QStringLiteral("不能使用正在使用的数据库文件: ") + fileName, procedure);
    // A scratch file of ours: a link under its name is replaced, not followed.
    const Result<void> written = SafeFile::write(fileName, bytes, SafeFile::AtLink::Replace);
    if (!written)
        throw DbError::failed(-1, written.failure().text() + QStringLiteral(": ") + fileName, procedure);
}

void failWriteAt(int n)
{
    // Setting a hook restarts the count, so n counts from this call.
    g_failWriteAt = n;
    g_writeCount = 0;
}

int writeCount()
{
    return g_writeCount;
}

void failReadAt(int n)
{
    g_failReadAt = n;
    g_readCount = 0;
}

int readCount()
{
    return g_readCount;
}

void countRead(const QString &procedure)
{
    // The same count and rule as runQuery's live reads, so a read made outside this module can be
    // the one failReadAt chooses.
    if (++g_readCount == g_failReadAt)
        throw DbError::failed(DbError::FaultNumber, QStringLiteral("injected fault at read %1").arg(g_readCount),
                              procedure);
}

} // namespace DbAccess
