/*
 * Copies the five station flags of a goods item's type onto a line map as isPrint1 to isPrint5,
 * finding the type through a join from Ware.
 */
#include "KitchenFlags.h"

#include "DbAccess.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "Utils.h"

namespace KitchenFlags {

void SetPrintFlags(const QString &wareID, QVariantMap &line)
{
    RecordSet type;
    // False from tolerate means the read failed and was noted; the line keeps whatever flags it
    // already had.
    if (!NotedFailures::tolerate([&] {
            type = DbAccess::query(QStringLiteral("SELECT WareType.* FROM WareType INNER JOIN Ware ON "
                                                  "Ware.WareTypeID = WareType.WareTypeID WHERE Ware.WareID = ?"),
                                   DbAccess::Params{wareID});
        }))
        return;
    if (type.isEmpty())
        return;
    type.moveFirst();
    static const char *const flags[] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    for (int i = 0; i < 5; ++i) {
        // Only a flag reading exactly 1 turns a station on. For example, isHC3 "1" sets isPrint3
        // to 1, and any other value sets 0.
        const bool on = Utils::val(type.text(QLatin1String(flags[i]))) == 1;
        line.insert(QStringLiteral("isPrint%1").arg(i + 1), on ? 1 : 0);
    }
}

} // namespace KitchenFlags
