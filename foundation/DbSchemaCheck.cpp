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

struct SchemaObject
{
    QString name; // as written
    QString sql; // its CREATE statement, blanks collapsed
};

// The objects of a database by "type name" (name in lower case).
QHash<QString, SchemaObject> objects(sqlite3 *db, QString *error)
{
    QHash<QString, SchemaObject> out;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = message(db, rc);
        return out;
    }
    auto text = [stmt](int col) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)));
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.insert(text(0) + QLatin1Char(' ') + text(1).toLower(), SchemaObject{text(1), text(2).simplified()});
    if (rc != SQLITE_DONE)
        *error = message(db, rc);
    sqlite3_finalize(stmt);
    return out;
}

// Objects SQLite makes by itself: a table's key and unique indexes, the
// AUTOINCREMENT counters and the statistics of ANALYZE.
bool madeBySqlite(const QString &type, const QString &name)
{
    if (type == QLatin1String("index"))
        return name.startsWith(QLatin1String("sqlite_autoindex_"));
    if (type == QLatin1String("table"))
        return name == QLatin1String("sqlite_sequence") || name == QLatin1String("sqlite_stat1")
            || name == QLatin1String("sqlite_stat4");
    return false;
}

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

const QHash<QString, SchemaObject> &expectedObjects(QString *error);

// A file with a trigger, view, index or table that a new database of this
// program does not have could run code of its own on the program's next
// write (a trigger deleting rows): it is refused, naming what it holds.
QString extraObjects(sqlite3 *db)
{
    QString error;
    const QHash<QString, SchemaObject> &expected = expectedObjects(&error);
    if (!error.isEmpty())
        return error;
    const QHash<QString, SchemaObject> actual = objects(db, &error);
    if (!error.isEmpty())
        return error;
    QStringList extra;
    QStringList changed;
    QStringList keys = actual.keys();
    keys.sort();
    for (const QString &key : keys) {
        const QString type = key.section(QLatin1Char(' '), 0, 0);
        const QString name = key.section(QLatin1Char(' '), 1);
        if (madeBySqlite(type, name))
            continue;
        const QString label = kindName(type) + QLatin1Char(' ') + actual.value(key).name;
        if (!expected.contains(key)) {
            extra << label;
            continue;
        }
        // A table is checked by its columns; anything else must be ours word
        // for word, and a table must not be a virtual one.
        const QString sql = actual.value(key).sql;
        if (type == QLatin1String("table") ? !sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)
                                           : sql.compare(expected.value(key).sql, Qt::CaseInsensitive) != 0)
            changed << label;
    }
    auto names = [](const QStringList &list) {
        QStringList shown = list.mid(0, 5);
        if (list.size() > shown.size())
            shown << QStringLiteral("等 %1 个").arg(list.size());
        return shown.join(QStringLiteral("、"));
    };
    if (!extra.isEmpty())
        return QStringLiteral("不是本系统的数据库（含有本系统没有的%1）").arg(names(extra));
    if (!changed.isEmpty())
        return QStringLiteral("不是本系统的数据库（%1 与本系统的定义不同）").arg(names(changed));
    return QString();
}

// The schema script run into an in-memory database.
sqlite3 *schemaInMemory(QString *error)
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据库结构");
        return nullptr;
    }
    const QByteArray script = f.readAll();
    sqlite3 *mem = nullptr;
    sqlite3_open(":memory:", &mem);
    char *msg = nullptr;
    if (sqlite3_exec(mem, script.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = QString::fromUtf8(msg ? msg : "schema");
        sqlite3_free(msg);
        sqlite3_close(mem);
        return nullptr;
    }
    return mem;
}

const QHash<QString, SchemaObject> &expectedObjects(QString *error)
{
    static QHash<QString, SchemaObject> cached;
    if (!cached.isEmpty())
        return cached;
    if (sqlite3 *mem = schemaInMemory(error)) {
        cached = objects(mem, error);
        sqlite3_close(mem);
    }
    return cached;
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
    // Before anything of the file is read beyond its schema.
    if (depth == Depth::Columns) {
        error = extraObjects(db);
        if (!error.isEmpty())
            return error;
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
    const QFileInfo info(fileName);
    if (!info.isFile())
        return QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(fileName));
    if (!info.isReadable())
        return QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(fileName));
    // Read through SQLite only: the file may be one this process has open.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        why = QStringLiteral("不是有效的数据库文件：") + message(db, rc);
    } else {
        // The file's schema is not trusted: nothing in it runs while it is read.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_NOTADB)
            why = QStringLiteral("不是有效的数据库文件：%1").arg(QDir::toNativeSeparators(fileName));
        else if (rc == SQLITE_CORRUPT)
            why = integrityText({message(db, rc)});
        else if (rc != SQLITE_OK)
            why = QStringLiteral("不是有效的数据库文件：") + message(db, rc);
        if (why.isEmpty() && integrity) {
            const QStringList result = column(db, "PRAGMA integrity_check", &why);
            if (!why.isEmpty())
                why = integrityText({why});
            else if (result.isEmpty() || result.first() != QLatin1String("ok"))
                why = integrityText(result);
        }
        if (why.isEmpty())
            why = Problem(db, depth);
    }
    sqlite3_close(db);
    return why;
}

} // namespace ZRmdDbSchema
