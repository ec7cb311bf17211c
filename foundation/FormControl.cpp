/*
 * Keeps each list's column layout in XK_FormControl under a key made from the window and list
 * names, and fills a ListView from a record set by that layout. LoadListViewByName reads the
 * layout, creates a default one from the record set's fields when none is stored, builds the
 * visible headers, then adds one item per record. Hidden columns get no header, but their
 * formatted values are stored with each item so SumColumnMoney can still add them. Each cell is
 * formatted by its ShowValue code through GetShowValue. Widths are kept in twips and turned into
 * pixels at the primary screen's DPI.
 */
#include "FormControl.h"

#include "JoinedTransaction.h"
#include "ListView.h"
#include "Utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ZRmdDB {

namespace {

// Ordering by ColOrder makes ReadFormControl return the columns in display order.
const QString ConfigSql = QStringLiteral(
    "select * from XK_FormControl where FormControlName = ? order by ColOrder");

// Any non-digit gives 0, so a format or list entry that starts with a non-digit counts as code 0.
int digitValue(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// Tries fromDbText first, then each listed pattern in order, then ISO 8601; a blank or unparsable
// text gives an invalid QDateTime.
QDateTime readDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime();
    QDateTime dt = fromDbText(t);
    if (dt.isValid())
        return dt;
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm", "yyyy-MM-dd",
        "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d",
    };
    for (const char *f : formats) {
        dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

// The letter is not case-sensitive; 'h' gives "yyyy年MM月dd日 HH:mm", and a null or unknown letter
// gives the full date with no time.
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

// Falls back to 96 when there is no primary screen or it reports a DPI of zero or less.
double ScreenDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchX();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}

// There are 1440 twips to an inch, so 1000 twips at 96 DPI is 66.67 pixels, rounded to 67.
int TwipsToPixels(double twips)
{
    return int(std::lround(twips * ScreenDpi() / 1440.0));
}

double PixelsToTwips(int pixels)
{
    return pixels * 1440.0 / ScreenDpi();
}

// Only "N", in either case, hides a column; an empty or any other value shows it.
bool IsShown(const QString &isShow)
{
    return isShow.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}

bool FormControlRow::shown() const
{
    return IsShown(isShow);
}

// Window "frmA" and list "lvB" give "frmA-lvB"; a null widget adds an empty name, as in "-lvB".
QString ListKey(const QWidget *window, const QWidget *list)
{
    return (window ? window->objectName() : QString()) + QLatin1Char('-')
        + (list ? list->objectName() : QString());
}

// Both a failed query and a key with no rows return an empty vector, so *ok is the only way to
// tell them apart.
QVector<FormControlRow> ReadFormControl(const QString &key, bool *ok)
{
    QVector<FormControlRow> rows;
    RecordSet rs = ZRmdDbAccess::GetRecordSet(ConfigSql, {key});
    if (ok)
        *ok = rs.isValid();
    if (!rs.isValid())
        return rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.append(rowFrom(rs));
    return rows;
}

// Writes one row per record-set field, titled by the field name, 1000 twips wide and numbered from
// 1 in field order.
void CreateFormControl(const QString &key, const RecordSet &records)
{
    // All rows or none, unless the caller already holds a transaction.
    JoinedTransaction trans;
    for (int i = 0; i < records.fieldCount(); ++i) {
        const QString name = records.fieldName(i);
        ZRmdDbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl "
                                                "(FormControlName, colname, coltitle, ColWidth, ColOrder) "
                                                "values (?, ?, ?, ?, ?)"),
                                 {key, name, name, 1000, i + 1});
    }
    trans.commit();
}

// Replaces the whole layout for the key. ColOrder is renumbered from 1 by vector position, so each
// row's own colOrder is ignored.
void SaveFormControl(const QString &key, const QVector<FormControlRow> &rows)
{
    JoinedTransaction trans;
    ZRmdDbAccess::ExecuteSQL(QStringLiteral("delete from XK_FormControl where FormControlName = ?"), {key});
    int order = 0;
    for (const FormControlRow &row : rows) {
        ZRmdDbAccess::ExecuteSQL(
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

// Shown rows become the item's texts in layout order. Keys are "k" plus the first field's value,
// set only when withKeys is true.
void LoadListItems(const QVector<FormControlRow> &rows, RecordSet &records, ListView *list, bool withKeys)
{
    // Field places looked up once; a configured field the query lacks shows empty.
    QVector<int> fields;
    QVector<QString> formats;
    // Hidden columns keep their values too: a column sum must not change
    // because the user hid the column.
    QVector<int> hiddenFields;
    QVector<QString> hiddenFormats;
    QStringList hiddenKeys;
    for (const FormControlRow &row : rows) {
        if (!row.shown()) {
            hiddenFields.append(records.fieldIndex(row.colName));
            hiddenFormats.append(row.showValue);
            hiddenKeys.append(row.colName);
            continue;
        }
        fields.append(records.fieldIndex(row.colName));
        formats.append(row.showValue);
    }
    list->setHiddenColumns(hiddenKeys);
    // The record's key is the query's first field (every keyed list's query
    // starts with its table's key). Not the first configured column: the
    // column editor may move any column to the top, and the items would then
    // be keyed by a name or an amount.
    const int keyField = records.fieldCount() > 0 ? 0 : -1;

    // Clears and refills inside one beginUpdate/endUpdate pair.
    list->beginUpdate();
    list->clearItems();
    QStringList texts;
    QStringList hidden;
    // A field index of -1, meaning the query lacks the column, gives an empty cell. An empty
    // format keeps the raw text.
    auto cell = [&records](int field, const QString &format) {
        const QString raw = field >= 0 ? records.text(field) : QString();
        return format.isEmpty() ? raw : GetShowValue(raw, format);
    };
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        texts.clear();
        for (int i = 0; i < fields.size(); ++i)
            texts.append(cell(fields.at(i), formats.at(i)));
        QString key;
        // A first field of 42 gives the key "k42"; a record set with no fields gives just "k".
        if (withKeys)
            key = QStringLiteral("k") + (keyField >= 0 ? records.value(keyField).toString() : QString());
        const int row = list->insertItem(list->itemCount(), texts, key);
        // Hidden texts are set only when the layout has hidden columns, in the same order as
        // setHiddenColumns received them.
        if (!hiddenFields.isEmpty()) {
            hidden.clear();
            for (int i = 0; i < hiddenFields.size(); ++i)
                hidden.append(cell(hiddenFields.at(i), hiddenFormats.at(i)));
            list->setHiddenTexts(row, hidden);
        }
    }
    list->endUpdate();
}

// Returns false for a null list, a failed layout read, or a failed default creation, which is also
// shown to the user. Otherwise it returns true, even when the records are invalid and only headers
// are built.
bool LoadListViewByName(RecordSet &records, const QString &key, ListView *list, bool withKeys)
{
    if (!list)
        return false;
    list->clearItems();
    bool ok = false;
    QVector<FormControlRow> rows = ReadFormControl(key, &ok);
    if (!ok)
        return false;
    // A default layout is made only from a valid record set. It is then read back so the stored
    // rows, not the fields, drive the headers.
    if (rows.isEmpty() && records.isValid()) {
        try {
            CreateFormControl(key, records);
        } catch (const DbError &e) {
            ZRmdCommon::ShowUnexpectedError(e, QStringLiteral("CreateFormControl"), QStringLiteral("ZRmdDB"),
                                            ZRmdCommon::ErrorPlace::Module);
            return false;
        }
        rows = ReadFormControl(key, &ok);
        if (!ok)
            return false;
    }
    LoadColumnHeaders(rows, list);
    // A fill starts from the first column ascending, whether or not the list
    // is sorted yet; only lists with header pictures take part.
    const bool arrows = list->hasSortArrows() && list->columnCount() > 0;
    // The sort column is set before the fill and the arrow is drawn after it, so the fill starts
    // from column 0 ascending.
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
    return LoadListViewByName(records, ListKey(window, list), list, withKeys);
}

// Looks for a visible column first, then a hidden one. An unknown key or a null list gives a zero
// total.
Money SumColumnMoney(const QString &columnKey, const ListView *list)
{
    Money total;
    if (!list)
        return total;
    const int column = list->columnIndex(columnKey);
    if (column >= 0) {
        for (int r = 0; r < list->itemCount(); ++r)
            total += Money::fromText(list->text(r, column));
        return total;
    }
    const int hidden = list->hiddenColumnIndex(columnKey);
    if (hidden >= 0) {
        for (int r = 0; r < list->itemCount(); ++r)
            total += Money::fromText(list->hiddenText(r, hidden));
    }
    return total;
}

QString SumColumn(const QString &columnKey, const ListView *list)
{
    return PlainNumberText(SumColumnMoney(columnKey, list));
}

QString PlainNumberText(Money value)
{
    return value.toCompactString(4);
}

// Entries are split on '|' and the first one whose leading digit equals code wins; for "1是|0否",
// code 0 gives "否". An empty entry counts as code 0 and answers "".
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

// The first character picks the kind: 0 raw, 1 code lookup, 2 date, and any other gives "". The
// list or date letter starts at the third character, as in "1|1是|0否" or "2|H".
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
        const Money value = Money::fromText(text).rounded(0, Money::Rounding::HalfEven);
        // After rounding to zero places the raw value divides exactly by Scale, giving the
        // whole-number code.
        const qint64 whole = value.raw() / Money::Scale;
        if (whole < -32768 || whole > 32767)
            return QString();
        return GetListValue(format.mid(2), int(whole));
    }
    case 2: {
        const QDateTime dt = readDateTime(text);
        if (!dt.isValid())
            return QString();
        // Format "2" alone has no letter, so it falls to the full-date pattern.
        const QChar letter = format.size() > 2 ? format.at(2) : QChar();
        return dt.toString(datePattern(letter));
    }
    default:
        return QString();
    }
}

} // namespace ZRmdDB
