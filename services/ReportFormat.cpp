/*
 * Formats values for printed reports. apply first maps a few named formats to patterns, then picks
 * a path. A pattern with '0' or '#' outside quotes is a number pattern: the value is read by
 * toNumber, the pattern is split into up to three sections and parsed into a NumberPattern, and
 * formatNumber prints the decimal digits that fixedDigits rounds. Other patterns apply, through Qt
 * date formatting, to values that toDateTime can read. Null values, empty formats and values
 * neither path fits fall back to plainText.
 */
#include "ReportFormat.h"

#include "Money.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace ReportFormat {

namespace {

bool toNumber(const QVariant &value, double &out)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.userType() == qMetaTypeId<Money>()) {
        out = value.value<Money>().toDouble();
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        out = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool toDateTime(const QVariant &value, QDateTime &out)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QDateTime) {
        out = value.toDateTime();
        return out.isValid();
    }
    if (value.typeId() == QMetaType::QDate) {
        out = QDateTime(value.toDate(), QTime(0, 0));
        return out.isValid();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        // The formats are tried in this order against the trimmed text and the first valid parse
        // wins; a bare date reads as midnight.
        for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss"}) {
            out = QDateTime::fromString(t, QLatin1String(f));
            if (out.isValid())
                return true;
        }
    }
    return false;
}

// Digits of |value| with `decimals` places, halves away from zero. The
// value is first read as its 15-significant-digit decimal text, so 2.675
// rounds as written (2.68), not as its binary neighbour.
QString fixedDigits(double value, int decimals)
{
    const double a = std::fabs(value);
    // Infinity and NaN print as '0'. The sign of the value is dropped here and added by the
    // caller.
    if (!std::isfinite(a))
        return QStringLiteral("0");
    // Example: 2.675 gives '2.67500000000000e+00', mantissa '267500000000000' and exponent 0, so
    // intDigits is '2' and frac is '67500000000000'. At 2 decimals frac[2] is '5', so '267' rounds
    // to '268' and the result is '2.68'.
    const QString e = QString::number(a, 'e', 14); // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    const QString mantissa = e.left(ePos).remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString intDigits, frac;
    if (exponent >= 0) {
        intDigits = mantissa.left(exponent + 1);
        while (intDigits.size() < exponent + 1)
            intDigits += QLatin1Char('0');
        frac = mantissa.mid(exponent + 1);
    } else {
        intDigits = QStringLiteral("0");
        // A negative exponent shifts the mantissa right behind leading zeros: 0.05 (exponent -2)
        // gives frac '0500...'.
        frac = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    const bool roundUp = frac.size() > decimals && frac[decimals] >= QLatin1Char('5');
    frac = frac.left(decimals);
    while (frac.size() < decimals)
        frac += QLatin1Char('0');
    QString all = intDigits + frac;
    // The carry runs left through nines, and an all-nine run gains a leading '1', so 9.996 at 2
    // decimals becomes '10.00'.
    if (roundUp) {
        int i = all.size() - 1;
        while (i >= 0 && all[i] == QLatin1Char('9'))
            all[i--] = QLatin1Char('0');
        if (i >= 0)
            all[i] = QChar(all[i].unicode() + 1);
        else
            all.prepend(QLatin1Char('1'));
    }
    if (decimals == 0)
        return all;
    return all.left(all.size() - decimals) + QLatin1Char('.') + all.right(decimals);
}

struct NumberPattern
{
    QString prefix;
    QString suffix;
    // minInt counts the '0' placeholders before the point. maxDec counts every placeholder after
    // it, and minDec is the position of the last '0' among them, so '0.0#' gives minDec 1 and
    // maxDec 2.
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool percent = false;
    // Set once any '0' or '#' placeholder is seen.
    bool valid = false;
};

NumberPattern parseNumberPattern(const QString &section)
{
    NumberPattern p;
    bool inNumber = false, afterNumber = false, inDecimals = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        // Quoted text and backslash-escaped characters become literals; an unclosed quote takes
        // the rest of the section.
        if (c == QLatin1Char('"')) {
            const int end = section.indexOf(QLatin1Char('"'), i + 1);
            literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal = section[++i];
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterNumber) {
            inNumber = true;
            p.valid = true;
            if (inDecimals) {
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++p.minInt;
            }
            continue;
        } else if (c == QLatin1Char('.') && !afterNumber && !inDecimals) {
            inNumber = true;
            inDecimals = true;
            continue;
        } else if (c == QLatin1Char(',') && inNumber && !inDecimals && !afterNumber) {
            p.grouping = true;
            continue;
        } else {
            if (c == QLatin1Char('%'))
                p.percent = true;
            literal = c;
        }
        // Literals before the first placeholder or point form the prefix and those after it the
        // suffix: '￥#,##0.00' gives prefix '￥', grouping, minInt 1 and two fixed decimals.
        if (inNumber) {
            afterNumber = true;
            p.suffix += literal;
        } else {
            p.prefix += literal;
        }
    }
    return p;
}

QString formatNumber(double value, const NumberPattern &p, bool withSign)
{
    // Percent scales before rounding, so 0.125 under '0%' becomes 12.5 and prints '13%'.
    if (p.percent)
        value *= 100.0;
    QString digits = fixedDigits(value, p.maxDec);
    QString intPart = digits, decPart;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    // Trailing zeros beyond minDec are dropped: 12.5 under '0.##' gives decPart '5'.
    while (decPart.size() > p.minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Leading zeros are stripped, then refilled up to minInt, so '#.##' prints 0.5 as '.5' while
    // '0.##' prints '0.5'.
    intPart.remove(QRegularExpression(QStringLiteral("^0+")));
    while (intPart.size() < p.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (p.grouping) {
        // Commas go in every three digits from the right: '1234567' becomes '1,234,567'.
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += QLatin1Char('.') + decPart;
    // Zero is judged on the rounded digits, so -0.004 under '0.00' prints '0.00' without a minus.
    const bool isZero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString sign = (withSign && value < 0 && !isZero) ? QStringLiteral("-") : QString();
    // The minus goes in front of the prefix: -1234.5 under '￥#,##0.00' gives '-￥1,234.50'.
    return sign + p.prefix + number + p.suffix;
}

QString namedFormat(const QString &format)
{
    // Names match ignoring case after trimming. 'general number' maps to an empty format, which
    // apply prints as plain text, and anything unrecognised is returned untouched.
    const QString f = format.trimmed().toLower();
    if (f == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (f == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (f == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    if (f == QLatin1String("currency"))
        return QStringLiteral("￥#,##0.00");
    if (f == QLatin1String("general number"))
        return QString();
    if (f == QLatin1String("short date"))
        return QStringLiteral("yyyy-MM-dd");
    if (f == QLatin1String("long date"))
        return QStringLiteral("yyyy年M月d日");
    if (f == QLatin1String("general date"))
        return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    if (f == QLatin1String("short time"))
        return QStringLiteral("HH:mm");
    if (f == QLatin1String("long time"))
        return QStringLiteral("HH:mm:ss");
    return format;
}

bool isNumberPattern(const QString &format)
{
    // Number placeholders outside quotes.
    bool quoted = false;
    // Each quote toggles quoting, so a '0' inside quotes does not make a number pattern. Date
    // patterns contain no '0' or '#' and so take the date path.
    for (const QChar c : format) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('0') || c == QLatin1Char('#')))
            return true;
    }
    return false;
}

} // namespace

QString plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.userType() == qMetaTypeId<Money>())
        return QString::number(value.value<Money>().toDouble(), 'g', 15);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Zero, negative zero included, prints '0'; other doubles use up to 15 significant digits.
        if (d == 0)
            return QStringLiteral("0");
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Byte arrays print as nothing.
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

QString apply(const QVariant &value, const QString &rawFormat)
{
    const QString format = namedFormat(rawFormat);
    if (format.trimmed().isEmpty() || !value.isValid() || value.isNull())
        return plainText(value);

    if (isNumberPattern(format)) {
        double number = 0;
        if (!toNumber(value, number))
            return plainText(value);
        const QStringList sections = format.split(QLatin1Char(';'));
        // With three sections, a value whose magnitude rounds to zero at the first section's
        // decimals uses the zero section. fixedDigits drops the sign, so a small negative value
        // counts too.
        if (sections.size() >= 3
            && fixedDigits(number, parseNumberPattern(sections[0]).maxDec)
                   .contains(QRegularExpression(QStringLiteral("^[0.]*$")))) {
            const NumberPattern zero = parseNumberPattern(sections[2]);
            // A section without placeholders prints as its raw text, so '0.00;(0.00);-' prints
            // zero as '-'.
            return zero.valid ? formatNumber(0, zero, false) : sections[2];
        }
        // A non-empty negative section formats the magnitude without a sign, so the section must
        // carry its own mark: -3 under '0.00;(0.00)' prints '(3.00)'.
        if (number < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
            const NumberPattern neg = parseNumberPattern(sections[1]);
            return neg.valid ? formatNumber(-number, neg, false) : sections[1];
        }
        // Otherwise the first section is used, with a minus added for negative values.
        return formatNumber(number, parseNumberPattern(sections[0]), true);
    }

    QDateTime dt;
    if (toDateTime(value, dt)) {
        // "nn" is another spelling of minutes.
        QString f = format;
        f.replace(QLatin1String("nn"), QLatin1String("mm"));
        // The adjusted format goes to QDateTime::toString as a Qt date pattern.
        return dt.toString(f);
    }
    // A value that is neither a number under a number pattern nor a readable date-time shows its
    // plain text.
    return plainText(value);
}

} // namespace ReportFormat
