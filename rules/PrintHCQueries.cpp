#include "PrintHCQueries.h"
#include "DbAccess.h"

namespace PrintHCQueries {

RecordSet tickets(bool isOutsale, const QDateTime &since)
{
    const QString table = isOutsale ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
    // A room bill's tickets show the room the bill is in now: moved or
    // merged since, the kitchen brings the goods there.
    const QString room = isOutsale ? QStringLiteral("%1.theCode").arg(table)
                                   : QStringLiteral("COALESCE(The.TheCode, %1.theCode)").arg(table);
    const QString joins = isOutsale ? QString()
                                    : QStringLiteral("LEFT JOIN Expense ON %1.ExpenseID = Expense.ExpenseID "
                                                     "LEFT JOIN The ON Expense.theid = The.theid ")
                                          .arg(table);
    return DbAccess::query(
        // Lines are told apart by the minute, as the list shows them: lines
        // saved seconds apart in one minute are one row.
        QStringLiteral("SELECT %1.printNo, %1.thisCode, %1.ExpenseID, %2 AS theCode, "
                       "substr(%1.ExpenseTime, 1, 16) AS ExpenseTime "
                       "FROM %1 %3"
                       "WHERE %1.printNo IS NOT NULL AND %1.printNo <> '' AND %1.ExpenseTime >= ? "
                       "GROUP BY %1.printNo, %1.thisCode, %1.ExpenseID, %2, substr(%1.ExpenseTime, 1, 16) "
                       "ORDER BY substr(%1.ExpenseTime, 1, 16) DESC, %1.printNo")
            .arg(table, room, joins),
        {toDbText(since)});
}

} // namespace PrintHCQueries
