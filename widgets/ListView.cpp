/*
 * Wraps a QTreeView around its own ListModel as a flat, single-selection list. The constructor
 * sets the view up, turns header clicks into sorts, and turns current-row and selection changes
 * into selectedRowChanged and rowChosen. Column widths set in twips are remembered beside the
 * pixels they gave, so they read back exactly; most row, column and sort calls otherwise pass to
 * the model. m_pendingRow links the currentRowChanged and selectionChanged handlers, and
 * m_selectedAtPress links mousePressEvent to the clicked handler.
 */
#include "ListView.h"

#include "Money.h"
#include "Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

ListView::ListView(QWidget *parent) : QTreeView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own sorting stays off; the model sorts through sortBy, driven by the header click
    // below.
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = font();
    bold.setBold(true);
    // The model paints bold rows in this font; changeEvent sets it again when the view's font
    // changes.
    m_model->setBoldFont(bold);
    setSortArrows(ImageList::sortArrows());

    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_clickSorts)
            sortByClickedColumn(column);
    });
    // A mouse press moves the current row before it selects it; whoever hears
    // of the new row reads the selection, so the news waits for it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // Any earlier held row is dropped. The new current row is sent at once if it is
                // already selected; otherwise it is held until selectionChanged selects it.
                m_pendingRow = -1;
                if (!current.isValid())
                    emit selectedRowChanged(-1);
                else if (selectionModel()->isRowSelected(current.row()))
                    emit selectedRowChanged(current.row());
                else
                    m_pendingRow = current.row();
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int row = m_pendingRow;
        // Only the held row is announced, and only once it is selected; a selection change for
        // another row leaves it waiting.
        if (row >= 0 && selectionModel()->isRowSelected(row)) {
            m_pendingRow = -1;
            emit selectedRowChanged(row);
        }
    });
    connect(this, &ListView::selectedRowChanged, this, [this](int row) {
        // Every real row announced as selected also counts as chosen; -1 does not.
        if (row >= 0)
            emit rowChosen(row);
    });
    // A click on the row already selected moves nothing, yet it is a choice.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // m_selectedAtPress was read before the press moved anything, so this fires only for a
        // click on the row already selected, where no selectedRowChanged comes.
        if (index.isValid() && index.row() == m_selectedAtPress && selectionModel()->isRowSelected(index.row()))
            emit rowChosen(index.row());
    });
    // After a reset or a layout change the held row number may name another row, so it is
    // forgotten.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_pendingRow = -1; });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_pendingRow = -1; });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit itemDoubleClicked(index.row()); });
}

ListView::~ListView() = default;

void ListView::mousePressEvent(QMouseEvent *event)
{
    // Read before the base handler, which moves the current row and the selection.
    m_selectedAtPress = selectedRow();
    QTreeView::mousePressEvent(event);
}

void ListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        QFont bold = font();
        bold.setBold(true);
        m_model->setBoldFont(bold);
    }
    QTreeView::changeEvent(event);
}

// ---------------------------------------------------------------- columns

int ListView::addColumn(const QString &key, const QString &caption, int widthPx, Qt::Alignment alignment)
{
    const int c = m_model->addColumn(key, caption, alignment);
    // One entry per column; new entries hold -1, -1, meaning not set in twips.
    m_twips.resize(size_t(c) + 1);
    // A negative width becomes 0.
    setColumnWidth(c, std::max(0, widthPx));
    return c;
}

int ListView::addColumnTwips(const QString &key, const QString &caption, double twips, Qt::Alignment alignment)
{
    const int c = addColumn(key, caption, 0, alignment);
    setColumnWidthTwips(c, twips);
    return c;
}

void ListView::setColumnWidthTwips(int column, double twips)
{
    if (column < 0 || column >= columnCount())
        return;
    twips = std::max(0.0, twips);
    const int px = std::max(0, Twips::twipsToPixels(twips));
    // Keeps the twips asked for and the pixels they rounded to; columnWidthTwips compares these
    // pixels with the live width.
    m_twips[size_t(column)] = {twips, px};
    setColumnWidth(column, px);
}

int ListView::moneyColumnWidth() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    // The most negative entry amount at two decimals is measured as the widest text the column
    // must hold, with the style's padding for a real item cell.
    option.text = Money::fromRaw(-Money::MaxEntryRaw).toString(2);
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

double ListView::columnWidthTwips(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    const TwipsWidth &set = m_twips[size_t(column)];
    const int px = columnWidth(column);
    // Twips set earlier are returned while the width is still the pixels they gave; after a
    // resize, or for a column never set in twips, the pixels are converted back.
    if (set.twips >= 0 && set.pixels == px)
        return set.twips;
    return Twips::pixelsToTwips(px);
}

void ListView::clearColumns()
{
    // Both column lists are emptied together so m_twips stays indexed by column.
    m_twips.clear();
    m_model->clearColumns();
}

QString ListView::columnKey(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->column(column).key : QString();
}

QString ListView::columnCaption(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->column(column).caption : QString();
}

// ---------------------------------------------------------------- rows

void ListView::clearAll()
{
    clearItems();
    clearColumns();
}

void ListView::moveItem(int from, int to)
{
    const int n = itemCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    const int selected = selectedRow();
    m_model->moveItem(from, to);
    // Outside an update, moving the selected row selects its new place; inside an update nothing
    // is reselected.
    if (!m_model->inUpdate() && selected == from)
        selectRow(to);
}

// ---------------------------------------------------------------- selection

int ListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return -1;
}

void ListView::selectRow(int row)
{
    // An out-of-range row, or a list with no column to index, clears both the selection and the
    // current index.
    if (row < 0 || row >= itemCount() || columnCount() == 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex idx = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}

// ---------------------------------------------------------------- sorting

void ListView::sortByClickedColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    // Arrows are cleared on every header first, so only the sorted column shows one.
    clearHeaderArrows();
    Qt::SortOrder order = Qt::AscendingOrder;
    // Clicking the current sort column while it is ascending turns it descending; any other click,
    // including that column while descending, sorts ascending.
    if (column == sortColumn() && sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    m_model->sortBy(column, order);
    setHeaderArrow(column, order == Qt::AscendingOrder ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
}

void ListView::setSortArrows(const ImageList &pictures)
{
    // Takes the pair named Ascending and Descending from the image list.
    setSortArrows(pictures.icon(QStringLiteral("Ascending")), pictures.icon(QStringLiteral("Descending")));
}
