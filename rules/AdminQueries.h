#pragma once

#include "EditedRow.h"
#include "RecordSet.h"

#include <QList>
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

// One right of the editor's list: its code, its name (for a refusal) and
// whether it is ticked.
struct OperatorRight
{
    QString code;
    QString name;
    bool granted = false;
};

struct OperatorValues
{
    QString name, loginName, description;
    bool keepPassword = false; // edit mode, neither password box touched
    QString passwordHash; // stored form; "" for no password
    double discount = 0;
    double closeTimeSet = 0;
    int state = 0;
    QList<OperatorRight> rights; // in list order
};

// The administrator's fixed key.
inline const QString AdminID = QStringLiteral("ph158");

// What the operator editor writes of the operator row, by lower-case column
// (EditedRow): a password kept takes keptPassword.
QVariantMap operatorValues(const OperatorValues &values, const QVariant &keptPassword);

// Adds an operator with the row and one grant row per listed right, in the
// caller's transaction: a new key, "ph158" for the login name "admin".
// Answers the key. Raises DbError.
Result<QString> addOperator(const OperatorValues &values);

// The operator's grants as stored, by right code: true while the operator
// holds the right (a row with isHave 1), false otherwise (no row counts as
// not granted). Raises DbError.
QVariantMap grantedRights(const QString &operatorID);

// Updates an operator in the caller's transaction. The row takes only the
// fields that differ from what the edit started from (loaded: the row as
// read and the values shown of it), each only while the row still holds
// what was read there; the grants take only the rights ticked or unticked
// since the edit started (loadedRights: grantedRights as read, and as
// shown, by code), every other right stays as stored. A field or a right
// changed here that another station changed meanwhile (the password set in
// the password window, another editor's state, a right revoked elsewhere)
// refuses the save (EditedRow::changedText, focus on its box or the rights
// list), nothing written. Answers the key, or "" when the edited operator
// is gone. Raises DbError.
Result<QString> updateOperator(const QString &operatorID, const OperatorValues &values, const EditedRow::Loaded &loaded,
                               const EditedRow::Loaded &loadedRights);

// How a refusal tells a right's stored state.
QString toldRight(bool granted);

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
