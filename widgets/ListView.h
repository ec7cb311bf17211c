#pragma once

#include "ImageList.h"
#include "ListModel.h"

#include <QStringList>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

// A report-style list: headers with keys, rows with keys and texts or typed
// cells, header sort arrows and optional check boxes. A header click sorts
// the list by that column (new column ascending, the same column toggles)
// unless setClickSorts(false).
//
// The view over its own ListModel, as a tree widget is over its items: the
// calls on rows and columns below pass to the model, so a window fills and
// reads its list in one place. Rows count from 0 in the order shown. A
// window names the fields it reads with constants of its own (an enum of
// its columns), never by a column's key text.
class ListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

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
    int columnCount() const { return m_model->columnCount(); }
    int columnIndex(const QString &key) const { return m_model->columnIndex(key); }
    QString columnKey(int column) const;
    QString columnCaption(int column) const;
    void setColumnSortsByNumber(int column, bool on) { m_model->setColumnSortsByNumber(column, on); }
    void setColumnFormat(int column, int field, const ListCellFormat &format)
    {
        m_model->setColumnFormat(column, field, format);
    }
    // Every column c shows field c of the typed rows through formats[c] (an
    // empty or missing one: the value's plain text).
    void showFields(const QVector<ListCellFormat> &formats) { m_model->showFields(formats); }
    void setHiddenColumns(const QStringList &keys, const QVector<int> &fields = {})
    {
        m_model->setHiddenColumns(keys, fields);
    }
    int hiddenColumnIndex(const QString &key) const { return m_model->hiddenColumnIndex(key); }
    int fieldOfKey(const QString &key) const { return m_model->fieldOfKey(key); }

    // Rows.
    int addItem(const QStringList &texts, const QString &key = QString()) { return m_model->addItem(texts, key); }
    int addItem(const QString &text, const QString &key = QString()) { return addItem(QStringList{text}, key); }
    int addRow(const QVector<QVariant> &cells, const QString &key = QString()) { return m_model->addRow(cells, key); }
    int insertRow(int row, const QVector<QVariant> &cells, const QString &key = QString())
    {
        return m_model->insertRow(row, cells, key);
    }
    void addRows(const CellTable &table) { m_model->addRows(table); }
    void setKeyField(int field, const QString &prefix) { m_model->setKeyField(field, prefix); }
    // Keeps the rows keep answers true for (in their order), in one change.
    void keepRows(const std::function<bool(int row)> &keep) { m_model->keepRows(keep); }
    void removeItem(int row) { m_model->removeItem(row); }
    void clearItems() { m_model->clearItems(); }
    void clearAll(); // columns and rows
    void moveItem(int from, int to); // the selection goes with the row
    int itemCount() const { return m_model->itemCount(); }

    QString text(int row, int column = 0) const { return m_model->text(row, column); }
    QStringList texts(int row) const { return m_model->texts(row); }
    void setText(int row, int column, const QString &text) { m_model->setText(row, column, text); }
    QString itemKey(int row) const { return m_model->itemKey(row); }
    int findKey(const QString &key) const { return m_model->findKey(key); }
    QVariant itemTag(int row) const { return m_model->itemTag(row); }
    void setItemTag(int row, const QVariant &tag) { m_model->setItemTag(row, tag); }

    // The typed values behind a row by field: a list that feeds a save or a
    // total reads them, never its texts.
    QVariant value(int row, int field) const { return m_model->value(row, field); }
    bool hasValue(int row, int field) const { return m_model->hasValue(row, field); }
    QVariant columnValue(int row, int column) const { return m_model->columnValue(row, column); }
    void setValue(int row, int field, const QVariant &value) { m_model->setValue(row, field, value); }

    void setCellForeground(int row, int column, const QColor &color) { m_model->setCellForeground(row, column, color); }
    QColor cellForeground(int row, int column) const { return m_model->cellForeground(row, column); }
    void setItemBold(int row, bool bold) { m_model->setItemBold(row, bold); }
    bool cellBold(int row, int column) const { return m_model->cellBold(row, column); }
    void setItemIcon(int row, const QIcon &icon) { m_model->setItemIcon(row, icon); }

    // Many rows at once: no repaint, no sorting and no signals in between;
    // endUpdate sorts once when sorting is on. Nestable.
    void beginUpdate() { m_model->beginUpdate(); }
    void endUpdate() { m_model->endUpdate(); }

    // Check boxes on the first column.
    void setCheckBoxes(bool on) { m_model->setCheckBoxes(on); }
    bool checkBoxes() const { return m_model->checkBoxes(); }
    bool isChecked(int row) const { return m_model->isChecked(row); }
    void setChecked(int row, bool checked) { m_model->setChecked(row, checked); }

    // Selection (single row).
    int selectedRow() const; // -1 when none
    void selectRow(int row); // -1 clears the selection
    QString selectedKey() const { return itemKey(selectedRow()); }

    // Sorting: the list's own sort state, as the header click uses it.
    bool isSorted() const { return m_model->sort().isOn(); }
    void setSorted(bool on) { m_model->setSorted(on); }
    int sortColumn() const { return m_model->sort().column(); }
    Qt::SortOrder sortOrder() const { return m_model->sort().order(); }
    void setSortColumn(int column, Qt::SortOrder order) { m_model->setSortColumn(column, order); }
    // A header click: new column ascending, same column toggles, arrow moved.
    void sortByClickedColumn(int column);
    bool clickSorts() const { return m_clickSorts; }
    void setClickSorts(bool on) { m_clickSorts = on; }

    // Header pictures. A list starts with the built-in arrows; a window may
    // give its own pair, or none (then no arrows are ever shown).
    void setSortArrows(const QIcon &ascending, const QIcon &descending)
    {
        m_model->setSortArrows(ascending, descending);
    }
    void setSortArrows(const ImageList &pictures); // "Ascending" / "Descending"
    void clearSortArrows() { setSortArrows(QIcon(), QIcon()); }
    bool hasSortArrows() const { return m_model->hasSortArrows(); }
    // Shows "Ascending" or "Descending" (or nothing for an empty key) on a header.
    void setHeaderArrow(int column, const QString &arrowKey) { m_model->setHeaderArrow(column, arrowKey); }
    void clearHeaderArrows() { m_model->clearHeaderArrows(); }
    QString headerArrow(int column) const { return m_model->headerArrow(column); }

signals:
    // The selected row moved (by mouse, keyboard or selectRow); sent once the
    // selection stands on it. -1: none.
    void selectedRowChanged(int row);
    // The user chose a row: the selection moved to it (as above), or a click
    // landed on the row already selected. A list that loads what belongs to
    // its row listens here, so a click shows what changed meanwhile.
    void rowChosen(int row);
    void itemDoubleClicked(int row);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A width set in twips and the pixels it gave; answered while the column
    // still has those pixels, so 2000 twips stay 2000 and not 1995.
    struct TwipsWidth
    {
        double twips = -1;
        int pixels = -1;
    };

    ListModel *m_model;
    std::vector<TwipsWidth> m_twips; // by column
    bool m_clickSorts = true;
    int m_pendingRow = -1; // current but not yet selected
    int m_selectedAtPress = -1; // the selected row when the mouse went down
};
