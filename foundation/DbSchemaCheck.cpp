#include "DbSchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <sqlite3.h>

namespace ZRmdDbSchema {

namespace {

// Tables whose presence marks a database of this program.
const char *const kCoreTables[] = {"The", "Expense", "ExpenseDetail", "Operator", "SysPuissance", "pSetup"};

QString message(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Runs sql and answers its rows' first columns (or the error in *error).
QStringList column(sqlite3 *db, const QByteArray &sql, QString *error, int col = 0)
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = message(db, rc);
        return out;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)));
    if (rc != SQLITE_DONE)
        *error = message(db, rc);
    sqlite3_finalize(stmt);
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
    const QStringList tables =
        column(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", error);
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

// The layout the program's schema script gives, built once in memory.
const QHash<QString, QSet<QString>> &expectedLayout(QString *error)
{
    static QHash<QString, QSet<QString>> cached;
    if (!cached.isEmpty())
        return cached;
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据库结构");
        return cached;
    }
    const QByteArray script = f.readAll();
    sqlite3 *mem = nullptr;
    sqlite3_open(":memory:", &mem);
    char *msg = nullptr;
    if (sqlite3_exec(mem, script.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = QString::fromUtf8(msg ? msg : "schema");
        sqlite3_free(msg);
    } else {
        cached = layout(mem, error);
    }
    sqlite3_close(mem);
    return cached;
}

} // namespace

QString Problem(sqlite3 *db, Depth depth)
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
        if (!actual.contains(t))
            return QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(t);
        QStringList cols = expected.value(t).values();
        cols.sort();
        for (const QString &c : cols) {
            if (!actual.value(t).contains(c))
                return QStringLiteral("不是本系统的数据库（表 %1 缺少列 %2）").arg(t, c);
        }
    }
    const QStringList version = column(db, "SELECT setupvalue FROM pSetup WHERE setupname = 'dbver'", &error);
    if (!error.isEmpty())
        return error;
    if (version.isEmpty() || version.first().trimmed().isEmpty())
        return QStringLiteral("不是本系统的数据库（没有版本记录 dbver）");
    return QString();
}

QString FileProblem(const QString &fileName, Depth depth, bool integrity)
{
    if (!QFileInfo(fileName).isFile())
        return QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(fileName));
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(fileName));
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return QStringLiteral("不是有效的数据库文件：%1").arg(QDir::toNativeSeparators(fileName));
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        why = QStringLiteral("不是有效的数据库文件：") + message(db, rc);
    } else {
        if (integrity) {
            const QStringList result = column(db, "PRAGMA integrity_check", &why);
            if (why.isEmpty() && (result.isEmpty() || result.first() != QLatin1String("ok")))
                why = result.isEmpty() ? QStringLiteral("integrity_check") : result.first();
            if (!why.isEmpty())
                why = QStringLiteral("不是有效的数据库文件：") + why;
        }
        if (why.isEmpty())
            why = Problem(db, depth);
    }
    sqlite3_close(db);
    return why;
}

} // namespace ZRmdDbSchema
