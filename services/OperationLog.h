#pragma once

#include "Result.h"

#include <QDateTime>
#include <QString>

namespace OperationLog {

// Kind codes of a log row: 1 新增, 2 修改, 3 删除, anything else 其它.
enum LogKind { LogAdd = 1, LogChange = 2, LogDelete = 3, LogOther = 4 };

// Adds one row to the operation log (s_log) on the current connection, inside
// the caller's transaction when one is open. Never interrupts its caller: a
// failed write is dropped silently. The time is stored to the minute.
void WriteLog(const QDateTime &time, const QString &operatorName, const QString &module, const QString &action,
              int kind, bool succeeded, const QString &content);

// The same row for a save that must not commit without it: raises DbError
// when the row cannot be written, so the caller's transaction rolls back.
void addLogRow(const QDateTime &time, const QString &operatorName, const QString &module, const QString &action,
               int kind, bool succeeded, const QString &content);

// The moment this run of the program began (before its first sign-in); the
// prune at exit keeps every row from then on. Invalid until set.
void setRunStart(const QDateTime &time);
QDateTime runStart();

// Prunes the log by its retention settings: byRows keeps the newest
// logSaveNumber rows, else today's rows and those of the logSaveNumber days
// before (the number as stored). Nothing stored or a negative number counts 0;
// a value stored damaged (a text SQLite does not read wholly as a number:
// "12O", "1,000", "１"), beyond 64 bits or infinite deletes nothing.
// The rows of the current run (logged from the minute of runStart on) stay
// whatever the setting; an invalid runStart protects none.
// Answers the rows deleted; raises DbError when a statement fails, and the
// count's read failure (its procedure named, no box shown; the window shows
// it and then tells PruneCountUnreadText).
constexpr int PruneCountUnreadNumber = 91;
inline const QString PruneCountUnreadText = QStringLiteral("操作日志行数读取失败");
qint64 pruneLog(bool byRows, const QString &logSaveNumber, const QDateTime &now, const QDateTime &runStart);

// The prune at exit, by the retention settings as stored. Settings that
// cannot be read must not read as "keep nothing": it then deletes nothing and
// answers error 5 "日志保留设置读取失败，操作日志未清理". A count that cannot be
// read answers PruneCountUnreadText after that read's own box; a statement
// that fails, its error. None is placed in a procedure yet.
constexpr int RetentionUnreadNumber = 5;
inline const QString RetentionUnreadText = QStringLiteral("日志保留设置读取失败，操作日志未清理");
Result<void> pruneBySettings(const QDateTime &now, const QDateTime &runStart);

// The stored texts of a kind code and of a result.
QString logKindText(int kind);
QString logResultText(bool succeeded);

} // namespace OperationLog
