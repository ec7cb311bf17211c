#include "ListExport.h"

#include "AppState.h"
#include "Clock.h"
#include "ErrorTrap.h"
#include "ListExporter.h"
#include "ListView.h"
#include "Result.h"
#include "SafeFile.h"
#include "Twips.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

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
    ErrorTrap::show(Failure::refusal(
        QStringLiteral("文件已导出到 %1，但没有找到可以打开它的程序。").arg(QDir::toNativeSeparators(path))));
}

void reportNotWritten(const QString &path, const QString &why)
{
    QString text = QStringLiteral("导出文件 %1 写入失败！").arg(QDir::toNativeSeparators(path));
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    ErrorTrap::show(Failure::refusal(text, Failure::Icon::Critical));
}

// Writes the export whole and opens it with the desktop's program for it;
// the path written, or "" when it was not (the box told why).
QString writeAndOpen(const QString &path, const QByteArray &bytes)
{
    // A new file: a link someone left under its name is replaced, never
    // written through.
    const Result<void> written = SafeFile::write(path, bytes, SafeFile::AtLink::Replace);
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
    // Named after this run, so a start after a killed export clears it.
    QTemporaryDir scratch(SafeFile::tempTemplate());
    const QString draft = scratch.filePath(QStringLiteral("book.xlsx"));
    const Result<void> drafted = scratch.isValid() ? ListExporter(*list).writeWorkbook(draft)
                                                   : Result<void>(Failure::refusal(QString()));
    if (!drafted) {
        reportNotWritten(path, drafted.failure().text());
        return QString();
    }
    QFile book(draft);
    if (!book.open(QIODevice::ReadOnly)) {
        reportNotWritten(path, QString());
        return QString();
    }
    const QByteArray bytes = book.readAll();
    if (book.error() != QFileDevice::NoError) {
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
    return writeAndOpen(path, ListExporter(*list).text());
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
