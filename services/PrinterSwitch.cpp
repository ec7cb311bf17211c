#include "PrinterSwitch.h"

#include "CupsQueue.h"
#include "ReportError.h"
#include "ReportLayout.h"
#include "Settings.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <QDir>
#include <QProcessEnvironment>
#include <cmath>

namespace PrinterSwitch {

namespace {
// The job's printer while a job runs; unset between jobs, when the start-up
// default is the default.
std::optional<QString> g_current;
std::optional<QStringList> g_testPrinters;
int g_selectCount = 0;
} // namespace

QString currentPrinterName()
{
    return g_current ? *g_current : SystemInfo::DefaultPrinterName.trimmed();
}

QStringList installedPrinters()
{
    if (g_testPrinters)
        return *g_testPrinters;
    return CupsQueue::destinations();
}

bool isInstalled(const QString &name)
{
    return installedPrinters().contains(name);
}

bool pdfMode()
{
    return !pdfDir().isEmpty();
}

QString pdfDir()
{
    return qEnvironmentVariable("PRINT_TO_PDF_DIR").trimmed();
}

bool hasQueue(const QString &name)
{
    const QString stripped = name.trimmed();
    // PDF files take any name, unless a test gave the installed printers.
    return stripped.isEmpty() || (pdfMode() && !g_testPrinters) || isInstalled(stripped);
}

bool SelectPrinter(const QString &name)
{
    ++g_selectCount;
    if (!hasQueue(name))
        return false;
    g_current = name.trimmed();
    return true;
}

void setInstalledPrintersForTesting(const std::optional<QStringList> &names)
{
    g_testPrinters = names;
}

int selectCount()
{
    return g_selectCount;
}

} // namespace PrinterSwitch

namespace PrinterSwitch {

namespace {
std::function<QString()> g_receiptReader;

QString readReceiptSetting()
{
    return Settings::receiptPrinter();
}
} // namespace

QString receiptPrinterName()
{
    return g_receiptReader ? g_receiptReader() : readReceiptSetting();
}

void setReceiptPrinterReader(std::function<QString()> reader)
{
    g_receiptReader = std::move(reader);
}

void SetPrinter(const QString &name)
{
    const QString chosen = name.isEmpty() ? receiptPrinterName() : name;
    if (chosen.trimmed().isEmpty())
        return;
    if (chosen == PrinterSwitch::currentPrinterName())
        return;
    // A printer that is not installed (a station's printer taken away, a
    // setting from another machine) fails the job: printed on another
    // printer, the order would reach the wrong kitchen and count as done.
    if (!PrinterSwitch::SelectPrinter(chosen))
        throw ReportError::failed(CupsQueue::missingText(chosen.trimmed()));
}

QString queueRefusal(const QString &name)
{
    // The printer the job would print on, as SetPrinter and SelectPrinter
    // would choose it.
    const QString chosen = name.isEmpty() ? receiptPrinterName() : name;
    if (!hasQueue(chosen))
        return CupsQueue::missingText(chosen.trimmed());
    if (pdfMode())
        return QString();
    QString target = PrinterSwitch::currentPrinterName();
    if (!chosen.trimmed().isEmpty())
        target = chosen.trimmed();
    try {
        CupsQueue::readyQueue(target);
    } catch (...) {
        return errorDescription(std::current_exception());
    }
    return QString();
}

void RestorePrinter()
{
    // The start-up default may itself be gone; the choice then falls back to
    // the system default rather than staying on the job's printer.
    if (!PrinterSwitch::SelectPrinter(SystemInfo::DefaultPrinterName))
        PrinterSwitch::SelectPrinter(QString());
}

void runPrintJob(const QString &printer, const std::function<void()> &body)
{
    try {
        SetPrinter(printer);
        body();
    } catch (...) {
        RestorePrinter();
        throw;
    }
    RestorePrinter();
}

Result<void> printJob(const QString &printer, const std::function<void()> &body)
{
    return attempt([&] { runPrintJob(printer, body); });
}

void rememberDefaultPrinter()
{
    SystemInfo::DefaultPrinterName = CupsQueue::defaultDestination();
}

QString errorDescription(const std::exception &e)
{
    // The one thrown type tells its failure's description as its message.
    return QString::fromUtf8(e.what());
}

QString errorDescription(std::exception_ptr error)
{
    return Failure::caught(error).description();
}

} // namespace PrinterSwitch
