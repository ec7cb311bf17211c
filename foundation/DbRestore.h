#pragma once

#include "DbFileCopy.h"
#include "Result.h"

#include <QString>
#include <QStringList>

// Restoring the program's database from a file the user picks.
namespace DbRestore {

using Progress = DbFileCopy::Progress;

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
// and the reason): a refusal for what the user mends (the file picked, its
// rows, a lock to wait out), an error for a step of its own that failed (a
// full disk, a failing device, a folder or file it could not make).
Result<void> RestoreDB(const QString &source, QString *notes = nullptr, const Progress &progress = {});

// Answers an empty text when RestoreDB would take fileName, or why not.
QString checkProgramDatabase(const QString &fileName);

// Empty when file, just written, opens as RestoreDB opens a source and
// holds the program's tables; else why.
QString readBackProblem(const QString &file);

// The sentence telling which objects of a restored file stayed out ("" for none).
QString leftOutSentence(const QStringList &objects);
// The sentence telling which unused tables a restore made anew, empty ("" for none).
QString emptiedSentence(const QStringList &tables);

} // namespace DbRestore
