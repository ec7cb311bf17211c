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

// How long a backup waits for a lock another program holds.
constexpr int BusyWaitMs = 10000;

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

// Copies the database behind src page by page into a new file at target.
// SQLite reads one consistent state (its WAL included), whatever other
// connections write meanwhile.
QString copyDatabase(sqlite3 *src, const QString &target)
{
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
    // A lock held elsewhere is waited for, but not for ever.
    const int waitStepMs = 50;
    int waited = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= BusyWaitMs)
                break;
            sqlite3_sleep(waitStepMs);
            waited += waitStepMs;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    QString msg;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        msg = QStringLiteral("数据库正被其他程序锁定，请稍候再试");
    else if (rc != SQLITE_DONE)
        msg = sqliteMessage(dst, rc);
    // A backup file must stand alone: no WAL beside it.
    if (msg.isEmpty())
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(dst);
    return msg;
}

// Copies a database file (and its WAL, when one lies beside it) to target.
QString copyDatabaseFile(const QString &source, const QString &target)
{
    sqlite3 *src = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    QString msg = rc == SQLITE_OK ? copyDatabase(src, target) : sqliteMessage(src, rc);
    sqlite3_close(src);
    return msg;
}

// Read through a connection of its own: it sees the last commit, never the
// program's own transaction still open (which would also lock the copy out).
QString copyLiveDatabase(const QString &target)
{
    if (!liveHandle())
        return QStringLiteral("数据库没有打开");
    return copyDatabaseFile(ZRmdDbAccess::DbConnection().databaseName(), target);
}

// Writes to a temporary name beside target, then renames over it, so target
// never holds a half-written copy. makeFolder: create target's folder when
// missing (the program's own DBBackup); a folder the user chose must exist.
QString backupTo(const QString &target, bool makeFolder)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (makeFolder) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
    } else if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(folder));
    }
    if (info.isDir())
        return QStringLiteral("%1 是一个文件夹").arg(QDir::toNativeSeparators(target));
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

// Whether path names the live database file itself (or one of its companions).
bool isLiveFile(const QString &path)
{
    const QString live = databaseFile();
    if (live.isEmpty())
        return false;
    const QString liveAbs = QFileInfo(live).canonicalFilePath().isEmpty() ? QFileInfo(live).absoluteFilePath()
                                                                            : QFileInfo(live).canonicalFilePath();
    QFileInfo info(path);
    QString abs = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (!info.exists()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            abs = QDir(folder).filePath(info.fileName());
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (abs == liveAbs + QLatin1String(suffix))
            return true;
    }
    return false;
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
    // Renaming a copy over the open database would cut it off from its WAL.
    const QString error = isLiveFile(file) ? QStringLiteral("不能备份到正在使用的数据库文件")
                                           : backupTo(file, target.isEmpty());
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
    if (isLiveFile(source))
        return fail(QStringLiteral("不能用正在使用的数据库恢复自己"));

    // Keep what is replaced, then stage the new copy beside the live file.
    const QString keep = ZRmdMain::AppFile(QStringLiteral("DBBackup/restore-")
                                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                           + QStringLiteral(".db"));
    QString error = backupTo(keep, true);
    if (!error.isEmpty())
        return fail(error);
    const QString staged = live + QStringLiteral(".restore");
    QFile::remove(staged);
    error = copyDatabaseFile(source, staged);
    if (!error.isEmpty()) {
        QFile::remove(staged);
        return fail(error);
    }

    // Fold the WAL in and close, so no handle or WAL page belongs to the old
    // file; the connection keeps its settings and opens the new file after.
    if (sqlite3 *h = liveHandle())
        sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    ZRmdDbAccess::DisconnectDB();
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    const QString old = live + QStringLiteral(".old");
    QFile::remove(old);
    auto putOldBack = [&] {
        if (QFile::exists(old)) {
            QFile::remove(live);
            QFile::rename(old, live);
        }
    };
    if (!QFile::rename(live, old)) {
        error = QStringLiteral("无法替换数据库文件");
    } else if (!QFile::rename(staged, live)) {
        putOldBack();
        error = QStringLiteral("无法替换数据库文件");
    } else if (!ZRmdDbAccess::ReopenDB()) {
        putOldBack();
        error = QStringLiteral("恢复后无法打开数据库");
    }
    QFile::remove(staged);
    if (!error.isEmpty()) {
        ZRmdDbAccess::ReopenDB();
        return fail(error);
    }
    QFile::remove(old);
    return true;
}

} // namespace ZRmdDBBackup
