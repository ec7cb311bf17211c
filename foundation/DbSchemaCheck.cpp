#include "DbSchemaCheck.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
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

// Runs sql and answers its rows' first columns (or the error in *error).
QStringList column(sqlite3 *db, const QByteArray &sql, QString *error, int col = 0)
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

// Runs sql (one statement or several, nothing bound); empty when it went
// through, else SQLite's own words.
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

// The same, told as a box tells an engine failure.
QString exec(sqlite3 *db, const QByteArray &sql)
{
    const QString raw = execRaw(db, sql);
    if (raw.isEmpty())
        return raw;
    return DbErrorText::describeEngineError(sqlite3_extended_errcode(db), raw);
}

// Runs the program's schema script on db; empty when it went through.
QString runSchema(sqlite3 *db)
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库结构");
    return exec(db, f.readAll());
}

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

// Text for a failed integrity check: one sentence, then at most the first
// few of SQLite's lines, each cut short, so the box fits on any screen.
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

} // namespace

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
        if (!actual.contains(t))
            return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(t);
        QStringList cols = expected.value(t).values();
        cols.sort();
        for (const QString &c : cols) {
            if (!actual.value(t).contains(c))
                return QStringLiteral("不是本系统的数据库（表 %1 缺少列 %2）").arg(t, c);
        }
    }
    return QString();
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
    } catch (const DbError &e) {
        return QStringLiteral("无法读取%1中的操作员：%2").arg(subject, e.description());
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

namespace DbSchemaCheck {

namespace {

// The source's schema name while it is attached.
const char kSource[] = "restore_source";

QString kindName(const QString &type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    return type;
}

// Objects SQLite keeps by itself: a table's key and unique indexes (which
// have no SQL text; one of that name with a text was made by hand), the
// AUTOINCREMENT counters and the statistics of ANALYZE.
bool keptBySqlite(const QString &type, const QString &name, const QString &sql)
{
    if (type == QLatin1String("index"))
        return sql.isEmpty() && name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive);
    if (type == QLatin1String("table"))
        return name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0
            || name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive);
    return false;
}

// What the source holds beyond the program's schema (already built in main).
QStringList foreignObjects(sqlite3 *db, QString *error)
{
    QHash<QString, QString> ours; // "type name" in lower case -> SQL
    for (const QStringList &row : rows(db, "SELECT type, name, sql FROM main.sqlite_master", {}, error))
        ours.insert(row.at(0) + QLatin1Char(' ') + row.at(1).toLower(), row.at(2).simplified());
    QStringList out;
    const QByteArray sql = QByteArray("SELECT type, name, sql FROM ") + kSource + ".sqlite_master ORDER BY type, name";
    for (const QStringList &row : rows(db, sql, {}, error)) {
        const QString &type = row.at(0);
        const QString &name = row.at(1);
        if (keptBySqlite(type, name, row.at(2)))
            continue;
        const QString key = type + QLatin1Char(' ') + name.toLower();
        const QString label = kindName(type) + QLatin1Char(' ') + name;
        if (!ours.contains(key))
            out << label;
        else if (ours.value(key).compare(row.at(2).simplified(), Qt::CaseInsensitive) != 0)
            out << label + QStringLiteral(" 的改动");
    }
    return out;
}

// The broken rule of a failed insert in words, SQLite's own text otherwise.
QString constraintText(sqlite3 *db, const QString &sqliteText)
{
    // "UNIQUE constraint failed: Table.Column, Table.Column"
    const QString columns = sqliteText.section(QStringLiteral(": "), 1);
    switch (sqlite3_extended_errcode(db)) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return QStringLiteral("有重复的键值（%1）").arg(columns);
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("有空值（%1）").arg(columns);
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("有不合规定的值（%1）").arg(columns);
    default:
        return sqliteText;
    }
}

// Copies the rows of one of the program's tables from the source. Every
// name in the statement comes from the program's own schema. *absent tells
// a refusal because the source lacks the table or one of its columns.
QString copyTable(sqlite3 *db, const QString &table, bool *absent)
{
    *absent = false;
    QString error;
    const QList<QStringList> found = rows(
        db,
        QByteArray("SELECT type, sql FROM ") + kSource
            + ".sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE",
        {table}, &error);
    if (!error.isEmpty())
        return error;
    // A view or a virtual table of that name would run code of the file's own.
    if (found.isEmpty() || found.first().at(0) != QLatin1String("table")
        || !found.first().at(1).startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
        *absent = true;
        return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(table);
    }

    QSet<QString> theirs;
    for (const QStringList &row :
         rows(db, "SELECT name, hidden FROM pragma_table_xinfo(?, ?)", {table, QLatin1String(kSource)}, &error)) {
        if (row.at(1) != QLatin1String("1"))
            theirs.insert(row.at(0).toLower());
    }
    const QList<QStringList> columns = rows(db, "SELECT name FROM pragma_table_info(?, 'main')", {table}, &error);
    if (!error.isEmpty())
        return error;
    QByteArray list;
    for (const QStringList &row : columns) {
        if (!theirs.contains(row.at(0).toLower())) {
            *absent = true;
            return QStringLiteral("不是本系统的数据库（表 %1 缺少列 %2）").arg(table, row.at(0));
        }
        list += (list.isEmpty() ? "" : ", ") + quoted(row.at(0));
    }
    // The row ids come along: lists shown in the order rows were entered
    // sort by them. A table without them, or whose columns hide them all,
    // gives its rows in any order.
    const QByteArray from = QByteArray(" FROM ") + kSource + '.' + quoted(table);
    QByteArray rowid;
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        if (theirs.contains(QLatin1String(name)))
            continue;
        sqlite3_stmt *probe = nullptr;
        if (sqlite3_prepare_v2(db, (QByteArray("SELECT ") + name + from).constData(), -1, &probe, nullptr) == SQLITE_OK)
            rowid = name;
        sqlite3_finalize(probe);
        break;
    }
    const QByteArray sql = "INSERT INTO main." + quoted(table) + " (" + (rowid.isEmpty() ? "" : "rowid, ") + list
        + ") SELECT " + (rowid.isEmpty() ? QByteArray() : rowid + ", ") + list + from;
    error = execRaw(db, sql);
    if (error.isEmpty())
        return error;
    // A full disk or a read error is not the rows' fault.
    if ((sqlite3_extended_errcode(db) & 0xff) != SQLITE_CONSTRAINT)
        return DbErrorText::describeEngineError(sqlite3_extended_errcode(db), error);
    return QStringLiteral("恢复文件中表 %1 的数据不符合本系统的要求：%2").arg(table, constraintText(db, error));
}

QString copyRows(sqlite3 *db, const QByteArray &sourceUri, Rebuilt *out)
{
    QString error;
    rows(db, QByteArray("ATTACH ? AS ") + kSource, {QString::fromUtf8(sourceUri)}, &error);
    if (!error.isEmpty())
        return QStringLiteral("无法读取恢复文件：") + error;
    const QList<QStringList> tables = rows(
        db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", {},
        &error);
    if (error.isEmpty())
        error = exec(db, "BEGIN");
    for (const QStringList &table : tables) {
        if (!error.isEmpty())
            break;
        bool absent = false;
        error = copyTable(db, table.first(), &absent);
        // Nothing reads it: the table stays as the schema made it, empty.
        if (absent && isUnused(table.first())) {
            out->emptied << table.first();
            error.clear();
        }
    }
    if (error.isEmpty())
        out->leftOut = foreignObjects(db, &error);
    // The definition of a table made anew is no news of its own.
    out->leftOut.removeIf([out](const QString &label) {
        for (const QString &table : std::as_const(out->emptied)) {
            if (label.compare(QStringLiteral("表 %1 的改动").arg(table), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    });
    if (error.isEmpty())
        error = exec(db, "COMMIT");
    if (!sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
    exec(db, QByteArray("DETACH ") + kSource);
    return error;
}

} // namespace

QString buildFromRows(const QByteArray &sourceUri, const QString &target, int pageSize, Rebuilt *out)
{
    *out = Rebuilt();
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    QString error = rc == SQLITE_OK ? QString() : message(db, rc);
    if (error.isEmpty()) {
        // Nothing of the source's schema runs while its rows are read.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // A scratch file: made whole or thrown away, so no journal on disk.
        error = exec(db,
                     "PRAGMA page_size = " + QByteArray::number(pageSize)
                         + "; PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN;");
    }
    if (error.isEmpty())
        error = runSchema(db);
    if (error.isEmpty())
        error = exec(db, "COMMIT");
    else if (!sqlite3_get_autocommit(db))
        exec(db, "ROLLBACK");
    if (error.isEmpty())
        error = copyRows(db, sourceUri, out);
    if (error.isEmpty()) {
        const QStringList check = column(db, "PRAGMA integrity_check", &error);
        if (error.isEmpty() && (check.isEmpty() || check.first() != QLatin1String("ok")))
            error = integrityText(check);
    }
    if (error.isEmpty()) {
        const QStringList broken = column(db, "PRAGMA foreign_key_check", &error);
        if (error.isEmpty() && !broken.isEmpty())
            error = QStringLiteral("恢复文件中表 %1 的数据不符合本系统的要求：引用的数据不存在").arg(broken.first());
    }
    const QString subject = QStringLiteral("恢复文件");
    if (error.isEmpty())
        error = contentProblem(db, readOnlyUri(target), subject);
    // The rows now stand in the program's own schema: a missing or older
    // version becomes the program's, as a new database is made.
    const QString stored = error.isEmpty() ? storedVersion(db, &error) : QString();
    const QString program = programVersion();
    if (error.isEmpty() && stored != program) {
        if (stored.isEmpty())
            out->versionNote = QStringLiteral("%1没有版本记录，已按本系统的版本 %2 恢复。").arg(subject, program);
        else if (compareVersions(versionNumbers(stored), versionNumbers(program)) < 0)
            out->versionNote = QStringLiteral("%1的版本 %2 早于本系统的版本 %3，已按本系统的版本恢复。")
                                   .arg(subject, stored, program);
        rows(db, "INSERT OR REPLACE INTO pSetup (setupname, setupvalue) VALUES ('dbver', ?)", {program}, &error);
    }
    if (error.isEmpty()) {
        const QStringList size = column(db, "PRAGMA page_size", &error);
        if (error.isEmpty() && size.value(0).toInt() != pageSize)
            error = QStringLiteral("无法建立页大小为 %1 字节的数据库").arg(pageSize);
    }
    sqlite3_close(db);
    return error;
}

} // namespace DbSchemaCheck
