// Kept apart from ReportData.cpp so that users of hand-built data need not
// link the database layer.
#include "RecordSet.h"
#include "ReportData.h"

namespace {
ReportData withColumns(const RecordSet &rs)
{
    QStringList columns;
    for (int c = 0; c < rs.fieldCount(); ++c)
        columns << rs.fieldName(c);
    return ReportData(columns);
}

QVariantList currentRow(const RecordSet &rs)
{
    QVariantList row;
    for (int c = 0; c < rs.fieldCount(); ++c)
        row << rs.value(c);
    return row;
}
} // namespace

ReportData ReportData::fromRecordSet(const RecordSet &rs)
{
    if (!rs.isValid())
        return ReportData();
    ReportData data = withColumns(rs);
    RecordSet cursor = rs; // shares the rows; the caller's position stays
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext())
        data.addRow(currentRow(cursor));
    return data;
}
