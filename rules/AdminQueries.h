#pragma once

#include "EditedRow.h"
#include "RecordSet.h"

#include <QList>
#include <QPair>
#include <QString>

// Queries and writes of the operator editor and the password window. The
// windows hold no SQL. Both raise DbError and show no box; a failed read
// names its procedure, for the window to show (ErrorTrap::runRead).
namespace AdminQueries {

// ---- Operators ------------------------------------------------------------

RecordSet operatorRow(const QString &operatorID);
// The whole catalogue of rights, in its order.
RecordSet rightsCatalogue();
// The rights the operator has rows for, in catalogue order, with isHave.
RecordSet operatorRights(const QString &operatorID);
// True when an operator other than exceptID signs in under loginName
// (letter case not counting).
bool loginNameTaken(const QString &loginName, const QString &exceptID);

struct OperatorValues
{
    QString name, loginName, description;
    bool keepPassword = false; // edit mode, neither password box touched
    QString passwordHash; // stored form; "" for no password
    double discount = 0;
    double closeTimeSet = 0;
    int state = 0;
    QList<QPair<QString, bool>> rights; // code, granted; in list order
};

// The administrator's fixed key.
inline const QString AdminID = QStringLiteral("ph158");

// What the operator editor writes of the operator row, by lower-case column
// (EditedRow): a password kept takes keptPassword.
QVariantMap operatorValues(const OperatorValues &values, const QVariant &keptPassword);

// Writes the operator row and its whole set of grants (the caller's
// transaction). Add (empty id): a new key, "ph158" for the login name
// "admin". An update writes only the row's fields that differ from what the
// edit started from (loaded: the row as read and the values shown of it),
// each only while the row still holds what was read there; one changed here
// that another station changed meanwhile (the password set in the password
// window, another editor's state) refuses the save (EditedRow::changedText,
// focus on its box), nothing written. Answers the key, or "" when the edited
// operator is gone. Raises DbError.
Result<QString> saveOperator(const QString &operatorID, const OperatorValues &values,
                             const EditedRow::Loaded &loaded = {});

// ---- Passwords --------------------------------------------------------------

// The stored password of an operator; found false when the row is missing.
QString operatorPassword(const QString &operatorID, bool *found);
// Stores the hash; false when the row is gone. Raises DbError.
bool setOperatorPassword(const QString &operatorID, const QString &storedForm);

} // namespace AdminQueries

namespace AdminQueries {

// ---- Operation log ------------------------------------------------------------

// Every log row, newest first.
RecordSet logRows();
// Empties the log; answers the rows deleted. Raises DbError.
qint64 deleteAllLog();

} // namespace AdminQueries
