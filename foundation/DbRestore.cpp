#include "DbRestore.h"

#include "AppState.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbErrorText.h"
#include "DbFileCopy.h"
#include "DbLinkComponent.h"
#include "DbSchemaCheck.h"
#include "ErrorText.h"
#include "Failure.h"
#include "Result.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbRestore {

namespace {

using DbFileCopy::Companions;
using DbFileCopy::copyPages;
using DbFileCopy::makeScratchDatabase;
using DbFileCopy::removeScratchDatabase;
using DbFileCopy::sqliteMessage;
using DbSchemaCheck::addedTables;
using DbSchemaCheck::column;
using DbSchemaCheck::compareVersions;
using DbSchemaCheck::contentProblem;
using DbSchemaCheck::exec;
using DbSchemaCheck::execRaw;
using DbSchemaCheck::integrityText;
using DbSchemaCheck::programVersion;
using DbSchemaCheck::quoted;
using DbSchemaCheck::readOnlyUri;
using DbSchemaCheck::rows;
using DbSchemaCheck::runSchema;
using DbSchemaCheck::storedVersion;
using DbSchemaCheck::unusedTables;

QString readProblem(const QString &file, int error)
{
    return QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(file), SafeFile::readReasonText(error));
}

// Copies the bytes of one file to a new one of ours (never through a link
// lying under its name); empty when done, else why. *ioError tells a
// failure of the disk or of our own file from one of the file read (gone,
// not ours to read), which is the user's to mend.
QString copyBytes(const QString &from, const QString &to, bool *ioError)
{
    *ioError = false;
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *ioError = errno == EIO;
        return readProblem(from, errno);
    }
    const int out = SafeFile::createNew(to);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        *ioError = true;
        return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(to), SafeFile::reasonText(error));
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QString why;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *ioError = errno == EIO;
            why = readProblem(from, errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n && why.isEmpty();) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *ioError = true;
                why = QStringLiteral("无法写入文件 %1：%2")
                          .arg(QDir::toNativeSeparators(to), SafeFile::reasonText(w < 0 ? errno : EIO));
            } else {
                done += w;
            }
        }
        if (!why.isEmpty())
            break;
    }
    ::close(in);
    if (::close(out) != 0 && why.isEmpty()) {
        *ioError = true;
        why = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(to), SafeFile::reasonText(errno));
    }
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
    // Whether open's problem was the program's own (its scratch copies, the
    // disk) rather than the file's.
    bool ioError() const { return m_ioError; }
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
        if (!QDir().mkpath(folder)) {
            m_ioError = true;
            return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        }
        // The rebuild attaches the copy with no link allowed in its name.
        m_scratch = DbFileCopy::inResolvedFolder(m_scratch);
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
                why = copyBytes(from, m_scratch + QLatin1String(suffix), &m_ioError);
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
            why = copyBytes(m_file, m_scratch, &m_ioError);
        if (why.isEmpty())
            why = copyBytes(journal(), m_scratch + QStringLiteral("-journal"), &m_ioError);
        if (!why.isEmpty())
            return why;
        const bool played = settle(m_scratch);
        const bool unchanged = played && sameBytes(m_file, m_scratch, &why);
        // Both were read a moment ago.
        m_ioError = !why.isEmpty();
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
        int rc = DbFileCopy::openOwnDatabase(file, &db, SQLITE_OPEN_READWRITE);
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
    bool m_ioError = false;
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

// What a rebuilt database did not take as the source had it.
struct Rebuilt
{
    QStringList leftOut; // what of the source stayed out ("索引 idx_x", "表 Member 的改动")
    QStringList emptied; // unused tables the source lacks or has without all their columns
    QString versionNote; // a missing or older version read as the program's
    bool sourcesFault = false; // a failure is the source's (its tables or rows), not the program's
};

// The source's schema name while it is attached.
const char kSource[] = "restore_source";

QString kindName(const QString &type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    return type;
}

// Objects SQLite keeps by itself: a table's key and unique indexes (which
// have no SQL text; one of that name with a text was made by hand), the
// AUTOINCREMENT counters and the statistics of ANALYZE.
bool keptBySqlite(const QString &type, const QString &name, const QString &sql)
{
    if (type == QLatin1String("index"))
        return sql.isEmpty() && name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive);
    if (type == QLatin1String("table"))
        return name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0
            || name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive);
    return false;
}

// What the source holds beyond the program's schema (already built in main).
QStringList foreignObjects(sqlite3 *db, QString *error)
{
    QHash<QString, QString> ours; // "type name" in lower case -> SQL
    for (const QStringList &row : rows(db, "SELECT type, name, sql FROM main.sqlite_master", {}, error))
        ours.insert(row.at(0) + QLatin1Char(' ') + row.at(1).toLower(), row.at(2).simplified());
    QStringList out;
    const QByteArray sql = QByteArray("SELECT type, name, sql FROM ") + kSource + ".sqlite_master ORDER BY type, name";
    for (const QStringList &row : rows(db, sql, {}, error)) {
        const QString &type = row.at(0);
        const QString &name = row.at(1);
        if (keptBySqlite(type, name, row.at(2)))
            continue;
        const QString key = type + QLatin1Char(' ') + name.toLower();
        const QString label = kindName(type) + QLatin1Char(' ') + name;
        if (!ours.contains(key))
            out << label;
        else if (ours.value(key).compare(row.at(2).simplified(), Qt::CaseInsensitive) != 0)
            out << label + QStringLiteral(" 的改动");
    }
    return out;
}

// The broken rule of a failed insert in words, SQLite's own text otherwise.
QString constraintText(sqlite3 *db, const QString &sqliteText)
{
    // "UNIQUE constraint failed: Table.Column, Table.Column"
    const QString columns = sqliteText.section(QStringLiteral(": "), 1);
    switch (sqlite3_extended_errcode(db)) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return QStringLiteral("有重复的键值（%1）").arg(columns);
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("有空值（%1）").arg(columns);
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("有不合规定的值（%1）").arg(columns);
    default:
        return sqliteText;
    }
}

// Copies the rows of one of the program's tables from the source. Every
// name in the statement comes from the program's own schema. *absent tells
// a refusal because the source lacks the table or one of its columns;
// *sourcesFault any failure that is the source's, not the disk's.
// Whether the attached source has a table of that name at all.
bool sourceHasTable(sqlite3 *db, const QString &table)
{
    QString error;
    return !rows(db,
                 QByteArray("SELECT 1 FROM ") + kSource
                     + ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                 {table}, &error)
                .isEmpty()
        || !error.isEmpty();
}

QString copyTable(sqlite3 *db, const QString &table, bool *absent, bool *sourcesFault)
{
    *absent = false;
    *sourcesFault = true;
    QString error;
    const QList<QStringList> found = rows(
        db,
        QByteArray("SELECT type, sql FROM ") + kSource
            + ".sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE",
        {table}, &error);
    if (!error.isEmpty())
        return error;
    // A view or a virtual table of that name would run code of the file's own.
    if (found.isEmpty() || found.first().at(0) != QLatin1String("table")
        || !found.first().at(1).startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
        *absent = true;
        return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(table);
    }

    QSet<QString> theirs;
    for (const QStringList &row :
         rows(db, "SELECT name, hidden FROM pragma_table_xinfo(?, ?)", {table, QLatin1String(kSource)}, &error)) {
        if (row.at(1) != QLatin1String("1"))
            theirs.insert(row.at(0).toLower());
    }
    const QList<QStringList> columns = rows(db, "SELECT name FROM pragma_table_info(?, 'main')", {table}, &error);
    if (!error.isEmpty())
        return error;
    QByteArray list;
    for (const QStringList &row : columns) {
        if (!theirs.contains(row.at(0).toLower())) {
            *absent = true;
            return QStringLiteral("不是本系统的数据库（表 %1 缺少列 %2）").arg(table, row.at(0));
        }
        list += (list.isEmpty() ? "" : ", ") + quoted(row.at(0));
    }
    // The row ids come along: lists shown in the order rows were entered
    // sort by them. A table without them, or whose columns hide them all,
    // gives its rows in any order.
    const QByteArray from = QByteArray(" FROM ") + kSource + '.' + quoted(table);
    QByteArray rowid;
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        if (theirs.contains(QLatin1String(name)))
            continue;
        sqlite3_stmt *probe = nullptr;
        if (sqlite3_prepare_v2(db, (QByteArray("SELECT ") + name + from).constData(), -1, &probe, nullptr) == SQLITE_OK)
            rowid = name;
        sqlite3_finalize(probe);
        break;
    }
    const QByteArray sql = "INSERT INTO main." + quoted(table) + " (" + (rowid.isEmpty() ? "" : "rowid, ") + list
        + ") SELECT " + (rowid.isEmpty() ? QByteArray() : rowid + ", ") + list + from;
    error = execRaw(db, sql);
    if (error.isEmpty())
        return error;
    // A full disk or a read error is not the rows' fault.
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) != SQLITE_CONSTRAINT) {
        *sourcesFault = (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
        return DbErrorText::describeEngineError(code, error);
    }
    return QStringLiteral("恢复文件中表 %1 的数据不符合本系统的要求：%2").arg(table, constraintText(db, error));
}

QString copyRows(sqlite3 *db, const QByteArray &sourceUri, Rebuilt *out)
{
    QString error;
    rows(db, QByteArray("ATTACH ? AS ") + kSource, {QString::fromUtf8(sourceUri)}, &error);
    if (!error.isEmpty()) {
        out->sourcesFault = true;
        return QStringLiteral("无法读取恢复文件：") + error;
    }
    const QList<QStringList> tables = rows(
        db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", {},
        &error);
    if (error.isEmpty())
        error = exec(db, "BEGIN");
    for (const QStringList &table : tables) {
        if (!error.isEmpty())
            break;
        bool absent = false;
        error = copyTable(db, table.first(), &absent, &out->sourcesFault);
        // Nothing reads it: the table stays as the schema made it, empty.
        if (absent && unusedTables().contains(table.first(), Qt::CaseInsensitive)) {
            out->emptied << table.first();
            error.clear();
        }
        // A copy made before the table came: it stays empty, as the
        // connection would have made it.
        if (absent && addedTables().contains(table.first(), Qt::CaseInsensitive) && !sourceHasTable(db, table.first()))
            error.clear();
        if (error.isEmpty())
            out->sourcesFault = false;
    }
    if (error.isEmpty())
        out->leftOut = foreignObjects(db, &error);
    // The definition of a table made anew is no news of its own.
    out->leftOut.removeIf([out](const QString &label) {
        for (const QString &table : std::as_const(out->emptied)) {
            if (label.compare(QStringLiteral("表 %1 的改动").arg(table), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    });
    if (error.isEmpty())
        error = exec(db, "COMMIT");
    if (!sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
    exec(db, QByteArray("DETACH ") + kSource);
    return error;
}

// Makes target, a new file, from the program's own schema at the given page
// size and copies into it the rows of the program's tables and columns from
// the database sourceUri opens (read only, see readOnlyUri). Nothing else of
// the source comes in: its triggers, views, indexes, other tables and
// columns, its own definitions of our tables; those are named in
// out->leftOut. An unused table it cannot take whole stays empty
// (out->emptied). The rows are held to contentProblem; a missing or older
// version becomes the program's, told in out->versionNote. Empty answer when
// target is complete and sound; else why, naming the table the source lacks
// or whose rows break the program's keys and constraints.
QString buildFromRows(const QByteArray &sourceUri, const QString &target, int pageSize, Rebuilt *out)
{
    *out = Rebuilt();
    sqlite3 *db = nullptr;
    int rc = DbFileCopy::openOwnDatabase(target, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    QString error = rc == SQLITE_OK ? QString() : DbFileCopy::sqliteMessage(db, rc);
    if (error.isEmpty()) {
        // Nothing of the source's schema runs while its rows are read.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // A scratch file: made whole or thrown away, so no journal on disk.
        error = exec(db,
                     "PRAGMA page_size = " + QByteArray::number(pageSize)
                         + "; PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN;");
    }
    if (error.isEmpty())
        error = runSchema(db);
    if (error.isEmpty())
        error = exec(db, "COMMIT");
    else if (!sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
    if (error.isEmpty())
        error = copyRows(db, sourceUri, out);
    if (error.isEmpty()) {
        const QStringList check = column(db, "PRAGMA integrity_check", &error);
        if (error.isEmpty() && (check.isEmpty() || check.first() != QLatin1String("ok")))
            error = integrityText(check);
    }
    if (error.isEmpty()) {
        const QStringList broken = column(db, "PRAGMA foreign_key_check", &error);
        if (error.isEmpty() && !broken.isEmpty()) {
            out->sourcesFault = true;
            error = QStringLiteral("恢复文件中表 %1 的数据不符合本系统的要求：引用的数据不存在").arg(broken.first());
        }
    }
    const QString subject = QStringLiteral("恢复文件");
    if (error.isEmpty()) {
        error = contentProblem(db, readOnlyUri(target), subject);
        out->sourcesFault = !error.isEmpty();
    }
    // The rows now stand in the program's own schema: a missing or older
    // version becomes the program's, as a new database is made.
    const QString stored = error.isEmpty() ? storedVersion(db, &error) : QString();
    const QString program = programVersion();
    if (error.isEmpty() && stored != program) {
        if (stored.isEmpty())
            out->versionNote = QStringLiteral("%1没有版本记录，已按本系统的版本 %2 恢复。").arg(subject, program);
        else if (compareVersions(stored, program) < 0)
            out->versionNote = QStringLiteral("%1的版本 %2 早于本系统的版本 %3，已按本系统的版本恢复。")
                                   .arg(subject, stored, program);
        rows(db, "INSERT OR REPLACE INTO pSetup (setupname, setupvalue) VALUES ('dbver', ?)", {program}, &error);
    }
    if (error.isEmpty()) {
        const QStringList size = column(db, "PRAGMA page_size", &error);
        if (error.isEmpty() && size.value(0).toInt() != pageSize)
            error = QStringLiteral("无法建立页大小为 %1 字节的数据库").arg(pageSize);
    }
    sqlite3_close(db);
    return error;
}

} // namespace

QString readBackProblem(const QString &file)
{
    SourceFile written(file, scratchFolder());
    QString error = written.open();
    if (error.isEmpty())
        error = DbSchemaCheck::uriProblem(written.uri(), written.file(), DbSchemaCheck::Depth::Tables, false);
    return written.explain(error);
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
    // Both tell the same box. A refusal is what the user mends: the file
    // picked, its rows, a moment to wait. An error is a step of the
    // program's own that failed: a full disk, a failing device, a folder or
    // file it could not make.
    const auto told = [](const QString &why) { return QStringLiteral("数据恢复时出错！\n错误描述：") + why; };
    const auto refuse = [&told](const QString &why) {
        return Result<void>(Failure::refusal(told(why), Failure::Icon::Critical));
    };
    const auto fail = [&told, &refuse](const QString &why) {
        if (DbFileCopy::stoppedOrLockedOut(why))
            return refuse(why);
        return Result<void>(Failure::error(ErrorText::GeneralErrorNumber, why, QStringLiteral("RestoreDB"),
                                           QStringLiteral("ZRmdDBBackup"), ErrorText::ErrorPlace::Module)
                                .toldAs(told(why), Failure::Icon::Critical));
    };
    if (notes)
        notes->clear();
    const QString live = DbConnection::DbConnection().databaseName();
    if (live.isEmpty() || !DbConnection::rawHandle())
        return fail(QStringLiteral("数据库没有打开"));
    // Before the source is looked at: the live file is read by SQLite only.
    if (DbConnection::isDatabaseFile(source))
        return refuse(QStringLiteral("不能用正在使用的数据库恢复自己"));
    const QString backups = scratchFolder();
    SourceFile sourceFile(source, backups);
    QString check = sourceFile.open();
    if (check.isEmpty())
        check = DbSchemaCheck::uriProblem(sourceFile.uri(), sourceFile.file(), DbSchemaCheck::Depth::Sound, true);
    if (!check.isEmpty())
        return sourceFile.ioError() ? fail(sourceFile.explain(check)) : refuse(sourceFile.explain(check));
    if (DbConnection::inTransaction())
        return refuse(QStringLiteral("数据库正在写入，请稍候再试"));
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
    Rebuilt taken;
    QString error = makeScratchDatabase(rebuilt);
    if (error.isEmpty())
        error = buildFromRows(sourceFile.uri(), rebuilt, livePage, &taken);
    if (!error.isEmpty()) {
        removeRebuilt();
        return taken.sourcesFault ? refuse(sourceFile.explain(error)) : fail(sourceFile.explain(error));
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
    DbFileCopy::Steps keepSteps;
    keepSteps.makeFolder = true;
    error = DbFileCopy::copyLiveDatabase(keep, keepSteps, half(0));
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

} // namespace DbRestore
