/*
 * Converts text, doubles and box values into Quantity by reading them as Money and keeping the raw
 * ten-thousandths, which works because the two scales are equal. It also prints a Quantity as
 * short decimal text. readLine adds the per-line limit, and times multiplies by a price.
 */
#include "Quantity.h"

// Money and Quantity share the scale of four decimals, so the number reading
// of Money serves both.
static_assert(Quantity::Scale == Money::Scale, "Quantity reads numbers through Money");

Quantity Quantity::fromDouble(double value)
{
    return fromRaw(Money::fromDouble(value).raw());
}

Quantity Quantity::fromText(const QString &text)
{
    return fromRaw(Money::fromText(text).raw());
}

Money::Read Quantity::read(const QString &text, Quantity &out)
{
    Money m;
    const Money::Read r = Money::read(text, m);
    if (r == Money::Read::Ok)
        out = fromRaw(m.raw());
    return r;
}

Money::Read Quantity::readLine(const QString &text, Quantity &out)
{
    Quantity q;
    const Money::Read r = read(text, q);
    if (r != Money::Read::Ok)
        return r;
    // Example: 100000 units is raw 1000000000, above 99999*10000 = 999990000, so OutOfRange; out
    // stays unchanged on every non-Ok answer.
    if (q.m_raw > MaxLineUnits * Scale || q.m_raw < -MaxLineUnits * Scale)
        return Money::Read::OutOfRange;
    out = q;
    return Money::Read::Ok;
}

Quantity Quantity::fromBoxValue(const QVariant &value)
{
    // A variant already holding a Quantity is taken as it is; anything else goes through Money's
    // reading.
    if (value.isValid() && value.userType() == qMetaTypeId<Quantity>())
        return value.value<Quantity>();
    return fromRaw(Money::fromBoxValue(value).raw());
}

Money Quantity::times(Money price) const
{
    // The raw price times the raw quantity, divided back by Scale, so the result stays in
    // ten-thousandths of a yuan.
    return Money::fromRaw(multiplyDivide(price.raw(), m_raw, Scale));
}

QString Quantity::toString() const
{
    const qint64 a = m_raw < 0 ? -m_raw : m_raw;
    QString s = QString::number(a / Scale);
    qint64 frac = a % Scale;
    if (frac != 0) {
        // Example: raw -12500 gives a=12500, whole part 1 and frac 2500, padded to "2500", trimmed
        // to "25", then signed to "-1.25".
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        s += QLatin1Char('.') + digits;
    }
    if (m_raw < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}
