#pragma once

#include "Report.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

// The printers print jobs go to. A job is a value that names its printer:
// nothing is switched for it, so other programs' printing and the jobs
// before and after it stay where they were.
namespace Printers {

// The installed printers' names (the print server's destinations), or the
// test list.
QStringList installedPrinters();
bool isInstalled(const QString &name);
// Whether a job on `name` has a queue to go to: an installed printer, or
// empty for the system's default; when printing to PDF files any name
// (unless a test list of installed printers is set).
bool hasQueue(const QString &name);

// Printing to PDF files: on when the environment variable PRINT_TO_PDF_DIR
// names a folder; every job then becomes a PDF file in it.
bool pdfMode();
QString pdfDir();

// Test hook: a fixed list of installed printers (nullopt: the real ones).
void setInstalledPrintersForTesting(const std::optional<QStringList> &names);

// One print: the job's own report (layout, data and labels), the printer it
// goes to and how many copies.
struct PrintJob
{
    Report report;
    // As the settings name it: empty for the receipt printer (jobPrinter).
    QString printer;
    int copies = 1;
};

// The printer a job named `name` prints on, blanks stripped: the receipt
// printer for an empty name; where that is empty too, the start-up default
// (SystemInfo::DefaultPrinterName), or the print server's default queue
// (empty) when there is none or it is gone.
// A name no installed printer bears raises ReportError naming it: a job
// never prints on another printer instead.
QString jobPrinter(const QString &name);

// Prints the job on its printer, max(1, copies) copies. Raises ReportError
// as Report::print does, and for a printer that is not installed.
void print(const PrintJob &job);
// The same, answering how it ended: done, or its error, whose description
// is errorDescription's.
Result<void> attemptPrint(const PrintJob &job);

// Why a job on `name` (taken as jobPrinter takes it: empty for the receipt
// printer) would not print now, as the print server says, in Chinese; empty
// when it would. A printer that is not installed is named as missing.
// Printing to PDF files the server is not asked.
QString queueRefusal(const QString &name = QString());

// Remembers the system's default printer of this moment as the start-up
// default (SystemInfo::DefaultPrinterName): the main window's first start.
void rememberDefaultPrinter();

// The receipt printer's name: the setting "Printer", read at every job.
QString receiptPrinterName();
// Replaces where the setting is read (tests); an empty reader restores the
// settings store.
void setReceiptPrinterReader(std::function<QString()> reader);

inline int copies(long long n)
{
    return n < 1 ? 1 : int(qMin<long long>(n, 999));
}

// The text of an error for the user's box (ReportError, DbError, others).
QString errorDescription(const std::exception &e);
QString errorDescription(std::exception_ptr error);

} // namespace Printers
