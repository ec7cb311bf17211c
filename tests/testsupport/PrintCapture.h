#pragma once

// Header only: print jobs belong to the report layer, which the shared test
// library does not link; tests that include it link services.

#include "EngineSupport.h"
#include "Report.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace TestSupport {

// While it lives, every print job becomes a PDF in a temporary folder of its
// own and is listed in jobs.
class PrintCapture
{
public:
    PrintCapture()
    {
        mend();
        Report::setJobObserver([this](const ReportJob &job) {
            jobs.append(job);
            if (afterJob)
                afterJob(job);
        });
    }
    ~PrintCapture()
    {
        Report::setJobObserver({});
        Report::setFailingPrintersForTesting({});
        qunsetenv("PRINT_TO_PDF_DIR");
    }
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    // Every later job fails; false when that could not be arranged.
    bool breakOutput() { return failPrintJobs(pdf.path()); }
    // Jobs reach the folder again.
    void mend() { qputenv("PRINT_TO_PDF_DIR", pdf.path().toUtf8()); }
    // Jobs on these printers fail, the others print (an empty list: none fail).
    void failOn(const QStringList &printers) { Report::setFailingPrintersForTesting(printers); }

    // "report@printer" of every job so far.
    QStringList reports() const
    {
        QStringList out;
        for (const ReportJob &j : jobs)
            out << j.report + QLatin1Char('@') + j.printer;
        return out;
    }

    QTemporaryDir pdf;
    QList<ReportJob> jobs;
    // Called after each job is listed, to change the printer between jobs.
    std::function<void(const ReportJob &)> afterJob;
};

} // namespace TestSupport
