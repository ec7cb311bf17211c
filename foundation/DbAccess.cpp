#include "DbAccess.h"
#include "DbErrorText.h"

#include "AppState.h"
#include "Clock.h"
#include "DbLinkComponent.h"
#include "SafeFile.h"
#include "WaitCursor.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

// ---------------------------------------------------------------------------
// Field kinds

FieldKind fieldKindFromDeclType(const QString &declType)
{
    QString t = declType.trimmed().toUpper();
    const int paren = t.indexOf(QLatin1Char('('));
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (t.isEmpty())
        return FieldKind::Unknown;

    static const QHash<QString, FieldKind> exact = {
        {QStringLiteral("INTEGER"), FieldKind::Integer},   {QStringLiteral("INT"), FieldKind::Integer},
        {QStringLiteral("LONG"), FieldKind::Integer},      {QStringLiteral("BIGINT"), FieldKind::Integer},
        {QStringLiteral("COUNTER"), FieldKind::Integer},   {QStringLiteral("AUTOINCREMENT"), FieldKind::Integer},
        {QStringLiteral("SMALLINT"), FieldKind::SmallInt}, {QStringLiteral("SHORT"), FieldKind::SmallInt},
        {QStringLiteral("DOUBLE"), FieldKind::Double},     {QStringLiteral("REAL"), FieldKind::Double},
        {QStringLiteral("FLOAT"), FieldKind::Double},      {QStringLiteral("FLOAT8"), FieldKind::Double},
        {QStringLiteral("CURRENCY"), FieldKind::Currency}, {QStringLiteral("MONEY"), FieldKind::Currency},
        {QStringLiteral("NUMERIC"), FieldKind::Numeric},   {QStringLiteral("DECIMAL"), FieldKind::Numeric},
        {QStringLiteral("DATETIME"), FieldKind::Date},     {QStringLiteral("DATE"), FieldKind::Date},
        {QStringLiteral("TIMESTAMP"), FieldKind::Date},    {QStringLiteral("SINGLE"), FieldKind::Single},
        {QStringLiteral("FLOAT4"), FieldKind::Single},     {QStringLiteral("BYTE"), FieldKind::Byte},
        {QStringLiteral("TINYINT"), FieldKind::Byte},      {QStringLiteral("BIT"), FieldKind::Boolean},
        {QStringLiteral("BOOLEAN"), FieldKind::Boolean},   {QStringLiteral("BOOL"), FieldKind::Boolean},
        {QStringLiteral("YESNO"), FieldKind::Boolean},     {QStringLiteral("TEXT"), FieldKind::Text},
        {QStringLiteral("VARCHAR"), FieldKind::Text},      {QStringLiteral("CHAR"), FieldKind::Text},
        {QStringLiteral("NVARCHAR"), FieldKind::Text},     {QStringLiteral("NCHAR"), FieldKind::Text},
        {QStringLiteral("MEMO"), FieldKind::Memo},         {QStringLiteral("LONGTEXT"), FieldKind::Memo},
        {QStringLiteral("BLOB"), FieldKind::Binary},       {QStringLiteral("BINARY"), FieldKind::Binary},
        {QStringLiteral("VARBINARY"), FieldKind::Binary},  {QStringLiteral("IMAGE"), FieldKind::Binary},
        {QStringLiteral("LONGBINARY"), FieldKind::Binary},
    };
    const auto it = exact.constFind(t);
    if (it != exact.constEnd())
        return it.value();
    // Other names by SQLite's own affinity rules.
    if (t.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return FieldKind::Text;
    if (t.contains(QLatin1String("BLOB")))
        return FieldKind::Binary;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return FieldKind::Double;
    return FieldKind::Unknown;
}

// ---------------------------------------------------------------------------
// DbError

DbError::DbError(int number, const QString &description, const QString &procedure)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
      m_procedure(procedure)
{}

DbError::DbError(int number, const QString &description, const DbError &failedRead) : DbError(number, description)
{
    m_failedRead = std::make_shared<const DbError>(failedRead);
}

// ---------------------------------------------------------------------------
// Helpers

namespace {

// scaled / 10000 as plain decimal text, trailing zeros dropped.
QString fourDecimalText(long long scaled)
{
    const bool negative = scaled < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                    : static_cast<unsigned long long>(scaled);
    // Written from the right end of the buffer.
    char16_t buf[32];
    int at = 32;
    unsigned long long fraction = u % 10000;
    unsigned long long whole = u / 10000;
    if (fraction) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, fraction /= 10)
            buf[--at] = char16_t(u'0' + fraction % 10);
        buf[--at] = u'.';
    }
    do {
        buf[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        buf[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(buf + at), 32 - at);
}

// A number as text: up to 15 significant digits, "." as decimal point, no
// exponent within the usual range and no thousands separators.
QString numberText(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QString::number(v);
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    // Amounts are stored to four decimals: when v is exactly the double of
    // such a decimal, that decimal is also what 15 significant digits give,
    // and writing it by hand is several times faster than the general path.
    if (a < 1e11) {
        const long long scaled = std::llround(v * 10000.0);
        if (double(scaled) / 10000.0 == v)
            return fourDecimalText(scaled);
    }
    if (a < 1e15 && a >= 1e-5) {
        QString s = QString::number(v, 'g', 15);
        if (!s.contains(QLatin1Char('e')))
            return s;
        // 'g' chose an exponent: write it out in full instead.
        const int digitsBefore = int(std::floor(std::log10(a))) + 1;
        const int decimals = qBound(0, 15 - digitsBefore, 20);
        s = QString::number(v, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    return QString::number(v, 'g', 15).toUpper();
}

// The number a text starts with; 0 when it starts with none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toDouble();
}

double variantNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return leadingNumber(v.toString());
    case QMetaType::QByteArray:
        return leadingNumber(QString::fromUtf8(v.toByteArray()));
    default:
        return v.toDouble();
    }
}

int errorNumber(const QSqlError &e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : 0;
}

QString errorDescription(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    const QString text = db.isEmpty() ? e.driverText().trimmed() : db;
    // The test hook's fault keeps its own words.
    if (errorNumber(e) == DbAccess::FaultErrorNumber)
        return text;
    return DbErrorText::DescribeEngineError(errorNumber(e), text);
}

} // namespace

// ---------------------------------------------------------------------------
// RecordSet

class RecordSetBuilder
{
public:
    static RecordSet make(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows)
    {
        RecordSet rs;
        rs.m_data = std::make_shared<RecordSet::Data>();
        rs.m_data->names = std::move(names);
        rs.m_data->kinds = std::move(kinds);
        rs.m_data->rows = std::move(rows);
        rs.m_visible.reserve(rs.m_data->rows.size());
        for (int i = 0; i < rs.m_data->rows.size(); ++i)
            rs.m_visible.append(i);
        rs.m_pos = 0;
        return rs;
    }
};

int RecordSet::fieldCount() const
{
    return m_data ? m_data->names.size() : 0;
}

QString RecordSet::fieldName(int column) const
{
    if (!m_data || column < 0 || column >= m_data->names.size())
        return QString();
    return m_data->names.at(column);
}

FieldKind RecordSet::fieldKind(int column) const
{
    if (!m_data || column < 0 || column >= m_data->kinds.size())
        return FieldKind::Unknown;
    return m_data->kinds.at(column);
}

int RecordSet::fieldIndex(const QString &name) const
{
    if (!m_data)
        return -1;
    // Names are resolved once per record set: a list filler asks for the
    // same few fields on every row.
    if (m_data->byName.isEmpty() && !m_data->names.isEmpty()) {
        // Each name as the query spells it and case-folded; the first of
        // equal names wins.
        for (int i = int(m_data->names.size()) - 1; i >= 0; --i) {
            m_data->byName.insert(m_data->names.at(i).toCaseFolded(), i);
            m_data->byName.insert(m_data->names.at(i), i);
        }
    }
    const auto it = m_data->byName.constFind(name);
    if (it != m_data->byName.constEnd())
        return it.value();
    return m_data->byName.value(name.toCaseFolded(), -1);
}

const QVector<QVariant> *RecordSet::currentRow() const
{
    if (!m_data || m_pos < 0 || m_pos >= m_visible.size())
        return nullptr;
    return &m_data->rows.at(m_visible.at(m_pos));
}

QVariant RecordSet::value(int column) const
{
    const QVector<QVariant> *row = currentRow();
    if (!row || column < 0 || column >= row->size())
        return QVariant();
    return row->at(column);
}

QVariant RecordSet::value(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0 && m_data)
        qWarning("RecordSet: no field %s", qPrintable(name));
    return value(column);
}

bool RecordSet::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString RecordSet::text(int column) const
{
    // Read in place: list fillers call this for every cell.
    const QVector<QVariant> *row = currentRow();
    if (!row || column < 0 || column >= row->size())
        return DbAccess::GetFieldValue(QVariant(), fieldKind(column));
    return DbAccess::GetFieldValue(row->at(column), m_data->kinds.value(column, FieldKind::Unknown));
}

QString RecordSet::text(const QString &name) const
{
    return text(fieldIndex(name));
}

Money RecordSet::money(const QString &name) const
{
    return Money::fromVariant(value(name));
}

qint64 RecordSet::integer(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
        return v.toLongLong();
    const double d = variantNumber(v);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return 0;
    return qint64(std::nearbyint(d)); // halves to even
}

double RecordSet::number(const QString &name) const
{
    return variantNumber(value(name));
}

QDateTime RecordSet::dateTime(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    return fromDbText(v.toString());
}

void RecordSet::setFilter(const std::function<bool(const RecordSet &)> &keep)
{
    if (!m_data)
        return;
    RecordSet probe;
    probe.m_data = m_data;
    probe.m_visible.reserve(m_data->rows.size());
    for (int i = 0; i < m_data->rows.size(); ++i)
        probe.m_visible.append(i);
    QVector<int> visible;
    for (int i = 0; i < m_data->rows.size(); ++i) {
        probe.m_pos = i;
        if (keep(probe))
            visible.append(i);
    }
    m_visible = visible;
    m_pos = 0;
}

void RecordSet::clearFilter()
{
    if (!m_data)
        return;
    m_visible.clear();
    for (int i = 0; i < m_data->rows.size(); ++i)
        m_visible.append(i);
    m_pos = 0;
}

QVariant RecordSet::valueAt(int row, int column) const
{
    if (!m_data || row < 0 || row >= m_visible.size())
        return QVariant();
    const QVector<QVariant> &r = m_data->rows.at(m_visible.at(row));
    if (column < 0 || column >= r.size())
        return QVariant();
    return r.at(column);
}

// ---------------------------------------------------------------------------
// Date-time text

QString toDbText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(DbDateTimeFormat) : QString();
}

namespace {
// Two to four digits at text[from..from+n), or -1.
inline int digitsAt(const QChar *text, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored shape "yyyy-MM-dd HH:mm:ss" (or without the seconds) read
// directly: a year's bill list reads hundreds of thousands of them.
inline bool parseStored(const QString &t, QDateTime *out)
{
    const int n = int(t.size());
    if (n != 19 && n != 16)
        return false;
    const QChar *c = t.constData();
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || (n == 19 && c[16] != u':'))
        return false;
    const int y = digitsAt(c, 0, 4), mo = digitsAt(c, 5, 2), d = digitsAt(c, 8, 2);
    const int h = digitsAt(c, 11, 2), mi = digitsAt(c, 14, 2), s = n == 19 ? digitsAt(c, 17, 2) : 0;
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s))
        return false;
    *out = QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    return true;
}
} // namespace

QDateTime fromDbText(const QString &text)
{
    QDateTime fast;
    if (parseStored(text, &fast))
        return fast;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime();
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss.zzz"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return QDateTime();
}

// ---------------------------------------------------------------------------
// DbAccess

namespace DbAccess {

namespace {

QString g_connectionName;
// Declared column types by query text; cleared when the connection or the
// schema changes.
QHash<QString, QVector<FieldKind>> g_kindCache;

QVector<FieldKind> columnKinds(const QSqlDatabase &db, const QString &sql, int columnCount)
{
    auto it = g_kindCache.constFind(sql);
    if (it != g_kindCache.constEnd() && it.value().size() == columnCount)
        return it.value();
    QVector<FieldKind> kinds(columnCount, FieldKind::Unknown);
    if (sqlite3 *h = RawHandle(db)) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
            const int n = qMin(columnCount, sqlite3_column_count(stmt));
            for (int i = 0; i < n; ++i) {
                const char *decl = sqlite3_column_decltype(stmt, i);
                kinds[i] = fieldKindFromDeclType(decl ? QString::fromUtf8(decl) : QString());
            }
        }
        sqlite3_finalize(stmt);
    }
    g_kindCache.insert(sql, kinds);
    return kinds;
}

bool prepareAndExec(QSqlQuery &query, const QString &sql, const Params &params)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &p : params)
        query.addBindValue(bindValue(p));
    return query.exec();
}

int g_failReadAt = 0;
int g_readCount = 0;

// Runs a query into memory; answers false with the error on failure.
bool runQuery(const QString &sql, const Params &params, RecordSet &out, QSqlError &error)
{
    QSqlDatabase db = DbConnection();
    if (!db.isValid() || !db.isOpen()) {
        error = QSqlError(QStringLiteral("数据库没有打开"), QString(), QSqlError::ConnectionError);
        return false;
    }
    if (++g_readCount == g_failReadAt) {
        error = QSqlError(QString(), QStringLiteral("injected fault at read %1").arg(g_readCount),
                          QSqlError::StatementError, QString::number(FaultErrorNumber));
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepareAndExec(query, sql, params)) {
        error = query.lastError();
        return false;
    }
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rec.fieldName(i);
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = query.value(i);
        rows.append(std::move(row));
    }
    if (query.lastError().isValid()) {
        error = query.lastError();
        return false;
    }
    query.finish();
    out = RecordSetBuilder::make(names, columnKinds(db, sql, n), std::move(rows));
    return true;
}

bool isSchemaChange(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

int g_failWriteAt = 0;
int g_writeCount = 0;

bool isWrite(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(insert|update|delete|replace)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Held in a function so an observer set while the program starts up finds
// it made.
std::function<void(bool)> &transactionObserver()
{
    static std::function<void(bool)> observer;
    return observer;
}

// Messages wait while the write lock is held; they are shown once it is not
// (a commit, a rollback, or the connection closed under the transaction).
void tellObserver()
{
    if (const auto &observer = transactionObserver())
        observer(InTransaction());
}

void execRaw(const QString &sql)
{
    QSqlDatabase db = DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError(-1, QStringLiteral("数据库没有打开"));
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError(errorNumber(query.lastError()), errorDescription(query.lastError()));
}

} // namespace

void DropConnection(const QString &name)
{
    if (name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QVariant bindValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return QVariant(toDbText(value.toDateTime()));
    case QMetaType::QDate:
        return QVariant(toDbText(QDateTime(value.toDate(), QTime(0, 0))));
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return QVariant(value.value<Money>().toDouble());
    return value;
}

Result OpenDB()
{
    DbLinkComponent link;
    bool ok = false;
    try {
        ok = link.Open(AppState::AppPath);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        SetConnection(link.connectionName());
        return Result::done();
    }
    if (!link.lastError().isEmpty())
        qWarning("OpenDB: %s", qPrintable(link.lastError()));
    return Result::failed(link.lastError());
}

QSqlDatabase DbConnection()
{
    if (g_connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(g_connectionName, false);
}

bool IsDatabaseFile(const QString &path)
{
    const QString live = DbConnection().databaseName();
    if (live.isEmpty() || path.trimmed().isEmpty())
        return false;
    // stat() opens nothing, so it is safe on the live file.
    struct stat target;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &target) == 0;
    // A name not there yet: the same folder and name as one of the files.
    const auto normal = [](const QString &p) {
        const QFileInfo info(p);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    };
    const QString name = normal(path);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = live + QLatin1String(suffix);
        struct stat st;
        if (exists && ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == target.st_dev
            && st.st_ino == target.st_ino)
            return true;
        if (normal(file) == name)
            return true;
    }
    return false;
}

bool IsOpen()
{
    return DbConnection().isOpen();
}

QString ConnectionName()
{
    return g_connectionName;
}

void SetConnection(const QString &connectionName)
{
    if (connectionName == g_connectionName)
        return;
    const QString previous = g_connectionName;
    g_connectionName = connectionName;
    g_kindCache.clear();
    DropConnection(previous);
    tellObserver();
}

void CloseDB()
{
    const QString previous = g_connectionName;
    g_connectionName.clear();
    g_kindCache.clear();
    DropConnection(previous);
    tellObserver();
}

void DisconnectDB()
{
    g_kindCache.clear();
    QSqlDatabase db = DbConnection();
    if (db.isOpen())
        db.close();
    tellObserver();
}

bool ReopenDB()
{
    g_kindCache.clear();
    QSqlDatabase db = DbConnection();
    if (!db.isValid())
        return false;
    if (db.isOpen())
        db.close();
    tellObserver();
    if (!db.open()) {
        qWarning("ReopenDB: %s", qPrintable(db.lastError().text()));
        return false;
    }
    // The same wait as when the link opened it.
    int busyTimeout = DbLinkComponent::DefaultBusyTimeout;
    static const QRegularExpression re(QStringLiteral("QSQLITE_BUSY_TIMEOUT=(\\d+)"));
    const auto m = re.match(db.connectOptions());
    if (m.hasMatch())
        busyTimeout = m.captured(1).toInt();
    const QString problem = DbLinkComponent::PrepareConnection(db, busyTimeout);
    if (!problem.isEmpty()) {
        qWarning("ReopenDB: %s", qPrintable(problem));
        db.close();
        return false;
    }
    return true;
}

void ForgetColumnKinds()
{
    g_kindCache.clear();
}

RecordSet Query(const QString &sql, const Params &params)
{
    RecordSet rs;
    QSqlError error;
    if (!runQuery(sql, params, rs, error))
        throw DbError(errorNumber(error), errorDescription(error), QStringLiteral("GetRecordSet"));
    return rs;
}

QString QueryValue(const QString &sql, const Params &params)
{
    RecordSet rs;
    QSqlError error;
    if (!runQuery(sql, params, rs, error))
        throw DbError(errorNumber(error), errorDescription(error), QStringLiteral("GetFirstValue"));
    if (rs.isEmpty() || rs.fieldCount() == 0)
        return QString();
    rs.moveFirst();
    return rs.text(0);
}

qint64 ExecuteSQL(const QString &sql, const Params &params)
{
    QSqlDatabase db = DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError(-1, QStringLiteral("数据库没有打开"));
    if (isSchemaChange(sql))
        g_kindCache.clear();
    if (isWrite(sql) && ++g_writeCount == g_failWriteAt)
        throw DbError(FaultErrorNumber, QStringLiteral("injected fault at write %1").arg(g_writeCount));
    QSqlQuery query(db);
    if (!prepareAndExec(query, sql, params))
        throw DbError(errorNumber(query.lastError()), errorDescription(query.lastError()));
    const int affected = query.numRowsAffected();
    query.finish();
    return affected < 0 ? 0 : affected;
}

qint64 UpdateTable(const QString &table, const QString &setClause, const QString &whereClause, const Params &params)
{
    return ExecuteSQL(QStringLiteral("Update ") + table + QStringLiteral(" Set ") + setClause
                          + QStringLiteral(" where ") + whereClause,
                      params);
}

qint64 DeleteByKey(const QString &table, const QString &keyField, const QString &keyValue)
{
    return ExecuteSQL(QStringLiteral("delete From ") + table + QStringLiteral(" where ") + keyField
                          + QStringLiteral("=?"),
                      Params{keyValue});
}

namespace {

// The column list, the marks and the values of a row to insert.
void rowParts(const QString &table, const QVariantMap &values, QString &columns, QString &marks, Params &params)
{
    if (values.isEmpty())
        throw DbError(-1, QStringLiteral("InsertRow: no values for ") + table);
    QStringList names;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        names << it.key();
        params << it.value();
    }
    columns = names.join(QLatin1Char(','));
    marks = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace

void InsertRow(const QString &table, const QVariantMap &values)
{
    QString columns, marks;
    Params params;
    rowParts(table, values, columns, marks, params);
    ExecuteSQL(QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, columns, marks), params);
}

qint64 InsertRowWhere(const QString &table, const QVariantMap &values, const QString &condition,
                      const Params &conditionParams)
{
    QString columns, marks;
    Params params;
    rowParts(table, values, columns, marks, params);
    params += conditionParams;
    return ExecuteSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4").arg(table, columns, marks, condition),
                      params);
}

QString GetFieldValue(const QVariant &value, FieldKind kind)
{
    // Text is most cells of a list: hand back the stored string itself.
    if (value.metaType().id() == QMetaType::QString && !value.isNull())
        return *static_cast<const QString *>(value.constData());
    if (!value.isValid() || value.isNull()) {
        switch (kind) {
        case FieldKind::SmallInt:
        case FieldKind::Integer:
        case FieldKind::Double:
        case FieldKind::Currency:
        case FieldKind::Numeric:
            return QStringLiteral("0");
        case FieldKind::Date:
            return QStringLiteral("1900-01-01 01:01");
        default:
            return QString();
        }
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDateTime:
        return toDbText(value.toDateTime());
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return numberText(value.value<Money>().toDouble());
    return value.toString();
}

QString GetKeyID(const QString &listKey)
{
    return listKey.mid(1);
}

QString ReplaceQuote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

void WriteDataToDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                   const QString &fileName)
{
    const QString procedure = QStringLiteral("WriteDataToDB");
    if (IsDatabaseFile(fileName))
        throw DbError(-1, QStringLiteral("不能使用正在使用的数据库文件: ") + fileName, procedure);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(-1, file.errorString() + QStringLiteral(": ") + fileName, procedure);
    const QByteArray bytes = file.readAll();
    file.close();
    qint64 n = 0;
    try {
        n = ExecuteSQL(QStringLiteral("Update %1 Set %2=? where %3=?").arg(table, column, keyField),
                       Params{bytes, keyValue});
    } catch (const DbError &e) {
        throw DbError(e.number(), e.description(), procedure);
    }
    if (n == 0)
        throw DbError(-1, QStringLiteral("没有找到记录 %1").arg(keyValue), procedure);
}

void ReadDataDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                const QString &fileName)
{
    const QString procedure = QStringLiteral("ReadDataDB");
    RecordSet rs;
    QSqlError error;
    if (!runQuery(QStringLiteral("Select %1 from %2 where %3=?").arg(column, table, keyField), Params{keyValue}, rs,
                  error))
        throw DbError(errorNumber(error), errorDescription(error), procedure);
    if (rs.isEmpty())
        throw DbError(-1, QStringLiteral("没有找到记录 %1").arg(keyValue), procedure);
    const QVariant v = rs.value(0);
    const QByteArray bytes = v.isNull() ? QByteArray() : v.toByteArray();
    if (IsDatabaseFile(fileName))
        throw DbError(-1, QStringLiteral("不能使用正在使用的数据库文件: ") + fileName, procedure);
    const Result written = SafeFile::Write(fileName, bytes);
    if (!written)
        throw DbError(-1, written.reason() + QStringLiteral(": ") + fileName, procedure);
}

void FailWriteAt(int n)
{
    g_failWriteAt = n;
    g_writeCount = 0;
}

int WriteCount()
{
    return g_writeCount;
}

void FailReadAt(int n)
{
    g_failReadAt = n;
    g_readCount = 0;
}

int ReadCount()
{
    return g_readCount;
}

void CountRead(const QString &procedure)
{
    if (++g_readCount == g_failReadAt)
        throw DbError(FaultErrorNumber, QStringLiteral("injected fault at read %1").arg(g_readCount), procedure);
}

sqlite3 *RawHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

sqlite3 *RawHandle()
{
    return RawHandle(DbConnection());
}

bool InTransaction()
{
    sqlite3 *h = RawHandle(DbConnection());
    return h && !sqlite3_get_autocommit(h);
}

void SetTransactionObserver(std::function<void(bool open)> observer)
{
    transactionObserver() = std::move(observer);
}

namespace {

std::function<void()> &busyWaitObserver()
{
    static std::function<void()> observer;
    return observer;
}

// The wait for another station's write lock: the engine's own busy timeout,
// but with the wait cursor up from the first refusal, so a click on 保存
// does not look like a frozen window.
struct BusyWait
{
    int timeoutMs = 0;
    QElapsedTimer clock;
    std::optional<WaitCursor> cursor;

    static int retry(void *self, int attempt)
    {
        auto *w = static_cast<BusyWait *>(self);
        if (attempt == 0) {
            w->clock.start();
            w->cursor.emplace();
            if (busyWaitObserver())
                busyWaitObserver()();
        }
        const qint64 left = w->timeoutMs - w->clock.elapsed();
        if (left <= 0)
            return 0;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
        return 1;
    }
};

int busyTimeoutOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
        return q.value(0).toInt();
    return DbLinkComponent::DefaultBusyTimeout;
}

} // namespace

void SetBusyWaitObserver(std::function<void()> observer)
{
    busyWaitObserver() = std::move(observer);
}

void BeginTrans()
{
    if (InTransaction())
        throw DbError(-1, QStringLiteral("事务已经开始，不能嵌套"));
    // IMMEDIATE takes the write lock at once (waiting out another writer),
    // so a transaction never fails half way for want of it.
    QSqlDatabase db = DbConnection();
    sqlite3 *h = RawHandle(db);
    if (!h) {
        execRaw(QStringLiteral("BEGIN IMMEDIATE"));
        tellObserver();
        return;
    }
    BusyWait wait;
    wait.timeoutMs = busyTimeoutOf(db);
    sqlite3_busy_handler(h, &BusyWait::retry, &wait);
    try {
        execRaw(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        sqlite3_busy_timeout(h, wait.timeoutMs);
        throw;
    }
    // The plain timeout again for every other statement.
    sqlite3_busy_timeout(h, wait.timeoutMs);
    tellObserver();
}

void CommitTrans()
{
    if (!InTransaction())
        throw DbError(-1, QStringLiteral("没有开始的事务"));
    try {
        execRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        // A busy commit keeps the transaction open; others may have ended it.
        tellObserver();
        throw;
    }
    tellObserver();
}

void RollbackTrans()
{
    // Error handlers roll back whether or not the transaction began; SQLite
    // may have ended it already after a failed statement.
    if (InTransaction()) {
        try {
            execRaw(QStringLiteral("ROLLBACK"));
        } catch (...) {
            tellObserver();
            throw;
        }
    }
    tellObserver();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        RollbackTrans();
    } catch (...) {}
}

void Transaction::commit()
{
    CommitTrans();
    m_done = true;
}

} // namespace DbAccess
