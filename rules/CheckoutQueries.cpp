#include "CheckoutQueries.h"

#include "Bills.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "ExactSum.h"
#include "Failure.h"
#include "MemberCards.h"
#include "NotedFailures.h"
#include "RoomStates.h"
#include "StoredFigure.h"
#include "mdThisPrint.h"

using DbAccess::Params;

namespace CheckoutQueries {

Money excludedFromMemberDiscount(const QString &expenseID)
{
    const RecordSet rs = DbAccess::query(
        QStringLiteral("SELECT %1 FROM ExpenseDetail d "
                       "JOIN Ware w ON w.wareID = d.wareID JOIN WareType t ON t.WareTypeID = w.WareTypeID "
                       "WHERE d.ExpenseID = ? AND COALESCE(d.isDel, 0) <> 1 AND t.isNomember = 1")
            .arg(ExactSum::exactSumSql(QStringLiteral("d.oughtMoney"))),
        Params{expenseID});
    // A sum is a number or NULL; a bill with a line stored as no number is
    // refused before anything is charged from it.
    return rs.isEmpty() ? Money() : StoredFigure::read(rs.value(0)).value;
}

RecordSet onAccountBills(const QString &signerText)
{
    return Bills::onAccountBills(signerText.trimmed());
}

QString fieldKey(OnAccountField field)
{
    switch (field) {
    case OnAccountField::OughtMoney:
        return QStringLiteral("oughtMoney");
    }
    return QString();
}

namespace {

// Every amount a closed bill shows: a free or on-account save takes no
// payment, so the amount due is checked here and not only at a payment box.
bool closingInRange(const Bills::Closing &c)
{
    for (const Money amount : {c.theMoney, c.expenseMoney, c.noMoney, c.freePay, c.factPay, c.cashPay, c.cardPay})
        if (!amount.fitsEntry())
            return false;
    return true;
}

Failure refused(const QString &text, const QString &field = QString())
{
    return Failure::refusal(text).focusOn(field);
}

// What the member price was worked out from and differs now. A member gone
// or stopped is the booking's to refuse; the points rule needs no check, as
// the booking reads it inside the save.
QStringList memberPriceChanges(const MemberPrice &was, const QString &expenseID)
{
    QStringList changed;
    const MemberCards::Member now = MemberCards::read(was.code);
    if (now.found && (now.discount != was.discount || now.discountDamaged != was.discountDamaged))
        changed << QStringLiteral("会员等级的折扣");
    Money excluded;
    if (!NotedFailures::tolerate([&] { excluded = excludedFromMemberDiscount(expenseID); }))
        throw DbError::failed(-1, QStringLiteral("会员全价商品的金额汇总失败"));
    if (excluded != was.excluded)
        changed << QStringLiteral("不参与会员折扣的商品");
    return changed;
}

// The writes, inside the transaction: done (saved, or the bill gone) or
// the refusal that rolls it back.
Result<Saved> writeAll(const SaveRequest &r)
{
    Saved saved;
    // The figures hold for the time they were worked out at only.
    if (r.mode == Mode::Checkout && r.entry.closeTime != r.chargedAt)
        return refused(CheckoutRules::chargedAtOtherTimeText(r.entry.closeTime, r.chargedAt), QStringLiteral("cmdcal"));
    Bills::Closing closing = CheckoutRules::closingFor(r.kind, r.entry);
    if (!closingInRange(closing))
        return refused(Money::entryRangeText());
    if (!closing.cardPay.isZero()) {
        // A card part is only ever the part booked below, on that card.
        if (r.memberCode.isEmpty())
            return refused(MemberCards::CardTooLowText, MemberCards::CardPartField);
        closing.cardCode = r.memberCode;
    }
    // The bill as it stands now, read inside the transaction: it closes only
    // as the figures the cashier saw were worked out from it.
    const bool settling = r.mode == Mode::Settlement;
    // Figures worked out from a failed read are no basis to compare with:
    // what differs then is the read, not the bill.
    if (!r.basis.read)
        throw DbError::failed(-1, QStringLiteral("帐单读取失败"));
    const Bills::BillCharge now = settling ? Bills::goodsCharge(r.expenseID)
                                           : Bills::charge(r.expenseID, r.chargedAt, Bills::PlanWarning::Never);
    if (!now.billRead || (now.bill && !now.basis.read))
        throw DbError::failed(-1, QStringLiteral("帐单读取失败"));
    const bool stillToClose = now.bill
        && (settling ? now.bill->state == Bills::BillClosed && now.bill->voucherState == Bills::OnAccount
                     : now.bill->state == Bills::BillOpen);
    if (!stillToClose) {
        saved.billGone = true;
        return saved;
    }
    // Nothing is charged from, settled from or written over a figure stored
    // as no number.
    if (const std::optional<Bills::DamagedFigure> damaged = now.refusal())
        return damaged->failure();
    saved.changed = Bills::basisChanges(r.basis, now.basis);
    // The same plan with other figures gives another charge.
    if (saved.changed.isEmpty() && !settling && now.roomCharge != std::optional<Money>(r.entry.roomCharge))
        saved.changed << QStringLiteral("收费方案");
    if (saved.changed.isEmpty() && r.memberPrice)
        saved.changed << memberPriceChanges(*r.memberPrice, r.expenseID);
    if (!saved.changed.isEmpty())
        return saved;
    const QDateTime closeTime = settling ? r.now : r.entry.closeTime;
    if (CheckoutRules::closesBeforeOpening(closeTime, now.bill->openTime))
        return refused(CheckoutRules::closeBeforeOpenText(closeTime, now.bill->openTime, !settling),
                       QStringLiteral("dtpCloseTime"));

    saved.billGone = true;
    if (r.mode == Mode::Settlement) {
        closing.closeTime = r.now;
        if (!Bills::settleOnAccount(r.expenseID, closing))
            return saved;
    } else {
        if (!Bills::close(r.expenseID, closing))
            return saved;
        if (!RoomStates::freeOrLock(r.theID, r.expenseID, r.lockMinutes, r.now)) {
            RoomStates::Room room;
            if (!NotedFailures::tolerate([&] { room = RoomStates::read(r.theID); }))
                throw DbError::failed(-1, QStringLiteral("包厢资料读取失败"));
            if (room.found)
                return saved;
            return refused(SaveFailedText).after(refused(RoomMissingText));
        }
    }
    saved.billGone = false;
    if (r.kind == Bills::Paid && !r.memberCode.isEmpty()) {
        const Result<void> booked = MemberCards::bookPayment(
            r.memberCode, CheckoutRules::settledForMember(r.kind, r.entry.settle), r.entry.card);
        if (!booked)
            return booked.failure();
    }
    if (r.print) {
        // A bill that cannot be read still goes to the print, which tells.
        std::optional<Bills::BillRow> bill;
        NotedFailures::tolerate([&] { bill = Bills::findBill(r.expenseID); });
        const mdThisPrint::PrintResult printed = mdThisPrint::PrintExpense(bill, true);
        saved.printError = printed.errorText();
    }
    return saved;
}

} // namespace

Result<Saved> save(const SaveRequest &request)
{
    try {
        DbConnection::Transaction transaction;
        const Result<Saved> saved = writeAll(request);
        if (saved && !saved->billGone && saved->changed.isEmpty())
            transaction.commit();
        return saved;
    } catch (const Failure::Raised &e) {
        // A damaged stored figure is refused before anything was written:
        // the figure to mend. Whatever else broke the save, the cashier is
        // told it was not saved.
        if (DbError::isDatabase(e) && e.failure().isRefusal())
            return refused(e.failure().description(), MemberCards::MemberCodeField);
        return refused(SaveFailedText);
    } catch (...) {
        // Whatever broke the save, the cashier is told it was not saved.
        return refused(SaveFailedText);
    }
}

} // namespace CheckoutQueries
