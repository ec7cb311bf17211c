#pragma once

#include "Failure.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <memory>

class QThread;

// The statements typed into the database console. This is the one place
// where text from the user runs as SQL; everything else binds its values.
namespace DbConsole {

// Between two parts of one run; letter case counts.
inline const QString Separator = QStringLiteral("-|sql|-");

// The text cut at every separator, in order; the parts are not trimmed.
QStringList splitParts(const QString &text);

// The statements of one part, cut where SQLite itself ends a statement (a
// ';' outside quotes, comments and trigger bodies). A last statement without
// its ';' counts; blanks and comments alone are no statement.
QStringList statements(const QString &part);

// The word a statement is known by: its first word (after blanks and
// comments; after EXPLAIN [QUERY PLAN]) as typed, "" when it has none.
QString firstWord(const QString &statement);

// The word of the first statement of the run that may not run here, or "".
// Refused: statements that reach outside the database file or would end or
// nest the run's one transaction, and any call of load_extension or
// fts3_tokenizer.
QString refusedWord(const QStringList &parts);
// The refusal of a statement that may not run here: "此语句不能在这里执行："
// and its word.
Failure statementRefused(const QString &word);

// One run of the console: every statement of every part in one transaction
// on a connection of its own to the database file, in a worker thread, so
// the window stays alive and a runaway statement can be stopped. On the
// first failure (a part without any statement fails too), a cancel or a
// failed commit everything is rolled back. The connection, and with it the
// transaction and the write lock, is gone when the run is over.
class Runner
{
public:
    explicit Runner(const QStringList &parts);
    ~Runner();
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // Starts the worker; finished() is emitted by thread() when it is done.
    void start();
    QThread *thread() const;
    bool isFinished() const;
    // Asks the running statement to stop; safe from any thread.
    void cancel();
    // Waits for the worker and answers how the run went: done, or refused
    // (stopped by Cancel: "执行已停止，本次执行的所有语句都已撤销。" with the
    // focus back on the console's text, txtSQL; a function or statement SQLite
    // was told to refuse while compiling: statementRefused), or failed (an
    // error with SQLite's number and description, not placed). Anything but
    // done rolled everything back. After a run that changed the schema the
    // program's cached column types are forgotten, as its own schema changes
    // do.
    Result<void> finish();

    struct State; // shared with the worker

private:
    std::unique_ptr<State> d;
};

// A run from start to finish, without a way to stop it.
Result<void> run(const QStringList &parts);

// The database's version (pSetup "dbver"), "" without that row. A failed
// read raises DbError for the window to show.
QString databaseVersion();

} // namespace DbConsole
