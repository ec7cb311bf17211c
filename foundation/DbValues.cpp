#include "DbValues.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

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

} // namespace

double leadingNumberOf(const QVariant &v)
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

namespace {

// The number SQLite itself takes a text for when it meets it in arithmetic
// or stores it under a numeric column: an integer or a real when the whole
// text is one (blanks around it allowed), none otherwise, though SQLite's
// arithmetic would then go on with a number it reads from a start of the
// text ('５' as 0, '1,100' as 1). Asked of the SQLite the program runs on.
std::optional<QVariant> sqliteNumber(const QString &text)
{
    static sqlite3 *const db = [] {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(h);
            h = nullptr;
        }
        return h;
    }();
    if (!db)
        return std::nullopt;
    sqlite3_stmt *stmt = nullptr;
    std::optional<QVariant> out;
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT ?1", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        sqlite3_value *v = sqlite3_value_dup(sqlite3_column_value(stmt, 0));
        switch (v ? sqlite3_value_numeric_type(v) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            out = QVariant(qint64(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT:
            out = QVariant(sqlite3_value_double(v));
            break;
        default:
            break;
        }
        sqlite3_value_free(v);
    }
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

namespace DbValues {

bool readStoredMoney(const QVariant &value, Money &out)
{
    if (!value.isValid() || value.isNull()) {
        out = Money();
        return true;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // Whole yuan, read without a text; past what money holds, damaged.
        constexpr qint64 most = std::numeric_limits<qint64>::max() / Money::Scale;
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(most))
            return false;
        const qint64 yuan = value.toLongLong();
        if (yuan > most || yuan < -most)
            return false;
        out = Money::fromYuan(yuan);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return false;
        // As printed with 15 significant digits: every amount the program
        // stores. Below 1e11 Money reads that without making the text (a
        // year's list reads hundreds of thousands); larger ones are printed
        // and read, so what money cannot hold is damaged.
        if (std::fabs(number) < 1e11) {
            out = Money::fromDouble(number);
            return true;
        }
        text = QString::number(number, 'g', 15);
        break;
    }
    case QMetaType::QString: {
        // A blank cell holds no figure, as NULL holds none.
        const QString stored = value.toString();
        if (stored.trimmed().isEmpty()) {
            out = Money();
            return true;
        }
        // Judged as the update's own arithmetic will read it, whatever our
        // reader would make of it (full-width digits, thousands commas).
        const std::optional<QVariant> number = sqliteNumber(stored);
        return number && readStoredMoney(*number, out);
    }
    default:
        return false;
    }
    Money m;
    if (Money::read(text, m) != Money::Read::Ok)
        return false;
    out = m;
    return true;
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

QString ReplaceQuote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

} // namespace DbValues
