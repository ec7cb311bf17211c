#include "ListView.h"

#include "Money.h"
#include "Quantity.h"
#include "TextOrder.h"
#include "Twips.h"
#include "Utils.h"

#include <QCollator>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------- ImageList

void ImageList::add(const QString &key, const QIcon &icon)
{
    m_keys.append(key);
    m_icons.append(icon);
}

void ImageList::clear()
{
    m_keys.clear();
    m_icons.clear();
}

QIcon ImageList::icon(int place) const
{
    if (place < 1 || place > m_icons.size())
        return QIcon();
    return m_icons.at(place - 1);
}

QIcon ImageList::icon(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? QIcon() : m_icons.at(i);
}

QString ImageList::key(int place) const
{
    if (place < 1 || place > m_keys.size())
        return QString();
    return m_keys.at(place - 1);
}

int ImageList::indexOf(const QString &key) const
{
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

QIcon drawArrow(bool up)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(6, 3);
        path.lineTo(10, 9);
        path.lineTo(2, 9);
    } else {
        path.moveTo(2, 3);
        path.lineTo(10, 3);
        path.lineTo(6, 9);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(90, 90, 90));
    p.end();
    return QIcon(pm);
}

QCollator &listCollator()
{
    return TextOrder::collator();
}

// Where a cell comes in an order: empty first, then numbers by their value,
// then texts by the collator.
struct CellOrder
{
    int rank = 0;
    double number = 0;
    QString text;
};

CellOrder cellOrder(const QVariant &value, bool byNumber)
{
    CellOrder o;
    if (!value.isValid() || value.isNull()) {
        if (byNumber)
            o.rank = 1; // reads 0, as an empty text did
        return o;
    }
    if (ListView::typedNumber(value, o.number)) {
        o.rank = 1;
        return o;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        o.rank = 1;
        o.number = value.toDouble();
        return o;
    case QMetaType::QDateTime:
        o.rank = 1;
        o.number = double(value.toDateTime().toMSecsSinceEpoch());
        return o;
    case QMetaType::QDate:
        o.rank = 1;
        o.number = double(value.toDate().toJulianDay());
        return o;
    default:
        break;
    }
    o.text = value.toString();
    if (byNumber) {
        o.rank = 1;
        o.number = Utils::val(o.text);
        o.text.clear();
    } else if (!o.text.isEmpty()) {
        o.rank = 2;
    }
    return o;
}

// A place of a value in a row's list; -1 when absent. Keys are compared
// without case, so a caller's spelling of a field never loses its value.
int valuePlace(const ListRow &row, const QString &key)
{
    if (!row.item)
        return -1;
    const auto &values = row.item->values;
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool hasOwnText(const ListRow &row, int column)
{
    return row.item && column >= 0 && column < row.item->texts.size() && !row.item->texts.at(column).isNull();
}

const ListItemLooks *looksOf(const ListRow &row)
{
    return row.item ? row.item->looks.get() : nullptr;
}

QString shownValue(const QVariant &value, const ListCellFormat &format)
{
    return format ? format(value) : value.toString();
}

} // namespace

ImageList ImageList::sortArrows()
{
    static const ImageList arrows = [] {
        ImageList l;
        l.add(QStringLiteral("Ascending"), drawArrow(true));
        l.add(QStringLiteral("Descending"), drawArrow(false));
        return l;
    }();
    return arrows;
}

// ---------------------------------------------------------- ListViewModel

ListViewModel::ListViewModel(QObject *parent) : QAbstractTableModel(parent)
{}

ListViewModel::~ListViewModel() = default;

int ListViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int ListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListViewModel::cell(const ListRow &row, int field) const
{
    if (row.cells < 0)
        return QVariant();
    return row.inTable ? m_cells.value(row.cells, field) : m_rowVectors.at(row.cells).value(field);
}

int ListViewModel::fieldCount(const ListRow &row) const
{
    if (row.cells < 0)
        return 0;
    return row.inTable ? m_cells.fieldCount(row.cells) : int(m_rowVectors.at(row.cells).size());
}

QString ListViewModel::cellText(const ListRow &row, int column) const
{
    if (!isTyped(row) || hasOwnText(row, column) || column < 0 || column >= int(m_columns.size())) {
        const ListItem *item = row.item.get();
        return item && column >= 0 && column < item->texts.size() ? item->texts.at(column) : QString();
    }
    const ListColumn &col = m_columns[column];
    return shownValue(cell(row, col.field), col.format);
}

QVariant ListViewModel::sortValue(const ListRow &row, int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return QVariant();
    const ListColumn &col = m_columns[column];
    const int place = valuePlace(row, col.key);
    if (place >= 0)
        return row.item->values.at(place).second;
    if (isTyped(row) && col.field >= 0 && !hasOwnText(row, column))
        return cell(row, col.field);
    return cellText(row, column);
}

QVariant ListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return QVariant();
    const ListRow &item = m_items[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(item, c);
    case Qt::ForegroundRole: {
        const ListItemLooks *looks = looksOf(item);
        if (!looks)
            return QVariant();
        if (c < looks->cellForeground.size() && looks->cellForeground.at(c).isValid())
            return looks->cellForeground.at(c);
        return QVariant();
    }
    case Qt::FontRole: {
        const ListItemLooks *looks = looksOf(item);
        if (looks && looks->bold)
            return m_boldFont;
        return QVariant();
    }
    case Qt::DecorationRole:
        if (c == 0 && looksOf(item) && !looksOf(item)->icon.isNull())
            return looksOf(item)->icon;
        return QVariant();
    case Qt::CheckStateRole:
        if (c == 0 && m_checkBoxes)
            return int(item.check);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (c < int(m_columns.size()))
            return int(m_columns[c].alignment);
        return QVariant();
    case Qt::UserRole:
        return item.item ? item.item->key : QString();
    default:
        return QVariant();
    }
}

bool ListViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return false;
    if (role == Qt::CheckStateRole && index.column() == 0 && m_checkBoxes) {
        m_items[size_t(index.row())].check = static_cast<Qt::CheckState>(value.toInt());
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    return false;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QVariant();
    const ListColumn &col = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return col.caption;
    case Qt::DecorationRole:
        if (col.arrowKey.compare(QLatin1String("Ascending"), Qt::CaseInsensitive) == 0 && !m_ascending.isNull())
            return m_ascending;
        if (col.arrowKey.compare(QLatin1String("Descending"), Qt::CaseInsensitive) == 0 && !m_descending.isNull())
            return m_descending;
        return QVariant();
    case Qt::TextAlignmentRole:
        return int((col.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    case Qt::UserRole:
        return col.key;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

std::vector<int> ListViewModel::sortRows(int column, Qt::SortOrder order)
{
    const int n = int(m_items.size());
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    if (n < 2)
        return perm;
    const bool ascending = order == Qt::AscendingOrder;
    const bool byNumber = column >= 0 && column < int(m_columns.size()) && m_columns[column].sortsByNumber;
    std::vector<CellOrder> orders;
    orders.reserve(n);
    for (int i = 0; i < n; ++i)
        orders.push_back(cellOrder(sortValue(m_items[size_t(i)], column), byNumber));
    // Sort keys once per text: comparing keys is much cheaper than collating texts.
    QCollator &collator = listCollator();
    std::vector<QCollatorSortKey> keys;
    std::vector<int> keyOf(n, -1);
    for (int i = 0; i < n; ++i) {
        if (orders[i].rank == 2) {
            keyOf[i] = int(keys.size());
            keys.push_back(collator.sortKey(orders[i].text));
        }
    }
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const CellOrder &x = orders[a];
        const CellOrder &y = orders[b];
        int cmp = (x.rank > y.rank) - (x.rank < y.rank);
        if (cmp == 0 && x.rank == 1)
            cmp = (x.number > y.number) - (x.number < y.number);
        else if (cmp == 0 && x.rank == 2)
            cmp = keys[keyOf[a]].compare(keys[keyOf[b]]);
        return ascending ? cmp < 0 : cmp > 0;
    });
    // Rows to their new places in place, cycle by cycle: a second array of
    // rows would be a large allocation on every sort.
    std::vector<int> from = perm;
    for (int i = 0; i < n; ++i) {
        if (from[size_t(i)] < 0 || from[size_t(i)] == i)
            continue;
        ListRow held = std::move(m_items[size_t(i)]);
        int j = i;
        while (from[size_t(j)] != i) {
            const int k = from[size_t(j)];
            m_items[size_t(j)] = std::move(m_items[size_t(k)]);
            from[size_t(j)] = -1;
            j = k;
        }
        m_items[size_t(j)] = std::move(held);
        from[size_t(j)] = -1;
    }
    return perm;
}

int ListViewModel::sortedInsertPlace(const ListRow &item, int column, Qt::SortOrder order) const
{
    // After every item that does not come later, so equal cells keep their
    // order of arrival.
    QCollator &collator = listCollator();
    const bool byNumber = column >= 0 && column < int(m_columns.size()) && m_columns[column].sortsByNumber;
    const CellOrder here = cellOrder(sortValue(item, column), byNumber);
    int lo = 0;
    int hi = int(m_items.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const CellOrder there = cellOrder(sortValue(m_items[size_t(mid)], column), byNumber);
        int cmp = (there.rank > here.rank) - (there.rank < here.rank);
        if (cmp == 0 && here.rank == 1)
            cmp = (there.number > here.number) - (there.number < here.number);
        else if (cmp == 0 && here.rank == 2)
            cmp = collator.compare(there.text, here.text);
        const bool before = order == Qt::AscendingOrder ? cmp <= 0 : cmp >= 0;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// --------------------------------------------------------------- ListView

ListView::ListView(QWidget *parent) : QTreeView(parent), m_model(new ListViewModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    m_model->m_boldFont = bold;
    setSortArrows(ImageList::sortArrows());

    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_clickSorts)
            sortByClickedColumn(column);
        emit columnClicked(column);
    });
    // A mouse press moves the current row before it selects it; whoever hears
    // of the new row reads the selection, so the news waits for it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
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
        if (row >= 0 && selectionModel()->isRowSelected(row)) {
            m_pendingRow = -1;
            emit selectedRowChanged(row);
        }
    });
    connect(this, &ListView::selectedRowChanged, this, [this](int row) {
        if (row >= 0)
            emit rowChosen(row);
    });
    // A click on the row already selected moves nothing, yet it is a choice.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() == m_selectedAtPress && selectionModel()->isRowSelected(index.row()))
            emit rowChosen(index.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_pendingRow = -1; });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_pendingRow = -1; });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit itemDoubleClicked(index.row()); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                if (m_model->m_batch == 0 && roles.contains(Qt::CheckStateRole) && tl.column() == 0) {
                    for (int r = tl.row(); r <= br.row(); ++r)
                        emit itemCheckChanged(r, m_model->m_items[size_t(r)].check == Qt::Checked);
                }
            });
}

ListView::~ListView() = default;

void ListView::mousePressEvent(QMouseEvent *event)
{
    m_selectedAtPress = selectedRow();
    QTreeView::mousePressEvent(event);
}

void ListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        QFont bold = font();
        bold.setBold(true);
        m_model->m_boldFont = bold;
    }
    QTreeView::changeEvent(event);
}

// Columns

int ListView::addColumn(const QString &key, const QString &caption, int widthPx, Qt::Alignment alignment)
{
    const int c = int(m_model->m_columns.size());
    ListColumn col;
    col.key = key;
    col.caption = caption;
    col.alignment = (alignment & Qt::AlignHorizontal_Mask) ? (alignment | Qt::AlignVCenter)
                                                           : (Qt::AlignLeft | Qt::AlignVCenter);
    m_model->beginInsertColumns(QModelIndex(), c, c);
    m_model->m_columns.push_back(col);
    m_model->endInsertColumns();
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
    ListColumn &col = m_model->m_columns[column];
    col.twips = twips;
    col.twipsPixels = px;
    setColumnWidth(column, px);
}

int ListView::moneyColumnWidth() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = Money::fromRaw(-Money::MaxEntryRaw).toString(2);
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

double ListView::columnWidthTwips(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    const ListColumn &col = m_model->m_columns[column];
    const int px = columnWidth(column);
    if (col.twips >= 0 && col.twipsPixels == px)
        return col.twips;
    return Twips::pixelsToTwips(px);
}

void ListView::setColumnFormat(int column, int field, const ListCellFormat &format)
{
    if (column < 0 || column >= columnCount())
        return;
    ListColumn &col = m_model->m_columns[column];
    col.field = field;
    col.format = format;
    if (m_model->m_batch == 0 && itemCount() > 0)
        emit m_model->dataChanged(m_model->index(0, column), m_model->index(itemCount() - 1, column),
                                  {Qt::DisplayRole});
}

void ListView::showFields(const QVector<ListCellFormat> &formats)
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnFormat(c, c, formats.value(c));
}

void ListView::setHiddenColumns(const QStringList &keys, const QVector<int> &fields)
{
    m_hiddenKeys = keys;
    m_hiddenFields = fields;
}

int ListView::hiddenColumnIndex(const QString &key) const
{
    for (int i = 0; i < m_hiddenKeys.size(); ++i) {
        if (m_hiddenKeys.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ListView::clearColumns()
{
    m_hiddenKeys.clear();
    m_hiddenFields.clear();
    if (m_model->m_columns.empty())
        return;
    m_model->beginRemoveColumns(QModelIndex(), 0, int(m_model->m_columns.size()) - 1);
    m_model->m_columns.clear();
    m_model->endRemoveColumns();
}

int ListView::columnCount() const
{
    return int(m_model->m_columns.size());
}

int ListView::columnIndex(const QString &key) const
{
    for (int c = 0; c < int(m_model->m_columns.size()); ++c) {
        if (m_model->m_columns[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString ListView::columnKey(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->m_columns[column].key : QString();
}

QString ListView::columnCaption(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->m_columns[column].caption : QString();
}

void ListView::setColumnSortsByNumber(int column, bool on)
{
    if (column < 0 || column >= columnCount())
        return;
    m_model->m_columns[column].sortsByNumber = on;
    if (m_sorted && m_sortColumn == column)
        resort();
}

// Items

int ListView::addItem(const QStringList &texts, const QString &key)
{
    ListRow row;
    row.item = std::make_unique<ListItem>();
    row.item->key = key;
    row.item->texts = texts;
    return addPlaced(std::move(row));
}

ListRow ListView::typedRow(const QVector<QVariant> &cells, const QString &key)
{
    ListRow row;
    if (!cells.isEmpty()) {
        row.cells = int(m_model->m_rowVectors.size());
        m_model->m_rowVectors.append(cells);
    }
    if (!key.isNull()) {
        row.item = std::make_unique<ListItem>();
        row.item->key = key;
    }
    return row;
}

int ListView::addRow(const QVector<QVariant> &cells, const QString &key)
{
    return addPlaced(typedRow(cells, key));
}

int ListView::insertRow(int row, const QVector<QVariant> &cells, const QString &key)
{
    return placeRow(typedRow(cells, key), row);
}

void ListView::addRows(const CellTable &table)
{
    const int n = table.rowCount();
    if (n == 0)
        return;
    beginUpdate();
    auto &items = m_model->m_items;
    int first = 0;
    if (m_model->m_cells.isEmpty()) {
        m_model->m_cells = table;
    } else {
        first = -1;
        QVector<QVariant> cells;
        for (int r = 0; r < n; ++r) {
            cells.resize(table.fieldCount(r));
            for (int f = 0; f < cells.size(); ++f)
                cells[f] = table.value(r, f);
            const int at = m_model->m_cells.addRow(cells);
            if (first < 0)
                first = at;
        }
    }
    items.reserve(items.size() + size_t(n));
    for (int r = 0; r < n; ++r) {
        ListRow row;
        if (table.fieldCount(r) > 0) {
            row.cells = first + r;
            row.inTable = true;
        }
        items.push_back(std::move(row));
    }
    endUpdate();
}

int ListView::addPlaced(ListRow item)
{
    int row = itemCount();
    if (m_sorted && m_model->m_batch == 0)
        row = m_model->sortedInsertPlace(item, m_sortColumn, m_sortOrder);
    return placeRow(std::move(item), row);
}

void ListView::keepRows(const std::function<bool(int row)> &keep)
{
    const int n = itemCount();
    std::vector<bool> kept(size_t(n), false);
    for (int r = 0; r < n; ++r)
        kept[size_t(r)] = keep(r);
    beginUpdate();
    auto &items = m_model->m_items;
    std::vector<ListRow> left;
    left.reserve(items.size());
    for (int r = 0; r < n; ++r) {
        if (kept[size_t(r)])
            left.push_back(std::move(items[size_t(r)]));
    }
    items.swap(left);
    if (items.empty()) {
        m_model->m_cells.clear();
        m_model->m_rowVectors.clear();
    }
    endUpdate();
}

int ListView::placeRow(ListRow item, int row)
{
    row = std::clamp(row, 0, itemCount());
    if (m_model->m_batch > 0) {
        m_model->m_items.insert(m_model->m_items.begin() + row, std::move(item));
        return row;
    }
    m_model->beginInsertRows(QModelIndex(), row, row);
    m_model->m_items.insert(m_model->m_items.begin() + row, std::move(item));
    m_model->endInsertRows();
    return row;
}

void ListView::removeItem(int row)
{
    if (row < 0 || row >= itemCount())
        return;
    if (m_model->m_batch > 0) {
        m_model->m_items.erase(m_model->m_items.begin() + row);
        return;
    }
    m_model->beginRemoveRows(QModelIndex(), row, row);
    m_model->m_items.erase(m_model->m_items.begin() + row);
    m_model->endRemoveRows();
}

void ListView::clearItems()
{
    if (m_model->m_batch > 0) {
        m_model->m_items.clear();
        m_model->m_cells.clear();
        m_model->m_rowVectors.clear();
        return;
    }
    m_model->beginResetModel();
    m_model->m_items.clear();
    m_model->m_cells.clear();
    m_model->m_rowVectors.clear();
    m_model->endResetModel();
}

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
    auto &items = m_model->m_items;
    if (m_model->m_batch == 0)
        m_model->beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    auto moving = std::move(items[from]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(moving));
    if (m_model->m_batch == 0) {
        m_model->endMoveRows();
        if (selected == from)
            selectRow(to);
    }
}

int ListView::itemCount() const
{
    return int(m_model->m_items.size());
}

ListItem &ListView::itemRef(int row)
{
    ListRow &r = m_model->m_items.at(size_t(row));
    if (!r.item)
        r.item = std::make_unique<ListItem>();
    return *r.item;
}

void ListView::emitRowChanged(int row)
{
    if (m_model->m_batch > 0 || columnCount() == 0)
        return;
    emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, columnCount() - 1));
}

QString ListView::text(int row, int column) const
{
    if (row < 0 || row >= itemCount())
        return QString();
    return m_model->cellText(rowAt(row), column);
}

QStringList ListView::texts(int row) const
{
    if (row < 0 || row >= itemCount())
        return QStringList();
    const ListRow &it = rowAt(row);
    if (!m_model->isTyped(it))
        return it.item ? it.item->texts : QStringList();
    QStringList shown;
    shown.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        shown.append(m_model->cellText(it, c));
    return shown;
}

void ListView::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= itemCount() || column < 0)
        return;
    const bool typed = m_model->isTyped(rowAt(row));
    QStringList &t = itemRef(row).texts;
    while (t.size() <= column)
        t.append(QString());
    // In a typed row a null text would mean "show the cell's value".
    t[column] = text.isNull() && typed ? QStringLiteral("") : text;
    emitRowChanged(row);
}

void ListView::setKeyField(int field, const QString &prefix)
{
    m_keyField = field;
    m_keyPrefix = prefix;
}

QString ListView::itemKey(int row) const
{
    if (row < 0 || row >= itemCount())
        return QString();
    const ListRow &it = rowAt(row);
    const QString key = it.item ? it.item->key : QString();
    if (!key.isNull() || m_keyField < 0 || m_keyField >= m_model->fieldCount(it))
        return key;
    return m_keyPrefix + m_model->cell(it, m_keyField).toString();
}

int ListView::findKey(const QString &key) const
{
    for (int r = 0; r < itemCount(); ++r) {
        if (itemKey(r).compare(key, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

QVariant ListView::itemTag(int row) const
{
    if (row < 0 || row >= itemCount())
        return QVariant();
    const ListItemLooks *looks = looksOf(rowAt(row));
    return looks ? looks->tag : QVariant();
}

void ListView::setItemTag(int row, const QVariant &tag)
{
    if (row >= 0 && row < itemCount())
        itemRef(row).ownLooks().tag = tag;
}

int ListView::cellField(const ListRow &row, const QString &key) const
{
    if (!m_model->isTyped(row))
        return -1;
    const int column = columnIndex(key);
    int field = column >= 0 ? m_model->m_columns[column].field : -1;
    if (column < 0) {
        const int hidden = hiddenColumnIndex(key);
        field = m_hiddenFields.value(hidden, -1);
    }
    return field >= 0 && field < m_model->fieldCount(row) ? field : -1;
}

void ListView::setValue(int row, const QString &key, const QVariant &value)
{
    if (row < 0 || row >= itemCount())
        return;
    const int place = valuePlace(rowAt(row), key);
    ListItem &it = itemRef(row);
    if (place >= 0)
        it.values[place].second = value;
    else
        it.values.append({key, value});
    // The sort column sorts by this value now: the row goes to its place.
    if (m_sorted && m_model->m_batch == 0 && m_sortColumn >= 0 && columnIndex(key) == m_sortColumn) {
        auto &items = m_model->m_items;
        ListRow moving = std::move(items[size_t(row)]);
        items.erase(items.begin() + row);
        const int to = m_model->sortedInsertPlace(moving, m_sortColumn, m_sortOrder);
        items.insert(items.begin() + row, std::move(moving));
        moveItem(row, to);
    }
}

void ListView::setValues(int row, const QHash<QString, QVariant> &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        setValue(row, it.key(), it.value());
}

QVariant ListView::value(int row, const QString &key) const
{
    if (row < 0 || row >= itemCount())
        return QVariant();
    const ListRow &it = rowAt(row);
    const int place = valuePlace(it, key);
    if (place >= 0)
        return it.item->values.at(place).second;
    const int field = cellField(it, key);
    return field >= 0 ? m_model->cell(it, field) : QVariant();
}

bool ListView::hasValue(int row, const QString &key) const
{
    if (row < 0 || row >= itemCount())
        return false;
    const ListRow &it = rowAt(row);
    return valuePlace(it, key) >= 0 || cellField(it, key) >= 0;
}

void ListView::setCellForeground(int row, int column, const QColor &color)
{
    if (row < 0 || row >= itemCount() || column < 0)
        return;
    QVector<QColor> &cells = itemRef(row).ownLooks().cellForeground;
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = color;
    emitRowChanged(row);
}

QColor ListView::cellForeground(int row, int column) const
{
    if (row < 0 || row >= itemCount())
        return QColor();
    const ListItemLooks *looks = looksOf(rowAt(row));
    if (!looks || column < 0 || column >= looks->cellForeground.size())
        return QColor();
    return looks->cellForeground.at(column);
}

void ListView::setItemBold(int row, bool bold)
{
    if (row < 0 || row >= itemCount())
        return;
    itemRef(row).ownLooks().bold = bold;
    emitRowChanged(row);
}

bool ListView::cellBold(int row, int column) const
{
    if (row < 0 || row >= itemCount())
        return false;
    const ListItemLooks *looks = looksOf(rowAt(row));
    return looks && looks->bold;
}

void ListView::setItemIcon(int row, const QIcon &icon)
{
    if (row < 0 || row >= itemCount())
        return;
    itemRef(row).ownLooks().icon = icon;
    emitRowChanged(row);
}

void ListView::beginUpdate()
{
    if (m_model->m_batch++ == 0)
        m_model->beginResetModel();
}

void ListView::endUpdate()
{
    if (m_model->m_batch == 0)
        return;
    if (--m_model->m_batch == 0) {
        if (m_sorted && m_sortColumn >= 0)
            m_model->sortRows(m_sortColumn, m_sortOrder);
        m_model->endResetModel();
    }
}

// Check boxes

void ListView::setCheckBoxes(bool on)
{
    if (m_model->m_checkBoxes == on)
        return;
    m_model->m_checkBoxes = on;
    if (itemCount() > 0 && columnCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(itemCount() - 1, 0));
}

bool ListView::checkBoxes() const
{
    return m_model->m_checkBoxes;
}

bool ListView::isChecked(int row) const
{
    return row >= 0 && row < itemCount() && rowAt(row).check == Qt::Checked;
}

void ListView::setChecked(int row, bool checked)
{
    if (row < 0 || row >= itemCount())
        return;
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (rowAt(row).check == state)
        return;
    m_model->m_items[size_t(row)].check = state;
    if (m_model->m_batch == 0 && columnCount() > 0) {
        const QModelIndex idx = m_model->index(row, 0);
        emit m_model->dataChanged(idx, idx, {Qt::CheckStateRole});
    }
}

// Selection

int ListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return -1;
}

void ListView::selectRow(int row)
{
    if (row < 0 || row >= itemCount() || columnCount() == 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex idx = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}

QString ListView::selectedKey() const
{
    return itemKey(selectedRow());
}

// Sorting

void ListView::setSorted(bool on)
{
    if (m_sorted == on)
        return;
    m_sorted = on;
    if (on)
        resort();
}

void ListView::setSortColumn(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    if (m_sorted)
        resort();
}

void ListView::resort()
{
    if (m_model->m_batch > 0 || itemCount() < 2)
        return;
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> perm = m_model->sortRows(m_sortColumn, m_sortOrder);
    // Selection and current item follow their rows to the new places.
    std::vector<int> newPlace(perm.size());
    for (int i = 0; i < int(perm.size()); ++i)
        newPlace[perm[i]] = i;
    const QModelIndexList before = m_model->persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(idx.row() < int(newPlace.size()) ? m_model->index(newPlace[idx.row()], idx.column())
                                                      : QModelIndex());
    m_model->changePersistentIndexList(before, after);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListView::sortByClickedColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    m_sorted = true;
    clearHeaderArrows();
    QString arrow;
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
        arrow = QStringLiteral("Ascending");
    } else if (m_sortOrder == Qt::DescendingOrder) {
        m_sortOrder = Qt::AscendingOrder;
        arrow = QStringLiteral("Ascending");
    } else {
        m_sortOrder = Qt::DescendingOrder;
        arrow = QStringLiteral("Descending");
    }
    resort();
    setHeaderArrow(column, arrow);
}

void ListView::setSortArrows(const QIcon &ascending, const QIcon &descending)
{
    m_model->m_ascending = ascending;
    m_model->m_descending = descending;
    emitHeaderChanged();
}

void ListView::setSortArrows(const ImageList &pictures)
{
    setSortArrows(pictures.icon(QStringLiteral("Ascending")), pictures.icon(QStringLiteral("Descending")));
}

void ListView::clearSortArrows()
{
    setSortArrows(QIcon(), QIcon());
}

bool ListView::hasSortArrows() const
{
    return !m_model->m_ascending.isNull() || !m_model->m_descending.isNull();
}

void ListView::setHeaderArrow(int column, const QString &arrowKey)
{
    if (column < 0 || column >= columnCount() || !hasSortArrows())
        return;
    m_model->m_columns[column].arrowKey = arrowKey;
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

void ListView::clearHeaderArrows()
{
    for (auto &col : m_model->m_columns)
        col.arrowKey.clear();
    emitHeaderChanged();
}

QString ListView::headerArrow(int column) const
{
    return column >= 0 && column < columnCount() ? m_model->m_columns[column].arrowKey : QString();
}

void ListView::emitHeaderChanged()
{
    if (columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

bool ListView::typedNumber(const QVariant &value, double &out)
{
    const int type = value.typeId();
    if (type == qMetaTypeId<Money>()) {
        out = value.value<Money>().toDouble();
        return true;
    }
    if (type == qMetaTypeId<Quantity>()) {
        out = value.value<Quantity>().toDouble();
        return true;
    }
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        out = value.toDouble();
        return true;
    default:
        return false;
    }
}
