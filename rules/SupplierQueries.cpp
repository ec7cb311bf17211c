/*
 * Reads, writes and deletes supplier rows. editableColumns fixes the fourteen text columns once,
 * and the other functions walk that list: readSupplier and insertSupplier use the table's own
 * column names, while supplierValues and updateSupplier use their lower-case forms for EditedRow.
 * A supplier can be deleted only while no stock-in header or line names it.
 */
#include "SupplierQueries.h"
#include "DbAccess.h"
#include "Failure.h"
#include "Result.h"

using namespace DbAccess;

namespace SupplierQueries {

const QStringList &editableColumns()
{
    // The order matters: updateSupplier pairs each entry with its caption by index, so both lists
    // must keep fourteen entries in step.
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

bool readSupplier(const QString &id, QVariantMap *out, QVariantMap *stored)
{
    RecordSet rs = query(QStringLiteral("SELECT * FROM Supplier WHERE SupplierID = ?"), {id});
    // When the row is missing, out is left untouched, since it is cleared only after the row is
    // found.
    if (rs.isEmpty())
        return false;
    out->clear();
    for (const QString &c : editableColumns())
        out->insert(c, rs.text(c));
    if (stored)
        *stored = EditedRow::values(rs);
    return true;
}

QVariantMap supplierValues(const QVariantMap &values)
{
    QVariantMap out;
    // Every editable column is present, keyed in lower case; a column missing from values becomes
    // empty text.
    for (const QString &c : editableColumns())
        out.insert(c.toLower(), values.value(c).toString());
    return out;
}

void insertSupplier(const QString &id, const QVariantMap &values)
{
    QVariantMap row;
    for (const QString &c : editableColumns())
        row.insert(c, values.value(c).toString());
    row.insert(QStringLiteral("SupplierID"), id);
    insertRow(QStringLiteral("Supplier"), row);
}

Result<EditedRow::Outcome> updateSupplier(const QString &id, const QVariantMap &values, const EditedRow::Loaded &loaded)
{
    // Each column's name in a refusal, as the editor labels it.
    static const char *const Captions[] = {"名称", "地址",   "网址", "电话",   "传真",       "邮箱",       "QQ",
                                           "MSN",  "联系人", "手机", "负责人", "负责人电话", "负责人手机", "说明"};
    QVector<EditedRow::Field> fields;
    const QStringList &columns = editableColumns();
    // Each field's box is "txt" plus the column name, such as txtSupplierName, and its fourth
    // member stays empty.
    for (int i = 0; i < columns.size(); ++i)
        fields.append({columns[i], QString::fromUtf8(Captions[i]), QStringLiteral("txt") + columns[i], {}});
    // A refusal names the supplier by its name as it was loaded, not as it was edited.
    const EditedRow::Row row{
        QStringLiteral("Supplier"), QStringLiteral("SupplierID"), id,
        QStringLiteral("供应商（%1）").arg(loaded.stored.value(QStringLiteral("suppliername")).toString())};
    return attempt([&] { return EditedRow::update(row, fields, loaded, supplierValues(values)); });
}

RecordSet supplierList()
{
    return query(QStringLiteral("select Supplier.* from Supplier order by Supplier.SupplierName COLLATE PINYIN"));
}

bool supplierInUse(const QString &id)
{
    // The query yields a row only when a header or a line names the supplier, so an empty value
    // means the supplier is unused.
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
        // A statement that raises counts as the supplier being kept.
        return false;
    }
    // The answer comes from checking the references again: it is false while any stock-in still
    // names the supplier.
    return !supplierInUse(id);
}

} // namespace SupplierQueries
