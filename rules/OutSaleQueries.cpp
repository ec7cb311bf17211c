#include "OutSaleQueries.h"

#include "CheckoutRules.h"
#include "Clock.h"
#include "DbConnection.h"
#include "NewID.h"
#include "OperationLog.h"
#include "SerialNumbers.h"
#include "SystemInfo.h"
#include "mdThisPrint.h"

namespace OutSaleQueries {

Result<Sold> save(const SaveRequest &request)
{
    Sold sold;
    CounterSales::Sale sale = request.sale;
    try {
        DbConnection::Transaction transaction;
        // Numbered by the sale's own day, the one its time was read from.
        sale.saleID = SerialNumbers::GetNextNo(QStringLiteral("Out"), QStringLiteral("-"), sale.time.date(),
                                               {{QStringLiteral("Outsale"), QStringLiteral("ExpenseID")}});
        // A flags read fails during the write, so it is told before the receipt's.
        CounterSales::write(sale);
        // Both prints come before the commit: the receipt's failure is only
        // told afterwards, a kitchen ticket's undoes the sale.
        if (request.printReceipt) {
            mdThisPrint::PrintResult receipt = mdThisPrint::PrintOutSale(CounterSales::saleRow(sale.saleID));
            sold.receiptError = receipt.errorText();
        }
        if (SystemInfo::SetupValue().IsUseHC)
            mdThisPrint::PrintHC(true, sale.saleID, false, sold.kitchenWarnings);
        transaction.commit();
    } catch (...) {
        return Failure::caught().withOutcome(NotSavedText);
    }
    sold.saleID = sale.saleID;
    OperationLog::WriteLog(Clock::now(), sale.operatorName, QStringLiteral("外卖"), QStringLiteral("外卖"),
                           OperationLog::LogAdd, true,
                           QStringLiteral("单号：") + sale.saleID + QStringLiteral(" 结算金额：")
                               + CheckoutRules::plainText(sale.settle)); // the figure saved, as 结算 shows it
    return sold;
}

} // namespace OutSaleQueries
