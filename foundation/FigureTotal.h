#pragma once

#include "Failure.h"
#include "Money.h"
#include "StoredFigure.h"

#include <QString>
#include <QVariant>
#include <optional>

// A total of stored figures as a report or a reconciliation makes it: each
// figure read by StoredFigure::read. The first one stored as no number is
// named by its row and field, and the total is then no money to show, print
// or record: it says which row to mend instead.
class FigureTotal
{
public:
    // Adds the figure and answers it; `row` (a callable giving the row's name,
    // "消费单 X") is asked only for a damaged one.
    template<typename Row>
    StoredFigure add(const QVariant &stored, Row row, const char *field)
    {
        StoredFigure f = StoredFigure::read(stored);
        if (f.damaged) {
            if (!m_damaged) {
                m_damaged = true;
                m_row = row();
                m_field = QString::fromUtf8(field);
            }
        } else {
            m_total += f.value;
        }
        return f;
    }
    // A figure already read (a list's own Money).
    void add(Money figure) { m_total += figure; }
    // Several totals over the same rows share one verdict.
    void takeDamage(const FigureTotal &other)
    {
        if (!m_damaged && other.m_damaged) {
            m_damaged = true;
            m_row = other.m_row;
            m_field = other.m_field;
        }
    }

    bool damaged() const { return m_damaged; }
    Money value() const { return m_total; } // of the figures that read
    // The refusal of what would record or print the total.
    std::optional<Failure> failure() const;
    // The total by `shown`, or the mark with the row and field to mend.
    template<typename Shown>
    QString text(Shown shown) const
    {
        return m_damaged ? damagedText() : shown(m_total);
    }
    // "数据已损坏（消费单 X的“结算金额”）"; empty when nothing is damaged.
    QString damagedText() const;

private:
    Money m_total;
    bool m_damaged = false;
    QString m_row;
    QString m_field;
};
