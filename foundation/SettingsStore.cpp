#include "SettingsStore.h"

#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "JoinedTransaction.h"
#include "NewID.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

QString SettingsStore::Table::value(const QString &key, bool *ok) const
{
    if (ok)
        *ok = false;
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid() || !db.isOpen())
        return QString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select setupvalue from pSetup where setupname=?"));
    q.addBindValue(key);
    if (!q.exec())
        return QString();
    if (ok)
        *ok = true;
    return q.next() ? q.value(0).toString() : QString();
}

bool SettingsStore::Table::setValue(const QString &key, const QString &value)
{
    try {
        const qint64 changed = DbAccess::ExecuteSQL(QStringLiteral("update pSetup set setupvalue=? where setupname=?"),
                                                    {value, key});
        if (changed > 0)
            return true;
        DbAccess::ExecuteSQL(QStringLiteral("insert into pSetup (setupname, setupvalue) values (?, ?)"), {key, value});
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

QSqlQuery storeQuery(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError(-1, QStringLiteral("数据库没有打开"));
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        throw DbError(e.nativeErrorCode().toInt(), e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
    }
    return q;
}

} // namespace

QString SettingsStore::Table::bookkeeping(const QString &key) const
{
    QSqlQuery q = storeQuery(QStringLiteral("select setupvalue from pSetup where setupname=?"), {key});
    return q.next() ? q.value(0).toString() : QString();
}

void SettingsStore::Table::setBookkeeping(const QString &key, const QString &value)
{
    QSqlQuery q = storeQuery(QStringLiteral("update pSetup set setupvalue=? where setupname=?"), {value, key});
    if (q.numRowsAffected() > 0)
        return;
    storeQuery(QStringLiteral("insert into pSetup (setupname, setupvalue) values (?, ?)"), {key, value});
}

namespace SettingsStore {

namespace {
std::unique_ptr<Table> g_store;

// The counter part of a stored number of the same day, or 0 when it does not
// continue today's series.
qint64 lastCounter(const QString &last, const QString &day, const QString &separator)
{
    if (last.size() <= 8 || last.left(8) != day)
        return 0;
    QString digits;
    if (last.mid(8, separator.size()) == separator) {
        digits = last.mid(8 + separator.size());
    } else {
        // The separator changed: the counter is the trailing run of digits.
        int i = last.size();
        while (i > 8 && last.at(i - 1).isDigit())
            --i;
        digits = last.mid(i);
    }
    if (digits.isEmpty() || digits.size() > 18)
        return 0;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    return digits.toLongLong();
}
} // namespace

void InitSetup()
{
    if (!g_store)
        g_store = std::make_unique<Table>();
}

Table &Store()
{
    InitSetup();
    return *g_store;
}

QString GetSetupValue(const QString &key, bool *ok)
{
    return Store().value(key, ok);
}

bool SaveSetupValue(const QString &key, const QString &value)
{
    return Store().setValue(key, value);
}

QString GetNextNo(const QString &kind, const QString &separator)
{
    return GetNextNo(kind, separator, Clock::today());
}

QString GetNextNo(const QString &kind, const QString &separator, const QDate &today)
{
    try {
        const QString key = QStringLiteral("NextNo_") + kind;
        const QString day = today.toString(QStringLiteral("yyyyMMdd"));
        // Read and raise in one step; a caller's open transaction carries it.
        JoinedTransaction trans;
        bool ok = false;
        const QString last = GetSetupValue(key, &ok);
        if (!ok)
            throw DbError(-1, QStringLiteral("设置数据不能读取"));
        const qint64 n = lastCounter(last, day, separator) + 1;
        const QString number = day + separator + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        if (!SaveSetupValue(key, number))
            throw DbError(-1, QStringLiteral("设置数据不能写入"));
        trans.commit();
        return number;
    } catch (...) {
        return NewID::GetNewID();
    }
}

} // namespace SettingsStore
