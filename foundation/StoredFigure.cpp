/*
 * Reads a stored value as money through DbValues::readStoredMoney. When that fails, the figure is
 * marked damaged, its value is reset to a default Money, and its stored text is kept for the mark
 * and hint. Setting texts take the same path, wrapped in a QVariant.
 */
#include "StoredFigure.h"

#include "DbValues.h"

#include <cmath>

StoredFigure StoredFigure::read(const QVariant &value)
{
    StoredFigure f;
    if (DbValues::readStoredMoney(value, f.value))
        return f;
    f.damaged = true;
    f.value = Money();
    // An infinite double is kept as "inf" or "-inf" rather than whatever toString makes of it.
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    f.stored = number && std::isinf(value.toDouble())
        ? (value.toDouble() > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"))
        : value.toString();
    return f;
}

StoredFigure StoredFigure::readSetting(const QString &text)
{
    return read(QVariant(text));
}

QString StoredFigure::mark()
{
    return QStringLiteral("数据已损坏");
}

QString StoredFigure::hint() const
{
    return mark() + QStringLiteral("（存为“") + stored + QStringLiteral("”），请重新输入");
}
