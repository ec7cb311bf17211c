/*
 * Reads and writes operator rows, their grants of rights in Puissance, and the operation log
 * s_log, all with bound parameters. addOperator inserts the operator and one grant row per listed
 * right. updateOperator first writes the changed fields through EditedRow::update, and only while
 * the operator still exists does it write the changed grants through updateRights. updateRights
 * weighs three views of each right: as shown at load, as stored at load, and as stored now.
 * operatorValues gives both paths the values by lower-case column name, with the kept password in
 * edit mode.
 */
#include "AdminQueries.h"

#include "DbAccess.h"
#include "Failure.h"
#include "NewID.h"
#include "Utils.h"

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
    // A null exceptID is bound as "" rather than NULL, because "OperatorID<>NULL" matches no row
    // in SQL and would make every login name look free.
    return DbAccess::queryValue(QStringLiteral("select count(*) from Operator where lower(LoginName)=lower(?) "
                                               "and OperatorID<>?"),
                                Params{loginName, exceptID.isNull() ? QStringLiteral("") : exceptID})
               .toInt()
        > 0;
}

QVariantMap operatorValues(const OperatorValues &v, const QVariant &keptPassword)
{
    // No password is the empty text, never a null.
    const QString pw = v.passwordHash.isNull() ? QStringLiteral("") : v.passwordHash;
    // With keepPassword the password as read goes back unchanged, so an edit that touched neither
    // password box writes no new pw.
    return {{QStringLiteral("operatorname"), v.name},
            {QStringLiteral("loginname"), v.loginName},
            {QStringLiteral("discount"), v.discount},
            {QStringLiteral("closetimeset"), v.closeTimeSet},
            {QStringLiteral("description"), v.description},
            {QStringLiteral("state"), v.state},
            {QStringLiteral("pw"), v.keepPassword ? keptPassword : QVariant(pw)}};
}

Result<QString> addOperator(const OperatorValues &v)
{
    // Only the exact login name "admin" (letter case counts here, unlike loginNameTaken) takes
    // AdminID. Every other name takes a fresh key from NewID.
    const QString id = v.loginName == QLatin1String("admin") ? AdminID : NewID::GetNewID();
    // Only the pw entry of this map is used below. The other columns are bound straight from v.
    const QVariantMap values = operatorValues(v, QVariant());
    ExecuteSQL(QStringLiteral("insert into Operator (OperatorID, operatorname, LoginName, pw, discount, "
                              "Closetimeset, Description, State) values (?,?,?,?,?,?,?,?)"),
               Params{id, v.name, v.loginName, values.value(QStringLiteral("pw")), v.discount, v.closeTimeSet,
                      v.description, v.state});
    // A new key has no grants anywhere yet: every listed right gets its row.
    for (const OperatorRight &right : v.rights)
        ExecuteSQL(QStringLiteral("insert into Puissance (OperatorID, SysPuissanceID, isHave) values (?,?,?)"),
                   Params{id, right.code, right.granted ? 1 : 0});
    // The new key is answered once every grant row is inserted, with isHave written as 1 or 0.
    return id;
}

QVariantMap grantedRights(const QString &operatorID)
{
    RecordSet rs = query(QStringLiteral("select SysPuissanceID, isHave from Puissance where OperatorID=?"),
                         Params{operatorID});
    QVariantMap out;
    // An invalid record set gives an empty map. Any isHave other than 1 counts as not granted. A
    // code with no row is absent, which value().toBool() later reads as false.
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        out.insert(rs.text(QStringLiteral("SysPuissanceID")), rs.number(QStringLiteral("isHave")) == 1);
    return out;
}

QString toldRight(bool granted)
{
    return granted ? QStringLiteral("有此权限") : QStringLiteral("无此权限");
}

namespace {

// The grants changed here, each only while the operator still holds what
// was loaded; a right changed at both stations refuses the save.
Result<void> updateRights(const QString &id, const QString &caption, const QList<OperatorRight> &rights,
                          const EditedRow::Loaded &loaded)
{
    // The current store, read again here. Example: a right loaded unticked and ungranted, granted
    // meanwhile at another station, then ticked here. granted true differs from shown false, so it
    // counts as changed; was (false) differs from is (true), so the save is refused.
    const QVariantMap stored = grantedRights(id);
    QList<OperatorRight> changed;
    for (const OperatorRight &right : rights) {
        const bool shown = loaded.shown.value(right.code).toBool();
        const bool was = loaded.stored.value(right.code).toBool();
        const bool is = stored.value(right.code).toBool();
        if (right.granted == shown)
            continue; // left as loaded: whatever is stored stays
        // Rights are security: one changed at both stations is told even
        // when both made the same change.
        if (was != is)
            return Failure::refusal(EditedRow::changedText(caption, right.name, toldRight(is)))
                .focusOn(QStringLiteral("lvwSysPuissance"));
        changed << right;
    }
    // Writing starts only after every right has passed the check, so a refusal leaves all grants
    // as they were.
    for (const OperatorRight &right : changed) {
        const Params params{right.granted ? 1 : 0, id, right.code};
        // Update first. A right with no row yet (0 rows updated) gets one inserted, with the same
        // parameters in the same order.
        if (ExecuteSQL(QStringLiteral("update Puissance set isHave=? where OperatorID=? and SysPuissanceID=?"), params)
            == 0)
            ExecuteSQL(QStringLiteral("insert into Puissance (isHave, OperatorID, SysPuissanceID) values (?,?,?)"),
                       params);
    }
    return {};
}

} // namespace

Result<QString> updateOperator(const QString &id, const OperatorValues &v, const EditedRow::Loaded &loaded,
                               const EditedRow::Loaded &loadedRights)
{
    // The kept password is pw as read when the edit started, so EditedRow sees no pw change when
    // neither box was touched.
    const QVariantMap values = operatorValues(v, loaded.stored.value(QStringLiteral("pw")));
    // How the discount and close-time fields are shown in a refusal text.
    const auto number = [](const QVariant &n) { return Utils::plainNumberText(n.toDouble()); };
    const QVector<EditedRow::Field> fields{
        {QStringLiteral("operatorname"), QStringLiteral("用户姓名"), QStringLiteral("txtOperatorName"), {}},
        {QStringLiteral("LoginName"), QStringLiteral("登录名"), QStringLiteral("txtLoginName"), {}},
        {QStringLiteral("discount"), QStringLiteral("允许优惠总金额（元）"), QStringLiteral("txtDiscount"), number,
         true},
        {QStringLiteral("Closetimeset"), QStringLiteral("允许优惠时间（分钟）"), QStringLiteral("txtCloseTimeSet"),
         number},
        {QStringLiteral("Description"), QStringLiteral("备注"), QStringLiteral("txtDesc"), {}},
        {QStringLiteral("State"), QStringLiteral("当前状态"), QStringLiteral("cmbState"),
         [](const QVariant &s) { return s.toInt() == 1 ? QStringLiteral("停用") : QStringLiteral("可用"); }},
        // The stored form of a password is never shown.
        {QStringLiteral("pw"), QStringLiteral("登录密码"), QStringLiteral("txtPW"),
         [](const QVariant &) { return QStringLiteral("另一个密码"); }}};
    // The caption names the operator as loaded, not as newly typed.
    const QString caption = QStringLiteral("操作员 ") + loaded.stored.value(QStringLiteral("operatorname")).toString();
    const EditedRow::Row row{QStringLiteral("Operator"), QStringLiteral("OperatorID"), id, caption};
    const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded, values);
    if (!updated)
        return updated.failure();
    // A gone operator answers "" and no grant is written.
    if (*updated == EditedRow::Outcome::Gone)
        return QString();
    // Reached only after the row update succeeded, within the caller's transaction.
    const Result<void> rights = updateRights(id, caption, v.rights, loadedRights);
    if (!rights)
        return rights.failure();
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
    // The answer rests on the row count: 0 rows updated means the operator is gone.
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
    // Answers the count ExecuteSQL reports for the delete.
    return ExecuteSQL(QStringLiteral("delete from s_log"));
}

} // namespace AdminQueries
