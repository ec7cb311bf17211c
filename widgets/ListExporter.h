#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <vector>

class ListView;

// A list as an export writes it: every column as shown (captions, widths),
// the rows in the order shown. In a workbook, a column whose every text
// shows a number (blanks around it, a ￥ in front, thousands commas allowed)
// and whose key names no code (codes stay text whatever they hold) is
// written as number cells in the format the list showed them (currency
// included), each the value the row holds where it holds one.
class ListExporter
{
public:
    explicit ListExporter(const ListView &list) : m_list(list) {}

    // Tab-separated, the captions first, CR LF after each line, UTF-8.
    QByteArray text() const;
    // An .xlsx workbook at path: the header row bold, column widths from
    // the headers.
    Result<void> writeWorkbook(const QString &path) const;

    // Spreadsheet column width for a header of the given width in twips:
    // whole hundreds, 5 for a header narrower than one twip.
    static int columnWidth(double twips);

private:
    const ListView &m_list;

    std::vector<bool> numberColumns() const;
};
