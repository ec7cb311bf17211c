#pragma once
#include "CellTable.h"
#include "RecordSet.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

class RecordSet;

// The rows a report prints: named columns and rows of values, held in memory.
// Built from a RecordSet, or by hand where no query is involved.
class ReportData
{
public:
    ReportData() = default;
    explicit ReportData(const QStringList &columns) : m_columns(columns) {}
    // The table's rows under these columns, shared with whoever filled it
    // (a list showing the same query).
    ReportData(const QStringList &columns, const CellTable &rows) : m_columns(columns), m_rows(rows) {}

    // Every visible row of the set, from its first row, whatever its cursor.
    static ReportData fromRecordSet(const RecordSet &rs);

    void addRow(const QVariantList &values); // missing values read as null
    ReportData &operator<<(const QVariantList &values)
    {
        addRow(values);
        return *this;
    }

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    int rowCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

private:
    QStringList m_columns;
    CellTable m_rows;
};
