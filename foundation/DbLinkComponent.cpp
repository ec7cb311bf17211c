#include "DbLinkComponent.h"

#include "AppState.h"
#include "AutoRun.h"
#include "ConfigIni.h"
#include "DbConnection.h"
#include "DbSchemaCheck.h"
#include "SafeFile.h"
#include "TextOrder.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QStringList g_creationScripts;

QString configFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("config.ini"));
}

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qel_db_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddOrdered(1) + 1);
}

void removeDatabaseFiles(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Runs a whole script; empty answer when it went through.
QString execScript(sqlite3 *h, const QByteArray &script)
{
    if (script.trimmed().isEmpty())
        return QString();
    char *message = nullptr;
    const int rc = sqlite3_exec(h, script.constData(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return QString();
    const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    return text;
}

// True when SQLite finds no database header in the file. Read through a
// read-only connection, which shares this process's locks on the file with
// any other connection to it.
bool headerIsForeign(const QString &file)
{
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_NOTADB;
}

QString readResource(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.exists()) {
        out.clear();
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取 %1").arg(path);
    out = f.readAll();
    return QString();
}

} // namespace

Result<void> DbLinkComponent::OpenDB()
{
    DbLinkComponent link;
    bool ok = false;
    try {
        ok = link.open(AppState::AppPath);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        DbConnection::setConnection(link.connectionName());
        return {};
    }
    if (!link.lastError().isEmpty())
        qWarning("OpenDB: %s", qPrintable(link.lastError()));
    return Failure::refusal(link.lastError(), Failure::Icon::Critical);
}

bool DbLinkComponent::reopenDB()
{
    DbConnection::disconnectDB();
    QSqlDatabase db = DbConnection::DbConnection();
    if (!db.isValid())
        return false;
    if (!db.open()) {
        qWarning("ReopenDB: %s", qPrintable(db.lastError().text()));
        return false;
    }
    // The same wait as when the link opened it.
    int busyTimeout = DbConnection::DefaultBusyTimeout;
    static const QRegularExpression re(QStringLiteral("QSQLITE_BUSY_TIMEOUT=(\\d+)"));
    const auto m = re.match(db.connectOptions());
    if (m.hasMatch())
        busyTimeout = m.captured(1).toInt();
    const QString problem = prepareConnection(db, busyTimeout);
    if (!problem.isEmpty()) {
        qWarning("ReopenDB: %s", qPrintable(problem));
        db.close();
        return false;
    }
    return true;
}

DbLinkComponent::~DbLinkComponent()
{
    // A connection that was not made the program's connection goes with us.
    if (!m_connectionName.isEmpty() && m_connectionName != DbConnection::connectionName())
        DbConnection::dropConnection(m_connectionName);
}

QString DbLinkComponent::databaseFileFor(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString configured = configuredFile(programFolder);
    if (configured.isEmpty())
        return folder.filePath(QStringLiteral("Data/dat.db"));
    // A setting written on Windows reads "Data\dat.db": a backslash is a
    // folder separator here too, never part of a file name.
    QString path = configured;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(folder.absoluteFilePath(path));
}

QString DbLinkComponent::defaultDatabaseFile(const QString &programFolder)
{
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral("Data/dat.db")));
}

QString DbLinkComponent::sqliteMismatch(const SqliteBuild &driver, const SqliteBuild &linked)
{
    if (!driver.version.isEmpty() && driver.version == linked.version && driver.sourceId == linked.sourceId)
        return QString();
    // The same version number may come from two builds: then their dates tell them apart.
    const bool sameVersion = driver.version == linked.version;
    auto describe = [sameVersion](const SqliteBuild &build) {
        if (build.version.isEmpty())
            return QStringLiteral("无法读取");
        return sameVersion ? QStringLiteral("%1，%2").arg(build.version, build.sourceId.left(19)) : build.version;
    };
    return QStringLiteral("Qt 数据库驱动所用的 SQLite（%1）与本程序所用的 SQLite（%2）不是同一个库，"
                          "程序不能安全地使用数据库，将退出。请安装与 Qt 数据库驱动相同的 SQLite 库后再启动。")
        .arg(describe(driver), describe(linked));
}

DbLinkComponent::SqliteBuild DbLinkComponent::linkedSqlite()
{
    return {QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(sqlite3_sourceid())};
}

DbLinkComponent::SqliteBuild DbLinkComponent::driverSqlite(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) || !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

QString DbLinkComponent::sqliteLibraryProblem()
{
    const QString name = uniqueConnectionName();
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        problem = sqliteMismatch(db.open() ? driverSqlite(db) : SqliteBuild{}, linkedSqlite());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

QString DbLinkComponent::prepareConnection(QSqlDatabase &db, int busyTimeout)
{
    // Before the driver's handle is given to the linked library.
    const QString foreign = sqliteMismatch(driverSqlite(db), linkedSqlite());
    if (!foreign.isEmpty())
        return foreign;
    QSqlQuery q(db);
    auto run = [&q](const QString &sql, QString *firstValue) -> QString {
        if (!q.exec(sql))
            return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
        if (firstValue)
            *firstValue = q.next() ? q.value(0).toString() : QString();
        q.finish();
        return QString();
    };
    QString value;
    QString error = run(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeout), nullptr);
    if (!error.isEmpty())
        return error;
    // A foreign or damaged file fails here, before anything is written to
    // it. No full integrity check: a login must not cost more as the years
    // of data grow (a restore source gets the full check).
    if (sqlite3 *h = DbConnection::rawHandle(db)) {
        error = DbSchemaCheck::problem(h, DbSchemaCheck::Depth::Tables);
        if (!error.isEmpty())
            return error;
        if (!TextOrder::registerWith(h))
            return QStringLiteral("不能设置中文排序");
    }
    error = run(QStringLiteral("PRAGMA journal_mode = WAL"), &value);
    if (!error.isEmpty())
        return error;
    if (value.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning("database not in WAL mode: %s", qPrintable(value));
    // A database of an older version gets the tables that came since.
    if (sqlite3 *h = DbConnection::rawHandle(db)) {
        error = DbSchemaCheck::addMissingTables(h);
        if (!error.isEmpty())
            return error;
    }
    error = run(QStringLiteral("PRAGMA synchronous = FULL"), nullptr);
    if (!error.isEmpty())
        return error;
    return run(QStringLiteral("PRAGMA foreign_keys = OFF"), nullptr);
}

bool DbLinkComponent::open(const QString &programFolder)
{
    m_lastError.clear();
    if (!m_connectionName.isEmpty() && m_connectionName != DbConnection::connectionName())
        DbConnection::dropConnection(m_connectionName);
    m_connectionName.clear();

    m_databaseFile = databaseFileFor(programFolder);
    const QString file = m_databaseFile;
    const QFileInfo info(file);

    SafeFile::removeStale(info.absolutePath(), QStringLiteral("creating"), info.fileName());
    removeLeftovers(programFolder);
    if (!info.exists())
        recoverLeftover(file);
    QFileInfo now(file);
    if (!now.exists() || (now.isFile() && now.size() == 0)) {
        // Only the program's own default file is made on first start; a
        // configured file that is missing is a wrong setting or a lost disk,
        // and an empty database there would hide it.
        if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()) != defaultDatabaseFile(programFolder)) {
            m_lastError = QStringLiteral("数据库文件 %1 不存在").arg(QDir::toNativeSeparators(file));
            return false;
        }
        // A file of no bytes holds nothing to lose: build it like a new one.
        if (now.exists() && !QFile::remove(file)) {
            m_lastError = QStringLiteral("无法替换空的数据库文件 %1").arg(QDir::toNativeSeparators(file));
            return false;
        }
        m_lastError = create(file);
        if (!m_lastError.isEmpty())
            return false;
    }

    if (!info.isFile()) {
        m_lastError = QStringLiteral("%1 不是文件").arg(QDir::toNativeSeparators(file));
        return false;
    }
    // The header is read through SQLite, never with a file of our own: this
    // process may already hold a connection to the file (a re-login), and
    // closing any other descriptor of it would drop that connection's locks,
    // so another program would take its WAL for abandoned and delete it.
    if (!info.isReadable()) {
        m_lastError = QStringLiteral("无法读取数据库文件 %1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (headerIsForeign(file)) {
        m_lastError = QStringLiteral("%1 不是本系统的数据库文件").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (!info.isWritable()) {
        m_lastError = QStringLiteral("数据库文件 %1 不能写入").arg(QDir::toNativeSeparators(file));
        return false;
    }
    // The journal files live beside the database, so its folder must take new files.
    if (!QFileInfo(info.absolutePath()).isWritable()) {
        m_lastError = QStringLiteral("文件夹 %1 不能写入").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }

    const QString name = uniqueConnectionName();
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout));
        if (!db.open())
            problem = db.lastError().text();
        else
            problem = prepareConnection(db, m_busyTimeout);
    }
    if (!problem.isEmpty()) {
        DbConnection::dropConnection(name);
        m_lastError = QStringLiteral("无法打开数据库 %1: %2").arg(QDir::toNativeSeparators(file), problem);
        return false;
    }
    m_connectionName = name;
    return true;
}

// Makes a new database from the schema and the delivered rows; on any
// failure the half-made file is removed. Empty answer when done.
QString DbLinkComponent::create(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("文件夹 %1 不能写入").arg(QDir::toNativeSeparators(folder));

    QList<QByteArray> scripts;
    const QStringList files = g_creationScripts.isEmpty()
        ? QStringList{QStringLiteral(":/db/schema.sql"), QStringLiteral(":/db/delivered.sql")}
        : g_creationScripts;
    for (const QString &path : files) {
        QByteArray script;
        const QString problem = readResource(path, script);
        if (!problem.isEmpty())
            return problem;
        scripts.append(script);
    }

    // Built under a name of its own and put in place only when complete: a
    // creation cut off midway leaves no half-made file under the real name.
    const QString temp = file + QStringLiteral(".creating-%1").arg(qint64(::getpid()));
    removeDatabaseFiles(temp);
    QString problem;
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        problem = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        problem = execScript(h, QByteArrayLiteral("BEGIN IMMEDIATE;"));
        for (const QByteArray &script : scripts) {
            if (problem.isEmpty())
                problem = execScript(h, script);
        }
        if (problem.isEmpty())
            problem = execScript(h, QByteArrayLiteral("COMMIT;"));
        if (!problem.isEmpty() && !sqlite3_get_autocommit(h))
            execScript(h, QByteArrayLiteral("ROLLBACK;"));
    }
    sqlite3_close(h);
    // A hard link fails when the name is taken: a second program that made
    // the file first wins, and neither replaces a file the other has open.
    if (problem.isEmpty() && ::link(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0
        && errno != EEXIST)
        problem = QString::fromLocal8Bit(strerror(errno));
    removeDatabaseFiles(temp);
    if (!problem.isEmpty())
        return QStringLiteral("无法创建数据库 %1: %2").arg(QDir::toNativeSeparators(file), problem);
    return QString();
}

void DbLinkComponent::removeLeftovers(const QString &programFolder)
{
    const QDir folder(programFolder);
    for (const QString &place : {folder.path(), folder.filePath(QStringLiteral("DBBackup")),
                                 folder.filePath(QStringLiteral("Export")), AutoRun::autostartDir()})
        SafeFile::removeStale(place);
    SafeFile::removeStaleTemp();
}

bool DbLinkComponent::recoverLeftover(const QString &file)
{
    // Names an older restore staged the new copy under and moved the old one
    // to; killed between its two renames it left one of them and no file.
    for (const char *suffix : {".old", ".restore"}) {
        const QString candidate = file + QLatin1String(suffix);
        if (!QFileInfo(candidate).isFile())
            continue;
        if (!DbSchemaCheck::fileProblem(candidate, DbSchemaCheck::Depth::Tables, true).isEmpty())
            continue;
        for (const char *companion : {"-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(companion));
        if (QFile::rename(candidate, file)) {
            qWarning("database recovered from %s", qPrintable(candidate));
            return true;
        }
    }
    return false;
}

void DbLinkComponent::setCreationScripts(const QStringList &files)
{
    g_creationScripts = files;
}

QString DbLinkComponent::configuredFile(const QString &programFolder)
{
    return ConfigIni::text(ConfigIni::Id::DbFile, configFile(programFolder));
}

bool DbLinkComponent::saveConfiguredFile(const QString &programFolder, const QString &file)
{
    return ConfigIni::write(ConfigIni::Id::DbFile, file, configFile(programFolder));
}
