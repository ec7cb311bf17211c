#include "CheckoutQueries.h"

#include "Bills.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "ExactSum.h"
#include "FailedReads.h"
#include "MemberCards.h"
#include "PrinterSwitch.h"
#include "RoomStates.h"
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
    return rs.isEmpty() ? Money() : Money::fromVariant(rs.value(0));
}

RecordSet onAccountBills(const QString &signerText)
{
    return Bills::onAccountBills(signerText.trimmed());
}

Money sumOf(const RecordSet &billsIn, const QString &column)
{
    RecordSet bills = billsIn;
    Money total;
    if (!bills.isValid() || !bills.hasField(column))
        return total;
    for (bills.moveFirst(); !bills.eof(); bills.moveNext())
        total += Money::fromVariant(bills.value(column));
    return total;
}

namespace {

Outcome memberOutcome(MemberCards::ChargeResult r)
{
    switch (r) {
    case MemberCards::ChargeResult::Booked:
        return Outcome::Saved;
    case MemberCards::ChargeResult::MemberMissing:
        return Outcome::MemberMissing;
    case MemberCards::ChargeResult::CardStopped:
        return Outcome::CardStopped;
    case MemberCards::ChargeResult::BalanceTooLow:
    case MemberCards::ChargeResult::NegativeCardPart:
        return Outcome::BalanceTooLow;
    }
    return Outcome::Failed;
}

// Every amount a closed bill shows: a free or on-account save takes no
// payment, so the amount due is checked here and not only at a payment box.
bool closingInRange(const Bills::Closing &c)
{
    for (const Money amount : {c.theMoney, c.expenseMoney, c.noMoney, c.freePay, c.factPay, c.cashPay, c.cardPay})
        if (!amount.fitsEntry())
            return false;
    return true;
}

Outcome writeAll(const SaveRequest &r, SaveResult &result)
{
    Bills::Closing closing = CheckoutRules::closingFor(r.kind, r.entry);
    if (!closingInRange(closing))
        return Outcome::OutOfRange;
    if (!closing.cardPay.isZero()) {
        // A card part is only ever the part booked below, on that card.
        if (r.memberCode.isEmpty())
            return Outcome::CardWithoutMember;
        closing.cardCode = r.memberCode;
    }
    if (r.mode == Mode::Settlement) {
        closing.closeTime = r.now;
        if (!Bills::settleOnAccount(r.expenseID, closing))
            return Outcome::BillGone;
    } else {
        if (!Bills::close(r.expenseID, closing))
            return Outcome::BillGone;
        if (!RoomStates::freeOrLock(r.theID, r.expenseID, r.lockMinutes, r.now)) {
            RoomStates::Room room;
            if (!FailedReads::tolerate([&] { room = RoomStates::read(r.theID); }))
                throw DbError(-1, QStringLiteral("包厢资料读取失败"));
            return room.found ? Outcome::BillGone : Outcome::RoomMissing;
        }
    }
    if (r.kind == Bills::Paid && !r.memberCode.isEmpty()) {
        const Outcome booked = memberOutcome(MemberCards::bookPayment(
            r.memberCode, CheckoutRules::settledForMember(r.kind, r.entry.settle), r.entry.card));
        if (booked != Outcome::Saved)
            return booked;
    }
    if (r.print) {
        // A bill that cannot be read still goes to the print, which tells.
        std::optional<Bills::BillRow> bill;
        FailedReads::tolerate([&] { bill = Bills::findBill(r.expenseID); });
        const mdThisPrint::PrintResult printed = mdThisPrint::PrintExpense(bill, true);
        result.printError = printed.errorText();
    }
    return Outcome::Saved;
}

} // namespace

SaveResult save(const SaveRequest &request)
{
    SaveResult result;
    try {
        DbConnection::Transaction transaction;
        result.outcome = writeAll(request, result);
        if (result.outcome == Outcome::Saved)
            transaction.commit();
    } catch (const DamagedFigure &e) {
        result.outcome = Outcome::DamagedFigure;
        result.errorText = e.description();
    } catch (const std::exception &e) {
        result.outcome = Outcome::Failed;
        result.errorText = PrinterSwitch::errorDescription(e);
        result.printError.clear();
    }
    return result;
}

} // namespace CheckoutQueries
