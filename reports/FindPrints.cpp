#include "FindPrints.h"

#include "PrinterSwitch.h"
#include "Report.h"
#include "ReportPreview.h"
#include "SystemInfo.h"

namespace FindPrints {

namespace {

const QString BillList = QStringLiteral("DRCloseHouse");
const QString Statement = QStringLiteral("DRFindPrint");

} // namespace

QString PeriodText(const QDateTime &start, const QDateTime &end, bool sheet)
{
    const QString f = QStringLiteral("yy-MM-dd HH:mm");
    if (sheet)
        return QStringLiteral("起止时间：\n") + start.toString(f) + QLatin1Char('\n') + end.toString(f);
    return QStringLiteral("起止时间：") + start.toString(f) + QStringLiteral(" 至 ") + end.toString(f);
}

void PrepareBillList(const Source &source)
{
    Report &report = Report::Get(BillList);
    report.setDataSource(source.bills);
    report.SetLabelCaption(ReportLayout::ReportHeader, QStringLiteral("lblCompanyName"), SystemInfo::ThisCompanyName);
    report.SetLabelCaption(ReportLayout::ReportHeader, QStringLiteral("lblTime"),
                           PeriodText(source.start, source.end, false));
    report.SetLabelCaption(ReportLayout::PageFooter, QStringLiteral("lblSumNum"), source.sumNum);
    report.SetLabelCaption(ReportLayout::PageFooter, QStringLiteral("lblSumMoney"), source.sumMoney);
}

void PreviewBillList(const Source &source, QWidget *parent)
{
    if (source.bills.isEmpty())
        return;
    PrepareBillList(source);
    ReportPreview::preview(Report::Get(BillList), parent);
}

void PrepareStatement(const Source &source, const QString &operatorName, const QDateTime &now)
{
    Report &report = Report::Get(Statement);
    report.setDataSource(source.bills);
    const QString &rh = ReportLayout::ReportHeader;
    const QString &ph = ReportLayout::PageHeader;
    report.SetLabelCaption(rh, QStringLiteral("lblCompanyName"), SystemInfo::ThisCompanyName);
    report.SetLabelCaption(rh, QStringLiteral("lblTime"), PeriodText(source.start, source.end, true));
    report.SetLabelCaption(ph, QStringLiteral("lblSumMoney"), source.sumMoney);
    report.SetLabelCaption(ph, QStringLiteral("lblSumChongzhi"), source.sumChongzhi);
    report.SetLabelCaption(ph, QStringLiteral("lblSumFreePay"), source.sumFreePay);
    report.SetLabelCaption(ph, QStringLiteral("lblCashPay"), source.cashPay);
    report.SetLabelCaption(ph, QStringLiteral("lblSumMoneyOutSale"), source.sumMoneyOutSale);
    report.SetLabelCaption(ph, QStringLiteral("lblOperatorName"), operatorName);
    report.SetLabelCaption(ph, QStringLiteral("lblNow"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void PrintStatement(const Source &source, const QString &operatorName, const QDateTime &now)
{
    PrinterSwitch::RunPrintJob(QString(), [&] {
        PrepareStatement(source, operatorName, now);
        Report::Get(Statement).PrintReport(1);
    });
}

} // namespace FindPrints
