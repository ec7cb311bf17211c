#include "DbBackup.h"

#include "AppState.h"
#include "DbAccess.h"
#include "Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <sqlite3.h>

namespace ZRmdDBBackup {

namespace {

// Tables whose presence marks a database of this program.
const char *const kProgramTables[] = {"The", "Expense", "ExpenseDetail", "Operator", "SysPuissance", "pSetup"};

sqlite3 *liveHandle()
{
    QSqlDatabase db = ZRmdDbAccess::DbConnection();
    if (!db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

QString sqliteMessage(sqlite3 *db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// Copies the live database page by page into a new file at target.
QString copyLiveDatabase(const QString &target)
{
    sqlite3 *src = liveHandle();
    if (!src)
        return QStringLiteral("数据库没有打开");
    sqlite3 *dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteMessage(dst, rc);
        sqlite3_close(dst);
        return msg;
    }
    sqlite3_backup *backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) {
        const QString msg = sqliteMessage(dst, rc);
        sqlite3_close(dst);
        return msg;
    }
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    QString msg;
    if (rc != SQLITE_DONE)
        msg = sqliteMessage(dst, rc);
    // A backup file must stand alone: no WAL beside it.
    if (msg.isEmpty())
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(dst);
    return msg;
}

// Writes to a temporary name beside target, then renames over it, so target
// never holds a half-written copy.
QString backupTo(const QString &target)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    const QString temp = info.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(temp);
    const QString error = copyLiveDatabase(temp);
    if (!error.isEmpty()) {
        QFile::remove(temp);
        return error;
    }
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        return QStringLiteral("无法替换文件 %1").arg(QDir::toNativeSeparators(target));
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(target));
    }
    return QString();
}

QString databaseFile()
{
    return ZRmdDbAccess::DbConnection().databaseName();
}

} // namespace

QString AutoBackupFileName()
{
    return ZRmdMain::AppFile(QStringLiteral("DBBackup/")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"))
                             + QStringLiteral(".db"));
}

bool BackupDB(const QString &target)
{
    const QString file = target.isEmpty() ? AutoBackupFileName() : target;
    const QString error = backupTo(file);
    if (!error.isEmpty()) {
        Dialogs::critical(QStringLiteral("数据备份时出错！\n错误描述：") + error);
        return false;
    }
    return true;
}

QString CheckProgramDatabase(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(fileName));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        why = sqliteMessage(db, rc);
    } else {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            why = sqliteMessage(db, rc);
        } else {
            rc = sqlite3_step(stmt);
            const char *result = rc == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)) : nullptr;
            if (!result || qstrcmp(result, "ok") != 0)
                why = result ? QString::fromUtf8(result) : sqliteMessage(db, rc);
        }
        sqlite3_finalize(stmt);
        for (const char *table : kProgramTables) {
            if (!why.isEmpty())
                break;
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE",
                               -1, &q, nullptr);
            sqlite3_bind_text(q, 1, table, -1, SQLITE_STATIC);
            if (sqlite3_step(q) != SQLITE_ROW)
                why = QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(QString::fromLatin1(table));
            sqlite3_finalize(q);
        }
    }
    sqlite3_close(db);
    if (!why.isEmpty() && !why.startsWith(QStringLiteral("不是")))
        why = QStringLiteral("不是有效的数据库文件：") + why;
    return why;
}

bool RestoreDB(const QString &source)
{
    auto fail = [](const QString &why) {
        Dialogs::critical(QStringLiteral("数据恢复时出错！\n错误描述：") + why);
        return false;
    };
    const QString check = CheckProgramDatabase(source);
    if (!check.isEmpty())
        return fail(check);
    const QString live = databaseFile();
    if (live.isEmpty())
        return fail(QStringLiteral("数据库没有打开"));
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        return fail(QStringLiteral("不能用正在使用的数据库恢复自己"));

    // Keep what is replaced, then stage the new copy beside the live file.
    const QString keep = ZRmdMain::AppFile(QStringLiteral("DBBackup/restore-")
                                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                           + QStringLiteral(".db"));
    QString error = backupTo(keep);
    if (!error.isEmpty())
        return fail(error);
    const QString staged = live + QStringLiteral(".restore");
    QFile::remove(staged);
    if (!QFile::copy(source, staged)) {
        QFile::remove(staged);
        return fail(QStringLiteral("无法复制文件 %1").arg(QDir::toNativeSeparators(source)));
    }

    // Close so the WAL is folded in and no handle points at the old file.
    ZRmdDbAccess::CloseDB();
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    const QString old = live + QStringLiteral(".old");
    QFile::remove(old);
    bool swapped = QFile::rename(live, old) && QFile::rename(staged, live);
    if (!swapped) {
        if (!QFile::exists(live) && QFile::exists(old))
            QFile::rename(old, live);
        QFile::remove(staged);
        error = QStringLiteral("无法替换数据库文件");
    } else {
        QFile::remove(old);
    }
    const bool reopened = ZRmdDbAccess::OpenDB();
    if (!error.isEmpty())
        return fail(error);
    if (!reopened)
        return fail(QStringLiteral("恢复后无法打开数据库"));
    return true;
}

} // namespace ZRmdDBBackup
