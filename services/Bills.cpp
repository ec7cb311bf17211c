/*
 * Writes and reads room bills in table Expense and their lines in ExpenseDetail. Each write puts
 * the state it expects into its SQL condition and judges success by the count of changed rows.
 * Writes of several statements run under a JoinedTransaction that is committed only as the last
 * step, so a return before the commit leaves them uncommitted. Adding a line and merging read the
 * bill's goods money and room charge inside that transaction, so lines saved at other stations
 * count. readBill and findLine read money through StoredFigure, so a figure stored as no number
 * reads as 0 and is named in a refusal.
 */
#include "Bills.h"

#include "BillMoney.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "ExactSum.h"
#include "JoinedTransaction.h"
#include "KitchenFlags.h"
#include "Money.h"
#include "NewID.h"
#include "Period.h"
#include "RecordSet.h"
#include "RoomCharge.h"
#include "RoomStates.h"
#include "Settings.h"
#include "StockCost.h"
#include "StoredFigure.h"
#include "SystemInfo.h"

#include <QStringList>
#include <cmath>

using DbAccess::ExecuteSQL;
using DbAccess::Params;

namespace Bills {

namespace {

// Times are stored cut to the minute, so the same moment from different windows stores the same
// text.
QString minuteText(const QDateTime &dt)
{
    return toDbText(Period::toMinute(dt));
}

// Takes the bill's key as its only parameter. It guards an insert so that a line lands only on a
// bill still open.
const QString BillIsOpen = QStringLiteral("EXISTS (SELECT 1 FROM Expense WHERE ExpenseID = ? AND State = 1)");

// The column list and the values grow side by side through the lambda below. So the n-th "?" in
// sets always binds the n-th value in params.
void putClosing(const Closing &c, QStringList &sets, Params &params)
{
    const auto set = [&](const char *column, const QVariant &value) {
        sets << QLatin1String(column) + QStringLiteral(" = ?");
        params << value;
    };
    set("CloseTime", minuteText(c.closeTime));
    set("CustomerCode", c.customerCode);
    set("CloseOperator", c.closeOperator);
    set("jzr", c.jzr);
    set("State", int(BillClosed));
    set("CloseDesc", c.closeDesc);
    set("theMoney", c.theMoney.toVariant());
    set("ExpenseMoney", c.expenseMoney.toVariant());
    set("oughtMoney", c.expenseMoney.toVariant());
    set("NoMoney", c.noMoney.toVariant());
    set("freepay", c.freePay.toVariant());
    set("factpay", c.factPay.toVariant());
    set("CashPay", c.cashPay.toVariant());
    set("VoucherState", int(c.settlement));
    set("Income", c.income.toVariant());
    // A zero card part leaves the card columns as they are stored. A settlement written again
    // therefore does not clear an earlier card.
    if (!c.cardPay.isZero()) {
        set("chongzhipay", c.cardPay.toVariant());
        set("chongzhiIDCare", c.cardCode);
    }
}

// `expected` is an SQL fragment ANDed after the key. Exactly one changed row means the bill was in
// the expected state. A zero count means another station moved it first.
bool writeClosing(const QString &expenseID, const Closing &closing, const QString &expected)
{
    QStringList sets;
    Params params;
    putClosing(closing, sets, params);
    // The key is appended after all the SET values because its "?" follows them in the statement.
    params << expenseID;
    return ExecuteSQL(QStringLiteral("UPDATE Expense SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE ExpenseID = ? AND ") + expected,
                      params)
        == 1;
}

} // namespace

QString open(const Opening &o)
{
    // The same key is returned to the caller, who uses it to set the room in use.
    const QString id = NewID::GetNewID();
    QVariantMap row{
        {QStringLiteral("ExpenseID"), id},
        {QStringLiteral("theid"), o.theID},
        {QStringLiteral("OpenTime"), minuteText(o.openTime)},
        {QStringLiteral("State"), int(BillOpen)},
        {QStringLiteral("Description"), o.description},
        {QStringLiteral("openOperator"), o.openOperator},
        {QStringLiteral("CustomerNum"), o.customerNum},
        {QStringLiteral("markerCode"), o.markerCode},
        {QStringLiteral("StartMoney"), o.startMoney.toVariant()},
        {QStringLiteral("IsUseMinMoney"), o.useMinMoney ? 1 : 0},
        // No waiter is an empty name, not a missing one (a null text binds as NULL).
        {QStringLiteral("employeename"), o.employeeName.isNull() ? QStringLiteral("") : o.employeeName},
        {QStringLiteral("PayLevelID"), o.payLevelID},
        {QStringLiteral("payLevelType"), o.payLevelType},
    };
    // An empty waiter id leaves the column out of the insert, so the column keeps its default.
    if (!o.employeeID.isEmpty())
        row.insert(QStringLiteral("employeeID"), o.employeeID);
    DbAccess::insertRow(QStringLiteral("Expense"), row);
    return id;
}

namespace {

// Every range refusal of a line uses this failure and points the window at the quantity box.
Failure pastTheRange()
{
    return Failure::refusal(Money::entryRangeText(), Failure::Icon::Information).focusOn(QStringLiteral("txtNum"));
}

Failure wrongRoom(const QString &text, const QString &field)
{
    return Failure::refusal(text).focusOn(field).titled(WrongRoomCaption);
}

} // namespace

// The range and the goods row are checked before the transaction opens. The bill's sums, the
// list-printed mark and the open state are read inside it, just before the insert, so a refusal
// leaves neither the line nor any stock change.
Result<AddedLine> AddLine(const NewLine &line)
{
    AddedLine out;
    out.detailID = NewID::GetNewID();
    // A line with no batch code starts a batch under its own detail key. Later lines of that batch
    // pass this key as their batch code.
    out.batchCode = line.batchCode.isEmpty() ? out.detailID : line.batchCode;

    // The amount is price times quantity even on a gift, so the gift's goods still carry a cost. A
    // gift stores a due of zero.
    const Money expenseMoney = line.num.times(line.price);
    const Money due = line.isFree ? Money() : expenseMoney;
    // This check is on the line alone; the bill's totals are checked inside the transaction below.
    if (!expenseMoney.fitsEntry())
        return pastTheRange();
    QVariantMap row{
        {QStringLiteral("DetailID"), out.detailID},
        {QStringLiteral("ExpenseID"), line.expenseID},
        {QStringLiteral("wareID"), line.wareID},
        {QStringLiteral("num"), line.num.toVariant()},
        {QStringLiteral("Price"), line.price.toVariant()},
        {QStringLiteral("theCode"), line.theCode},
        {QStringLiteral("isFree"), line.isFree ? 1 : 0},
        {QStringLiteral("oughtMoney"), due.toVariant()},
        {QStringLiteral("ExpenseMoney"), expenseMoney.toVariant()},
        {QStringLiteral("operatorname"), line.operatorName},
        {QStringLiteral("ExpenseTime"), minuteText(line.time)},
        {QStringLiteral("thisCode"), out.batchCode},
    };
    // With no steward, the commission is stored as zero and Other1 is left unset.
    if (line.stewardName.isEmpty()) {
        row.insert(QStringLiteral("TiChengMoney"), Money().toVariant());
    } else {
        row.insert(QStringLiteral("Other1"), line.stewardName);
        row.insert(QStringLiteral("TiChengMoney"), line.num.times(line.commissionPerUnit).toVariant());
    }
    if (SystemInfo::SetupValue().IsUseHC)
        KitchenFlags::SetPrintFlags(line.wareID, row);
    // The sale columns are added to the row before the insert; the stock itself changes only after
    // the insert succeeds.
    StockCost::addSaleColumns(row, line.wareID, line.num, line.price);

    JoinedTransaction transaction;
    // Read inside the transaction: another station's lines count too.
    if (!goodsMoneyFits(line.expenseID, due) || !closesWith(line.expenseID, line.time, due))
        return pastTheRange();
    // Another station may have printed the interim list since the line was typed.
    if (line.num.isNegative() && Settings::printedListBarsReturns()) {
        // A bill that cannot be read here does not bar the return. The insert below then refuses
        // it if the bill is gone.
        const std::optional<BillRow> bill = findBill(line.expenseID);
        if (bill && bill->listPrinted)
            return Failure::refusal(ReturnBarredText);
    }
    // The insert is conditioned on BillIsOpen. A count other than one means the bill closed or
    // vanished since it was read.
    if (DbAccess::insertRowWhere(QStringLiteral("ExpenseDetail"), row, BillIsOpen, Params{line.expenseID}) != 1)
        return Failure::refusal(GoneBillWarning);
    // Stock moves only after the line is in, and within the same transaction. A negative quantity
    // gives stock back.
    StockCost::sale(line.wareID, line.num);
    transaction.commit();
    return out;
}

namespace {

// The goods money of a bill in ten-thousandths: each stored amount as a whole
// number of them, so the sum is exact far past the box range, and a sum
// beyond it (stored before the range was kept) compares as what it is
// instead of wrapping.
double goodsRaw(const QString &expenseID)
{
    const RecordSet rs = DbAccess::query(
        QStringLiteral("SELECT %1 FROM ExpenseDetail WHERE ExpenseID = ? AND COALESCE(isDel, 0) <> 1")
            .arg(ExactSum::exactSumRawSql(QStringLiteral("oughtMoney"))),
        Params{expenseID});
    // SUM over no rows gives one row holding NULL, which converts to 0.0. An empty record set is
    // also taken as 0.
    return rs.isEmpty() ? 0.0 : rs.value(0).toDouble();
}

// NaN and infinity fail the check, as does anything past the entry range on either side.
bool rawFits(double raw)
{
    return std::isfinite(raw) && std::fabs(raw) <= double(Money::MaxEntryRaw);
}

} // namespace

bool goodsMoneyFits(const QString &expenseID, Money adding)
{
    // The sum is done in double so that a stored total past the range compares as too large
    // instead of overflowing qint64.
    return rawFits(goodsRaw(expenseID) + double(adding.raw()));
}

bool closesWith(const QString &expenseID, const QDateTime &at, Money adding)
{
    // Charged with no warning, because this check runs inside a save.
    const BillCharge c = charge(expenseID, at, PlanWarning::Never);
    // A charge that cannot be worked out is told at checkout, which refuses it.
    if (!c.stay)
        return true;
    // A negative `adding` is a return; it lowers the goods money that the minimum spend compares
    // against.
    const Money goods = c.goodsMoney + adding;
    // The minimum spend counts the new goods: the room charge is the bill's
    // as it would stand with them.
    const std::optional<Money> room = RoomCharge::withMinimum(*c.stay, goods);
    // A missing result from withMinimum means the charge could not be computed with these goods,
    // so the bill could not be closed.
    if (!room || !goods.fitsEntry() || !room->fitsEntry())
        return false;
    const Money due = BillMoney::amountDue(goods, *room, Settings::payMoneyFormat());
    // Goods taken back on a bill whose charge ran past the range bring it back.
    return due.fitsEntry() || (adding < Money() && due > Money());
}

// The line is read before the transaction so that a missing or damaged line is refused without
// opening one. The delete itself still requires the bill to be open.
Result<void> DeleteLine(const QString &detailID, const QString &batchCode, const QString &expenseID)
{
    const std::optional<LineRow> line = findLine(detailID);
    if (!line || line->wareID.isEmpty())
        return Failure::refusal(LineMissingText);
    // A quantity stored as no number cannot go back into stock.
    if (line->damaged)
        return line->damaged->failure();
    // The ware and quantity are copied now, because after the delete they can no longer be read.
    const QString wareID = line->wareID;
    const Quantity num = line->num;

    JoinedTransaction transaction;
    // The delete is conditioned on the bill still being open. A closed or merged-away bill keeps
    // its line.
    QString sql = QStringLiteral("DELETE FROM ExpenseDetail WHERE DetailID = ? AND EXISTS (SELECT 1 FROM Expense e "
                                 "WHERE e.ExpenseID = ExpenseDetail.ExpenseID AND e.State = 1)");
    Params params{detailID};
    if (!batchCode.isEmpty()) {
        sql += QStringLiteral(" AND thisCode = ?");
        params << batchCode;
    }
    if (!expenseID.isEmpty()) {
        sql += QStringLiteral(" AND ExpenseID = ?");
        params << expenseID;
    }
    // Zero rows covers every case: the line is gone, the bill is closed, or the batch or bill no
    // longer matches.
    if (ExecuteSQL(sql, params) != 1)
        return Failure::refusal(GoneBillWarning);
    // Stock is given back only once the delete has counted one row, and before the commit, so both
    // happen or neither does.
    StockCost::returnToStock(wareID, num);
    transaction.commit();
    return Result<void>::done();
}

QString lineRemarkChangedText(const QString &now)
{
    return QStringLiteral("这个消费项目的备注在本窗口打开后已被其他站点改为“%1”，本次没有保存！请核对后再保存。")
        .arg(now);
}

Result<RemarkWrite> setLineRemark(const QString &detailID, const QString &remark, const QString &shown)
{
    // The read and the conditional write run under one transaction. A throw from inside the lambda
    // is handed to attempt.
    return attempt([&]() -> Result<RemarkWrite> {
        JoinedTransaction transaction;
        const RecordSet line = DbAccess::query(
            QStringLiteral("SELECT Description FROM ExpenseDetail WHERE DetailID = ?"), Params{detailID});
        if (line.isEmpty())
            return RemarkWrite::Gone;
        // A NULL Description reads as a null QString, which compares equal to an empty `shown` or
        // `remark`.
        const QString stored = line.text(0);
        // When the stored remark is already the new one, nothing is written. This holds even if
        // another station set it.
        if (stored == remark)
            return RemarkWrite::Written;
        // The stored text differs from what the window showed. Another station's remark is not
        // overwritten.
        if (stored != shown)
            return Failure::refusal(lineRemarkChangedText(stored)).focusOn(QStringLiteral("cmbInfo"));
        // The condition repeats the read, so a change made between the read and this write still
        // counts zero rows. NULL is compared as an empty text.
        if (ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET Description = ? WHERE DetailID = ? "
                                      "AND COALESCE(Description, '') = ?"),
                       Params{remark, detailID, stored.isNull() ? QStringLiteral("") : stored})
            != 1)
            throw DbError::failed(-1, lineRemarkChangedText(stored));
        transaction.commit();
        return RemarkWrite::Written;
    });
}

// Setting the flag on a closed bill changes no row. readBill turns Other2 "1" into listPrinted,
// which AddLine checks for returns.
bool markListPrinted(const QString &expenseID)
{
    return ExecuteSQL(QStringLiteral("UPDATE Expense SET Other2 = '1' WHERE ExpenseID = ? AND State = 1"),
                      Params{expenseID})
        == 1;
}

// Checkout takes only an open bill, so two stations closing the same bill produce one close and
// one false.
bool close(const QString &expenseID, const Closing &closing)
{
    return writeClosing(expenseID, closing, QStringLiteral("State = 1"));
}

// This rewrites the checkout columns, including State 0, only while the bill is still closed on
// account.
bool settleOnAccount(const QString &expenseID, const Closing &closing)
{
    return writeClosing(expenseID, closing, QStringLiteral("State = 0 AND VoucherState = 2"));
}

QString remarkChangedText(const QString &now)
{
    return QStringLiteral("这个帐单的备注在本窗口打开后已被其他站点改为“%1”，本次没有换台！请核对备注后再换台。")
        .arg(now);
}

Result<void> moveTo(const Move &m)
{
    JoinedTransaction transaction;
    // The new room first: with the old one freed first, a bill "moved" into
    // its own room would find that room idle.
    if (!RoomStates::setInUseFromIdle(m.newTheID, m.expenseID))
        return Failure::refusal(NewRoomTakenText).focusOn(QStringLiteral("txtNewHouseCode"));
    if (!RoomStates::Free(m.oldTheID, m.expenseID))
        return Failure::refusal(BillMovedAwayText);
    // The bill must still be open in the old room. If a station moved it meanwhile, no row matches
    // and the room changes above stay uncommitted.
    if (ExecuteSQL(QStringLiteral("UPDATE Expense SET theid = ?, PayLevelID = ?, "
                                  "openOperator = ? WHERE ExpenseID = ? AND State = 1 AND theid = ?"),
                   Params{m.newTheID, m.newPayLevelID, m.operatorName, m.expenseID, m.oldTheID})
        != 1)
        return Failure::refusal(BillMovedAwayText);
    // A remark typed here replaces only the one the cashier saw.
    if (m.description != m.shownDescription
        && ExecuteSQL(
               QStringLiteral("UPDATE Expense SET Description = ? WHERE ExpenseID = ? "
                              "AND COALESCE(Description, '') = ?"),
               Params{m.description, m.expenseID, m.shownDescription.isNull() ? QString("") : m.shownDescription})
            != 1) {
        // The remark is read again so the refusal can name the text that now stands, or an empty
        // one if the bill cannot be read.
        const RecordSet now = DbAccess::query(QStringLiteral("SELECT Description FROM Expense WHERE ExpenseID = ?"),
                                              Params{m.expenseID});
        return Failure::refusal(remarkChangedText(now.isEmpty() ? QString() : now.text(0)))
            .focusOn(QStringLiteral("txtDesc"));
    }
    transaction.commit();
    return Result<void>::done();
}

// Seconds are shown even though the stored times are cut to the minute, so clocks that disagree
// can be compared.
QString mergeBeforeOpenText(const QString &mergedCode, const QDateTime &at, const QDateTime &openTime)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QStringLiteral("并台时间 %1 早于要并台的包厢 %2 的开台时间 %3，不能并台！\n"
                          "可能是开台或并台的站点电脑时钟不准，请先核对各站点的时钟。")
        .arg(at.toString(format), mergedCode, openTime.toString(format));
}

// Each check runs inside the transaction and comes before the line move. A refusal therefore
// returns with nothing committed. After the lines move, a failed row write throws DbError instead
// of returning.
Result<void> merge(const Merging &m)
{
    // Both refusals are built once and returned from several checks below.
    const Failure mergedNotInUse = wrongRoom(MergedNotInUseText, QStringLiteral("txt1"));
    const Failure receivingNotInUse = wrongRoom(ReceivingNotInUseText, QStringLiteral("txt2"));
    JoinedTransaction transaction;
    // A room that is not in use is treated like a missing room.
    const auto roomInUse = [](const QString &code) {
        std::optional<RoomStates::RoomRow> room = RoomStates::findRoomByCode(code);
        if (room && room->state != RoomStates::InUse)
            room.reset();
        return room;
    };
    // A bill that is not open is treated like a missing bill.
    const auto openBill = [](const QString &expenseID) {
        std::optional<BillRow> bill = findBill(expenseID);
        if (bill && bill->state != BillOpen)
            bill.reset();
        return bill;
    };

    const std::optional<RoomStates::RoomRow> merged = roomInUse(m.mergedCode);
    if (!merged)
        return mergedNotInUse;
    const QString mergedBill = merged->expenseID;
    // Its room charge was worked out for this bill only.
    if (mergedBill != m.mergedBill)
        return mergedNotInUse;
    // Freed first, so the same number typed twice finds no receiving room.
    if (!RoomStates::Free(merged->theID, mergedBill))
        return mergedNotInUse;
    // This lookup runs after the merged room was freed. A receiving code equal to the merged code
    // therefore finds that room idle and is refused.
    const std::optional<RoomStates::RoomRow> receiving = roomInUse(m.receivingCode);
    if (!receiving)
        return receivingNotInUse;
    const QString receivingBill = receiving->expenseID;

    // Goes through the same not-in-use refusal, since the room named a bill that is no longer
    // open.
    const std::optional<BillRow> from = openBill(mergedBill);
    if (!from)
        return mergedNotInUse;
    // A stay that began after the merge's moment would carry nothing over.
    if (from->openTime.isValid() && RoomCharge::minutesBetween(from->openTime, m.at) < 0)
        return Failure::refusal(mergeBeforeOpenText(merged->theCode, m.at, from->openTime));
    // Its room charge was worked out for this bill only.
    if (receivingBill != m.receivingBill)
        return receivingNotInUse;
    const std::optional<BillRow> into = openBill(receivingBill);
    if (!into)
        return receivingNotInUse;

    // Nothing is carried from, or added onto, a figure stored as no number.
    for (const std::optional<DamagedFigure> &damaged : {from->damaged, into->damaged})
        if (damaged)
            return damaged->failure();
    // A damaged admission is refused here because the merge adds the two StartMoney figures
    // together. readBill does not put it into `damaged`.
    for (const BillRow *bill : {&*from, &*into})
        if (bill->admissionDamaged)
            return DamagedFigure{QStringLiteral("消费单 ") + bill->expenseID, QStringLiteral("门票")}.failure();
    // Past the range the receiving bill could be neither checked out nor
    // settled; goods summed past what the money type holds stop here.
    if (!rawFits(goodsRaw(receivingBill) + goodsRaw(mergedBill)))
        return Failure::refusal(Money::entryRangeText());
    // The merged room's time goes on, its minimum spend does not: the
    // receiving bill's minimum is the one that counts all goods and time.
    const BillCharge mergedCharge = charge(mergedBill, m.at, PlanWarning::Never);
    if (mergedCharge.damaged)
        return mergedCharge.damaged->failure();
    if (!mergedCharge.stay)
        return Failure::refusal(ChargeFailedText);

    // The row count is not checked. A merged bill with no lines moves nothing and is still merged.
    ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET ExpenseID = ? WHERE ExpenseID = ?"),
               Params{receivingBill, mergedBill});
    // The merged room's stay ends here: it is carried as billed, to the fen.
    const Money oldMoney = into->oldMoney + mergedCharge.stay->stay.toFen();
    // The admissions and guest counts of both bills are added together.
    const Money startMoney = into->startMoney + from->startMoney;
    const qint64 guests = into->customerNum + from->customerNum;
    // The receiving bill must still be open. Otherwise DbError is raised so that the line move
    // above is not committed.
    if (ExecuteSQL(QStringLiteral("UPDATE Expense SET oldMoney = ?, StartMoney = ?, CustomerNum = ? "
                                  "WHERE ExpenseID = ? AND State = 1"),
                   Params{oldMoney.toVariant(), startMoney.toVariant(), guests, receivingBill})
        != 1)
        throw DbError::failed(-1, QStringLiteral("并入的帐单已被其他站点改动，没有更新"));
    // The receiving bill as checkout will find it, read as checkout reads it.
    const BillCharge joined = charge(receivingBill, m.at, PlanWarning::Never);
    // The receiving bill is charged again after its lines and carried charge have changed. The
    // range check then sees the bill as checkout will.
    if (joined.damaged)
        return joined.damaged->failure();
    if (!joined.roomCharge)
        return Failure::refusal(ChargeFailedText);
    if (!BillMoney::amountsFit(joined.goodsMoney, *joined.roomCharge, Settings::payMoneyFormat()))
        return Failure::refusal(Money::entryRangeText());
    // The merged bill is deleted last, only once the receiving bill has passed every check.
    if (ExecuteSQL(QStringLiteral("DELETE FROM Expense WHERE ExpenseID = ? AND State = 1"), Params{mergedBill}) != 1)
        throw DbError::failed(-1, QStringLiteral("被合并的帐单已被其他站点改动，没有删除"));
    transaction.commit();
    return Result<void>::done();
}

namespace {

// The plan is the bill's own; the room type follows the room.
const QString BillSelect = QStringLiteral(
    "SELECT Expense.*, The.TheCode AS RoomCode, TheAssort.AssortName, PayLevel.PayLevelName "
    "FROM Expense LEFT JOIN The ON Expense.theid = The.theid "
    "LEFT JOIN PayLevel ON Expense.PayLevelID = PayLevel.PayLevelID "
    "LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID ");

// Only the first row is read. `condition` takes the key as its single parameter.
std::optional<BillRow> readBill(const QString &condition, const QString &key)
{
    RecordSet rs = DbAccess::query(BillSelect + condition, Params{key});
    if (rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    BillRow b;
    b.expenseID = rs.text(QStringLiteral("ExpenseID"));
    // Each money column through the one reader: the first one stored as no
    // number is named, and reads 0.
    const auto money = [&](const char *column, const char *field) {
        // The first damaged column read becomes the bill's damaged figure. Columns are read in the
        // order below, so a damaged StartMoney never takes that place.
        const StoredFigure f = StoredFigure::read(rs.value(QLatin1String(column)));
        // The admission is outside what a checkout charges or writes.
        if (f.damaged && qstrcmp(column, "StartMoney") == 0)
            b.admissionDamaged = true;
        else if (f.damaged && !b.damaged)
            b.damaged = DamagedFigure{QStringLiteral("消费单 ") + b.expenseID, QString::fromUtf8(field)};
        // A damaged oldMoney also becomes the bill's damaged figure if none came before it.
        if (f.damaged && qstrcmp(column, "oldMoney") == 0)
            b.carriedDamaged = true;
        return f.value;
    };
    b.theID = rs.text(QStringLiteral("theid"));
    b.openTime = rs.dateTime(QStringLiteral("OpenTime"));
    b.state = rs.integer(QStringLiteral("State"));
    b.description = rs.text(QStringLiteral("Description"));
    b.openOperator = rs.text(QStringLiteral("openOperator"));
    b.customerNum = rs.integer(QStringLiteral("CustomerNum"));
    b.markerCode = rs.text(QStringLiteral("markerCode"));
    b.startMoney = money("StartMoney", "门票");
    // Read as a number, so any value other than 1 (NULL included) means the minimum spend is off.
    b.useMinMoney = rs.number(QStringLiteral("IsUseMinMoney")) == 1;
    b.employeeName = rs.text(QStringLiteral("employeename"));
    b.employeeID = rs.text(QStringLiteral("employeeID"));
    b.payLevelID = rs.text(QStringLiteral("PayLevelID"));
    b.payLevelType = rs.integer(QStringLiteral("payLevelType"));
    b.oldMoney = money("oldMoney", "并台转入的包厢费");
    b.closeTime = rs.dateTime(QStringLiteral("CloseTime"));
    b.closeOperator = rs.text(QStringLiteral("CloseOperator"));
    b.customerCode = rs.text(QStringLiteral("CustomerCode"));
    b.jzr = rs.text(QStringLiteral("jzr"));
    b.closeDesc = rs.text(QStringLiteral("CloseDesc"));
    b.theMoney = money("theMoney", "包厢费");
    b.expenseMoney = money("ExpenseMoney", "应收金额");
    b.oughtMoney = money("oughtMoney", "结算应收");
    b.noMoney = money("NoMoney", "优惠金额");
    b.freePay = money("freepay", "赠券");
    b.factPay = money("factpay", "结算金额");
    b.cashPay = money("CashPay", "现金");
    b.voucherState = rs.integer(QStringLiteral("VoucherState"));
    b.income = money("Income", "利润");
    b.cardPay = money("chongzhipay", "储卡支付");
    b.cardCode = rs.text(QStringLiteral("chongzhiIDCare"));
    // Only the text "1" counts as printed, which is the value markListPrinted writes.
    b.listPrinted = rs.text(QStringLiteral("Other2")) == QLatin1String("1");
    b.checkForm = rs.text(QStringLiteral("CheckForm"));
    b.theCode = rs.text(QStringLiteral("RoomCode"));
    b.assortName = rs.text(QStringLiteral("AssortName"));
    b.payLevelName = rs.text(QStringLiteral("PayLevelName"));
    return b;
}

} // namespace

// A closed bill is found as well; the caller checks its state.
std::optional<BillRow> findBill(const QString &expenseID)
{
    return readBill(QStringLiteral("WHERE Expense.ExpenseID = ?"), expenseID);
}

// If a room somehow held several open bills, the first row returned is the one read.
std::optional<BillRow> openBillOfRoom(const QString &theID)
{
    return readBill(QStringLiteral("WHERE Expense.theid = ? AND Expense.State = 1"), theID);
}

std::optional<LineRow> findLine(const QString &detailID)
{
    RecordSet rs = DbAccess::query(
        QStringLiteral("SELECT DetailID, ExpenseID, wareID, num, Price, isFree, Other1, operatorname, ExpenseTime, "
                       "theCode, thisCode, Description, isDel FROM ExpenseDetail WHERE DetailID = ?"),
        Params{detailID});
    if (rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    LineRow l;
    l.detailID = rs.text(QStringLiteral("DetailID"));
    l.expenseID = rs.text(QStringLiteral("ExpenseID"));
    l.wareID = rs.text(QStringLiteral("wareID"));
    // The quantity goes through the same money reader, and its raw value is carried over as is
    // into a Quantity.
    const StoredFigure num = StoredFigure::read(rs.value(QStringLiteral("num")));
    const StoredFigure price = StoredFigure::read(rs.value(QStringLiteral("Price")));
    l.num = Quantity::fromRaw(num.value.raw());
    l.price = price.value;
    // When both figures are damaged, the quantity is the one named.
    if (num.damaged || price.damaged)
        l.damaged = DamagedFigure{QStringLiteral("消费单 %1 的消费明细 %2").arg(l.expenseID, l.detailID),
                                  num.damaged ? QStringLiteral("数量") : QStringLiteral("单价")};
    l.isFree = rs.integer(QStringLiteral("isFree")) == 1;
    l.stewardName = rs.text(QStringLiteral("Other1"));
    l.operatorName = rs.text(QStringLiteral("operatorname"));
    l.time = rs.dateTime(QStringLiteral("ExpenseTime"));
    l.theCode = rs.text(QStringLiteral("theCode"));
    l.batchCode = rs.text(QStringLiteral("thisCode"));
    l.remark = rs.text(QStringLiteral("Description"));
    // Only 1 counts as deleted, which matches the sums that skip `isDel` 1.
    l.isDel = rs.integer(QStringLiteral("isDel")) == 1;
    return l;
}

void renameMember(const QString &oldCode, const QString &newCode)
{
    // Both renames run in one transaction, so the customer code and the card code change together.
    JoinedTransaction trans;
    const Params codes{newCode, oldCode};
    // The changed-row count is ignored: a member with no bills changes nothing and is not an
    // error.
    ExecuteSQL(QStringLiteral("UPDATE Expense SET CustomerCode = ? WHERE CustomerCode = ?"), codes);
    ExecuteSQL(QStringLiteral("UPDATE Expense SET chongzhiIDCare = ? WHERE chongzhiIDCare = ?"), codes);
    trans.commit();
}

} // namespace Bills
