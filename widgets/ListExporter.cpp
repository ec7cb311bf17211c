#include "ListExporter.h"

#include "ListSort.h"
#include "ListView.h"
#include "StoredFigure.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <xlsxwriter.h>

namespace {

// A number as a list shows it, and the spreadsheet format that shows it so:
// blanks around it (a right-aligned field), a minus, a currency sign, digits
// with or without thousands commas, decimals or a bare point ("12." of
// "0.##"). "0012" is a code, not a number.
struct ShownNumber
{
    double value = 0;
    QByteArray format;
};

bool readShownNumber(const QString &shown, ShownNumber &out)
{
    static const QRegularExpression number(
        QStringLiteral("^(-?)(￥?)(0|[1-9]\\d{0,2}(?:,\\d{3})+|[1-9]\\d*)(\\.\\d*)?$"));
    const QRegularExpressionMatch m = number.match(shown.trimmed());
    if (!m.hasMatch())
        return false;
    const QString whole = m.captured(3);
    const QString decimals = m.captured(4);
    QByteArray format = m.captured(2).isEmpty() ? QByteArray() : QByteArrayLiteral("\"\xEF\xBF\xA5\"");
    format += whole.contains(QLatin1Char(',')) ? QByteArrayLiteral("#,##0") : QByteArrayLiteral("0");
    if (!decimals.isEmpty())
        format += '.' + QByteArray(decimals.size() - 1, '0');
    out.format = format;
    out.value = (QString(whole).remove(QLatin1Char(',')) + decimals).toDouble();
    if (!m.captured(1).isEmpty())
        out.value = -out.value;
    return true;
}

// Columns of codes, keys, mnemonics and phone and card numbers stay text
// whatever they hold: a spreadsheet would drop their leading zeros or sum
// them. A card's part of a bill (CardPay) is money, not a card number.
bool keyNamesACode(const QString &key)
{
    const QString k = key.toLower();
    return k.endsWith(QLatin1String("id")) || k.contains(QLatin1String("code")) || k.contains(QLatin1String("mnemonic"))
        || k.contains(QLatin1String("tel")) || k.contains(QLatin1String("phone")) || k.contains(QLatin1String("mobile"))
        || k.contains(QLatin1String("idcard")) || k.contains(QLatin1String("idcare"));
}

} // namespace

int ListExporter::columnWidth(double twips)
{
    if (twips < 1)
        return 5;
    return int(std::floor(twips / 100.0));
}

// A column is written as numbers when every text it shows is one, unless
// its key names a code. A damaged figure's mark stays a text among them.
std::vector<bool> ListExporter::numberColumns() const
{
    std::vector<bool> numeric(size_t(m_list.columnCount()), false);
    for (int c = 0; c < m_list.columnCount(); ++c) {
        if (keyNamesACode(m_list.columnKey(c)))
            continue;
        bool any = false;
        bool all = true;
        for (int r = 0; r < m_list.itemCount() && all; ++r) {
            const QString cell = m_list.text(r, c);
            if (cell.isEmpty() || cell == StoredFigure::mark())
                continue;
            any = true;
            ShownNumber shown;
            all = readShownNumber(cell, shown);
        }
        numeric[size_t(c)] = any && all;
    }
    return numeric;
}

Result<void> ListExporter::writeWorkbook(const QString &path) const
{
    const QByteArray nativePath = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(nativePath.constData());
    if (!book)
        return Failure::refusal(QString());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    const int columns = m_list.columnCount();
    for (int c = 0; c < columns; ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columnWidth(m_list.columnWidthTwips(c)), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), m_list.columnCaption(c).toUtf8().constData(), bold);
    }
    const std::vector<bool> numeric = numberColumns();
    QHash<QByteArray, lxw_format *> numberFormats;
    for (int r = 0; r < m_list.itemCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString cell = m_list.text(r, c);
            if (cell.isEmpty())
                continue;
            ShownNumber shown;
            if (numeric[size_t(c)] && readShownNumber(cell, shown)) {
                lxw_format *&format = numberFormats[shown.format];
                if (!format) {
                    format = workbook_add_format(book);
                    format_set_num_format(format, shown.format.constData());
                }
                // The row's own value where it holds one: exact, whatever
                // the cell rounds it to.
                double value = shown.value;
                ListSort::typedNumber(m_list.columnValue(r, c), value);
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, format);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        return Failure::refusal(QString::fromUtf8(lxw_strerror(result)));
    return {};
}

QByteArray ListExporter::text() const
{
    QString out;
    const int columns = m_list.columnCount();
    for (int c = 0; c < columns; ++c)
        out += m_list.columnCaption(c) + QLatin1Char('\t');
    out += QStringLiteral("\r\n");
    for (int r = 0; r < m_list.itemCount(); ++r) {
        out += m_list.text(r, 0);
        for (int c = 1; c < columns; ++c)
            out += QLatin1Char('\t') + m_list.text(r, c);
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}
