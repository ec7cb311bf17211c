#include "AdminQueries.h"
#include "DbAccess.h"
#include "NewID.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::query;

namespace AdminQueries {

RecordSet operatorRow(const QString &operatorID)
{
    return query(QStringLiteral("select * from Operator where OperatorID=?"), Params{operatorID});
}

RecordSet rightsCatalogue()
{
    return query(QStringLiteral("select * from SysPuissance order by orderby"));
}

RecordSet operatorRights(const QString &operatorID)
{
    // Only the rights the operator has rows for; a right added to the
    // catalogue later stays unlisted (and ungranted) until ticked elsewhere.
    return query(QStringLiteral("select SysPuissance.*, Puissance.isHave from Puissance join SysPuissance on "
                                "SysPuissance.SysPuissanceID=Puissance.SysPuissanceID "
                                "where Puissance.OperatorID=? order by SysPuissance.orderby"),
                 Params{operatorID});
}

bool loginNameTaken(const QString &loginName, const QString &exceptID)
{
    return DbAccess::queryValue(QStringLiteral("select count(*) from Operator where lower(LoginName)=lower(?) "
                                               "and OperatorID<>?"),
                                Params{loginName, exceptID.isNull() ? QStringLiteral("") : exceptID})
               .toInt()
        > 0;
}

QString saveOperator(const QString &operatorID, const OperatorValues &v)
{
    // No password is the empty text, never a null.
    const QString pw = v.passwordHash.isNull() ? QStringLiteral("") : v.passwordHash;
    QString id = operatorID;
    if (id.isEmpty()) {
        id = v.loginName == QLatin1String("admin") ? AdminID : NewID::GetNewID();
        ExecuteSQL(QStringLiteral("insert into Operator (OperatorID, operatorname, LoginName, pw, discount, "
                                  "Closetimeset, Description, State) values (?,?,?,?,?,?,?,?)"),
                   Params{id, v.name, v.loginName, pw, v.discount, v.closeTimeSet, v.description, v.state});
    } else {
        QString sql = QStringLiteral("update Operator set operatorname=?, LoginName=?, discount=?, Closetimeset=?, "
                                     "Description=?, State=?");
        Params p{v.name, v.loginName, v.discount, v.closeTimeSet, v.description, v.state};
        if (!v.keepPassword) {
            sql += QStringLiteral(", pw=?");
            p << pw;
        }
        p << id;
        if (ExecuteSQL(sql + QStringLiteral(" where OperatorID=?"), p) == 0)
            return QString();
    }
    ExecuteSQL(QStringLiteral("delete from Puissance where OperatorID=?"), Params{id});
    for (const auto &right : v.rights)
        ExecuteSQL(QStringLiteral("insert into Puissance (OperatorID, SysPuissanceID, isHave) values (?,?,?)"),
                   Params{id, right.first, right.second ? 1 : 0});
    return id;
}

QString operatorPassword(const QString &operatorID, bool *found)
{
    RecordSet rs = operatorRow(operatorID);
    *found = !rs.isEmpty();
    if (!*found)
        return QString();
    rs.moveFirst();
    return rs.text(QStringLiteral("pw"));
}

bool setOperatorPassword(const QString &operatorID, const QString &storedForm)
{
    return ExecuteSQL(QStringLiteral("update Operator set pw=? where OperatorID=?"), Params{storedForm, operatorID})
        > 0;
}

} // namespace AdminQueries

namespace AdminQueries {

RecordSet logRows()
{
    return query(QStringLiteral("select * from s_log order by logDate desc"));
}

qint64 deleteAllLog()
{
    return ExecuteSQL(QStringLiteral("delete from s_log"));
}

} // namespace AdminQueries
