#pragma once

#include "Money.h"

#include <QString>
#include <QVariant>

// Cell texts of the report lists. Each is a direct formatter for one display
// format, cheap enough to run on every cell of a year of rows (no general
// pattern or date parser per cell).
namespace ReportCells {

// A stored date-time ("yyyy-MM-dd HH:mm:ss") as "MM-dd HH:mm"; empty for null.
QString minuteCell(const QVariant &stored);
// The same as "HH:mm"; empty for null.
QString clockCell(const QVariant &stored);
// A number in its shortest text ("3", "12.5"); null or empty reads "0".
QString numberCell(const QVariant &value);

// Money formats, halves away from zero.
QString fixed2(Money m); // "0.00"
QString grouped2(Money m); // "#,##0.00"
QString currency2(Money m); // "￥0.00"
QString groupedCurrency2(Money m); // "￥#,##0.00"
QString Whole(Money m); // "0"
// "0.##" as the old runtime writes it: at most two decimals, a whole number
// keeps its point ("12."), 12.5 stays "12.5".
QString hashDecimals(Money m);
// "@@@@@@@@": right-aligned in a field of `width` characters; a longer text whole.
QString padded(const QString &text, int width = 8);

// The money formats for a list column whose typed cells hold money (a Money
// or a stored value): the list keeps the value, these show it; a stored
// value that is no number (StoredFigure) shows the mark.
QString fixed2Cell(const QVariant &value);
QString currency2Cell(const QVariant &value);
QString wholeCell(const QVariant &value);
QString hashDecimalsCell(const QVariant &value);
// Up to two decimals without trailing zeros or point ("6", "12.5"), as a
// cashier writes a quantity.
QString compactCell(const QVariant &value);
// A cell's value as its plain text.
QString plainCell(const QVariant &value);

// Bill state read as a whole number: 1 "免单", 2 "挂帐", anything else "现结".
QString voucherStateText(const QVariant &value);

} // namespace ReportCells
