#pragma once

#include <QString>
#include <QStringList>

// The statements typed into the database console. This is the one place
// where text from the user runs as SQL; everything else binds its values.
namespace DbConsole {

// Between two parts of one run; letter case counts.
inline const QString Separator = QStringLiteral("-|sql|-");

// The text cut at every separator, in order; the parts are not trimmed.
QStringList SplitParts(const QString &text);

// The statements of one part, cut where SQLite itself ends a statement (a
// ';' outside quotes, comments and trigger bodies). A last statement without
// its ';' counts; blanks and comments alone are no statement.
QStringList Statements(const QString &part);

// The word a statement is known by: its first word (after blanks and
// comments; after EXPLAIN [QUERY PLAN]) as typed, "" when it has none.
QString FirstWord(const QString &statement);

// The word of the first statement of the run that may not run here, or "".
// Refused: statements that reach outside the database file or would end or
// nest the run's one transaction, and any call of load_extension.
QString RefusedWord(const QStringList &parts);

struct Outcome
{
    bool ok = false;
    int number = 0;
    QString description;
};

// Runs every statement of every part in one transaction, discarding what
// they return. On the first failure (a part without any statement fails
// too) or a failed commit everything is rolled back. The transaction is
// always over when this returns.
Outcome Run(const QStringList &parts);

// The database's version (pSetup "dbver"), "" without that row.
QString DatabaseVersion();

} // namespace DbConsole
