#include "Money.h"

#include "Utils.h"

#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

void Money::raiseOverflow()
{
    throw Utils::overflowError();
}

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
    return multiplyDivide(a, b, denominator, Money::Rounding::HalfEven);
}

qint64 multiplyDivide(qint64 a, qint64 b, qint64 denominator, Money::Rounding mode)
{
    __int128 product = (__int128)a * (__int128)b;
    __int128 den = denominator;
    if (den < 0) {
        product = -product;
        den = -den;
    }
    __int128 q = product / den;
    const __int128 r = product % den;
    if (r != 0 && mode != Money::Rounding::TowardZero) {
        const __int128 twice = 2 * (r < 0 ? -r : r);
        const bool tie = twice == den;
        if (twice > den || (tie && (mode == Money::Rounding::HalfAwayFromZero || q % 2 != 0)))
            q += product < 0 ? -1 : 1;
    }
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw Utils::overflowError();
    return (qint64)q;
}

namespace {

using Read = Money::Read;

// Parses a decimal number at the start of the text: optional blanks, sign,
// digits, "." and digits, optional exponent. Result scaled by 10^decimals,
// halves to even. NotNumber when the text does not start with a number,
// OutOfRange when the scaled value does not fit in 64 bits.
Read parseDecimal(const QByteArray &s, qint64 &out, int decimals = 4)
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
    qint64 pointPos = -1;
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
        return Read::NotNumber;
    if (pointPos < 0)
        pointPos = digits.size();
    qint64 exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        bool expNeg = false;
        if (j < n && (s[j] == '-' || s[j] == '+')) {
            expNeg = s[j] == '-';
            ++j;
        }
        if (j < n && s[j] >= '0' && s[j] <= '9') {
            qint64 e = 0;
            // Every digit is read; the value stops growing long before it matters.
            while (j < n && s[j] >= '0' && s[j] <= '9') {
                if (e < 1000000)
                    e = e * 10 + (s[j] - '0');
                ++j;
            }
            exponent = expNeg ? -e : e;
            i = j;
        }
    }
    // Leading zeros carry nothing; without them the digit count tells the size.
    int k = 0;
    while (k < digits.size() && digits[k] == '0')
        ++k;
    digits = digits.mid(k);
    pointPos -= k;
    if (digits.isEmpty()) {
        out = 0;
        return Read::Ok;
    }
    pointPos += exponent;
    // The scaled integer part is digits[0, wanted); the rest decides the rounding.
    const qint64 wanted = pointPos + decimals;
    if (wanted > 19)
        return Read::OutOfRange;
    if (wanted < 0) {
        out = 0;
        return Read::Ok;
    }
    QByteArray head = digits.left(int(wanted));
    const QByteArray tail = digits.mid(int(wanted));
    while (head.size() < wanted)
        head.append('0');
    unsigned __int128 value = 0;
    for (const char c : head)
        value = value * 10 + unsigned(c - '0');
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
    if (value > (unsigned __int128)std::numeric_limits<qint64>::max())
        return Read::OutOfRange;
    out = negative ? -qint64(value) : qint64(value);
    return Read::Ok;
}

// The number a text starts with, as every reader of a typed number finds
// it (Utils::leadingNumber: full-width forms, thousands separators), scaled;
// *end is where it stops in the text.
Read parseLeading(const QString &text, qint64 &out, int *end = nullptr)
{
    const Utils::LeadingNumber n = Utils::leadingNumber(text);
    if (end)
        *end = n.end;
    if (n.number.isEmpty())
        return Read::NotNumber;
    return parseDecimal(n.number.toLatin1(), out);
}

// The whole text as one number; blanks around it allowed.
Read parseWhole(const QString &text, qint64 &out)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    qint64 value = 0;
    const Read r = parseLeading(trimmed, value, &end);
    if (end == 0 || end != trimmed.size())
        return Read::NotNumber;
    if (r == Read::Ok)
        out = value;
    return r;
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
    if (parseDecimal(QByteArray(buf), raw) != Read::Ok)
        return Money();
    return fromRaw(raw);
}

Money Money::fromText(const QString &text)
{
    qint64 raw = 0;
    switch (parseLeading(text, raw)) {
    case Read::Ok:
        return fromRaw(raw);
    case Read::NotNumber:
        return Money();
    case Read::OutOfRange:
        break;
    }
    throw Utils::overflowError();
}

Money::Read Money::readLeading(const QString &text, Money &out)
{
    qint64 raw = 0;
    const Read r = parseLeading(text, raw);
    if (r != Read::Ok)
        return r;
    const Money m = fromRaw(raw);
    if (!m.fitsEntry())
        return Read::OutOfRange;
    out = m;
    return Read::Ok;
}

Money::Read Money::read(const QString &text, Money &out)
{
    qint64 raw = 0;
    const Read r = parseWhole(text, raw);
    if (r == Read::Ok)
        out = fromRaw(raw);
    return r;
}

Money::Read Money::readEntry(const QString &text, Money &out)
{
    Money m;
    const Read r = read(text, m);
    if (r != Read::Ok)
        return r;
    if (m.m_raw > MaxEntryRaw || m.m_raw < -MaxEntryRaw)
        return Read::OutOfRange;
    out = m;
    return Read::Ok;
}

Money Money::fromBoxValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // A whole number past what the type holds reads 0, as text does.
        const qint64 yuan = value.toLongLong();
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return Money();
        if (yuan > std::numeric_limits<qint64>::max() / Scale || yuan < std::numeric_limits<qint64>::min() / Scale)
            return Money();
        return fromYuan(yuan);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>())
            return value.value<Money>();
        // A stored text past what the type holds reads 0, as a whole number does.
        qint64 raw = 0;
        return parseLeading(value.toString(), raw) == Read::Ok ? fromRaw(raw) : Money();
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
    if (parseDecimal(QByteArray(buf), f8, 8) != Read::Ok)
        throw Utils::overflowError();
    return fromRaw(multiplyDivide(m_raw, f8, 100000000));
}

Money Money::timesInt(qint64 n) const
{
    qint64 raw = 0;
    if (__builtin_mul_overflow(m_raw, n, &raw))
        throw Utils::overflowError();
    return fromRaw(raw);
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
