#include "DbConsole.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbErrorText.h"
#include "DbLinkComponent.h"
#include "DbSchemaCheck.h"
#include "ErrorText.h"
#include "RecordSet.h"

#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace DbConsole {

namespace {

// How the worker's run went.
struct Outcome
{
    bool ok = false;
    int number = 0;
    QString description;
    // The function or statement SQLite was told to refuse while compiling, or "".
    QString refused;
    // Stopped by Cancel; everything was rolled back.
    bool cancelled = false;
};

// Statements that reach outside the database file (ATTACH, DETACH, VACUUM
// INTO), change the connection (PRAGMA) or would end, nest or split the
// run's one transaction.
const QStringList RefusedStatements{QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),    QStringLiteral("VACUUM"),
                                    QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),    QStringLiteral("END"),
                                    QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                    QStringLiteral("PRAGMA")};

// Loads code into the program from any file.
const QString LoadExtension = QStringLiteral("load_extension");

// Function names refused wherever they stand in the text. (fts5 is refused
// only as a call, by the compiler guard: it is also the module's name.)
bool isTextRefused(const QString &name)
{
    return name.compare(LoadExtension, Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("fts3_tokenizer"), Qt::CaseInsensitive) == 0;
}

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

// The function refused by name (isTextRefused) the statement names anywhere outside
// a string literal or a comment, bare or quoted as an identifier; "" if none.
QString calledFunction(const QString &s)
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
            if (isTextRefused(name))
                return name.toLower();
            pos = end < 0 ? n : end + 1;
        } else if (isWordChar(c)) {
            const QString word = wordAt(s, pos);
            if (isTextRefused(word))
                return word.toLower();
        } else {
            ++pos;
        }
    }
    return QString();
}

// Functions that plant or take a pointer, or load code: fts3_tokenizer with
// two arguments installs a code pointer read from a blob.
const QStringList RefusedFunctions{LoadExtension, QStringLiteral("fts3_tokenizer"), QStringLiteral("fts5")};

// A second guard while the run's statements are compiled: whatever the text
// checks missed (a view or trigger made earlier calling a refused function)
// is refused by SQLite itself, and the run rolls back. The first refused
// name is kept for the console's refusal message.
int guard(void *context, int action, const char *arg1, const char *arg2, const char *, const char *)
{
    auto *refused = static_cast<QString *>(context);
    auto deny = [refused](const QString &what) {
        if (refused->isEmpty())
            *refused = what;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_ATTACH:
        return deny(QStringLiteral("ATTACH"));
    case SQLITE_DETACH:
        return deny(QStringLiteral("DETACH"));
    case SQLITE_PRAGMA:
        // Virtual tables read these of their own accord; reading them
        // changes nothing.
        if (!arg2 && arg1 && (qstrcmp(arg1, "data_version") == 0 || qstrcmp(arg1, "page_size") == 0))
            return SQLITE_OK;
        return deny(QStringLiteral("PRAGMA"));
    case SQLITE_TRANSACTION:
        return deny(arg1 ? QString::fromUtf8(arg1) : QStringLiteral("BEGIN"));
    case SQLITE_SAVEPOINT:
        return deny(QStringLiteral("SAVEPOINT"));
    case SQLITE_FUNCTION: {
        const QString name = QString::fromUtf8(arg2 ? arg2 : "");
        for (const QString &f : RefusedFunctions) {
            if (name.compare(f, Qt::CaseInsensitive) == 0)
                return deny(f);
        }
        return SQLITE_OK;
    }
    default:
        return SQLITE_OK;
    }
}

// Polled by SQLite while a statement runs: non-zero stops it (SQLITE_INTERRUPT).
int stopWhenCancelled(void *flag)
{
    return static_cast<std::atomic_bool *>(flag)->load() ? 1 : 0;
}

// The engine's failure as every other engine error is told: the Chinese
// sentence for its code, the engine's own detail after it.
void fail(sqlite3 *db, Outcome &out)
{
    out.number = sqlite3_extended_errcode(db);
    out.description = DbErrorText::describeEngineError(out.number, QString::fromUtf8(sqlite3_errmsg(db)));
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
            fail(db, out);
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

QStringList splitParts(const QString &text)
{
    return text.split(Separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList statements(const QString &part)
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

QString firstWord(const QString &statement)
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

QString refusedWord(const QStringList &parts)
{
    for (const QString &part : parts) {
        for (const QString &statement : statements(part)) {
            const QString word = firstWord(statement);
            if (RefusedStatements.contains(word, Qt::CaseInsensitive))
                return word;
            const QString function = calledFunction(statement);
            if (!function.isEmpty())
                return function;
        }
    }
    return QString();
}

Failure statementRefused(const QString &word)
{
    return Failure::refusal(QStringLiteral("此语句不能在这里执行：") + word);
}

struct Runner::State
{
    QStringList parts;
    QString file;
    std::atomic_bool cancel{false};
    QThread *thread = nullptr;
    Outcome out;
    bool schemaChanged = false;
    bool finished = false;
};

namespace {

int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

// The worker: its own connection, opened hardened, one transaction, closed.
void work(Runner::State &s)
{
    Outcome &out = s.out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(s.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        fail(db, out);
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, DbConnection::DefaultBusyTimeout);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    // Typed text may not rewrite the schema's own pages or the shadow tables
    // of virtual tables, nor plant a tokenizer's code pointer.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK
        || sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr) != SQLITE_OK
        || sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) != SQLITE_OK) {
        out.number = -1;
        out.description = QStringLiteral("无法为执行设置安全的数据库连接");
        sqlite3_close_v2(db);
        return;
    }

    const int schemaBefore = schemaVersion(db);
    // IMMEDIATE: the write lock at once, as the program's own transactions.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(db, out);
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_set_authorizer(db, guard, &out.refused);
    sqlite3_progress_handler(db, 1000, stopWhenCancelled, &s.cancel);
    bool ok = true;
    for (const QString &part : s.parts) {
        const QStringList statements = DbConsole::statements(part);
        if (statements.isEmpty()) {
            out.number = ErrorText::GeneralErrorNumber;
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
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (ok)
        out.refused.clear();
    out.cancelled = !ok && out.number == SQLITE_INTERRUPT && s.cancel.load();
    if (ok) {
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            out.ok = true;
            s.schemaChanged = schemaVersion(db) != schemaBefore;
        } else {
            fail(db, out);
        }
    }
    if (!out.ok && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Closing ends whatever is left of the transaction and frees the lock.
    sqlite3_close_v2(db);
}

} // namespace

Runner::Runner(const QStringList &parts) : d(std::make_unique<State>())
{
    d->parts = parts;
    d->thread = QThread::create([this] {
        if (!d->file.isEmpty())
            work(*d);
    });
}

Runner::~Runner()
{
    cancel();
    if (d->thread->isRunning())
        d->thread->wait();
    delete d->thread;
}

void Runner::start()
{
    sqlite3 *main = DbConnection::rawHandle();
    const char *file = main ? sqlite3_db_filename(main, "main") : nullptr;
    if (!file || !*file) {
        d->out.number = -1;
        d->out.description = QStringLiteral("数据库没有打开");
    } else if (DbConnection::inTransaction()) {
        d->out.number = -1;
        d->out.description = QStringLiteral("事务已经开始，不能嵌套");
    } else {
        d->file = QString::fromUtf8(file);
    }
    d->thread->start();
}

QThread *Runner::thread() const
{
    return d->thread;
}

bool Runner::isFinished() const
{
    return d->thread->isFinished();
}

void Runner::cancel()
{
    d->cancel = true;
}

Result<void> Runner::finish()
{
    d->thread->wait();
    if (!d->finished && d->schemaChanged)
        DbAccess::forgetColumnKinds();
    d->finished = true;
    const Outcome &out = d->out;
    if (out.cancelled)
        return Failure::refusal(QStringLiteral("执行已停止，本次执行的所有语句都已撤销。"))
            .focusOn(QStringLiteral("txtSQL"));
    if (!out.refused.isEmpty())
        return statementRefused(out.refused);
    if (out.ok)
        return {};
    return Failure::error(out.number, out.description);
}

Result<void> run(const QStringList &parts)
{
    Runner runner(parts);
    runner.start();
    return runner.finish();
}

QString databaseVersion()
{
    RecordSet rs = DbAccess::query(QString::fromLatin1(DbSchemaCheck::VersionQuery));
    if (rs.isEmpty())
        return QString();
    rs.moveFirst();
    return rs.text(QStringLiteral("setupvalue"));
}

} // namespace DbConsole
