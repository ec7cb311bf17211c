#include "OutSaleQueries.h"

#include "CheckoutRules.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "NewID.h"
#include "OperationLog.h"
#include "SerialNumbers.h"
#include "SystemInfo.h"
#include "mdThisPrint.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace OutSaleQueries {

namespace {

const QString Savepoint = QStringLiteral("outsale");

// The sale is undone but what reached paper stays taken: inside the same
// transaction, so no other station can take those numbers in between.
void undoKeepingNumbers(DbConnection::Transaction &transaction, const QString &saleID,
                        const std::vector<mdThisPrint::KitchenTicket> &printed)
{
    DbAccess::ExecuteSQL(QStringLiteral("ROLLBACK TO ") + Savepoint);
    SerialNumbers::keepGiven(QStringLiteral("Out"), QStringLiteral("-"), saleID);
    for (const mdThisPrint::KitchenTicket &t : printed) {
        const QString lead = QStringLiteral("H%1_").arg(t.station);
        SerialNumbers::keepGiven(QStringLiteral("Pr%1").arg(t.station), QStringLiteral("-"), t.number.mid(lead.size()));
    }
    transaction.commit();
}

void addSent(Sent &sent, const CounterSales::Sale &sale, bool receipt,
             const std::vector<mdThisPrint::KitchenTicket> &printed)
{
    sent.saleID = sale.saleID;
    if (receipt)
        sent.receipt = sale;
    sent.tickets.insert(sent.tickets.end(), printed.begin(), printed.end());
}

// Whether a receipt of `now` reads as the one that went out: the same goods
// at the same figures, and the same total.
bool sameReceipt(const CounterSales::Sale &was, const CounterSales::Sale &now)
{
    if (was.settle != now.settle || was.due != now.due || was.lines.size() != now.lines.size())
        return false;
    for (int i = 0; i < was.lines.size(); ++i) {
        const CounterSales::Line &a = was.lines[i];
        const CounterSales::Line &b = now.lines[i];
        if (a.wareID != b.wareID || a.num != b.num || a.price != b.price || a.amount != b.amount
            || a.isFree != b.isFree)
            return false;
    }
    return true;
}

QString notSavedText(const Sent &sent)
{
    if (!sent.any())
        return NotSavedText;
    return NotSavedText + QStringLiteral("\n已经打印出去的单据：\n") + sentLines(sent)
        + QStringLiteral("\n再次结帐时不会重复打印这些单据，除非您选择重新打印。");
}

} // namespace

QString sentLines(const Sent &sent)
{
    QStringList lines;
    if (sent.receipt)
        lines << mdThisPrint::OutSaleReceiptName + QLatin1Char(' ') + sent.saleID;
    for (const mdThisPrint::KitchenTicket &t : sent.tickets)
        lines << QStringLiteral("%1 %2（后厨打印机%3已收到这笔外卖）")
                     .arg(mdThisPrint::KitchenTicketName, t.number, QString::number(t.station));
    return lines.join(QLatin1Char('\n'));
}

QString askReprintText(const Sent &sent)
{
    return QStringLiteral("这笔外卖上次结帐没有完成，但以下单据已经打印出去：\n") + sentLines(sent)
        + QStringLiteral("\n要把这些单据再打印一次吗？");
}

QString askCloseText(const Sent &sent)
{
    return QStringLiteral("这笔外卖还没有结帐，但以下单据已经打印出去：\n") + sentLines(sent)
        + QStringLiteral("\n关闭窗口后这笔外卖不会入帐。确定要关闭吗？");
}

QString unloadedText(const Sent &sent)
{
    return QStringLiteral("这笔外卖还没有结帐，但以下单据已经打印出去：\n") + sentLines(sent)
        + QStringLiteral("\n窗口已关闭，这笔外卖没有入帐。");
}

Result<Sold> save(const SaveRequest &request)
{
    Sent none;
    return save(request, none);
}

Result<Sold> save(const SaveRequest &request, Sent &sent)
{
    Sold sold;
    CounterSales::Sale sale = request.sale;
    const bool printReceipt = request.printReceipt
        && (request.reprintSent || !sent.receipt || !sameReceipt(*sent.receipt, request.sale));
    mdThisPrint::KitchenRun kitchen;
    kitchen.sent = sent.tickets;
    kitchen.copies = request.reprintSent;
    bool receiptOut = false;
    std::optional<Failure> failure;
    try {
        DbConnection::Transaction transaction;
        try {
            DbAccess::ExecuteSQL(QStringLiteral("SAVEPOINT ") + Savepoint);
            // Numbered by the sale's own day, the one its time was read from;
            // a sale whose papers went out keeps the number they carry.
            sale.saleID = !sent.saleID.isEmpty()
                ? sent.saleID
                : SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), sale.time.date(),
                                           {{QStringLiteral("Outsale"), QStringLiteral("ExpenseID")}});
            // A flags read fails during the write, so it is told before the receipt's.
            CounterSales::write(sale);
            // No kitchen gets an order that another printer then stops.
            const QStringList unready = mdThisPrint::unreadyQueues(mdThisPrint::Batch::counterSale(sale.saleID),
                                                                   printReceipt, kitchen);
            if (!unready.isEmpty()) {
                QString told = QStringLiteral("以下打印机现在不能打印，还没有打印任何单据：\n")
                    + unready.join(QLatin1Char('\n'));
                if (unready.first().startsWith(mdThisPrint::OutSaleReceiptName))
                    told += QStringLiteral("\n不打印外卖结帐单也可以结帐：取消“打印单据”后再结帐。");
                return Failure::refusal(told + QLatin1Char('\n') + NotSavedText);
            }
            // Both prints come before the commit: the receipt's failure is only
            // told afterwards, a kitchen ticket's undoes the sale.
            if (printReceipt) {
                mdThisPrint::PrintResult receipt = mdThisPrint::PrintOutSale(CounterSales::saleRow(sale.saleID));
                sold.receiptError = receipt.errorText();
                sold.receiptWarnings = receipt.warnings;
                receiptOut = !receipt.failed();
            }
            if (SystemInfo::SetupValue().IsUseHC)
                mdThisPrint::printKitchenTickets(mdThisPrint::Batch::counterSale(sale.saleID), kitchen);
            sold.kitchenWarnings = kitchen.warnings;
            const QString takenOff = mdThisPrint::takenOffText(kitchen.takenOff);
            if (!takenOff.isEmpty())
                sold.kitchenWarnings.push_back(Failure::refusal(takenOff));
            const QString changed = mdThisPrint::changedText(kitchen.changed);
            if (!changed.isEmpty())
                sold.kitchenWarnings.push_back(Failure::refusal(changed));
            DbAccess::ExecuteSQL(QStringLiteral("RELEASE ") + Savepoint);
            transaction.commit();
        } catch (...) {
            failure = Failure::caught();
            if (receiptOut || !kitchen.printed.empty()) {
                addSent(sent, sale, receiptOut, kitchen.printed);
                undoKeepingNumbers(transaction, sale.saleID, kitchen.printed);
            }
        }
    } catch (...) {
        // Beginning the transaction failed, or keeping the numbers did.
        if (!failure)
            failure = Failure::caught();
    }
    if (failure)
        return failure->withOutcome(notSavedText(sent));
    sent = Sent();
    sold.saleID = sale.saleID;
    OperationLog::WriteLog(Clock::now(), sale.operatorName, QStringLiteral("外卖"), QStringLiteral("外卖"),
                           OperationLog::LogAdd, true,
                           QStringLiteral("单号：") + sale.saleID + QStringLiteral(" 结算金额：")
                               + CheckoutRules::plainText(sale.settle)); // the figure saved, as 结算 shows it
    return sold;
}

} // namespace OutSaleQueries
