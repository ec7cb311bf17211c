#include "RecordSet.h"
#pragma once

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

// Writes the operator row and its whole set of grants (the caller's
// transaction). Add (empty id): a new key, "ph158" for the login name
// "admin". Answers the key, or "" when the edited operator is gone. Raises
// DbError.
QString saveOperator(const QString &operatorID, const OperatorValues &values);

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
