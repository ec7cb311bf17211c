#pragma once

#include "ListModel.h"
#include "Money.h"
#include "StoredFigure.h"

#include <QVariant>
#include <functional>

// A stored figure in a list: the row holds its Money (sorted and exported
// as a number) or, damaged, the mark, shown as it is.
namespace FigureCells {

inline QVariant value(const StoredFigure &figure)
{
    return figure.damaged ? QVariant(StoredFigure::mark()) : QVariant::fromValue(figure.value);
}

inline QVariant value(const QVariant &stored)
{
    return value(StoredFigure::read(stored));
}

// The cell: the row's Money as `shown` writes it; the mark as it is.
inline ListCellFormat cell(std::function<QString(Money)> shown)
{
    return [shown](const QVariant &v) {
        return v.typeId() == QMetaType::QString ? v.toString() : shown(v.value<Money>());
    };
}

} // namespace FigureCells
