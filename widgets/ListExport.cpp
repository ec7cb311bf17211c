#include "ListExport.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FormControl.h"
#include "ListView.h"
#include "Money.h"
#include "Quantity.h"
#include "Result.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

namespace ListExport {

namespace {

FileOpener g_opener;

QString exportFolder()
{
    return AppState::appFile(QStringLiteral("Export"));
}

bool ensureExportFolder()
{
    return QDir().mkpath(exportFolder());
}

// A fresh workbook name: the window's name without "frm", then the time.
QString newWorkbookPath(const ListView *list)
{
    QString base = list->window() ? list->window()->objectName() : QString();
    if (base.startsWith(QLatin1String("frm"), Qt::CaseInsensitive))
        base = base.mid(3);
    if (base.isEmpty())
        base = QStringLiteral("List");
    base += QLatin1Char('-') + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(exportFolder());
    QString path = dir.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.xlsx").arg(base).arg(n));
    return path;
}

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

// Columns of codes, keys and phone numbers stay text even when they hold
// only digits: a spreadsheet would drop their leading zeros or sum them.
bool keyNamesACode(const QString &key)
{
    const QString k = key.toLower();
    return k.endsWith(QLatin1String("id")) || k.contains(QLatin1String("code")) || k.contains(QLatin1String("tel"))
        || k.contains(QLatin1String("phone")) || k.contains(QLatin1String("mobile"))
        || k.contains(QLatin1String("card"));
}

// A column is written as numbers when every text it shows is one; a column
// whose key names a code only when its rows hold numbers for it.
std::vector<bool> numberColumns(const ListView *list)
{
    std::vector<bool> numeric(size_t(list->columnCount()), false);
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString key = list->columnKey(c);
        const bool code = keyNamesACode(key);
        bool any = false;
        bool all = true;
        for (int r = 0; r < list->itemCount() && all; ++r) {
            const QString cell = list->text(r, c);
            if (cell.isEmpty())
                continue;
            any = true;
            ShownNumber shown;
            double typed = 0;
            all = readShownNumber(cell, shown) && (!code || ListView::typedNumber(list->value(r, key), typed));
        }
        numeric[size_t(c)] = any && all;
    }
    return numeric;
}

// The desktop launcher starts whether or not a program takes the file, so
// it answers true even when nothing opens; ask which program it would use.
bool desktopHasProgramFor(const QString &path)
{
#ifdef Q_OS_LINUX
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"),
                 QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name()});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}

void reportNotOpened(const QString &path)
{
    Dialogs::warning(
        QStringLiteral("文件已导出到 %1，但没有找到可以打开它的程序。").arg(QDir::toNativeSeparators(path)));
}

void reportNotWritten(const QString &path, const QString &why)
{
    QString text = QStringLiteral("导出文件 %1 写入失败！").arg(QDir::toNativeSeparators(path));
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    Dialogs::critical(text);
}

// Writes the export whole and opens it with the desktop's program for it;
// the path written, or "" when it was not (the box told why).
QString writeAndOpen(const QString &path, const QByteArray &bytes)
{
    const Result<void> written = SafeFile::write(path, bytes);
    if (!written) {
        reportNotWritten(path, written.failure().text());
        return QString();
    }
    if (!openWithDesktop(path))
        reportNotOpened(path);
    return path;
}

} // namespace

void setFileOpener(FileOpener opener)
{
    g_opener = std::move(opener);
}

bool openWithDesktop(const QString &path)
{
    if (g_opener)
        return g_opener(path);
    if (qEnvironmentVariableIntValue("QEL_NO_DESKTOP_OPEN") == 1)
        return true;
    const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return started && desktopHasProgramFor(path);
}

void SortListView(ListView *list, int column)
{
    if (list)
        list->sortByClickedColumn(column);
}

void FilterListView(ListView *list, const QString &text)
{
    if (!list)
        return;
    // By what the first column shows, formatted as it is shown.
    const QString wanted = text.toLower();
    list->keepRows([&](int row) {
        const QString own = list->text(row, 0);
        return !own.isEmpty() && own.toLower().contains(wanted);
    });
}

int excelColumnWidth(double twips)
{
    if (twips < 1)
        return 5;
    return int(std::floor(twips / 100.0));
}

QString ExportExcel(ListView *list)
{
    if (!list)
        return QString();
    if (!ensureExportFolder()) {
        reportNotWritten(exportFolder(), QString());
        return QString();
    }
    const QString path = newWorkbookPath(list);
    // The library writes a file of its own; it reaches the export folder
    // only whole, through the checked writer.
    QTemporaryDir scratch;
    const QString draft = scratch.filePath(QStringLiteral("book.xlsx"));
    const QByteArray nativeDraft = QFile::encodeName(draft);
    lxw_workbook *book = scratch.isValid() ? workbook_new(nativeDraft.constData()) : nullptr;
    if (!book) {
        reportNotWritten(path, QString());
        return QString();
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    const int columns = list->columnCount();
    for (int c = 0; c < columns; ++c) {
        const double twips = list->columnWidthTwips(c);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), excelColumnWidth(twips), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), list->columnCaption(c).toUtf8().constData(), bold);
    }
    const std::vector<bool> numeric = numberColumns(list);
    QHash<QByteArray, lxw_format *> numberFormats;
    for (int r = 0; r < list->itemCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString cell = list->text(r, c);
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
                ListView::typedNumber(list->value(r, list->columnKey(c)), value);
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, format);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        reportNotWritten(path, QString::fromUtf8(lxw_strerror(result)));
        return QString();
    }
    QFile drafted(draft);
    if (!drafted.open(QIODevice::ReadOnly)) {
        reportNotWritten(path, QString());
        return QString();
    }
    const QByteArray bytes = drafted.readAll();
    if (drafted.error() != QFileDevice::NoError) {
        reportNotWritten(path, QString());
        return QString();
    }
    return writeAndOpen(path, bytes);
}

QString textExportFile()
{
    return AppState::appFile(QStringLiteral("Export/Temp.txt"));
}

QString ExportText(ListView *list)
{
    if (!list)
        return QString();
    const QString path = textExportFile();
    if (!ensureExportFolder()) {
        reportNotWritten(path, QString());
        return QString();
    }
    QString out;
    const int columns = list->columnCount();
    for (int c = 0; c < columns; ++c)
        out += list->columnCaption(c) + QLatin1Char('\t');
    out += QStringLiteral("\r\n");
    for (int r = 0; r < list->itemCount(); ++r) {
        out += list->text(r, 0);
        for (int c = 1; c < columns; ++c)
            out += QLatin1Char('\t') + list->text(r, c);
        out += QStringLiteral("\r\n");
    }
    return writeAndOpen(path, out.toUtf8());
}

void CheckAll(ListView *list, bool checked)
{
    if (!list || !list->checkBoxes())
        return;
    for (int r = 0; r < list->itemCount(); ++r)
        list->setChecked(r, checked);
}

void FitLastColumn(ListView *list)
{
    if (!list || list->columnCount() == 0)
        return;
    const int last = list->columnCount() - 1;
    double sum = 0;
    for (int c = 0; c < last; ++c)
        sum = std::round(sum + list->columnWidthTwips(c));
    const double width = std::fabs(Twips::pixelsToTwips(list->width()) - sum) - 60;
    list->setColumnWidthTwips(last, width);
}

bool RemoveSelected(ListView *list)
{
    if (!list)
        return false;
    const int row = list->selectedRow();
    if (row < 0)
        return false;
    list->removeItem(row);
    list->setFocus();
    if (list->itemCount() > 0)
        list->selectRow(row >= 1 ? row - 1 : 0);
    else
        list->selectRow(-1);
    return true;
}

} // namespace ListExport
