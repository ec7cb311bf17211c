#pragma once

#include "Result.h"

#include <QString>
#include <functional>

// Backup and restore of the program's database.
namespace DbBackup {

// Told the pages copied so far and the pages in all while a copy runs (for a
// progress dialog); answering false stops the copy, which then fails and
// leaves everything as it was.
using Progress = std::function<bool(int done, int total)>;

// Copies the live database to target, or to DBBackup/yyyyMMddHHmm.db when
// target is empty (DBBackup made when missing; a chosen target's folder must
// exist). The copy is consistent even while another program writes, the
// connection stays open and no window is closed; target never holds a
// half-written copy. The finished copy is checked as RestoreDB would check
// it, and replaces target only when RestoreDB would take it; the journal,
// WAL and shared memory of the file it replaces are removed first. Shows
// nothing: a failure hands back the text the window shows in its error box
// ("数据备份时出错！" and the reason).
Result<void> BackupDB(const QString &target = QString(), const Progress &progress = {});

// Replaces the database's content with the rows of source, a sound database
// of this program: a new database is made from the program's own schema and
// the rows of the program's tables and columns are copied into it. Source
// is read as SQLite reads it, never changed, and nothing is left beside it:
// a crashed writer's journal is rolled back and a -wal played on private
// copies; a journal that is not the file's own (another file's, junk) is
// left out. A source lacking a table or column the program uses, whose
// rows break the program's keys (an empty key included), of a newer version
// than the program's, or whose administrator "admin" could not sign in and
// manage the operators (as the sign-in decides), is refused saying why.
// *notes receives, one sentence a line, what the success box tells besides:
// a journal rolled back or left out, a missing or older version read as the
// program's, unused tables the source lacked (made anew, empty), and
// whatever of source stayed out (triggers, views, indexes, tables, columns,
// its own definitions of our tables); empty when none. The replaced content
// is kept under DBBackup/; the new content goes into the live file in one
// transaction, so every program connected to it sees the restored data. The
// caller ends the program after. A failure leaves the database as it was and
// hands back the text the window shows in its error box ("数据恢复时出错！"
// and the reason).
Result<void> RestoreDB(const QString &source, QString *notes = nullptr, const Progress &progress = {});

// The automatic backup file for the current minute.
QString autoBackupFileName();

// Automatic backups kept: after each one the oldest beyond this many go.
// Only files an automatic backup wrote (named in autoBackupListFile) are
// ever removed; copies made by hand stay.
constexpr int KeepAutoBackups = 30;
QString autoBackupListFile();
// Adds newest to the list of automatic backups and removes the oldest ones
// beyond KeepAutoBackups.
void pruneAutoBackups(const QString &newest);

// The sentence telling which objects of a restored file stayed out ("" for none).
QString leftOutSentence(const QStringList &objects);
// The sentence telling which unused tables a restore made anew, empty ("" for none).
QString emptiedSentence(const QStringList &tables);

// Answers an empty text when RestoreDB would take fileName, or why not.
QString checkProgramDatabase(const QString &fileName);

} // namespace DbBackup
