#pragma once

#include <QString>
#include <QStringList>

// Rules of the options window without its widgets: how stored settings are
// read into its boxes, how boxes are read back, and the print check.
namespace OptionRules {

// A stored value read as a whole number: the leading number, halves to even;
// 0 when empty, not a number or out of range.
qint64 wholeNumber(const QString &text);

// The leading number of a text as plain decimal text ("2.5abc" -> "2.5",
// "" -> "0", never an exponent).
QString numberText(const QString &text);

// Radio index of PayMoneyFormat (1, 2, else 0); item of HClose (1, else 0);
// item of IndustryCategory (1 when its number is exactly 1, else 0); item of
// the start page (1, else 0).
int payMoneyFormatIndex(const QString &stored);
int closeHouseIndex(const QString &stored);
int industryCategoryIndex(const QString &stored);
int topWebIndex(const QString &stored);

// Copies boxes and the lock time are loaded as 16-bit whole numbers (halves
// to even): true when the box's leading number still fits that.
bool fitsShort(const QString &text);
inline const QString CopiesRangeText = QStringLiteral("打印份数超出范围，最多32767份！");
inline const QString LockTimeRangeText = QStringLiteral("锁定时间超出范围，最多32767分钟！");

// The hidden lock-time box: the stored leading number, "0" when negative.
QString lockTimeText(const QString &stored);
// What a save of the checkout defaults stores (the whole part) and what the
// mirror takes (rounded, halves to even).
QString lockTimeStored(const QString &box);
int lockTimeMirror(const QString &box);

// The final-bill copies box: the stored whole number when above 1, else "1".
QString endBillNumText(const QString &stored);

// The whole-venue discount factor: a number above 0 and at most 1 (blanks
// around allowed).
bool discountFactorValid(const QString &text);
// The message refusing the factor box's text, empty when it may be saved. A
// text that is no number is refused ticked or not; range and sign only matter
// while the discount is on.
QString discountFactorProblem(const QString &text, bool discountOn);
// The factor as it is stored and logged: held in single precision, shortest text.
QString discountFactorText(const QString &text);

// The print check's input and its corrections.
struct Station
{
    bool enabled = false;
    QString copies;
    bool printerChosen = false;
};
struct PrintInput
{
    QString endBillNum;
    QString outSaleNum;
    bool useKitchen = false;
    Station stations[5]; // stations 1..5
};

// Corrects copies below 1 to "1" (bill, counter sale, enabled stations up
// to the failing one) and answers 0 when it passes, else the number of the
// first enabled station (in the order 1..5) without a printer.
int checkPrintInput(PrintInput &input);
// The message of a station without a printer.
QString stationMessage(int station);

// The order stations are written in, and their controls (their settings
// keys: Settings::stationIds).
struct StationKeys
{
    int station;
    const char *enableBox;
    const char *printerList;
    const char *copiesBox;
};
extern const StationKeys StationsInWriteOrder[5];
const StationKeys &stationKeys(int station);

} // namespace OptionRules
