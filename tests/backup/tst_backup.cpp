#include "AppState.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "DbConnection.h"
#include "DbFileCopy.h"
#include "DbLinkComponent.h"
#include "DbRestore.h"
#include "Password.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "Result.h"
#include "Rights.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DbAccess;

namespace {

// A failing disk for SQLite. Full under one folder: while in scope, every
// SQLite connection opened through the default VFS from then on is refused
// its writes to files there with SQLITE_FULL, as SQLite answers ENOSPC.
// Unreadable: reads of one file fail as from a bad sector, other files read.
class FullDisk
{
public:
    explicit FullDisk(const QString &folder)
        : FullDisk(QFile::encodeName(QFileInfo(folder).absoluteFilePath()) + '/', {})
    {}
    // SQLite opens a file by the name with its folder's links resolved.
    static FullDisk unreadable(const QString &file)
    {
        const QFileInfo info(file);
        return FullDisk({},
                        QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath() + '/' + info.fileName()));
    }
    ~FullDisk() { sqlite3_vfs_unregister(&s_vfs); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    FullDisk(const QByteArray &fullPrefix, const QByteArray &unreadableFile)
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_prefix = fullPrefix;
        s_unreadable = unreadableFile;
        s_vfs = *s_real;
        s_vfs.iVersion = 2;
        s_vfs.zName = "qel-full-disk";
        s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        s_vfs.xOpen = open;
        s_vfs.xDelete = [](sqlite3_vfs *, const char *name, int sync) { return s_real->xDelete(s_real, name, sync); };
        s_vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return s_real->xAccess(s_real, name, flags, out);
        };
        s_vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int n, char *out) {
            return s_real->xFullPathname(s_real, name, n, out);
        };
        s_vfs.xRandomness = [](sqlite3_vfs *, int n, char *out) { return s_real->xRandomness(s_real, n, out); };
        s_vfs.xSleep = [](sqlite3_vfs *, int us) { return s_real->xSleep(s_real, us); };
        s_vfs.xCurrentTime = [](sqlite3_vfs *, double *t) { return s_real->xCurrentTime(s_real, t); };
        s_vfs.xGetLastError = [](sqlite3_vfs *, int n, char *out) { return s_real->xGetLastError(s_real, n, out); };
        s_vfs.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *t) { return s_real->xCurrentTimeInt64(s_real, t); };
        s_vfs.xSetSystemCall = nullptr;
        s_vfs.xGetSystemCall = nullptr;
        s_vfs.xNextSystemCall = nullptr;
        sqlite3_vfs_register(&s_vfs, 1);
    }

    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
        bool full;
        bool unreadable;
    };
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *file = reinterpret_cast<File *>(f);
        file->real = reinterpret_cast<sqlite3_file *>(file + 1);
        file->full = name && !s_prefix.isEmpty() && QByteArray(name).startsWith(s_prefix);
        file->unreadable = name && !s_unreadable.isEmpty() && QByteArray(name) == s_unreadable;
        file->base.pMethods = nullptr;
        const int rc = s_real->xOpen(s_real, name, file->real, flags, outFlags);
        if (file->real->pMethods)
            file->base.pMethods = &s_methods;
        return rc;
    }

    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline QByteArray s_prefix;
    static inline QByteArray s_unreadable;
    static inline const sqlite3_io_methods s_methods = {
        3,
        [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file *f, void *buf, int n, sqlite3_int64 at) {
            if (reinterpret_cast<File *>(f)->unreadable)
                return SQLITE_IOERR_READ;
            return real(f)->pMethods->xRead(real(f), buf, n, at);
        },
        [](sqlite3_file *f, const void *buf, int n, sqlite3_int64 at) {
            if (reinterpret_cast<File *>(f)->full)
                return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        },
        [](sqlite3_file *f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file *f, sqlite3_int64 at, int n, void **out) {
            // No mapped pages of an unreadable file: SQLite reads them instead.
            if (reinterpret_cast<File *>(f)->unreadable) {
                *out = nullptr;
                return SQLITE_OK;
            }
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        },
        [](sqlite3_file *f, sqlite3_int64 at, void *p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
    };
};

// A writer that crashed: in another process, opens file and makes change
// (by default, every row of table filler anew), then is killed, as a power
// cut would stop it. In rollback-journal mode the change is one transaction
// too large for its cache (so changed pages already reached the file): a hot
// journal is left beside file. In WAL mode the change is committed to the
// -wal, which stays with the -shm.
void crashWriter(const QString &file, bool walMode = false,
                 const QByteArray &change = "UPDATE filler SET t = hex(randomblob(600));")
{
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        const QByteArray work = (walMode ? QByteArray("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;")
                                         : QByteArray("PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"))
            + change;
        sqlite3_exec(db, work.constData(), nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(QFileInfo(file + (walMode ? "-wal" : "-journal")).size() > 512);
}

// The first value of sql on file read alone, as if nothing lay beside it.
QString fileAloneSays(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(file, "/") + "?mode=ro&immutable=1";
    QString out = QStringLiteral("<unreadable>");
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// 24 bytes that are no journal, left beside file.
void junkJournal(const QString &file)
{
    QFile junk(file + "-journal");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    QCOMPARE(junk.write(QByteArray("not a journal, 24 bytes!")), 24);
}

// A database of another kind, large enough that a crashed writer's
// transaction spills into the file.
void makeFiller(const QString &file)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA journal_mode=DELETE; CREATE TABLE filler (t TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                          "INSERT INTO filler SELECT hex(randomblob(500)) FROM n;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

// What lies in a folder, with each file's bytes.
QMap<QString, QByteArray> folderContent(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(name));
        out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable"));
    }
    return out;
}

// A value of pSetup as any SQLite reader sees the file: opened for writing,
// so a journal beside it is rolled into it first.
QString readerSees(const QString &file, const QString &name)
{
    sqlite3 *db = nullptr;
    QString out = QStringLiteral("<unreadable>");
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray key = name.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT setupvalue FROM pSetup WHERE setupname = ?", -1, &stmt, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.constData(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            out = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                                   : QStringLiteral("<error %1>").arg(rc);
        } else {
            out = QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// The change a crashed writer makes to the twelve counter sales of 10
// (crashedSales): every one at 99999 and 3000 log rows, too large for its
// cache, so its pages reach the file before it commits.
const QByteArray CrashChange
    = "UPDATE Outsale SET factpay = 99999;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO s_log (logid, theContent) SELECT 'crash-' || i, hex(randomblob(100)) FROM n;";

void addTwelveSales()
{
    for (int i = 1; i <= 12; ++i)
        DbAccess::ExecuteSQL("INSERT INTO Outsale (ExpenseID, State, factpay) VALUES (?, 1, 10)",
                             {QStringLiteral("20240101-%1").arg(i, 5, 10, QLatin1Char('0'))});
}

// In another process: file and a second database attached, one transaction
// over both, killed the moment its super-journal is deleted. That deletion
// is the commit: both files hold the change and each keeps a journal that
// names the super-journal, which is gone.
void committedWithSuperJournal(const QString &file, const QString &other, const QByteArray &change)
{
    const pid_t child = ::fork();
    if (child == 0) {
        static sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs killer = *real;
        killer.zName = "qel-kill-at-commit";
        killer.xDelete = [](sqlite3_vfs *, const char *name, int sync) {
            const int rc = real->xDelete(real, name, sync);
            if (std::strstr(name, "-mj"))
                ::kill(::getpid(), SIGKILL);
            return rc;
        };
        sqlite3_vfs_register(&killer, 1);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        const QByteArray work = "PRAGMA journal_mode=DELETE; ATTACH '" + QFile::encodeName(other)
            + "' AS other; CREATE TABLE IF NOT EXISTS other.t (x); BEGIN; INSERT INTO other.t VALUES (1);" + change
            + "COMMIT;";
        sqlite3_exec(db, work.constData(), nullptr, nullptr, nullptr);
        ::_exit(1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(QFileInfo(file + "-journal").size() > 512);
}

// Root reads every file whatever its permissions; while one of these lives,
// this process is held to them as any user is.
class HeldToPermissions
{
public:
    HeldToPermissions()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        ::syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, lowered);
    }
    ~HeldToPermissions() { ::syscall(SYS_capset, &m_header, m_saved); }
    HeldToPermissions(const HeldToPermissions &) = delete;
    HeldToPermissions &operator=(const HeldToPermissions &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT
private slots:
    void autoBackupCreatesFolder();
    void backupWhileAnotherProgramWrites();
    void backupInsideOwnTransaction();
    void backupRefused_data();
    void backupRefused();
    void restoreRefusesNonDatabase_data();
    void restoreRefusesNonDatabase();
    void restoreBringsDataBack();
    void restoreTakesTheSourcesWal_data();
    void restoreTakesTheSourcesWal();
    void restoreLeavesOutWhatIsNotOurs_data();
    void restoreLeavesOutWhatIsNotOurs();
    void restoreRefusesRowsOrTablesItCannotTake_data();
    void restoreRefusesRowsOrTablesItCannotTake();
    void restoreRefusesAnEmptyKeyInEveryTable();
    void restoreTakesABlankKey();
    void restoreWithoutATable();
    void restoreWithAnUnusedTableCut();
    void restoreOtherPageSize_data();
    void restoreOtherPageSize();
    void restoreDamagedSourceInShort_data();
    void restoreDamagedSourceInShort();
    void autoBackupsKeepTheNewest30();
    void autoBackupListThroughALinkIsNotOurs();
    void copiesTellTheirProgress();
    void stoppedCopiesLeaveAllAsItWas();
    void partialCopiesOfEndedProgramsGo_data();
    void partialCopiesOfEndedProgramsGo();
    void otherProgramsPartialFilesStay_data();
    void otherProgramsPartialFilesStay();
    void restoreReadsTheVersion_data();
    void restoreReadsTheVersion();
    void backupIsOneTheRestoreTakes_data();
    void backupIsOneTheRestoreTakes();
    void restoreRefusesALockedOutSource_data();
    void restoreRefusesALockedOutSource();
    void backupReplacesTheTargetsCompanions_data();
    void backupReplacesTheTargetsCompanions();
    void restoreLeavesAJournalOut_data();
    void restoreLeavesAJournalOut();
    void restoreReadsACrashedCopyAsSqliteWould_data();
    void restoreReadsACrashedCopyAsSqliteWould();
    void restoreNamesWhatTheSourceIs_data();
    void restoreNamesWhatTheSourceIs();
    void fullDiskIsToldInChinese_data();
    void fullDiskIsToldInChinese();
    void backupThatDoesNotReadBackIsTold();
    void restoreThroughALinkReadsWhereSqliteReads_data();
    void restoreThroughALinkReadsWhereSqliteReads();
    void restoreThroughADanglingLinkNamesItsTarget();
    void committedSuperJournalIsNoRollBack();
    void unreadableJournalIsAReadProblem();
    void linksInTheWayAreNeverFollowed_data();
    void linksInTheWayAreNeverFollowed();
    void linkedFoldersAreFollowed_data();
    void linkedFoldersAreFollowed();
    void scratchDatabaseReplacesLinks_data();
    void scratchDatabaseReplacesLinks();
    void restoreTellsWhatFailedApartFromWhatItRefuses_data();
    void restoreTellsWhatFailedApartFromWhatItRefuses();

private:
    static void setValue(const QString &name, const QString &value)
    {
        ExecuteSQL("DELETE FROM pSetup WHERE setupname=?", {name});
        ExecuteSQL("INSERT INTO pSetup (setupname, setupvalue) VALUES (?, ?)", {name, value});
    }
    static QString value(const QString &name)
    {
        return queryValue("SELECT setupvalue FROM pSetup WHERE setupname=?", {name});
    }
    // Runs statements on a file through a connection of its own.
    static bool runOn(const QString &file, const QStringList &statements)
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "source");
            db.setDatabaseName(file);
            ok = db.open();
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                if (ok && !q.exec(sql)) {
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                    ok = false;
                }
            }
        }
        QSqlDatabase::removeDatabase("source");
        return ok;
    }
    static QString valueIn(const QString &file, const QString &name)
    {
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.prepare("SELECT setupvalue FROM pSetup WHERE setupname=?");
            q.addBindValue(name);
            if (q.exec() && q.next())
                out = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("peek");
        return out;
    }
};

void tst_Backup::autoBackupCreatesFolder()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QDir(dir.file("DBBackup")).removeRecursively();
    setValue("probe", "one");
    QVERIFY(DbBackup::BackupDB());
    const QString file = DbBackup::autoBackupFileName();
    QVERIFY(QFile::exists(file));
    QCOMPARE(valueIn(file, "probe"), QString("one"));
    // A second backup within the minute replaces the first.
    setValue("probe", "two");
    QVERIFY(DbBackup::BackupDB());
    QCOMPARE(valueIn(file, "probe"), QString("two"));
    QVERIFY(boxes.shown.isEmpty());
    // The connection stays usable.
    QCOMPARE(value("probe"), QString("two"));
}

void tst_Backup::backupWhileAnotherProgramWrites()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "committed");
    const QString live = DbConnection::DbConnection().databaseName();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(live);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("UPDATE pSetup SET setupvalue='uncommitted' WHERE setupname='probe'"));
        const QString target = dir.file("copy.db");
        QVERIFY(DbBackup::BackupDB(target));
        QVERIFY(q.exec("ROLLBACK"));
        QCOMPARE(valueIn(target, "probe"), QString("committed"));
        QVERIFY(DbRestore::checkProgramDatabase(target).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"*part*"}, QDir::Files), QStringList());
    }
    QSqlDatabase::removeDatabase("other");
    QVERIFY(boxes.shown.isEmpty());
}

// A backup taken while this program's own write is still open holds only
// what was committed; the open transaction goes on untouched.
void tst_Backup::backupInsideOwnTransaction()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "committed");
    const QString target = dir.file("copy.db");
    {
        DbConnection::Transaction trans;
        setValue("probe", "uncommitted");
        QVERIFY(DbBackup::BackupDB(target));
        QVERIFY(DbConnection::inTransaction());
        QCOMPARE(value("probe"), QString("uncommitted"));
        trans.commit();
    }
    QCOMPARE(valueIn(target, "probe"), QString("committed"));
    QCOMPARE(value("probe"), QString("uncommitted"));
    QVERIFY(boxes.shown.isEmpty());
}

void tst_Backup::backupRefused_data()
{
    QTest::addColumn<QString>("target"); // under the program folder; "<live>" the database itself
    QTest::newRow("unwritable place") << "/proc/no-such-place/copy.db";
    QTest::newRow("folder that does not exist") << "no-such-folder/copy.db";
    QTest::newRow("a folder") << "Data";
    QTest::newRow("the live database") << "<live>";
}

void tst_Backup::backupRefused()
{
    QFETCH(QString, target);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "before");
    const QString live = DbConnection::DbConnection().databaseName();
    if (target == "<live>")
        target = live;
    else if (!target.startsWith('/'))
        target = dir.file(target);
    const Result<void> backup = DbBackup::BackupDB(target);
    QVERIFY(!backup);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(backup.failure().text().startsWith(QStringLiteral("数据备份时出错！\n错误描述：")));
    // A folder the user chose is not made; nothing is left behind.
    QVERIFY(!QFileInfo::exists(dir.file("no-such-folder")));
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList({"*part*"}, QDir::Files), QStringList());
    // The program keeps working on its connection.
    setValue("probe", "still works");
    QCOMPARE(value("probe"), QString("still works"));
    QCOMPARE(DbConnection::DbConnection().databaseName(), live);
}

void tst_Backup::restoreRefusesNonDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("foreignDatabase");
    QTest::newRow("text file") << QByteArray("not a database at all\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("sqlite of another program") << QByteArray() << true;
    QTest::newRow("our table names, not their columns") << QByteArray("columns") << true;
}

void tst_Backup::restoreRefusesNonDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, foreignDatabase);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "live");
    const QString source = dir.file("bad.db");
    if (foreignDatabase) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(source);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE notes (t TEXT)");
            if (content == "columns") {
                // Every table of ours by name, each with a column of its own.
                const RecordSet tables = query("SELECT name FROM sqlite_master WHERE type = 'table'");
                for (int i = 0; i < tables.recordCount(); ++i)
                    QVERIFY(QSqlQuery(db).exec(
                        QStringLiteral("CREATE TABLE \"%1\" (x TEXT)").arg(tables.valueAt(i, 0).toString())));
                QVERIFY(QSqlQuery(db).exec("INSERT INTO pSetup (x) VALUES ('dbver')"));
            }
        }
        QSqlDatabase::removeDatabase("foreign");
    } else {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString live = DbConnection::DbConnection().databaseName();
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(restore.failure().text().startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")));
    QCOMPARE(DbConnection::DbConnection().databaseName(), live);
    QCOMPARE(value("probe"), QString("live"));
}

void tst_Backup::restoreBringsDataBack()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(DbBackup::BackupDB(copy));
    setValue("probe", "changed later");
    QVERIFY(DbRestore::RestoreDB(copy));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(value("probe"), QString("saved"));
    // What was replaced is kept.
    const QStringList kept = QDir(dir.file("DBBackup")).entryList({"restore-*.db"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(valueIn(dir.file("DBBackup/" + kept.first()), "probe"), QString("changed later"));
}

// A source whose latest rows are still in its WAL file (as a copy taken
// beside a running program would be, or the file and its -wal carried away
// together) restores with those rows, and neither file is changed.
void tst_Backup::restoreTakesTheSourcesWal_data()
{
    QTest::addColumn<bool>("carriedAway");
    QTest::newRow("its writer still open") << false;
    QTest::newRow("file and -wal copied elsewhere") << true;
}

void tst_Backup::restoreTakesTheSourcesWal()
{
    QFETCH(bool, carriedAway);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString copy = dir.file("walcopy.db");
    QVERIFY(DbBackup::BackupDB(copy));
    const QString connection = DbConnection::connectionName();
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    {
        QSqlDatabase src = QSqlDatabase::addDatabase("QSQLITE", "walsource");
        src.setDatabaseName(copy);
        QVERIFY(src.open());
        QSqlQuery q(src);
        QVERIFY(q.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(q.exec("PRAGMA wal_autocheckpoint=0"));
        QVERIFY(q.exec("INSERT INTO pSetup (setupname, setupvalue) VALUES ('probe', 'in the wal')"));
        q.finish();
        QVERIFY(QFileInfo(copy + "-wal").size() > 0);
        QString source = copy;
        if (carriedAway) {
            QVERIFY(QDir().mkpath(dir.file("usb")));
            source = dir.file("usb/walcopy.db");
            QVERIFY(QFile::copy(copy, source));
            QVERIFY(QFile::copy(copy + "-wal", source + "-wal"));
        }
        const QByteArray file = bytes(source);
        const QByteArray wal = bytes(source + "-wal");
        const QStringList names = QDir(QFileInfo(source).absolutePath()).entryList(QDir::Files | QDir::Hidden);

        setValue("probe", "live");
        QVERIFY(DbRestore::RestoreDB(source));
        // The source's folder as it was: no -shm left beside it.
        QCOMPARE(QDir(QFileInfo(source).absolutePath()).entryList(QDir::Files | QDir::Hidden), names);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(value("probe"), QString("in the wal"));
        // The same connection, open on the restored file.
        QCOMPARE(DbConnection::connectionName(), connection);
        QVERIFY(bytes(source) == file);
        QVERIFY(bytes(source + "-wal") == wal);
    }
    QSqlDatabase::removeDatabase("walsource");
}

// A copy of our database changed by hand (through the database console or
// another tool) restores its rows into the program's own tables; whatever
// the program does not have stays out, and the user is told what in one
// sentence. The source file is read, never written.
void tst_Backup::restoreLeavesOutWhatIsNotOurs_data()
{
    QTest::addColumn<QStringList>("statements"); // "<rebuild ExpenseDetail unique>": see the test
    QTest::addColumn<QString>("named");
    QTest::newRow("lines rebuilt unique per bill, replacing")
        << QStringList{"<rebuild ExpenseDetail unique>"} << QStringLiteral("表 ExpenseDetail");
    QTest::newRow("unique index named as SQLite's own")
        << QStringList{"CREATE UNIQUE INDEX idx_fake ON ExpenseDetail (ExpenseID)", "PRAGMA writable_schema=ON",
                       "UPDATE sqlite_master SET name = 'sqlite_autoindex_ExpenseDetail_9', "
                       "sql = replace(sql, 'idx_fake', 'sqlite_autoindex_ExpenseDetail_9') WHERE name = 'idx_fake'"}
        << QStringLiteral("索引 sqlite_autoindex_ExpenseDetail_9");
    QTest::newRow("index made in the console") << QStringList{"CREATE INDEX idx_member_mobile ON Member(movephone)"}
                                               << QStringLiteral("索引 idx_member_mobile");
    QTest::newRow("trigger") << QStringList{"CREATE TRIGGER trg_Wipe AFTER INSERT ON s_log BEGIN DELETE FROM "
                                            "Operator; END"}
                             << QStringLiteral("触发器 trg_Wipe");
    QTest::newRow("view") << QStringList{"CREATE VIEW vOps AS SELECT * FROM Operator"} << QStringLiteral("视图 vOps");
    QTest::newRow("table") << QStringList{"CREATE TABLE notes (t TEXT)", "INSERT INTO notes VALUES ('x')"}
                           << QStringLiteral("表 notes");
    QTest::newRow("our index, other columns")
        << QStringList{"DROP INDEX idx_Expense_State", "CREATE INDEX idx_Expense_State ON Expense (theid)"}
        << QStringLiteral("索引 idx_Expense_State");
    QTest::newRow("a column of its own") << QStringList{"ALTER TABLE Member ADD COLUMN nickname TEXT"}
                                         << QStringLiteral("表 Member");
}

void tst_Backup::restoreLeavesOutWhatIsNotOurs()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const auto schemaRows = [] {
        QStringList rows;
        const RecordSet rs = query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        for (int i = 0; i < rs.recordCount(); ++i)
            rows << QStringList{rs.valueAt(i, 0).toString(), rs.valueAt(i, 1).toString(), rs.valueAt(i, 2).toString(),
                                rs.valueAt(i, 3).toString()}
                        .join('|');
        return rows;
    };
    const QStringList ourSchema = schemaRows();
    setValue("probe", "saved");
    TestSupport::newBillLine("E-saved", QString(), "D-saved").goods(2, 0).make();
    const QString source = dir.file("changed.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (statements == QStringList{"<rebuild ExpenseDetail unique>"}) {
        QString sql = queryValue("SELECT sql FROM sqlite_master WHERE name = 'ExpenseDetail'");
        sql.insert(sql.lastIndexOf(')'), QStringLiteral(", UNIQUE (ExpenseID) ON CONFLICT REPLACE"));
        statements = QStringList{"ALTER TABLE ExpenseDetail RENAME TO ExpenseDetail_old", sql,
                                 "INSERT INTO ExpenseDetail SELECT * FROM ExpenseDetail_old",
                                 "DROP TABLE ExpenseDetail_old"};
    }
    QVERIFY(runOn(source, statements));
    // Read-only, and its bytes the same afterwards.
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray before = sourceFile.readAll();
    sourceFile.close();
    QVERIFY(sourceFile.setPermissions(QFileDevice::ReadOwner));
    setValue("probe", "changed later");

    QString leftOut;
    const Result<void> restore = DbRestore::RestoreDB(source, &leftOut);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QVERIFY(boxes.shown.isEmpty());
    // One sentence naming what stayed out.
    QVERIFY2(leftOut.contains(named), qPrintable(leftOut));
    QVERIFY2(!leftOut.contains('\n') && leftOut.endsWith(QStringLiteral("。"))
                 && leftOut.count(QStringLiteral("。")) == 1,
             qPrintable(leftOut));
    // The rows came back, into the program's own tables and nothing else.
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(queryValue("SELECT num FROM ExpenseDetail WHERE DetailID = 'D-saved'"), QString("2"));
    QCOMPARE(schemaRows(), ourSchema);
    QCOMPARE(queryValue("PRAGMA integrity_check"), QString("ok"));
    // Two lines on one bill both stay.
    TestSupport::newBillLine("E-two", QString(), "D-1").make();
    TestSupport::newBillLine("E-two", QString(), "D-2").make();
    QCOMPARE(queryValue("SELECT count(*) FROM ExpenseDetail WHERE ExpenseID = 'E-two'"), QString("2"));
    // A trigger of the source would have fired here.
    ExecuteSQL("INSERT INTO s_log (logid) VALUES ('after restore')");
    QVERIFY(queryValue("SELECT count(*) FROM Operator").toInt() > 0);

    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    QVERIFY(sourceFile.readAll() == before);
}

// A source the program cannot take whole is refused, naming the table, and
// the database stays as it was.
void tst_Backup::restoreRefusesRowsOrTablesItCannotTake_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QTest::newRow("a table missing") << QStringList{"DROP TABLE Member"} << QStringLiteral("Member");
    QTest::newRow("a column missing") << QStringList{"ALTER TABLE Member DROP COLUMN Sex"} << QStringLiteral("Member");
    QTest::newRow("our table is a view there") << QStringList{"ALTER TABLE WareType RENAME TO WareType_rows",
                                                              "CREATE VIEW WareType AS SELECT * FROM "
                                                              "WareType_rows"}
                                               << QStringLiteral("WareType");
    QTest::newRow("keys twice, without the key")
        << QStringList{"CREATE TABLE Operator_copy AS SELECT * FROM Operator", "DROP TABLE Operator",
                       "ALTER TABLE Operator_copy RENAME TO Operator", "INSERT INTO Operator SELECT * FROM Operator"}
        << QStringLiteral("Operator");
    QTest::newRow("keys equal but for letter case")
        << QStringList{"CREATE TABLE Member_copy AS SELECT * FROM Member", "DROP TABLE Member",
                       "ALTER TABLE Member_copy RENAME TO Member",
                       "INSERT INTO Member (MemberCode, MemberName) VALUES ('m-1', 'one'), ('M-1', 'two')"}
        << QStringLiteral("Member");
    QTest::newRow("an empty value the program needs")
        << QStringList{"CREATE TABLE Puissance_copy AS SELECT * FROM Puissance", "DROP TABLE Puissance",
                       "ALTER TABLE Puissance_copy RENAME TO Puissance",
                       "INSERT INTO Puissance (OperatorID, SysPuissanceID) VALUES (NULL, 'S02')"}
        << QStringLiteral("Puissance");
    // Lists show such rows, but nothing can edit or delete them.
    QTest::newRow("a goods item without its key")
        << QStringList{"INSERT INTO Ware (WareID, WareName) VALUES (NULL, '啤酒')"}
        << QStringLiteral("表 Ware 的数据不符合本系统的要求：有空的键值（Ware.WareID）");
    QTest::newRow("a room without its key")
        << QStringList{"INSERT INTO The (theid, theCode) VALUES (NULL, 'A101')"}
        << QStringLiteral("表 The 的数据不符合本系统的要求：有空的键值（The.theid）");
    // Listed and sold, but 修改 and 删除 take an empty key for no choice.
    QTest::newRow("a goods item keyed by the empty text")
        << QStringList{"INSERT INTO Ware (WareID, WareName) VALUES ('', 'emptykey')"}
        << QStringLiteral("表 Ware 的数据不符合本系统的要求：有空的键值（Ware.WareID）");
    QTest::newRow("a member keyed by an empty blob")
        << QStringList{"INSERT INTO Member (MemberCode, MemberName) VALUES (X'', 'blob')"}
        << QStringLiteral("表 Member 的数据不符合本系统的要求：有空的键值（Member.MemberCode）");
}

void tst_Backup::restoreRefusesRowsOrTablesItCannotTake()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("cannot.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, statements));
    setValue("probe", "live");
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.failure().text();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")), qPrintable(text));
    QVERIFY2(text.contains(named), qPrintable(text));
    QCOMPARE(value("probe"), QString("live"));
    // Nothing of the attempt is left beside the backups.
    QCOMPARE(QDir(dir.file("DBBackup")).entryList(QDir::Files), QStringList());
}

// Every key column of every table: a row whose key is the empty text is
// refused, naming table and column.
void tst_Backup::restoreRefusesAnEmptyKeyInEveryTable()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("empty-key.db");
    const RecordSet keys = query("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table' AND p.pk > 0 ORDER BY m.name");
    QVERIFY(keys.recordCount() >= 25);
    setValue("probe", "live");
    for (int i = 0; i < keys.recordCount(); ++i) {
        const QString table = keys.valueAt(i, 0).toString();
        const QString key = keys.valueAt(i, 1).toString();
        QFile::remove(source);
        QVERIFY(DbBackup::BackupDB(source));
        // The row holds the empty key and whatever its table does not let be empty.
        QStringList columns{key};
        QStringList values{"''"};
        const RecordSet required = query("SELECT name FROM pragma_table_info(?) WHERE \"notnull\" AND pk = 0", {table});
        for (int c = 0; c < required.recordCount(); ++c) {
            columns << required.valueAt(c, 0).toString();
            values << "'x'";
        }
        QVERIFY(runOn(
            source,
            {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), values.join(", "))}));
        const Result<void> restore = DbRestore::RestoreDB(source);
        QVERIFY2(!restore, qPrintable(table));
        QCOMPARE(restore.failure().text(),
                 QStringLiteral("数据恢复时出错！\n错误描述：恢复文件中表 %1 的数据不符合本系统的要求："
                                "有空的键值（%1.%2）")
                     .arg(table, key));
    }
    QCOMPARE(value("probe"), QString("live"));
    QVERIFY(boxes.shown.isEmpty());
}

// A key of blanks is no empty key: the lists edit and delete such a record
// as any other, so it is restored as it stands.
void tst_Backup::restoreTakesABlankKey()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("blank-key.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, {"INSERT INTO Ware (WareID, WareName) VALUES (' ', 'blank')"}));
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QCOMPARE(queryValue("SELECT WareName FROM Ware WHERE WareID = ' '"), QString("blank"));
}

// A source without one of the program's tables: one that no code reads or
// writes (the list below, kept by hand) restores with that table empty and
// the box names it, so a console edit never stops the backups; one that
// older versions did not have restores empty without a word, as a copy
// made by such a version; any other is required and the source refused
// naming it.
void tst_Backup::restoreWithoutATable()
{
    const QStringList unused{"Temp1"};
    const QStringList added{"KitchenTicketLine"};
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("without.db");
    const RecordSet tables = query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
    QVERIFY(tables.recordCount() >= 30);
    ExecuteSQL("INSERT INTO Temp1 (WareID) VALUES ('live')");
    for (int i = 0; i < tables.recordCount(); ++i) {
        const QString table = tables.valueAt(i, 0).toString();
        setValue("probe", "saved");
        QFile::remove(source);
        QVERIFY(DbBackup::BackupDB(source));
        QVERIFY(runOn(source, {"DROP TABLE " + table}));
        setValue("probe", "live");
        QString notes;
        const Result<void> restore = DbRestore::RestoreDB(source, &notes);
        if (added.contains(table)) {
            QVERIFY2(restore, qPrintable(table + ": " + TestSupport::whyFailed(restore)));
            QCOMPARE(notes, QString());
            QCOMPARE(value("probe"), QString("saved"));
            QCOMPARE(queryValue("SELECT count(*) FROM " + table), QString("0"));
            continue;
        }
        if (!unused.contains(table)) {
            QVERIFY2(!restore, qPrintable(table));
            QCOMPARE(restore.failure().text(),
                     QStringLiteral("数据恢复时出错！\n错误描述：不是本系统的数据库（缺少表 %1）").arg(table));
            QCOMPARE(value("probe"), QString("live"));
            continue;
        }
        QVERIFY2(restore, qPrintable(table + ": " + TestSupport::whyFailed(restore)));
        QCOMPARE(notes, QStringLiteral("恢复文件中本系统不使用的表 %1 缺失或不完整，已恢复为空表。").arg(table));
        QCOMPARE(value("probe"), QString("saved"));
        QCOMPARE(queryValue("SELECT count(*) FROM " + table), QString("0"));
        // Backups of it are taken again.
        QVERIFY(DbBackup::BackupDB(dir.file("after.db")));
        ExecuteSQL("INSERT INTO Temp1 (WareID) VALUES ('live')");
    }
    QVERIFY(boxes.shown.isEmpty());
}

// An unused table the console cut a column off: its rows stay out, the
// table comes back whole and empty; a backup of it is made.
void tst_Backup::restoreWithAnUnusedTableCut()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    ExecuteSQL("INSERT INTO Temp1 (WareID, In1Num) VALUES ('W1', 2)");
    ExecuteSQL("ALTER TABLE Temp1 DROP COLUMN In1Num");
    DbAccess::forgetColumnKinds();
    setValue("probe", "saved");
    const QString source = dir.file("cut.db");
    const Result<void> backup = DbBackup::BackupDB(source);
    QVERIFY2(backup, qPrintable(TestSupport::whyFailed(backup)));
    setValue("probe", "live");
    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(source, &notes);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QCOMPARE(notes, QStringLiteral("恢复文件中本系统不使用的表 Temp1 缺失或不完整，已恢复为空表。"));
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(queryValue("SELECT count(*) FROM Temp1"), QString("0"));
    QCOMPARE(queryValue("SELECT count(*) FROM pragma_table_info('Temp1') WHERE name = 'In1Num'"), QString("1"));
    QVERIFY(boxes.shown.isEmpty());
}

// A sound copy saved with another page size restores with its data; the
// live file keeps its own page size and stays sound.
void tst_Backup::restoreOtherPageSize_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("1024") << 1024;
    QTest::newRow("8192") << 8192;
    QTest::newRow("65536") << 65536;
}

void tst_Backup::restoreOtherPageSize()
{
    QFETCH(int, pageSize);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString livePage = queryValue("PRAGMA page_size");
    QVERIFY(livePage.toInt() != pageSize);
    setValue("probe", "saved");
    const QString source = dir.file("other-pages.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, {QStringLiteral("PRAGMA page_size=%1").arg(pageSize), "VACUUM"}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pages");
        db.setDatabaseName(source);
        QVERIFY(db.open());
        QSqlQuery q("PRAGMA page_size", db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), pageSize);
    }
    QSqlDatabase::removeDatabase("pages");
    setValue("probe", "changed later");

    QVERIFY(DbRestore::RestoreDB(source));
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(queryValue("PRAGMA page_size"), livePage);
    QCOMPARE(queryValue("PRAGMA integrity_check"), QString("ok"));
    setValue("probe", "written after");
    QCOMPARE(value("probe"), QString("written after"));
    // Nothing of the rebuilt copy is left.
    QCOMPARE(QDir(dir.file("DBBackup")).entryList({"*part-*"}, QDir::Files), QStringList());
}

// A damaged source: one Chinese sentence and a few of SQLite's lines, never
// a box taller than the screen.
void tst_Backup::restoreDamagedSourceInShort_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("pages smeared") << "pages";
    QTest::newRow("an index out of step with its rows (a hundred lines)") << "index";
}

void tst_Backup::restoreDamagedSourceInShort()
{
    QFETCH(QString, damage);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    // Enough rows for many pages.
    for (int i = 0; i < 400; ++i)
        TestSupport::newBill(QStringLiteral("E%1").arg(i))
            .room(QString(200, QLatin1Char('x')))
            .state(i % 7)
            .openedAt(QDateTime(QDate(2024, 1, 1), QTime(10, i % 60)))
            .make();
    setValue("probe", "live");
    const QString source = dir.file("damaged.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (damage == "pages") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        QVERIFY(f.size() > 20 * page);
        for (qint64 at = 8 * page; at + page <= f.size(); at += 3 * page) {
            f.seek(at + 20);
            f.write(QByteArray(200, '\x5a'));
        }
    } else {
        // The index claims another column than the one its entries hold.
        QVERIFY(runOn(source,
                      {"PRAGMA writable_schema=ON",
                       "UPDATE sqlite_master SET sql = replace(sql, '(State)', '(OpenTime)') "
                       "WHERE name = 'idx_Expense_State'"}));
    }
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.failure().text();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：文件已损坏，数据库完整性检查没有通过。")),
             qPrintable(text));
    const QStringList lines = text.split('\n');
    QVERIFY2(lines.size() >= 3 && lines.size() <= 6, qPrintable(text));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 101, qPrintable(line));
    QCOMPARE(value("probe"), QString("live"));
}

// Automatic backups at exit keep the newest 30; copies made by hand, in the
// same folder or named like an automatic one, are never removed.
namespace {
// What a copy told its progress: (done, total) in order.
struct ProgressLog
{
    QList<QPair<int, int>> steps;
    DbBackup::Progress callback()
    {
        return [this](int done, int total) {
            steps << qMakePair(done, total);
            return true;
        };
    }
    // Done never goes back, the total stays, and the end is the whole.
    QString problem() const
    {
        if (steps.size() < 3)
            return QStringLiteral("only %1 steps").arg(steps.size());
        for (int i = 1; i < steps.size(); ++i)
            if (steps[i].first < steps[i - 1].first || steps[i].second != steps[0].second)
                return QStringLiteral("step %1 goes back").arg(i);
        if (steps.last().first != steps.last().second)
            return QStringLiteral("ends at %1 of %2").arg(steps.last().first).arg(steps.last().second);
        return QString();
    }
};
} // namespace

// Large enough for many steps: about 600 pages of 4 KB.
static void fillPages()
{
    for (int i = 0; i < 40; ++i)
        ExecuteSQL("INSERT INTO pSetup (setupname, setupvalue) VALUES (?, ?)",
                   {QStringLiteral("bulk%1").arg(i), QString(60000, QLatin1Char('a' + i % 26))});
}

void tst_Backup::copiesTellTheirProgress()
{
    TestSupport::ProgramDir dir;
    fillPages();
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    ProgressLog backup;
    QVERIFY(DbBackup::BackupDB(copy, backup.callback()));
    QVERIFY2(backup.problem().isEmpty(), qPrintable(backup.problem()));
    QVERIFY(backup.steps.last().second >= 500);

    setValue("probe", "changed");
    ProgressLog restore;
    QVERIFY(DbRestore::RestoreDB(copy, nullptr, restore.callback()));
    QVERIFY2(restore.problem().isEmpty(), qPrintable(restore.problem()));
    QCOMPARE(value("probe"), QString("saved"));
}

void tst_Backup::stoppedCopiesLeaveAllAsItWas()
{
    TestSupport::ProgramDir dir;
    fillPages();
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(DbBackup::BackupDB(copy));
    setValue("probe", "live");
    int calls = 0;
    const auto stopAt = [&calls](int n) {
        calls = 0;
        return [&calls, n](int, int) { return ++calls < n; };
    };

    const QString other = dir.file("other.db");
    const Result<void> backup = DbBackup::BackupDB(other, stopAt(2));
    QVERIFY(!backup);
    QVERIFY(!QFile::exists(other));
    QVERIFY(QDir(dir.path()).entryList({"other.db*"}).isEmpty());

    // Stopped while keeping the old content, then while copying the new one in.
    for (const int n : {2, 15}) {
        const Result<void> restore = DbRestore::RestoreDB(copy, nullptr, stopAt(n));
        QVERIFY(!restore);
        QVERIFY(restore.failure().text().startsWith(QStringLiteral("数据恢复时出错！")));
        QCOMPARE(value("probe"), QString("live"));
    }
}

// The list of automatic backups made a link to a file of the user's: the
// link is replaced by the program's own list, the user's file keeps its
// lines, and none of the files those lines name is taken for an automatic
// backup to prune.
void tst_Backup::autoBackupListThroughALinkIsNotOurs()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir backups(dir.file("DBBackup"));
    QStringList theirs;
    for (int day = 1; day <= 31; ++day) {
        const QString name = QStringLiteral("202301%1").arg(day, 2, 10, QLatin1Char('0')) + "0000.db";
        QFile f(backups.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept by hand");
        theirs << name;
    }
    const QByteArray users = theirs.join('\n').toUtf8() + '\n';
    const QString usersFile = dir.file("mine.txt");
    {
        QFile f(usersFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(users);
    }
    QVERIFY(QFile::link(usersFile, DbBackup::autoBackupListFile()));

    QVERIFY(DbBackup::BackupDB());
    QVERIFY(boxes.shown.isEmpty());
    QFile mine(usersFile);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), users);
    QVERIFY(!QFileInfo(DbBackup::autoBackupListFile()).isSymLink());
    QFile list(DbBackup::autoBackupListFile());
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), QFileInfo(DbBackup::autoBackupFileName()).fileName().toUtf8() + '\n');
    for (const QString &name : std::as_const(theirs))
        QVERIFY2(backups.exists(name), qPrintable(name));
}

void tst_Backup::autoBackupsKeepTheNewest30()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir backups(dir.file("DBBackup"));
    QStringList automatic;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("2024%1.db").arg(101000 + i * 100, 8, 10, QLatin1Char('0'));
        QVERIFY(DbBackup::BackupDB(backups.filePath(name)));
        automatic << name;
    }
    // Those were made by hand; the last 34 of them the exit backups listed as theirs.
    QFile list(backups.filePath("autobackup.lst"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(automatic.mid(6).join('\n').toUtf8() + '\n');
    list.close();
    QVERIFY(DbBackup::BackupDB(backups.filePath("hand.db")));

    QVERIFY(DbBackup::BackupDB()); // at exit
    const QString newest = QFileInfo(DbBackup::autoBackupFileName()).fileName();
    const QStringList left = backups.entryList({"*.db"}, QDir::Files, QDir::Name);
    QStringList expected = automatic.mid(0, 6) + automatic.mid(11) + QStringList{newest, "hand.db"};
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(boxes.shown.isEmpty());
}

// The copy, once under its name, is read back as the restore will read it:
// a disk that cannot read it there (a bad sector, a failing stick) is told
// as a failed backup, never as a made one.
void tst_Backup::backupThatDoesNotReadBackIsTold()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QVERIFY(QDir().mkpath(dir.file("usb")));
    const QString target = dir.file("usb/copy.db");
    Result<void> result = Result<void>();
    {
        const FullDisk badSector = FullDisk::unreadable(target);
        result = DbBackup::BackupDB(target);
    }
    QVERIFY(!result);
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY2(result.failure().text().startsWith(QStringLiteral("数据备份时出错！\n错误描述：备份文件写入后无法读取：")),
             qPrintable(result.failure().text()));
    QCOMPARE(QDir(dir.file("usb")).entryList({"*part*"}, QDir::Files), QStringList());
}

QEL_TEST_MAIN(tst_Backup)
#include "tst_backup.moc"

// Partial copies that killed backups left go: at the next backup to the
// same name, and at start (in DBBackup): a writer that has ended, also one
// not yet reaped, or whose process id another program (or this one) got
// since. A running copy's file, the finished backups and anything else stay.
void tst_Backup::partialCopiesOfEndedProgramsGo_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("backup") << "backup";
    QTest::newRow("start") << "start";
}

void tst_Backup::partialCopiesOfEndedProgramsGo()
{
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir folder(dir.file("DBBackup"));
    QVERIFY(QDir().mkpath(folder.path()));
    auto make = [&](const QString &name, const QDateTime &written = QDateTime()) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("partial");
        f.flush();
        if (written.isValid())
            QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    };
    // A program that has ended and not been reaped yet.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    QVERIFY(zombie > 0);
    const auto reap = qScopeGuard([zombie] { ::waitpid(zombie, nullptr, 0); });
    QTest::qWait(200);
    // A running program; its id on a file from an hour before it started.
    const TestSupport::RunningProcess running;
    QVERIFY(running.started());
    const QString runningPid = QString::number(running.id());

    QStringList gone;
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : {QString::number(zombie), runningPid, ownPid}) {
        const QString base = QStringLiteral("202401010000.db.qinghe-part-") + pid;
        const QDateTime written = pid == QString::number(zombie) ? QDateTime()
                                                                 : QDateTime::currentDateTime().addSecs(-3600);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            make(base + QLatin1String(suffix), written);
            gone << base + QLatin1String(suffix);
        }
    }
    // A killed restore's copy, and a killed backup to another name: not the
    // name the backup writes, so only a start takes them.
    const QStringList goneAtStart{QStringLiteral("restore-source.db.qinghe-part-%1").arg(zombie),
                                  QStringLiteral("202401050000.db.qinghe-part-%1").arg(zombie)};
    for (const QString &name : goneAtStart)
        make(name);
    if (when == "start")
        gone << goneAtStart;
    const QStringList kept{"202401010000.db",
                           "restore-20240101000000.db",
                           "mine.db",
                           "202401020000.db.qinghe-part-" + runningPid,
                           "202401020000.db.qinghe-part-" + runningPid + "-journal",
                           "202401030000.db.qinghe-part-" + ownPid,
                           "notes.qinghe-part-abc"};
    for (const QString &name : kept)
        make(name);
    QVERIFY(DbBackup::BackupDB(folder.filePath("finished.db")));

    if (when == "backup")
        QVERIFY(DbBackup::BackupDB(folder.filePath("202401010000.db")));
    else
        QVERIFY(DbLinkComponent::OpenDB());
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    const QStringList left = folder.entryList(QDir::Files);
    for (const QString &name : gone)
        QVERIFY2(!left.contains(name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(left.contains(name), qPrintable(name));
    if (when == "backup") {
        for (const QString &name : goneAtStart)
            QVERIFY2(left.contains(name), qPrintable(name));
    }
    QVERIFY(DbRestore::checkProgramDatabase(folder.filePath("finished.db")).isEmpty());
    if (when == "backup")
        QVERIFY(DbRestore::checkProgramDatabase(folder.filePath("202401010000.db")).isEmpty());
}

// Files of other programs that look partial ("<name>.part-<number>"), also
// under the id of a program that has ended, and finished backups stay through
// a backup into their folder and through a start.
void tst_Backup::otherProgramsPartialFilesStay_data()
{
    QTest::addColumn<QString>("folder"); // under the program folder
    QTest::addColumn<QString>("when");
    QTest::newRow("backup into a folder of the user") << "Downloads"
                                                      << "backup";
    QTest::newRow("backup into DBBackup") << "DBBackup"
                                          << "backup";
    QTest::newRow("automatic backup") << "DBBackup"
                                      << "auto";
    QTest::newRow("start") << "DBBackup"
                           << "start";
}

void tst_Backup::otherProgramsPartialFilesStay()
{
    QFETCH(QString, folder);
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir place(dir.file(folder));
    QVERIFY(QDir().mkpath(place.path()));
    // An ended program's id, as a download cut off by a crash leaves it.
    const qint64 ended = TestSupport::endedProcessId();
    QVERIFY(ended > 0);
    const QString endedPid = QString::number(ended);
    const QStringList others{
        "holiday.mp4.part-999999",         QStringLiteral("会议记录.docx.part-30003"), "holiday.mp4.part-" + endedPid,
        "copy.db.part-" + endedPid,        "copy.db.part-" + endedPid + "-journal",    "copy.db.creating-" + endedPid,
        "202401010000.db.part-" + endedPid};
    for (const QString &name : others) {
        QFile f(place.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    QVERIFY(DbBackup::BackupDB(place.filePath("202401010000.db")));
    QVERIFY(DbBackup::BackupDB(place.filePath("copy.db")));
    QStringList expected = others + QStringList{"202401010000.db", "copy.db"};

    if (when == "backup")
        QVERIFY(DbBackup::BackupDB(place.filePath("copy.db")));
    else if (when == "auto")
        QVERIFY(DbBackup::BackupDB());
    else
        QVERIFY(DbLinkComponent::OpenDB());
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    if (when == "auto")
        expected << QFileInfo(DbBackup::autoBackupFileName()).fileName() << "autobackup.lst";
    expected.sort();
    QStringList left = place.entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, expected);
    QVERIFY(DbRestore::checkProgramDatabase(place.filePath("copy.db")).isEmpty());
}

// The version row: none (the data clearing and the console remove it) reads
// as the program's own version, an older one is taken into the program's
// schema, both told in the success box and stored as the program's version
// 1.0; a newer or unreadable one is refused naming it. "<none>" deletes the
// row; on the live database it goes before the backup, as the issue saw it.
void tst_Backup::restoreReadsTheVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("onLive");
    QTest::addColumn<QString>("outcome"); // the note of a restore, or "refused: " and the reason
    QTest::newRow("row deleted before the backup")
        << "<none>" << true << "恢复文件没有版本记录，已按本系统的版本 1.0 恢复。";
    QTest::newRow("row deleted in the file")
        << "<none>" << false << "恢复文件没有版本记录，已按本系统的版本 1.0 恢复。";
    QTest::newRow("blank") << "  " << false << "恢复文件没有版本记录，已按本系统的版本 1.0 恢复。";
    QTest::newRow("older") << "0.9" << false << "恢复文件的版本 0.9 早于本系统的版本 1.0，已按本系统的版本恢复。";
    QTest::newRow("the same, written longer") << "1.0.0" << false << "";
    QTest::newRow("the same") << "1.0" << false << "";
    QTest::newRow("newer") << "1.1" << false << "refused: 恢复文件的版本 1.1 比本系统的版本 1.0 新，请用新版本的程序";
    QTest::newRow("newer by a third number")
        << "1.0.1" << false << "refused: 恢复文件的版本 1.0.1 比本系统的版本 1.0 新，请用新版本的程序";
    QTest::newRow("newer by ten") << "1.10" << false
                                  << "refused: 恢复文件的版本 1.10 比本系统的版本 1.0 新，请用新版本的程序";
    QTest::newRow("unreadable") << "v2" << false << "refused: 恢复文件的版本记录 dbver（v2）无法识别";
}

void tst_Backup::restoreReadsTheVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, onLive);
    QFETCH(QString, outcome);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "saved");
    const QStringList change = version == "<none>"
        ? QStringList{"DELETE FROM pSetup WHERE setupname = 'dbver'"}
        : QStringList{QStringLiteral("UPDATE pSetup SET setupvalue = '%1' WHERE setupname = 'dbver'").arg(version)};
    if (onLive)
        ExecuteSQL(change.first());
    const QString source = dir.file("versioned.db");
    const Result<void> backup = DbBackup::BackupDB(source);
    QVERIFY2(backup, qPrintable(TestSupport::whyFailed(backup)));
    if (!onLive)
        QVERIFY(runOn(source, change));
    setValue("probe", "changed later");

    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(source, &notes);
    QVERIFY(boxes.shown.isEmpty());
    if (outcome.startsWith("refused: ")) {
        QVERIFY(!restore);
        QCOMPARE(restore.failure().text(), QStringLiteral("数据恢复时出错！\n错误描述：") + outcome.mid(9));
        QCOMPARE(value("probe"), QString("changed later"));
        return;
    }
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QCOMPARE(notes, outcome);
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(value("dbver"), QString("1.0"));
}

// A backup is told as made only when the restore would take it; otherwise
// the file of that name stays as it was and the reason is told.
void tst_Backup::backupIsOneTheRestoreTakes_data()
{
    QTest::addColumn<QString>("statement"); // run on the live database
    QTest::addColumn<QString>("reason"); // "" for a backup made
    QTest::newRow("no version row") << "DELETE FROM pSetup WHERE setupname = 'dbver'"
                                    << "";
    QTest::newRow("a newer version") << "UPDATE pSetup SET setupvalue = '2.0' WHERE setupname = 'dbver'"
                                     << "数据库的版本 2.0 比本系统的版本 1.0 新，请用新版本的程序";
    QTest::newRow("admin disabled") << "UPDATE Operator SET State = 1 WHERE LoginName = 'admin'"
                                    << "数据库中的系统管理员 admin 已停用，恢复后将无法登录管理本系统";
    QTest::newRow("admin disabled as a blob")
        << "UPDATE Operator SET State = CAST('1' AS BLOB) WHERE LoginName = 'admin'"
        << "数据库中的系统管理员 admin 已停用，恢复后将无法登录管理本系统";
    // Nothing reads or writes that table: a copy without it restores.
    QTest::newRow("an unused table dropped in the console") << "DROP TABLE Temp1"
                                                            << "";
    QTest::newRow("a goods item without its key")
        << "INSERT INTO Ware (WareID, WareName) VALUES (NULL, '啤酒')"
        << "数据库中表 Ware 的数据不符合本系统的要求：有空的键值（Ware.WareID）";
}

void tst_Backup::backupIsOneTheRestoreTakes()
{
    QFETCH(QString, statement);
    QFETCH(QString, reason);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "older copy");
    const QString target = dir.file("copy.db");
    QVERIFY(DbBackup::BackupDB(target));
    setValue("probe", "now");
    ExecuteSQL(statement);
    const Result<void> backup = DbBackup::BackupDB(target);
    QVERIFY(boxes.shown.isEmpty());
    if (reason.isEmpty()) {
        QVERIFY2(backup, qPrintable(TestSupport::whyFailed(backup)));
        QCOMPARE(DbRestore::checkProgramDatabase(target), QString());
        QVERIFY(DbRestore::RestoreDB(target));
        QCOMPARE(value("probe"), QString("now"));
        return;
    }
    QVERIFY(!backup);
    QCOMPARE(backup.failure().text(), QStringLiteral("数据备份时出错！\n错误描述：这个备份以后不能恢复：") + reason);
    QCOMPARE(valueIn(target, "probe"), QString("older copy"));
    QCOMPARE(QDir(dir.path()).entryList({"copy.db*"}, QDir::Files), QStringList{"copy.db"});
}

// A source whose administrator cannot sign in or cannot manage operators
// would lock everybody out: refused, saying so, and nothing is replaced.
// The administrator is judged as the sign-in and the right check judge it:
// found by its login name, State read as a number however it is spelled, a
// stored password some typing matches, the right S01 read as the right
// check reads it. What the sign-in lets through restores, and admin then
// signs in with the password of the row.
void tst_Backup::restoreRefusesALockedOutSource_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("reason"); // "" when the restore goes through
    QTest::addColumn<QString>("typed"); // what admin signs in with after it
    QTest::addColumn<QString>("login"); // the login name typed
    const QString disabled = "恢复文件中的系统管理员 admin 已停用，恢复后将无法登录管理本系统";
    const QString noPassword = "恢复文件中的系统管理员 admin 的登录密码已损坏，任何密码都不能通过核对，"
                               "恢复后将无法登录管理本系统";
    const QString noRight = "恢复文件中的系统管理员 admin 没有“操作员及权限”（S01）的权限，恢复后将无法管理本系统";
    const auto setAdmin = [](const QString &assignment) {
        return QStringList{QStringLiteral("UPDATE Operator SET %1 WHERE OperatorID = 'ph158'").arg(assignment)};
    };
    QTest::newRow("no operators at all") << QStringList{"DELETE FROM Operator", "DELETE FROM Puissance"}
                                         << "恢复文件中没有系统管理员 admin，恢复后将无法登录管理本系统"
                                         << ""
                                         << "admin";
    QTest::newRow("admin renamed") << QStringList{"UPDATE Operator SET LoginName = 'boss' WHERE LoginName = 'admin'"}
                                   << "恢复文件中没有系统管理员 admin，恢复后将无法登录管理本系统"
                                   << ""
                                   << "admin";
    QTest::newRow("admin disabled") << setAdmin("State = 1") << disabled << ""
                                    << "admin";
    QTest::newRow("admin disabled as 1.0") << setAdmin("State = 1.0") << disabled << ""
                                           << "admin";
    QTest::newRow("admin disabled as the text '1'") << setAdmin("State = '1'") << disabled << ""
                                                    << "admin";
    QTest::newRow("admin disabled as ' 1'") << setAdmin("State = ' 1'") << disabled << ""
                                            << "admin";
    QTest::newRow("admin disabled as a blob '1'") << setAdmin("State = CAST('1' AS BLOB)") << disabled << ""
                                                  << "admin";
    QTest::newRow("no rights") << QStringList{"DELETE FROM Puissance"} << noRight << ""
                               << "admin";
    QTest::newRow("operators right taken away")
        << QStringList{"UPDATE Puissance SET isHave = 0 WHERE OperatorID = 'ph158' AND SysPuissanceID = 'S01'"}
        << noRight << ""
        << "admin";
    QTest::newRow("password a hash of three bytes")
        << setAdmin("pw = 'pbkdf2-sha256$600000$AAAA$BBBB'") << noPassword << ""
        << "admin";
    QTest::newRow("password a hash cut short")
        << setAdmin(QStringLiteral("pw = '%1'").arg(Password::makeHash("s3cret", 1000).chopped(8))) << noPassword << ""
        << "admin";
    QTest::newRow("password a hash of no rounds") << setAdmin("pw = 'pbkdf2-sha256$0$c2FsdHNhbHRzYWx0c2FsdA==$"
                                                              "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA='")
                                                  << noPassword << ""
                                                  << "admin";
    // What the sign-in lets through restores.
    QTest::newRow("state empty") << setAdmin("State = NULL") << ""
                                 << ""
                                 << "admin";
    QTest::newRow("state a blob '0'") << setAdmin("State = CAST('0' AS BLOB)") << ""
                                      << ""
                                      << "admin";
    QTest::newRow("login in capitals, other rights gone")
        << QStringList{"UPDATE Operator SET LoginName = 'ADMIN' WHERE OperatorID = 'ph158'",
                       "DELETE FROM Puissance WHERE SysPuissanceID <> 'S01'"}
        << ""
        << ""
        << "admin";
    QTest::newRow("operators right as a blob '1'")
        << QStringList{"UPDATE Puissance SET isHave = CAST('1' AS BLOB) WHERE OperatorID = 'ph158' AND "
                       "SysPuissanceID = 'S01'"}
        << ""
        << ""
        << "admin";
    QTest::newRow("a new venue's empty password") << setAdmin("pw = ''") << ""
                                                  << ""
                                                  << "admin";
    QTest::newRow("password empty (NULL)") << setAdmin("pw = NULL") << ""
                                           << ""
                                           << "admin";
    QTest::newRow("a password hash of ours")
        << setAdmin(QStringLiteral("pw = '%1'").arg(Password::makeHash("s3cret", 1000))) << ""
        << "s3cret"
        << "admin";
    // A value without our tag is a password an older database kept in the
    // clear: typed as it stands, it signs in.
    QTest::newRow("password of another scheme") << setAdmin("pw = 'scrypt$16384$c2FsdA==$aGFzaA=='") << ""
                                                << "scrypt$16384$c2FsdA==$aGFzaA=="
                                                << "admin";
    // What no typing into the login window can match: the box refuses
    // control characters and takes at most 32767 characters, and a value
    // shaped like a hash the password code does not read as ours was never
    // typed as it stands.
    const QString hashOfX = Password::makeHash("x", 1000);
    const auto lockedOut = [](const QString &why) {
        return QStringLiteral("恢复文件中的系统管理员 admin %1，任何密码都不能通过核对，恢复后将无法登录管理本系统")
            .arg(why);
    };
    QTest::newRow("password holding a NUL")
        << setAdmin("pw = 'se' || char(0) || 'cret'") << lockedOut("的登录密码含有登录窗口不能输入的字符") << ""
        << "admin";
    QTest::newRow("password holding a control character")
        << setAdmin("pw = 'se' || char(7) || 'cret'") << lockedOut("的登录密码含有登录窗口不能输入的字符") << ""
        << "admin";
    QTest::newRow("password with a trailing line feed")
        << setAdmin("pw = 'secret' || char(10)") << lockedOut("的登录密码含有登录窗口不能输入的字符") << ""
        << "admin";
    QTest::newRow("password of 40,000 characters") << setAdmin("pw = replace(hex(zeroblob(20000)), '0', 'x')")
                                                   << lockedOut("的登录密码超过了登录窗口能输入的 32767 个字符") << ""
                                                   << "admin";
    QTest::newRow("password of 32,767 characters")
        << setAdmin("pw = substr(replace(hex(zeroblob(16384)), '0', 'x'), 2)") << "" << QString(32767, 'x') << "admin";
    QTest::newRow("a hash of x with a blank before it") << setAdmin(QStringLiteral("pw = ' %1'").arg(hashOfX))
                                                        << lockedOut("的登录密码是本系统不能核对的密码格式") << ""
                                                        << "admin";
    QTest::newRow("a hash of x with its tag in capitals")
        << setAdmin(QStringLiteral("pw = '%1'").arg("PBKDF2-SHA256" + hashOfX.mid(13)))
        << lockedOut("的登录密码是本系统不能核对的密码格式") << ""
        << "admin";
    QTest::newRow("a bcrypt hash") << setAdmin(
        "pw = 'bcrypt$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW'")
                                   << lockedOut("的登录密码是本系统不能核对的密码格式") << ""
                                   << "admin";
    QTest::newRow("a crypt(3) hash") << setAdmin("pw = '$6$rounds=5000$saltsalt$Xt0UqvmLDa1g3sD1tWqXRB9zq2VnYz3u'")
                                     << lockedOut("的登录密码是本系统不能核对的密码格式") << ""
                                     << "admin";
    // The login name as the sign-in finds it: typed with the blanks it is
    // stored with, it signs in.
    QTest::newRow("login 'admin ' with a blank after it") << setAdmin("LoginName = 'admin '") << ""
                                                          << ""
                                                          << "admin ";
    QTest::newRow("login ' Admin' with a blank before it") << setAdmin("LoginName = ' Admin'") << ""
                                                           << ""
                                                           << " Admin";
    QTest::newRow("'admin' disabled, 'admin ' signs in")
        << QStringList{"UPDATE Operator SET State = 1 WHERE OperatorID = 'ph158'",
                       "INSERT INTO Operator (OperatorID, operatorname, LoginName, pw, State) VALUES ('op2', '店长', "
                       "'admin ', '', 0)",
                       "INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave) VALUES ('op2', 'S01', 1)"}
        << ""
        << ""
        << "admin ";
    QTest::newRow("login 'admin' with a tab after it")
        << setAdmin("LoginName = 'admin' || char(9)") << "恢复文件中没有系统管理员 admin，恢复后将无法登录管理本系统"
        << ""
        << "admin";
}

void tst_Backup::restoreRefusesALockedOutSource()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, reason);
    QFETCH(QString, typed);
    QFETCH(QString, login);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "saved");
    const QString source = dir.file("locked-out.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, statements));
    setValue("probe", "live");
    const QStringList kept = QDir(dir.file("DBBackup")).entryList(QDir::Files);
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY(boxes.shown.isEmpty());
    if (reason.isEmpty()) {
        QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
        QCOMPARE(value("probe"), QString("saved"));
        // The sign-in and the right check let admin in.
        Puissance::OperatorRecord op;
        QVERIFY(Puissance::findOperator(login, &op));
        QCOMPARE(Puissance::signIn(&op, typed), Puissance::SignIn::Allowed);
        Puissance::setOperatorState(op);
        QVERIFY(Puissance::hasPuissance(QString(Rights::Operators)));
        return;
    }
    QVERIFY(!restore);
    QCOMPARE(restore.failure().text(), QStringLiteral("数据恢复时出错！\n错误描述：") + reason);
    QCOMPARE(value("probe"), QString("live"));
    QCOMPARE(queryValue("SELECT count(*) FROM Operator WHERE LoginName = 'admin' AND State = 0"), QString("1"));
    QCOMPARE(QDir(dir.file("DBBackup")).entryList(QDir::Files), kept);
}

// A backup onto a file that has a journal, WAL or shared memory beside it:
// those belong to the file being replaced and go with it, so any reader of
// the new file sees the new copy, not the old file's pages rolled into it.
void tst_Backup::backupReplacesTheTargetsCompanions_data()
{
    QTest::addColumn<QString>("left"); // what the old file left beside it
    QTest::newRow("hot journal of a crashed writer") << "crash";
    QTest::newRow("WAL of a writer killed in WAL mode") << "wal";
    QTest::newRow("24 bytes of junk as journal") << "junk";
}

void tst_Backup::backupReplacesTheTargetsCompanions()
{
    QFETCH(QString, left);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString target = dir.file("DBBackup/b2.db");
    QVERIFY(QDir().mkpath(dir.file("DBBackup")));
    makeFiller(target);
    if (left == "junk")
        junkJournal(target);
    else
        crashWriter(target, left == "wal");
    setValue("probe", "the venue's data");
    const Result<void> backup = DbBackup::BackupDB(target);
    QVERIFY2(backup, qPrintable(TestSupport::whyFailed(backup)));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(readerSees(target, "probe"), QString("the venue's data"));
    QCOMPARE(QDir(dir.file("DBBackup")).entryList({"b2.db*"}, QDir::Files | QDir::Hidden), QStringList{"b2.db"});
    QCOMPARE(DbRestore::checkProgramDatabase(target), QString());
}

// A source with a journal beside it that SQLite would roll into it (junk,
// or another file's crash journal) is read without it and left as it was;
// when the file does not read without it, the box names the journal.
void tst_Backup::restoreLeavesAJournalOut_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("24 bytes of junk") << "junk" << false;
    QTest::newRow("another file's crash journal") << "other" << false;
    QTest::newRow("junk beside a damaged file") << "junk" << true;
}

void tst_Backup::restoreLeavesAJournalOut()
{
    QFETCH(QString, journal);
    QFETCH(bool, damaged);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    // Enough rows that smeared pages hit them.
    for (int i = 0; i < 300; ++i)
        TestSupport::newBill(QStringLiteral("E%1").arg(i)).room(QString(200, QLatin1Char('x'))).make();
    setValue("probe", "saved");
    const QString folder = dir.file("DBBackup");
    const QString source = dir.file("DBBackup/b1.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (damaged) {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (qint64 at = 8 * 4096; at + 4096 <= f.size(); at += 3 * 4096) {
            f.seek(at + 20);
            f.write(QByteArray(200, '\x5a'));
        }
    }
    if (journal == "junk") {
        junkJournal(source);
    } else {
        const QString other = dir.file("other.db");
        makeFiller(other);
        crashWriter(other);
        QVERIFY(QFile::rename(other + "-journal", source + "-journal"));
    }
    const QMap<QString, QByteArray> before = folderContent(folder);
    setValue("probe", "live");

    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(source, &notes);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(folderContent(folder).value("b1.db"), before.value("b1.db"));
    QCOMPARE(folderContent(folder).value("b1.db-journal"), before.value("b1.db-journal"));
    const QString leftOut = QStringLiteral("恢复文件旁的日志文件 %1 不属于这个文件，读取时没有使用它。")
                                .arg(QDir::toNativeSeparators(source + "-journal"));
    if (damaged) {
        QVERIFY(!restore);
        const QString text = restore.failure().text();
        QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：文件已损坏")), qPrintable(text));
        QVERIFY2(text.endsWith(leftOut), qPrintable(text));
        QCOMPARE(value("probe"), QString("live"));
        return;
    }
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(notes, leftOut);
    // Only the kept content of the live file came into the folder.
    QStringList added = folderContent(folder).keys();
    for (const QString &name : before.keys())
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first().startsWith("restore-"), qPrintable(added.first()));
}

// A copy whose writer was killed (a power cut beside a running program, or
// the folder copied away in the middle of a write) restores as SQLite reads
// it: a transaction that never committed is rolled back, also where its
// pages already reached the file; one committed into a -wal is taken. Both
// are worked out on private copies, so every file of the source's folder
// keeps its bytes (reading the source in place would rewrite its -shm).
void tst_Backup::restoreReadsACrashedCopyAsSqliteWould_data()
{
    QTest::addColumn<bool>("walMode");
    QTest::addColumn<double>("restoredSum");
    QTest::addColumn<int>("crashRows");
    QTest::addColumn<QString>("note"); // %1: the journal
    QTest::newRow("journal of a change cut off after its pages spilled")
        << false << 120.0 << 0 << "恢复文件旁有一次中断的写入留下的日志文件 %1，读取时已撤销这次没有完成的修改。";
    QTest::newRow("-wal and -shm of a writer killed after its commit") << true << 1199988.0 << 3000 << "";
}

void tst_Backup::restoreReadsACrashedCopyAsSqliteWould()
{
    QFETCH(bool, walMode);
    QFETCH(double, restoredSum);
    QFETCH(int, crashRows);
    QFETCH(QString, note);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    // Twelve counter sales of 10 each.
    for (int i = 1; i <= 12; ++i)
        ExecuteSQL("INSERT INTO Outsale (ExpenseID, State, factpay) VALUES (?, 1, 10)",
                   {QStringLiteral("20240101-%1").arg(i, 5, 10, QLatin1Char('0'))});
    const QString folder = dir.file("usb");
    QVERIFY(QDir().mkpath(folder));
    const QString source = dir.file("usb/vj.db");
    QVERIFY(DbBackup::BackupDB(source));
    crashWriter(source, walMode,
                "UPDATE Outsale SET factpay = 99999;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO s_log (logid, theContent) SELECT 'crash-' || i, hex(randomblob(100)) FROM n;");
    if (QTest::currentTestFailed())
        return;
    // The cut-off change did reach the file itself.
    if (!walMode)
        QCOMPARE(fileAloneSays(source, "SELECT sum(factpay) FROM Outsale"), QString("1199988"));
    const QMap<QString, QByteArray> before = folderContent(folder);
    QVERIFY(before.contains(walMode ? "vj.db-shm" : "vj.db-journal"));
    ExecuteSQL("UPDATE Outsale SET factpay = 5");

    QCOMPARE(DbRestore::checkProgramDatabase(source), QString());
    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(source, &notes);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(queryValue("SELECT sum(factpay) FROM Outsale").toDouble(), restoredSum);
    QCOMPARE(queryValue("SELECT count(*) FROM s_log WHERE logid LIKE 'crash-%'").toInt(), crashRows);
    QCOMPARE(notes, note.isEmpty() ? note : note.arg(QDir::toNativeSeparators(source + "-journal")));
    QVERIFY(folderContent(folder) == before);
}

// What cannot be a database is named as what it is, in Chinese.
void tst_Backup::restoreNamesWhatTheSourceIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // %1: the source's path
    QTest::newRow("missing") << "missing"
                             << "文件不存在：%1";
    QTest::newRow("a folder") << "folder"
                              << "%1 是一个文件夹，不是数据库文件";
    QTest::newRow("a FIFO") << "fifo"
                            << "%1 是一个管道（FIFO），不是数据库文件";
    QTest::newRow("a UTF-16 database of ours") << "utf16"
                                               << "不是本系统的数据库（文本编码是 UTF-16le，本系统的数据库是 UTF-8）";
}

void tst_Backup::restoreNamesWhatTheSourceIs()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("source.db");
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(source));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    } else if (kind == "utf16") {
        // Our schema and delivered rows, kept as UTF-16 text.
        QFile schema(":/db/schema.sql");
        QFile delivered(":/db/delivered.sql");
        QVERIFY(schema.open(QIODevice::ReadOnly) && delivered.open(QIODevice::ReadOnly));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA encoding = 'UTF-16le'", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, delivered.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    setValue("probe", "live");
    const Result<void> restore = DbRestore::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    if (reason.contains("%1"))
        reason = reason.arg(QDir::toNativeSeparators(source));
    QCOMPARE(restore.failure().text(), QStringLiteral("数据恢复时出错！\n错误描述：") + reason);
    QCOMPARE(value("probe"), QString("live"));
}

// A full disk during a backup or a restore is told in Chinese first, with
// SQLite's words after, and changes nothing.
void tst_Backup::fullDiskIsToldInChinese_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fullFolder"); // under the program folder
    QTest::newRow("backup") << "backup"
                            << "usb";
    QTest::newRow("restore, making the new content") << "restore"
                                                     << "DBBackup";
    QTest::newRow("restore, writing the live file") << "restore"
                                                    << "Data";
}

void tst_Backup::fullDiskIsToldInChinese()
{
    QFETCH(QString, operation);
    QFETCH(QString, fullFolder);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QVERIFY(QDir().mkpath(dir.file("usb")));
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(DbBackup::BackupDB(copy));
    setValue("probe", "live");
    Result<void> result = Result<void>();
    {
        const FullDisk full(dir.file(fullFolder));
        result = operation == "backup" ? DbBackup::BackupDB(dir.file("usb/copy.db")) : DbRestore::RestoreDB(copy);
    }
    QVERIFY(!result);
    QVERIFY(boxes.shown.isEmpty());
    const QString head = operation == "backup" ? QStringLiteral("数据备份时出错！")
                                               : QStringLiteral("数据恢复时出错！");
    QCOMPARE(result.failure().text(), head + QStringLiteral("\n错误描述：磁盘已满，数据没有写入"));
    QCOMPARE(value("probe"), QString("live"));
    QCOMPARE(QDir(dir.file("usb")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(dir.file("DBBackup")).entryList({"*part*"}, QDir::Files), QStringList());
}

// A source picked through a symbolic link is read where SQLite reads it: the
// link resolved, with the -wal, -shm and journal beside the file it leads
// to. A writer's committed changes in that -wal are restored, a crashed
// writer's journal there is rolled back and named where it lies.
void tst_Backup::restoreThroughALinkReadsWhereSqliteReads_data()
{
    QTest::addColumn<QString>("links"); // how the picked name leads to B/venue.db
    QTest::addColumn<bool>("walMode");
    QTest::addColumn<double>("restoredSum");
    QTest::addColumn<int>("crashRows");
    QTest::newRow("relative link, committed WAL") << "relative" << true << 1199988.0 << 3000;
    QTest::newRow("relative link, hot journal") << "relative" << false << 120.0 << 0;
    QTest::newRow("absolute link, committed WAL") << "absolute" << true << 1199988.0 << 3000;
    QTest::newRow("chain of links, committed WAL") << "chain" << true << 1199988.0 << 3000;
    QTest::newRow("chain of links, hot journal") << "chain" << false << 120.0 << 0;
    QTest::newRow("linked folder, hot journal") << "folder" << false << 120.0 << 0;
}

void tst_Backup::restoreThroughALinkReadsWhereSqliteReads()
{
    QFETCH(QString, links);
    QFETCH(bool, walMode);
    QFETCH(double, restoredSum);
    QFETCH(int, crashRows);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    addTwelveSales();
    QVERIFY(QDir().mkpath(dir.file("B")) && QDir().mkpath(dir.file("links/deeper")));
    const QString real = dir.file("B/venue.db");
    QVERIFY(DbBackup::BackupDB(real));
    crashWriter(real, walMode, CrashChange);
    if (QTest::currentTestFailed())
        return;
    QString picked = dir.file("links/linkB.db");
    if (links == "relative") {
        QVERIFY(QFile::link("../B/venue.db", picked));
    } else if (links == "absolute") {
        QVERIFY(QFile::link(real, picked));
    } else if (links == "chain") {
        // linkB.db -> deeper/hop.db -> ../../B/venue.db, each relative to its own folder
        QVERIFY(QFile::link("deeper/hop.db", picked));
        QVERIFY(QFile::link("../../B/venue.db", dir.file("links/deeper/hop.db")));
    } else {
        QVERIFY(QFile::link("../B", dir.file("links/shelf")));
        picked = dir.file("links/shelf/venue.db");
    }
    const QMap<QString, QByteArray> before = folderContent(dir.file("B"));
    const QMap<QString, QByteArray> linksBefore = folderContent(dir.file("links"));
    ExecuteSQL("UPDATE Outsale SET factpay = 5");

    QCOMPARE(DbRestore::checkProgramDatabase(picked), QString());
    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(picked, &notes);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(queryValue("SELECT sum(factpay) FROM Outsale").toDouble(), restoredSum);
    QCOMPARE(queryValue("SELECT count(*) FROM s_log WHERE logid LIKE 'crash-%'").toInt(), crashRows);
    const QString journal = QFileInfo(real).canonicalFilePath() + "-journal";
    QCOMPARE(notes,
             walMode ? QString()
                     : QStringLiteral("恢复文件旁有一次中断的写入留下的日志文件 %1，读取时已撤销这次没有完成的修改。")
                           .arg(QDir::toNativeSeparators(journal)));
    QVERIFY(folderContent(dir.file("B")) == before);
    QVERIFY(folderContent(dir.file("links")) == linksBefore);
}

// A link whose file is gone names the file it leads to.
void tst_Backup::restoreThroughADanglingLinkNamesItsTarget()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QVERIFY(QDir().mkpath(dir.file("B")) && QDir().mkpath(dir.file("links")));
    const QString picked = dir.file("links/linkB.db");
    QVERIFY(QFile::link("../B/moved.db", picked));
    setValue("probe", "live");
    const Result<void> restore = DbRestore::RestoreDB(picked);
    QVERIFY(!restore);
    QCOMPARE(restore.failure().text(),
             QStringLiteral("数据恢复时出错！\n错误描述：文件不存在：%1（%2 是指向它的链接）")
                 .arg(QDir::toNativeSeparators(QFileInfo(dir.file("B")).canonicalFilePath() + "/moved.db"),
                      QDir::toNativeSeparators(picked)));
    QCOMPARE(value("probe"), QString("live"));
}

// A writer of two databases whose transaction committed (its super-journal
// deleted) but was killed before it removed their journals: SQLite reads
// the committed change and plays nothing back, so nothing is said to be
// undone.
void tst_Backup::committedSuperJournalIsNoRollBack()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    addTwelveSales();
    QVERIFY(QDir().mkpath(dir.file("usb")));
    const QString source = dir.file("usb/venue.db");
    QVERIFY(DbBackup::BackupDB(source));
    committedWithSuperJournal(source, dir.file("usb/other.db"), "UPDATE Outsale SET factpay = 20;");
    if (QTest::currentTestFailed())
        return;
    ExecuteSQL("UPDATE Outsale SET factpay = 5");
    QString notes;
    const Result<void> restore = DbRestore::RestoreDB(source, &notes);
    QVERIFY2(restore, qPrintable(TestSupport::whyFailed(restore)));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(queryValue("SELECT sum(factpay) FROM Outsale").toDouble(), 240.0);
    QCOMPARE(notes, QString());
}

// A crashed writer's journal the program may not read is told as a read
// problem of that journal.
void tst_Backup::unreadableJournalIsAReadProblem()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    addTwelveSales();
    QVERIFY(QDir().mkpath(dir.file("usb")));
    const QString source = dir.file("usb/vj.db");
    QVERIFY(DbBackup::BackupDB(source));
    crashWriter(source, false, CrashChange);
    if (QTest::currentTestFailed())
        return;
    const QString journal = source + "-journal";
    QVERIFY(QFile::setPermissions(journal, QFileDevice::Permissions()));
    setValue("probe", "live");
    Result<void> restore = Result<void>();
    {
        const HeldToPermissions held;
        QVERIFY(!QFile(journal).open(QIODevice::ReadOnly));
        restore = DbRestore::RestoreDB(source);
    }
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(restore.failure().text(),
             QStringLiteral("数据恢复时出错！\n错误描述：无法读取文件 %1：没有读取权限")
                 .arg(QDir::toNativeSeparators(QFileInfo(dir.file("usb")).canonicalFilePath() + "/vj.db-journal")));
    QCOMPARE(value("probe"), QString("live"));
}

// Every file a backup or a restore makes is made anew: a link lying under
// its name (or under a name SQLite gives its companions) is removed, never
// written through, and the file it leads to keeps its bytes. %1 is this
// program's id.
void tst_Backup::linksInTheWayAreNeverFollowed_data()
{
    QTest::addColumn<QString>("operation"); // restore of a source kept as "wal", "journal" or "plain"; "backup"; "auto"
    QTest::addColumn<QString>("linked"); // under the program folder
    QTest::newRow("restore's copy of a WAL source") << "wal"
                                                    << "DBBackup/restore-copy.db.qinghe-part-%1";
    QTest::newRow("that copy's -wal") << "wal"
                                      << "DBBackup/restore-copy.db.qinghe-part-%1-wal";
    QTest::newRow("that copy's -shm") << "wal"
                                      << "DBBackup/restore-copy.db.qinghe-part-%1-shm";
    QTest::newRow("restore's copy of a crashed source") << "journal"
                                                        << "DBBackup/restore-copy.db.qinghe-part-%1";
    QTest::newRow("that copy's journal") << "journal"
                                         << "DBBackup/restore-copy.db.qinghe-part-%1-journal";
    QTest::newRow("restore's new content") << "plain"
                                           << "DBBackup/restore-source.db.qinghe-part-%1";
    // The journal rows below hold by SQLite's doing as well: it deletes a
    // journal it finds beside an empty database, a link there included.
    // scratchDatabaseReplacesLinks proves the program's own removal.
    QTest::newRow("its journal") << "plain"
                                 << "DBBackup/restore-source.db.qinghe-part-%1-journal";
    QTest::newRow("the replaced content kept") << "plain"
                                               << "DBBackup/restore-20240506230000.db";
    QTest::newRow("its partial copy") << "plain"
                                      << "DBBackup/restore-20240506230000.db.qinghe-part-%1";
    QTest::newRow("backup's partial copy") << "backup"
                                           << "usb/copy.db.qinghe-part-%1";
    QTest::newRow("backup partial's journal") << "backup"
                                              << "usb/copy.db.qinghe-part-%1-journal";
    QTest::newRow("the backup's own name") << "backup"
                                           << "usb/copy.db";
    QTest::newRow("automatic backup") << "auto"
                                      << "DBBackup/202405062300.db";
    QTest::newRow("automatic backups' list") << "auto"
                                             << "DBBackup/autobackup.lst";
    QTest::newRow("automatic backups' list, partial") << "auto"
                                                      << "DBBackup/autobackup.lst.qinghe-part-%1";
}

void tst_Backup::linksInTheWayAreNeverFollowed()
{
    QFETCH(QString, operation);
    QFETCH(QString, linked);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const auto realTime = qScopeGuard([] { Clock::reset(); });
    Clock::set(QDateTime(QDate(2024, 5, 6), QTime(23, 0)));
    addTwelveSales();
    QVERIFY(QDir().mkpath(dir.file("usb")) && QDir().mkpath(dir.file("DBBackup")));
    const QString source = dir.file("usb/source.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (operation == "wal" || operation == "journal") {
        crashWriter(source, operation == "wal", CrashChange);
        if (QTest::currentTestFailed())
            return;
    }
    const QString victim = dir.file("victim.txt");
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    const QString name = dir.file(linked.contains("%1") ? linked.arg(QCoreApplication::applicationPid()) : linked);
    QVERIFY(QFile::link(victim, name));
    ExecuteSQL("UPDATE Outsale SET factpay = 5");

    Result<void> done = Result<void>();
    if (operation == "backup")
        done = DbBackup::BackupDB(dir.file("usb/copy.db"));
    else if (operation == "auto")
        done = DbBackup::BackupDB();
    else
        done = DbRestore::RestoreDB(source);
    QVERIFY2(done, qPrintable(TestSupport::whyFailed(done)));
    QVERIFY(boxes.shown.isEmpty());
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the user's own"));
    QVERIFY(!QFileInfo(name).isSymLink());
    if (operation == "wal")
        QCOMPARE(queryValue("SELECT sum(factpay) FROM Outsale").toDouble(), 1199988.0);
    else if (operation == "journal" || operation == "plain")
        QCOMPARE(queryValue("SELECT sum(factpay) FROM Outsale").toDouble(), 120.0);
}

// Links the user or the system made in the folders above a file (a venue
// kept on a second disk, DBBackup on another one, a mounted share picked)
// are followed: backups and restores work through them and leave them be.
void tst_Backup::linkedFoldersAreFollowed_data()
{
    QTest::addColumn<QString>("placement"); // "program": its folder reached through a link; "DBBackup"; "picked"
    QTest::addColumn<QString>("operation"); // "auto", "named" (into DBBackup), "picked" (into stick/), "restore"
    for (const char *operation : {"auto", "named", "picked", "restore"})
        QTest::addRow("program folder through a link, %s", operation) << "program" << operation;
    for (const char *operation : {"auto", "named", "restore"})
        QTest::addRow("DBBackup a link, %s", operation) << "DBBackup" << operation;
    for (const char *operation : {"picked", "restore"})
        QTest::addRow("picked folder through a link, %s", operation) << "picked" << operation;
}

void tst_Backup::linkedFoldersAreFollowed()
{
    QFETCH(QString, placement);
    QFETCH(QString, operation);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString saved = outside.filePath("saved.db");
    setValue("probe", "saved");
    QVERIFY(DbBackup::BackupDB(saved));
    setValue("probe", "live");

    // The program folder as the program knows it; its real place is dir.
    QString program = dir.path();
    QString linkName; // the link that must stay a link
    if (placement == "program") {
        // venue/ reached as via/venue, via a link to the disk that holds it.
        DbConnection::closeDB();
        linkName = outside.filePath("via");
        QVERIFY(QFile::link(QFileInfo(dir.path()).absolutePath(), linkName));
        program = linkName + '/' + QFileInfo(dir.path()).fileName();
        AppState::InitAppInfo(program);
        QVERIFY(DbLinkComponent::OpenDB());
    } else if (placement == "DBBackup") {
        QVERIFY(QDir(dir.file("DBBackup")).removeRecursively());
        QVERIFY(QDir().mkpath(outside.filePath("disk2/backups")));
        linkName = dir.file("DBBackup");
        QVERIFY(QFile::link(outside.filePath("disk2/backups"), linkName));
    }
    QVERIFY(QDir().mkpath(outside.filePath("usb")));
    if (placement == "picked") {
        linkName = dir.file("stick");
        QVERIFY(QFile::link(outside.filePath("usb"), linkName));
    } else {
        QVERIFY(QDir().mkpath(dir.file("stick")));
    }
    const auto restoreFolder = qScopeGuard([&dir] { AppState::InitAppInfo(dir.path()); });

    const QString stick = program + "/stick";
    QString written;
    Result<void> done = Result<void>();
    if (operation == "auto") {
        done = DbBackup::BackupDB();
        written = DbBackup::autoBackupFileName();
    } else if (operation == "named") {
        written = program + "/DBBackup/named.db";
        done = DbBackup::BackupDB(written);
    } else if (operation == "picked") {
        written = stick + "/copy.db";
        done = DbBackup::BackupDB(written);
    } else {
        // A crashed writer's journal beside it: rolled back on a scratch
        // copy in DBBackup.
        QVERIFY(QFile::copy(saved, stick + "/saved.db"));
        crashWriter(stick + "/saved.db", false, CrashChange);
        if (QTest::currentTestFailed())
            return;
        done = DbRestore::RestoreDB(stick + "/saved.db");
    }
    QVERIFY2(done, qPrintable(TestSupport::whyFailed(done)));
    QVERIFY(boxes.shown.isEmpty());
    if (operation == "restore") {
        QCOMPARE(value("probe"), QString("saved"));
        QCOMPARE(queryValue("SELECT count(*) FROM s_log WHERE logid LIKE 'crash-%'").toInt(), 0);
        // What was replaced is kept in DBBackup, wherever it lies.
        QCOMPARE(QDir(program + "/DBBackup").entryList({"restore-*.db"}, QDir::Files).size(), 1);
    } else {
        QVERIFY(!QFileInfo(written).isSymLink());
        QCOMPARE(valueIn(written, "probe"), QString("live"));
        QCOMPARE(value("probe"), QString("live"));
    }
    if (!linkName.isEmpty())
        QVERIFY(QFileInfo(linkName).isSymLink());
    for (const QString &folder : {program + "/DBBackup", stick}) {
        const QStringList partial = QDir(folder).entryList({"*.qinghe-part-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(partial.isEmpty(), qPrintable(folder + ": " + partial.join(' ')));
    }
}

// A scratch database is made anew under its name and its companions' with
// no link left at any of them, whatever SQLite would make of one; and it
// goes the same way. The file a link leads to keeps its bytes.
void tst_Backup::scratchDatabaseReplacesLinks_data()
{
    QTest::addColumn<QString>("suffix"); // of the name the link lies under
    QTest::newRow("its own name") << "";
    for (const char *companion : DbFileCopy::Companions)
        QTest::newRow(companion) << companion;
}

void tst_Backup::scratchDatabaseReplacesLinks()
{
    QFETCH(QString, suffix);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString victim = folder.filePath("victim.txt");
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own");
    }
    const QString scratch = folder.filePath("scratch.db");
    const QString linked = scratch + suffix;
    QVERIFY(QFile::link(victim, linked));
    QCOMPARE(DbFileCopy::makeScratchDatabase(scratch), QString());
    QVERIFY(!QFileInfo(linked).isSymLink());
    QVERIFY(!QFileInfo(scratch).isSymLink());
    QCOMPARE(QFileInfo(scratch).size(), 0);

    // Removed the same way: the link itself, never what it leads to.
    QFile::remove(linked);
    QVERIFY(QFile::link(victim, linked));
    DbFileCopy::removeScratchDatabase(scratch);
    QVERIFY(!QFileInfo(linked).isSymLink());
    QVERIFY(!QFileInfo::exists(scratch));
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the user's own"));
}

// A restore refuses what the user mends (the file picked, its rows) and
// tells a failed step of its own (a folder it cannot make, a full disk) as
// an error; both in the same box.
void tst_Backup::restoreTellsWhatFailedApartFromWhatItRefuses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("told"); // after "数据恢复时出错！\n错误描述："
    QTest::newRow("the source gone") << "gone" << false << "文件不存在";
    QTest::newRow("the source not a database") << "text" << false << "不是有效的数据库文件";
    QTest::newRow("the source lacking a table") << "no table" << false << "缺少表 Member";
    QTest::newRow("the source of a newer version") << "newer" << false << "比本系统的版本 1.0 新";
    QTest::newRow("DBBackup cannot be made") << "no DBBackup" << true << "无法创建文件夹";
    QTest::newRow("DBBackup cannot be made for a WAL source's copy") << "wal, no DBBackup" << true << "无法创建文件夹";
    QTest::newRow("the disk full making the new content") << "DBBackup full" << true << "磁盘已满";
    QTest::newRow("the disk full writing the live file") << "Data full" << true << "磁盘已满";
}

void tst_Backup::restoreTellsWhatFailedApartFromWhatItRefuses()
{
    QFETCH(QString, how);
    QFETCH(bool, error);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    addTwelveSales();
    QVERIFY(QDir().mkpath(dir.file("usb")));
    const QString source = dir.file("usb/source.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (how == "gone") {
        QVERIFY(QFile::remove(source));
    } else if (how == "text") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
    } else if (how == "no table") {
        QVERIFY(runOn(source, {"DROP TABLE Member"}));
    } else if (how == "newer") {
        QVERIFY(runOn(source, {"UPDATE pSetup SET setupvalue = '1.1' WHERE setupname = 'dbver'"}));
    } else if (how.endsWith("no DBBackup")) {
        if (how.startsWith("wal")) {
            crashWriter(source, true, CrashChange);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(QFileInfo::exists(source + "-wal"));
        }
        QVERIFY(QDir(dir.file("DBBackup")).removeRecursively());
        QFile blocker(dir.file("DBBackup"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    setValue("probe", "live");
    Result<void> restore = Result<void>();
    if (how.endsWith(" full")) {
        const FullDisk full(dir.file(how.section(' ', 0, 0)));
        restore = DbRestore::RestoreDB(source);
    } else {
        restore = DbRestore::RestoreDB(source);
    }
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.failure().text();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")), qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
    QCOMPARE(restore.failure().isError(), error);
    QCOMPARE(restore.failure().icon(), Failure::Icon::Critical);
    QCOMPARE(value("probe"), QString("live"));
}
