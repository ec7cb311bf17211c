#pragma once

#include "DbAccess.h"

// Queries of the kitchen-ticket reprint window.
namespace PrintHCQueries {

// The numbered kitchen tickets saved since `since` on room bills
// (ExpenseDetail) or counter sales (OutsaleDetail), one row per ticket and
// minute, newest first: printNo, thisCode, ExpenseID, theCode, ExpenseTime
// (cut to the minute). An invalid set when the query failed (its box shown).
RecordSet Tickets(bool isOutsale, const QDateTime &since);

} // namespace PrintHCQueries
