/*
 * Reads numbers out of typed text, converts doubles to whole numbers and to plain decimal text,
 * finds the start of a week, splits text at a blank, and finds the pinyin initials of Chinese
 * characters. Every number reader (val, valLength, isNumeric, isMisgrouped, readNumberInRange) is
 * a thin view on leadingNumber. leadingNumber narrows full-width forms first, then scans a sign,
 * digits, thousands groups, a fraction and an exponent. cLng and RoundInt share fitsInt64 and
 * raise overflowError when the rounded value does not fit in 64 bits. Pinyin initials come from a
 * character's two GB18030 bytes, looked up in a table of code ranges.
 */
#include "Utils.h"

#include "Failure.h"

#include <QLocale>
#include <QStringConverter>
#include <cmath>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define QEL_HAVE_ICONV 1
#endif

namespace Utils {

// ---- Numbers --------------------------------------------------------------

Failure::Raised overflowError()
{
    return Failure::Raised(Failure::error(OverflowErrorNumber, QStringLiteral("数值溢出")));
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where the run of digits from i ends.
int digitsEnd(const QString &t, int i)
{
    const int n = int(t.size());
    while (i < n && isDigit(t.at(i)))
        ++i;
    return i;
}

// 2^63 is exactly a double. The largest qint64, 2^63-1, is not, and rounds up to this value, so
// the upper bound must be exclusive for the cast in cLng and tryRoundInt to be defined. -2^63 is
// the qint64 minimum and is allowed.
constexpr double TwoPow63 = 9223372036854775808.0;

bool fitsInt64(double r)
{
    return r >= -TwoPow63 && r < TwoPow63; // false for NaN too
}

} // namespace

QString narrowNumberText(const QString &text)
{
    const auto isWide = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'０' && u <= u'９') || u == u'．' || u == u'－' || u == u'＋' || u == u'，';
    };
    qsizetype i = 0;
    // Scans up to the first wide character so an all-ASCII text is returned without a copy; the
    // rewrite then starts at that position.
    while (i < text.size() && !isWide(text.at(i)))
        ++i;
    if (i == text.size())
        return text; // the usual case: no copy
    QString out = text;
    for (; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (isWide(c))
            out[i] = QChar(char16_t(c.unicode() - (u'０' - u'0')));
    }
    return out;
}

LeadingNumber leadingNumber(const QString &text)
{
    // One character for one: positions hold for the text as typed.
    const QString t = narrowNumberText(text);
    const int n = int(t.size());
    const QLatin1Char comma(',');
    LeadingNumber out;
    int i = 0;
    // Example: " -1,234.5e2x" skips the blank, keeps "-", takes "1", checks the comma group "234",
    // adds ".5" and "e2". number is "-1234.5e2" and end is 11, the index of "x".
    while (i < n && isBlank(t.at(i)))
        ++i;
    QString number;
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        if (t.at(i) == QLatin1Char('-'))
            number += QLatin1Char('-');
        ++i;
    }
    const int intStart = i;
    i = digitsEnd(t, i);
    int digits = i - intStart;
    number += QStringView(t).mid(intStart, digits);
    if (digits > 0 && i < n && t.at(i) == comma) {
        // Thousands: one to three digits, not led by 0, then groups of three.
        if (digits > 3 || t.at(intStart) == QLatin1Char('0')) {
            out.misgrouped = true;
            return out;
        }
        // Each further group must be exactly three digits; digitsEnd counts every digit, so
        // "1,2345" is refused as well as "1,23".
        while (i < n && t.at(i) == comma) {
            const int groupEnd = digitsEnd(t, i + 1);
            if (groupEnd - (i + 1) != 3) {
                out.misgrouped = true;
                return out;
            }
            number += QStringView(t).mid(i + 1, 3);
            digits += 3;
            i = groupEnd;
        }
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        const int fracEnd = digitsEnd(t, i + 1);
        const int frac = fracEnd - (i + 1);
        // A point with no digit on either side is not taken, so ".x" leaves digits at 0 and reads
        // as no number.
        if (digits + frac > 0) {
            number += QStringView(t).mid(i, fracEnd - i);
            digits += frac;
            i = fracEnd;
        }
    }
    // With no digits, end stays 0 and number stays empty, even when a sign was read ("-x").
    if (digits == 0) {
        // ",5": a comma where the digits begin.
        out.misgrouped = i + 1 < n && t.at(i) == comma && isDigit(t.at(i + 1));
        return out;
    }
    // The exponent is taken only when at least one digit follows; "3e" and "3e+" read as 3, ending
    // before the "e".
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (t.at(j) == QLatin1Char('+') || t.at(j) == QLatin1Char('-')))
            ++j;
        const int expEnd = digitsEnd(t, j);
        if (expEnd > j) {
            number += QStringView(t).mid(i, expEnd - i);
            i = expEnd;
        }
    }
    // A comma right after the number groups nothing ("1,100,", "1.5,3").
    if (i < n && t.at(i) == comma) {
        out.misgrouped = true;
        return out;
    }
    out.number = number;
    out.end = i;
    return out;
}

bool isMisgrouped(const QString &text)
{
    return leadingNumber(text).misgrouped;
}

double val(const QString &text)
{
    const QString number = leadingNumber(text).number;
    if (number.isEmpty())
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok)
        return value;
    // Only an exponent out of range fails here: huge or tiny.
    const qsizetype e = number.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const bool negative = number.startsWith(QLatin1Char('-'));
    // A negative exponent means the value was too small: "-1e-999" gives -0.0, while "1e999" gives
    // HUGE_VAL.
    if (e >= 0 && number.mid(e + 1).startsWith(QLatin1Char('-')))
        return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

int valLength(const QString &text)
{
    return leadingNumber(text).end;
}

bool isNumeric(const QString &text)
{
    // Leading blanks are already skipped by leadingNumber, so only the tail is checked: " 12 " is
    // numeric, "12a" is not, and "" or "abc" give end 0.
    const int end = valLength(text);
    if (end == 0)
        return false;
    for (int i = end; i < text.size(); ++i) {
        if (!isBlank(text.at(i)))
            return false;
    }
    return true;
}

qint64 cLng(double number)
{
    // Halves go to even by hand: 12.5 has floor 12, diff 0.5, 12 is even, so it stays 12. 13.5
    // goes to 14. For -2.5 the floor is -3 and fmod gives -1, so it becomes -2. NaN fails every
    // comparison and is caught by fitsInt64.
    double r = std::floor(number);
    const double diff = number - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    if (!fitsInt64(r))
        throw overflowError();
    return qint64(r);
}

bool tryRoundInt(double number, qint64 &out)
{
    const double r = std::round(number); // halves away from zero
    if (!fitsInt64(r))
        return false;
    out = qint64(r);
    return true;
}

qint64 RoundInt(double number)
{
    if (number == 0)
        return 0;
    qint64 out = 0;
    if (!tryRoundInt(number, out))
        throw overflowError();
    return out;
}

RangeRead readNumberInRange(const QString &text, double low, double high, double &out)
{
    if (!isNumeric(text))
        return RangeRead::NotNumber;
    // isNumeric has already required the number to cover the text. isfinite refuses the HUGE_VAL
    // that val gives for "1e400".
    const double v = val(text.trimmed());
    if (!std::isfinite(v) || v < low || v > high)
        return RangeRead::OutOfRange;
    out = v;
    return RangeRead::Ok;
}

QString plainNumberText(double number)
{
    if (!std::isfinite(number) || number == 0)
        return QStringLiteral("0"); // "-0" too
    // Example: 1.5e-7 prints as "1.5e-07". The mantissa loses its point to become "15" with point
    // 1, so at is -6, which gives "0." plus six zeros plus "15", that is "0.00000015".
    const QString g = QString::number(number, 'g', 15);
    const qsizetype e = g.indexOf(QLatin1Char('e'));
    if (e < 0)
        return g;
    QString mantissa = g.left(e);
    const int exponent = g.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mantissa.size();
    else
        mantissa.remove(point, 1);
    const qsizetype at = point + exponent;
    QString s;
    if (at <= 0)
        s = QStringLiteral("0.") + QString(-at, QLatin1Char('0')) + mantissa;
    else if (at >= mantissa.size())
        s = mantissa + QString(at - mantissa.size(), QLatin1Char('0'));
    else
        s = mantissa.left(at) + QLatin1Char('.') + mantissa.mid(at);
    return negative ? QLatin1Char('-') + s : s;
}

// ---- Dates and texts ------------------------------------------------------

namespace {

// Day of the week counted from firstDayOfWeek (1 for that day .. 7).
int weekdayFrom(const QDate &date, int firstDayOfWeek)
{
    // QDate counts Monday 1 .. Sunday 7; %7+1 turns it into Sunday 1, Monday 2 .. Saturday 7.
    const int sundayBased = date.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    const int first = (firstDayOfWeek >= 1 && firstDayOfWeek <= 7) ? firstDayOfWeek : 1;
    // Example: a Wednesday (4) with firstDayOfWeek 2 (Monday) gives (4-2+7)%7+1 = 3, so
    // GetWeekStart steps back two days.
    return (sundayBased - first + 7) % 7 + 1;
}

QDateTime toSeconds(const QDateTime &dt)
{
    QDateTime out = dt;
    const QTime t = dt.time();
    // Milliseconds are dropped; the date and time zone are kept.
    out.setTime(QTime(t.hour(), t.minute(), t.second()));
    return out;
}

} // namespace

QDateTime GetWeekStart(const QDateTime &date, int firstDayOfWeek)
{
    const int w = weekdayFrom(date.date(), firstDayOfWeek);
    return toSeconds(date).addDays(-(w - 1));
}

void SplitText(const QString &text, QString &first, QString &rest)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        first = text;
        rest = QString();
        return;
    }
    // Copy first: text may be one of the outputs.
    const QString whole = text;
    first = whole.left(blank);
    rest = whole.mid(blank + 1);
}

} // namespace Utils

namespace Utils {

namespace {

// GB2312 level-1 characters lie in pinyin order; each initial owns one range
// of codes (both bounds included). i, u and v have none. The x/y bound is
// D1B8/D1B9: 选 (D1A1) .. 迅 (D1B8) read xuan/xun, 压 (D1B9) is the first y.
struct PinyinRange
{
    quint16 from;
    quint16 to;
    char letter;
};

constexpr PinyinRange PinyinRanges[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'}, {0xB6EA, 0xB7A1, 'e'},
    {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'}, {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'},
    {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'}, {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'},
    {0xC6DA, 0xC8BA, 'q'}, {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

// The character's GB18030 bytes (GB2312 codes are the same there).
QByteArray gbBytes(char32_t codePoint)
{
    const QString s = QString::fromUcs4(&codePoint, 1);
    // Qt's converter is tried first. When it cannot handle GB18030 at all, iconv takes over if it
    // is present; an encoding error gives an empty array.
    QStringEncoder encoder("GB18030");
    if (encoder.isValid()) {
        const QByteArray out = encoder.encode(s);
        return encoder.hasError() ? QByteArray() : out;
    }
#ifdef QEL_HAVE_ICONV
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == iconv_t(-1))
        return QByteArray();
    QByteArray in = s.toUtf8();
    // GB18030 uses at most four bytes for a character, so sixteen bytes hold any one code point.
    char out[16];
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return QByteArray();
    return QByteArray(out, int(sizeof out - outLeft));
#else
    return QByteArray();
#endif
}

} // namespace

QString GetPinyinChar(char32_t cp)
{
    // ASCII digits and letters come back as they are, upper case kept; other ASCII has no initial.
    if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'))
        return QString(QChar(char16_t(cp)));
    if (cp < 0x80)
        return QString();
    const QByteArray b = gbBytes(cp);
    // Only the GB2312 grid (both bytes A1..FE); GBK's extra codes have no initial.
    if (b.size() != 2)
        return QString();
    const auto hi = quint8(b.at(0));
    const auto lo = quint8(b.at(1));
    if (hi < 0xA1 || hi > 0xFE || lo < 0xA1 || lo > 0xFE)
        return QString();
    // The two bytes form one big-endian code, compared with the inclusive bounds of each range.
    const quint16 code = quint16(hi << 8 | lo);
    for (const PinyinRange &r : PinyinRanges) {
        if (code >= r.from && code <= r.to)
            return QString(QLatin1Char(r.letter));
    }
    return QString();
}

QString GetPinyinChar(const QString &character)
{
    if (character.isEmpty())
        return QString();
    // left(2) keeps a surrogate pair whole, so a character outside the BMP still gives its one
    // code point.
    const QList<uint> ucs = character.left(2).toUcs4();
    return ucs.isEmpty() ? QString() : GetPinyinChar(char32_t(ucs.first()));
}

QString GetPinyin(const QString &text)
{
    QString out;
    // A character without an initial adds nothing, so the result can be shorter than the text.
    for (const uint cp : text.toUcs4())
        out += GetPinyinChar(char32_t(cp));
    return out;
}

} // namespace Utils
