/*
 * Reads and writes pSetup rows through whichever database connection DbConnection gives at each
 * call, behind one lazily created Table that the free functions share.
 */
#include "SettingsStore.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "JoinedTransaction.h"
#include "NewID.h"

#include <QSqlQuery>
#include <memory>

QString SettingsStore::Table::value(const QString &key, bool *ok) const
{
    // ok stays false when there is no open connection or the query fails; it turns true once the
    // query runs, even when no row matches, which then reads "".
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
        // Update first; only when no row changed is a new row inserted, so a key keeps a single
        // row. An exception from either statement gives false.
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

namespace SettingsStore {

namespace {
std::unique_ptr<Table> g_store;
} // namespace

void InitSetup()
{
    // Created once; Store calls this too, so the free functions work before the first-start load
    // has run.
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

} // namespace SettingsStore
