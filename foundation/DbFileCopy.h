#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// Copies of SQLite databases for the backup and the restore: page by page
// through SQLite, into files made anew under a partial name.
namespace DbFileCopy {

// Told the pages copied so far and the pages in all while a copy runs (for a
// progress dialog); answering false stops the copy, which then fails and
// leaves everything as it was.
using Progress = std::function<bool(int done, int total)>;

// The files SQLite keeps beside a database: journal, WAL, shared memory.
extern const char *const Companions[3];

// The engine's failure as a box tells it: the Chinese sentence, then SQLite's words.
QString sqliteMessage(sqlite3 *db, int rc);

// Copies every page of src into the open dst in one write transaction of
// dst: other connections to dst see the old content or the new, never a mix.
// A lock held elsewhere is waited for, up to ten seconds. Empty when done.
QString copyPages(sqlite3 *src, sqlite3 *dst, const Progress &progress);

// Whether why, a copy's failure, is no fault: the caller stopped it, or
// another program's lock held it off longer than the copy waits.
bool stoppedOrLockedOut(const QString &why);

// Makes file anew, empty, for SQLite to fill: whatever lay under its name
// or its companions' (a link included, never followed) goes first, and the
// file is created exclusively. Empty when done, else why.
QString makeScratchDatabase(const QString &file);
// Removes file and its companions (a link itself, never what it leads to).
void removeScratchDatabase(const QString &file);
// file with the links in the folders above it resolved (as far as the
// folders exist); its own name is kept as it is.
QString inResolvedFolder(const QString &file);
// Opens file, a database the program made itself, with SQLite's flags: the
// folders above it are resolved first (links there are the user's and are
// followed), and a link under its own name is refused, never written
// through. SQLite's answer; *db is to be closed whatever it is. A database
// attached to it later is held to the same: no link anywhere in its name.
int openOwnDatabase(const QString &file, sqlite3 **db, int flags);

// What copyLiveDatabase does around the copy.
struct Steps
{
    // Make target's folder when missing (the program's own DBBackup); a
    // folder the user chose must exist.
    bool makeFolder = false;
    // Why the finished copy may not take target's name ("" when it may).
    std::function<QString(const QString &copy)> checkCopy;
    // Runs once the copy is complete, just before it takes its name.
    std::function<void()> beforeRename;
    // Why target, now renamed, does not read as written ("" when it does).
    std::function<QString(const QString &target)> checkWritten;
};

// Copies the live database to target: written under a partial name beside
// it and renamed over it, so target never holds a half-written copy; the
// companions of the file it replaces go first. Empty when done, else why.
QString copyLiveDatabase(const QString &target, const Steps &steps, const Progress &progress = {});

} // namespace DbFileCopy
