#pragma once

#include "Money.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// Exact quantity of goods: a whole number of ten-thousandths of a unit, like
// Money. Stock on hand and bill-line quantities are these; doubles only appear
// at the database edge, so sums of many lines never drift.
class Quantity
{
public:
    static constexpr qint64 Scale = 10000;
    // The most units one bill or counter-sale line takes, either way.
    static constexpr qint64 MaxLineUnits = 99999;

    constexpr Quantity() = default;
    static constexpr Quantity fromRaw(qint64 raw)
    {
        Quantity q;
        q.m_raw = raw;
        return q;
    }
    static constexpr Quantity fromWhole(qint64 units) { return fromRaw(units * Scale); }
    // Nearest ten-thousandth, halves to even (the value as printed with 15 significant digits).
    static Quantity fromDouble(double value);
    // Reads the number the text starts with ("." as decimal point), as
    // Money::fromText: "" or junk reads 0, a number the type cannot hold raises.
    static Quantity fromText(const QString &text);
    // The whole text as one number, as Money::read.
    static Money::Read read(const QString &text, Quantity &out);
    // read, and beyond MaxLineUnits either way is OutOfRange: what a line's
    // quantity box takes.
    static Money::Read readLine(const QString &text, Quantity &out);
    // The box message for a line quantity beyond MaxLineUnits.
    static QString lineRangeText() { return QStringLiteral("数量超出范围，每行最多99999！"); }
    // As Money::fromBoxValue: never a stored value.
    static Quantity fromBoxValue(const QVariant &value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    QVariant toVariant() const { return QVariant(toDouble()); }
    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }

    // Price times this quantity: exact product, rounded to a ten-thousandth
    // of a yuan with halves to even (as Money::times does). A product the
    // type cannot hold raises Utils::overflowError.
    Money times(Money price) const;

    // Plain number text: up to four decimals, trailing zeros dropped ("2",
    // "1.5", "-0.25", "0").
    QString toString() const;

    // As Money: what the type cannot hold raises Utils::overflowError.
    Quantity operator-() const { return fromRaw(Money::checkedSub(0, m_raw)); }
    Quantity operator+(Quantity o) const { return fromRaw(Money::checkedAdd(m_raw, o.m_raw)); }
    Quantity operator-(Quantity o) const { return fromRaw(Money::checkedSub(m_raw, o.m_raw)); }
    Quantity &operator+=(Quantity o)
    {
        m_raw = Money::checkedAdd(m_raw, o.m_raw);
        return *this;
    }
    Quantity &operator-=(Quantity o)
    {
        m_raw = Money::checkedSub(m_raw, o.m_raw);
        return *this;
    }
    constexpr bool operator==(Quantity o) const { return m_raw == o.m_raw; }
    constexpr bool operator!=(Quantity o) const { return m_raw != o.m_raw; }
    constexpr bool operator<(Quantity o) const { return m_raw < o.m_raw; }
    constexpr bool operator<=(Quantity o) const { return m_raw <= o.m_raw; }
    constexpr bool operator>(Quantity o) const { return m_raw > o.m_raw; }
    constexpr bool operator>=(Quantity o) const { return m_raw >= o.m_raw; }

private:
    qint64 m_raw = 0;
};

inline Money operator*(Money price, Quantity q)
{
    return q.times(price);
}
inline Money operator*(Quantity q, Money price)
{
    return q.times(price);
}

Q_DECLARE_METATYPE(Quantity)
