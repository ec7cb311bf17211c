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

SaveResult save(const SaveRequest &request)
{
    SaveResult result;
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
            result.receiptError = receipt.errorText();
        }
        if (SystemInfo::SetupValue().IsUseHC)
            mdThisPrint::PrintHC(true, sale.saleID, false, result.kitchenWarnings);
        transaction.commit();
    } catch (...) {
        result.error = std::current_exception();
        result.receiptError.clear();
        result.kitchenWarnings.clear();
        return result;
    }
    result.saved = true;
    result.saleID = sale.saleID;
    OperationLog::WriteLog(Clock::now(), sale.operatorName, QStringLiteral("外卖"), QStringLiteral("外卖"),
                           OperationLog::LogAdd, true,
                           QStringLiteral("单号：") + sale.saleID + QStringLiteral(" 结算金额：")
                               + CheckoutRules::plainText(sale.settle)); // the figure saved, as 结算 shows it
    return result;
}

} // namespace OutSaleQueries
