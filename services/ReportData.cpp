#include "ReportData.h"

void ReportData::addRow(const QVariantList &values)
{
    QVariantList row = values;
    while (row.size() < m_columns.size())
        row.append(QVariant());
    row = row.mid(0, m_columns.size());
    m_rows.append(row);
}

int ReportData::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportData::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows[row][column];
}

QVariant ReportData::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}
