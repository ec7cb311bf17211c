#pragma once

#include <QVariant>
#include <Qt>
#include <functional>
#include <vector>

// How a list orders its rows: by one column, up or down; empty cells first,
// then numbers (money, quantities, dates) by their value, then texts in
// pinyin order. Rows alike in that column keep the order they had.
class ListSort
{
public:
    // The value of the sort column in the row at a place.
    using ValueAt = std::function<QVariant(int row)>;

    // The number a typed cell holds (money, quantity, a whole or real
    // number), for sorting and export alike; false for any other value.
    static bool typedNumber(const QVariant &value, double &out);

    // Sorted: rows added outside a batch go to their place, and a batch is
    // sorted when it ends.
    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }
    int column() const { return m_column; }
    Qt::SortOrder order() const { return m_order; }
    void setColumn(int column, Qt::SortOrder order);

    // The old place of each new place of count rows. byNumber: the column
    // holds numbers with units ("12小时") and sorts by the number.
    std::vector<int> sorted(int count, const ValueAt &valueAt, bool byNumber) const;
    // Where a row of value goes among count sorted rows: after every row
    // that does not come later, so rows alike keep their order of arrival.
    int placeOf(const QVariant &value, int count, const ValueAt &valueAt, bool byNumber) const;

private:
    bool m_on = false;
    int m_column = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
