/*
 * Orders list rows by one column. cellOrder turns each cell into a rank (empty, number, text) plus
 * a number or a text. sorted() ranks every row once, builds collator sort keys for the text rows
 * and stable-sorts a permutation of row indexes. placeOf binary-searches an already sorted list
 * for the place of one new value. Both use the same rank-then-value comparison and read the
 * direction set by setColumn, so placeOf gives a right place only among rows sorted with the same
 * order and byNumber.
 */
#include "ListSort.h"

#include "Money.h"
#include "Quantity.h"
#include "TextOrder.h"
#include "Utils.h"

#include <QCollator>
#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace {

// Where a cell comes in an order: empty first, then numbers by their value,
// then texts by the collator.
struct CellOrder
{
    // 0 for an empty cell, 1 for anything compared by number, 2 for a non-empty text; rank is
    // compared before number or text.
    int rank = 0;
    double number = 0;
    QString text;
};

CellOrder cellOrder(const QVariant &value, bool byNumber)
{
    CellOrder o;
    // An invalid or null value is empty: rank 0 normally, but under byNumber it is rank 1 with
    // number 0, so it sorts among the numbers as zero.
    if (!value.isValid() || value.isNull()) {
        if (byNumber)
            o.rank = 1; // reads 0, as an empty text did
        return o;
    }
    // Money, quantities and built-in numeric types are handled first; typedNumber fills o.number.
    if (ListSort::typedNumber(value, o.number)) {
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
        // Date-times compare by milliseconds since the epoch and dates by Julian day; both land in
        // rank 1 with the plain numbers.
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
    // Under byNumber every remaining value becomes rank 1 with the number Utils::val reads from
    // its text, and the text is dropped so no sort key is built for it.
    if (byNumber) {
        o.rank = 1;
        o.number = Utils::val(o.text);
        o.text.clear();
    } else if (!o.text.isEmpty()) {
        // Without byNumber an empty text stays rank 0, together with the null cells.
        o.rank = 2;
    }
    return o;
}

} // namespace

bool ListSort::typedNumber(const QVariant &value, double &out)
{
    const int type = value.typeId();
    // Money and Quantity have metatype ids known only at run time, so they are tested before the
    // switch on built-in ids.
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

void ListSort::setColumn(int column, Qt::SortOrder order)
{
    m_column = column;
    m_order = order;
}

std::vector<int> ListSort::sorted(int count, const ValueAt &valueAt, bool byNumber) const
{
    // A negative count gives an empty permutation; perm[i] starts as i and ends as the old row
    // shown at new place i.
    std::vector<int> perm(size_t(std::max(count, 0)));
    std::iota(perm.begin(), perm.end(), 0);
    // Zero or one row needs no sorting, and valueAt is never called.
    if (count < 2)
        return perm;
    const bool ascending = m_order == Qt::AscendingOrder;
    std::vector<CellOrder> orders;
    orders.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        orders.push_back(cellOrder(valueAt(i), byNumber));
    // Sort keys once per text: comparing keys is much cheaper than collating texts.
    QCollator &collator = TextOrder::collator();
    std::vector<QCollatorSortKey> keys;
    // keyOf maps a row to its index in keys, or -1 for rows of rank 0 or 1, for which the
    // comparator never reads a key.
    std::vector<int> keyOf(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        if (orders[size_t(i)].rank == 2) {
            keyOf[size_t(i)] = int(keys.size());
            keys.push_back(collator.sortKey(orders[size_t(i)].text));
        }
    }
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const CellOrder &x = orders[size_t(a)];
        const CellOrder &y = orders[size_t(b)];
        // Rank decides first, and ties compare number or collator key. Descending flips the whole
        // result, so texts come first and empty cells last; stable_sort keeps tied rows in their
        // old order.
        int cmp = (x.rank > y.rank) - (x.rank < y.rank);
        if (cmp == 0 && x.rank == 1)
            cmp = (x.number > y.number) - (x.number < y.number);
        else if (cmp == 0 && x.rank == 2)
            cmp = keys[size_t(keyOf[size_t(a)])].compare(keys[size_t(keyOf[size_t(b)])]);
        return ascending ? cmp < 0 : cmp > 0;
    });
    return perm;
}

int ListSort::placeOf(const QVariant &value, int count, const ValueAt &valueAt, bool byNumber) const
{
    QCollator &collator = TextOrder::collator();
    const CellOrder here = cellOrder(value, byNumber);
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        // Each probed row is read through valueAt and its text collated directly, since no sort
        // keys are built here.
        const int mid = (lo + hi) / 2;
        const CellOrder there = cellOrder(valueAt(mid), byNumber);
        int cmp = (there.rank > here.rank) - (there.rank < here.rank);
        if (cmp == 0 && here.rank == 1)
            cmp = (there.number > here.number) - (there.number < here.number);
        else if (cmp == 0 && here.rank == 2)
            cmp = collator.compare(there.text, here.text);
        // A row equal to value counts as before it, so lo ends past all equals; for example,
        // ascending numbers 1,3,3,5 and value 3 give place 3.
        const bool before = m_order == Qt::AscendingOrder ? cmp <= 0 : cmp >= 0;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
