/*
 * Holds a query result in memory as shared data (names, kinds, rows), plus a list of visible row
 * indices and a cursor into that list. RecordSetBuilder fills a set with every row visible. The
 * readers convert a cell of the current visible row by name or column number. setFilter rebuilds
 * the visible list without touching the rows.
 */
#include "RecordSet.h"

#include <cmath>

RecordSet RecordSetBuilder::make(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows)
{
    RecordSet rs;
    rs.m_data = std::make_shared<RecordSet::Data>();
    rs.m_data->names = std::move(names);
    rs.m_data->kinds = std::move(kinds);
    rs.m_data->rows = std::move(rows);
    // Every row starts visible, in stored order.
    rs.m_visible.reserve(rs.m_data->rows.size());
    for (int i = 0; i < rs.m_data->rows.size(); ++i)
        rs.m_visible.append(i);
    rs.m_pos = 0;
    return rs;
}

int RecordSet::fieldCount() const
{
    return m_data ? m_data->names.size() : 0;
}

QString RecordSet::fieldName(int column) const
{
    if (!m_data || column < 0 || column >= m_data->names.size())
        return QString();
    return m_data->names.at(column);
}

FieldKind RecordSet::fieldKind(int column) const
{
    if (!m_data || column < 0 || column >= m_data->kinds.size())
        return FieldKind::Unknown;
    return m_data->kinds.at(column);
}

int RecordSet::fieldIndex(const QString &name) const
{
    if (!m_data)
        return -1;
    // Names are resolved once per record set: a list filler asks for the
    // same few fields on every row.
    if (m_data->byName.isEmpty() && !m_data->names.isEmpty()) {
        // Each name as the query spells it and case-folded; the first of
        // equal names wins.
        for (int i = int(m_data->names.size()) - 1; i >= 0; --i) {
            // Walking backwards lets the lowest index overwrite later duplicates, because insert
            // replaces. Example: for names "ID","id" the folded key "id" ends at 0, while the
            // exact key "id" stays at 1.
            m_data->byName.insert(m_data->names.at(i).toCaseFolded(), i);
            m_data->byName.insert(m_data->names.at(i), i);
        }
    }
    // The exact spelling is looked up first, then the case-folded one, so a name matching one
    // column exactly finds that column even when another column differs from it only in case.
    const auto it = m_data->byName.constFind(name);
    if (it != m_data->byName.constEnd())
        return it.value();
    return m_data->byName.value(name.toCaseFolded(), -1);
}

const QVector<QVariant> *RecordSet::currentRow() const
{
    // Null when the cursor is outside the visible rows, as after moving past the end or on a set
    // filtered down to nothing.
    if (!m_data || m_pos < 0 || m_pos >= m_visible.size())
        return nullptr;
    return &m_data->rows.at(m_visible.at(m_pos));
}

QVariant RecordSet::value(int column) const
{
    const QVector<QVariant> *row = currentRow();
    if (!row || column < 0 || column >= row->size())
        return QVariant();
    return row->at(column);
}

QVariant RecordSet::value(const QString &name) const
{
    const int column = fieldIndex(name);
    // The warning is given only for a set with data; the empty value then comes from value(-1).
    if (column < 0 && m_data)
        qWarning("RecordSet: no field %s", qPrintable(name));
    return value(column);
}

bool RecordSet::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString RecordSet::text(int column) const
{
    // Read in place: list fillers call this for every cell.
    const QVector<QVariant> *row = currentRow();
    // A missing row or column still goes through GetFieldValue with an invalid variant, so an
    // absent cell reads the way that function reads a missing value.
    if (!row || column < 0 || column >= row->size())
        return DbValues::GetFieldValue(QVariant(), fieldKind(column));
    return DbValues::GetFieldValue(row->at(column), m_data->kinds.value(column, FieldKind::Unknown));
}

QString RecordSet::text(const QString &name) const
{
    return text(fieldIndex(name));
}

StoredFigure RecordSet::figure(const QString &name) const
{
    return StoredFigure::read(value(name));
}

qint64 RecordSet::integer(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return 0;
    // Integer types are taken exactly. Other values go through their leading number, limited to
    // below 2^63 (about 9.22e18) so the cast cannot overflow. Example: 2.5 gives 2 and 3.5 gives
    // 4.
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
        return v.toLongLong();
    const double d = leadingNumberOf(v);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return 0;
    return qint64(std::nearbyint(d)); // halves to even
}

double RecordSet::number(const QString &name) const
{
    return leadingNumberOf(value(name));
}

QDateTime RecordSet::dateTime(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    // Any other value is parsed from its text.
    return fromDbText(v.toString());
}

void RecordSet::setFilter(const std::function<bool(const RecordSet &)> &keep)
{
    if (!m_data)
        return;
    // The probe shares the data and has every row visible, so keep reads each row through the
    // normal readers whatever the current filter is; a new filter therefore replaces the old one
    // rather than narrowing it.
    RecordSet probe;
    probe.m_data = m_data;
    probe.m_visible.reserve(m_data->rows.size());
    for (int i = 0; i < m_data->rows.size(); ++i)
        probe.m_visible.append(i);
    QVector<int> visible;
    for (int i = 0; i < m_data->rows.size(); ++i) {
        probe.m_pos = i;
        if (keep(probe))
            visible.append(i);
    }
    m_visible = visible;
    // The cursor goes back to the first kept row.
    m_pos = 0;
}

QVector<QVariant> RecordSet::currentValues() const
{
    const QVector<QVariant> *row = currentRow();
    return row ? *row : QVector<QVariant>();
}

QVariant RecordSet::valueAt(int row, int column) const
{
    // row counts visible rows, so after a filter index 0 is the first kept row.
    if (!m_data || row < 0 || row >= m_visible.size())
        return QVariant();
    const QVector<QVariant> &r = m_data->rows.at(m_visible.at(row));
    if (column < 0 || column >= r.size())
        return QVariant();
    return r.at(column);
}
