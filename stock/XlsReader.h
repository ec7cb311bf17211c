#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One sheet of an .xls workbook read with FreeXL: the first row holds the
// headings, every further row is data. Each column is numeric when all its
// filled data cells are numbers, text otherwise; a cell reads as the text a
// record field of that kind gives (an empty numeric cell "0", an empty text
// cell "", a number its plain decimal text).
struct XlsSheet
{
    QStringList headings;
    QVector<QStringList> rows; // every row as wide as the headings
    QVector<bool> numeric; // per column
};

// False, with the reason in error, when the file does not open as a
// workbook (error is then NotWorkbookText()) or has no sheet of that name
// (compared without case).
QString NotWorkbookText();
bool ReadXlsSheet(const QString &path, const QString &sheetName, XlsSheet *out, QString *error);
