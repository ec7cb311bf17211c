#pragma once

#include "Report.h"

#include "ReportData.h"

#include <QDateTime>
#include <QString>

class QWidget;

// The two printouts of the business query: the bill list DRCloseHouse
// ("营 业 帐 单", previewed) and the reconciliation sheet DRFindPrint
// ("营业对帐单", printed on the receipt printer without a dialog).
namespace FindPrints {

// What a printout takes from the business query: the bills of its last bill
// query with that query's period, and its totals as shown.
struct Source
{
    // Read by name: ExpenseID, TheCode, OpenTime, CustomerNum, OpenOperator,
    // CloseTime, FactPay, CloseOperator (other columns are not printed).
    ReportData bills;
    QDateTime start;
    QDateTime end;
    QString sumNum; // 顾客数
    QString sumMoney; // 实收合计 of the bills
    QString cashPay; // 实收现金
    QString sumChongzhi; // 储卡支付
    QString sumFreePay; // 赠券支付
    QString sumMoneyOutSale; // 实收金额 of the counter sales
};

// "起止时间：" and the two times as "yy-MM-dd HH:mm", joined by `separator`
// (" 至 " on the bill list, line breaks on the sheet).
QString periodText(const QDateTime &start, const QDateTime &end, bool sheet);

// DRCloseHouse set up from the source (not shown).
Report billList(const Source &source);
// Prepares and previews the bill list modally; nothing at all when there
// are no bills. Raises ReportError.
void previewBillList(const Source &source, QWidget *parent);

// DRFindPrint set up from the source and the operator and time of printing.
Report statement(const Source &source, const QString &operatorName, const QDateTime &now);
// Prints the sheet once on the receipt printer (setting "Printer", the
// print server's default when empty). Raises ReportError.
void printStatement(const Source &source, const QString &operatorName, const QDateTime &now);

} // namespace FindPrints
