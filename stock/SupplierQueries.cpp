/*
 * Reads, lists, inserts, updates and deletes the rows of the Supplier table. EditableColumns is
 * the single column list that ReadSupplier, InsertSupplier and UpdateSupplier all walk, so a
 * column added there takes part in all three. DeleteSupplier refuses a supplier that any WareIn or
 * WareInList row refers to.
 */
#include "SupplierQueries.h"
#include "DbAccess.h"
#include "DbError.h"

using namespace DbAccess;

namespace SupplierQueries {

const QStringList &EditableColumns()
{
    // The list is built once, on the first call, and shared by every later call.
    static const QStringList cols{QStringLiteral("SupplierName"),
                                  QStringLiteral("Address"),
                                  QStringLiteral("WEb"),
                                  QStringLiteral("phone"),
                                  QStringLiteral("tax"),
                                  QStringLiteral("email"),
                                  QStringLiteral("QQ"),
                                  QStringLiteral("msn"),
                                  QStringLiteral("linkmanname"),
                                  QStringLiteral("movephone"),
                                  QStringLiteral("PrincipalName"),
                                  QStringLiteral("Principalphone"),
                                  QStringLiteral("Principalmovephone"),
                                  QStringLiteral("thememo")};
    return cols;
}

bool ReadSupplier(const QString &id, QVariantMap *out)
{
    RecordSet rs = Query(QStringLiteral("SELECT * FROM Supplier WHERE SupplierID = ?"), {id});
    if (rs.isEmpty())
        return false;
    // The map is cleared only when the row exists; when it does not, out keeps its old contents.
    out->clear();
    for (const QString &c : EditableColumns())
        out->insert(c, rs.text(c));
    return true;
}

void InsertSupplier(const QString &id, const QVariantMap &values)
{
    QVariantMap row;
    // A column missing from values is stored as an empty text.
    for (const QString &c : EditableColumns())
        row.insert(c, values.value(c).toString());
    row.insert(QStringLiteral("SupplierID"), id);
    InsertRow(QStringLiteral("Supplier"), row);
}

qint64 UpdateSupplier(const QString &id, const QVariantMap &values)
{
    QStringList sets;
    Params p;
    for (const QString &c : EditableColumns()) {
        sets << c + QStringLiteral(" = ?");
        p << values.value(c).toString();
    }
    // The id comes last to match the placeholder of the WHERE clause, after the fourteen SET
    // placeholders.
    p << id;
    return UpdateTable(QStringLiteral("Supplier"), sets.join(QStringLiteral(", ")), QStringLiteral("SupplierID = ?"),
                       p);
}

RecordSet SupplierList()
{
    return Query(QStringLiteral("select Supplier.* from Supplier order by Supplier.SupplierName COLLATE PINYIN"));
}

bool SupplierInUse(const QString &id)
{
    // A supplier is in use when any stock-in document or stock-in line names it.
    return !QueryValue(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM WareIn WHERE SupplierID = ?) "
                                      "OR EXISTS (SELECT 1 FROM WareInList WHERE SupplierID = ?)"),
                       {id, id})
                .isEmpty();
}

bool DeleteSupplier(const QString &id)
{
    if (SupplierInUse(id))
        return false;
    // The reference test is repeated in the statement itself, so a stock-in
    // saved by another station in between still keeps the supplier.
    try {
        ExecuteSQL(QStringLiteral("DELETE FROM Supplier WHERE SupplierID = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM WareIn WHERE SupplierID = ?) AND NOT EXISTS "
                                  "(SELECT 1 FROM WareInList WHERE SupplierID = ?)"),
                   {id, id, id});
    } catch (const DbError &) {
        return false;
    }
    // The result comes from checking again: true when no stock-in refers to the id once the
    // statement has run.
    return !SupplierInUse(id);
}

} // namespace SupplierQueries
