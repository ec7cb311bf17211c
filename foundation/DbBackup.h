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
// half-written copy. Shows nothing: a failure hands back the text the window
// shows in its error box ("数据备份时出错！" and the reason).
Result BackupDB(const QString &target = QString(), const Progress &progress = {});

// Replaces the database's content with the rows of source, a sound database
// of this program (read only, never changed): a new database is made from
// the program's own schema and the rows of the program's tables and columns
// are copied into it; whatever else source holds (triggers, views, indexes,
// tables, columns, its own definitions of our tables) stays out and is named
// in *leftOut in one sentence (empty when nothing did). A source lacking a
// table or column the program needs, or whose rows break the program's keys,
// is refused naming the table. The replaced content is kept under DBBackup/;
// the new content goes into the live file in one transaction, so every
// program connected to it sees the restored data. The caller ends the
// program after. A failure leaves the database as it was and hands back the
// text the window shows in its error box ("数据恢复时出错！" and the reason).
Result RestoreDB(const QString &source, QString *leftOut = nullptr, const Progress &progress = {});

// The automatic backup file for the current minute.
QString AutoBackupFileName();

// Automatic backups kept: after each one the oldest beyond this many go.
// Only files an automatic backup wrote (named in AutoBackupListFile) are
// ever removed; copies made by hand stay.
constexpr int KeepAutoBackups = 30;
QString AutoBackupListFile();
// Adds newest to the list of automatic backups and removes the oldest ones
// beyond KeepAutoBackups.
void PruneAutoBackups(const QString &newest);

// The sentence telling which objects of a restored file stayed out ("" for none).
QString LeftOutSentence(const QStringList &objects);

// Answers an empty text when fileName is a database of this program, or why not.
QString CheckProgramDatabase(const QString &fileName);

} // namespace DbBackup
