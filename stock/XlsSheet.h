#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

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

// Why a sheet could not be read: the file is no workbook (description
// notWorkbookText(), a wrong file chosen rather than a fault), the sheet is
// missing or unreadable, or the file is the live database.
class XlsError : public std::runtime_error
{
public:
    XlsError(const QString &description, bool notWorkbook = false);
    QString description() const { return m_description; }
    bool notWorkbook() const { return m_notWorkbook; }

private:
    QString m_description;
    bool m_notWorkbook;
};

QString notWorkbookText();
// The sheet of that name (compared without case); raises XlsError.
XlsSheet readXlsSheet(const QString &path, const QString &sheetName);
