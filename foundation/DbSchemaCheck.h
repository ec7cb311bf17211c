#pragma once

#include <QString>

struct sqlite3;

// Whether an SQLite file is this program's database, read without writing
// anything to it.
namespace ZRmdDbSchema {

enum class Depth {
    Tables, // the program's core tables are there and their first pages read
    Columns, // every table and column of the schema, and the "dbver" row
};

// Empty when db holds the program's database to the given depth, else why not.
QString Problem(sqlite3 *db, Depth depth);

// Opens fileName read-only and checks it; also runs SQLite's integrity check
// first when integrity is true. Empty when all is well.
QString FileProblem(const QString &fileName, Depth depth, bool integrity);

} // namespace ZRmdDbSchema
