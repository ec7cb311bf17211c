#pragma once

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "fExpense.h"

#include <optional>

namespace TestSupport {

// A bill's charge as a window shows it: the failed reads' boxes, then the
// missing-plan warning, then the goods money and the room charge (empty when
// it cannot be computed).
inline void chargeShowingNotes(const QString &billID, const QDateTime &end, Money &goods, std::optional<Money> &charge,
                               fExpense::PlanWarning warning = fExpense::PlanWarning::EachTime)
{
    const fExpense::BillCharge c = fExpense().Charge(billID, end, warning);
    ErrorTrap::showDbFailures(c.failedReads);
    if (c.warnMissingPlan)
        Dialogs::warning(MissingPlanWarning);
    goods = c.goodsMoney;
    charge = c.roomCharge;
}

} // namespace TestSupport
