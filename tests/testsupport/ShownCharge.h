#pragma once

#include "Bills.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Money.h"
#include "NotedFailures.h"

#include <optional>

namespace TestSupport {

// A bill's charge as a window shows it: the failed reads' boxes, then the
// missing-plan warning, then the goods money and the room charge (empty when
// it cannot be computed).
inline void chargeShowingNotes(const QString &billID, const QDateTime &end, Money &goods, std::optional<Money> &charge,
                               Bills::PlanWarning warning = Bills::PlanWarning::EachTime)
{
    NotedFailures::Collector reads;
    const Bills::BillCharge c = Bills::charge(billID, end, warning);
    ErrorTrap::showNotedFailures();
    if (c.warnMissingPlan)
        Dialogs::warning(Bills::MissingPlanWarning);
    goods = c.goodsMoney;
    charge = c.roomCharge;
}

} // namespace TestSupport
