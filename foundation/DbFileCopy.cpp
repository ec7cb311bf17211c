#include "DbFileCopy.h"

#include "DbConnection.h"
#include "DbErrorText.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>
#include <unistd.h>

namespace DbFileCopy {

const char *const Companions[3] = {"-journal", "-wal", "-shm"};

namespace {

// How long a backup waits for a lock another program holds.
constexpr int BusyWaitMs = 10000;

QString stoppedText()
{
    return QStringLiteral("操作已取消");
}

QString lockedOutText()
{
    return QStringLiteral("数据库正被其他程序锁定，请稍候再试");
}

} // namespace

// The engine's failure as a box tells it: the Chinese sentence, then SQLite's words.
QString sqliteMessage(sqlite3 *db, int rc)
{
    if (!db)
        return DbErrorText::describeEngineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    const int code = sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc;
    return DbErrorText::describeEngineError(code, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Copies every page of src into the open dst in one write transaction of
// dst: other connections to dst see the old content or the new, never a mix.
// The copy goes in steps of about a hundredth of the file, each told to
// progress; dst's write transaction spans all steps.
QString copyPages(sqlite3 *src, sqlite3 *dst, const Progress &progress)
{
    int rc = SQLITE_OK;
    sqlite3_backup *backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup)
        return sqliteMessage(dst, rc);
    // A lock held elsewhere is waited for, but not for ever.
    const int waitStepMs = 50;
    int waited = 0;
    int chunk = progress ? 64 : -1;
    int lastRemaining = -1;
    bool stopped = false;
    do {
        rc = sqlite3_backup_step(backup, chunk);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= BusyWaitMs)
                break;
            sqlite3_sleep(waitStepMs);
            waited += waitStepMs;
            continue;
        }
        if (!progress || (rc != SQLITE_OK && rc != SQLITE_DONE))
            continue;
        const int total = sqlite3_backup_pagecount(backup);
        const int remaining = sqlite3_backup_remaining(backup);
        // Another program writing starts the copy over; under steady writes
        // the rest goes in one step rather than never ending.
        if (lastRemaining >= 0 && remaining > lastRemaining)
            chunk = -1;
        else if (chunk > 0)
            chunk = qMax(64, total / 100);
        lastRemaining = remaining;
        if (!progress(total - (rc == SQLITE_DONE ? 0 : remaining), total)) {
            stopped = rc != SQLITE_DONE;
            break;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (stopped)
        return stoppedText();
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return lockedOutText();
    if (rc != SQLITE_DONE)
        return sqliteMessage(dst, rc);
    return QString();
}

bool stoppedOrLockedOut(const QString &why)
{
    return why == stoppedText() || why == lockedOutText();
}

// Makes file anew, empty, for SQLite to fill: whatever lay under its name
// or its companions' (a link included, never followed) goes first, and the
// file is created exclusively. Empty when done, else why.
QString makeScratchDatabase(const QString &file)
{
    for (const char *suffix : Companions)
        QFile::remove(file + QLatin1String(suffix));
    const int fd = SafeFile::createNew(file);
    if (fd < 0)
        return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(file), SafeFile::reasonText(errno));
    ::close(fd);
    return QString();
}

void removeScratchDatabase(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : Companions)
        QFile::remove(file + QLatin1String(suffix));
}

QString inResolvedFolder(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : QDir(canonical).filePath(info.fileName());
}

int openOwnDatabase(const QString &file, sqlite3 **db, int flags)
{
    // SQLite's NOFOLLOW refuses a link anywhere in the path, not only in
    // the last name.
    return sqlite3_open_v2(QFile::encodeName(inResolvedFolder(file)).constData(), db, flags | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
}

namespace {

// Copies src into target, a file makeScratchDatabase made.
QString copyDatabase(sqlite3 *src, const QString &target, const Progress &progress)
{
    if (!src)
        return QStringLiteral("数据库没有打开");
    sqlite3 *dst = nullptr;
    const int rc = openOwnDatabase(target, &dst, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteMessage(dst, rc);
        sqlite3_close(dst);
        return msg;
    }
    const QString msg = copyPages(src, dst, progress);
    // A backup file must stand alone: no WAL beside it.
    if (msg.isEmpty())
        sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(dst);
    return msg;
}

// Copies a database file (and its WAL, when one lies beside it) to target.
QString copyDatabaseFile(const QString &source, const QString &target, const Progress &progress = {})
{
    sqlite3 *src = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    QString msg = rc == SQLITE_OK ? copyDatabase(src, target, progress) : sqliteMessage(src, rc);
    sqlite3_close(src);
    return msg;
}

// Read through a connection of its own: it sees the last commit, never the
// program's own transaction still open (which would also lock the copy out).
QString copyLiveInto(const QString &target, const Progress &progress)
{
    if (!DbConnection::rawHandle())
        return QStringLiteral("数据库没有打开");
    return copyDatabaseFile(DbConnection::DbConnection().databaseName(), target, progress);
}

} // namespace

QString copyLiveDatabase(const QString &target, const Steps &steps, const Progress &progress)
{
    const bool makeFolder = steps.makeFolder;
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
    // Copies left by earlier backups to this name that were killed midway;
    // only names this program gives its partial copies, never another file.
    SafeFile::removeStale(folder, QLatin1String(SafeFile::PartialTag), info.fileName());
    const QString temp = SafeFile::partialName(info.absoluteFilePath());
    QString error = makeScratchDatabase(temp);
    if (error.isEmpty())
        error = copyLiveInto(temp, progress);
    if (error.isEmpty() && steps.checkCopy)
        error = steps.checkCopy(temp);
    // The journal, WAL and shared memory beside target belong to the file
    // being replaced: left there, any reader would roll them into the new one.
    for (const char *suffix : Companions) {
        const QString companion = target + QLatin1String(suffix);
        if (error.isEmpty() && ::unlink(QFile::encodeName(companion).constData()) != 0 && errno != ENOENT)
            error = QStringLiteral("无法删除旧文件的日志 %1：%2")
                        .arg(QDir::toNativeSeparators(companion), SafeFile::reasonText(errno));
    }
    if (!error.isEmpty()) {
        removeScratchDatabase(temp);
        return error;
    }
    if (steps.beforeRename)
        steps.beforeRename();
    // One rename replaces the old file: at every moment the name holds the
    // old copy or the new one, whole.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = SafeFile::reasonText(errno);
        QFile::remove(temp);
        return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(target), why);
    }
    return steps.checkWritten ? steps.checkWritten(target) : QString();
}

} // namespace DbFileCopy
