#include "Money.h"

#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <cstdlib>

qint64 divideRounded(qint64 numerator, qint64 denominator, Money::Rounding mode)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    qint64 q = numerator / denominator;
    qint64 r = numerator % denominator;
    if (r == 0 || mode == Money::Rounding::TowardZero)
        return q;
    const bool negative = numerator < 0;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    bool up;
    if (twice > denominator)
        up = true;
    else if (twice < denominator)
        up = false;
    else
        up = (mode == Money::Rounding::HalfAwayFromZero) || (q % 2 != 0);
    if (up)
        q += negative ? -1 : 1;
    return q;
}

qint64 multiplyDivide(qint64 a, qint64 b, qint64 denominator)
{
    const __int128 product = (__int128)a * (__int128)b;
    const __int128 den = denominator;
    __int128 q = product / den;
    const __int128 r = product % den;
    if (r != 0) {
        const __int128 twice = 2 * (r < 0 ? -r : r);
        if (twice > den || (twice == den && (q % 2 != 0)))
            q += product < 0 ? -1 : 1;
    }
    return (qint64)q;
}

namespace {

// Parses a decimal number at the start of the text: optional blanks, sign,
// digits, "." and digits, optional exponent. Result scaled by 10^decimals,
// halves to even. Returns false when the text does not start with a number.
bool parseDecimal(const QByteArray &s, qint64 &out, int decimals = 4)
{
    int i = 0;
    const int n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    QByteArray digits;
    int pointPos = -1;
    bool any = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits.append(c);
            any = true;
        } else if (c == '.' && pointPos < 0) {
            pointPos = digits.size();
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (pointPos < 0)
        pointPos = digits.size();
    int exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        bool expNeg = false;
        if (j < n && (s[j] == '-' || s[j] == '+')) {
            expNeg = s[j] == '-';
            ++j;
        }
        if (j < n && s[j] >= '0' && s[j] <= '9') {
            int e = 0;
            while (j < n && s[j] >= '0' && s[j] <= '9' && e < 1000)
                e = e * 10 + (s[j++] - '0');
            exponent = expNeg ? -e : e;
        }
    }
    pointPos += exponent;
    // Integer part is digits[0, pointPos); we need four decimals plus the rest for rounding.
    const int wanted = pointPos + decimals;
    while (digits.size() < wanted)
        digits.append('0');
    if (wanted < 0) {
        out = 0;
        return true;
    }
    QByteArray head = digits.left(wanted);
    QByteArray tail = digits.mid(wanted);
    // Drop leading zeros so the head fits in 64 bits whenever the value does.
    int k = 0;
    while (k < head.size() - 1 && head[k] == '0')
        ++k;
    head = head.mid(k);
    if (head.size() > 18)
        head = head.right(18); // out of range; keep something finite
    qint64 value = head.isEmpty() ? 0 : head.toLongLong();
    if (!tail.isEmpty()) {
        const char first = tail[0];
        bool restNonZero = false;
        for (int t = 1; t < tail.size(); ++t)
            if (tail[t] != '0') {
                restNonZero = true;
                break;
            }
        if (first > '5' || (first == '5' && restNonZero) || (first == '5' && !restNonZero && (value % 2 != 0)))
            ++value;
    }
    out = negative ? -value : value;
    return true;
}

} // namespace

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Money();
    // A value within a hair of a whole number of ten-thousandths (every
    // amount as stored) is that number: its 15-digit text rounds to it too.
    // Lists of a year of bills read hundreds of thousands of these.
    if (std::fabs(value) < 1e11) {
        const double scaled = value * double(Scale);
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-6)
            return fromRaw(qint64(nearest));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    qint64 raw = 0;
    parseDecimal(QByteArray(buf), raw);
    return fromRaw(raw);
}

Money Money::fromText(const QString &text)
{
    qint64 raw = 0;
    if (!parseDecimal(text.toLatin1(), raw))
        return Money();
    return fromRaw(raw);
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromYuan(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>())
            return value.value<Money>();
        return fromText(value.toString());
    }
}

Money Money::rounded(int decimals, Rounding mode) const
{
    decimals = qBound(0, decimals, 4);
    qint64 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    return fromRaw(divideRounded(m_raw, unit, mode) * unit);
}

qint64 Money::toWholeHalfEven() const
{
    return divideRounded(m_raw, Scale, Rounding::HalfEven);
}

Money Money::times(double factor) const
{
    // The factor as printed with 15 significant digits, scaled by 10^8.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", factor);
    qint64 f8 = 0;
    parseDecimal(QByteArray(buf), f8, 8);
    return fromRaw(multiplyDivide(m_raw, f8, 100000000));
}

QString Money::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Money r = rounded(decimals, Rounding::HalfAwayFromZero);
    const qint64 a = r.m_raw < 0 ? -r.m_raw : r.m_raw;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        QString frac = QStringLiteral("%1").arg(a % Scale, 4, 10, QLatin1Char('0'));
        s += QLatin1Char('.') + frac.left(decimals);
    }
    if (r.m_raw < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toGroupedString(int decimals) const
{
    QString s = toString(decimals);
    const int sign = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    int point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    for (int i = point - 3; i > sign; i -= 3)
        s.insert(i, QLatin1Char(','));
    return s;
}

QString Money::toCompactString(int decimals) const
{
    QString s = toString(decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
