#pragma once

#include "Failure.h"

#include <QDateTime>
#include <QString>

// Number reading and rounding, week bounds and text splitting.
namespace Utils {

// ---- Numbers --------------------------------------------------------------

// Error number used for a whole number that does not fit (as the old runtime's
// "Overflow").
constexpr int OverflowErrorNumber = 6;

// Raised when a whole-number conversion does not fit in 64 bits (or the value
// is not a number): error OverflowErrorNumber, "数值溢出".
Failure::Raised overflowError();

// The text with the full-width digits ０-９, point ．, minus －, plus ＋ and
// comma ， (what a Chinese input method types in full-width mode) as their
// ASCII forms, one character for one. Every reader of a typed number reads
// through it, so "５８.３４" is 58.34 wherever it is typed.
QString narrowNumberText(const QString &text);

// The number a text starts with, as every reader of a typed number finds it:
// leading blanks skipped, an optional sign, digits with "." as the decimal
// point whatever the locale and "," between thousands ("1,234.5"), an
// optional exponent ("1e3"); full-width forms as narrowNumberText reads them.
struct LeadingNumber
{
    QString number; // ASCII, the separators dropped ("-1234.5"); empty when there is none
    int end = 0; // where the number ends in the text (0 when there is none)
    // A comma beside the digits that does not group them by three ("1,10",
    // "1,,100", "1,5"): no number is read, for the box to refuse the text
    // rather than count the digits before the comma.
    bool misgrouped = false;
};
LeadingNumber leadingNumber(const QString &text);
// True when the text starts with a number whose commas do not group its
// digits by three: a box that counts a text without a number as 0 refuses it.
bool isMisgrouped(const QString &text);

// The number leadingNumber finds; a text that does not start with one reads 0.
double val(const QString &text);
// Length of the leading number Val reads (0 when there is none), for checks
// that need the whole text to be numeric.
int valLength(const QString &text);
// True when the whole text (blanks around allowed) is one number.
bool isNumeric(const QString &text);

// Whole-number conversion of the program: halves to even (12.5 -> 12,
// 13.5 -> 14), 64 bits; raises overflowError outside the 64-bit range.
qint64 cLng(double number);

// Rounds to a whole number with halves away from zero (2.5 -> 3, -2.5 -> -3),
// 64 bits; raises overflowError outside the 64-bit range.
qint64 RoundInt(double number);
// RoundInt without raising: false (and out untouched) when it does not fit.
bool tryRoundInt(double number, qint64 &out);

// How a number typed into a box with bounds (a setting, a count) reads.
enum class RangeRead { Ok, NotNumber, OutOfRange };
// The whole text as one number (blanks around it allowed, as isNumeric)
// between low and high; "1e400" and numbers past the bounds are OutOfRange.
RangeRead readNumberInRange(const QString &text, double low, double high, double &out);

// A number as plain decimal text, up to 15 significant digits, never with an
// exponent: 1e20 is "100000000000000000000", 1e-5 is "0.00001".
QString plainNumberText(double number);

// ---- Dates and texts ------------------------------------------------------

// First day of the week holding date, same time of day to the second.
// firstDayOfWeek: 1 Sunday .. 7 Saturday.
QDateTime GetWeekStart(const QDateTime &date, int firstDayOfWeek = 1);

// Splits text at its first blank: first is what precedes it, rest everything
// after it (further blanks kept). Without a blank: the whole text and "".
void SplitText(const QString &text, QString &first, QString &rest);

} // namespace Utils

// Pinyin initials of Chinese text.
namespace Utils {

// The initials of the text's characters joined in order.
QString GetPinyin(const QString &text);
// The initial of one character (its first code point): a lower-case letter for
// a GB2312 level-1 character, the character itself for an ASCII digit or
// letter, otherwise "".
QString GetPinyinChar(const QString &character);
QString GetPinyinChar(char32_t codePoint);

} // namespace Utils
