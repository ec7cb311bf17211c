#include "PrintHCQueries.h"
#include "DbAccess.h"

namespace PrintHCQueries {

RecordSet tickets(bool isOutsale, const QDateTime &since)
{
    const QString table = isOutsale ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
    return DbAccess::query(
        // Lines are told apart by the minute, as the list shows them: lines
        // saved seconds apart in one minute are one row.
        QStringLiteral("SELECT printNo, thisCode, ExpenseID, theCode, substr(ExpenseTime, 1, 16) AS ExpenseTime "
                       "FROM %1 "
                       "WHERE printNo IS NOT NULL AND printNo <> '' AND %1.ExpenseTime >= ? "
                       "GROUP BY printNo, thisCode, ExpenseID, theCode, substr(%1.ExpenseTime, 1, 16) "
                       "ORDER BY substr(%1.ExpenseTime, 1, 16) DESC, printNo")
            .arg(table),
        {toDbText(since)});
}

} // namespace PrintHCQueries
