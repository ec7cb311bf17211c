#include "DbConsole.h"

#include "DbAccess.h"
#include "ErrorTrap.h"

#include <sqlite3.h>

namespace DbConsole {

namespace {

// Statements that reach outside the database file (ATTACH, DETACH, VACUUM
// INTO), change the connection (PRAGMA) or would end, nest or split the
// run's one transaction.
const QStringList RefusedStatements{QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),    QStringLiteral("VACUUM"),
                                    QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),    QStringLiteral("END"),
                                    QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                    QStringLiteral("PRAGMA")};

// Loads code into the program from any file.
const QString LoadExtension = QStringLiteral("load_extension");

// The first position at or after pos that is neither blank nor inside a comment.
int skipBlanks(const QString &s, int pos)
{
    const int n = s.size();
    while (pos < n) {
        if (s.at(pos).isSpace()) {
            ++pos;
        } else if (s.mid(pos, 2) == QLatin1String("--")) {
            const int eol = s.indexOf(QLatin1Char('\n'), pos);
            pos = eol < 0 ? n : eol + 1;
        } else if (s.mid(pos, 2) == QLatin1String("/*")) {
            const int close = s.indexOf(QLatin1String("*/"), pos + 2);
            pos = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    return pos;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The word starting at pos (after blanks and comments); pos moves past it.
QString wordAt(const QString &s, int &pos)
{
    pos = skipBlanks(s, pos);
    const int start = pos;
    while (pos < s.size() && isWordChar(s.at(pos)))
        ++pos;
    return s.mid(start, pos - start);
}

// Whether the statement names load_extension anywhere outside a string
// literal or a comment, bare or quoted as an identifier.
bool callsLoadExtension(const QString &s)
{
    const int n = s.size();
    int pos = 0;
    while ((pos = skipBlanks(s, pos)) < n) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\'')) {
            // '' inside a literal is a quote, not its end.
            ++pos;
            while (pos < n) {
                if (s.at(pos) == QLatin1Char('\'')) {
                    if (pos + 1 < n && s.at(pos + 1) == QLatin1Char('\'')) {
                        pos += 2;
                        continue;
                    }
                    break;
                }
                ++pos;
            }
            ++pos;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = s.indexOf(close, pos + 1);
            const QString name = s.mid(pos + 1, (end < 0 ? n : end) - pos - 1);
            if (name.compare(LoadExtension, Qt::CaseInsensitive) == 0)
                return true;
            pos = end < 0 ? n : end + 1;
        } else if (isWordChar(c)) {
            const QString word = wordAt(s, pos);
            if (word.compare(LoadExtension, Qt::CaseInsensitive) == 0)
                return true;
        } else {
            ++pos;
        }
    }
    return false;
}

// A second guard while the run's statements are compiled: whatever the text
// checks missed is refused by SQLite itself, and the run rolls back.
int guard(void *, int action, const char *, const char *arg2, const char *, const char *)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return arg2 && QString::fromUtf8(arg2).compare(LoadExtension, Qt::CaseInsensitive) == 0 ? SQLITE_DENY
                                                                                                : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Runs one statement (and anything SQLite finds after it) to its end.
bool execute(sqlite3 *db, const QString &statement, Outcome &out)
{
    const QByteArray text = statement.toUtf8();
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        int rc = sqlite3_prepare_v2(db, p, int(end - p), &stmt, &tail);
        if (rc == SQLITE_OK && stmt) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) {
            out.number = sqlite3_errcode(db);
            out.description = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            return false;
        }
        sqlite3_finalize(stmt);
        if (!stmt || !tail)
            break;
        p = tail;
    }
    return true;
}

} // namespace

QStringList SplitParts(const QString &text)
{
    return text.split(Separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList Statements(const QString &part)
{
    QStringList out;
    int start = 0;
    for (int i = part.indexOf(QLatin1Char(';')); i >= 0; i = part.indexOf(QLatin1Char(';'), i + 1)) {
        const QString candidate = part.mid(start, i + 1 - start);
        // SQLite's own judgement: a ';' inside a literal, a comment or a
        // trigger body ends nothing.
        if (sqlite3_complete(candidate.toUtf8().constData())) {
            if (skipBlanks(candidate, 0) < candidate.size() - 1)
                out << candidate;
            start = i + 1;
        }
    }
    const QString rest = part.mid(start);
    if (skipBlanks(rest, 0) < rest.size())
        out << rest;
    return out;
}

QString FirstWord(const QString &statement)
{
    int pos = 0;
    const QString word = wordAt(statement, pos);
    if (word.compare(QLatin1String("EXPLAIN"), Qt::CaseInsensitive) != 0)
        return word;
    int next = pos;
    const QString second = wordAt(statement, next);
    if (second.compare(QLatin1String("QUERY"), Qt::CaseInsensitive) == 0) {
        wordAt(statement, next); // PLAN
        pos = next;
    }
    return wordAt(statement, pos);
}

QString RefusedWord(const QStringList &parts)
{
    for (const QString &part : parts) {
        for (const QString &statement : Statements(part)) {
            const QString word = FirstWord(statement);
            if (RefusedStatements.contains(word, Qt::CaseInsensitive))
                return word;
            if (callsLoadExtension(statement))
                return LoadExtension;
        }
    }
    return QString();
}

Outcome Run(const QStringList &parts)
{
    Outcome out;
    sqlite3 *db = ZRmdDbAccess::RawHandle();
    if (!db) {
        out.number = -1;
        out.description = QStringLiteral("数据库没有打开");
        return out;
    }
    try {
        ZRmdDbAccess::BeginTrans();
    } catch (const DbError &e) {
        out.number = e.number();
        out.description = e.description();
        return out;
    }
    sqlite3_set_authorizer(db, guard, nullptr);
    bool ok = true;
    for (const QString &part : parts) {
        const QStringList statements = Statements(part);
        if (statements.isEmpty()) {
            out.number = ErrorTrap::GeneralErrorNumber;
            out.description = QStringLiteral("没有要执行的语句");
            ok = false;
        }
        for (const QString &statement : statements) {
            if (!(ok = execute(db, statement, out)))
                break;
        }
        if (!ok)
            break;
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (ok) {
        try {
            ZRmdDbAccess::CommitTrans();
            out.ok = true;
            return out;
        } catch (const DbError &e) {
            out.number = e.number();
            out.description = e.description();
        }
    }
    try {
        ZRmdDbAccess::RollbackTrans();
    } catch (const DbError &) {
        // A failed commit may have ended the transaction already.
    }
    return out;
}

QString DatabaseVersion()
{
    RecordSet rs = ZRmdDbAccess::GetRecordSet(QStringLiteral("select setupvalue from pSetup where setupname = ?"),
                                              {QStringLiteral("dbver")});
    if (!rs.isValid() || rs.isEmpty())
        return QString();
    rs.moveFirst();
    return rs.text(QStringLiteral("setupvalue"));
}

} // namespace DbConsole
