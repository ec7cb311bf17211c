#pragma once

#include "CellTable.h"
#include "ListSort.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// How a column shows a row's typed value; run only when the cell is shown
// (painted, read back or exported), never for the rows out of sight.
using ListCellFormat = std::function<QString(const QVariant &)>;

struct ListColumn
{
    QString key; // the name the configuration, the export and the printout know it by
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString arrowKey; // "Ascending", "Descending" or empty
    bool sortsByNumber = false; // by the number its texts begin with
    // The field of a typed row this column shows (its own place unless set)
    // and how; a row of texts shows its own text instead.
    int field = -1;
    ListCellFormat format;
};

// The rows of a list and the typed values behind them, in the order shown:
// sorting moves them, so row numbers always mean "the n-th row as shown".
//
// A row is one form: its fields, typed values in a row of cells. A row added
// with texts has its texts for fields and shows them as they are; a typed
// row shows, in each column, the column's field through the column's format.
// A field may also hold a value set on the row later (a flag, an amount
// beside a text): what saves and sums read, whatever the texts show.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Columns.
    int addColumn(const QString &key, const QString &caption, Qt::Alignment alignment);
    void clearColumns(); // the hidden ones too
    const ListColumn &column(int column) const { return m_columns.at(size_t(column)); }
    int columnIndex(const QString &key) const; // without case; -1 when absent
    void setColumnSortsByNumber(int column, bool on);
    // Shows the column from a typed row's field through format (none: the
    // value's plain text); the rows shown are formatted again at once.
    void setColumnFormat(int column, int field, const ListCellFormat &format);
    void showFields(const QVector<ListCellFormat> &formats);
    // Columns the list holds values of without showing them (a configured
    // column the user hid): sums still count them. Cleared with the columns.
    void setHiddenColumns(const QStringList &keys, const QVector<int> &fields);
    int hiddenColumnIndex(const QString &key) const; // without case; -1 when absent
    // The field behind a column key, shown or hidden (without case); -1: none.
    int fieldOfKey(const QString &key) const;

    // Header pictures for the sort arrows; none: no arrows are ever shown.
    void setSortArrows(const QIcon &ascending, const QIcon &descending);
    bool hasSortArrows() const;
    void setHeaderArrow(int column, const QString &arrowKey);
    void clearHeaderArrows();
    QString headerArrow(int column) const;

    // Rows. While sorted, a row added outside a batch goes to its place.
    int itemCount() const { return int(m_items.size()); }
    int addItem(const QStringList &texts, const QString &key);
    int addRow(const QVector<QVariant> &cells, const QString &key);
    int insertRow(int row, const QVector<QVariant> &cells, const QString &key);
    // Every row of table, in one change; an empty list holds the table
    // itself (shared, not copied). Sorted once while sorting is on.
    void addRows(const CellTable &table);
    // Typed rows added without a key are keyed by prefix + their field's
    // text, made when asked (-1: no such keys).
    void setKeyField(int field, const QString &prefix);
    void keepRows(const std::function<bool(int row)> &keep);
    void removeItem(int row);
    void clearItems();
    void moveItem(int from, int to);

    QString text(int row, int column) const;
    QStringList texts(int row) const;
    void setText(int row, int column, const QString &text);
    QString itemKey(int row) const;
    int findKey(const QString &key) const; // without case; -1 when absent
    QVariant itemTag(int row) const;
    void setItemTag(int row, const QVariant &tag);

    // The row's value in field: one set on the row, else a typed row's
    // cell; invalid when it has none.
    QVariant value(int row, int field) const;
    bool hasValue(int row, int field) const;
    // The value behind a cell: the row's value in the field its column shows.
    QVariant columnValue(int row, int column) const;
    // While sorted by the column that shows field, the row goes to its place.
    void setValue(int row, int field, const QVariant &value);

    void setCellForeground(int row, int column, const QColor &color);
    QColor cellForeground(int row, int column) const; // the colour in effect
    void setItemBold(int row, bool bold);
    bool cellBold(int row, int column) const;
    void setItemIcon(int row, const QIcon &icon);
    void setBoldFont(const QFont &font) { m_boldFont = font; }

    void setCheckBoxes(bool on);
    bool checkBoxes() const { return m_checkBoxes; }
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

    // Many rows at once: no signals in between; the end sorts once while
    // sorting is on. Nestable.
    void beginUpdate();
    void endUpdate();
    bool inUpdate() const { return m_batch > 0; }

    // Sorting.
    const ListSort &sort() const { return m_sort; }
    void setSorted(bool on); // on: sorts at once
    void setSortColumn(int column, Qt::SortOrder order); // sorts again while sorted
    void sortBy(int column, Qt::SortOrder order); // sorted from now on
    void resort();

private:
    // What few rows have: colours, bold, an icon, a tag. Kept out of the
    // row, which a list of many thousand rows holds for each.
    struct Looks
    {
        QVector<QColor> cellForeground; // per column; invalid: default colour
        bool bold = false;
        QIcon icon; // shown before the first column's text
        QVariant tag; // free for the caller
    };
    // What a row holds beside its cells. A typed row from a query has none
    // of it and costs no allocation of its own.
    struct Extra
    {
        QString key;
        // Texts set on cells by column; a null text in a typed row is never
        // set (it would mean "show the field").
        QList<std::pair<int, QString>> texts;
        // Values set on fields. A row holds a few, so a flat list (a hash per
        // row would cost more than the row in lists of many thousand rows).
        QList<std::pair<int, QVariant>> values;
        std::unique_ptr<Looks> looks;
        Looks &ownLooks();
    };
    struct Row
    {
        // The row's cells: a row of the cell table, or of the row vectors;
        // -1: none.
        qint32 cells = -1;
        bool inTable = false;
        bool texts = false; // the cells are texts shown as they are
        quint8 check = Qt::Unchecked; // a Qt::CheckState; the row takes 16 bytes
        std::unique_ptr<Extra> extra;
    };

    std::vector<ListColumn> m_columns;
    QStringList m_hiddenKeys;
    QVector<int> m_hiddenFields;
    std::vector<Row> m_items;
    // The rows' cells, by their place of arrival; rows refer to them. Texts
    // and a bulk fill's rows lie in one table; a typed row added alone keeps
    // the caller's vector (shared, not copied: often a record set's own row).
    CellTable m_cells;
    QVector<QVector<QVariant>> m_rowVectors;
    int m_keyField = -1;
    QString m_keyPrefix;
    bool m_checkBoxes = false;
    QFont m_boldFont;
    QIcon m_ascending;
    QIcon m_descending;
    int m_batch = 0;
    ListSort m_sort;

    const Row &rowAt(int row) const { return m_items[size_t(row)]; }
    bool inRange(int row) const { return row >= 0 && row < itemCount(); }
    Extra &extraOf(int row); // made when the row has none yet
    static const Looks *looksOf(const Row &row);
    bool isTyped(const Row &row) const { return row.cells >= 0 && !row.texts; }
    QVariant cell(const Row &row, int field) const;
    int cellCount(const Row &row) const;
    static const QString *ownText(const Row &row, int column);
    static const QVariant *ownValue(const Row &row, int field);
    // The field a column shows in this row.
    int fieldOf(const Row &row, int column) const;
    QString cellText(const Row &row, int column) const;
    // What a cell sorts by: a value set on its field, a typed row's cell, or
    // its text.
    QVariant sortValue(const Row &row, int column) const;
    Row typedRow(const QVector<QVariant> &cells, const QString &key);
    int placeRow(Row row, int at);
    int addPlaced(Row row); // at its sorted place while sorted
    std::vector<int> sortRows(); // the old place of each new place
    void emitRowChanged(int row);
    void emitHeaderChanged();
};
