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
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

RecordSet employeeRow(const QString &employeeID)
{
    return query(QStringLiteral("select * from Employee where EmployeeID=?"), Params{employeeID});
}

RecordSet employeeList()
{
    return query(QStringLiteral(
        "select EmployeeID, Employeecode, EmployeeName, Sex, EmployeeBorn, IDCard, EmployeePhone, movephone, Fax, "
        "Postcode, email, EmployeeAddress, State, EmployeeDesc from Employee order by EmployeeName COLLATE PINYIN"));
}

QString saveEmployee(const QString &employeeID, const EmployeeValues &v)
{
    QStringList columns = textColumns();
    Params values;
    for (const QString &text :
         {v.code, v.name, v.sex, v.idCard, v.phone, v.movePhone, v.fax, v.postcode, v.email, v.address, v.description})
        values << textValue(text);
    columns << QStringLiteral("EmployeeBorn") << QStringLiteral("State");
    values << toDbText(QDateTime(v.born, QTime(0, 0))) << v.state;
    if (v.photo != EmployeeValues::Photo::Keep) {
        columns << QStringLiteral("ThisPhoto");
        values << (v.photo == EmployeeValues::Photo::Store && !v.photoBytes.isEmpty()
                       ? QVariant(v.photoBytes)
                       : QVariant(QMetaType(QMetaType::QByteArray)));
    }

    if (employeeID.isEmpty()) {
        const QString id = NewID::GetNewID();
        columns.prepend(QStringLiteral("EmployeeID"));
        values.prepend(id);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ExecuteSQL(QStringLiteral("insert into Employee (") + columns.join(QLatin1Char(','))
                       + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                   values);
        return id;
    }
    QStringList sets;
    for (const QString &c : std::as_const(columns))
        sets << c + QStringLiteral("=?");
    values << employeeID;
    if (ExecuteSQL(QStringLiteral("update Employee set ") + sets.join(QLatin1Char(','))
                       + QStringLiteral(" where EmployeeID=?"),
                   values)
        == 0)
        return QString();
    return employeeID;
}

bool employeeInUse(const QString &employeeID)
{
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
        deleted = ExecuteSQL(QStringLiteral("delete from Employee where EmployeeID=? "
                                            "and not exists (select 1 from The where employeeID=?) "
                                            "and not exists (select 1 from Expense where employeeID=?)"),
                             Params{employeeID, employeeID, employeeID});
    } catch (const Failure::Raised &) {
        return DeleteRefusal::inUse();
    }
    if (deleted == 0 && employeeInUse(employeeID))
        return DeleteRefusal::inUse();
    return {};
}

} // namespace EmployeeQueries
