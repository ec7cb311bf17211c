/*
 * Reads one named sheet of an .xls workbook through FreeXL. It opens the file, finds the sheet by
 * name without case, takes the headings from row 0 and then collects the data rows that have any
 * filled cell. Each column is judged numeric from those rows, and then every cell is turned into
 * its text. Handle closes the workbook on every return path.
 */
#include "XlsSheet.h"

#include "DbConnection.h"
#include "ErrorText.h"

#include <QFile>

#include <freexl.h>

namespace {

// Owns the FreeXL handle and closes it when it goes out of scope, whichever return is taken.
struct Handle
{
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

// Trailing zeros are trimmed only when there is a point. Example: 12.5 gives "12.5000000000" and
// then "12.5"; 3 gives "3." and then "3"; -0.0 gives "-0", which is returned as "0". Digits beyond
// the tenth decimal are lost.
QString numberText(double d)
{
    QString s = QString::number(d, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A cell as a value: numbers as double, texts (dates included) as QString,
// an empty cell as an invalid variant.
QVariant cellValue(const void *h, unsigned row, unsigned short col)
{
    FreeXL_CellValue cell;
    // A cell that cannot be read counts as empty.
    if (freexl_get_cell_value(h, row, col, &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integers become doubles, so the numeric test below checks only for Double.
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

} // namespace

QString notWorkbookText()
{
    return QStringLiteral("此文件不是Excel工作簿（.xls格式），不能读取。请选择用Excel保存的.xls文件。");
}

Result<XlsSheet> readXlsSheet(const QString &path, const QString &sheetName)
{
    const auto unread = [](const QString &why) { return Failure::error(ErrorText::GeneralErrorNumber, why); };
    XlsSheet sheet;
    XlsSheet *out = &sheet;
    // The reader's own descriptor on the database file would drop its locks.
    if (DbConnection::isDatabaseFile(path))
        return unread(QStringLiteral("不能打开正在使用的数据库文件"));
    Handle x;
    const QByteArray file = QFile::encodeName(path);
    int rc = freexl_open(file.constData(), &x.h);
    if (rc != FREEXL_OK)
        return Failure::refusal(notWorkbookText());
    unsigned sheets = 0;
    // If the count cannot be read, sheets stays 0 and the sheet is reported as not found.
    freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    int found = -1;
    for (unsigned i = 0; i < sheets && found < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) == 0)
            found = int(i);
    }
    if (found < 0)
        return unread(QStringLiteral("找不到工作表“%1”").arg(sheetName));
    unsigned rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(x.h, static_cast<unsigned short>(found)) != FREEXL_OK
        || freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
        return unread(QStringLiteral("不能读取工作表“%1”").arg(sheetName));
    // A sheet with no rows gives no headings and no data.
    if (rows == 0)
        return sheet;
    for (unsigned short c = 0; c < cols; ++c) {
        const QVariant v = cellValue(x.h, 0, c);
        out->headings << (v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString());
    }
    QVector<QVector<QVariant>> values;
    QVector<int> sheetRows;
    // A column starts numeric and loses that on any filled cell that is not a number.
    out->numeric = QVector<bool>(cols, true);
    QVector<bool> filled(cols, false);
    for (unsigned r = 1; r < rows; ++r) {
        QVector<QVariant> row;
        bool any = false;
        for (unsigned short c = 0; c < cols; ++c) {
            const QVariant v = cellValue(x.h, r, c);
            any = any || v.isValid();
            row << v;
        }
        // A row with no filled cell is skipped, so row indexes in the result differ from those of
        // the sheet.
        if (!any)
            continue; // a blank row left inside the sheet's area
        for (unsigned short c = 0; c < cols; ++c) {
            if (row[c].isValid()) {
                filled[c] = true;
                if (row[c].typeId() != QMetaType::Double)
                    out->numeric[c] = false;
            }
        }
        values << row;
        // The recorded number is the 1-based sheet row of each kept row: r = 1, the first data
        // row, is row 2.
        sheetRows << int(r) + 1;
    }
    for (unsigned short c = 0; c < cols; ++c)
        out->numeric[c] = out->numeric[c] && filled[c];
    out->sheetRows = sheetRows;
    for (const auto &row : values) {
        QStringList texts;
        QVector<bool> empty;
        for (unsigned short c = 0; c < cols; ++c) {
            const QVariant &v = row[c];
            empty << !v.isValid();
            if (!v.isValid())
                texts << (out->numeric[c] ? QStringLiteral("0") : QStringLiteral(""));
            else if (v.typeId() == QMetaType::Double)
                texts << numberText(v.toDouble());
            else
                texts << v.toString();
        }
        out->rows << texts;
        out->emptyCells << empty;
    }
    return sheet;
}
