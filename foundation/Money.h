#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>

// Exact money: a whole number of ten-thousandths of a yuan. Every amount the
// program computes is one of these; doubles only appear at the database edge.
class Money
{
public:
    static constexpr qint64 Scale = 10000;
    // The largest amount a box takes (99,999,999.99 yuan): far below what the
    // type holds, so a line of the most goods at such a price, and the totals
    // of many of those lines, still fit.
    static constexpr qint64 MaxEntryRaw = 999999999900;

    enum class Rounding { HalfEven, HalfAwayFromZero, TowardZero };

    // How a typed number reads.
    enum class Read { Ok, NotNumber, OutOfRange };

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 raw)
    {
        Money m;
        m.m_raw = raw;
        return m;
    }
    static constexpr Money fromYuan(qint64 yuan) { return fromRaw(yuan * Scale); }
    // Nearest ten-thousandth, halves to even (the value as printed with 15 significant digits).
    static Money fromDouble(double value);
    // Reads the number the text starts with ("." as decimal point); "" or junk
    // reads 0; a number the type cannot hold raises Utils::overflowError
    // (never 0, never a cut-off part of it). For texts the program wrote
    // itself; what a user typed goes through read, readEntry or readLeading.
    static Money fromText(const QString &text);
    // The whole text as one number (blanks around it allowed, "." as decimal
    // point, "," between thousands, an optional exponent): NotNumber for
    // anything else ("1,00", "inf"), OutOfRange for what the type cannot
    // hold. Every reader finds the number as Utils::leadingNumber does
    // (full-width forms too), and reads none where its commas do not group
    // the digits by three.
    static Read read(const QString &text, Money &out);
    // read, and beyond MaxEntryRaw either way is OutOfRange: what an amount box takes.
    static Read readEntry(const QString &text, Money &out);
    // The number the text begins with, as an amount box counts it (blanks
    // before it allowed, anything after it ignored): NotNumber when the text
    // does not begin with a number, OutOfRange beyond MaxEntryRaw either way.
    // out is set only on Ok.
    static Read readLeading(const QString &text, Money &out);
    // The box message for an amount beyond MaxEntryRaw.
    static QString entryRangeText() { return QStringLiteral("金额超出范围，最大为99999999.99！"); }
    // What a box or a list cell holds (a Money, a number, or the text a
    // person typed) counted as an amount box counts it: null reads 0, a text
    // the number it begins with. Never a stored value: StoredFigure::read
    // reads those, and calls one that is no number damaged.
    static Money fromBoxValue(const QVariant &value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    QVariant toVariant() const { return QVariant(toDouble()); }
    bool isZero() const { return m_raw == 0; }

    // Rounds to the given number of decimals (0..4).
    Money rounded(int decimals, Rounding mode = Rounding::HalfEven) const;
    // To the fen, halves away from zero: what is stored, shown and printed
    // of a typed amount or a goods price.
    Money toFen() const { return rounded(2, Rounding::HalfAwayFromZero); }
    // Whole yuan, halves to even (the whole-number conversion of the program).
    qint64 toWholeHalfEven() const;

    // Money times a factor (quantity, discount): exact product, rounded to a
    // ten-thousandth with halves to even. A product the type cannot hold
    // raises Utils::overflowError.
    Money times(double factor) const;
    Money timesInt(qint64 n) const;

    // "0.00" style text: fixed decimals, halves away from zero, no separators.
    QString toString(int decimals = 2) const;
    // "#,##0" / "#,##0.00" style: toString with thousands separated by ",".
    QString toGroupedString(int decimals = 0) const;
    // "0.##" style: up to `decimals` decimals (2 by default, at most 4),
    // trailing zeros dropped ("12.5", "300", "0").
    QString toCompactString(int decimals = 2) const;
    // "￥0.00"
    QString toCurrencyString() const { return QStringLiteral("￥") + toString(2); }

    // Sums and differences the type cannot hold raise Utils::overflowError,
    // as products do: a wrapped total would be saved as a negative amount.
    Money operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    Money operator+(Money o) const { return fromRaw(checkedAdd(m_raw, o.m_raw)); }
    Money operator-(Money o) const { return fromRaw(checkedSub(m_raw, o.m_raw)); }
    Money &operator+=(Money o)
    {
        m_raw = checkedAdd(m_raw, o.m_raw);
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_raw = checkedSub(m_raw, o.m_raw);
        return *this;
    }
    // Within what an amount box takes (MaxEntryRaw either way).
    bool fitsEntry() const { return m_raw <= MaxEntryRaw && m_raw >= -MaxEntryRaw; }
    constexpr bool operator==(Money o) const { return m_raw == o.m_raw; }
    constexpr bool operator!=(Money o) const { return m_raw != o.m_raw; }
    constexpr bool operator<(Money o) const { return m_raw < o.m_raw; }
    constexpr bool operator<=(Money o) const { return m_raw <= o.m_raw; }
    constexpr bool operator>(Money o) const { return m_raw > o.m_raw; }
    constexpr bool operator>=(Money o) const { return m_raw >= o.m_raw; }

    // 64-bit sum and difference; raise Utils::overflowError past the type.
    static qint64 checkedAdd(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r))
            raiseOverflow();
        return r;
    }
    static qint64 checkedSub(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            raiseOverflow();
        return r;
    }
    [[noreturn]] static void raiseOverflow();

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Money)

// Divides with the given rounding; shared by Money and the number helpers.
qint64 divideRounded(qint64 numerator, qint64 denominator, Money::Rounding mode);

// a times b divided by denominator (above 0), halves to the even neighbour;
// the product is held in 128 bits, so scaled raws never overflow on the way.
// A result beyond 64 bits raises Utils::overflowError.
qint64 multiplyDivide(qint64 a, qint64 b, qint64 denominator);
// The same with the given rounding and a denominator of either sign.
qint64 multiplyDivide(qint64 a, qint64 b, qint64 denominator, Money::Rounding mode);
