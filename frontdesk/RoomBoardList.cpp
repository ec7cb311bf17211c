/*
 * Shows the room board as one table of rooms drawn by two stacked views, an icon grid and a
 * four-column report, only one of them visible at a time. BoardModel holds the rows and serves
 * each column's text, plus a picture and tooltip for the first column and an arrow icon per
 * header. It sorts its rows stably in place and moves persistent indexes with them. RoomBoardList
 * puts both views on that model and on one selection model, so switching views keeps the selected
 * room. After each load it sorts again by the remembered column and order, and it turns the views'
 * events into its own signals. Two flags guard the click signal: m_selecting silences it while
 * code moves the selection, and m_mouseDown holds a mouse click back until the button's release.
 */
#include "RoomBoardList.h"

#include "TextOrder.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>

namespace {
// Header captions by column. The fourth has none, and headerData reads them only for sections 0 to
// 3.
const QStringList Captions = {QStringLiteral("手牌"), QStringLiteral("状态"), QStringLiteral("相关单据号"), QString()};
// Column widths as designed, in twips, at 96 dots per inch.
const int WidthsTwips[] = {1440, 1440, 2000, 1440};

// Maps a column to the item field that is both shown and sorted on: 0 is the room number, 1 the
// state text and 2 the id text. Any other column, the fourth included, gives an empty string, so
// every row compares on the same text.
QString cellText(const BoardItem &item, int column)
{
    switch (column) {
    case 0:
        return item.text;
    case 1:
        return item.stateText;
    case 2:
        return item.idText;
    default:
        return QString();
    }
}
} // namespace

// Starts with four null header icons, one per column, so headerData and setHeaderIcon can index
// any section from 0 to 3 without growing the vector.
BoardModel::BoardModel(QObject *parent) : QAbstractTableModel(parent), m_headerIcons(4)
{}

int BoardModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so the report never shows expandable rooms.
    return parent.isValid() ? 0 : m_items.size();
}

int BoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    // Rows outside m_items give an empty variant instead of reading past the vector.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const BoardItem &it = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(it, index.column());
    case Qt::DecorationRole:
        // Only the first column has a picture, and only once an icon list is set. The icon view
        // shows column 0, so this is the picture drawn above the room number.
        if (index.column() == 0 && m_icons)
            return m_icons->icon(it.iconKey);
        return {};
    case Qt::ToolTipRole:
        // The tooltip is the room text, two spaces, then the state text, for example "101"
        // followed by the state.
        if (index.column() == 0)
            return it.text + QStringLiteral("  ") + it.stateText;
        return {};
    default:
        return {};
    }
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    if (role == Qt::DisplayRole)
        return Captions.at(section);
    // A null icon means no arrow; the empty variant leaves that header section without a
    // decoration.
    if (role == Qt::DecorationRole && !m_headerIcons.at(section).isNull())
        return m_headerIcons.at(section);
    return {};
}

// The reset makes both views drop their selection and current index along with the old rows.
void BoardModel::setItems(QVector<BoardItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void BoardModel::setItem(int row, const BoardItem &item)
{
    // A row number outside the list does nothing, with no signal.
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row] = item;
    // All four columns of the row are signalled, so both views repaint the picture and every text.
    emit dataChanged(index(row, 0), index(row, 3));
}

// Reorders the rows without a model reset, so the shared selection and current row follow their
// rooms. It sorts a list of row numbers and then inverts it: order_[new] is the old row and
// newPlace[old] the new row. Example: texts B, A, C ascending give order_ = 1,0,2 and newPlace =
// 1,0,2, so an index held on old row 0 (B) moves to row 1.
void BoardModel::sortBy(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    // Persistent indexes, the selection's among them, must be taken before m_items changes,
    // because afterwards their rows no longer name the same rooms.
    const QModelIndexList before = persistentIndexList();
    QVector<int> order_(m_items.size());
    for (int i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // stable_sort keeps rooms with equal keys in their previous relative order. Descending flips
    // the comparison rather than reversing the result, so ties keep that order in both directions.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = TextOrder::compare(cellText(m_items.at(a), column), cellText(m_items.at(b), column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QVector<BoardItem> sorted;
    sorted.reserve(m_items.size());
    QVector<int> newPlace(m_items.size());
    for (int i = 0; i < order_.size(); ++i) {
        sorted.append(m_items.at(order_.at(i)));
        newPlace[order_.at(i)] = i;
    }
    m_items = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex &i : before)
        after << index(newPlace.value(i.row()), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Columns outside 0 to 3 are ignored. Signalling only that section makes the report's header
// repaint its arrow.
void BoardModel::setHeaderIcon(int column, const QIcon &icon)
{
    if (column < 0 || column >= 4)
        return;
    m_headerIcons[column] = icon;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

RoomBoardList::RoomBoardList(QWidget *parent)
    : QWidget(parent), m_model(new BoardModel(this)), m_iconView(new QListView(this)),
      m_reportView(new QTreeView(this)), m_stack(new QStackedLayout(this)), m_headerArrows(4)
{
    setObjectName(QStringLiteral("lvwThis"));
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_iconView->setObjectName(QStringLiteral("lvwThisIcons"));
    // Static movement stops icons from being dragged out of the model's order. Adjust lays the
    // grid out again on resize, and wrapping with a fixed 92 by 84 grid gives rows of equal cells
    // for the 48-pixel pictures.
    m_iconView->setViewMode(QListView::IconMode);
    m_iconView->setMovement(QListView::Static);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setWrapping(true);
    m_iconView->setUniformItemSizes(true);
    m_iconView->setIconSize(QSize(48, 48));
    m_iconView->setGridSize(QSize(92, 84));
    m_iconView->setSpacing(4);
    m_iconView->setWordWrap(true);
    m_iconView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Neither view edits; rooms change only through setItem and setItems.
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setModel(m_model);

    m_reportView->setObjectName(QStringLiteral("lvwThisReport"));
    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->setAllColumnsShowFocus(true);
    m_reportView->setAlternatingRowColors(true);
    m_reportView->setIconSize(QSize(20, 20));
    m_reportView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are selected, so the report's highlight spans every column of the selected room.
    m_reportView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_reportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reportView->setModel(m_model);
    // One selection for both views.
    QItemSelectionModel *oldSelection = m_reportView->selectionModel();
    // The report takes the icon view's selection model, so selectedRow, selectRow and the
    // currentRowChanged handler all work through one object, whichever view is shown. Replacing a
    // view's selection model leaves the old one for the caller, hence the delete that follows.
    m_reportView->setSelectionModel(m_iconView->selectionModel());
    delete oldSelection;
    // Clickable sections feed sortByClickedColumn below; the tree's own sorting is not turned on,
    // so the model's sortBy does all ordering.
    m_reportView->header()->setSectionsClickable(true);
    m_reportView->header()->setStretchLastSection(true);
    // Twips become pixels at 1440 per inch and 96 pixels per inch: 1440 twips give 96 pixels, and
    // 2000 give 133 because integer division drops the fraction.
    for (int c = 0; c < 4; ++c)
        m_reportView->setColumnWidth(c, WidthsTwips[c] * 96 / 1440);

    // The icon view goes in first, so the stack starts on it, matching m_view's default of Icon.
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    setFocusProxy(m_iconView);

    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(m_iconView), static_cast<QAbstractItemView *>(m_reportView)}) {
        // Both the view and its viewport are watched: keys and focus reach the view widget, while
        // mouse presses and releases reach the viewport.
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // Double clicks on empty space give an invalid index and emit nothing.
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
            if (i.isValid())
                emit itemDoubleClicked(i.row());
        });
    }
    // Moving with the arrow keys shows the room as a click does.
    connect(m_iconView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // A mouse click is reported once, when its button comes up.
                if (!m_selecting && !m_mouseDown && current.isValid())
                    emit itemClicked(current.row());
            });
    // Header clicks are routed through the widget so that the sort state and arrows stay in step
    // with the model.
    connect(m_reportView->header(), &QHeaderView::sectionClicked, this, &RoomBoardList::sortByClickedColumn);
}

void RoomBoardList::setIcons(const ImageList *large, const ImageList *small)
{
    // The views draw the same pictures at two sizes.
    Q_UNUSED(small);
    m_model->setIcons(large);
}

void RoomBoardList::setSortArrows(const ImageList *arrows)
{
    m_arrows = arrows;
    // Every column's remembered arrow key is applied again, so an arrow chosen before any list was
    // given appears once one is.
    for (int c = 0; c < 4; ++c)
        showArrow(c, m_headerArrows.at(c));
}

void RoomBoardList::setItems(QVector<BoardItem> items)
{
    // The reset and the re-sort move the current row without the user, so m_selecting keeps
    // itemClicked quiet. The rows end up in the remembered sort order, not in the order given.
    m_selecting = true;
    m_model->setItems(std::move(items));
    applySort();
    m_selecting = false;
}

void RoomBoardList::clearItems()
{
    // Clearing goes the same way as a load, with an empty vector.
    setItems({});
}

int RoomBoardList::itemCount() const
{
    return m_model->items().size();
}

const BoardItem &RoomBoardList::item(int row) const
{
    // row must lie between 0 and itemCount() - 1; there is no range check here.
    return m_model->items().at(row);
}

void RoomBoardList::setItem(int row, const BoardItem &item)
{
    m_model->setItem(row, item);
}

int RoomBoardList::findKey(const QString &key) const
{
    const auto &items = m_model->items();
    // A linear search that ignores case. The first match wins when keys repeat, and -1 means none
    // matched.
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RoomBoardList::selectedRow() const
{
    // The shared selection model serves both views. In the report a selected row gives one index
    // per column, and the first index's row is taken.
    const QModelIndexList rows = m_iconView->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RoomBoardList::selectRow(int row)
{
    // With m_selecting up, moving the current row here emits no itemClicked. A row out of range,
    // -1 for example, clears the selection instead.
    m_selecting = true;
    QItemSelectionModel *sel = m_iconView->selectionModel();
    if (row < 0 || row >= itemCount()) {
        sel->clearSelection();
    } else {
        const QModelIndex i = m_model->index(row, 0);
        sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The icon view is always scrolled to the row, the report only while it is shown.
        m_iconView->scrollTo(i);
        if (m_view == View::Report)
            m_reportView->scrollTo(i);
    }
    m_selecting = false;
}

const BoardItem *RoomBoardList::selectedItem() const
{
    const int row = selectedRow();
    // The pointer points into the model's vector; setItems and any sort replace that vector, after
    // which the pointer must not be used.
    return row < 0 ? nullptr : &m_model->items().at(row);
}

void RoomBoardList::setView(View view)
{
    // Focus moves to the newly shown view only if one of the views had it, so switching views from
    // elsewhere does not take the focus.
    const bool focused = m_iconView->hasFocus() || m_reportView->hasFocus();
    m_view = view;
    QAbstractItemView *shown = view == View::Icon ? static_cast<QAbstractItemView *>(m_iconView)
                                                  : static_cast<QAbstractItemView *>(m_reportView);
    m_stack->setCurrentWidget(shown);
    setFocusProxy(shown);
    if (focused)
        shown->setFocus();
}

void RoomBoardList::sortByClickedColumn(int column)
{
    if (column < 0 || column >= 4)
        return;
    // Example: ascending on column 1, a click on column 1 gives descending, and a later click on
    // column 2 gives ascending on column 2.
    if (column == m_sortColumn)
        setSort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        setSort(column, Qt::AscendingOrder);
}

void RoomBoardList::setSort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= 4)
        return;
    m_sortOrder = order;
    m_sortColumn = column;
    // Every arrow is cleared first, so only the sorted column shows one. The keys "Ascending" and
    // "Descending" are looked up in the arrow list.
    for (int c = 0; c < 4; ++c)
        showArrow(c, QString());
    showArrow(column, m_sortOrder == Qt::AscendingOrder ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
    m_selecting = true;
    applySort();
    m_selecting = false;
}

QString RoomBoardList::headerArrow(int column) const
{
    // A column outside the vector gives an empty string.
    return m_headerArrows.value(column);
}

void RoomBoardList::applySort()
{
    m_model->sortBy(m_sortColumn, m_sortOrder);
}

void RoomBoardList::showArrow(int column, const QString &key)
{
    // The key is recorded even with no arrow list, so setSortArrows can show it later. An empty
    // key or a missing list gives a null icon, which headerData treats as no arrow.
    m_headerArrows[column] = key;
    m_model->setHeaderIcon(column, key.isEmpty() || !m_arrows ? QIcon() : m_arrows->icon(key));
}

bool RoomBoardList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return, Enter and Space are consumed and turned into signals, so the views never act on
        // them themselves.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit returnPressed();
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            emit spacePressed();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // Only viewport presses mark a mouse button as down; the view widgets themselves do not
        // receive these.
        if (watched != m_iconView && watched != m_reportView)
            m_mouseDown = true;
        break;
    case QEvent::MouseButtonRelease: {
        // Only releases on a viewport count. A release over the selected row emits itemClicked;
        // this covers the click that the currentRowChanged handler held back while the button was
        // down, and a click on the row already selected, which changes nothing.
        if (watched == m_iconView || watched == m_reportView)
            break;
        m_mouseDown = false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A viewport's parent is its view, which maps the release point to a row.
        auto *view = static_cast<QAbstractItemView *>(watched->parent());
        const QModelIndex at = view->indexAt(mouse->position().toPoint());
        if (at.isValid() && at.row() == selectedRow())
            emit itemClicked(at.row());
        // The right button's menu is asked for on release, after any click signal. The release is
        // then consumed.
        if (mouse->button() == Qt::RightButton) {
            emit contextMenuAt(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        return true; // the pop-up comes on the button's release
    case QEvent::FocusIn:
        // Only the view widgets, not their viewports, take focus, so focusEntered is emitted once
        // per entry.
        if (watched == m_iconView || watched == m_reportView)
            emit focusEntered();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
