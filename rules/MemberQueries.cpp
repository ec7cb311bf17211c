/*
 * Member levels, member rows and their top-ups and bills are read and written here, each user
 * value bound to a placeholder. Reads fill MemberLevel or MemberRecord and keep the row as stored,
 * which a later update hands to EditedRow::update to write only changed fields that still hold
 * what was read. saveMember runs in one JoinedTransaction: it checks the code against orphaned
 * history, inserts or updates, carries a changed code to top-ups and bills, writes the log row and
 * commits last. The deletes turn database failures into DeleteRefusal::inUse; other failures
 * propagate.
 */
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
#include "ReportFormat.h"

using namespace DbAccess;

namespace MemberQueries {

namespace {

// A valid date is written as the database text of that day at midnight; an invalid (null) date
// becomes a null value.
QVariant dateValue(const QDate &date)
{
    // A typed null string variant, so the column is written as NULL rather than as an empty text.
    if (!date.isValid())
        return QVariant(QMetaType(QMetaType::QString)); // Null
    return toDbText(QDateTime(date, QTime(0, 0)));
}

// Wraps the text in % for a "contains" match: "12" becomes "%12%". % and _ in the text are not
// escaped and keep their LIKE meaning.
QString likeContains(const QString &text)
{
    return QStringLiteral("%") + text + QStringLiteral("%");
}

// True when no member has the code but top-ups or bills still carry it. A
// member that has it (the one being edited, or another one the save will
// collide with) owns those rows.
bool codeCarried(const QString &code)
{
    // One statement yields 1 only when no Member row has the code and at least one of
    // chongzhi.MemberCode, Expense.CustomerCode or Expense.chongzhiIDCare still holds it. The code
    // is bound four times, once per placeholder, in that order.
    const RecordSet rs = query(QStringLiteral("select not exists (select 1 from Member where MemberCode = ?) "
                                              "and (exists (select 1 from chongzhi where MemberCode = ?) "
                                              "or exists (select 1 from Expense where CustomerCode = ?) "
                                              "or exists (select 1 from Expense where chongzhiIDCare = ?))"),
                               Params{code, code, code, code});
    // The single row's single column; any nonzero value means the code is carried.
    return rs.valueAt(0, 0).toInt() != 0;
}

} // namespace

// ---- Levels ----------------------------------------------------------------

RecordSet levelRows()
{
    // Rows come back in rowid order.
    return query(QStringLiteral("select * from MemberSetup order by rowid"));
}

// On false, out is left untouched.
bool readLevel(const QString &setupID, MemberLevel *out)
{
    RecordSet rs = query(QStringLiteral("select * from MemberSetup where SetupID=?"), Params{setupID});
    if (rs.isEmpty())
        return false;
    out->setupID = rs.text(QStringLiteral("SetupID"));
    out->name = rs.text(QStringLiteral("SetupName"));
    // Reads one figure: the stored form goes to `stored`, and the number is 0 when that form is
    // damaged, otherwise the column's numeric value.
    const auto figure = [&](const QString &column, StoredFigure &stored, double &number) {
        stored = StoredFigure::read(rs.value(column));
        number = stored.damaged ? 0 : rs.number(column);
    };
    // The stored form first read here is then replaced by MemberCards::levelDiscount's reading of
    // the same column; the number keeps the first read.
    figure(QStringLiteral("discount"), out->storedDiscount, out->discount);
    // No factor (or 0) is no discount at the checkout: shown and edited so.
    out->storedDiscount = MemberCards::levelDiscount(rs.value(QStringLiteral("discount")));
    // A discount that is not damaged but reads 0 (no factor, or 0) becomes 1. A stored 0 therefore
    // shows and edits as 1, while a damaged one stays 0.
    if (!out->storedDiscount.damaged && out->discount == 0)
        out->discount = 1;
    figure(QStringLiteral("InitValue"), out->storedInitValue, out->initValue);
    figure(QStringLiteral("StepValue"), out->storedStepValue, out->stepValue);
    out->description = rs.text(QStringLiteral("Description"));
    // Snapshot of every column as read; updateLevel compares against it to detect changes made
    // elsewhere meanwhile.
    out->stored = EditedRow::values(rs);
    return true;
}

// Keys are lower-case so they match the snapshot EditedRow::values makes and the lower-case keys
// EditedRow::update compares.
QVariantMap levelValues(const MemberLevel &level)
{
    return {{QStringLiteral("setupname"), level.name},
            {QStringLiteral("discount"), level.discount},
            {QStringLiteral("initvalue"), level.initValue},
            {QStringLiteral("stepvalue"), level.stepValue},
            {QStringLiteral("description"), level.description}};
}

Result<EditedRow::Outcome> updateLevel(const MemberLevel &level, const EditedRow::Loaded &loaded)
{
    // Tells a figure in a refusal: the damage mark when unreadable, otherwise the number as plain
    // text.
    const auto figure = [](const QVariant &v) {
        const StoredFigure f = StoredFigure::read(v);
        return f.damaged ? StoredFigure::mark() : ReportFormat::plainText(QVariant(f.value.toDouble()));
    };
    // Each field pairs a column with the caption and box a refusal names; focus goes to that box
    // when the field conflicts.
    const QVector<EditedRow::Field> fields{
        {QStringLiteral("SetupName"), QStringLiteral("等级名称"), QStringLiteral("txtSetupName"), {}},
        {QStringLiteral("discount"), QStringLiteral("折扣比率"), QStringLiteral("txtDiscount"), figure, true},
        {QStringLiteral("InitValue"), QStringLiteral("初始积分"), QStringLiteral("txtInitValue"), figure},
        {QStringLiteral("StepValue"), QStringLiteral("积分方法"), QStringLiteral("txtStepValue"), figure, true},
        {QStringLiteral("Description"), QStringLiteral("备注"), QStringLiteral("txtDesc"), {}}};
    // The label uses the name as read, not as edited, so a refusal names the level the user
    // opened.
    const EditedRow::Row row{QStringLiteral("MemberSetup"), QStringLiteral("SetupID"), level.setupID,
                             QStringLiteral("会员等级 ") + loaded.stored.value(QStringLiteral("setupname")).toString()};
    return attempt([&] { return EditedRow::update(row, fields, loaded, levelValues(level)); });
}

// The insert branch always returns true. A failed insert is not signalled by the return value
// here.
bool saveLevel(MemberLevel &level)
{
    if (level.setupID.isEmpty()) {
        // The fresh key is written back into level only after the insert, so a caller can keep
        // editing the same level as an update.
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
    // An update touching 0 rows means the level is gone, which returns false.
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

// Returns success on delete or when the level no longer exists; otherwise refuses.
Result<void> deleteLevel(const QString &setupID)
{
    // One statement, so a member naming the level meanwhile still blocks it.
    try {
        // The in-use check sits inside the delete itself, so a member assigned between a separate
        // check and the delete still blocks it.
        const qint64 deleted = ExecuteSQL(
            QStringLiteral("delete from MemberSetup where SetupID=? and not exists "
                           "(select 1 from Member where Member.SetupID=MemberSetup.SetupID)"),
            Params{setupID});
        // Nothing deleted but no member names it means the level was already gone, which counts as
        // deleted. Otherwise a member names it and the delete is refused.
        if (deleted > 0 || levelUseCount(setupID) == 0)
            return {};
        return DeleteRefusal::inUse();
    } catch (const Failure::Raised &e) {
        // Rethrows non-database failures and failed reads, so the window reports them; any other
        // database failure is answered as in use.
        if (!DbError::isDatabase(e) || e.failure().isRead())
            throw; // a failed read: the window shows it
        return DeleteRefusal::inUse();
    }
}

// ---- Member cards ----------------------------------------------------------

bool readMember(const QString &code, MemberRecord *out)
{
    // Codes are matched by the database's own comparison of MemberCode.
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
    // A null state reads as whatever integer the record set gives for null.
    m.state = int(rs.integer(QStringLiteral("State")));
    m.points = StoredFigure::read(rs.value(QStringLiteral("MemberValue")));
    m.memberValue = m.points.value.toDouble();
    m.description = rs.text(QStringLiteral("Description"));
    m.addDate = rs.dateTime(QStringLiteral("AddDate")).date();
    // Balance and total are kept as their stored values only; this code never writes them back.
    m.balance = StoredFigure::read(rs.value(QStringLiteral("chongzhi"))).value;
    m.sumValue = StoredFigure::read(rs.value(QStringLiteral("sumValue"))).value;
    // A null photo column reads as an empty byte array.
    m.photo = rs.isNull(QStringLiteral("ThisPhoto")) ? QByteArray()
                                                     : rs.value(QStringLiteral("ThisPhoto")).toByteArray();
    // A freshly read member keeps its photo unless the editor sets another PhotoChange.
    m.photoChange = PhotoChange::Keep;
    m.stored = EditedRow::values(rs);
    return true;
}

namespace {

// The columns the member editor writes, each with its caption and box.
struct MemberColumn
{
    // Plain C strings: column and box are Latin-1, the caption is UTF-8 (see the fields built in
    // saveMember).
    const char *column;
    const char *caption;
    const char *box;
};
// This list drives both the insert's columns and the update's field list, in this order. A column
// missing here is never written by the editor.
const MemberColumn MemberColumns[] = {{"MemberCode", "会员编号", "txtMemberCode"},
                                      {"MemberName", "会员姓名", "txtMemberName"},
                                      {"Sex", "性别", "optMale"},
                                      {"birthday", "生日", "chkBirthday"},
                                      {"Nationality", "国籍", "txtNationality"},
                                      {"IDCard", "身份证号", "txtIDCard"},
                                      {"phone", "电话", "txtPhone"},
                                      {"movephone", "手机", "txtMovePhone"},
                                      {"Fax", "传真", "txtFax"},
                                      {"Postcode", "邮政编码", "txtPostcode"},
                                      {"email", "电子邮箱", "txtEmail"},
                                      {"ComName", "公司名称", "txtComName"},
                                      {"ComAddress", "公司地址", "txtComAddress"},
                                      {"ComPostcode", "邮编", "txtComPostcode"},
                                      {"TheFunction", "职位", "txtTheFunction"},
                                      {"Address", "通讯地址", "txtAddress"},
                                      {"sms", "短信号码", "txtSms"},
                                      {"SetupID", "会员类型", "cboSetup"},
                                      {"State", "会员状态", "cboState"},
                                      {"MemberValue", "会员积分", "txtMemberValue"},
                                      {"Description", "备注说明", "txtDesc"},
                                      {"AddDate", "登记时间", "dtpAddDate"},
                                      {"ThisPhoto", "照片", "picPhoto"}};

// The column name as written in this table, in its mixed case.
QString column(const MemberColumn &c)
{
    return QString::fromLatin1(c.column);
}

// A stored value as the refusal tells it: the state and the level by name,
// the points as the editor shows them, a date without its time.
QString toldMemberValue(const QString &column, const QVariant &v)
{
    // The column arrives lower-cased. A null state or Usable tells as usable and Stopped as
    // stopped; any other state falls through to the generic text.
    if (column == QLatin1String("state")) {
        if (v.isNull() || v.toInt() == MemberCards::Usable)
            return QStringLiteral("可用");
        if (v.toInt() == MemberCards::Stopped)
            return QStringLiteral("停用");
    } else if (column == QLatin1String("membervalue")) {
        const StoredFigure points = StoredFigure::read(v);
        return points.damaged ? StoredFigure::mark() : ReportFormat::plainText(QVariant(points.value.toDouble()));
    } else if (column == QLatin1String("setupid")) {
        MemberLevel level;
        if (!v.isNull() && readLevel(v.toString(), &level))
            return level.name;
    } else if (column == QLatin1String("birthday") || column == QLatin1String("adddate")) {
        // Only the first ten characters of the stored text, its date part, are told.
        return EditedRow::toldAsText(v.isNull() ? QVariant() : QVariant(v.toString().left(10)));
    } else if (column == QLatin1String("thisphoto")) {
        // Photo bytes are never shown: only whether there is one.
        return v.isNull() ? QStringLiteral("无照片") : QStringLiteral("另一张照片");
    }
    return EditedRow::toldAsText(v);
}

} // namespace

QVariantMap memberValues(const MemberRecord &m, const QVariant &keptPhoto)
{
    // Keep takes keptPhoto. Store with bytes writes them. Clear, or Store with no bytes, writes a
    // typed null byte array.
    QVariant photo = keptPhoto;
    if (m.photoChange != PhotoChange::Keep)
        photo = m.photoChange == PhotoChange::Store && !m.photo.isEmpty() ? QVariant(m.photo)
                                                                          : QVariant(QMetaType(QMetaType::QByteArray));
    return {{QStringLiteral("membercode"), m.code},
            {QStringLiteral("membername"), m.name},
            {QStringLiteral("sex"), m.sex},
            {QStringLiteral("birthday"), dateValue(m.birthday)},
            {QStringLiteral("nationality"), m.nationality},
            {QStringLiteral("idcard"), m.idCard},
            {QStringLiteral("phone"), m.phone},
            {QStringLiteral("movephone"), m.movephone},
            {QStringLiteral("fax"), m.fax},
            {QStringLiteral("postcode"), m.postcode},
            {QStringLiteral("email"), m.email},
            {QStringLiteral("comname"), m.comName},
            {QStringLiteral("comaddress"), m.comAddress},
            {QStringLiteral("compostcode"), m.comPostcode},
            {QStringLiteral("thefunction"), m.theFunction},
            {QStringLiteral("address"), m.address},
            {QStringLiteral("sms"), m.sms.trimmed()},
            {QStringLiteral("setupid"), m.setupID},
            {QStringLiteral("state"), m.state},
            {QStringLiteral("membervalue"), m.memberValue},
            {QStringLiteral("description"), m.description},
            {QStringLiteral("adddate"), dateValue(m.addDate)},
            {QStringLiteral("thisphoto"), photo}};
}

// The shown values use the stored photo as the kept one, so an untouched photo compares equal and
// is not seen as changed.
EditedRow::Loaded loadedFrom(const MemberRecord &read)
{
    return {read.stored, memberValues(read, read.stored.value(QStringLiteral("thisphoto")))};
}

Result<SaveMemberResult> saveMember(const MemberRecord &m, const QString &editedCode, const EditedRow::Loaded &loaded)
{
    // An empty editedCode means adding; with adding, loaded is usually empty, so the kept photo is
    // a null value.
    const bool adding = editedCode.isEmpty();
    const QVariantMap values = memberValues(m, loaded.stored.value(QStringLiteral("thisphoto")));

    return attempt([&]() -> Result<SaveMemberResult> {
        // Every early return below leaves the transaction uncommitted, so nothing it wrote stays.
        JoinedTransaction trans;
        // Checked only for a new member or a changed code. A member keeping its own code owns its
        // history.
        if ((adding || m.code != editedCode) && codeCarried(m.code))
            return Failure::refusal(codeCarriedText(m.code)).focusOn(QStringLiteral("txtMemberCode"));
        if (adding) {
            QVariantMap row;
            for (const MemberColumn &c : MemberColumns) {
                const QString name = column(c);
                // A new member without a photo leaves the column as the table makes it.
                if (name != QLatin1String("ThisPhoto") || m.photoChange != PhotoChange::Keep)
                    row.insert(name, values.value(name.toLower()));
            }
            insertRow(QStringLiteral("Member"), row);
        } else {
            // Nothing changed here: nothing to write, and no save to log.
            if (EditedRow::changedColumns(loaded.shown, values).isEmpty()) {
                trans.commit();
                return SaveMemberResult::Saved;
            }
            QVector<EditedRow::Field> fields;
            for (const MemberColumn &c : MemberColumns) {
                const QString name = column(c);
                // The teller captures the lower-case key, matching the keys toldMemberValue tests.
                fields.append({name, QString::fromUtf8(c.caption), QString::fromLatin1(c.box),
                               [key = name.toLower()](const QVariant &v) { return toldMemberValue(key, v); }});
            }
            // The label names the member by code and name as read.
            const EditedRow::Row row{QStringLiteral("Member"), QStringLiteral("MemberCode"), editedCode,
                                     QStringLiteral("会员 %1（%2）")
                                         .arg(loaded.stored.value(QStringLiteral("membercode")).toString(),
                                              loaded.stored.value(QStringLiteral("membername")).toString())};
            const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded, values);
            // A refusal or failure from the update returns with the transaction uncommitted.
            if (!updated)
                return updated.failure();
            if (*updated == EditedRow::Outcome::Gone)
                return SaveMemberResult::Missing; // nothing written
            // Runs only after the row update succeeded, inside the same transaction, so the
            // top-ups and bills move with the code.
            if (m.code != editedCode) {
                MemberCards::renameTopUps(editedCode, m.code);
                Bills::renameMember(editedCode, m.code);
            }
        }
        // The log row is written before the commit, so it stays only if the save does.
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

// Params are cleared first, then filled in placeholder order: name, then code. With name "王" only,
// the statement ends "where  member.MemberName like ? order by member.MemberCode" with one value
// "%王%".
QString searchStatement(const QString &name, const QString &code, Params *params)
{
    QStringList conditions;
    params->clear();
    // The blank test trims, but the untrimmed text is what is matched.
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

// Builds the statement with searchStatement and runs it with its bound values.
RecordSet searchMembers(const QString &name, const QString &code)
{
    Params params;
    const QString sql = searchStatement(name, code, &params);
    return query(sql, params);
}

// Counts only bills naming the member as customer, not the bills paid with the card
// (chongzhiIDCare).
qint64 memberBillCount(const QString &code)
{
    return queryValue(QStringLiteral("select count(*) as num from expense where CustomerCode=?"), Params{code})
        .toLongLong();
}

// The top-ups go first, within the transaction, so a failed member delete takes them back too.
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
        // Unlike deleteLevel, a failed read here is also answered as in use when it is a database
        // failure.
        if (!DbError::isDatabase(e))
            throw;
        return DeleteRefusal::inUse();
    }
}

RecordSet memberTopUps(const QString &code)
{
    // Newest top-up first, by OperatorTime.
    return query(QStringLiteral("select * from chongzhi where membercode=? order by chongzhi.OperatorTime desc"),
                 Params{code});
}

RecordSet cardSpending(const QString &code)
{
    // Bills whose card column chongzhiIDCare holds this code, in no set order.
    return query(QStringLiteral("select * from Expense where chongzhiIDCare=?"), Params{code});
}

// ---- Top-up history --------------------------------------------------------

RecordSet topUpHistory(const PeriodRules::SqlCondition &period)
{
    // The period's condition text follows "where" and its values are bound as given. The left join
    // keeps top-ups of deleted members, whose membername reads null.
    return query(QStringLiteral("select chongzhi.*,member.membername from chongzhi left join member "
                                "on chongzhi.membercode=member.membercode where ")
                     + period.text + QStringLiteral(" order by chongzhi.OperatorTime desc"),
                 period.params);
}

} // namespace MemberQueries
