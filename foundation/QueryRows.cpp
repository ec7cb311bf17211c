#include "QueryRows.h"

#include "Utils.h"

#include <QSqlError>

namespace ZRmdDbAccess {

namespace {

void showFailure(const QSqlError &error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    const QString db = error.databaseText().trimmed();
    ZRmdCommon::ShowUnexpectedError(ok ? number : 0, db.isEmpty() ? error.driverText().trimmed() : db,
                                    QStringLiteral("GetRecordSet"), QStringLiteral("ZRmdDbAccess"),
                                    ZRmdCommon::ErrorPlace::Module);
}

} // namespace

bool ForEachRow(const QString &sql, const Params &params, const std::function<void(const QSqlQuery &)> &row)
{
    QSqlDatabase db = DbConnection();
    if (!db.isValid() || !db.isOpen()) {
        showFailure(QSqlError(QStringLiteral("数据库没有打开"), QString(), QSqlError::ConnectionError));
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ran = query.prepare(sql);
    if (ran) {
        for (const QVariant &p : params)
            query.addBindValue(bindValue(p));
        ran = query.exec();
    }
    if (!ran) {
        showFailure(query.lastError());
        return false;
    }
    while (query.next())
        row(query);
    if (query.lastError().isValid()) {
        showFailure(query.lastError());
        return false;
    }
    query.finish();
    return true;
}

} // namespace ZRmdDbAccess
