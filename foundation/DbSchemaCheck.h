#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// Whether an SQLite file is this program's database, read without writing
// anything to it.
namespace DbSchemaCheck {

enum class Depth {
    Sound, // SQLite reads it as a database (and its integrity check passes, when asked)
    Tables, // the program's core tables are there and their first pages read
    Columns, // every table and column of the schema but those of unusedTables
    Content, // as Columns, and the rows hold what the program needs (contentProblem; uriProblem only)
};

// Empty when db holds the program's database to the given depth, else why
// not. Content is checked as Columns here; uriProblem checks the rows too.
QString problem(sqlite3 *db, Depth depth);

// The tables of the schema that no code of the program reads or writes
// (kept for databases made by older versions). A database without one, or
// with one lacking a column, is still the program's: a restore makes it
// anew, empty.
const QStringList &unusedTables();

// The tables of the schema that databases made by older versions lack. A
// database without one is still the program's: the connection makes it
// (addMissingTables), a restore makes it anew, empty; its readers take
// empty for what the older version never stored there.
const QStringList &addedTables();
// Makes in db, as the schema defines them (indexes included), those of
// addedTables that it lacks; nothing is written when it has them all.
// Empty when done, else SQLite's words.
QString addMissingTables(sqlite3 *db);

// Why fileName cannot be read as a database file at all (missing, a folder,
// a pipe, a device, unreadable), naming what it is; empty for a readable
// plain file (a link to one included).
QString fileKindProblem(const QString &fileName);

// Opens fileName read-only and checks it: a database in the program's text
// encoding (UTF-8), to the given depth; also runs SQLite's integrity check
// first when integrity is true. Empty when all is well.
QString fileProblem(const QString &fileName, Depth depth, bool integrity);

// The URI that opens file read-only; immutable: the file alone, without a
// journal or WAL beside it and without locks, so that nothing is read from
// or written beside it.
QByteArray readOnlyUri(const QString &file, bool immutable = false);
// fileProblem for a database opened by its URI; shownName names it in the answer.
QString uriProblem(const QByteArray &uri, const QString &shownName, Depth depth, bool integrity);

// The statement that reads the database's version, the pSetup row "dbver";
// every reader of the version runs this one.
extern const char *const VersionQuery;

// The database version this program's schema is (the delivered "dbver").
QString programVersion();
// The "dbver" row's value, trimmed; "" when there is none or it is blank.
// A failed read answers "" and sets *error.
QString storedVersion(sqlite3 *db, QString *error);

// What the program needs of the rows of a database that has every table
// and column (Depth::Columns): a version it can use (none, the same or an
// older one; not a newer or unreadable one), no row whose key is empty (NULL,
// the empty text or an empty blob), and the administrator "admin" able to
// sign in and manage the operators, as the sign-in and the right check
// decide it (Puissance) on a connection of their own that uri opens read
// only. Empty when all is well, else why, with subject ("恢复文件",
// "数据库") naming the database.
QString contentProblem(sqlite3 *db, const QByteArray &uri, const QString &subject);

// Statements on an open database, as the checks and the restore run them.
// One statement with bound texts: its rows (each row's columns as texts),
// or the error in *error.
QList<QStringList> rows(sqlite3 *db, const QByteArray &sql, const QStringList &params, QString *error);
// The first (or col-th) column of each row of sql.
QStringList column(sqlite3 *db, const QByteArray &sql, QString *error, int col = 0);
// name as an SQL identifier in double quotes.
QByteArray quoted(const QString &name);
// Runs sql (one statement or several, nothing bound); empty when it went
// through, else SQLite's own words (execRaw) or as a box tells an engine
// failure (exec).
QString execRaw(sqlite3 *db, const QByteArray &sql);
QString exec(sqlite3 *db, const QByteArray &sql);
// Runs the program's schema script on db; empty when it went through.
QString runSchema(sqlite3 *db);
// Text for a failed integrity check: one sentence, then at most the first
// few of SQLite's lines, each cut short, so the box fits on any screen.
QString integrityText(const QStringList &rows);
// Below 0 when version a is older than b, 0 for the same, above 0 when newer.
int compareVersions(const QString &a, const QString &b);

} // namespace DbSchemaCheck
