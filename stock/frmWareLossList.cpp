/*
 * Opens the list of overflow and loss documents. It gives the shared document browser this
 * window's frame and the OverflowLoss kind. ShowMe without a period keeps one window; ShowMe with
 * a period goes through PeriodFrame.
 */
#include "frmWareLossList.h"

#include "SingleInstance.h"

namespace {

PeriodFrame::Frame ownFrame(PeriodFrame::Frame s)
{
    s.name = QStringLiteral("frmWareLossList");
    s.title = QStringLiteral("报溢/报损记录");
    s.periodLabel = QString();
    // The Excel export is offered before the text export, each under its own caption.
    s.exportKind = PeriodFrame::Export::ExcelThenText;
    s.exportTextCaption = QStringLiteral("导出文本文件");
    s.exportExcelCaption = QStringLiteral("导出Excel文件");
    return s;
}

} // namespace

frmWareLossList::frmWareLossList(QWidget *parent)
    : StockDocBrowser(ownFrame(browserFrame()), StockDocQueries::DocKind::OverflowLoss, parent)
{}

frmWareLossList *frmWareLossList::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmWareLossList>([parent] { return new frmWareLossList(parent); });
}

frmWareLossList *frmWareLossList::ShowMe(int period, QWidget *parent)
{
    return PeriodFrame::Show<frmWareLossList>(period, parent);
}
