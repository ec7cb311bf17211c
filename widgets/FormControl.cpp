#include "FormControl.h"

#include "ErrorText.h"
#include "Result.h"

#include "DbAccess.h"
#include "DbValues.h"
#include "ErrorTrap.h"
#include "JoinedTransaction.h"
#include "ListView.h"
#include "NewID.h"
#include "StoredFigure.h"
#include "Utils.h"

#include <QDate>
#include <QTime>
#include <QWidget>
#include <cmath>

namespace FormControl {

namespace {

const QString ConfigSql = QStringLiteral("select * from XK_FormControl where FormControlName = ? order by ColOrder");

int digitValue(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

QDateTime readDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime();
    QDateTime dt = fromDbText(t);
    if (dt.isValid())
        return dt;
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm",  "yyyy-MM-dd",    "yyyy/M/d H:mm:ss",
        "yyyy/M/d H:mm",       "yyyy/M/d",         "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d",
    };
    for (const char *f : formats) {
        dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QString datePattern(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case 'B':
        return QStringLiteral("MM月dd日");
    case 'C':
        return QStringLiteral("dd日");
    case 'H':
        return QStringLiteral("yyyy年MM月dd日 HH:mm");
    case 'I':
        return QStringLiteral("yy年MM月dd日 HH:mm");
    case 'J':
        return QStringLiteral("dd日 HH:mm");
    default:
        return QStringLiteral("yyyy年MM月dd日");
    }
}

// The stored form "yyyy-MM-dd HH:mm:ss" shown by a date letter without going
// through QDateTime: big lists show thousands of these. False for any other
// text, which then takes the general way.
bool formatStoredDate(const QString &text, QChar letter, QString *out)
{
    if (text.size() != 19)
        return false;
    const QChar *c = text.constData();
    auto num = [c](int from, int count, int *value) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            v = v * 10 + (u - u'0');
        }
        *value = v;
        return true;
    };
    int y, mo, d, h, mi, se;
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || c[16] != u':' || !num(0, 4, &y)
        || !num(5, 2, &mo) || !num(8, 2, &d) || !num(11, 2, &h) || !num(14, 2, &mi) || !num(17, 2, &se)
        || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, se))
        return false;
    // Built in one buffer: these run for every date cell of a list.
    QChar buf[24];
    int n = 0;
    auto put = [&](int v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            buf[n + i] = QChar(u'0' + v % 10);
        n += width;
    };
    auto ch = [&](char16_t c) { buf[n++] = QChar(c); };
    const char16_t upper = letter.toUpper().unicode();
    const bool withYear = upper != u'B' && upper != u'C' && upper != u'J';
    const bool withMonth = upper != u'C' && upper != u'J';
    const bool withTime = upper == u'H' || upper == u'I' || upper == u'J';
    if (withYear) {
        if (upper == u'I')
            put(y % 100, 2);
        else
            put(y, 4);
        ch(u'年');
    }
    if (withMonth) {
        put(mo, 2);
        ch(u'月');
    }
    put(d, 2);
    ch(u'日');
    if (withTime) {
        ch(u' ');
        put(h, 2);
        ch(u':');
        put(mi, 2);
    }
    *out = QString(buf, n);
    return true;
}

FormControlRow rowFrom(const RecordSet &rs)
{
    FormControlRow row;
    row.colName = rs.value(QStringLiteral("colname")).toString();
    row.colTitle = rs.value(QStringLiteral("coltitle")).toString();
    row.colWidth = rs.number(QStringLiteral("ColWidth"));
    row.colOrder = int(rs.integer(QStringLiteral("ColOrder")));
    row.isShow = rs.value(QStringLiteral("IsShow")).toString();
    row.showValue = rs.value(QStringLiteral("ShowValue")).toString();
    row.displayCase = int(rs.integer(QStringLiteral("DisplayCase")));
    return row;
}

} // namespace

bool isShown(const QString &isShow)
{
    return isShow.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}

bool FormControlRow::shown() const
{
    return isShown(isShow);
}

QString listKey(const QWidget *window, const QWidget *list)
{
    return (window ? window->objectName() : QString()) + QLatin1Char('-') + (list ? list->objectName() : QString());
}

QVector<FormControlRow> readFormControl(const QString &key)
{
    QVector<FormControlRow> rows;
    RecordSet rs = DbAccess::query(ConfigSql, {key});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.append(rowFrom(rs));
    return rows;
}

void CreateFormControl(const QString &key, const RecordSet &records)
{
    // All rows or none, unless the caller already holds a transaction.
    JoinedTransaction trans;
    for (int i = 0; i < records.fieldCount(); ++i) {
        const QString name = records.fieldName(i);
        DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl "
                                            "(FormControlName, colname, coltitle, ColWidth, ColOrder) "
                                            "values (?, ?, ?, ?, ?)"),
                             {key, name, name, 1000, i + 1});
    }
    trans.commit();
}

void saveFormControl(const QString &key, const QVector<FormControlRow> &rows)
{
    JoinedTransaction trans;
    DbAccess::ExecuteSQL(QStringLiteral("delete from XK_FormControl where FormControlName = ?"), {key});
    int order = 0;
    for (const FormControlRow &row : rows) {
        DbAccess::ExecuteSQL(
            QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, IsShow, "
                           "ColWidth, ColOrder, DisplayCase, ShowValue) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {key, row.colName, row.colTitle, row.isShow, row.colWidth, ++order, row.displayCase, row.showValue});
    }
    trans.commit();
}

void LoadColumnHeaders(const QVector<FormControlRow> &rows, ListView *list)
{
    list->clearColumns();
    for (const FormControlRow &row : rows) {
        if (row.shown())
            list->addColumnTwips(row.colName, row.colTitle, row.colWidth);
    }
}

namespace {

// A configured cell shows its field as a record's text, then through the
// column's display format.
ListCellFormat configuredFormat(FieldKind kind, const QString &format)
{
    // A figure column's value stored as no number shows the mark, never the
    // number some reader makes of its text. Numbers are most cells: only a
    // text, a blob or infinity is asked.
    const bool figure = kind == FieldKind::SmallInt || kind == FieldKind::Integer || kind == FieldKind::Double
        || kind == FieldKind::Currency || kind == FieldKind::Numeric || kind == FieldKind::Single
        || kind == FieldKind::Byte;
    const auto damaged = [figure](const QVariant &value) {
        if (!figure || value.isNull())
            return false;
        const int type = value.typeId();
        if (type != QMetaType::QString && type != QMetaType::QByteArray && std::isfinite(value.toDouble()))
            return false;
        return StoredFigure::read(value).damaged;
    };
    if (format.isEmpty())
        return [kind, damaged](const QVariant &value) {
            return damaged(value) ? StoredFigure::mark() : DbValues::GetFieldValue(value, kind);
        };
    return [kind, format, damaged](const QVariant &value) {
        return damaged(value) ? StoredFigure::mark() : GetShowValue(DbValues::GetFieldValue(value, kind), format);
    };
}

} // namespace

void LoadListItems(const QVector<FormControlRow> &rows, RecordSet &records, ListView *list, bool withKeys)
{
    // Each column shows its field of the record's row, formatted when shown;
    // a configured field the query lacks shows empty. Hidden columns keep
    // their values too: a column sum must not change because the user hid
    // the column.
    QVector<int> hiddenFields;
    QStringList hiddenKeys;
    int column = 0;
    for (const FormControlRow &row : rows) {
        const int field = records.fieldIndex(row.colName);
        if (!row.shown()) {
            hiddenFields.append(field);
            hiddenKeys.append(row.colName);
            continue;
        }
        if (column < list->columnCount())
            list->setColumnFormat(column++, field, configuredFormat(records.fieldKind(field), row.showValue));
    }
    list->setHiddenColumns(hiddenKeys, hiddenFields);
    // The record's key is the query's first field (every keyed list's query
    // starts with its table's key). Not the first configured column: the
    // column editor may move any column to the top, and the items would then
    // be keyed by a name or an amount.
    const int keyField = records.fieldCount() > 0 ? 0 : -1;

    list->beginUpdate();
    list->clearItems();
    list->setKeyField(withKeys ? keyField : -1, QStringLiteral("k"));
    for (records.moveFirst(); !records.eof(); records.moveNext())
        list->addRow(records.currentValues());
    list->endUpdate();
}

bool LoadListViewByName(RecordSet &records, const QString &key, ListView *list, bool withKeys)
{
    if (!list)
        return false;
    list->clearItems();
    // The list's side of its configuration read: a failure shows the read's box.
    QVector<FormControlRow> rows;
    if (!ErrorTrap::runRead([&] { rows = readFormControl(key); }))
        return false;
    if (rows.isEmpty() && records.isValid()) {
        const Result<void> created = attempt([&] { CreateFormControl(key, records); });
        if (!created) {
            // Told as the list module's own error, never as the read's.
            const Failure &f = created.failure();
            ErrorTrap::show(Failure::error(f.number(), f.description(), QStringLiteral("CreateFormControl"),
                                           QStringLiteral("ZRmdDB"), ErrorText::ErrorPlace::Module));
            return false;
        }
        if (!ErrorTrap::runRead([&] { rows = readFormControl(key); }))
            return false;
    }
    LoadColumnHeaders(rows, list);
    // A fill starts from the first column ascending, whether or not the list
    // is sorted yet; only lists with header pictures take part.
    const bool arrows = list->hasSortArrows() && list->columnCount() > 0;
    if (arrows)
        list->setSortColumn(0, Qt::AscendingOrder);
    if (records.isValid())
        LoadListItems(rows, records, list, withKeys);
    if (arrows) {
        list->clearHeaderArrows();
        list->setHeaderArrow(0, QStringLiteral("Ascending"));
    }
    return true;
}

bool LoadListView(RecordSet &records, ListView *list, const QWidget *window, bool withKeys)
{
    return LoadListViewByName(records, listKey(window, list), list, withKeys);
}

FigureTotal sumColumnMoney(const QString &columnKey, const ListView *list, const RowName &rowName)
{
    FigureTotal total;
    if (!list)
        return total;
    const int field = list->fieldOfKey(columnKey);
    if (field < 0)
        return total;
    const int column = list->columnIndex(columnKey);
    const QByteArray caption = (column >= 0 ? list->columnCaption(column) : columnKey).toUtf8();
    // The rows' typed values only: what a cell shows may be rounded,
    // grouped or a code's name. A list's own Money is taken as it is.
    for (int r = 0; r < list->itemCount(); ++r) {
        const QVariant v = list->value(r, field);
        if (v.userType() == qMetaTypeId<Money>()) {
            total.add(v.value<Money>());
            continue;
        }
        total.add(
            v,
            [&] {
                const QString key = NewID::GetKeyID(list->itemKey(r));
                if (key.isEmpty())
                    return QStringLiteral("第 %1 行").arg(r + 1);
                return rowName ? rowName(key) : key;
            },
            caption.constData());
    }
    return total;
}

QString SumColumn(const QString &columnKey, const ListView *list, const RowName &rowName)
{
    return sumColumnMoney(columnKey, list, rowName).text(plainNumberText);
}

QString plainNumberText(Money value)
{
    return value.toCompactString(4);
}

QString GetListValue(const QString &payload, int code)
{
    if (payload.isEmpty())
        return QString();
    const QStringList entries = payload.split(QLatin1Char('|'));
    for (const QString &entry : entries) {
        const int entryCode = entry.isEmpty() ? 0 : digitValue(entry.at(0));
        if (entryCode == code)
            return entry.mid(1);
    }
    return QString();
}

QString GetShowValue(const QString &text, const QString &format)
{
    if (format.isEmpty())
        return text;
    const int kind = digitValue(format.at(0));
    switch (kind) {
    case 0:
        return text;
    case 1: {
        // The value rounded to a whole number, halves to even; codes are
        // 16-bit whole numbers, so anything beyond that range shows empty.
        Money read;
        if (Money::readLeading(text, read) == Money::Read::OutOfRange)
            return QString();
        const Money value = read.rounded(0, Money::Rounding::HalfEven);
        const qint64 whole = value.raw() / Money::Scale;
        if (whole < -32768 || whole > 32767)
            return QString();
        return GetListValue(format.mid(2), int(whole));
    }
    case 2: {
        const QChar letter0 = format.size() > 2 ? format.at(2) : QChar();
        QString fast;
        if (formatStoredDate(text, letter0, &fast))
            return fast;
        const QDateTime dt = readDateTime(text);
        if (!dt.isValid())
            return QString();
        const QChar letter = format.size() > 2 ? format.at(2) : QChar();
        return dt.toString(datePattern(letter));
    }
    default:
        return QString();
    }
}

} // namespace FormControl
