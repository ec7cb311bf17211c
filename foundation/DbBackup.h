#pragma once

#include "Result.h"

#include <QString>
#include <functional>

// Backup and restore of the program's database.
namespace ZRmdDBBackup {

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

// Replaces the database's content with source after checking that source is
// a sound database of this program (integrity, every table and column of the
// schema, the "dbver" row). The replaced content is kept under DBBackup/;
// the content goes into the live file in one transaction, so every program
// connected to it sees the restored data. The caller ends the program after.
// A failure leaves the database as it was and hands back the text the window
// shows in its error box ("数据恢复时出错！" and the reason).
Result RestoreDB(const QString &source, const Progress &progress = {});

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

// Answers an empty text when fileName is a database of this program, or why not.
QString CheckProgramDatabase(const QString &fileName);

} // namespace ZRmdDBBackup
