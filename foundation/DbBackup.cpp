#include "DbBackup.h"

#include "AppState.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbErrorText.h"
#include "DbLinkComponent.h"
#include "DbSchemaCheck.h"
#include "Result.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbBackup {

namespace {

// How long a backup waits for a lock another program holds.
constexpr int BusyWaitMs = 10000;

// The engine's failure as a box tells it: the Chinese sentence, then SQLite's words.
QString sqliteMessage(sqlite3 *db, int rc)
{
    if (!db)
        return DbErrorText::describeEngineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    const int code = sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc;
    return DbErrorText::describeEngineError(code, QString::fromUtf8(sqlite3_errmsg(db)));
}

const char *const Companions[] = {"-journal", "-wal", "-shm"};

QString readProblem(const QString &file, int error)
{
    return QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(file), SafeFile::readReasonText(error));
}

// Copies the bytes of one file to a new one of ours (never through a link
// lying under its name); empty when done, else why.
QString copyBytes(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return readProblem(from, errno);
    const int out = SafeFile::createNew(to);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(to), SafeFile::reasonText(error));
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QString why;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = readProblem(from, errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n && why.isEmpty();) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                why = QStringLiteral("无法写入文件 %1：%2")
                          .arg(QDir::toNativeSeparators(to), SafeFile::reasonText(w < 0 ? errno : EIO));
            else
                done += w;
        }
        if (!why.isEmpty())
            break;
    }
    ::close(in);
    if (::close(out) != 0 && why.isEmpty())
        why = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(to), SafeFile::reasonText(errno));
    return why;
}

// The first bytes of a file (fewer when it is shorter, none when it cannot be read).
QByteArray firstBytes(const QString &file, int count)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(count) : QByteArray();
}

// True when the file's header says it is kept in WAL mode.
bool walModeHeader(const QString &file)
{
    const QByteArray header = firstBytes(file, 100);
    return header.size() == 100 && header.startsWith(QByteArray("SQLite format 3", 16)) && header.at(18) == 2;
}

// Whether the two files hold the same bytes; a file that cannot be read
// answers why in *why.
bool sameBytes(const QString &a, const QString &b, QString *why)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(a));
        return false;
    }
    if (!fb.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(b));
        return false;
    }
    if (fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

// Whether some program holds a lock on one of files, as every SQLite
// connection to a database in WAL mode does on its -shm. Read from the
// kernel's list, so that none of the files is opened: closing a descriptor
// of a file drops every lock this process holds on it. Unknown counts as
// locked.
bool lockedByAnyone(const QStringList &files)
{
    QSet<quint64> inodes;
    for (const QString &file : files) {
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) == 0)
            inodes.insert(quint64(st.st_ino));
    }
    if (inodes.isEmpty())
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return true;
    // "1: POSIX  ADVISORY  READ 2032 fe:00:10953162 128 128"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        for (const QByteArray &field : line.simplified().split(' ')) {
            if (field.count(':') != 2)
                continue;
            bool ok = false;
            const quint64 inode = field.mid(field.lastIndexOf(':') + 1).toULongLong(&ok);
            if (ok && inodes.contains(inode))
                return true;
        }
    }
    return false;
}

// A journal SQLite may play: not empty, and not zeroed (as SQLite leaves
// one it has finished with in PERSIST mode).
bool liveJournal(const QString &journal)
{
    const QByteArray head = firstBytes(journal, 1);
    return !head.isEmpty() && head.at(0) != 0;
}

// The first bytes SQLite writes into a rollback journal.
bool journalHeader(const QString &journal)
{
    return firstBytes(journal, 8) == QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

// The name SQLite opens for file: every link on the way resolved, as its
// unix VFS resolves them (a relative link from its own folder); the -wal,
// -shm and journal it reads lie beside that name. Empty when SQLite cannot
// resolve it (links in a loop).
QString sqliteName(const QString &file)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    QByteArray out(vfs->mxPathname + 1, '\0');
    const QByteArray in = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    // SQLITE_OK_SYMLINK tells that a link was followed.
    const int rc = vfs->xFullPathname(vfs, in.constData(), int(out.size()), out.data());
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
        return QString();
    return QFile::decodeName(out.constData());
}

// A database file the user picked, read as SQLite reads it, and without
// anything written beside it. A name that is a link (or lies in a linked
// folder) is read where the link leads, with the companions found there. A journal SQLite would roll back (a writer
// killed in the middle of a transaction) is rolled back on a private copy of
// the file and the journal; a -wal nobody has open is read from a private
// copy of the file, the -wal and the -shm (reading in place rewrites the
// -shm). A journal that is not the file's own (another file's, junk) is
// left out, and so is a journal beside a file in WAL mode, which keeps none.
class SourceFile
{
public:
    SourceFile(const QString &file, const QString &scratchFolder)
        : m_picked(file),
          m_scratch(SafeFile::partialName(QDir(scratchFolder).filePath(QStringLiteral("restore-copy.db"))))
    {}
    ~SourceFile() { removeScratch(); }
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    // Finds how to read the file; empty when it can be, else why.
    QString open()
    {
        m_file = sqliteName(m_picked);
        if (m_file.isEmpty())
            return readProblem(m_picked, ELOOP);
        QString kind = DbSchemaCheck::fileKindProblem(m_file);
        if (!kind.isEmpty() && m_file != QDir::cleanPath(QFileInfo(m_picked).absoluteFilePath()))
            kind += QStringLiteral("（%1 是指向它的链接）").arg(QDir::toNativeSeparators(m_picked));
        if (!kind.isEmpty())
            return kind;
        const bool wal = QFileInfo::exists(m_file + QStringLiteral("-wal"));
        if (!wal && walModeHeader(m_file)) {
            // Without its -wal every row is in the file itself.
            if (liveJournal(journal()))
                m_journalRead = JournalRead::LeftOut;
            m_uri = DbSchemaCheck::readOnlyUri(m_file, true);
            return QString();
        }
        if (wal) {
            if (liveJournal(journal()))
                m_journalRead = JournalRead::LeftOut;
            // A program that has it open keeps it whole under its locks while
            // it is read; it changes the folder itself anyway.
            if (lockedByAnyone({m_file, m_file + QStringLiteral("-shm")})) {
                m_uri = DbSchemaCheck::readOnlyUri(m_file);
                return QString();
            }
            return copyWithWal();
        }
        m_uri = DbSchemaCheck::readOnlyUri(m_file);
        if (!hotJournal())
            return QString();
        return rollBack();
    }

    QByteArray uri() const { return m_uri; }
    // The file read: the picked name with its links resolved.
    QString file() const { return m_file; }

    // What the success box tells of a journal beside the file; "" for none.
    QString note() const
    {
        const QString shown = QDir::toNativeSeparators(journal());
        switch (m_journalRead) {
        case JournalRead::None:
            break;
        case JournalRead::RolledBack:
            return QStringLiteral("恢复文件旁有一次中断的写入留下的日志文件 %1，读取时已撤销这次没有完成的修改。")
                .arg(shown);
        case JournalRead::LeftOut:
            return QStringLiteral("恢复文件旁的日志文件 %1 不属于这个文件，读取时没有使用它。").arg(shown);
        }
        return QString();
    }

    // problem, and what was done with a journal beside the file.
    QString explain(const QString &problem) const
    {
        if (problem.isEmpty() || note().isEmpty())
            return problem;
        return problem + QLatin1Char('\n') + note();
    }

private:
    enum class JournalRead { None, RolledBack, LeftOut };

    QString journal() const { return m_file + QStringLiteral("-journal"); }

    // A journal beside the file that SQLite would roll back into it, with
    // no program writing it (a writer's lock would keep it from being hot).
    bool hotJournal() const
    {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(m_uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        const bool hot = rc != SQLITE_OK && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
        sqlite3_close(db);
        return hot;
    }

    // A link under one of the names goes too (never what it leads to):
    // SQLite would write through it.
    void removeScratch()
    {
        QFile::remove(m_scratch);
        for (const char *suffix : Companions)
            QFile::remove(m_scratch + QLatin1String(suffix));
    }

    QString makeScratchFolder()
    {
        const QString folder = QFileInfo(m_scratch).absolutePath();
        if (!QDir().mkpath(folder))
            return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        removeScratch();
        return QString();
    }

    // Copies the file and those of its -wal and -shm that exist.
    QString copyWithWal()
    {
        QString why = makeScratchFolder();
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString from = m_file + QLatin1String(suffix);
            if (why.isEmpty() && (!*suffix || QFileInfo::exists(from)))
                why = copyBytes(from, m_scratch + QLatin1String(suffix));
        }
        m_uri = DbSchemaCheck::readOnlyUri(m_scratch);
        return why;
    }

    // SQLite itself decides what of the journal to play: its header, its
    // nonce, the check sum of each page. What it plays is taken for the
    // file's own unfinished transaction when the file then reads as a sound
    // database of ours; a journal of another file plays pages of that file
    // in, so when the played copy does not read and the file alone does,
    // the journal is left out. A journal that changes nothing is left out
    // unless SQLite wrote it.
    QString rollBack()
    {
        QString why = makeScratchFolder();
        if (why.isEmpty())
            why = copyBytes(m_file, m_scratch);
        if (why.isEmpty())
            why = copyBytes(journal(), m_scratch + QStringLiteral("-journal"));
        if (!why.isEmpty())
            return why;
        const bool played = settle(m_scratch);
        const bool unchanged = played && sameBytes(m_file, m_scratch, &why);
        if (!why.isEmpty())
            return why;
        m_uri = DbSchemaCheck::readOnlyUri(m_scratch, true);
        // SQLite took the journal and nothing changed: its transaction had
        // committed (its super-journal deleted) or none of its pages had
        // reached the file. Nothing was undone; junk is told as left out.
        if (unchanged) {
            m_journalRead = journalHeader(journal()) ? JournalRead::None : JournalRead::LeftOut;
            return QString();
        }
        const auto sound = [this](const QByteArray &uri) {
            return DbSchemaCheck::uriProblem(uri, m_file, DbSchemaCheck::Depth::Tables, true).isEmpty();
        };
        m_journalRead = JournalRead::RolledBack;
        if (played && sound(m_uri))
            return QString();
        const QByteArray alone = DbSchemaCheck::readOnlyUri(m_file, true);
        if (!played || sound(alone)) {
            m_journalRead = JournalRead::LeftOut;
            m_uri = alone;
        }
        // Neither reads: the box tells why, as SQLite reads the file.
        return QString();
    }

    // Opens file for writing, as any program would, so that SQLite rolls
    // the hot journal beside it back; true when it did and took the journal.
    static bool settle(const QString &file)
    {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK && !QFileInfo::exists(file + QStringLiteral("-journal"));
    }

    QString m_picked;
    QString m_file;
    QString m_scratch;
    QByteArray m_uri;
    JournalRead m_journalRead = JournalRead::None;
};

QString scratchFolder()
{
    return AppState::appFile(QStringLiteral("DBBackup"));
}

// What the restore asks of a file before it takes its rows, checked the way
// the restore reads it; empty when it would take it.
QString restoreProblem(const QString &file)
{
    SourceFile source(file, scratchFolder());
    QString why = source.open();
    if (why.isEmpty())
        why = DbSchemaCheck::uriProblem(source.uri(), source.file(), DbSchemaCheck::Depth::Content, true);
    return source.explain(why);
}

// Copies the database behind src page by page into a new file at target.
// SQLite reads one consistent state (its WAL included), whatever other
// connections write meanwhile.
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
        return QStringLiteral("操作已取消");
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return QStringLiteral("数据库正被其他程序锁定，请稍候再试");
    if (rc != SQLITE_DONE)
        return sqliteMessage(dst, rc);
    return QString();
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

// Copies src into target, a file makeScratchDatabase made.
QString copyDatabase(sqlite3 *src, const QString &target, const Progress &progress)
{
    if (!src)
        return QStringLiteral("数据库没有打开");
    sqlite3 *dst = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dst,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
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
QString copyLiveDatabase(const QString &target, const Progress &progress)
{
    if (!DbConnection::rawHandle())
        return QStringLiteral("数据库没有打开");
    return copyDatabaseFile(DbConnection::DbConnection().databaseName(), target, progress);
}

// Writes to a temporary name beside target, then renames over it, so target
// never holds a half-written copy. makeFolder: create target's folder when
// missing (the program's own DBBackup); a folder the user chose must exist.
// restorable: the copy must be one the restore takes, else it replaces nothing.
// beforeRename runs once the copy is complete, just before it takes its name.
QString backupTo(const QString &target, bool makeFolder, bool restorable, const Progress &progress = {},
                 const std::function<void()> &beforeRename = {})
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
    // Copies left by earlier backups to this name that were killed midway;
    // only names this program gives its partial copies, never another file.
    SafeFile::removeStale(folder, QLatin1String(SafeFile::PartialTag), info.fileName());
    const QString temp = SafeFile::partialName(info.absoluteFilePath());
    QString error = makeScratchDatabase(temp);
    if (error.isEmpty())
        error = copyLiveDatabase(temp, progress);
    if (error.isEmpty() && restorable) {
        error = restoreProblem(temp);
        if (!error.isEmpty())
            error = QStringLiteral("这个备份以后不能恢复：") + error;
    }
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
    if (beforeRename)
        beforeRename();
    // One rename replaces the old file: at every moment the name holds the
    // old copy or the new one, whole.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = SafeFile::reasonText(errno);
        QFile::remove(temp);
        return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(target), why);
    }
    // The name now opens, as the restore opens it, to what was written.
    if (restorable) {
        SourceFile written(target, scratchFolder());
        error = written.open();
        if (error.isEmpty())
            error = DbSchemaCheck::uriProblem(written.uri(), written.file(), DbSchemaCheck::Depth::Tables, false);
        if (!error.isEmpty())
            return QStringLiteral("备份文件写入后无法读取：") + written.explain(error);
    }
    return QString();
}

// The first value of a pragma on an open database, or -1.
int pragmaValue(sqlite3 *db, const char *pragma)
{
    sqlite3_stmt *stmt = nullptr;
    int out = -1;
    if (db && sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return out;
}

int pageSize(sqlite3 *db)
{
    return pragmaValue(db, "PRAGMA page_size");
}

QString databaseFile()
{
    return DbConnection::DbConnection().databaseName();
}

bool isLiveFile(const QString &path)
{
    return DbConnection::isDatabaseFile(path);
}

} // namespace

QString autoBackupFileName()
{
    return AppState::appFile(QStringLiteral("DBBackup/") + Clock::now().toString(QStringLiteral("yyyyMMddHHmm"))
                             + QStringLiteral(".db"));
}

QString autoBackupListFile()
{
    return AppState::appFile(QStringLiteral("DBBackup/autobackup.lst"));
}

namespace {

// The files automatic backups wrote, oldest first. The list names them, so
// a copy the user made by hand into the same folder is never taken for one.
QStringList listedAutoBackups()
{
    QStringList names;
    QFile f(autoBackupListFile());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty() && !line.contains(QLatin1Char('/')) && !names.contains(line))
                names << line;
        }
    }
    names.sort(); // "yyyyMMddHHmm.db" sorts by time
    return names;
}

// A list the disk refuses stays as it was; the backup itself is made.
void writeAutoBackupList(const QStringList &names)
{
    (void)SafeFile::write(autoBackupListFile(), names.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Names an automatic backup in the list before the file takes its name: a
// program killed at any later step leaves no automatic backup the pruning
// does not know (a name whose file never came is harmless there).
void listAutoBackup(const QString &file)
{
    QStringList names = listedAutoBackups();
    const QString name = QFileInfo(file).fileName();
    if (names.contains(name))
        return;
    names << name;
    names.sort();
    writeAutoBackupList(names);
}

} // namespace

void pruneAutoBackups(const QString &newest)
{
    QStringList names = listedAutoBackups();
    const QString name = QFileInfo(newest).fileName();
    if (!names.contains(name)) {
        names << name;
        names.sort();
    }
    const QDir folder(QFileInfo(autoBackupListFile()).absolutePath());
    // Files first, the list after: killed between the two, the list still
    // names what is gone, never leaves out what is there.
    while (names.size() > KeepAutoBackups) {
        const QString oldest = names.takeFirst();
        QFile::remove(folder.filePath(oldest));
    }
    writeAutoBackupList(names);
}

Result<void> BackupDB(const QString &target, const Progress &progress)
{
    const bool automatic = target.isEmpty();
    const QString file = automatic ? autoBackupFileName() : target;
    std::function<void()> listIt;
    if (automatic)
        listIt = [&file] { listAutoBackup(file); };
    // Renaming a copy over the open database would cut it off from its WAL.
    const QString error = isLiveFile(file) ? QStringLiteral("不能备份到正在使用的数据库文件")
                                           : backupTo(file, automatic, true, progress, listIt);
    if (!error.isEmpty())
        return Failure::refusal(QStringLiteral("数据备份时出错！\n错误描述：") + error, Failure::Icon::Critical);
    if (automatic)
        pruneAutoBackups(file);
    return {};
}

QString checkProgramDatabase(const QString &fileName)
{
    return restoreProblem(fileName);
}

QString emptiedSentence(const QStringList &tables)
{
    if (tables.isEmpty())
        return QString();
    return QStringLiteral("恢复文件中本系统不使用的表 %1 缺失或不完整，已恢复为空表。")
        .arg(tables.join(QStringLiteral("、")));
}

QString leftOutSentence(const QStringList &objects)
{
    if (objects.isEmpty())
        return QString();
    QStringList shown = objects.mid(0, 5);
    if (objects.size() > shown.size())
        shown.last() += QStringLiteral("等 %1 项").arg(objects.size());
    return QStringLiteral("恢复文件中本系统没有的内容没有恢复：%1。").arg(shown.join(QStringLiteral("、")));
}

Result<void> RestoreDB(const QString &source, QString *notes, const Progress &progress)
{
    auto fail = [](const QString &why) {
        return Result<void>(
            Failure::refusal(QStringLiteral("数据恢复时出错！\n错误描述：") + why, Failure::Icon::Critical));
    };
    if (notes)
        notes->clear();
    const QString live = databaseFile();
    if (live.isEmpty() || !DbConnection::rawHandle())
        return fail(QStringLiteral("数据库没有打开"));
    // Before the source is looked at: the live file is read by SQLite only.
    if (isLiveFile(source))
        return fail(QStringLiteral("不能用正在使用的数据库恢复自己"));
    const QString backups = scratchFolder();
    SourceFile sourceFile(source, backups);
    QString check = sourceFile.open();
    if (check.isEmpty())
        check = DbSchemaCheck::uriProblem(sourceFile.uri(), sourceFile.file(), DbSchemaCheck::Depth::Sound, true);
    if (!check.isEmpty())
        return fail(sourceFile.explain(check));
    if (DbConnection::inTransaction())
        return fail(QStringLiteral("数据库正在写入，请稍候再试"));
    const int livePage = pageSize(DbConnection::rawHandle());
    if (livePage <= 0)
        return fail(QStringLiteral("无法读取数据库的页大小"));

    // The source's schema is never taken: a new database is made from the
    // program's own, at the live file's page size, and only the rows of the
    // program's tables and columns are copied into it and checked.
    if (!QDir().mkpath(backups))
        return fail(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(backups)));
    const QString rebuilt = SafeFile::partialName(QDir(backups).filePath(QStringLiteral("restore-source.db")));
    auto removeRebuilt = [&rebuilt] { removeScratchDatabase(rebuilt); };
    DbSchemaCheck::Rebuilt taken;
    QString error = makeScratchDatabase(rebuilt);
    if (error.isEmpty())
        error = DbSchemaCheck::buildFromRows(sourceFile.uri(), rebuilt, livePage, &taken);
    if (!error.isEmpty()) {
        removeRebuilt();
        return fail(sourceFile.explain(error));
    }

    // Keeping the old content is the first half of the work, the copy the second.
    const auto half = [&progress](int first) -> Progress {
        if (!progress)
            return {};
        return [&progress, first](int done, int total) { return progress(first * total + done, 2 * total); };
    };

    // Keep what is replaced.
    const QString keep = QDir(backups).filePath(
        QStringLiteral("restore-") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".db"));
    error = backupTo(keep, true, false, half(0));
    if (!error.isEmpty()) {
        removeRebuilt();
        return fail(error);
    }

    // The new pages go into the live file in one write transaction, the way
    // any other write goes in: the file is never renamed or removed, a
    // complete database stands under its name at every moment, and every
    // connection to it, this program's and any other program's, reads the
    // restored data from the next statement on.
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(rebuilt).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        error = sqliteMessage(src, rc);
    if (error.isEmpty()) {
        rc = sqlite3_open_v2(QFile::encodeName(live).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            error = sqliteMessage(dst, rc);
        else
            sqlite3_exec(dst, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    if (error.isEmpty())
        error = copyPages(src, dst, half(1));
    sqlite3_close(src);
    sqlite3_close(dst);
    removeRebuilt();
    if (!error.isEmpty())
        return fail(error);
    // The connection's cached column kinds belong to the old content.
    if (!DbLinkComponent::reopenDB())
        return fail(QStringLiteral("恢复后无法打开数据库"));
    if (notes) {
        QStringList sentences{sourceFile.note(), taken.versionNote, emptiedSentence(taken.emptied),
                              leftOutSentence(taken.leftOut)};
        sentences.removeAll(QString());
        *notes = sentences.join(QLatin1Char('\n'));
    }
    return {};
}

} // namespace DbBackup
