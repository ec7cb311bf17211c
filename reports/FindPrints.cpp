/*
 * Builds the two printouts of the business query from one Source: the bill list, loaded from
 * layout DRCloseHouse and previewed, and the reconciliation sheet, loaded from DRFindPrint and
 * sent straight to the printer. Each builder loads its layout, binds the bills as data source and
 * fills named labels in the report header, page header or footer. The preview and print functions
 * only wrap those builders, so a caller can also take the Report itself.
 */
#include "FindPrints.h"

#include "Printers.h"
#include "Report.h"
#include "ReportPreview.h"
#include "SystemInfo.h"

namespace FindPrints {

namespace {

const QString BillList = QStringLiteral("DRCloseHouse");
const QString Statement = QStringLiteral("DRFindPrint");

} // namespace

// The sheet form puts the caption and each time on lines of their own; the list form keeps all
// three on one line, the times joined by " 至 ".
QString periodText(const QDateTime &start, const QDateTime &end, bool sheet)
{
    const QString f = QStringLiteral("yy-MM-dd HH:mm");
    if (sheet)
        return QStringLiteral("起止时间：\n") + start.toString(f) + QLatin1Char('\n') + end.toString(f);
    return QStringLiteral("起止时间：") + start.toString(f) + QStringLiteral(" 至 ") + end.toString(f);
}

Report billList(const Source &source)
{
    Report report = Report::load(BillList);
    report.setDataSource(source.bills);
    report.setLabelCaption(ReportLayout::ReportHeader, QStringLiteral("lblCompanyName"), SystemInfo::ThisCompanyName);
    report.setLabelCaption(ReportLayout::ReportHeader, QStringLiteral("lblTime"),
                           periodText(source.start, source.end, false));
    report.setLabelCaption(ReportLayout::PageFooter, QStringLiteral("lblSumNum"), source.sumNum);
    report.setLabelCaption(ReportLayout::PageFooter, QStringLiteral("lblSumMoney"), source.sumMoney);
    return report;
}

void previewBillList(const Source &source, QWidget *parent)
{
    // An empty bill list loads no layout and opens no preview, so no report error can come from
    // it.
    if (source.bills.isEmpty())
        return;
    Report report = billList(source);
    ReportPreview::preview(report, parent);
}

Report statement(const Source &source, const QString &operatorName, const QDateTime &now)
{
    Report report = Report::load(Statement);
    report.setDataSource(source.bills);
    // References to the band names keep the label calls short. The sheet's totals sit in its page
    // header, where the bill list keeps its sums in the page footer.
    const QString &rh = ReportLayout::ReportHeader;
    const QString &ph = ReportLayout::PageHeader;
    report.setLabelCaption(rh, QStringLiteral("lblCompanyName"), SystemInfo::ThisCompanyName);
    report.setLabelCaption(rh, QStringLiteral("lblTime"), periodText(source.start, source.end, true));
    report.setLabelCaption(ph, QStringLiteral("lblSumMoney"), source.sumMoney);
    report.setLabelCaption(ph, QStringLiteral("lblSumChongzhi"), source.sumChongzhi);
    report.setLabelCaption(ph, QStringLiteral("lblSumFreePay"), source.sumFreePay);
    report.setLabelCaption(ph, QStringLiteral("lblCashPay"), source.cashPay);
    report.setLabelCaption(ph, QStringLiteral("lblSumMoneyOutSale"), source.sumMoneyOutSale);
    report.setLabelCaption(ph, QStringLiteral("lblOperatorName"), operatorName);
    // The print time takes the four-digit year, where the period uses two digits.
    report.setLabelCaption(ph, QStringLiteral("lblNow"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return report;
}

void printStatement(const Source &source, const QString &operatorName, const QDateTime &now)
{
    // The sheet is built fresh on each call, so the operator and time printed are the ones passed
    // now.
    Printers::print({statement(source, operatorName, now), QString(), 1});
}

} // namespace FindPrints
