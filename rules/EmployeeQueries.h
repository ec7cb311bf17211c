#pragma once

#include "EditedRow.h"
#include "RecordSet.h"
#include "Result.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Reads and writes of table Employee for the employee list and editor. The
// windows hold no SQL. Both raise DbError and show no box; a failed read
// names its procedure, for the window to show (ErrorTrap::runRead).
namespace EmployeeQueries {

// One employee's row, every column; empty when the key is unknown.
RecordSet employeeRow(const QString &employeeID);

// Every employee by name, the key first (the list is keyed by it). The
// photo bytes stay in the table: a list cannot show them.
RecordSet employeeList();

struct EmployeeValues
{
    QString code, name, sex;
    QDate born;
    QString idCard, phone, movePhone, fax, postcode, email, address, description;
    int state = 0;
    enum class Photo { Keep, Clear, Store };
    Photo photo = Photo::Clear;
    QByteArray photoBytes; // for Store
};

// What the editor writes, by lower-case column (EditedRow); a kept photo is
// `keptPhoto`, the stored one.
QVariantMap employeeValues(const EmployeeValues &values, const QVariant &keptPhoto);

// Writes one employee (the caller's transaction). Add (empty id): a new
// key, answered. Edit of the row loaded as `loaded`: only the fields that
// differ from what the editor showed, each only while the row still holds
// what was loaded there; one changed here that another station changed
// meanwhile refuses the save (EditedRow::changedText, focus on its box),
// nothing written. Answers the key, or "" when the employee is gone. Raises
// DbError.
Result<QString> saveEmployee(const QString &employeeID, const EmployeeValues &values,
                             const EditedRow::Loaded &loaded = {});

// True when a room or a bill names the employee as its waiter.
bool employeeInUse(const QString &employeeID);

// Deletes the employee unless a room or bill names it; the test is part of
// the delete statement, so a room given this waiter meanwhile still keeps
// the row. An employee already gone counts as deleted. Refused
// (DeleteRefusal::inUse) while named, and when the database refuses the
// statement; a check that cannot be read raises DbError naming its procedure.
Result<void> deleteEmployee(const QString &employeeID);

} // namespace EmployeeQueries
