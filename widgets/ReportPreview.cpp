#include "ReportPreview.h"

#include "Dialogs.h"
#include "Printers.h"
#include "Report.h"
#include "SystemInfo.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace ReportPreview {

int preview(Report &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.caption());
    // The print dialog of the preview starts on the start-up default printer.
    const QString printerName = SystemInfo::DefaultPrinterName.trimmed();
    if (!printerName.isEmpty() && !Printers::pdfMode())
        printer.setPrinterName(printerName);
    // The layout places everything from the paper's corner.
    printer.setFullPage(true);
    report.setupPage(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.caption().isEmpty() ? report.name() : report.caption());
    // Qt's preview closes only by Escape or its title bar: a 关闭 at the end
    // of its toolbar.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *close = bar->addAction(QStringLiteral("关闭"), &dialog, &QDialog::reject);
        close->setObjectName(QStringLiteral("actClose"));
    }
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report, &failure](QPrinter *p) {
        try {
            report.render(p, p->printerName());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Printing to PDF files, the preview's print button writes the file as
    // every other job does, without the print dialog and its home-folder file.
    if (Printers::pdfMode()) {
        const QList<QAction *> actions = dialog.findChildren<QAction *>();
        for (QAction *action : actions) {
            if (!QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print())))
                continue;
            action->setObjectName(QStringLiteral("actPrint"));
            QObject::connect(action, &QAction::triggered, &dialog, [&report, &dialog, &failure] {
                try {
                    report.print(SystemInfo::DefaultPrinterName.trimmed(), 1);
                    dialog.accept();
                } catch (...) {
                    failure = std::current_exception();
                    dialog.reject();
                }
            });
        }
    }
    const int result = Dialogs::execModal(&dialog);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace ReportPreview
