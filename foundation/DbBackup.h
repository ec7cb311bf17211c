#pragma once

#include "DbFileCopy.h"
#include "Result.h"

#include <QString>

// Backups of the program's database (the restore is DbRestore).
namespace DbBackup {

// Told the pages copied so far and the pages in all while a copy runs.
using Progress = DbFileCopy::Progress;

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

} // namespace DbBackup
