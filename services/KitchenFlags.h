#pragma once

#include <QString>
#include <QVariantMap>

// Which kitchen stations a new goods line goes to: its goods type's five
// station flags, copied onto the line before it is saved.
namespace KitchenFlags {

// Sets isPrint1..isPrint5 of a line about to be inserted (column -> value)
// from the goods type of `wareID`; goods without a type row leave them alone.
// A failed read leaves them alone too and goes to NotedFailures without a box;
// the line is saved all the same.
void SetPrintFlags(const QString &wareID, QVariantMap &line);

} // namespace KitchenFlags
