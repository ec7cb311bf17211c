#pragma once

#include "RecordSet.h"
#include "ReportData.h"
#include "ReportLayout.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class RecordSet;

// What one printed copy of a report was, for tests and diagnostics.
struct ReportJob
{
    QString report; // layout name
    QString caption; // job name (document name)
    QString printer; // printer name; empty = the system default
    QString pdfFile; // the file written when printing to PDF files
    QString queue; // the CUPS queue that took the job
    int serverJob = 0; // its job id there
    int pages = 0;
};

// A designed report: a layout fed with rows, its labels set by code, printed
// without a dialog on the printer named or previewed. Each job has a report
// of its own, so nothing one job sets reaches another. Errors (unknown
// section or control, printer failure) raise ReportError.
class Report
{
public:
    explicit Report(const ReportLayout &layout);
    static Report fromFile(const QString &fileName);

    // A new report of the layout "layouts/<name>.json" under the program
    // folder, the file read once and kept. Raises ReportError when the
    // layout is missing or malformed.
    static Report load(const QString &name);
    // Forgets the layouts read (a test that changes the files).
    static void clearCache();

    const ReportLayout &layout() const { return m_layout; }
    QString name() const { return m_layout.name; }

    // The data source: one detail section per row, in the rows' order.
    void setDataSource(const ReportData &data) { m_data = data; }
    void setDataSource(const RecordSet &rs);
    const ReportData &dataSource() const { return m_data; }

    bool hasControl(const QString &section, const QString &control) const;
    // Sets a label's text, found by its section's name and its own name.
    void setLabelCaption(const QString &section, const QString &control, const QString &caption);
    QString labelCaption(const QString &section, const QString &control) const;

    // The job's name in the print queue (and the PDF file's name).
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption.isEmpty() ? m_layout.caption : m_caption; }

    // Prints all pages on the printer named (empty: the print server's
    // default queue) without a dialog; with PRINT_TO_PDF_DIR set, writes a
    // PDF file instead. Each copy is a job, printed only once CUPS took it:
    // a queue that is missing, refuses jobs or is stopped, and a job CUPS
    // refuses, raise ReportError.
    void print(const QString &printer, int copies = 1) const;

    // Lays out and paints every page on a device already set up (page size
    // is set from the layout): a job's PDF file, the preview's printer.
    // `target` names the file or printer in the messages. Answers the number
    // of pages.
    int render(QPagedPaintDevice *device, const QString &target) const;
    // Paints the whole report as one continuous page into a white picture of
    // dpi dots per inch, the width of its paper (pictures of a document on
    // screen). Raises ReportError as printing does.
    QImage renderImage(int dpi) const;
    // Sets the device's page size from the layout, without margins.
    void setupPage(QPagedPaintDevice *device) const;

    // The folder every job is written into as a PDF file instead of
    // printed: the environment variable PRINT_TO_PDF_DIR; empty when unset.
    static QString pdfFolder();

    // Called after each printed copy (tests look at what printed).
    static void setJobObserver(std::function<void(const ReportJob &)> observer);
    // Test hook: every job on one of these printers fails as a jammed
    // printer does (ReportError); an empty list ends it.
    static void setFailingPrintersForTesting(const QStringList &printers);

private:
    ReportControl *findLabel(const QString &section, const QString &control);
    void printOnce(const QString &printer) const;

    ReportLayout m_layout;
    ReportData m_data;
    QString m_caption;
};

// The name of a job's PDF file in `dir`: the caption made safe for a file
// name, with a counter when the name is taken ("x.pdf", "x_2.pdf", ...).
QString reportPdfFileName(const QString &dir, const QString &caption);
