#pragma once

#include "FieldList.h"
#include "FigureTotal.h"
#include "Money.h"
#include "RecordSet.h"
#include "Twips.h"

#include <QString>
#include <QVector>
#include <functional>

class QWidget;

// Configured lists: the columns of a list live in table XK_FormControl under
// the key "<window>-<list>", one row per column.
namespace FormControl {

// One configuration row.
struct FormControlRow
{
    QString colName; // field shown, also the header's key
    QString colTitle; // header caption
    double colWidth = 0; // twips
    int colOrder = 0;
    QString isShow; // "N" (any case) hides; anything else shows
    QString showValue; // display format
    int displayCase = 0;
    bool shown() const;
};

// "N" in any case hides; every other text, the empty one included, shows.
bool isShown(const QString &isShow);

// The list's key: window name, "-", list name.
QString listKey(const QWidget *window, const QWidget *list);

// Fills the list from the records by the configuration of window-list; the
// first fill of a key makes one row per field of the records. Each item
// holds its record's values; a cell is formatted when shown. Items carry
// "k" + the value of the records' first field when withKeys, so a keyed
// list's query starts with its key (shown or hidden, wherever the column
// editor put it).
// False when the configuration could not be read or made (a box was shown).
bool LoadListView(RecordSet &records, ListView *list, const QWidget *window, bool withKeys);
bool LoadListViewByName(RecordSet &records, const QString &key, ListView *list, bool withKeys);

// Sum of a filled list's column found by its header key (without case),
// from the rows' typed values (never the texts shown; a row without a value
// adds nothing): exact to four decimals, as plain text without trailing
// zeros ("12.5", "300", "0"). A column the user hid counts as if shown; a
// key the list does not carry at all gives "0". A value stored as no number
// (StoredFigure) gives no total: the text names its row (by `rowName` of the
// row's key without its prefix, the key itself when none is given, its
// number without a key) and the column's caption.
using RowName = std::function<QString(const QString &key)>;
QString SumColumn(const QString &columnKey, const ListView *list, const RowName &rowName = {});
FigureTotal sumColumnMoney(const QString &columnKey, const ListView *list, const RowName &rowName = {});
// The same by a field of a configured list bound to its fields.
template<typename Field>
FigureTotal sumColumnMoney(Field field, const ConfiguredList<Field> *list, const RowName &rowName = {})
{
    return sumColumnMoney(fieldKey(field), list, rowName);
}

// Inner steps, open for the column editor and tests.
// Rows of a key ordered by ColOrder; a failed read raises DbError naming its
// procedure and shows no box.
QVector<FormControlRow> readFormControl(const QString &key);
// Makes the default rows (one per field); raises DbError.
void CreateFormControl(const QString &key, const RecordSet &records);
// Replaces the key's rows by rows, ordered 1, 2, 3 ... as given (their
// colOrder is not read); all or nothing. Raises DbError.
void saveFormControl(const QString &key, const QVector<FormControlRow> &rows);
void LoadColumnHeaders(const QVector<FormControlRow> &rows, ListView *list);
void LoadListItems(const QVector<FormControlRow> &rows, RecordSet &records, ListView *list, bool withKeys);

// One cell by its display format: "" or kind 0 the text as it is; kind 1
// a code list ("1,0off|1on"); kind 2 a date by letter ("2,H"); 3..9 empty.
QString GetShowValue(const QString &text, const QString &format);
// The display text of a code in a code list ("0off|1on"), or "".
QString GetListValue(const QString &payload, int code);

// Money as plain decimal text without trailing zeros ("12.5", "300", "-0.25").
QString plainNumberText(Money value);

} // namespace FormControl
