#pragma once

#include "DbValues.h"
#include "Money.h"
#include "StoredFigure.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

// Rows of a query held in memory: the row count is known at once, the cursor
// moves freely, and a filter narrows the visible rows.
class RecordSet
{
public:
    RecordSet() = default;

    bool isValid() const { return m_data != nullptr; } // false: the query failed
    int recordCount() const { return m_visible.size(); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    bool eof() const { return m_pos >= m_visible.size(); }
    bool bof() const { return m_pos < 0; }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = m_visible.size() - 1; }
    void moveNext()
    {
        if (m_pos < m_visible.size())
            ++m_pos;
    }
    void movePrevious()
    {
        if (m_pos >= 0)
            --m_pos;
    }
    int position() const { return m_pos; }

    int fieldCount() const;
    QString fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Values of the current row.
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const;
    QString text(const QString &name) const; // GetFieldValue of the field
    QString text(int column) const;
    // A figure as every stored figure is read (StoredFigure::read): null
    // reads 0, one stored as no number is damaged, never a number made of
    // its text.
    StoredFigure figure(const QString &name) const;
    qint64 integer(const QString &name) const; // null or junk reads 0
    double number(const QString &name) const;
    QDateTime dateTime(const QString &name) const; // invalid when null

    // Narrows the visible rows; the cursor goes to the first of them.
    void setFilter(const std::function<bool(const RecordSet &)> &keep);

    // Raw access for list fillers.
    QVariant valueAt(int row, int column) const;
    // The current row's values, shared with the record set (not copied).
    QVector<QVariant> currentValues() const;

private:
    friend class RecordSetBuilder;
    struct Data
    {
        QStringList names;
        QVector<FieldKind> kinds;
        QVector<QVector<QVariant>> rows;
        QHash<QString, int> byName; // case-folded name -> column, filled on first look-up
    };
    std::shared_ptr<Data> m_data;
    QVector<int> m_visible; // indices into m_data->rows
    int m_pos = 0;
    const QVector<QVariant> *currentRow() const;
};

// Makes a record set from rows already read (the query runner).
class RecordSetBuilder
{
public:
    static RecordSet make(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows);
};
