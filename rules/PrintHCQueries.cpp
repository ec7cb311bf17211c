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
    // Each station's number a line went out on (a line at two stations is
    // on two tickets), and the number on the line itself (the only one a
    // line numbered by an older version has).
    const QString numbers = QStringLiteral("SELECT k.DetailID AS DetailID, k.printNo AS printNo "
                                           "FROM KitchenTicketLine k JOIN %1 d ON d.DetailID = k.DetailID "
                                           "WHERE k.isOutsale = %2 AND d.ExpenseTime >= ? UNION "
                                           "SELECT DetailID, printNo FROM %1 WHERE ExpenseTime >= ?")
                                .arg(table, isOutsale ? QStringLiteral("1") : QStringLiteral("0"));
    return DbAccess::query(
        // Lines are told apart by the minute, as the list shows them: lines
        // saved seconds apart in one minute are one row.
        QStringLiteral("SELECT n.printNo AS printNo, %1.thisCode, %1.ExpenseID, %2 AS theCode, "
                       "substr(%1.ExpenseTime, 1, 16) AS ExpenseTime "
                       "FROM (%4) n JOIN %1 ON %1.DetailID = n.DetailID %3"
                       "WHERE n.printNo IS NOT NULL AND n.printNo <> '' AND %1.ExpenseTime >= ? "
                       "GROUP BY n.printNo, %1.thisCode, %1.ExpenseID, %2, substr(%1.ExpenseTime, 1, 16) "
                       "ORDER BY substr(%1.ExpenseTime, 1, 16) DESC, n.printNo")
            .arg(table, room, joins, numbers),
        {toDbText(since), toDbText(since), toDbText(since)});
}

} // namespace PrintHCQueries
