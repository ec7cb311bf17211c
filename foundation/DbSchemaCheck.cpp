#include "DbSchemaCheck.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "Failure.h"
#include "Password.h"
#include "Puissance.h"
#include "Rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

namespace DbSchemaCheck {

namespace {

// Tables whose presence marks a database of this program.
const char *const kCoreTables[] = {"The", "Expense", "ExpenseDetail", "Operator", "SysPuissance", "pSetup"};

bool isUnused(const QString &table)
{
    return unusedTables().contains(table, Qt::CaseInsensitive);
}

bool isAdded(const QString &table)
{
    return addedTables().contains(table, Qt::CaseInsensitive);
}

bool hasTable(sqlite3 *db, const QString &table, QString *error)
{
    return !rows(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table}, error)
                .isEmpty();
}

QString rawMessage(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// The engine's failure as a box tells it: the Chinese sentence, then SQLite's words.
QString message(sqlite3 *db, int rc)
{
    const int code = db && sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc;
    return DbErrorText::describeEngineError(code, rawMessage(db, rc));
}

} // namespace

// One statement with bound texts; answers its rows (each row's columns as
// texts) or the error in *error.
QList<QStringList> rows(sqlite3 *db, const QByteArray &sql, const QStringList &params, QString *error)
{
    QList<QStringList> out;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = message(db, rc);
        return out;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray utf8 = params.at(i).toUtf8();
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
        out << row;
    }
    if (rc != SQLITE_DONE)
        *error = message(db, rc);
    sqlite3_finalize(stmt);
    return out;
}

QStringList column(sqlite3 *db, const QByteArray &sql, QString *error, int col)
{
    QStringList out;
    for (const QStringList &row : rows(db, sql, {}, error))
        out << row.value(col);
    return out;
}

QByteArray quoted(const QString &name)
{
    return '"' + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
}

namespace {

// Table name (lower case) -> column names (lower case) of a database.
QHash<QString, QSet<QString>> layout(sqlite3 *db, QString *error)
{
    QHash<QString, QSet<QString>> out;
    const QStringList tables = column(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", error);
    for (const QString &t : tables) {
        if (!error->isEmpty())
            break;
        const QStringList cols = column(db, "PRAGMA table_info(" + quoted(t) + ")", error, 1);
        QSet<QString> &set = out[t.toLower()];
        for (const QString &c : cols)
            set.insert(c.toLower());
    }
    return out;
}

sqlite3 *schemaInMemory(QString *error);

// The layout the program's schema script gives, built once in memory.
const QHash<QString, QSet<QString>> &expectedLayout(QString *error)
{
    static QHash<QString, QSet<QString>> cached;
    if (!cached.isEmpty())
        return cached;
    if (sqlite3 *mem = schemaInMemory(error)) {
        cached = layout(mem, error);
        sqlite3_close(mem);
    }
    return cached;
}

} // namespace

QString execRaw(sqlite3 *db, const QByteArray &sql)
{
    char *msg = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        return QString();
    const QString text = msg ? QString::fromUtf8(msg) : rawMessage(db, rc);
    sqlite3_free(msg);
    return text;
}

QString exec(sqlite3 *db, const QByteArray &sql)
{
    const QString raw = execRaw(db, sql);
    if (raw.isEmpty())
        return raw;
    return DbErrorText::describeEngineError(sqlite3_extended_errcode(db), raw);
}

QString runSchema(sqlite3 *db)
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库结构");
    return exec(db, f.readAll());
}

namespace {

// The schema script run into an in-memory database.
sqlite3 *schemaInMemory(QString *error)
{
    sqlite3 *mem = nullptr;
    sqlite3_open(":memory:", &mem);
    *error = runSchema(mem);
    if (!error->isEmpty()) {
        sqlite3_close(mem);
        return nullptr;
    }
    return mem;
}

} // namespace

QString integrityText(const QStringList &rows)
{
    constexpr int MaxLines = 3;
    constexpr int MaxWidth = 100;
    QStringList lines;
    for (const QString &row : rows) {
        for (const QString &line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("***")))
                lines << t;
        }
    }
    QString out = QStringLiteral("文件已损坏，数据库完整性检查没有通过。");
    for (int i = 0; i < lines.size() && i < MaxLines; ++i)
        out += QLatin1Char('\n')
            + (lines.at(i).size() > MaxWidth ? lines.at(i).left(MaxWidth) + QStringLiteral("…") : lines.at(i));
    if (lines.size() > MaxLines)
        out += QStringLiteral("\n（另有 %1 处问题未列出）").arg(lines.size() - MaxLines);
    return out;
}

QString problem(sqlite3 *db, Depth depth)
{
    QString error;
    const QStringList tables = column(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &error);
    if (!error.isEmpty())
        return error;
    QSet<QString> present;
    for (const QString &t : tables)
        present.insert(t.toLower());
    for (const char *t : kCoreTables) {
        if (!present.contains(QString::fromLatin1(t).toLower()))
            return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(QString::fromLatin1(t));
    }
    // Reading each table's first page finds a damaged root without reading
    // the whole file, so the cost does not grow with the data.
    for (const QString &t : tables) {
        if (t.startsWith(QLatin1String("sqlite_")))
            continue;
        column(db, "SELECT * FROM " + quoted(t) + " LIMIT 1", &error);
        if (!error.isEmpty())
            return error;
    }
    if (depth == Depth::Tables)
        return QString();

    const QHash<QString, QSet<QString>> &expected = expectedLayout(&error);
    if (!error.isEmpty())
        return error;
    const QHash<QString, QSet<QString>> actual = layout(db, &error);
    if (!error.isEmpty())
        return error;
    QStringList tableNames = expected.keys();
    tableNames.sort();
    for (const QString &t : tableNames) {
        // A restore makes an unused table anew, whatever the source holds.
        if (isUnused(t))
            continue;
        if (!actual.contains(t)) {
            // Made by a version before the table came.
            if (isAdded(t))
                continue;
            return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(t);
        }
        QStringList cols = expected.value(t).values();
        cols.sort();
        for (const QString &c : cols) {
            if (!actual.value(t).contains(c))
                return QStringLiteral("不是本系统的数据库（表 %1 缺少列 %2）").arg(t, c);
        }
    }
    return QString();
}

const QStringList &addedTables()
{
    // The tickets of each station a line went out on.
    static const QStringList tables{QStringLiteral("KitchenTicketLine")};
    return tables;
}

QString addMissingTables(sqlite3 *db)
{
    QString error;
    for (const QString &table : addedTables()) {
        if (hasTable(db, table, &error) || !error.isEmpty())
            continue;
        QStringList statements;
        if (sqlite3 *mem = schemaInMemory(&error)) {
            // The table first, then its indexes.
            for (const QStringList &row : rows(mem,
                                               "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
                                               "ORDER BY type = 'index'",
                                               {table}, &error))
                statements << row.first();
            sqlite3_close(mem);
        }
        if (error.isEmpty())
            error = execRaw(db, "BEGIN IMMEDIATE");
        // Another station starting at the same moment may have made it.
        const bool made = error.isEmpty() && hasTable(db, table, &error);
        for (const QString &sql : std::as_const(statements)) {
            if (error.isEmpty() && !made)
                error = execRaw(db, sql.toUtf8());
        }
        if (error.isEmpty())
            error = execRaw(db, "COMMIT");
        if (!sqlite3_get_autocommit(db))
            execRaw(db, "ROLLBACK");
        if (!error.isEmpty())
            break;
    }
    return error;
}

const QStringList &unusedTables()
{
    // No statement of the program names it; the old stock recount did.
    static const QStringList tables{QStringLiteral("Temp1")};
    return tables;
}

namespace {

// The program's tables, each with its key columns, as the schema script gives them.
const QList<QStringList> &programKeys(QString *error)
{
    static QList<QStringList> cached;
    if (!cached.isEmpty())
        return cached;
    if (sqlite3 *mem = schemaInMemory(error)) {
        const QStringList tables = column(
            mem, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name",
            error);
        for (const QString &t : tables) {
            QStringList entry{t};
            for (const QStringList &row : rows(mem, "SELECT name FROM pragma_table_info(?) WHERE pk > 0", {t}, error))
                entry << row.first();
            if (entry.size() > 1)
                cached << entry;
        }
        sqlite3_close(mem);
    }
    return cached;
}

// The numbers of a version such as "1.0.2"; empty when the text is not one.
QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> out;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        if (part.isEmpty() || part.size() > 9)
            return {};
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
        out << part.toLongLong();
    }
    return out;
}

// Below 0 when a is older than b, 0 for the same version, above 0 when newer.
int compareVersions(const QList<qint64> &a, const QList<qint64> &b)
{
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qint64 x = a.value(i), y = b.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    return compareVersions(versionNumbers(a), versionNumbers(b));
}

namespace {

QString versionProblem(sqlite3 *db, const QString &subject)
{
    QString error;
    const QString stored = storedVersion(db, &error);
    if (!error.isEmpty() || stored.isEmpty())
        return error;
    const QString program = programVersion();
    const QList<qint64> numbers = versionNumbers(stored);
    if (numbers.isEmpty())
        return QStringLiteral("%1的版本记录 dbver（%2）无法识别").arg(subject, stored);
    if (compareVersions(numbers, versionNumbers(program)) > 0)
        return QStringLiteral("%1的版本 %2 比本系统的版本 %3 新，请用新版本的程序").arg(subject, stored, program);
    return QString();
}

// Lists show such rows, but their windows take an empty key for no choice:
// they could never be edited or deleted. A key of blanks is a key.
QString emptyKeyProblem(sqlite3 *db, const QString &subject)
{
    QString error;
    for (const QStringList &entry : programKeys(&error)) {
        if (isUnused(entry.first()))
            continue;
        if (isAdded(entry.first()) && !hasTable(db, entry.first(), &error) && error.isEmpty())
            continue;
        for (int i = 1; i < entry.size(); ++i) {
            const QByteArray key = quoted(entry.at(i));
            const QStringList found = column(db,
                                             "SELECT 1 FROM " + quoted(entry.first()) + " WHERE " + key + " IS NULL OR "
                                                 + key + " = '' OR " + key + " = x'' LIMIT 1",
                                             &error);
            if (!error.isEmpty())
                return error;
            if (!found.isEmpty())
                return QStringLiteral("%1中表 %2 的数据不符合本系统的要求：有空的键值（%2.%3）")
                    .arg(subject, entry.first(), entry.at(i));
        }
    }
    return error;
}

// A read-only connection of Qt's driver on the database uri opens, for the
// readers of the sign-in and the right check.
class ReaderConnection
{
public:
    explicit ReaderConnection(const QByteArray &uri) : m_name(QStringLiteral("qel-content-check-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        db.setDatabaseName(QString::fromUtf8(uri));
        if (!db.open()) {
            m_error = db.lastError().text();
        } else if (sqlite3 *h = DbConnection::rawHandle(db)) {
            // The file's schema is not trusted: nothing in it runs while it is read.
            sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        }
    }
    ~ReaderConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ReaderConnection(const ReaderConnection &) = delete;
    ReaderConnection &operator=(const ReaderConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString error() const { return m_error; }

private:
    static inline int s_count = 0;
    QString m_name;
    QString m_error;
};

// Why no password can sign the administrator in, as the password code
// tells it.
QString passwordProblem(const QString &stored)
{
    switch (Password::whyNoMatch(stored)) {
    case Password::NoMatch::None:
        break;
    case Password::NoMatch::Damaged:
        return QStringLiteral("的登录密码已损坏");
    case Password::NoMatch::Foreign:
        return QStringLiteral("的登录密码是本系统不能核对的密码格式");
    case Password::NoMatch::Untypeable:
        return QStringLiteral("的登录密码含有登录窗口不能输入的字符");
    case Password::NoMatch::TooLong:
        return QStringLiteral("的登录密码超过了登录窗口能输入的 %1 个字符").arg(Password::MaxTyped);
    }
    return QString();
}

// The administrator as the sign-in decides on it and as the right check
// reads its right to manage the operators. Its login name is "admin" as
// someone would type it, blanks around it included as stored; each such
// name is signed in as the login window signs it in (the first row the
// look-up finds, not disabled, a stored password some typing matches).
// One of them that gets in and holds the right is enough; otherwise the
// first one's reason is told.
QString adminProblem(const QByteArray &uri, const QString &subject)
{
    const QString login = QStringLiteral("admin");
    const ReaderConnection reader(uri);
    if (!reader.error().isEmpty())
        return QStringLiteral("无法读取%1：%2").arg(subject, reader.error());
    try {
        const QStringList names = Puissance::typedLoginNames(reader.db(), login);
        if (names.isEmpty())
            return QStringLiteral("%1中没有系统管理员 %2，恢复后将无法登录管理本系统").arg(subject, login);
        QString first;
        for (const QString &name : names) {
            Puissance::OperatorRecord op;
            const bool found = Puissance::findOperator(reader.db(), name, &op);
            QString why;
            switch (Puissance::signIn(found ? &op : nullptr, std::nullopt)) {
            case Puissance::SignIn::Allowed:
                if (!Puissance::holdsRight(reader.db(), op.operatorID, QString(Rights::Operators)))
                    why = QStringLiteral("%1中的系统管理员 %2 没有“操作员及权限”（%3）的权限，恢复后将无法管理本系统")
                              .arg(subject, login, QString(Rights::Operators));
                break;
            case Puissance::SignIn::Unknown:
                why = QStringLiteral("%1中没有系统管理员 %2，恢复后将无法登录管理本系统").arg(subject, login);
                break;
            case Puissance::SignIn::Disabled:
                why = QStringLiteral("%1中的系统管理员 %2 已停用，恢复后将无法登录管理本系统").arg(subject, login);
                break;
            case Puissance::SignIn::WrongPassword:
                why = QStringLiteral("%1中的系统管理员 %2 %3，任何密码都不能通过核对，恢复后将无法登录管理本系统")
                          .arg(subject, login, passwordProblem(op.password));
                break;
            }
            if (why.isEmpty())
                return QString();
            if (first.isEmpty())
                first = why;
        }
        return first;
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e))
            throw;
        return QStringLiteral("无法读取%1中的操作员：%2").arg(subject, e.failure().description());
    }
}

} // namespace

QString programVersion()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    QString error;
    if (sqlite3 *mem = schemaInMemory(&error)) {
        QFile f(QStringLiteral(":/db/delivered.sql"));
        if (f.open(QIODevice::ReadOnly) && exec(mem, f.readAll()).isEmpty())
            cached = storedVersion(mem, &error);
        sqlite3_close(mem);
    }
    return cached;
}

const char *const VersionQuery = "SELECT setupvalue FROM pSetup WHERE setupname = 'dbver'";

QString storedVersion(sqlite3 *db, QString *error)
{
    const QStringList version = column(db, VersionQuery, error);
    return error->isEmpty() ? version.value(0).trimmed() : QString();
}

QString contentProblem(sqlite3 *db, const QByteArray &uri, const QString &subject)
{
    QString why = versionProblem(db, subject);
    if (why.isEmpty())
        why = emptyKeyProblem(db, subject);
    if (why.isEmpty())
        why = adminProblem(uri, subject);
    return why;
}

QString fileKindProblem(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    struct stat st;
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0) {
        if (errno == EACCES)
            return QStringLiteral("无法读取文件 %1").arg(shown);
        return QStringLiteral("文件不存在：%1").arg(shown);
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 是一个文件夹，不是数据库文件").arg(shown);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("%1 是一个管道（FIFO），不是数据库文件").arg(shown);
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("%1 是一个套接字，不是数据库文件").arg(shown);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("%1 是一个设备，不是数据库文件").arg(shown);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 不是普通文件，不是数据库文件").arg(shown);
    if (!QFileInfo(fileName).isReadable())
        return QStringLiteral("无法读取文件 %1").arg(shown);
    return QString();
}

QByteArray readOnlyUri(const QString &file, bool immutable)
{
    return "file:" + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/") + "?mode=ro"
        + (immutable ? "&immutable=1" : "");
}

QString fileProblem(const QString &fileName, Depth depth, bool integrity)
{
    const QString kind = fileKindProblem(fileName);
    if (!kind.isEmpty())
        return kind;
    return uriProblem(readOnlyUri(fileName), fileName, depth, integrity);
}

QString uriProblem(const QByteArray &uri, const QString &shownName, Depth depth, bool integrity)
{
    // Read through SQLite only: the file may be one this process has open.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        why = QStringLiteral("不是有效的数据库文件：") + message(db, rc);
    } else {
        // The file's schema is not trusted: nothing in it runs while it is read.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_NOTADB)
            why = QStringLiteral("不是有效的数据库文件：%1").arg(QDir::toNativeSeparators(shownName));
        else if (rc == SQLITE_CORRUPT)
            why = integrityText({rawMessage(db, rc)});
        else if (rc != SQLITE_OK)
            why = QStringLiteral("不是有效的数据库文件：") + message(db, rc);
        if (why.isEmpty() && integrity) {
            const QStringList result = column(db, "PRAGMA integrity_check", &why);
            if (!why.isEmpty())
                why = integrityText({why});
            else if (result.isEmpty() || result.first() != QLatin1String("ok"))
                why = integrityText(result);
        }
        if (why.isEmpty()) {
            // Rows of another text encoding cannot be copied into ours.
            const QStringList encoding = column(db, "PRAGMA encoding", &why);
            if (why.isEmpty() && encoding.value(0).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                why = QStringLiteral("不是本系统的数据库（文本编码是 %1，本系统的数据库是 UTF-8）")
                          .arg(encoding.value(0));
        }
        if (why.isEmpty() && depth != Depth::Sound)
            why = problem(db, depth);
        if (why.isEmpty() && depth == Depth::Content)
            why = contentProblem(db, uri, QStringLiteral("数据库"));
    }
    sqlite3_close(db);
    return why;
}

} // namespace DbSchemaCheck
