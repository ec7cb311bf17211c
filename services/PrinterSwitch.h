#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

// Choosing the printer of each print job. The program keeps its own "default
// printer": the printer that jobs print on. A job makes its printer the
// default, prints, and the start-up default is made the default again, so
// other programs' printing is never redirected.
namespace PrinterSwitch {

// The printer jobs print on now: the job's printer while a job runs, else the
// start-up default (SystemInfo::DefaultPrinterName); empty means the system's
// default printer.
QString currentPrinterName();

// Makes the named printer (blanks stripped) the one jobs print on. A name that
// no installed printer bears changes nothing and answers false; when printing
// to PDF files every name is accepted (unless a test list of installed
// printers is set). An empty name stands for the system's
// default printer and is always accepted.
bool SelectPrinter(const QString &name);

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

// Test hooks: a fixed list of installed printers (nullopt: the real ones) and
// the number of SelectPrinter calls so far.
void setInstalledPrintersForTesting(const std::optional<QStringList> &names);
int selectCount();

} // namespace PrinterSwitch

namespace PrinterSwitch {

// Makes the job's printer the default when it is not already. An empty name
// means the receipt printer, the setting "Printer"; a name that is blank
// after that leaves the default as it is. The name is compared exactly with
// the current default. A printer that is not installed raises ReportError
// naming it: a job never prints on another printer instead.
void SetPrinter(const QString &name = QString());

// Why a job on `name` (taken as SetPrinter takes it: empty for the receipt
// printer) would not print now, as the print server says, in Chinese; empty
// when it would. A printer that is not installed is named as missing.
// Printing to PDF files the server is not asked.
QString queueRefusal(const QString &name = QString());

// Makes the start-up default printer (SystemInfo::DefaultPrinterName, remembered
// by the first-start load) the default again, always.
void RestorePrinter();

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

// One print job: SetPrinter(printer), body, RestorePrinter. When anything
// raises inside, the default printer is restored first and the error goes on
// to the caller, who reports it its own way.
void runPrintJob(const QString &printer, const std::function<void()> &body);
// The same job answering how it ended: done, or its error, whose
// description is errorDescription's.
Result<void> printJob(const QString &printer, const std::function<void()> &body);

// The text of an error for the user's box (ReportError, DbError, others).
QString errorDescription(const std::exception &e);
QString errorDescription(std::exception_ptr error);

} // namespace PrinterSwitch
