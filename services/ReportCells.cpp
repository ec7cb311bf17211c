/*
 * Turns stored report values into the display text of list cells through small hand-written
 * formatters. Date-time cells either cut a substring out of text already in the stored layout, or
 * fall back to a date parse and Qt formatting. Money cells reduce a Money to rounded hundredths or
 * whole units, then build the digits, grouping, prefix and sign in one character buffer. The *Cell
 * variants accept either a Money or a stored value, and show StoredFigure's mark in place of a
 * damaged stored figure.
 */
#include "ReportCells.h"

#include "DbValues.h"
#include "Failure.h"
#include "Money.h"
#include "StoredFigure.h"
#include "Utils.h"

namespace ReportCells {

namespace {

// Only the separator positions are checked, not the digits, so any text with '-' at 4 and 7, a
// space at 10 and ':' at 13 counts as stored.
bool looksStored(const QString &t)
{
    // "yyyy-MM-dd HH:mm" and anything after it.
    return t.size() >= 16 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-') && t.at(10) == QLatin1Char(' ')
        && t.at(13) == QLatin1Char(':');
}

QString formatted(const QVariant &stored, int from, int length, const QString &format)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    if (stored.typeId() == QMetaType::QString) {
        const QString t = stored.toString();
        // Stored text is cut, not parsed: minuteCell takes 11 characters from index 5 ('MM-dd
        // HH:mm') and clockCell takes 5 from index 11 ('HH:mm').
        if (looksStored(t))
            return t.mid(from, length);
        if (t.isEmpty())
            return QString();
        // Other text is parsed by fromDbText; when that yields no valid date-time, the text is
        // shown unchanged.
        const QDateTime dt = fromDbText(t);
        return dt.isValid() ? dt.toString(format) : t;
    }
    // Non-text values such as a QDateTime go through toDateTime; one that does not convert shows
    // its own text.
    const QDateTime dt = stored.toDateTime();
    return dt.isValid() ? dt.toString(format) : stored.toString();
}

// Digits of a non-negative whole number followed by `decimals` digits of the
// fraction in `frac`.
QString fixedText(qint64 units, int decimals, bool grouping, const QString &prefix)
{
    const bool negative = units < 0;
    // The magnitude is computed as -(units+1)+1 so that negating the most negative qint64 does not
    // overflow.
    quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    quint64 whole = a / scale;
    quint64 frac = a % scale;
    QChar buf[48];
    int pos = 48;
    for (int i = 0; i < decimals; ++i) {
        buf[--pos] = QChar(u'0' + int(frac % 10));
        frac /= 10;
    }
    if (decimals > 0)
        buf[--pos] = QLatin1Char('.');
    int digits = 0;
    // Digits are written right to left, with a comma before every third digit when grouping.
    // Example: units -123456 at 2 decimals gives whole 1234 and frac 56, so the buffer reads
    // '1,234.56'.
    do {
        if (grouping && digits > 0 && digits % 3 == 0)
            buf[--pos] = QLatin1Char(',');
        buf[--pos] = QChar(u'0' + int(whole % 10));
        whole /= 10;
        ++digits;
    } while (whole > 0);
    // Sign and prefix go in front in the same buffer: one string made, once
    // per cell of long lists.
    for (int i = int(prefix.size()) - 1; i >= 0 && pos > 0; --i)
        buf[--pos] = prefix.at(i);
    // The sign goes in front of the prefix, so a negative currency reads '-￥1,234.56'.
    if (negative && a != 0)
        buf[--pos] = QLatin1Char('-');
    return QString(buf + pos, 48 - pos);
}

// Raw Money units become hundredths by dividing by Scale/100, with halves rounded away from zero.
qint64 cents(Money m)
{
    return divideRounded(m.raw(), Money::Scale / 100, Money::Rounding::HalfAwayFromZero);
}

} // namespace

QString minuteCell(const QVariant &stored)
{
    return formatted(stored, 5, 11, QStringLiteral("MM-dd HH:mm"));
}

QString clockCell(const QVariant &stored)
{
    return formatted(stored, 11, 5, QStringLiteral("HH:mm"));
}

QString numberCell(const QVariant &value)
{
    // A null or invalid value shows '0', as does empty text in the default branch.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("0");
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Doubles go through DbValues::GetFieldValue with FieldKind::Double rather than
        // QString::number.
        return DbValues::GetFieldValue(value, FieldKind::Double);
    default: {
        const QString t = value.toString();
        return t.isEmpty() ? QStringLiteral("0") : t;
    }
    }
}

QString fixed2(Money m)
{
    return fixedText(cents(m), 2, false, QString());
}

QString grouped2(Money m)
{
    return fixedText(cents(m), 2, true, QString());
}

QString currency2(Money m)
{
    return fixedText(cents(m), 2, false, QStringLiteral("￥"));
}

QString groupedCurrency2(Money m)
{
    return fixedText(cents(m), 2, true, QStringLiteral("￥"));
}

QString Whole(Money m)
{
    // Dividing by the full Scale leaves no fraction: 2.5 shows '3' and -2.5 shows '-3'.
    return fixedText(divideRounded(m.raw(), Money::Scale, Money::Rounding::HalfAwayFromZero), 0, false, QString());
}

QString hashDecimals(Money m)
{
    QString s = fixed2(m);
    // Only trailing zeros are removed and the point stays: '12.50' becomes '12.5', '12.00' becomes
    // '12.' and '0.00' becomes '0.'.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s == QLatin1String("-0.") || s == QLatin1String("-."))
        s = QStringLiteral("0.");
    return s;
}

QString padded(const QString &text, int width)
{
    // Padding goes on the left only: '12.5' at width 8 gets four spaces, and text of width
    // characters or more is returned as it is.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

namespace {

// A cell's money: the Money a list holds, or a stored value read as every
// stored figure is; a damaged one is the mark, never a number.
QString moneyCell(const QVariant &value, QString (*shown)(Money))
{
    // A Money in the cell is shown directly; any other value is read as a StoredFigure first.
    if (value.userType() == qMetaTypeId<Money>())
        return shown(value.value<Money>());
    const StoredFigure f = StoredFigure::read(value);
    return f.damaged ? StoredFigure::mark() : shown(f.value);
}

} // namespace

QString fixed2Cell(const QVariant &value)
{
    return moneyCell(value, fixed2);
}

QString currency2Cell(const QVariant &value)
{
    return moneyCell(value, currency2);
}

QString wholeCell(const QVariant &value)
{
    return moneyCell(value, Whole);
}

QString hashDecimalsCell(const QVariant &value)
{
    return moneyCell(value, hashDecimals);
}

QString compactCell(const QVariant &value)
{
    // Formats through Money::toCompactString with two decimals.
    return moneyCell(value, [](Money m) { return m.toCompactString(2); });
}

QString plainCell(const QVariant &value)
{
    return value.toString();
}

QString voucherStateText(const QVariant &value)
{
    qint64 state = 0;
    if (value.isValid() && !value.isNull()) {
        try {
            // Integer types are taken as they are. Other values are read through Utils::val and
            // Utils::cLng, and a Failure::Raised from that reading counts as state 0.
            state = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                ? value.toLongLong()
                : Utils::cLng(Utils::val(value.toString()));
        } catch (const Failure::Raised &) {
            state = 0;
        }
    }
    if (state == 1)
        return QStringLiteral("免单");
    if (state == 2)
        return QStringLiteral("挂帐");
    // Null and invalid values, unreadable text and every state other than 1 or 2 end here.
    return QStringLiteral("现结");
}

} // namespace ReportCells
