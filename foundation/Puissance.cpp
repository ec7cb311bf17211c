#include "Puissance.h"

#include "AppState.h"
#include "DbAccess.h"
#include "Failure.h"
#include "Password.h"
#include "RecordSet.h"

namespace Puissance {

namespace {

const QString RightQuery = QStringLiteral("select isHave from Puissance where OperatorID=? and sysPuissanceID=?");
const QString OperatorQuery = QStringLiteral("select * from Operator where LoginName=?");

// State and isHave count only when they read as exactly 1, however the
// value is stored (number, text, blob).
bool readsAsOne(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1.0;
}

bool granted(RecordSet rs)
{
    if (rs.isEmpty())
        return false;
    rs.moveFirst();
    return readsAsOne(rs.value(QStringLiteral("isHave")));
}

bool readOperator(RecordSet rs, OperatorRecord *out)
{
    if (rs.isEmpty())
        return false;
    rs.moveFirst();
    OperatorRecord op;
    op.operatorID = rs.text(QStringLiteral("OperatorID"));
    op.operatorName = rs.text(QStringLiteral("operatorname"));
    op.loginName = rs.text(QStringLiteral("LoginName"));
    op.password = rs.text(QStringLiteral("pw"));
    op.disabled = readsAsOne(rs.value(QStringLiteral("State")));
    op.discount = rs.number(QStringLiteral("discount"));
    op.closeTimeSet = rs.number(QStringLiteral("Closetimeset"));
    if (out)
        *out = op;
    return true;
}

} // namespace

bool hasPuissance(const QString &rightCode)
{
    // Bound values: the code is compared exactly as given ("C030" is not "C30").
    return granted(DbAccess::query(RightQuery, {AppState::ThisOperatorID, rightCode}));
}

bool holdsRight(const QSqlDatabase &db, const QString &operatorID, const QString &rightCode)
{
    return granted(DbAccess::queryOn(db, RightQuery, {operatorID, rightCode}));
}

bool findOperator(const QString &loginName, OperatorRecord *out)
{
    return readOperator(DbAccess::query(OperatorQuery, {loginName}), out);
}

bool findOperator(const QSqlDatabase &db, const QString &loginName, OperatorRecord *out)
{
    return readOperator(DbAccess::queryOn(db, OperatorQuery, {loginName}), out);
}

QStringList typedLoginNames(const QSqlDatabase &db, const QString &name)
{
    // instr finds the letters in any ASCII case once both are lowered, as
    // the column's collation compares them; what lies around is judged here.
    RecordSet rs = DbAccess::queryOn(
        db, QStringLiteral("select LoginName from Operator where instr(lower(LoginName), lower(?)) > 0"), {name});
    QStringList exact;
    QStringList others;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString stored = rs.text(QStringLiteral("LoginName"));
        if (stored.trimmed().compare(name, Qt::CaseInsensitive) != 0 || !Password::typeable(stored))
            continue;
        QStringList &list = stored.compare(name, Qt::CaseInsensitive) == 0 ? exact : others;
        if (!list.contains(stored, Qt::CaseInsensitive))
            list << stored;
    }
    return exact + others;
}

SignIn signIn(const OperatorRecord *op, const std::optional<QString> &typed)
{
    if (!op)
        return SignIn::Unknown;
    if (op->disabled)
        return SignIn::Disabled;
    const bool matches = typed ? Password::verify(*typed, op->password) : Password::canMatch(op->password);
    return matches ? SignIn::Allowed : SignIn::WrongPassword;
}

bool passwordMatches(const OperatorRecord &op, const QString &typed)
{
    return Password::verify(typed, op.password);
}

bool rehashPasswordIfDue(const OperatorRecord &op, const QString &typed)
{
    if (!Password::needsRehash(op.password))
        return false;
    try {
        // Only the value just checked is replaced: a password changed at
        // another station meanwhile stays as it is.
        return DbAccess::ExecuteSQL(QStringLiteral("update Operator set pw=? where OperatorID=? and pw=?"),
                                    {Password::makeHash(typed), op.operatorID, op.password})
            == 1;
    } catch (const Failure::Raised &) {
        return false; // the sign-in goes on; the next one tries again
    }
}

void setOperatorState(const OperatorRecord &op)
{
    AppState::ThisOperatorID = op.operatorID;
    AppState::ThisOperatorName = op.operatorName;
    AppState::ThisOperatorDiscount = op.discount;
    AppState::ThisOperatorCloseTimeSet = op.closeTimeSet;
}

void clearOperatorForReLogin()
{
    AppState::ThisOperatorID.clear();
    AppState::ThisOperatorName.clear();
    AppState::ThisOperatorDiscount = 1;
}

} // namespace Puissance
