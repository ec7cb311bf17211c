/*
 * Streams the rows of one prepared, bound query to a callback on the current connection. Any
 * failure raises DbError under the procedure name GetRecordSet. fail takes the native error number
 * when it reads as an integer, else 0, and takes the database's text, falling back to the driver's
 * text when that is blank.
 */
#include "QueryRows.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbValues.h"

#include <QSqlError>

namespace QueryRows {
using namespace DbAccess;

namespace {

const QString Procedure = QStringLiteral("GetRecordSet");

[[noreturn]] void fail(const QSqlError &error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    const QString db = error.databaseText().trimmed();
    throw DbError::failed(ok ? number : 0, db.isEmpty() ? error.driverText().trimmed() : db, Procedure);
}

} // namespace

void forEachRow(const QString &sql, const Params &params, const std::function<void(const QSqlQuery &)> &row)
{
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid() || !db.isOpen())
        fail(QSqlError(QStringLiteral("数据库没有打开"), QString(), QSqlError::ConnectionError));
    countRead(Procedure);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ran = query.prepare(sql);
    if (ran) {
        for (const QVariant &p : params)
            query.addBindValue(DbValues::bindValue(p));
        ran = query.exec();
    }
    if (!ran)
        fail(query.lastError());
    while (query.next())
        row(query);
    // Checked after stepping because next() returning false can also mean an error part-way
    // through, not only the end of the rows.
    if (query.lastError().isValid())
        fail(query.lastError());
    query.finish();
}

} // namespace QueryRows
