#pragma once

#include "ImageList.h"

#include <QAbstractTableModel>
#include <QWidget>

class QListView;
class QStackedLayout;
class QTreeView;
class QItemSelectionModel;

// One room on the board.
struct BoardItem
{
    QString key; // "K" + TheID
    QString text; // the room number
    QString iconKey; // "Common", "Use", "Stop", "Reservation", "Lock"
    QString stateText; // "空闲", "使用", ...
    QString idText; // column "相关单据号"
    QString tag; // the open bill or the holding reservation
};

class BoardModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BoardModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setIcons(const ImageList *icons) { m_icons = icons; }
    void setItems(QVector<BoardItem> items);
    const QVector<BoardItem> &items() const { return m_items; }
    void setItem(int row, const BoardItem &item);
    void sortBy(int column, Qt::SortOrder order);
    void setHeaderIcon(int column, const QIcon &icon);

private:
    QVector<BoardItem> m_items;
    const ImageList *m_icons = nullptr;
    QVector<QIcon> m_headerIcons;
};

// The room board list: large icons (room number under the state picture) or
// a report of four columns "手牌", "状态", "相关单据号" and an empty one. Both
// views share one model and one selection.
class RoomBoardList : public QWidget
{
    Q_OBJECT
public:
    enum class View { Icon, Report };

    explicit RoomBoardList(QWidget *parent = nullptr);

    void setIcons(const ImageList *large, const ImageList *small);
    void setSortArrows(const ImageList *arrows);

    // Items, in the order shown.
    void setItems(QVector<BoardItem> items);
    void clearItems();
    int itemCount() const;
    const BoardItem &item(int row) const;
    void setItem(int row, const BoardItem &item);
    int findKey(const QString &key) const; // -1 when absent

    int selectedRow() const;
    void selectRow(int row);
    const BoardItem *selectedItem() const;

    View view() const { return m_view; }
    void setView(View view);

    // The list's sort state: the first column ascending at start.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // A header click: a new column ascending, the same column toggles.
    void sortByClickedColumn(int column);
    // Sorts by a column in an order, with its arrow.
    void setSort(int column, Qt::SortOrder order);
    QString headerArrow(int column) const;

    QListView *iconView() const { return m_iconView; }
    QTreeView *reportView() const { return m_reportView; }
    BoardModel *model() const { return m_model; }

signals:
    void itemClicked(int row);
    void itemDoubleClicked(int row);
    void returnPressed();
    void spacePressed();
    void contextMenuAt(const QPoint &globalPos);
    void focusEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BoardModel *m_model;
    QListView *m_iconView;
    QTreeView *m_reportView;
    QStackedLayout *m_stack;
    View m_view = View::Icon;
    const ImageList *m_arrows = nullptr;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<QString> m_headerArrows;
    bool m_selecting = false;
    bool m_mouseDown = false;
    void applySort();
    void showArrow(int column, const QString &key);
};
