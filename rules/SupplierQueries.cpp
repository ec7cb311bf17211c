#include "SupplierQueries.h"
#include "DbAccess.h"
#include "Failure.h"

using namespace DbAccess;

namespace SupplierQueries {

const QStringList &editableColumns()
{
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

bool readSupplier(const QString &id, QVariantMap *out)
{
    RecordSet rs = query(QStringLiteral("SELECT * FROM Supplier WHERE SupplierID = ?"), {id});
    if (rs.isEmpty())
        return false;
    out->clear();
    for (const QString &c : editableColumns())
        out->insert(c, rs.text(c));
    return true;
}

void insertSupplier(const QString &id, const QVariantMap &values)
{
    QVariantMap row;
    for (const QString &c : editableColumns())
        row.insert(c, values.value(c).toString());
    row.insert(QStringLiteral("SupplierID"), id);
    insertRow(QStringLiteral("Supplier"), row);
}

qint64 updateSupplier(const QString &id, const QVariantMap &values)
{
    QStringList sets;
    Params p;
    for (const QString &c : editableColumns()) {
        sets << c + QStringLiteral(" = ?");
        p << values.value(c).toString();
    }
    p << id;
    return UpdateTable(QStringLiteral("Supplier"), sets.join(QStringLiteral(", ")), QStringLiteral("SupplierID = ?"),
                       p);
}

RecordSet supplierList()
{
    return query(QStringLiteral("select Supplier.* from Supplier order by Supplier.SupplierName COLLATE PINYIN"));
}

bool supplierInUse(const QString &id)
{
    return !queryValue(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM WareIn WHERE SupplierID = ?) "
                                      "OR EXISTS (SELECT 1 FROM WareInList WHERE SupplierID = ?)"),
                       {id, id})
                .isEmpty();
}

bool deleteSupplier(const QString &id)
{
    if (supplierInUse(id))
        return false;
    // The reference test is repeated in the statement itself, so a stock-in
    // saved by another station in between still keeps the supplier.
    try {
        ExecuteSQL(QStringLiteral("DELETE FROM Supplier WHERE SupplierID = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM WareIn WHERE SupplierID = ?) AND NOT EXISTS "
                                  "(SELECT 1 FROM WareInList WHERE SupplierID = ?)"),
                   {id, id, id});
    } catch (const Failure::Raised &) {
        return false;
    }
    return !supplierInUse(id);
}

} // namespace SupplierQueries
