#include "Printers.h"
#include "mdThisPrint.h"
#include "mdThisPrintParts.h"

#include "Report.h"
#include "ReportError.h"

// The opening ticket of a new bill.

using namespace mdThisPrintParts;

namespace mdThisPrint {

PrintResult PrintOpenSlip(const std::optional<Bills::BillRow> &bill, const QString &theCode,
                          const QString &startMoneyText)
{
    return runJob([&](PrintResult &) {
        if (!bill)
            throw ReportError::failed(NoBillText);
        // The ticket's body prints once for its one row.
        ReportData row({QStringLiteral("ExpenseID"), QStringLiteral("OpenTime"), QStringLiteral("openOperator")});
        row << QVariantList{bill->expenseID, bill->openTime, bill->openOperator};
        Report report = openDocument(QStringLiteral("DRStartExpense"), row, VenueHeader::NameAddressPhone);
        report.setLabelCaption(S2, QStringLiteral("lblID"), bill->expenseID);
        report.setLabelCaption(S2, QStringLiteral("lblOpenTime"),
                               shortTime(bill->openTime, QStringLiteral("MM-dd  HH:mm")));
        report.setLabelCaption(S2, QStringLiteral("lblOpenOperator"), bill->openOperator);
        report.setLabelCaption(S2, QStringLiteral("lblTheCode"), theCode);
        report.setLabelCaption(S2, QStringLiteral("lblStartMoney"), startMoneyText);
        Printers::print({report, QString(), 1});
    });
}

} // namespace mdThisPrint
