#pragma once

#include "DbConnection.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Opens the program's database and hands the open connection over. Created
// anew for each use; a connection not handed over is closed with it.
//
// The file is Data/dat.db under the program folder unless config.ini names
// another one (section "JMVR", key "DbFile"; a relative path is taken from the
// program folder, and "\" separates folders as "/" does). Only the default
// file is created when missing (from the schema, under a temporary name put in
// place when complete); a configured file that is missing is refused. A file
// that is not this program's database is refused before anything is written.
class DbLinkComponent
{
public:
    DbLinkComponent() = default;
    ~DbLinkComponent();
    DbLinkComponent(const DbLinkComponent &) = delete;
    DbLinkComponent &operator=(const DbLinkComponent &) = delete;

    // Opens the program's database through a new link and makes its
    // connection the program's one (DbConnection; the previous one is
    // closed). On failure keeps the old one and shows nothing; the reason (a
    // damaged file, a folder that cannot be written ...) is handed back for
    // the login to tell.
    static Result<void> OpenDB();
    // Opens the program's connection again on the same file with the same
    // settings (after DbConnection::disconnectDB, or closing it first when
    // open). False when the file does not open as a sound database.
    static bool reopenDB();

    // Milliseconds a statement waits for another program's write lock.
    void setBusyTimeout(int ms) { m_busyTimeout = ms; }

    bool open(const QString &programFolder);
    // The open connection's name (empty unless Open succeeded).
    QString connectionName() const { return m_connectionName; }
    // The database file Open used or would use.
    QString databaseFile() const { return m_databaseFile; }
    // Why Open failed.
    QString lastError() const { return m_lastError; }

    // The database file as config.ini names it ("" for the default), and
    // storing another; false when config.ini cannot be written.
    static QString configuredFile(const QString &programFolder);
    static bool saveConfiguredFile(const QString &programFolder, const QString &file);

    // The database file configured for a program folder.
    static QString databaseFileFor(const QString &programFolder);
    // The default file, Data/dat.db under the program folder.
    static QString defaultDatabaseFile(const QString &programFolder);

    // The partial files that killed programs left: copies of backups and
    // restores in DBBackup, and files the program writes (config.ini, the
    // list of automatic backups, exports, the autostart entry).
    static void removeLeftovers(const QString &programFolder);
    // Puts back a complete database left beside a missing file by a restore
    // that was killed midway; true when one was put back.
    static bool recoverLeftover(const QString &file);

    // One build of SQLite: its version and source id.
    struct SqliteBuild
    {
        QString version;
        QString sourceId;
    };
    // The program calls SQLite itself on the handle of Qt's driver (backups,
    // the authorizer, ...): only sound when the driver runs on the very
    // library the program is linked with. Empty when driver and linked are
    // the same build, else the message that stops the program.
    static QString sqliteMismatch(const SqliteBuild &driver, const SqliteBuild &linked);
    static SqliteBuild linkedSqlite();
    // The build Qt's driver runs on behind db (empty texts when unreadable).
    static SqliteBuild driverSqlite(const QSqlDatabase &db);
    // The comparison on a connection of its own, for the start.
    static QString sqliteLibraryProblem();

    // Per-connection settings and a soundness check on an opened connection;
    // used again when the connection is reopened. Empty answer: all well.
    static QString prepareConnection(QSqlDatabase &db, int busyTimeout);

    // The scripts a new database is made from, in order (default: the
    // schema, then the delivered rows). For tests; empty restores the default.
    static void setCreationScripts(const QStringList &files);

private:
    QString create(const QString &file);
    int m_busyTimeout = DbConnection::DefaultBusyTimeout;
    QString m_connectionName;
    QString m_databaseFile;
    QString m_lastError;
};
