#pragma once

#include "CellTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// How a column shows a row's typed value; run only when the cell is shown
// (painted, read back or exported), never for the rows out of sight.
using ListCellFormat = std::function<QString(const QVariant &)>;

// Pictures under keys, also reachable by place (1 first), like the picture
// lists the windows hand to their lists and toolbars.
class ImageList
{
public:
    void add(const QString &key, const QIcon &icon);
    void clear();
    int count() const { return m_icons.size(); }
    bool isEmpty() const { return m_icons.isEmpty(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    QIcon icon(int place) const; // null outside 1..count
    QIcon icon(const QString &key) const; // key compared without case
    QString key(int place) const;
    int indexOf(const QString &key) const; // 0-based, -1 when absent

    // The built-in sort arrows under "Ascending" and "Descending".
    static ImageList sortArrows();

private:
    QStringList m_keys;
    QList<QIcon> m_icons;
};

struct ListColumn
{
    QString key;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString arrowKey; // "Ascending", "Descending" or empty
    // The width as set in twips, and the pixels it gave; answered while the
    // column still has those pixels, so 2000 twips stay 2000 and not 1995.
    double twips = -1;
    int twipsPixels = -1;
    bool sortsByNumber = false; // by the number its texts begin with
    // Where a typed row holds this column's value (-1: none) and how it is
    // shown; a row added with texts shows its text instead.
    int field = -1;
    ListCellFormat format;
};

// What few rows have: colours, bold, an icon, a tag. Kept out of the row,
// which a list of many thousand rows holds for each.
struct ListItemLooks
{
    QVector<QColor> cellForeground; // per column; invalid: default colour
    bool bold = false; // the whole row
    QIcon icon; // shown before the first column's text
    QVariant tag; // free for the caller
};

// What a row holds beside its typed cells: its texts by column, the record
// key, typed values and looks. A typed row from a query has none of these
// and then costs no allocation of its own.
struct ListItem
{
    QString key;
    // By column. In a typed row only the cells set as text (non-null).
    QStringList texts;
    // The typed values behind the row (Money, Quantity, flags) by field key,
    // compared without case: what saves and sums read, whatever the texts
    // show. A row holds a few, so a flat list (a hash per row would cost
    // more than the row itself in lists of many thousand rows).
    QList<std::pair<QString, QVariant>> values;
    std::unique_ptr<ListItemLooks> looks; // null: default looks

    ListItemLooks &ownLooks()
    {
        if (!looks)
            looks = std::make_unique<ListItemLooks>();
        return *looks;
    }
};

// One row as the list holds it: where its typed cells are, its check and
// what else it has.
struct ListRow
{
    // The row's cells: a row of the list's cell table, or of the row
    // vectors it was given; -1: a row of texts.
    qint32 cells = -1;
    bool inTable = false;
    quint8 check = Qt::Unchecked; // a Qt::CheckState; the row takes 16 bytes
    std::unique_ptr<ListItem> item; // null: nothing beside the cells
};

// The table behind ListView. Rows are held in display order: sorting moves
// them, so row numbers always mean "the n-th item as shown".
class ListViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListViewModel(QObject *parent = nullptr);
    ~ListViewModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    friend class ListView;
    std::vector<ListColumn> m_columns;
    std::vector<ListRow> m_items;
    // The typed rows' values, by their place of arrival; rows refer to them.
    // A bulk fill's rows lie in one table; a row added alone keeps the
    // caller's vector (shared, not copied: often a record set's own row).
    CellTable m_cells;
    QVector<QVector<QVariant>> m_rowVectors;
    bool m_checkBoxes = false;
    QFont m_boldFont;
    QIcon m_ascending;
    QIcon m_descending;
    int m_batch = 0;

    // The row's value in field (invalid when it has none).
    QVariant cell(const ListRow &row, int field) const;
    int fieldCount(const ListRow &row) const;
    bool isTyped(const ListRow &row) const { return row.cells >= 0; }
    QString cellText(const ListRow &row, int column) const;
    // The value a cell sorts by: its typed value where the row holds one,
    // else its text.
    QVariant sortValue(const ListRow &row, int column) const;
    // Answers the old row of each new place.
    std::vector<int> sortRows(int column, Qt::SortOrder order);
    int sortedInsertPlace(const ListRow &row, int column, Qt::SortOrder order) const;
};

// A report-style list: headers with keys, items with keys and sub-item texts,
// header sort arrows and optional check boxes. A header click sorts the list
// by that column's text (new column ascending, the same column toggles)
// unless setClickSorts(false).
class ListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    // The number a typed cell holds (money, quantity, a whole or real
    // number), for sorting and export alike; false for any other value.
    static bool typedNumber(const QVariant &value, double &out);

    // Columns. Widths are in pixels (QTreeView::columnWidth / setColumnWidth).
    int addColumn(const QString &key, const QString &caption, int widthPx = 100,
                  Qt::Alignment alignment = Qt::AlignLeft);
    // The same with the width in twips (1440 to the inch, at the screen's DPI).
    int addColumnTwips(const QString &key, const QString &caption, double twips,
                       Qt::Alignment alignment = Qt::AlignLeft);
    void setColumnWidthTwips(int column, double twips);
    // The width in pixels a column needs to show any amount a box takes
    // (-99999999.99, two decimals) whole in this list's font.
    int moneyColumnWidth() const;
    // The width in twips: exactly as set in twips unless resized since.
    double columnWidthTwips(int column) const;
    void clearColumns();
    int columnCount() const;
    int columnIndex(const QString &key) const; // without case; -1 when absent
    QString columnKey(int column) const;
    QString columnCaption(int column) const;
    // A column of numbers with units ("12小时") sorts by the number.
    void setColumnSortsByNumber(int column, bool on);

    // Shows the column from a typed row's field through format (none: the
    // value's plain text); the rows shown are formatted again at once.
    void setColumnFormat(int column, int field, const ListCellFormat &format);
    // Every column c shows field c of the typed rows through formats[c] (an
    // empty or missing one: the value's plain text).
    void showFields(const QVector<ListCellFormat> &formats);

    // Columns the list holds values of without showing them (a configured
    // column the user hid): sums still count them. Cleared with the columns.
    // With fields, typed rows answer value() for them from their cells.
    void setHiddenColumns(const QStringList &keys, const QVector<int> &fields = {});
    int hiddenColumnIndex(const QString &key) const; // without case; -1 when absent

    // Items. Rows count from 0 in the order shown.
    // While sorting is on, an item added outside a batch goes to its sorted place.
    int addItem(const QStringList &texts, const QString &key = QString());
    int addItem(const QString &text, const QString &key = QString()) { return addItem(QStringList{text}, key); }
    // A typed row: each column shows its field of cells through its format;
    // cells also answer value() by the column's key. Placed as addItem.
    int addRow(const QVector<QVariant> &cells, const QString &key = QString());
    int insertRow(int row, const QVector<QVariant> &cells, const QString &key = QString());
    // Every row of table as a typed row, in one change; an empty list holds
    // the table itself (shared, not copied). Sorted once while sorting is on.
    void addRows(const CellTable &table);
    // Typed rows added without a key are keyed by prefix + their field's
    // text, made when asked (-1: no such keys).
    void setKeyField(int field, const QString &prefix);
    // Keeps the rows keep answers true for (in their order), in one change.
    void keepRows(const std::function<bool(int row)> &keep);
    void removeItem(int row);
    void clearItems();
    void clearAll(); // columns and items
    void moveItem(int from, int to);
    int itemCount() const;

    QString text(int row, int column = 0) const;
    QStringList texts(int row) const;
    void setText(int row, int column, const QString &text);
    QString itemKey(int row) const;
    int findKey(const QString &key) const; // without case; -1 when absent
    QVariant itemTag(int row) const;
    void setItemTag(int row, const QVariant &tag);

    // Typed values travelling with a row, by field key (a column's key or
    // any other field of the row; case ignored). A list that feeds a save
    // or a total keeps its values here and reads them back, never its texts.
    // A typed row answers its columns' keys (shown or hidden) from its cells.
    void setValue(int row, const QString &key, const QVariant &value);
    void setValues(int row, const QHash<QString, QVariant> &values); // added to the row's
    QVariant value(int row, const QString &key) const; // invalid when none
    bool hasValue(int row, const QString &key) const;

    void setCellForeground(int row, int column, const QColor &color);
    QColor cellForeground(int row, int column) const; // the colour in effect
    void setItemBold(int row, bool bold);
    bool cellBold(int row, int column) const;
    void setItemIcon(int row, const QIcon &icon);

    // Many items at once: no repaint, no sorting and no signals in between;
    // endUpdate sorts once when sorting is on. Nestable.
    void beginUpdate();
    void endUpdate();

    // Check boxes on the first column.
    void setCheckBoxes(bool on);
    bool checkBoxes() const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

    // Selection (single row).
    int selectedRow() const; // -1 when none
    void selectRow(int row); // -1 clears the selection
    QString selectedKey() const;

    // Sorting: the list's own sort state, as the header click uses it.
    bool isSorted() const { return m_sorted; }
    void setSorted(bool on); // on: sorts at once
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortColumn(int column, Qt::SortOrder order); // re-sorts while sorted
    void resort();
    // A header click: new column ascending, same column toggles, arrow moved.
    void sortByClickedColumn(int column);
    bool clickSorts() const { return m_clickSorts; }
    void setClickSorts(bool on) { m_clickSorts = on; }

    // Header pictures. A list starts with the built-in arrows; a window may
    // give its own pair, or none (then no arrows are ever shown).
    void setSortArrows(const QIcon &ascending, const QIcon &descending);
    void setSortArrows(const ImageList &pictures); // "Ascending" / "Descending"
    void clearSortArrows();
    bool hasSortArrows() const;
    // Shows "Ascending" or "Descending" (or nothing for an empty key) on a header.
    void setHeaderArrow(int column, const QString &arrowKey);
    void clearHeaderArrows();
    QString headerArrow(int column) const;

signals:
    void columnClicked(int column);
    // The selected row moved (by mouse, keyboard or selectRow); sent once the
    // selection stands on it. -1: none.
    void selectedRowChanged(int row);
    // The user chose a row: the selection moved to it (as above), or a click
    // landed on the row already selected. A list that loads what belongs to
    // its row listens here, so a click shows what changed meanwhile.
    void rowChosen(int row);
    void itemDoubleClicked(int row);
    void itemCheckChanged(int row, bool checked);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ListViewModel *m_model;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_clickSorts = true;
    QStringList m_hiddenKeys;
    QVector<int> m_hiddenFields;
    int m_keyField = -1;
    QString m_keyPrefix;
    int m_pendingRow = -1; // current but not yet selected
    int m_selectedAtPress = -1; // the selected row when the mouse went down

    const ListRow &rowAt(int row) const { return m_model->m_items.at(size_t(row)); }
    ListItem &itemRef(int row); // made when the row has none yet
    ListRow typedRow(const QVector<QVariant> &cells, const QString &key);
    int placeRow(ListRow item, int row);
    int addPlaced(ListRow item); // at its sorted place while sorted
    // The field of a typed row's cells that a column key names; -1: none.
    int cellField(const ListRow &row, const QString &key) const;
    void emitRowChanged(int row);
    void emitHeaderChanged();
};
