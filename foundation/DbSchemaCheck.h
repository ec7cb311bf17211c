#pragma once

#include <QString>

struct sqlite3;

// Whether an SQLite file is this program's database, read without writing
// anything to it.
namespace DbSchemaCheck {

enum class Depth {
    Sound, // SQLite reads it as a database (and its integrity check passes, when asked)
    Tables, // the program's core tables are there and their first pages read
    Columns, // every table and column of the schema, and the "dbver" row
};

// Empty when db holds the program's database to the given depth, else why not.
QString Problem(sqlite3 *db, Depth depth);

// The statement that reads the database's version, the pSetup row "dbver";
// every reader of the version runs this one.
extern const char *const VersionQuery;
// The version db holds, "" without the row; why it could not be read in *error.
QString Version(sqlite3 *db, QString *error);

// Opens fileName read-only and checks it; also runs SQLite's integrity check
// first when integrity is true. Empty when all is well.
QString FileProblem(const QString &fileName, Depth depth, bool integrity);

// Makes target, a new file, from the program's own schema at the given page
// size and copies into it the rows of the program's tables and columns from
// source, which is read only. Nothing else of source comes in: its triggers,
// views, indexes, other tables and columns, its own definitions of our
// tables. Those are named in *leftOut ("索引 idx_x", "表 Member 的改动").
// Empty answer when target is complete and sound; else why, naming the table
// source lacks or whose rows break the program's keys and constraints.
QString BuildFromRows(const QString &source, const QString &target, int pageSize, QStringList *leftOut);

} // namespace DbSchemaCheck
