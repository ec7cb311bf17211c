#pragma once

#include "Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// How stored values read as C++ values and as the text a list shows.

// The kind of a column as declared in the schema; decides the text of an
// empty field (GetFieldValue).
enum class FieldKind {
    SmallInt,
    Integer,
    Double,
    Currency,
    Numeric, // empty reads "0"
    Date, // empty reads "1900-01-01 01:01"
    Single,
    Byte,
    Boolean,
    Text,
    Memo,
    Binary,
    Unknown // empty reads ""
};

// Kind from a declared column type ("INTEGER", "CURRENCY", "DATETIME", ...).
FieldKind fieldKindFromDeclType(const QString &declType);

// Date-times are stored as text in this one format.
inline const QString DbDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
QString toDbText(const QDateTime &dt);
QDateTime fromDbText(const QString &text);

// The number a value holds; a text gives the number it starts with, and
// a null value or a text that starts with none reads 0.
double leadingNumberOf(const QVariant &value);

namespace DbValues {

// A stored figure that a save changes (a balance, points, a stock, a cost),
// read before it is written back: null, or an empty or blank text, reads 0;
// a number, or a text that SQLite takes wholly as one, reads when the type
// holds it. Anything else (another text, full-width digits, a thousands
// comma, infinity, a blob, a number past the type) answers false: SQLite's
// arithmetic on it would store infinity or a figure that was never there.
bool readStoredMoney(const QVariant &value, Money &out);

// Converts a C++ value for binding: Money as a double of four decimals,
// QDateTime as DbDateTimeFormat text, others unchanged.
QVariant bindValue(const QVariant &value);
inline QVariant bindValue(Money m)
{
    return QVariant(m.toDouble());
}
inline QVariant bindValue(const QDateTime &dt)
{
    return QVariant(toDbText(dt));
}

// The text of a stored value: a null numeric field reads "0", a null date
// "1900-01-01 01:01", other nulls "".
QString GetFieldValue(const QVariant &value, FieldKind kind);
// A text with its single quotes doubled.
QString ReplaceQuote(const QString &text);

} // namespace DbValues
