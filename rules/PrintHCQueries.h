#include "RecordSet.h"
#pragma once

// Queries of the kitchen-ticket reprint window.
namespace PrintHCQueries {

// The numbered kitchen tickets saved since `since` on room bills
// (ExpenseDetail) or counter sales (OutsaleDetail), one row per ticket and
// minute, newest first: printNo, thisCode, ExpenseID, theCode (a room bill's
// room as it is now), ExpenseTime (cut to the minute). A failed read raises
// DbError naming its procedure and shows no box.
RecordSet tickets(bool isOutsale, const QDateTime &since);

} // namespace PrintHCQueries
