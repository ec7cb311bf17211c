/*
 * Holds every statement on table Employee for its list and editor. It reads one row or the sorted
 * list and maps the editor's EmployeeValues to a lower-case column map. saveEmployee inserts a new
 * row under a fresh ID, or hands an edit to EditedRow::update using the EmployeeColumns table of
 * captions and boxes. Deletion and the in-use check both look for the employee in tables The and
 * Expense. The list from textColumns must stay in step with the value array in employeeValues.
 */
#include "EmployeeQueries.h"
#include "DbAccess.h"
#include "DeleteRefusal.h"
#include "Failure.h"
#include "NewID.h"

#include <QStringList>

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::query;

namespace EmployeeQueries {

namespace {

// The text columns in the order the values hold them.
const QStringList &textColumns()
{
    // Position i here pairs with position i of the values array in employeeValues; both hold
    // eleven entries, so reordering one without the other stores texts under the wrong columns.
    static const QStringList columns{QStringLiteral("Employeecode"),  QStringLiteral("EmployeeName"),
                                     QStringLiteral("Sex"),           QStringLiteral("IDCard"),
                                     QStringLiteral("EmployeePhone"), QStringLiteral("movephone"),
                                     QStringLiteral("Fax"),           QStringLiteral("Postcode"),
                                     QStringLiteral("email"),         QStringLiteral("EmployeeAddress"),
                                     QStringLiteral("EmployeeDesc")};
    return columns;
}

// A text never binds as a null: an empty box is stored as the empty text.
QVariant textValue(const QString &text)
{
    // Only a null QString is replaced; an empty non-null text already binds as the empty text.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

RecordSet employeeRow(const QString &employeeID)
{
    return query(QStringLiteral("select * from Employee where EmployeeID=?"), Params{employeeID});
}

RecordSet employeeList()
{
    // The name sort relies on a collation named PINYIN; in SQLite a connection without that
    // collation fails the query.
    return query(QStringLiteral(
        "select EmployeeID, Employeecode, EmployeeName, Sex, EmployeeBorn, IDCard, EmployeePhone, movephone, Fax, "
        "Postcode, email, EmployeeAddress, State, EmployeeDesc from Employee order by EmployeeName COLLATE PINYIN"));
}

namespace {

// The columns the editor writes, each with its caption and box.
struct EmployeeColumn
{
    const char *column;
    const char *caption;
    const char *box;
};
// Column as stored, caption for refusals, box object name for focus. The order is also the
// insert's column order after EmployeeID.
const EmployeeColumn EmployeeColumns[] = {{"Employeecode", "员工编号", "txtEmployeeCode"},
                                          {"EmployeeName", "姓名", "txtEmployeeName"},
                                          {"Sex", "性别", "optSex_0"},
                                          {"IDCard", "身份证号", "txtIDCard"},
                                          {"EmployeePhone", "电话", "txtPhone"},
                                          {"movephone", "手机", "txtMovePhone"},
                                          {"Fax", "传真", "txtFax"},
                                          {"Postcode", "邮编", "txtPostCode"},
                                          {"email", "电子邮箱", "txtEMail"},
                                          {"EmployeeAddress", "通讯地址", "txtAddress"},
                                          {"EmployeeDesc", "备注", "txtDesc"},
                                          {"EmployeeBorn", "生日", "dtpEmployeeBorn"},
                                          {"State", "在职状态", "cmbState"},
                                          {"ThisPhoto", "照片", "cmdImageSet"}};

// A stored value as a refusal tells it: the state by name, a date without
// its time, the photo by whether there is one.
QString toldValue(const QString &column, const QVariant &v)
{
    // The column arrives in lower case from the field's lambda. Only 0 and 1 have names; any other
    // number, and null, fall through to the default text.
    if (column == QLatin1String("state") && !v.isNull() && (v.toInt() == 0 || v.toInt() == 1))
        return v.toInt() == 0 ? QStringLiteral("在职") : QStringLiteral("停职");
    // Only the first ten characters of a stored date text are told, so a value beginning
    // 1990-05-01 reads as 1990-05-01.
    if (column == QLatin1String("employeeborn"))
        return EditedRow::toldAsText(v.isNull() ? QVariant() : QVariant(v.toString().left(10)));
    // Photo bytes are never told, only whether the row has any.
    if (column == QLatin1String("thisphoto"))
        return v.isNull() ? QStringLiteral("无照片") : QStringLiteral("另一张照片");
    return EditedRow::toldAsText(v);
}

} // namespace

QVariantMap employeeValues(const EmployeeValues &v, const QVariant &keptPhoto)
{
    QVariantMap out;
    const QStringList &texts = textColumns();
    const QString values[] = {v.code, v.name,     v.sex,   v.idCard,  v.phone,      v.movePhone,
                              v.fax,  v.postcode, v.email, v.address, v.description};
    for (int i = 0; i < texts.size(); ++i)
        out.insert(texts[i].toLower(), textValue(values[i]));
    // The birthday is stored as midnight of the chosen date.
    out.insert(QStringLiteral("employeeborn"), toDbText(QDateTime(v.born, QTime(0, 0))));
    out.insert(QStringLiteral("state"), v.state);
    // Keep passes keptPhoto through. Store with bytes stores them. Clear, or Store with no bytes,
    // gives a null typed as QByteArray.
    QVariant photo = keptPhoto;
    if (v.photo != EmployeeValues::Photo::Keep)
        photo = v.photo == EmployeeValues::Photo::Store && !v.photoBytes.isEmpty()
            ? QVariant(v.photoBytes)
            : QVariant(QMetaType(QMetaType::QByteArray));
    out.insert(QStringLiteral("thisphoto"), photo);
    return out;
}

Result<QString> saveEmployee(const QString &employeeID, const EmployeeValues &v, const EditedRow::Loaded &loaded)
{
    // An empty id means a new employee.
    if (employeeID.isEmpty()) {
        const QVariantMap values = employeeValues(v, QVariant());
        const QString id = NewID::GetNewID();
        QStringList columns{QStringLiteral("EmployeeID")};
        Params params{id};
        for (const EmployeeColumn &c : EmployeeColumns) {
            const QString column = QString::fromLatin1(c.column);
            // A new employee without a photo leaves the column as the table makes it.
            if (column == QLatin1String("ThisPhoto") && v.photo == EmployeeValues::Photo::Keep)
                continue;
            columns << column;
            params << values.value(column.toLower());
        }
        // One placeholder per column: 14 with a photo, 13 without.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ExecuteSQL(QStringLiteral("insert into Employee (") + columns.join(QLatin1Char(','))
                       + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                   params);
        return id;
    }
    QVector<EditedRow::Field> fields;
    for (const EmployeeColumn &c : EmployeeColumns) {
        const QString column = QString::fromLatin1(c.column);
        // An odd sex shows as 女 and an empty birthday as 1900-01-01: saved
        // so as shown while the row still holds what was loaded.
        const bool rewriteShown = column == QLatin1String("Sex") || column == QLatin1String("EmployeeBorn");
        fields.append({column, QString::fromUtf8(c.caption), QString::fromLatin1(c.box),
                       [key = column.toLower()](const QVariant &value) { return toldValue(key, value); },
                       rewriteShown});
    }
    // The record's caption comes from the loaded code and name and is empty when nothing was
    // loaded.
    const EditedRow::Row row{QStringLiteral("Employee"), QStringLiteral("EmployeeID"), employeeID,
                             QStringLiteral("员工 %1（%2）")
                                 .arg(loaded.stored.value(QStringLiteral("employeecode")).toString(),
                                      loaded.stored.value(QStringLiteral("employeename")).toString())};
    return attempt([&]() -> Result<QString> {
        const Result<EditedRow::Outcome> updated = EditedRow::update(
            row, fields, loaded, employeeValues(v, loaded.stored.value(QStringLiteral("thisphoto"))));
        if (!updated)
            return updated.failure();
        // Saved and Unchanged both answer the key; only a row that is gone answers "".
        return *updated == EditedRow::Outcome::Gone ? QString() : employeeID;
    });
}

bool employeeInUse(const QString &employeeID)
{
    // Either EXISTS gives 1, so any room or bill naming the employee answers true.
    return DbAccess::queryValue(QStringLiteral("select (exists (select 1 from The where employeeID=?)) or "
                                               "(exists (select 1 from Expense where employeeID=?))"),
                                Params{employeeID, employeeID})
               .toInt()
        != 0;
}

Result<void> deleteEmployee(const QString &employeeID)
{
    qint64 deleted = 0;
    try {
        // The same id is bound three times: the row to delete, then the two tests that must find
        // nothing.
        deleted = ExecuteSQL(QStringLiteral("delete from Employee where EmployeeID=? "
                                            "and not exists (select 1 from The where employeeID=?) "
                                            "and not exists (select 1 from Expense where employeeID=?)"),
                             Params{employeeID, employeeID, employeeID});
    } catch (const Failure::Raised &) {
        // Any raised failure of the statement is answered as the in-use refusal rather than passed
        // on.
        return DeleteRefusal::inUse();
    }
    // Nothing deleted means either the row was already gone (done) or it is still named (refused);
    // this extra read may raise.
    if (deleted == 0 && employeeInUse(employeeID))
        return DeleteRefusal::inUse();
    return {};
}

} // namespace EmployeeQueries
