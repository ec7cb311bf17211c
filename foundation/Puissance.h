#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;

// The signed-in operator's rights and the operator look-up of the login.
// The operator state itself lives in AppState.h.
namespace Puissance {

// True when the signed-in operator holds the right of that exact code,
// without any box (the windows' check with its box is RightCheck); a failed
// read raises DbError naming its procedure.
bool hasPuissance(const QString &rightCode);

// One row of table Operator as the login reads it.
struct OperatorRecord
{
    QString operatorID;
    QString operatorName;
    QString loginName;
    QString password; // stored form: hash or legacy plain text
    bool disabled = false; // State reads exactly 1
    double discount = 0;
    double closeTimeSet = 0;
};

// Looks an operator up by login name (bound, case-insensitive by the
// column's collation); false when no row. A failed read raises DbError
// naming its procedure, for the window to show (ErrorTrap::runRead).
bool findOperator(const QString &loginName, OperatorRecord *out);
// The same look-up on another open connection (a database about to be
// restored): the same statement, read the same way.
bool findOperator(const QSqlDatabase &db, const QString &loginName, OperatorRecord *out);

// The login names of db's operators that someone signing in as name would
// type: name itself in any letter case (as the look-up compares), also with
// blanks before or after it as they are stored, and only names the login
// box can hold. The exact spelling comes first, then in the table's order.
// A failed read raises DbError.
QStringList typedLoginNames(const QSqlDatabase &db, const QString &name);

// The sign-in's decision on the operator found (null: no operator of that
// name) and the password typed. A disabled account is refused before its
// password is looked at. Without a typed password: whether some password
// would be let in (a stored password no typing matches is WrongPassword).
enum class SignIn { Allowed, Unknown, Disabled, WrongPassword };
SignIn signIn(const OperatorRecord *op, const std::optional<QString> &typed);

// Whether the operator holds the right of that exact code on another open
// connection, read as hasPuissance reads it.
bool holdsRight(const QSqlDatabase &db, const QString &operatorID, const QString &rightCode);

// The typed password against the stored form (hash, or plain text held by
// an older database, compared exactly).
bool passwordMatches(const OperatorRecord &op, const QString &typed);
// After passwordMatches answered true: stores the typed password hashed anew
// when the stored form is weaker than today's (clear text, fewer rounds).
// True when it was replaced; a failure leaves the old form and is not shown.
bool rehashPasswordIfDue(const OperatorRecord &op, const QString &typed);
// Fills ThisOperatorID/Name/Discount/CloseTimeSet from the operator.
void setOperatorState(const OperatorRecord &op);
// Re-login: empties the ID and the name, discount 1, keeps the close-time setting.
void clearOperatorForReLogin();

} // namespace Puissance
