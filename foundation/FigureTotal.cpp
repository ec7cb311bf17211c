/*
 * Reports a total's first damaged figure, by row and field, as a Failure or as marked text;
 * undamaged totals give neither.
 */
#include "FigureTotal.h"

std::optional<Failure> FigureTotal::failure() const
{
    if (!m_damaged)
        return std::nullopt;
    return Failure::damagedFigure(m_row, m_field);
}

QString FigureTotal::damagedText() const
{
    if (!m_damaged)
        return QString();
    return StoredFigure::mark() + QStringLiteral("（") + m_row + QStringLiteral("的“") + m_field
        + QStringLiteral("”）");
}
