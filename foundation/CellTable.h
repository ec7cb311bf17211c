#pragma once

#include <QSharedDataPointer>
#include <QVariant>
#include <QVector>

// Rows of typed values held in a few blocks instead of one variant and one
// string allocation per cell: texts go into one character block, whole and
// real numbers into the cell itself, any other value (money, quantities,
// dates, nulls) into a side list as it came. A value reads back as it was
// added, type and all. Copies share the blocks until one of them adds a row,
// so a list and a report can hold the same query's rows once.
class CellTable
{
public:
    CellTable();
    CellTable(const CellTable &other);
    CellTable &operator=(const CellTable &other);
    ~CellTable();

    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    int fieldCount(int row) const; // 0 outside the rows
    // Invalid outside the row's fields.
    QVariant value(int row, int field) const;

    // Rows may differ in width. Answers the new row's place.
    int addRow(const QVariant *values, int count);
    int addRow(const QVector<QVariant> &values) { return addRow(values.constData(), int(values.size())); }
    void clear();

private:
    struct Data;
    QSharedDataPointer<Data> d;
};
