#pragma once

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

// What a rebuilt database did not take as the source had it.
struct Rebuilt
{
    QStringList leftOut; // what of the source stayed out ("索引 idx_x", "表 Member 的改动")
    QStringList emptied; // unused tables the source lacks or has without all their columns
    QString versionNote; // a missing or older version read as the program's
};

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
QString buildFromRows(const QByteArray &sourceUri, const QString &target, int pageSize, Rebuilt *out);

} // namespace DbSchemaCheck
