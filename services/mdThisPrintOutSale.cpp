#include "Printers.h"
#include "mdThisPrint.h"
#include "mdThisPrintParts.h"

#include "Failure.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportError.h"
#include "Settings.h"
#include "StoredFigure.h"

// The counter-sale receipt.

using namespace mdThisPrintParts;

namespace mdThisPrint {

namespace {

void printOutSaleJob(const RecordSet &saleIn, PrintResult &result)
{
    RecordSet sale = documentRow(saleIn, QStringLiteral("没有找到要打印的外卖单。"));
    // A count stored damaged prints no copy, and says which setting to mend.
    const std::optional<int> copies = Settings::outSaleCopies();
    if (!copies)
        throw ReportError::failed(
            Settings::damagedText(Settings::Id::OutSaleNum, QStringLiteral("外卖结帐单没有打印")));
    const QString saleID = sale.text(QStringLiteral("ExpenseID"));
    RecordSet lines = documentLines(true, saleID);

    Report report = openDocument(QStringLiteral("DROutSale"), lines, VenueHeader::Name);
    report.setLabelCaption(S2, QStringLiteral("lblID"), saleID);
    report.setLabelCaption(S2, QStringLiteral("lblCloseOperator"), sale.text(QStringLiteral("CloseOperator")));
    report.setLabelCaption(S2, QStringLiteral("lblCloseTime"), shortTime(sale.dateTime(QStringLiteral("CloseTime"))));
    const StoredFigure factPay = StoredFigure::read(sale.value(QStringLiteral("factpay")));
    if (factPay.damaged)
        throw ReportError::failed(
            Failure::damagedFigure(QStringLiteral("外卖单 ") + saleID, QStringLiteral("实收金额")).description());
    report.setLabelCaption(S2, QStringLiteral("lblFactPay"), factPay.value.toString(2));
    // A receipt whose first copy is out has reached the guest.
    printCopies({report, QString(), *copies}, OutSaleReceiptName + QLatin1Char(' ') + saleID,
                QStringLiteral("已经打印"), result.warnings);
}

} // namespace

PrintResult PrintOutSale(const RecordSet &saleIn)
{
    return runJob([&](PrintResult &result) { printOutSaleJob(saleIn, result); });
}

} // namespace mdThisPrint
