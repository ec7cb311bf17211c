/*
 * Lists stock-in documents through StockDocBrowser with DocKind::StockIn. ownFrame names the
 * frame, titles it, labels its period and sets a text-then-Excel export. ShowMe opens a single
 * shared window through SingleInstance, or one for a given period through PeriodFrame::Show.
 */
#include "frmWareInList.h"

#include "SingleInstance.h"

namespace {

PeriodFrame::Frame ownFrame(PeriodFrame::Frame s)
{
    s.name = QStringLiteral("frmWareInList");
    s.title = QStringLiteral("进货记录");
    s.periodLabel = QStringLiteral("进货时间");
    s.exportKind = PeriodFrame::Export::TextThenExcel;
    s.exportTextCaption = QStringLiteral("导出到文本文件");
    s.exportExcelCaption = QStringLiteral("导出到Excel文件");
    return s;
}

} // namespace

frmWareInList::frmWareInList(QWidget *parent)
    : StockDocBrowser(ownFrame(browserFrame()), StockDocQueries::DocKind::StockIn, parent)
{}

frmWareInList *frmWareInList::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmWareInList>([parent] { return new frmWareInList(parent); });
}

frmWareInList *frmWareInList::ShowMe(int period, QWidget *parent)
{
    return PeriodFrame::Show<frmWareInList>(period, parent);
}
