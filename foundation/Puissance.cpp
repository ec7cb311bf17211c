#include "Puissance.h"

#include "AppState.h"
#include "DbAccess.h"
#include "DbError.h"
#include "Password.h"
#include "RecordSet.h"

namespace Puissance {

namespace {
bool granted(const QString &rightCode)
{
    // Bound values: the code is compared exactly as given ("C030" is not "C30").
    RecordSet rs = DbAccess::query(
        QStringLiteral("select isHave from Puissance where OperatorID=? and sysPuissanceID=?"),
        {AppState::ThisOperatorID, rightCode});
    if (rs.isEmpty())
        return false;
    rs.moveFirst();
    const QVariant v = rs.value(QStringLiteral("isHave"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1.0;
}
} // namespace

bool hasPuissance(const QString &rightCode)
{
    return granted(rightCode);
}

bool findOperator(const QString &loginName, OperatorRecord *out)
{
    RecordSet rs = DbAccess::query(QStringLiteral("select * from Operator where LoginName=?"), {loginName});
    if (rs.isEmpty())
        return false;
    rs.moveFirst();
    OperatorRecord op;
    op.operatorID = rs.text(QStringLiteral("OperatorID"));
    op.operatorName = rs.text(QStringLiteral("operatorname"));
    op.loginName = rs.text(QStringLiteral("LoginName"));
    op.password = rs.text(QStringLiteral("pw"));
    bool ok = false;
    const double state = rs.value(QStringLiteral("State")).toDouble(&ok);
    op.disabled = ok && state == 1.0;
    op.discount = rs.number(QStringLiteral("discount"));
    op.closeTimeSet = rs.number(QStringLiteral("Closetimeset"));
    if (out)
        *out = op;
    return true;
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
    } catch (const DbError &) {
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
