/*
 * Reads a member row with its level through one LEFT JOIN and turns it into a Member, reading each
 * stored figure as a StoredFigure so that damage is flagged rather than guessed. bookPayment and
 * addTopUp each join a JoinedTransaction and read the row again. They refuse through Failure
 * before any write, check the figures they will change with requireReadable, then run one
 * conditional relative UPDATE whose row count reveals a change made elsewhere. The password,
 * rename and delete helpers each run a single statement.
 */
#include "MemberCards.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbValues.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "Money.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "Password.h"
#include "RecordSet.h"
#include "StoredFigure.h"
#include "Utils.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;

namespace MemberCards {

namespace {

// Any Failure::Raised from the read is noted and replaced by the service's own DbError, so callers
// see one message for a failed member read.
RecordSet queryMember(const QString &code)
{
    try {
        return DbAccess::query(
            QStringLiteral("SELECT m.MemberCode, m.MemberName, m.State, m.SetupID, m.chongzhi, m.MemberValue, "
                           "m.sumValue, m.pw, s.SetupID AS levelKey, s.SetupName, s.discount, s.StepValue "
                           "FROM Member m LEFT JOIN MemberSetup s ON s.SetupID = m.SetupID "
                           "WHERE m.MemberCode = ?"),
            Params{code});
    } catch (const Failure::Raised &read) {
        NotedFailures::add(read);
        throw DbError::failed(-1, QStringLiteral("会员资料读取失败"));
    }
}

Member memberOf(const RecordSet &rs)
{
    Member m;
    // With no row, found stays false and every other field keeps its default.
    if (rs.isEmpty())
        return m;
    m.found = true;
    m.code = rs.value(QStringLiteral("MemberCode")).toString();
    m.name = rs.value(QStringLiteral("MemberName")).toString();
    m.state = int(rs.integer(QStringLiteral("State")));
    m.setupID = rs.value(QStringLiteral("SetupID")).toString();
    // levelKey is the joined MemberSetup key, which is null when SetupID names no level; SetupID
    // alone cannot show that.
    m.levelFound = !rs.isNull(QStringLiteral("levelKey"));
    m.levelName = rs.value(QStringLiteral("SetupName")).toString();
    // A factor or points rule stored as no number gives no discount and no
    // points, never a figure some reader makes of its text.
    const StoredFigure factor = StoredFigure::read(rs.value(QStringLiteral("discount")));
    const StoredFigure step = StoredFigure::read(rs.value(QStringLiteral("StepValue")));
    m.discountDamaged = factor.damaged;
    m.stepValueDamaged = step.damaged;
    const double factorValue = factor.damaged ? 0 : rs.number(QStringLiteral("discount"));
    // A missing level or an empty factor means no discount, never a free bill.
    m.discount = factorValue == 0 ? 1 : factorValue;
    m.stepValue = step.damaged ? 0 : rs.number(QStringLiteral("StepValue"));
    const StoredFigure balance = StoredFigure::read(rs.value(QStringLiteral("chongzhi")));
    m.balance = balance.value;
    m.balanceDamaged = balance.damaged;
    // Read as every stored figure is; a write refuses a damaged one (requireReadable).
    const StoredFigure points = StoredFigure::read(rs.value(QStringLiteral("MemberValue")));
    const StoredFigure total = StoredFigure::read(rs.value(QStringLiteral("sumValue")));
    m.points = points.value.toDouble();
    m.total = total.value;
    m.pointsDamaged = points.damaged;
    m.totalDamaged = total.damaged;
    m.password = rs.value(QStringLiteral("pw")).toString();
    return m;
}

// The figures a write is about to change, as stored: one that does not read
// as a number refuses the write before anything is written, where relative
// arithmetic would store infinity or a figure that was never there.
void requireReadable(const RecordSet &rs, const Member &m, std::initializer_list<const char *> columns)
{
    // Columns are checked in the order given and the first one readStoredMoney cannot read raises.
    // A column that is neither MemberValue nor sumValue is named with the balance caption.
    for (const char *column : columns) {
        Money stored;
        if (DbValues::readStoredMoney(rs.value(QLatin1String(column)), stored))
            continue;
        QString caption = QStringLiteral("储值");
        if (qstrcmp(column, "MemberValue") == 0)
            caption = QStringLiteral("会员积分");
        else if (qstrcmp(column, "sumValue") == 0)
            caption = QStringLiteral("累计消费");
        throw DbError::damagedFigure(QStringLiteral("会员 %1（%2）").arg(m.code, m.name), caption);
    }
}

// The focus goes to the card-part box, so the cashier mends the amount; the overload below also
// names the stored balance.
Failure cardTooLow()
{
    return Failure::refusal(CardTooLowText).focusOn(CardPartField);
}

Failure cardTooLow(Money storedBalance)
{
    return Failure::refusal(cardTooLowText(storedBalance)).focusOn(CardPartField);
}

} // namespace

QString cardTooLowText(Money storedBalance)
{
    return CardTooLowText + QStringLiteral("\n这张储值卡现在的剩余金额为 %1。").arg(storedBalance.toString(2));
}

StoredFigure levelDiscount(const QVariant &stored)
{
    StoredFigure f = StoredFigure::read(stored);
    // Only an undamaged zero becomes 1. Stored 0 shows 1, 0.8 shows 0.8, and a damaged factor
    // stays as read.
    if (!f.damaged && f.value.isZero())
        f.value = Money::fromYuan(1);
    return f;
}

Member read(const QString &code)
{
    return memberOf(queryMember(code));
}

qint64 pointsFor(Money settled, double stepValue)
{
    // A zero step gives no points. Settled 125.00 at step 10 is RoundInt(12.5), which the header
    // says is 13.
    if (stepValue == 0)
        return 0;
    return Utils::RoundInt(settled.toDouble() / stepValue);
}

Result<void> bookPayment(const QString &code, Money settled, Money cardPart)
{
    // A negative card part is refused before the member is even read.
    if (cardPart < Money())
        return cardTooLow();
    JoinedTransaction transaction;
    const RecordSet row = queryMember(code);
    const Member m = memberOf(row);
    if (!m.found)
        return Failure::refusal(MemberMissingText).focusOn(MemberCodeField);
    if (m.state == Stopped)
        return Failure::refusal(CardStoppedText).focusOn(MemberCodeField);
    // Runs before the balance comparison, so a damaged balance raises instead of being compared as
    // the 0 that memberOf reads it as.
    requireReadable(row, m, {"chongzhi", "MemberValue", "sumValue"});
    // The bill was settled at the level's factor and the points follow its rule.
    if (m.discountDamaged || m.stepValueDamaged)
        throw DbError::damagedFigure(QStringLiteral("会员等级 ") + m.levelName,
                                     m.discountDamaged ? QStringLiteral("折扣比率") : QStringLiteral("积分方法"));
    // This is an early refusal on the balance just read; the UPDATE's own chongzhi >= ? guard
    // repeats it in SQL.
    if (m.balance < cardPart)
        return cardTooLow(m.balance);
    // COALESCE counts an empty column as 0, and ROUND keeps four places. The WHERE repeats the
    // stopped and balance checks, so a change made after the read leaves zero rows.
    const qint64 changed = ExecuteSQL(
        QStringLiteral("UPDATE Member SET MemberValue = COALESCE(MemberValue, 0) + ?, "
                       "sumValue = ROUND(COALESCE(sumValue, 0) + ?, 4), "
                       "chongzhi = ROUND(COALESCE(chongzhi, 0) - ?, 4) "
                       "WHERE MemberCode = ? AND COALESCE(State, 0) <> 1 AND COALESCE(chongzhi, 0) >= ?"),
        Params{pointsFor(settled, m.stepValue), settled.toVariant(), cardPart.toVariant(), m.code,
               cardPart.toVariant()});
    // Zero rows means the card was stopped or its balance fell meanwhile. The refusal names the
    // balance as read, and the transaction is left uncommitted.
    if (changed != 1)
        return cardTooLow(m.balance);
    transaction.commit();
    return Result<void>::done();
}

Result<TopUpDone> addTopUp(const TopUp &t)
{
    TopUpDone done;
    // Both amounts are rounded by toFen before anything else uses them, and done carries them even
    // when nothing is written.
    done.credited = t.credited.toFen();
    done.received = t.received.toFen();
    JoinedTransaction transaction;
    const RecordSet row = queryMember(t.code);
    const Member m = memberOf(row);
    // A missing member answers done with an empty topUpID and nothing written, not a refusal.
    if (!m.found)
        return done;
    if (m.state == Stopped)
        return Failure::refusal(TopUpStoppedText);
    requireReadable(row, m, {"chongzhi"});
    // Checked and named as one figure: the fen the card holds in full, as a
    // card payment may take them (10.005 stored holds 10.00).
    Money held = m.balance.rounded(2, Money::Rounding::TowardZero);
    // When rounding toward zero lifted a negative balance above itself, held is lowered by
    // Money::fromRaw(100), so held never exceeds the stored balance.
    if (m.balance < held)
        held = held - Money::fromRaw(100);
    // A negative credit may bring held to exactly 0 but not below. Held 5.00 with credited -5.00
    // passes; -5.01 is refused.
    if (held + done.credited < Money())
        return Failure::refusal(belowZeroText(held), Failure::Icon::Information)
            .focusOn(QStringLiteral("txtThisMemoney"));
    // The top-up row is inserted before the balance UPDATE. If that UPDATE then matches nothing,
    // the throw leaves both writes uncommitted.
    const QString id = NewID::GetNewID();
    DbAccess::insertRow(QStringLiteral("chongzhi"),
                        {{QStringLiteral("chongzhiid"), id},
                         {QStringLiteral("MemberCode"), m.code},
                         {QStringLiteral("thismemoney"), done.credited.toVariant()},
                         {QStringLiteral("factpay"), done.received.toVariant()},
                         {QStringLiteral("Description"), t.description},
                         {QStringLiteral("operatorname"), t.operatorName},
                         {QStringLiteral("OperatorTime"), toDbText(t.time)}});
    // Over the balance just read: another station's change meanwhile makes
    // the caller try again rather than take the card below zero.
    const qint64 changed = ExecuteSQL(QStringLiteral("UPDATE Member SET chongzhi = ROUND(COALESCE(chongzhi, 0) + ?, 4) "
                                                     "WHERE MemberCode = ? AND COALESCE(State, 0) <> 1 "
                                                     "AND chongzhi IS ?"),
                                      Params{done.credited.toVariant(), m.code, row.value(QStringLiteral("chongzhi"))});
    // SQLite's IS compares the stored value exactly, NULL included, so an empty balance still
    // matches. A stopped card or any change made since the read gives zero rows and raises.
    if (changed != 1)
        throw DbError::failed(-1, QStringLiteral("会员的储值已被其他电脑同时修改，请重新操作"));
    transaction.commit();
    done.topUpID = id;
    // Reported as the balance read plus the credit, computed in the program rather than read back
    // after the database's ROUND.
    done.balance = m.balance + done.credited;
    return done;
}

QString belowZeroText(Money balance)
{
    return QStringLiteral("此会员的储卡余额为%1，充值后余额不能小于0！").arg(balance.toString(2));
}

bool setPassword(const QString &code, const QString &plain)
{
    // An empty plain text stores an empty pw, not a hash. The null QString is turned into ""
    // before binding, so pw is written as text, never NULL.
    const QString stored = plain.isEmpty() ? QString() : Password::makeHash(plain);
    return ExecuteSQL(QStringLiteral("UPDATE Member SET pw = ? WHERE MemberCode = ?"),
                      Params{stored.isNull() ? QStringLiteral("") : stored, code})
        == 1;
}

bool checkPassword(const QString &code, const QString &typed)
{
    // A missing member gives false without calling verify.
    const RecordSet rs = DbAccess::query(QStringLiteral("SELECT pw FROM Member WHERE MemberCode = ?"), Params{code});
    if (rs.isEmpty())
        return false;
    return Password::verify(typed, rs.value(QStringLiteral("pw")).toString());
}

void renameTopUps(const QString &oldCode, const QString &newCode)
{
    // The affected row count is not looked at; a member with no top-ups simply changes nothing.
    ExecuteSQL(QStringLiteral("UPDATE chongzhi SET MemberCode = ? WHERE MemberCode = ?"), Params{newCode, oldCode});
}

void deleteTopUps(const QString &code)
{
    // Runs in whatever transaction the caller holds, so the deletion stands or falls with the
    // member's own removal there.
    ExecuteSQL(QStringLiteral("DELETE FROM chongzhi WHERE MemberCode = ?"), Params{code});
}

} // namespace MemberCards
