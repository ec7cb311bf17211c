#pragma once

#include "ListView.h"

#include <type_traits>

// A list bound to the fields of one window: Field is an enum class naming
// its fields, and the calls that read or write a row's value or a cell take
// only that enum. Another list's enum, or a bare number, does not compile,
// so a column read from the wrong list is caught by the compiler.
//
// A field and the column that shows it share their number (a list of texts,
// or typed rows shown through showFields); fields past the last column are
// values set beside the row (flags, keys). Code shared by every list still
// takes a ListView and its numbers.
template<typename Field>
class FieldList : public ListView
{
    static_assert(std::is_enum_v<Field> && !std::is_convertible_v<Field, int>,
                  "a list's fields are an enum class of their own");

public:
    using ListView::ListView;

    static constexpr int number(Field field) { return int(field); }

    QVariant value(int row, Field field) const { return ListView::value(row, number(field)); }
    bool hasValue(int row, Field field) const { return ListView::hasValue(row, number(field)); }
    void setValue(int row, Field field, const QVariant &value) { ListView::setValue(row, number(field), value); }
    QVariant columnValue(int row, Field column) const { return ListView::columnValue(row, number(column)); }
    QString text(int row, Field column) const { return ListView::text(row, number(column)); }
    void setText(int row, Field column, const QString &text) { ListView::setText(row, number(column), text); }
    void setCellForeground(int row, Field column, const QColor &color)
    {
        ListView::setCellForeground(row, number(column), color);
    }
    QColor cellForeground(int row, Field column) const { return ListView::cellForeground(row, number(column)); }
    bool cellBold(int row, Field column) const { return ListView::cellBold(row, number(column)); }
    void setColumnSortsByNumber(Field column, bool on) { ListView::setColumnSortsByNumber(number(column), on); }
    void setColumnHidden(Field column, bool hide) { ListView::setColumnHidden(number(column), hide); }
    bool isColumnHidden(Field column) const { return ListView::isColumnHidden(number(column)); }
    void setHeaderArrow(Field column, const QString &arrowKey) { ListView::setHeaderArrow(number(column), arrowKey); }

    // Anything but this list's own Field is refused here, by name.
    template<typename Other>
    QVariant value(int, Other) const = delete;
    template<typename Other>
    bool hasValue(int, Other) const = delete;
    template<typename Other>
    void setValue(int, Other, const QVariant &) = delete;
    template<typename Other>
    QVariant columnValue(int, Other) const = delete;
    template<typename Other>
    QString text(int, Other) const = delete;
    template<typename Other>
    void setText(int, Other, const QString &) = delete;
    template<typename Other>
    void setCellForeground(int, Other, const QColor &) = delete;
    template<typename Other>
    QColor cellForeground(int, Other) const = delete;
    template<typename Other>
    bool cellBold(int, Other) const = delete;
    template<typename Other>
    void setColumnSortsByNumber(Other, bool) = delete;
    template<typename Other>
    void setColumnHidden(Other, bool) = delete;
    template<typename Other>
    bool isColumnHidden(Other) const = delete;
    template<typename Other>
    void setHeaderArrow(Other, const QString &) = delete;
};

// A configured list (its columns from the stored column setup) bound to the
// fields a window reads of it. Field is an enum class declared by the module
// that owns the list's query, beside fieldKey(Field): the name the column
// setup stores for it. The column setup may move or hide the column, so a
// field is found by that name, shown or hidden; a field the setup does not
// carry at all has no value.
template<typename Field>
class ConfiguredList : public ListView
{
    static_assert(std::is_enum_v<Field> && !std::is_convertible_v<Field, int>,
                  "a list's fields are an enum class of their own");

public:
    using ListView::ListView;

    // The field's place in the rows; -1 when the setup lacks it.
    int fieldNumber(Field field) const { return fieldOfKey(fieldKey(field)); }
    QVariant value(int row, Field field) const
    {
        const int n = fieldNumber(field);
        return n < 0 ? QVariant() : ListView::value(row, n);
    }

    template<typename Other>
    QVariant value(int, Other) const = delete;
};
