#pragma once

#include <QString>

// Backup and restore of the program's database.
namespace ZRmdDBBackup {

// Copies the live database to target, or to DBBackup/yyyyMMddHHmm.db when
// target is empty. The copy is consistent even while another program writes,
// and the connection stays open. Shows "数据备份时出错！" and answers false on failure.
bool BackupDB(const QString &target = QString());

// Replaces the database with source after checking that source is a sound
// database of this program; the replaced file is kept under DBBackup/.
// Shows "数据恢复时出错！" and answers false on failure, leaving the database as it was.
bool RestoreDB(const QString &source);

// The automatic backup file for the current minute.
QString AutoBackupFileName();

// Answers an empty text when fileName is a database of this program, or why not.
QString CheckProgramDatabase(const QString &fileName);

} // namespace ZRmdDBBackup
