#pragma once

#include <QString>
#include <QVariant>

// Text of a value on a printed report.
namespace ReportFormat {

// The value's ordinary text: null prints nothing, numbers with up to 15
// significant digits and no trailing zeros ("12.5", "3"), date-times as
// "yyyy-MM-dd HH:mm:ss", text as it is.
QString plainText(const QVariant &value);

// The value formatted with a display format: number patterns ("0", "0.00",
// "0.##", "#,##0.00", "￥0.00", "0%", sections "pos;neg;zero") round halves
// away from zero; date patterns ("yyyy-MM-dd HH:mm", "MM-dd hh:mm", where
// "hh" is the 24-hour clock) apply to date-times and date-time text; a few
// named formats ("Fixed", "Standard", "Percent", "Short Date", ...). A value
// the format does not fit (text under a number pattern) prints plain.
QString apply(const QVariant &value, const QString &format);

} // namespace ReportFormat
