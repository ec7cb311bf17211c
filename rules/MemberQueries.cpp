#include "MemberQueries.h"

#include "AppState.h"
#include "Bills.h"
#include "Clock.h"
#include "DbError.h"
#include "DeleteRefusal.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "MemberCards.h"
#include "NewID.h"
#include "OperationLog.h"

using namespace DbAccess;

namespace MemberQueries {

namespace {

QVariant dateValue(const QDate &date)
{
    if (!date.isValid())
        return QVariant(QMetaType(QMetaType::QString)); // Null
    return toDbText(QDateTime(date, QTime(0, 0)));
}

QString likeContains(const QString &text)
{
    return QStringLiteral("%") + text + QStringLiteral("%");
}

// True when no member has the code but top-ups or bills still carry it. A
// member that has it (the one being edited, or another one the save will
// collide with) owns those rows.
bool codeCarried(const QString &code)
{
    const RecordSet rs = query(QStringLiteral("select not exists (select 1 from Member where MemberCode = ?) "
                                              "and (exists (select 1 from chongzhi where MemberCode = ?) "
                                              "or exists (select 1 from Expense where CustomerCode = ?) "
                                              "or exists (select 1 from Expense where chongzhiIDCare = ?))"),
                               Params{code, code, code, code});
    return rs.valueAt(0, 0).toInt() != 0;
}

} // namespace

// ---- Levels ----------------------------------------------------------------

RecordSet levelRows()
{
    return query(QStringLiteral("select * from MemberSetup order by rowid"));
}

bool readLevel(const QString &setupID, MemberLevel *out)
{
    RecordSet rs = query(QStringLiteral("select * from MemberSetup where SetupID=?"), Params{setupID});
    if (rs.isEmpty())
        return false;
    out->setupID = rs.text(QStringLiteral("SetupID"));
    out->name = rs.text(QStringLiteral("SetupName"));
    const auto figure = [&](const QString &column, StoredFigure &stored, double &number) {
        stored = StoredFigure::read(rs.value(column));
        number = stored.damaged ? 0 : rs.number(column);
    };
    figure(QStringLiteral("discount"), out->storedDiscount, out->discount);
    figure(QStringLiteral("InitValue"), out->storedInitValue, out->initValue);
    figure(QStringLiteral("StepValue"), out->storedStepValue, out->stepValue);
    out->description = rs.text(QStringLiteral("Description"));
    return true;
}

bool saveLevel(MemberLevel &level)
{
    if (level.setupID.isEmpty()) {
        const QString id = NewID::GetNewID();
        insertRow(QStringLiteral("MemberSetup"),
                  {{QStringLiteral("SetupID"), id},
                   {QStringLiteral("SetupName"), level.name},
                   {QStringLiteral("discount"), level.discount},
                   {QStringLiteral("InitValue"), level.initValue},
                   {QStringLiteral("StepValue"), level.stepValue},
                   {QStringLiteral("Description"), level.description}});
        level.setupID = id;
        return true;
    }
    return ExecuteSQL(
               QStringLiteral("update MemberSetup set SetupName=?, discount=?, InitValue=?, "
                              "StepValue=?, Description=? where SetupID=?"),
               Params{level.name, level.discount, level.initValue, level.stepValue, level.description, level.setupID})
        > 0;
}

qint64 levelUseCount(const QString &setupID)
{
    return queryValue(QStringLiteral("select count(*) from Member where SetupID=?"), Params{setupID}).toLongLong();
}

Result<void> deleteLevel(const QString &setupID)
{
    // One statement, so a member naming the level meanwhile still blocks it.
    try {
        const qint64 deleted = ExecuteSQL(
            QStringLiteral("delete from MemberSetup where SetupID=? and not exists "
                           "(select 1 from Member where Member.SetupID=MemberSetup.SetupID)"),
            Params{setupID});
        if (deleted > 0 || levelUseCount(setupID) == 0)
            return {};
        return DeleteRefusal::inUse();
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e) || e.failure().isRead())
            throw; // a failed read: the window shows it
        return DeleteRefusal::inUse();
    }
}

// ---- Member cards ----------------------------------------------------------

bool readMember(const QString &code, MemberRecord *out)
{
    RecordSet rs = query(QStringLiteral("select * from Member where MemberCode=?"), Params{code});
    if (rs.isEmpty())
        return false;
    MemberRecord &m = *out;
    m.code = rs.text(QStringLiteral("MemberCode"));
    m.name = rs.text(QStringLiteral("MemberName"));
    m.sex = rs.text(QStringLiteral("Sex"));
    m.birthday = rs.dateTime(QStringLiteral("birthday")).date();
    m.nationality = rs.text(QStringLiteral("Nationality"));
    m.idCard = rs.text(QStringLiteral("IDCard"));
    m.phone = rs.text(QStringLiteral("phone"));
    m.movephone = rs.text(QStringLiteral("movephone"));
    m.fax = rs.text(QStringLiteral("Fax"));
    m.postcode = rs.text(QStringLiteral("Postcode"));
    m.email = rs.text(QStringLiteral("email"));
    m.comName = rs.text(QStringLiteral("ComName"));
    m.comAddress = rs.text(QStringLiteral("ComAddress"));
    m.comPostcode = rs.text(QStringLiteral("ComPostcode"));
    m.theFunction = rs.text(QStringLiteral("TheFunction"));
    m.address = rs.text(QStringLiteral("Address"));
    m.sms = rs.text(QStringLiteral("sms"));
    m.setupID = rs.text(QStringLiteral("SetupID"));
    m.state = int(rs.integer(QStringLiteral("State")));
    m.points = StoredFigure::read(rs.value(QStringLiteral("MemberValue")));
    m.memberValue = m.points.value.toDouble();
    m.description = rs.text(QStringLiteral("Description"));
    m.addDate = rs.dateTime(QStringLiteral("AddDate")).date();
    m.balance = StoredFigure::read(rs.value(QStringLiteral("chongzhi"))).value;
    m.sumValue = StoredFigure::read(rs.value(QStringLiteral("sumValue"))).value;
    m.photo = rs.isNull(QStringLiteral("ThisPhoto")) ? QByteArray()
                                                     : rs.value(QStringLiteral("ThisPhoto")).toByteArray();
    m.photoChange = PhotoChange::Keep;
    return true;
}

Result<SaveMemberResult> saveMember(const MemberRecord &m, const QString &editedCode)
{
    const bool adding = editedCode.isEmpty();
    QStringList columns{QStringLiteral("MemberCode"), QStringLiteral("MemberName"),  QStringLiteral("Sex"),
                        QStringLiteral("birthday"),   QStringLiteral("Nationality"), QStringLiteral("IDCard"),
                        QStringLiteral("phone"),      QStringLiteral("movephone"),   QStringLiteral("Fax"),
                        QStringLiteral("Postcode"),   QStringLiteral("email"),       QStringLiteral("ComName"),
                        QStringLiteral("ComAddress"), QStringLiteral("ComPostcode"), QStringLiteral("TheFunction"),
                        QStringLiteral("Address"),    QStringLiteral("sms"),         QStringLiteral("SetupID"),
                        QStringLiteral("State"),      QStringLiteral("MemberValue"), QStringLiteral("Description"),
                        QStringLiteral("AddDate")};
    Params values{m.code,          m.name,
                  m.sex,           dateValue(m.birthday),
                  m.nationality,   m.idCard,
                  m.phone,         m.movephone,
                  m.fax,           m.postcode,
                  m.email,         m.comName,
                  m.comAddress,    m.comPostcode,
                  m.theFunction,   m.address,
                  m.sms.trimmed(), m.setupID,
                  m.state,         m.memberValue,
                  m.description,   dateValue(m.addDate)};
    if (m.photoChange != PhotoChange::Keep) {
        columns << QStringLiteral("ThisPhoto");
        values << (m.photoChange == PhotoChange::Store && !m.photo.isEmpty()
                       ? QVariant(m.photo)
                       : QVariant(QMetaType(QMetaType::QByteArray)));
    }

    return attempt([&]() -> Result<SaveMemberResult> {
        JoinedTransaction trans;
        if ((adding || m.code != editedCode) && codeCarried(m.code))
            return Failure::refusal(codeCarriedText(m.code)).focusOn(QStringLiteral("txtMemberCode"));
        if (adding) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            ExecuteSQL(QStringLiteral("insert into Member (") + columns.join(QLatin1Char(','))
                           + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                       values);
        } else {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            values << editedCode;
            if (ExecuteSQL(QStringLiteral("update Member set ") + sets.join(QLatin1Char(','))
                               + QStringLiteral(" where MemberCode=?"),
                           values)
                == 0)
                return SaveMemberResult::Missing; // nothing written
            if (m.code != editedCode) {
                MemberCards::renameTopUps(editedCode, m.code);
                Bills::renameMember(editedCode, m.code);
            }
        }
        OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, QStringLiteral("会员管理"),
                               QStringLiteral("会员资料"), adding ? OperationLog::LogAdd : OperationLog::LogChange,
                               true, QStringLiteral("会员资料：") + m.code + QStringLiteral(" ") + m.name);
        trans.commit();
        return SaveMemberResult::Saved;
    });
}

QString codeCarriedText(const QString &code)
{
    return QStringLiteral("会员编号 ") + code
        + QStringLiteral(" 曾属于已删除的会员，它的储卡充值记录或消费单据仍在使用此编号，请重新输入会员编号！");
}

QString searchStatement(const QString &name, const QString &code, Params *params)
{
    QStringList conditions;
    params->clear();
    if (!name.trimmed().isEmpty()) {
        conditions << QStringLiteral(" member.MemberName like ?");
        *params << likeContains(name);
    }
    if (!code.trimmed().isEmpty()) {
        conditions << QStringLiteral(" member.Membercode like ?");
        *params << likeContains(code);
    }
    QString sql = QStringLiteral("select member.*,memberSetup.SetupName,memberSetup.Discount from Member "
                                 "left join memberSetup on Member.SetupID=MemberSetup.Setupid ");
    if (!conditions.isEmpty())
        sql += QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by member.MemberCode");
}

RecordSet searchMembers(const QString &name, const QString &code)
{
    Params params;
    const QString sql = searchStatement(name, code, &params);
    return query(sql, params);
}

qint64 memberBillCount(const QString &code)
{
    return queryValue(QStringLiteral("select count(*) as num from expense where CustomerCode=?"), Params{code})
        .toLongLong();
}

Result<bool> deleteMember(const QString &code, bool withTopUps)
{
    try {
        JoinedTransaction trans;
        if (withTopUps)
            MemberCards::deleteTopUps(code);
        if (ExecuteSQL(QStringLiteral("delete from Member where MemberCode=?"), Params{code}) == 0)
            return false; // the top-ups go back with our own transaction
        trans.commit();
        return true;
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e))
            throw;
        return DeleteRefusal::inUse();
    }
}

RecordSet memberTopUps(const QString &code)
{
    return query(QStringLiteral("select * from chongzhi where membercode=? order by chongzhi.OperatorTime desc"),
                 Params{code});
}

RecordSet cardSpending(const QString &code)
{
    return query(QStringLiteral("select * from Expense where chongzhiIDCare=?"), Params{code});
}

// ---- Top-up history --------------------------------------------------------

RecordSet topUpHistory(const PeriodRules::SqlCondition &period)
{
    return query(QStringLiteral("select chongzhi.*,member.membername from chongzhi left join member "
                                "on chongzhi.membercode=member.membercode where ")
                     + period.text + QStringLiteral(" order by chongzhi.OperatorTime desc"),
                 period.params);
}

} // namespace MemberQueries
