#pragma once

#include "Money.h"

#include <QString>
#include <QVariant>

// Cell texts of the report lists. Each is a direct formatter for one display
// format, cheap enough to run on every cell of a year of rows (no general
// pattern or date parser per cell).
namespace ReportCells {

// A stored date-time ("yyyy-MM-dd HH:mm:ss") as "MM-dd HH:mm"; empty for null.
QString MinuteCell(const QVariant &stored);
// The same as "HH:mm"; empty for null.
QString ClockCell(const QVariant &stored);
// A number in its shortest text ("3", "12.5"); null or empty reads "0".
QString NumberCell(const QVariant &value);

// Money formats, halves away from zero.
QString Fixed2(Money m); // "0.00"
QString Grouped2(Money m); // "#,##0.00"
QString Currency2(Money m); // "￥0.00"
QString GroupedCurrency2(Money m); // "￥#,##0.00"
QString Whole(Money m); // "0"
// "0.##" as the old runtime writes it: at most two decimals, a whole number
// keeps its point ("12."), 12.5 stays "12.5".
QString HashDecimals(Money m);
// "@@@@@@@@": right-aligned in a field of `width` characters; a longer text whole.
QString Padded(const QString &text, int width = 8);

// The money formats for a list column whose typed cells hold money (a Money
// or a stored number): the list keeps the value, these show it.
QString Fixed2Cell(const QVariant &value);
QString Grouped2Cell(const QVariant &value);
QString Currency2Cell(const QVariant &value);
QString WholeCell(const QVariant &value);
QString HashDecimalsCell(const QVariant &value);
// A cell's value as its plain text.
QString PlainCell(const QVariant &value);

// Bill state read as a whole number: 1 "免单", 2 "挂帐", anything else "现结".
QString VoucherStateText(const QVariant &value);

} // namespace ReportCells
