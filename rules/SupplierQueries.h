#pragma once

#include "EditedRow.h"
#include "RecordSet.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reads and writes of table Supplier. Both raise DbError and show no box; a
// failed read names its procedure, for the window to show
// (ErrorTrap::runRead).
namespace SupplierQueries {

// The fourteen columns an editor shows, in the table's order after the key.
const QStringList &editableColumns();

// Column -> text of one supplier; false when it is gone. `stored` (when
// given) takes the row as stored, by lower-case column (what an edit starts
// from, EditedRow).
bool readSupplier(const QString &id, QVariantMap *out, QVariantMap *stored = nullptr);
void insertSupplier(const QString &id, const QVariantMap &values);
// Column -> text as the editor writes it, by lower-case column (EditedRow).
QVariantMap supplierValues(const QVariantMap &values);
// Writes the texts that differ from what the editor showed (loaded), each
// only while the row still holds what was loaded there; one changed here
// that another station changed meanwhile refuses the save
// (EditedRow::changedText naming the supplier and the field, focus on its box
// "txt" & column), nothing written; Gone when the supplier is gone. Raises
// DbError.
Result<EditedRow::Outcome> updateSupplier(const QString &id, const QVariantMap &values,
                                          const EditedRow::Loaded &loaded);

// Every supplier by name, the key first (the list is keyed by it).
RecordSet supplierList();

// True when a stock-in document or line names the supplier.
bool supplierInUse(const QString &id);
// Deletes the supplier unless a stock-in names it; false when it was kept
// (in use or the delete failed).
bool deleteSupplier(const QString &id);

} // namespace SupplierQueries
