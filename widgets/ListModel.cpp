/*
 * Keeps a list's rows in shown order in m_items, where each Row points at its cells either in the
 * shared CellTable (rows added as texts and bulk fills) or in m_rowVectors (typed rows added one
 * at a time), plus an optional Extra holding its key, own texts, own values and looks. A shown
 * cell is read through data → cellText, which picks an own text, a text row's cell, or a typed
 * field passed through the column's format. Sorting reads sortValue and hands it to ListSort, and
 * sortRows then moves the rows in place. Batches count their nesting in m_batch: while it is
 * nonzero, row changes emit no signals and new rows skip placement, and the outermost endUpdate
 * sorts once and resets the model. Cells are never removed one row at a time; they are cleared
 * only when no rows remain.
 */
#include "ListModel.h"

#include <QVarLengthArray>
#include <algorithm>

// Looks are made on first use, so a row that only carries a key or texts allocates no Looks.
ListModel::Looks &ListModel::Extra::ownLooks()
{
    if (!looks)
        looks = std::make_unique<Looks>();
    return *looks;
}

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent)
{}

ListModel::~ListModel() = default;

int ListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: an index with a valid parent has no rows.
    return parent.isValid() ? 0 : itemCount();
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// ---------------------------------------------------------------- cells

QVariant ListModel::cell(const Row &row, int field) const
{
    // A row added with no texts or an empty vector has no cells, and every field reads as invalid.
    if (row.cells < 0)
        return QVariant();
    // inTable selects the store. QVector::value gives an invalid QVariant for a field past the
    // row's vector.
    return row.inTable ? m_cells.value(row.cells, field) : m_rowVectors.at(row.cells).value(field);
}

int ListModel::cellCount(const Row &row) const
{
    if (row.cells < 0)
        return 0;
    return row.inTable ? m_cells.fieldCount(row.cells) : int(m_rowVectors.at(row.cells).size());
}

const ListModel::Looks *ListModel::looksOf(const Row &row)
{
    return row.extra ? row.extra->looks.get() : nullptr;
}

const QString *ListModel::ownText(const Row &row, int column)
{
    if (!row.extra)
        return nullptr;
    // The first entry for the column wins; setText keeps a single entry per column.
    for (const auto &t : row.extra->texts)
        if (t.first == column)
            return &t.second;
    return nullptr;
}

const QVariant *ListModel::ownValue(const Row &row, int field)
{
    if (!row.extra || field < 0)
        return nullptr;
    for (const auto &v : row.extra->values)
        if (v.first == field)
            return &v.second;
    return nullptr;
}

int ListModel::fieldOf(const Row &row, int column) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    // A row of texts shows its own text in each column. A typed row shows the column's field,
    // which addColumn sets to the column's own place and setColumnFormat can change.
    return row.texts ? column : m_columns[size_t(column)].field;
}

QString ListModel::cellText(const Row &row, int column) const
{
    // Order of precedence: a text set on the cell, then a text row's cell, then a typed field
    // through the column's format.
    if (const QString *own = ownText(row, column))
        return *own;
    if (row.texts)
        return cell(row, column).toString();
    // A row with neither cells nor an own text for the column, or a column out of range, shows an
    // empty string.
    if (!isTyped(row) || column < 0 || column >= columnCount())
        return QString();
    const ListColumn &col = m_columns[size_t(column)];
    const QVariant value = cell(row, col.field);
    // Example: a field holding 12.5 shows "12.5" without a format, or whatever the format returns,
    // such as "12.50".
    return col.format ? col.format(value) : value.toString();
}

QVariant ListModel::sortValue(const Row &row, int column) const
{
    // The value stored on a field wins. A typed row whose cell has no own text sorts by its typed
    // cell. Anything else sorts by the text it shows, so setText on a typed row makes that row
    // sort by the text.
    const int field = fieldOf(row, column);
    if (field < 0)
        return QVariant();
    if (const QVariant *own = ownValue(row, field))
        return *own;
    if (isTyped(row) && !ownText(row, column))
        return cell(row, field);
    return cellText(row, column);
}

// ---------------------------------------------------------------- the model's side

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= itemCount())
        return QVariant();
    const Row &row = rowAt(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, c);
    case Qt::ForegroundRole: {
        const Looks *looks = looksOf(row);
        // A colour applies only when one was set for this column and is valid; otherwise the
        // view's default is used.
        if (looks && c < looks->cellForeground.size() && looks->cellForeground.at(c).isValid())
            return looks->cellForeground.at(c);
        return QVariant();
    }
    case Qt::FontRole: {
        const Looks *looks = looksOf(row);
        return looks && looks->bold ? QVariant(m_boldFont) : QVariant();
    }
    case Qt::DecorationRole: {
        const Looks *looks = looksOf(row);
        return c == 0 && looks && !looks->icon.isNull() ? QVariant(looks->icon) : QVariant();
    }
    case Qt::CheckStateRole:
        // check is kept as a quint8 to keep Row small and is returned as an int check state.
        return c == 0 && m_checkBoxes ? QVariant(int(row.check)) : QVariant();
    case Qt::TextAlignmentRole:
        return c < columnCount() ? QVariant(int(m_columns[size_t(c)].alignment)) : QVariant();
    case Qt::UserRole:
        // Only a key given to the row is returned here, not the one itemKey builds from the key
        // field.
        return row.extra ? row.extra->key : QString();
    default:
        return QVariant();
    }
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= itemCount())
        return false;
    // Only column 0's check state is writable, and only while check boxes are on; every other edit
    // is refused.
    if (role == Qt::CheckStateRole && index.column() == 0 && m_checkBoxes) {
        m_items[size_t(index.row())].check = static_cast<Qt::CheckState>(value.toInt());
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    return false;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const ListColumn &col = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return col.caption;
    case Qt::DecorationRole:
        // Arrow keys are compared without case, and an arrow shows only when its icon was set.
        if (col.arrowKey.compare(QLatin1String("Ascending"), Qt::CaseInsensitive) == 0 && !m_ascending.isNull())
            return m_ascending;
        if (col.arrowKey.compare(QLatin1String("Descending"), Qt::CaseInsensitive) == 0 && !m_descending.isNull())
            return m_descending;
        return QVariant();
    case Qt::TextAlignmentRole:
        // The column's horizontal alignment is kept and the vertical part is always centred.
        return int((col.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    case Qt::UserRole:
        return col.key;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---------------------------------------------------------------- columns

int ListModel::addColumn(const QString &key, const QString &caption, Qt::Alignment alignment)
{
    const int c = columnCount();
    ListColumn col;
    col.key = key;
    col.caption = caption;
    // With no horizontal part the column aligns left; the vertical part is always centred.
    // Example: AlignRight gives AlignRight|AlignVCenter, and AlignTop alone gives
    // AlignLeft|AlignVCenter.
    col.alignment = (alignment & Qt::AlignHorizontal_Mask) ? (alignment | Qt::AlignVCenter)
                                                           : (Qt::AlignLeft | Qt::AlignVCenter);
    // A new column shows the field at its own place until setColumnFormat says otherwise.
    col.field = c;
    beginInsertColumns(QModelIndex(), c, c);
    m_columns.push_back(col);
    endInsertColumns();
    return c;
}

void ListModel::clearColumns()
{
    // Hidden columns are forgotten even when no shown columns exist.
    m_hiddenKeys.clear();
    m_hiddenFields.clear();
    if (m_columns.empty())
        return;
    beginRemoveColumns(QModelIndex(), 0, columnCount() - 1);
    m_columns.clear();
    endRemoveColumns();
}

int ListModel::columnIndex(const QString &key) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (m_columns[size_t(c)].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void ListModel::setColumnSortsByNumber(int column, bool on)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[size_t(column)].sortsByNumber = on;
    // The rows move again only when the changed column is the one being sorted by.
    if (m_sort.isOn() && m_sort.column() == column)
        resort();
}

void ListModel::setColumnFormat(int column, int field, const ListCellFormat &format)
{
    if (column < 0 || column >= columnCount())
        return;
    ListColumn &col = m_columns[size_t(column)];
    col.field = field;
    col.format = format;
    // Inside a batch no signal is sent, because endUpdate resets the whole model.
    if (m_batch == 0 && itemCount() > 0)
        emit dataChanged(index(0, column), index(itemCount() - 1, column), {Qt::DisplayRole});
}

void ListModel::showFields(const QVector<ListCellFormat> &formats)
{
    // A missing format becomes an empty function, so that column shows plain text. Every column is
    // also bound back to its own field.
    for (int c = 0; c < columnCount(); ++c)
        setColumnFormat(c, c, formats.value(c));
}

void ListModel::setHiddenColumns(const QStringList &keys, const QVector<int> &fields)
{
    m_hiddenKeys = keys;
    m_hiddenFields = fields;
}

int ListModel::hiddenColumnIndex(const QString &key) const
{
    for (int i = 0; i < m_hiddenKeys.size(); ++i) {
        if (m_hiddenKeys.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ListModel::fieldOfKey(const QString &key) const
{
    const int column = columnIndex(key);
    if (column >= 0)
        return m_columns[size_t(column)].field;
    // A key that is neither shown nor hidden gives index -1, and QVector::value then returns the
    // default -1.
    return m_hiddenFields.value(hiddenColumnIndex(key), -1);
}

// ---------------------------------------------------------------- header

void ListModel::setSortArrows(const QIcon &ascending, const QIcon &descending)
{
    m_ascending = ascending;
    m_descending = descending;
    emitHeaderChanged();
}

bool ListModel::hasSortArrows() const
{
    return !m_ascending.isNull() || !m_descending.isNull();
}

void ListModel::setHeaderArrow(int column, const QString &arrowKey)
{
    // Without arrow icons the key is not stored, so no arrow can appear later.
    if (column < 0 || column >= columnCount() || !hasSortArrows())
        return;
    m_columns[size_t(column)].arrowKey = arrowKey;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListModel::clearHeaderArrows()
{
    for (auto &col : m_columns)
        col.arrowKey.clear();
    emitHeaderChanged();
}

QString ListModel::headerArrow(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].arrowKey : QString();
}

void ListModel::emitHeaderChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---------------------------------------------------------------- rows

int ListModel::addItem(const QStringList &texts, const QString &key)
{
    Row row;
    row.texts = true;
    // An empty text list stores no cells; the row then shows only texts set on it later.
    if (!texts.isEmpty()) {
        // Up to 16 texts stay on the stack before moving into the shared cell table.
        QVarLengthArray<QVariant, 16> cells;
        for (const QString &t : texts)
            cells.append(QVariant(t));
        row.cells = m_cells.addRow(cells.constData(), int(cells.size()));
        row.inTable = true;
    }
    // Only a null key leaves the row without an Extra; an empty but non-null key still allocates
    // one.
    if (!key.isNull()) {
        row.extra = std::make_unique<Extra>();
        row.extra->key = key;
    }
    return addPlaced(std::move(row));
}

ListModel::Row ListModel::typedRow(const QVector<QVariant> &cells, const QString &key)
{
    Row row;
    if (!cells.isEmpty()) {
        // The row refers to its vector by position in m_rowVectors, which only grows until the
        // rows are cleared.
        row.cells = int(m_rowVectors.size());
        m_rowVectors.append(cells);
    }
    if (!key.isNull()) {
        row.extra = std::make_unique<Extra>();
        row.extra->key = key;
    }
    return row;
}

int ListModel::addRow(const QVector<QVariant> &cells, const QString &key)
{
    return addPlaced(typedRow(cells, key));
}

int ListModel::insertRow(int row, const QVector<QVariant> &cells, const QString &key)
{
    return placeRow(typedRow(cells, key), row);
}

void ListModel::addRows(const CellTable &table)
{
    const int n = table.rowCount();
    if (n == 0)
        return;
    // One batch for the whole table: a single model reset, and one sort at its end while sorting
    // is on.
    beginUpdate();
    int first = 0;
    // With no cells yet, the table itself becomes the store and its row r is the list's cell row
    // r.
    if (m_cells.isEmpty()) {
        m_cells = table;
    } else {
        first = -1;
        QVector<QVariant> cells;
        for (int r = 0; r < n; ++r) {
            cells.resize(table.fieldCount(r));
            for (int f = 0; f < cells.size(); ++f)
                cells[f] = table.value(r, f);
            // Rows with no fields are appended too, so the indices stay consecutive from first and
            // first + r refers to the right copy.
            const int at = m_cells.addRow(cells);
            if (first < 0)
                first = at;
        }
    }
    m_items.reserve(m_items.size() + size_t(n));
    for (int r = 0; r < n; ++r) {
        Row row;
        // A table row with no fields becomes a row without cells. Rows added here carry no key and
        // are typed rows.
        if (table.fieldCount(r) > 0) {
            row.cells = first + r;
            row.inTable = true;
        }
        m_items.push_back(std::move(row));
    }
    endUpdate();
}

int ListModel::addPlaced(Row row)
{
    int at = itemCount();
    // Outside a batch a sorted list inserts the row at the place ListSort finds among the current
    // rows. Inside a batch it is appended and endUpdate sorts.
    if (m_sort.isOn() && m_batch == 0) {
        const int column = m_sort.column();
        const bool byNumber = column >= 0 && column < columnCount() && m_columns[size_t(column)].sortsByNumber;
        at = m_sort.placeOf(
            sortValue(row, column), itemCount(), [&](int r) { return sortValue(rowAt(r), column); }, byNumber);
    }
    return placeRow(std::move(row), at);
}

int ListModel::placeRow(Row row, int at)
{
    // Out-of-range places are clamped. Example: insertRow(-5, …) inserts at 0, and a place past
    // the end appends.
    at = std::clamp(at, 0, itemCount());
    if (m_batch > 0) {
        m_items.insert(m_items.begin() + at, std::move(row));
        return at;
    }
    beginInsertRows(QModelIndex(), at, at);
    m_items.insert(m_items.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

void ListModel::setKeyField(int field, const QString &prefix)
{
    m_keyField = field;
    m_keyPrefix = prefix;
}

void ListModel::keepRows(const std::function<bool(int row)> &keep)
{
    const int n = itemCount();
    std::vector<bool> kept(size_t(n), false);
    // keep is asked about every row before any row moves, so the callback always sees the original
    // row numbers.
    for (int r = 0; r < n; ++r)
        kept[size_t(r)] = keep(r);
    beginUpdate();
    std::vector<Row> left;
    left.reserve(m_items.size());
    for (int r = 0; r < n; ++r) {
        if (kept[size_t(r)])
            left.push_back(std::move(m_items[size_t(r)]));
    }
    m_items.swap(left);
    // Cells of removed rows stay in the stores while any row is left; both stores are emptied once
    // none remain.
    if (m_items.empty()) {
        m_cells.clear();
        m_rowVectors.clear();
    }
    endUpdate();
}

void ListModel::removeItem(int row)
{
    if (!inRange(row))
        return;
    // Inside a batch no signals are sent; the outer reset covers the change.
    if (m_batch > 0) {
        m_items.erase(m_items.begin() + row);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void ListModel::clearItems()
{
    // Inside a batch the outer beginUpdate has already started the reset.
    if (m_batch == 0)
        beginResetModel();
    m_items.clear();
    m_cells.clear();
    m_rowVectors.clear();
    if (m_batch == 0)
        endResetModel();
}

void ListModel::moveItem(int from, int to)
{
    const int n = itemCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    if (m_batch == 0)
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    Row moving = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(moving));
    if (m_batch == 0)
        endMoveRows();
}

ListModel::Extra &ListModel::extraOf(int row)
{
    Row &r = m_items[size_t(row)];
    if (!r.extra)
        r.extra = std::make_unique<Extra>();
    return *r.extra;
}

void ListModel::emitRowChanged(int row)
{
    // Inside a batch, or with no columns to name a range, no signal is sent.
    if (m_batch > 0 || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------- texts and keys

QString ListModel::text(int row, int column) const
{
    return inRange(row) ? cellText(rowAt(row), column) : QString();
}

QStringList ListModel::texts(int row) const
{
    if (!inRange(row))
        return QStringList();
    const Row &r = rowAt(row);
    // A typed row shows its columns; any other row has the texts it was given.
    int count = isTyped(r) ? columnCount() : cellCount(r);
    // A row of texts grows to its highest own text. Example: two texts plus an own text in column
    // 4 gives five texts. A typed row always gives exactly columnCount texts.
    if (!isTyped(r) && r.extra) {
        for (const auto &t : r.extra->texts)
            count = std::max(count, t.first + 1);
    }
    QStringList shown;
    shown.reserve(count);
    for (int c = 0; c < count; ++c)
        shown.append(cellText(r, c));
    return shown;
}

void ListModel::setText(int row, int column, const QString &text)
{
    if (!inRange(row) || column < 0)
        return;
    // In a typed row a null text would read as "show the field".
    const QString own = text.isNull() && isTyped(rowAt(row)) ? QStringLiteral("") : text;
    auto &texts = extraOf(row).texts;
    auto found = std::find_if(texts.begin(), texts.end(), [&](const auto &t) { return t.first == column; });
    if (found != texts.end())
        found->second = own;
    else
        texts.append({column, own});
    // The row keeps its place even while sorted by this column; only setValue and the sorting
    // calls move rows.
    emitRowChanged(row);
}

QString ListModel::itemKey(int row) const
{
    if (!inRange(row))
        return QString();
    const Row &r = rowAt(row);
    const QString key = r.extra ? r.extra->key : QString();
    // A key given to the row wins, even an empty one. Otherwise a typed row whose cells reach the
    // key field is keyed by prefix + field text. Example: prefix "P" and a field holding 42 give
    // "P42".
    if (!key.isNull() || !isTyped(r) || m_keyField < 0 || m_keyField >= cellCount(r))
        return key;
    return m_keyPrefix + cell(r, m_keyField).toString();
}

int ListModel::findKey(const QString &key) const
{
    for (int r = 0; r < itemCount(); ++r) {
        // Keys are built for each row as it is tested, and the first match without case wins.
        if (itemKey(r).compare(key, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

QVariant ListModel::itemTag(int row) const
{
    const Looks *looks = inRange(row) ? looksOf(rowAt(row)) : nullptr;
    return looks ? looks->tag : QVariant();
}

void ListModel::setItemTag(int row, const QVariant &tag)
{
    // Setting a tag allocates both the Extra and its Looks.
    if (inRange(row))
        extraOf(row).ownLooks().tag = tag;
}

// ---------------------------------------------------------------- values

QVariant ListModel::value(int row, int field) const
{
    if (!inRange(row) || field < 0)
        return QVariant();
    const Row &r = rowAt(row);
    // A value set on the row wins. A row of texts has no typed fields, so it has nothing else to
    // give.
    if (const QVariant *own = ownValue(r, field))
        return *own;
    return isTyped(r) ? cell(r, field) : QVariant();
}

QVariant ListModel::columnValue(int row, int column) const
{
    // For a row of texts the field is the column index, so only values set on that field are
    // found.
    return inRange(row) ? value(row, fieldOf(rowAt(row), column)) : QVariant();
}

bool ListModel::hasValue(int row, int field) const
{
    if (!inRange(row) || field < 0)
        return false;
    const Row &r = rowAt(row);
    // A typed cell counts when the field is within the row's cells, even if the value stored there
    // is invalid.
    return ownValue(r, field) || (isTyped(r) && field < cellCount(r));
}

void ListModel::setValue(int row, int field, const QVariant &value)
{
    if (!inRange(row) || field < 0)
        return;
    // One entry per field: a second setValue on the same field replaces the first.
    auto &values = extraOf(row).values;
    auto found = std::find_if(values.begin(), values.end(), [&](const auto &v) { return v.first == field; });
    if (found != values.end())
        found->second = value;
    else
        values.append({field, value});
    // The sort column sorts by this value now: the row goes to its place.
    const int column = m_sort.column();
    // With no sort column, fieldOf returns -1 and never matches a field here, so the row stays
    // put. A match also guarantees the column is in range for m_columns.
    if (m_sort.isOn() && m_batch == 0 && fieldOf(rowAt(row), column) == field) {
        // The row is taken out so placeOf searches the other n-1 rows, then put back and moved
        // with moveItem so views get a move signal. The place found among the other rows is its
        // final index; if it equals row, nothing moves.
        Row moving = std::move(m_items[size_t(row)]);
        m_items.erase(m_items.begin() + row);
        const bool byNumber = m_columns[size_t(column)].sortsByNumber;
        const int to = m_sort.placeOf(
            sortValue(moving, column), itemCount(), [&](int r) { return sortValue(rowAt(r), column); }, byNumber);
        m_items.insert(m_items.begin() + row, std::move(moving));
        moveItem(row, to);
    }
}

// ---------------------------------------------------------------- looks and checks

void ListModel::setCellForeground(int row, int column, const QColor &color)
{
    if (!inRange(row) || column < 0)
        return;
    QVector<QColor> &cells = extraOf(row).ownLooks().cellForeground;
    // New entries are invalid colours, which data treats as the default colour.
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = color;
    emitRowChanged(row);
}

QColor ListModel::cellForeground(int row, int column) const
{
    const Looks *looks = inRange(row) ? looksOf(rowAt(row)) : nullptr;
    if (!looks || column < 0 || column >= looks->cellForeground.size())
        return QColor();
    return looks->cellForeground.at(column);
}

void ListModel::setItemBold(int row, bool bold)
{
    if (!inRange(row))
        return;
    extraOf(row).ownLooks().bold = bold;
    emitRowChanged(row);
}

bool ListModel::cellBold(int row, int) const
{
    // Bold applies to the whole row; the column argument is ignored.
    const Looks *looks = inRange(row) ? looksOf(rowAt(row)) : nullptr;
    return looks && looks->bold;
}

void ListModel::setItemIcon(int row, const QIcon &icon)
{
    if (!inRange(row))
        return;
    extraOf(row).ownLooks().icon = icon;
    emitRowChanged(row);
}

void ListModel::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    // Only column 0 shows a check box, so only that column is refreshed.
    if (itemCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(itemCount() - 1, 0));
}

bool ListModel::isChecked(int row) const
{
    return inRange(row) && rowAt(row).check == Qt::Checked;
}

void ListModel::setChecked(int row, bool checked)
{
    if (!inRange(row))
        return;
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    // An unchanged state sends no signal.
    if (rowAt(row).check == state)
        return;
    m_items[size_t(row)].check = state;
    if (m_batch == 0 && columnCount() > 0) {
        const QModelIndex idx = index(row, 0);
        emit dataChanged(idx, idx, {Qt::CheckStateRole});
    }
}

// ---------------------------------------------------------------- batches and sorting

void ListModel::beginUpdate()
{
    // Only the outermost begin resets; nested calls just count.
    if (m_batch++ == 0)
        beginResetModel();
}

void ListModel::endUpdate()
{
    // An endUpdate without a matching begin is ignored, so the count never goes below zero.
    if (m_batch == 0)
        return;
    if (--m_batch == 0) {
        // The rows are sorted before endResetModel, so views read them already in their new order.
        if (m_sort.isOn() && m_sort.column() >= 0)
            sortRows();
        endResetModel();
    }
}

void ListModel::setSorted(bool on)
{
    if (m_sort.isOn() == on)
        return;
    m_sort.setOn(on);
    // Turning sorting off keeps the current order.
    if (on)
        resort();
}

void ListModel::setSortColumn(int column, Qt::SortOrder order)
{
    m_sort.setColumn(column, order);
    if (m_sort.isOn())
        resort();
}

void ListModel::sortBy(int column, Qt::SortOrder order)
{
    m_sort.setOn(true);
    m_sort.setColumn(column, order);
    resort();
}

std::vector<int> ListModel::sortRows()
{
    const int column = m_sort.column();
    const bool byNumber = column >= 0 && column < columnCount() && m_columns[size_t(column)].sortsByNumber;
    // perm[i] is the old place of the row that goes to new place i.
    const std::vector<int> perm = m_sort.sorted(
        itemCount(), [&](int r) { return sortValue(rowAt(r), column); }, byNumber);
    // Rows to their new places in place, cycle by cycle: a second array of
    // rows would be a large allocation on every sort.
    std::vector<int> from = perm;
    const int n = itemCount();
    // Each cycle of the permutation is rotated through a single held row, and -1 marks places
    // already filled. Example: perm {2,0,1} at i=0 holds old 0, fills place 0 from 2 and place 2
    // from 1, then puts old 0 at place 1, giving {old2, old0, old1}.
    for (int i = 0; i < n; ++i) {
        if (from[size_t(i)] < 0 || from[size_t(i)] == i)
            continue;
        Row held = std::move(m_items[size_t(i)]);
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

void ListModel::resort()
{
    // In a batch, endUpdate sorts. With fewer than two rows nothing can move, and no layout
    // signals are sent.
    if (m_batch > 0 || itemCount() < 2)
        return;
    // Announced before the rows move, so views can record their persistent indexes first.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> perm = sortRows();
    // Selection and current row follow their rows to the new places.
    std::vector<int> newPlace(perm.size());
    // perm is inverted into each old place's new place. Example: perm {2,0,1} gives newPlace
    // {1,2,0}.
    for (int i = 0; i < int(perm.size()); ++i)
        newPlace[size_t(perm[size_t(i)])] = i;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(idx.row() < int(newPlace.size()) ? index(newPlace[size_t(idx.row())], idx.column())
                                                      : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
