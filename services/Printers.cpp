#include "Printers.h"

#include "CupsQueue.h"
#include "ReportError.h"
#include "Settings.h"
#include "SystemInfo.h"

namespace Printers {

namespace {
std::optional<QStringList> g_testPrinters;
std::function<QString()> g_receiptReader;
} // namespace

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
    return Report::pdfFolder();
}

bool hasQueue(const QString &name)
{
    const QString stripped = name.trimmed();
    // PDF files take any name, unless a test gave the installed printers.
    return stripped.isEmpty() || (pdfMode() && !g_testPrinters) || isInstalled(stripped);
}

void setInstalledPrintersForTesting(const std::optional<QStringList> &names)
{
    g_testPrinters = names;
}

QString receiptPrinterName()
{
    return g_receiptReader ? g_receiptReader() : Settings::receiptPrinter();
}

void setReceiptPrinterReader(std::function<QString()> reader)
{
    g_receiptReader = std::move(reader);
}

QString jobPrinter(const QString &name)
{
    const QString chosen = (name.isEmpty() ? receiptPrinterName() : name).trimmed();
    if (chosen.isEmpty()) {
        // No printer named: the default the program started with, or the
        // server's own when that one is gone since.
        const QString startup = SystemInfo::DefaultPrinterName.trimmed();
        return hasQueue(startup) ? startup : QString();
    }
    // A printer that is not installed (a station's printer taken away, a
    // setting from another machine) fails the job: printed on another
    // printer, the order would reach the wrong kitchen and count as done.
    if (!hasQueue(chosen))
        throw ReportError::failed(CupsQueue::missingText(chosen));
    return chosen;
}

void print(const PrintJob &job)
{
    job.report.print(jobPrinter(job.printer), copies(job.copies));
}

Result<void> attemptPrint(const PrintJob &job)
{
    return attempt([&] { print(job); });
}

QString queueRefusal(const QString &name)
{
    try {
        const QString printer = jobPrinter(name);
        if (!pdfMode())
            CupsQueue::readyQueue(printer);
    } catch (...) {
        return errorDescription(std::current_exception());
    }
    return QString();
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

} // namespace Printers
