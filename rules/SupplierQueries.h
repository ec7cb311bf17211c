#include "RecordSet.h"
#pragma once

#include <QString>
#include <QStringList>

// Reads and writes of table Supplier. Both raise DbError and show no box; a
// failed read names its procedure, for the window to show
// (ErrorTrap::runRead).
namespace SupplierQueries {

// The fourteen columns an editor shows, in the table's order after the key.
const QStringList &editableColumns();

// Column -> text of one supplier; false when it is gone.
bool readSupplier(const QString &id, QVariantMap *out);
void insertSupplier(const QString &id, const QVariantMap &values);
// Rows changed (0: the supplier is gone).
qint64 updateSupplier(const QString &id, const QVariantMap &values);

// Every supplier by name, the key first (the list is keyed by it).
RecordSet supplierList();

// True when a stock-in document or line names the supplier.
bool supplierInUse(const QString &id);
// Deletes the supplier unless a stock-in names it; false when it was kept
// (in use or the delete failed).
bool deleteSupplier(const QString &id);

} // namespace SupplierQueries
