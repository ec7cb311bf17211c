#pragma once

#include "Result.h"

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
    // Per row: its number on the sheet (the headings are row 1; blank rows
    // are left out of rows but still counted), and which of its cells were
    // empty (an empty numeric cell reads "0" all the same).
    QVector<int> sheetRows;
    QVector<QVector<bool>> emptyCells;
};

QString notWorkbookText();
// The sheet of that name (compared without case), or why it could not be
// read: a file that is no workbook is a refusal (notWorkbookText(), a wrong
// file chosen rather than a fault); a sheet missing or unreadable, or the
// live database file, an error describing it.
Result<XlsSheet> readXlsSheet(const QString &path, const QString &sheetName);
