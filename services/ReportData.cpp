/*
 * Holds named columns over a CellTable and resolves values by column position or case-insensitive
 * name.
 */
#include "ReportData.h"

#include <algorithm>

void ReportData::addRow(const QVariantList &values)
{
    // A value past the columns is dropped; a missing one reads as null.
    m_rows.addRow(values.constData(), int(std::min(values.size(), m_columns.size())));
}

int ReportData::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // The first column whose name matches, ignoring case, wins.
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportData::value(int row, int column) const
{
    // An unknown column, including -1 from a failed name lookup, gives an invalid QVariant; the
    // row goes to CellTable unchecked.
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows.value(row, column);
}

QVariant ReportData::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}
