/*
 * Tests the checkout save in CheckoutQueries against a small database that fixture() fills. The
 * cases cover paid, free and on-account checkouts of bill E1 and settlements of on-account bill P
 * on room R9. Each test builds a SaveRequest with request() and passes it through shown(), and
 * through withMemberPrice() where the member price matters, to record what the window's figures
 * were based on. It may then change the database, as another station would, before calling save.
 * answer() turns the Result into one string to compare. Refused and failed saves must leave the
 * Expense, The and Member tables unchanged and no transaction open.
 */
#include "Bills.h"
#include "CheckoutFixture.h"
#include "CheckoutQueries.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "MemberCards.h"
#include "Money.h"
#include "NotedFailures.h"
#include "PrintCapture.h"
#include "RecordSet.h"
#include "RoomStates.h"
#include "RowBuilders.h"
#include "SettingsStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::query;
using DbAccess::queryValue;

namespace {

// Shorthand that builds Money from decimal text, so expected amounts are written as they read.
Money m(const QString &text)
{
    return Money::fromText(text);
}

// The close time of every request. Its 20 seconds matter: the stored CloseTime is expected as
// 21:55:00, while the refusal texts quote 21:55:20.
const QDateTime Now(QDate(2024, 5, 1), QTime(21, 55, 20));
// The tables whose snapshots, taken before and after a save, are compared to show that a refused
// or failed save wrote nothing.
const QStringList Tables{"Expense", "The", "Member"};

// Bill E1 on room R1, opened before Now: room charge 46, goods 54 (cost
// 19), 30 of it in goods members pay in full. Member M1 (gold 0.8, a point
// per 10) holds 100 on the card; M2 is stopped. Bill P is on account.
void fixture()
{
    TestSupport::fillCheckout(QDateTime(QDate(2024, 5, 1), QTime(20, 0)));
}

// Builds a checkout of E1 on R1 at Now: room charge 46, goods cost 19, 100 due and 100 settled,
// and a 10-minute lock. Tests change fields afterwards to build settlements or edge cases.
CheckoutQueries::SaveRequest request(Bills::Settlement kind)
{
    CheckoutQueries::SaveRequest r;
    r.mode = CheckoutQueries::Mode::Checkout;
    r.expenseID = "E1";
    r.theID = "R1";
    r.kind = kind;
    r.now = Now;
    // lockTime shows what this means: the room is locked until Now plus these minutes, 21:55 + 10
    // = 22:05.
    r.lockMinutes = 10;
    CheckoutRules::Entry &e = r.entry;
    e.closeTime = Now;
    e.closeOperator = "收银甲";
    e.roomCharge = m("46");
    e.due = m("100");
    e.settle = m("100");
    e.goodsCost = m("19");
    // Only the paid kind names member M1 and fills payment. cash is the total paid and card the
    // part taken from the card: paidCheckout expects cash 100 with card 30 to book as CashPay 70
    // and chongzhipay 30.
    if (kind == Bills::Paid) {
        e.customerCode = "M1";
        e.card = m("30");
        e.cash = m("100");
        // memberCode is the member the window looked up. The refusals rows overwrite it, and a
        // blank code with a card part is refused as a card balance that is too low.
        r.memberCode = "M1";
    }
    return r;
}

QString member(const QString &column)
{
    // Returns the stored column as text, so checks compare exactly what was written, such as "70"
    // left on the card after 30 of 100 was spent.
    return queryValue("SELECT " + column + " FROM Member WHERE MemberCode = 'M1'");
}

// The request as the window makes it: with what its figures were worked
// out from, read now.
CheckoutQueries::SaveRequest shown(CheckoutQueries::SaveRequest r)
{
    // A settlement's basis comes from the goods charge alone. A checkout's basis comes from the
    // full charge at chargedAt with no plan warning. save compares this basis with the bill as it
    // stands, and refuses when they differ.
    const bool settling = r.mode == CheckoutQueries::Mode::Settlement;
    // chargedAt starts equal to the close time. closeTimeChangedSinceChargedClosesNothing moves
    // closeTime away from it to show that the save refuses a charge worked out at another time.
    r.chargedAt = r.entry.closeTime;
    r.basis = settling ? Bills::goodsCharge(r.expenseID).basis
                       : Bills::charge(r.expenseID, r.chargedAt, Bills::PlanWarning::Never).basis;
    return r;
}

// The request with the member price the window offered for `code`, worked
// out from the level and goods as they stand now.
CheckoutQueries::SaveRequest withMemberPrice(CheckoutQueries::SaveRequest r, const QString &code = "M1")
{
    // The member's level and the excluded goods are read now, at lookup time. Any change made
    // after this, as memberPriceChangedSinceShownClosesNothing makes, leaves the request's figures
    // differing from the database.
    const MemberCards::Member member = MemberCards::read(code);
    r.memberPrice = CheckoutQueries::MemberPrice{member.code, member.discount, member.discountDamaged,
                                                 CheckoutQueries::excludedFromMemberDiscount(r.expenseID)};
    return r;
}

// A save's answer as the desk tells it: "saved", "bill gone", "changed:"
// and what changed, or the
// refusal's boxes in order and, after " → ", the box it puts the focus in.
QString answer(const Result<CheckoutQueries::Saved> &saved)
{
    // Changes are checked first: a success value that lists changes is reported as "changed",
    // never as "saved".
    if (saved && !saved->changed.isEmpty())
        return QStringLiteral("changed: ") + saved->changed.join(QStringLiteral("、"));
    if (saved)
        return saved->billGone ? QStringLiteral("bill gone") : QStringLiteral("saved");
    // A failure may carry earlier boxes; these come first, then the failure's own text, all joined
    // by " | ". A deleted room gives the room-not-found box and then NotSaved.
    QStringList boxes;
    for (const Failure &first : saved.failure().before())
        boxes << first.text();
    boxes << saved.failure().text();
    QString told = boxes.join(" | ");
    // The arrow and focus name are added only when the failure names a box, so a failure with no
    // focus compares as text alone.
    if (!saved.failure().focusName().isEmpty())
        told += " → " + saved.failure().focusName();
    return told;
}

// SavedText is the answer for a save with no changes. NotSaved is the generic text expected for
// failed writes and for figures from a failed read. PastRange is expected for any amount above
// 99999999.99.
const QString SavedText = "saved";
const QString NotSaved = "结帐数据没有保存成功，请重试！";
const QString PastRange = "金额超出范围，最大为99999999.99！";

} // namespace

class tst_CheckoutData : public QObject
{
    Q_OBJECT
private slots:
    void excludedGoods();
    void onAccountBills_data();
    void onAccountBills();
    void paidCheckout();
    void lockTime_data();
    void lockTime();
    void refusals_data();
    void refusals();
    void amountsPastTheRange_data();
    void amountsPastTheRange();
    void damagedMemberFigure_data();
    void damagedMemberFigure();
    void blankMemberFigureIsNone_data();
    void blankMemberFigureIsNone();
    void settlementLeavesTheRoomAlone();
    void failureAtEachWriteLeavesNothing_data();
    void failureAtEachWriteLeavesNothing();
    void printFailureStillCommits();
    void damagedBillCopiesStillCommit();
    void failedReadsAreHandedBack_data();
    void failedReadsAreHandedBack();
    void figuresFromAFailedReadCloseNothing();
    void topUpFromAnotherStationIsKept();
    void billChangedSinceShownClosesNothing_data();
    void billChangedSinceShownClosesNothing();
    void closeBeforeTheOpeningIsRefused_data();
    void closeBeforeTheOpeningIsRefused();
    void closeTimeChangedSinceChargedClosesNothing_data();
    void closeTimeChangedSinceChargedClosesNothing();
    void memberPriceChangedSinceShownClosesNothing_data();
    void memberPriceChangedSinceShownClosesNothing();
    void pointsFollowTheRuleStoredAtTheSave();
};

void tst_CheckoutData::excludedGoods()
{
    TestSupport::ProgramDir dir;
    fixture();
    // The fixture's E1 holds 30 in goods that members pay in full.
    QCOMPARE(CheckoutQueries::excludedFromMemberDiscount("E1"), m("30"));
    // 0.57 x 10000 is 5699.999... as a double: the sum rounds it, never cuts it.
    TestSupport::newBillLine("E1", "W2", "D9").due(0.57).make();
    QCOMPARE(CheckoutQueries::excludedFromMemberDiscount("E1"), m("30.57"));
    // A bill that does not exist sums to an empty Money rather than failing.
    QCOMPARE(CheckoutQueries::excludedFromMemberDiscount("NONE"), Money());
}

void tst_CheckoutData::onAccountBills_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("bills");
    // A blank search lists all three on-account bills in this order. PAID, whose voucher state is
    // 0, is never listed.
    QTest::newRow("empty lists all, oldest first") << "" << QStringList{"P0", "P", "P2"};
    QTest::newRow("blanks list all") << "  " << QStringList{"P0", "P", "P2"};
    // PAID's signer 张三 also contains 三, so this row also shows that paid bills are left out of the
    // search.
    QTest::newRow("part of a signer") << "三" << QStringList{"P"};
    QTest::newRow("no match") << "赵" << QStringList{};
    // The quote is matched as a plain character; it does not end the SQL string.
    QTest::newRow("quote is plain text") << "o'b" << QStringList{"P2"};
    // The underscore reaches the match as typed and matches the quote in o'bar, so P2 is found.
    QTest::newRow("wildcard as typed") << "o_b" << QStringList{"P2"};
}

void tst_CheckoutData::onAccountBills()
{
    QFETCH(QString, search);
    QFETCH(QStringList, bills);
    TestSupport::ProgramDir dir;
    fixture();
    // State 0 is a closed bill. The rows show that voucher state 2 is listed as on account and
    // voucher state 0 is not.
    const auto closed = [](const char *id, int voucherState, const char *signer) {
        return TestSupport::newBill(id).state(0).settlement(voucherState).signer(signer);
    };
    closed("P2", 2, "o'bar").openedAt(QDateTime(QDate(2024, 4, 3), QTime(20, 0))).goodsMoney(20.5).make();
    closed("P0", 2, "李四").openedAt(QDateTime(QDate(2024, 3, 3), QTime(20, 0))).goodsMoney(10).make();
    closed("PAID", 0, "张三").make();
    RecordSet rs = CheckoutQueries::onAccountBills(search);
    QStringList got;
    // ExpenseID is read in the order the query returns, so the comparison checks the order as well
    // as the set.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("ExpenseID");
    QCOMPARE(got, bills);
}

void tst_CheckoutData::paidCheckout()
{
    TestSupport::ProgramDir dir;
    fixture();
    // The code typed in another case: the card part names the card charged.
    CheckoutQueries::SaveRequest paid = request(Bills::Paid);
    paid.entry.customerCode = "m1";
    // The bill keeps the code as typed, "m1", while chongzhiIDCare below holds the member's own
    // code "M1".
    QCOMPARE(answer(CheckoutQueries::save(shown(paid))), SavedText);
    const RecordSet bill = query("SELECT * FROM Expense WHERE ExpenseID = 'E1'");
    QCOMPARE(bill.text("CustomerCode"), QStringLiteral("m1"));
    QCOMPARE(bill.integer("State"), qint64(0));
    QCOMPARE(bill.figure("factpay").value, m("100"));
    QCOMPARE(bill.figure("CashPay").value, m("70"));
    QCOMPARE(bill.figure("chongzhipay").value, m("30"));
    QCOMPARE(bill.text("chongzhiIDCare"), QStringLiteral("M1"));
    // 81 is the 100 settled less the goods cost of 19.
    QCOMPARE(bill.figure("Income").value, m("81"));
    // CloseTime is stored to the minute, so Now's 21:55:20 becomes 21:55:00.
    QCOMPARE(bill.text("CloseTime"), QStringLiteral("2024-05-01 21:55:00"));
    QCOMPARE(member("chongzhi"), QStringLiteral("70"));
    // At a point per 10, the 100 paid books 10 points and adds 100 to the spending total.
    QCOMPARE(member("MemberValue"), QStringLiteral("10"));
    QCOMPARE(member("sumValue"), QStringLiteral("100"));
}

void tst_CheckoutData::lockTime_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("until");
    // With no lock time the room is set free (state 0) with no until time.
    QTest::newRow("no lock time") << 0 << 0 << "";
    // State 4 is the locked room, and the until time is Now plus the minutes, to the minute.
    QTest::newRow("ten minutes") << 10 << 4 << "2024-05-01 22:05";
    // Even a single minute counts as a lock: 21:55 + 1 = 21:56.
    QTest::newRow("one minute is a lock") << 1 << 4 << "2024-05-01 21:56";
}

void tst_CheckoutData::lockTime()
{
    QFETCH(int, minutes);
    QFETCH(int, state);
    QFETCH(QString, until);
    TestSupport::ProgramDir dir;
    fixture();
    CheckoutQueries::SaveRequest r = request(Bills::Free);
    r.lockMinutes = minutes;
    QCOMPARE(answer(CheckoutQueries::save(shown(r))), SavedText);
    const RoomStates::Room room = RoomStates::read("R1");
    QCOMPARE(room.state.toInt(), state);
    QCOMPARE(room.lockUntil, until);
    // The room is released from the bill whether or not it is locked.
    QCOMPARE(room.expenseID, QString());
}

void tst_CheckoutData::refusals_data()
{
    QTest::addColumn<QString>("meanwhile"); // SQL run before the save
    QTest::addColumn<QString>("code"); // the looked-up member
    QTest::addColumn<QString>("told");
    const QString cardTooLow = "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！ → txtChongzhiD";
    // A bill closed, deleted or replaced on its room since the lookup is told as "bill gone", not
    // as a failure box.
    QTest::newRow("bill closed elsewhere") << "UPDATE Expense SET State = 0 WHERE ExpenseID = 'E1'"
                                           << "M1"
                                           << "bill gone";
    QTest::newRow("bill merged away") << "DELETE FROM Expense WHERE ExpenseID = 'E1'"
                                      << "M1"
                                      << "bill gone";
    QTest::newRow("room holds another bill") << "UPDATE The SET ExpenseID = 'E9' WHERE theid = 'R1'"
                                             << "M1"
                                             << "bill gone";
    // A deleted room is a failure: its own box comes first, followed by NotSaved.
    QTest::newRow("room deleted") << "DELETE FROM The WHERE theid = 'R1'"
                                  << "M1"
                                  << "没有找到这包厢，请检查这个包厢是否已被删除！ | " + NotSaved;
    QTest::newRow("member deleted") << "DELETE FROM Member WHERE MemberCode = 'M1'"
                                    << "M1"
                                    << "没找到这个会员！请检查您输入的编号是否正确！ → txtCustomerCode";
    QTest::newRow("card stopped") << "UPDATE Member SET State = 1 WHERE MemberCode = 'M1'"
                                  << "M1"
                                  << "您不能使用此会员的服务，因为此会员的状态为停用！ → txtCustomerCode";
    // The window names no card to charge: the card part is not written.
    QTest::newRow("card part with no card") << "UPDATE Member SET State = State WHERE 0"
                                            << "" << cardTooLow;
    // Told with what the card holds now.
    QTest::newRow("balance spent elsewhere")
        << "UPDATE Member SET chongzhi = 20 WHERE MemberCode = 'M1'"
        << "M1"
        << "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！\n这张储值卡现在的剩余金额为 20.00。 → txtChongzhiD";
}

void tst_CheckoutData::refusals()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, code);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    fixture();
    // shown() runs before the meanwhile SQL, as the window would have, so the change falls between
    // the lookup and the save.
    CheckoutQueries::SaveRequest r = shown(request(Bills::Paid));
    ExecuteSQL(meanwhile);
    // The snapshot is taken after the meanwhile change, so it can only differ from the later
    // snapshot by the save's own writes.
    const TestSupport::TableSnapshot before(Tables);
    r.memberCode = code;
    QCOMPARE(answer(CheckoutQueries::save(r)), told);
    // A refusal must also end any transaction the save opened.
    QVERIFY(!DbConnection::inTransaction());
    const TestSupport::TableSnapshot after(Tables);
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_CheckoutData::amountsPastTheRange_data()
{
    QTest::addColumn<bool>("settlement"); // settle bill P put on account instead of checking out E1
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("roomCharge");
    QTest::addColumn<QString>("told");
    // Two bills merged before the merge was checked: 50,000,030 + 50,000,010.
    QTest::newRow("free, merged past the most") << false << int(Bills::Free) << "100000040"
                                                << "0" << PastRange;
    // 99,999,999.50 rounded to whole yuan.
    QTest::newRow("on account, rounded past the most") << false << int(Bills::OnAccount) << "100000000"
                                                       << "0" << PastRange;
    // The settlement rows settle bill P on R9, with its room charge of 80.
    QTest::newRow("settled paid, past the most") << true << int(Bills::Paid) << "100000000"
                                                 << "80" << PastRange;
    QTest::newRow("settled free, past the most") << true << int(Bills::Free) << "100000000"
                                                 << "80" << PastRange;
    // Only the room charge is past the limit here; the 100 due is within range, yet the save is
    // still refused.
    QTest::newRow("room charge past the most") << false << int(Bills::Free) << "100"
                                               << "100000000" << PastRange;
    // The limit itself, 99999999.99, is accepted.
    QTest::newRow("free, the most exactly") << false << int(Bills::Free) << "99999999.99"
                                            << "46" << SavedText;
    QTest::newRow("on account, the most exactly") << false << int(Bills::OnAccount) << "99999999.99"
                                                  << "46" << SavedText;
}

// Free and on-account saves take no payment box: the amount due itself is
// checked at the save, before anything is written.
void tst_CheckoutData::amountsPastTheRange()
{
    QFETCH(bool, settlement);
    QFETCH(int, kind);
    QFETCH(QString, due);
    QFETCH(QString, roomCharge);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    fixture();
    CheckoutQueries::SaveRequest r = request(Bills::Settlement(kind));
    if (settlement) {
        r.mode = CheckoutQueries::Mode::Settlement;
        r.expenseID = "P";
        r.theID = "R9";
    }
    // Clearing the member and the card part leaves the row's amounts alone to decide; cash, due
    // and settle all take the row's figure.
    r.memberCode.clear();
    r.entry.card = Money();
    r.entry.due = m(due);
    r.entry.settle = m(due);
    r.entry.cash = m(due);
    r.entry.roomCharge = m(roomCharge);
    const TestSupport::TableSnapshot before(Tables);
    QCOMPARE(answer(CheckoutQueries::save(shown(r))), told);
    QVERIFY(!DbConnection::inTransaction());
    const TestSupport::TableSnapshot after(Tables);
    // A refused row must leave the tables unchanged.
    if (told != SavedText) {
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        return;
    }
    // An accepted row stores the due as ExpenseMoney and the kind as VoucherState.
    const RecordSet bill = query("SELECT * FROM Expense WHERE ExpenseID = 'E1'");
    QCOMPARE(bill.figure("ExpenseMoney").value, m(due));
    QCOMPARE(bill.integer("VoucherState"), qint64(kind));
}

void tst_CheckoutData::damagedMemberFigure_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::addColumn<QString>("field"); // as the box names it
    // The column's numeric affinity stores 1e999 as infinity.
    QTest::newRow("balance 1e999") << "chongzhi"
                                   << "'1e999'"
                                   << "储值";
    QTest::newRow("balance inf") << "chongzhi"
                                 << "'inf'"
                                 << "储值";
    // SQLite's arithmetic reads these as 0 and 1, whatever our reader makes of them.
    QTest::newRow("balance full-width 5") << "chongzhi"
                                          << "'５'"
                                          << "储值";
    // A thousands comma makes the text unreadable as a number.
    QTest::newRow("spending 1,100") << "sumValue"
                                    << "'1,100'"
                                    << "累计消费";
    QTest::newRow("points abc") << "MemberValue"
                                << "'abc'"
                                << "会员积分";
    // A twenty-digit value, past what the type holds.
    QTest::newRow("spending past the type") << "sumValue"
                                            << "'99999999999999999999'"
                                            << "累计消费";
}

// A member whose stored figure was damaged outside the program: a paid
// checkout naming the member, with no card part, is refused with a box
// naming the member and the field, and writes nothing.
void tst_CheckoutData::damagedMemberFigure()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    TestSupport::ProgramDir dir;
    fixture();
    // The damage is the point: written as SQL.
    ExecuteSQL("UPDATE Member SET " + column + " = " + stored + " WHERE MemberCode = 'M1'");
    const TestSupport::TableSnapshot before(Tables);
    CheckoutQueries::SaveRequest r = request(Bills::Paid);
    // With no card part, the member is still named, and the save is refused for the damaged figure
    // alone.
    r.entry.card = Money();
    const Result<CheckoutQueries::Saved> result = CheckoutQueries::save(shown(r));
    QCOMPARE(answer(result),
             QStringLiteral("会员 M1（张三）的“%1”数据已损坏，不是有效的数字，本次操作没有保存！"
                            "请先修正这个数据。 → txtCustomerCode")
                 .arg(field));
    // The refusal is shown with the warning icon.
    QCOMPARE(int(result.failure().icon()), int(Failure::Icon::Warning));
    QVERIFY(!DbConnection::inTransaction());
    const TestSupport::TableSnapshot after(Tables);
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_CheckoutData::blankMemberFigureIsNone_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::newRow("spending empty") << "sumValue"
                                    << "''";
    QTest::newRow("points blank") << "MemberValue"
                                  << "'  '";
    QTest::newRow("balance empty") << "chongzhi"
                                   << "''";
}

// A member figure stored as an empty or blank text books as NULL does.
void tst_CheckoutData::blankMemberFigureIsNone()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QStringList booked;
    // Runs the same paid save twice, each time from a fresh fixture: once with NULL and once with
    // the blank text. The value booked in the column must come out the same both times.
    for (const QString &cell : {QStringLiteral("NULL"), stored}) {
        TestSupport::ProgramDir dir;
        fixture();
        ExecuteSQL("UPDATE Member SET " + column + " = " + cell + " WHERE MemberCode = 'M1'");
        CheckoutQueries::SaveRequest r = request(Bills::Paid);
        r.entry.card = Money();
        QCOMPARE(answer(CheckoutQueries::save(shown(r))), SavedText);
        booked << member(column);
    }
    // If NULL in the spending column books 100, the blank text must book 100 too.
    QCOMPARE(booked.at(1), booked.at(0));
}

void tst_CheckoutData::settlementLeavesTheRoomAlone()
{
    TestSupport::ProgramDir dir;
    fixture();
    // The room of the bill on account holds another bill by now.
    ExecuteSQL("UPDATE The SET State = 1, ExpenseID = 'OTHER' WHERE theid = 'R9'");
    CheckoutQueries::SaveRequest r = request(Bills::Paid);
    r.mode = CheckoutQueries::Mode::Settlement;
    r.expenseID = "P";
    r.theID = "R9";
    r.entry.roomCharge = m("80");
    // A settlement writes bill P but leaves room R9 alone, so R9 keeps state 1 and bill OTHER.
    QCOMPARE(answer(CheckoutQueries::save(shown(r))), SavedText);
    const RecordSet bill = query("SELECT * FROM Expense WHERE ExpenseID = 'P'");
    // VoucherState 0 takes the bill off account, and the room charge stored is the settlement's
    // 80.
    QCOMPARE(bill.integer("VoucherState"), qint64(0));
    QCOMPARE(bill.figure("theMoney").value, m("80"));
    QCOMPARE(bill.text("CloseTime"), QStringLiteral("2024-05-01 21:55:00"));
    QCOMPARE(RoomStates::read("R9").state.toInt(), 1);
    QCOMPARE(RoomStates::read("R9").expenseID, QStringLiteral("OTHER"));
    // Settled once: a second settlement of the same bill is refused.
    QCOMPARE(answer(CheckoutQueries::save(shown(r))), QStringLiteral("bill gone"));
    // The card is charged only once: 100 − 30 = 70 after both attempts.
    QCOMPARE(member("chongzhi"), QStringLiteral("70"));
}

void tst_CheckoutData::failureAtEachWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("settlement"); // bill P on account instead of E1
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("writes");
    // A checkout writes the bill and the room, plus the member when paid with one. A settlement
    // writes no room, so it has one write fewer.
    QTest::newRow("paid with a member: bill, room, member") << false << int(Bills::Paid) << 3;
    QTest::newRow("free: bill, room") << false << int(Bills::Free) << 2;
    QTest::newRow("on account: bill, room") << false << int(Bills::OnAccount) << 2;
    QTest::newRow("settled paid with a member: bill, member") << true << int(Bills::Paid) << 2;
}

void tst_CheckoutData::failureAtEachWriteLeavesNothing()
{
    QFETCH(bool, settlement);
    QFETCH(int, kind);
    QFETCH(int, writes);
    TestSupport::ProgramDir dir;
    fixture();
    CheckoutQueries::SaveRequest r = request(Bills::Settlement(kind));
    if (settlement) {
        r.mode = CheckoutQueries::Mode::Settlement;
        r.expenseID = "P";
        r.theID = "R9";
        r.entry.roomCharge = m("80");
        r.entry.due = r.entry.settle = m("90");
    }
    QStringList outcomes;
    // The counts below require the lambda to run once for each injected fault plus one clean run.
    // It captures r by reference, and each run works out shown() afresh.
    const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults(
        Tables, [&] { outcomes << answer(CheckoutQueries::save(shown(r))); });
    // Each failed write is reported as a failure, never as a save; the last
    // run, with no fault left to hit, saves.
    QCOMPARE(outcomes.size(), writes + 1);
    for (int i = 0; i < writes; ++i)
        QCOMPARE(outcomes.at(i), NotSaved);
    QCOMPARE(outcomes.last(), SavedText);
    // Any problem the sweep noted after a faulted run fails the test and is listed.
    QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
    QCOMPARE(sweep.faults, writes);
}

void tst_CheckoutData::printFailureStillCommits()
{
    TestSupport::ProgramDir dir;
    fixture();
    QTemporaryDir pdf;
    QVERIFY(TestSupport::failPrintJobs(pdf.path()));
    CheckoutQueries::SaveRequest r = request(Bills::Paid);
    r.print = true;
    const Result<CheckoutQueries::Saved> result = CheckoutQueries::save(shown(r));
    // The variable is cleared as soon as the save returns, before any check can fail and leave the
    // test early with it still set.
    qunsetenv("PRINT_TO_PDF_DIR");
    QCOMPARE(answer(result), SavedText);
    // The print failure comes back in printError, while the save itself succeeds and the bill is
    // closed (State 0).
    QVERIFY(!result->printError.isEmpty());
    QCOMPARE(queryValue("SELECT State FROM Expense WHERE ExpenseID = 'E1'"), QStringLiteral("0"));
}

// A final-bill count stored damaged prints no copy; the checkout is saved
// and its print error names the setting.
void tst_CheckoutData::damagedBillCopiesStillCommit()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::PrintCapture print;
    // "2abc" is not a whole number, so no copy is printed at all; the leading 2 is not read as a
    // count.
    QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("EndBillNum"), QStringLiteral("2abc")));
    CheckoutQueries::SaveRequest r = request(Bills::Paid);
    r.print = true;
    const Result<CheckoutQueries::Saved> result = CheckoutQueries::save(shown(r));
    QCOMPARE(answer(result), SavedText);
    QCOMPARE(result->printError,
             QStringLiteral("设置“结帐单据打印份数”（EndBillNum）数据已损坏（存为“2abc”），不是有效的数字，"
                            "结帐单没有打印！请先修正这个设置。"));
    QVERIFY(print.jobs.isEmpty());
    QCOMPARE(queryValue("SELECT State FROM Expense WHERE ExpenseID = 'E1'"), QStringLiteral("0"));
}

void tst_CheckoutData::failedReadsAreHandedBack_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("with the final print") << QString();
    QTest::newRow("room taken meanwhile") << "UPDATE The SET ExpenseID = 'OTHER' WHERE theid = 'R1'";
}

// Each read of the save failing in turn: none is lost. The data layer shows
// no box of its own; what it read and could not is handed back for the
// window to show, and the transaction is over.
void tst_CheckoutData::failedReadsAreHandedBack()
{
    QFETCH(QString, meanwhile);
    CheckoutQueries::SaveRequest r = request(Bills::Free);
    // Only the first row prints, so the final print's reads are failed in turn too. The second row
    // makes the save end on a room that holds another bill.
    r.print = meanwhile.isEmpty();
    r.entry.customerCode = "M1";
    int n = 1;
    // Fails read n for n = 1, 2, 3 and so on, each time on a fresh fixture, until the save makes
    // fewer than n reads. Every read the save makes is thus failed once.
    for (;; ++n) {
        TestSupport::ProgramDir dir;
        TestSupport::PrintCapture print;
        fixture();
        const CheckoutQueries::SaveRequest asShown = withMemberPrice(shown(r));
        if (!meanwhile.isEmpty())
            ExecuteSQL(meanwhile);
        TestSupport::PresentedFailures boxes;
        // The read failure is armed after shown() and the meanwhile SQL, so their reads are not
        // the ones failed.
        DbAccess::failReadAt(n);
        NotedFailures::Collector reads;
        const Result<CheckoutQueries::Saved> result = CheckoutQueries::save(asShown);
        const std::vector<Failure> failedReads = NotedFailures::take();
        // If the save made fewer than n reads, no read failed on this run and the loop ends.
        const bool reached = DbAccess::readCount() >= n;
        // Disarmed before any check, so a failing QVERIFY cannot leave later reads failing.
        DbAccess::failReadAt(0);
        QVERIFY(!DbConnection::inTransaction());
        if (!reached)
            break;
        const QString at = QStringLiteral("read %1: ").arg(n) + boxes.texts.join(" | ") + " / " + answer(result);
        // A read that failed is no change at another station.
        QVERIFY2(!answer(result).startsWith("changed"), qPrintable(at));
        const bool handedBack = !failedReads.empty();
        // 9999 is the number the injected read failure carries. It must either come back through
        // NotedFailures or, failing that, be the first box shown.
        const bool shown = !boxes.texts.isEmpty() && boxes.texts.first().startsWith("Error 9999 ");
        QVERIFY2(handedBack || shown, qPrintable(at));
        if (handedBack)
            QCOMPARE(failedReads.front().number(), 9999);
    }
    // The loop ran at least once with a read actually failed.
    QVERIFY(n > 1);
}

// The window's figures came from a read that failed (a bill on account
// whose lines could not be read shows no goods): the save closes nothing
// and tells a failed save, not a bill changed elsewhere.
void tst_CheckoutData::figuresFromAFailedReadCloseNothing()
{
    for (const bool settlement : {false, true}) {
        TestSupport::ProgramDir dir;
        fixture();
        CheckoutQueries::SaveRequest r = request(Bills::Free);
        if (settlement) {
            r.mode = CheckoutQueries::Mode::Settlement;
            r.expenseID = "P";
            r.theID = "R9";
        }
        r = shown(r);
        // Marks the basis as unread with no lines, as a window that failed to read them would
        // have. The save must answer NotSaved, not "changed".
        r.basis.read = false;
        r.basis.lines.clear();
        const TestSupport::TableSnapshot before(Tables);
        QCOMPARE(answer(CheckoutQueries::save(r)), NotSaved);
        QVERIFY(!DbConnection::inTransaction());
        QVERIFY(TestSupport::TableSnapshot(Tables) == before);
    }
}

void tst_CheckoutData::topUpFromAnotherStationIsKept()
{
    TestSupport::ProgramDir dir;
    fixture();
    // The window looked the card up at 100; another station, on a connection
    // of its own, tops up 50 before the save.
    const QString file = DbConnection::DbConnection().databaseName();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otherStation");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("UPDATE Member SET chongzhi = chongzhi + 50 WHERE MemberCode = 'M1'"));
        // The connection is closed and the QSqlDatabase handle goes out of scope at the end of the
        // block, before removeDatabase drops the connection.
        other.close();
    }
    QSqlDatabase::removeDatabase("otherStation");
    QCOMPARE(answer(CheckoutQueries::save(shown(request(Bills::Paid)))), SavedText);
    // The save takes 30 from what the card holds at the save, 150, leaving 120; it does not write
    // back the 100 − 30 seen at lookup.
    QCOMPARE(member("chongzhi"), QStringLiteral("120"));
}

void tst_CheckoutData::billChangedSinceShownClosesNothing_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("told");
    QTest::newRow("a line added") << false
                                  << "INSERT INTO ExpenseDetail (DetailID, ExpenseID, wareID, num, Price, oughtMoney, "
                                     "ExpenseMoney, isDel) VALUES ('D8', 'E1', 'W1', 1, 12, 12, 12, 0)"
                                  << "changed: 消费明细";
    // Same count, same sum: the lines are not the ones the figures came from.
    QTest::newRow("a line swapped for its like")
        << false << "UPDATE ExpenseDetail SET DetailID = 'D0' WHERE DetailID = 'D1'"
        << "changed: 消费明细";
    // Only the line's cost changes; the amount due stays the same, yet the lines still count as
    // changed.
    QTest::newRow("a line's cost") << false << "UPDATE ExpenseDetail SET Income = 1 WHERE DetailID = 'D1'"
                                   << "changed: 消费明细";
    QTest::newRow("a room merged in") << false << "UPDATE Expense SET oldMoney = 20 WHERE ExpenseID = 'E1'"
                                      << "changed: 并台转入的包厢费";
    QTest::newRow("opening time") << false << "UPDATE Expense SET OpenTime = '2024-05-01 19:00' WHERE ExpenseID = 'E1'"
                                  << "changed: 开台时间";
    QTest::newRow("another plan") << false << "UPDATE Expense SET PayLevelID = 'P2' WHERE ExpenseID = 'E1'"
                                  << "changed: 收费方案";
    QTest::newRow("charged by time") << false << "UPDATE Expense SET payLevelType = 1 WHERE ExpenseID = 'E1'"
                                     << "changed: 收费方案";
    QTest::newRow("minimum spend switched") << false << "UPDATE Expense SET IsUseMinMoney = 1 WHERE ExpenseID = 'E1'"
                                            << "changed: 收费方案";
    // The bill keeps its plan, but the plan's own figures change, and that counts as a change of
    // plan.
    QTest::newRow("the plan's figures") << false << "UPDATE PayLevel SET MinMoneyA1 = 47 WHERE PayLevelID = 'P1'"
                                        << "changed: 收费方案";
    QTest::newRow("moved") << false << "UPDATE Expense SET theid = 'R9' WHERE ExpenseID = 'E1'"
                           << "changed: 包厢";
    // Two changes are listed in a fixed order, joined by 、.
    QTest::newRow("two things") << false
                                << "UPDATE Expense SET OpenTime = '2024-05-01 19:00', theid = 'R9' "
                                   "WHERE ExpenseID = 'E1'"
                                << "changed: 开台时间、包厢";
    QTest::newRow("on account: stored room charge") << true << "UPDATE Expense SET theMoney = 60 WHERE ExpenseID = 'P'"
                                                    << "changed: 包厢费";
    QTest::newRow("on account: a line taken back")
        << true << "UPDATE ExpenseDetail SET isDel = 1 WHERE DetailID = 'PD1'"
        << "changed: 消费明细";
    // Whatever else differs, a bill no longer there to close is told as such.
    QTest::newRow("closed elsewhere after a change") << false
                                                     << "UPDATE Expense SET State = 0, oldMoney = 5 "
                                                        "WHERE ExpenseID = 'E1'"
                                                     << "bill gone";
    QTest::newRow("on account: settled elsewhere")
        << true << "UPDATE Expense SET VoucherState = 0 WHERE ExpenseID = 'P'"
        << "bill gone";
}

// The bill changed after the window worked its figures out: nothing is
// written, whatever the kind, and the save says what changed.
void tst_CheckoutData::billChangedSinceShownClosesNothing()
{
    QFETCH(bool, settlement);
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);
    // Each row runs for every kind; a settlement runs only as paid or free.
    for (const Bills::Settlement kind : {Bills::Paid, Bills::Free, Bills::OnAccount}) {
        if (settlement && kind == Bills::OnAccount)
            continue;
        TestSupport::ProgramDir dir;
        fixture();
        CheckoutQueries::SaveRequest r = request(kind);
        if (settlement) {
            r.mode = CheckoutQueries::Mode::Settlement;
            r.expenseID = "P";
            r.theID = "R9";
            r.entry.roomCharge = m("80");
            r.entry.due = r.entry.settle = m("90");
        }
        // shown() runs before the meanwhile change, so the basis holds the bill as it was.
        r = shown(r);
        ExecuteSQL(meanwhile);
        const TestSupport::TableSnapshot before(Tables);
        QCOMPARE(answer(CheckoutQueries::save(r)), told);
        QVERIFY(!DbConnection::inTransaction());
        const TestSupport::TableSnapshot after(Tables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }
}

void tst_CheckoutData::closeBeforeTheOpeningIsRefused_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("openTime");
    QTest::addColumn<QString>("told");
    // The hint about changing the close time is expected only for checkouts; the settlement row's
    // text ends without it.
    const QString hint = "\n有权修改结帐时间的操作员可把结帐时间改到开台时间或之后，再点“重新计费”。";
    QTest::newRow("a minute before") << false << "2024-05-01 21:56"
                                     << "结帐时间 2024-05-01 21:55:20 早于这个帐单的开台时间 2024-05-01 21:56:00，"
                                        "不能结帐！\n可能是开台或结帐的站点电脑时钟不准，请先核对各站点的时钟。"
            + hint + " → dtpCloseTime";
    // An opening at 21:55:00 is not after the close at 21:55:20, so the close is accepted.
    QTest::newRow("the same minute") << false << "2024-05-01 21:55" << SavedText;
    QTest::newRow("on account, settled before its opening")
        << true << "2024-05-01 22:00"
        << "结帐时间 2024-05-01 21:55:20 早于这个帐单的开台时间 2024-05-01 22:00:00，不能结帐！\n"
           "可能是开台或结帐的站点电脑时钟不准，请先核对各站点的时钟。 → dtpCloseTime";
}

// Checked inside the save: a window that let such a close time through
// still closes nothing.
void tst_CheckoutData::closeBeforeTheOpeningIsRefused()
{
    QFETCH(bool, settlement);
    QFETCH(QString, openTime);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    fixture();
    CheckoutQueries::SaveRequest r = request(Bills::Free);
    if (settlement) {
        r.mode = CheckoutQueries::Mode::Settlement;
        r.expenseID = "P";
        r.theID = "R9";
        r.entry.roomCharge = m("80");
        r.entry.due = r.entry.settle = m("90");
    } else {
        // An end before the start charges what the bill carries: nothing.
        r.entry.roomCharge = Money();
    }
    // OpenTime is changed before shown(), so the basis already holds it; the refusal is about the
    // times, not a changed bill.
    ExecuteSQL("UPDATE Expense SET OpenTime = ? WHERE ExpenseID = ?", {openTime, r.expenseID});
    r = shown(r);
    const TestSupport::TableSnapshot before(Tables);
    QCOMPARE(answer(CheckoutQueries::save(r)), told);
    QVERIFY(!DbConnection::inTransaction());
    if (told != SavedText)
        QVERIFY(TestSupport::TableSnapshot(Tables) == before);
}

void tst_CheckoutData::closeTimeChangedSinceChargedClosesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("minutesMoved");
    for (const Bills::Settlement kind : {Bills::Paid, Bills::Free, Bills::OnAccount}) {
        const QByteArray name = kind == Bills::Paid ? "paid" : kind == Bills::Free ? "free" : "on account";
        // Four days is 5760 minutes. A minute earlier shows that even a small move back is
        // refused.
        QTest::newRow(name + ", four days later") << int(kind) << 4 * 24 * 60;
        QTest::newRow(name + ", a minute earlier") << int(kind) << -1;
    }
}

// Checked inside the save: the charge worked out at one close time is never
// stored under another.
void tst_CheckoutData::closeTimeChangedSinceChargedClosesNothing()
{
    QFETCH(int, kind);
    QFETCH(int, minutesMoved);
    TestSupport::ProgramDir dir;
    fixture();
    CheckoutQueries::SaveRequest r = shown(request(Bills::Settlement(kind)));
    r.entry.jzr = "赵六";
    // chargedAt stays 21:55:20. The refusal quotes the new close time and the charged time, both
    // to the minute.
    r.entry.closeTime = r.chargedAt.addSecs(60 * minutesMoved);
    const TestSupport::TableSnapshot before(Tables);
    QCOMPARE(answer(CheckoutQueries::save(r)),
             "结帐时间已改为 " + r.entry.closeTime.toString("yyyy-MM-dd HH:mm")
                 + "，窗口中的费用却是按 2024-05-01 21:55 计算的，本次没有结帐！\n"
                   "请先点“重新计费”，核对按新结帐时间计算的费用后再结帐。 → cmdcal");
    QVERIFY(!DbConnection::inTransaction());
    QVERIFY(TestSupport::TableSnapshot(Tables) == before);
}

void tst_CheckoutData::memberPriceChangedSinceShownClosesNothing_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("told");
    QTest::newRow("the level's factor") << "UPDATE MemberSetup SET discount = 0.9 WHERE SetupID = 'GOLD'"
                                        << "changed: 会员等级的折扣";
    QTest::newRow("another level") << "UPDATE Member SET SetupID = 'ODD' WHERE MemberCode = 'M1'"
                                   << "changed: 会员等级的折扣";
    // A factor stored as '0,8' cannot be read, and it is told as a changed factor.
    QTest::newRow("the factor spoilt") << "UPDATE MemberSetup SET discount = '0,8' WHERE SetupID = 'GOLD'"
                                       << "changed: 会员等级的折扣";
    QTest::newRow("a type now paid in full") << "UPDATE WareType SET isNomember = 1 WHERE WareTypeID = 'T1'"
                                             << "changed: 不参与会员折扣的商品";
    QTest::newRow("a type no longer paid in full") << "UPDATE WareType SET isNomember = 0 WHERE WareTypeID = 'T2'"
                                                   << "changed: 不参与会员折扣的商品";
    QTest::newRow("goods moved to such a type") << "UPDATE Ware SET WareTypeID = 'T2' WHERE wareID = 'W1'"
                                                << "changed: 不参与会员折扣的商品";
    // The test splits this text on ';' into two statements, both run at another station.
    QTest::newRow("both") << "UPDATE MemberSetup SET discount = 0.9 WHERE SetupID = 'GOLD';"
                             "UPDATE WareType SET isNomember = 1 WHERE WareTypeID = 'T1'"
                          << "changed: 会员等级的折扣、不参与会员折扣的商品";
    // Nothing the member price came from.
    QTest::newRow("the level's name") << "UPDATE MemberSetup SET SetupName = '白金卡' WHERE SetupID = 'GOLD'"
                                      << SavedText;
}

// Another station changed what the member price was worked out from
// between the lookup and the save: nothing is written, whatever the kind,
// and the save says what changed.
void tst_CheckoutData::memberPriceChangedSinceShownClosesNothing()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);
    for (const Bills::Settlement kind : {Bills::Paid, Bills::Free, Bills::OnAccount}) {
        TestSupport::ProgramDir dir;
        fixture();
        const CheckoutQueries::SaveRequest r = withMemberPrice(shown(request(kind)));
        // The changes are made after withMemberPrice read the figures, on another connection, and
        // the test requires them to succeed.
        QVERIFY(TestSupport::atAnotherStation(meanwhile.split(';')));
        const TestSupport::TableSnapshot before(Tables);
        QCOMPARE(answer(CheckoutQueries::save(r)), told);
        QVERIFY(!DbConnection::inTransaction());
        if (told != SavedText)
            QVERIFY(TestSupport::TableSnapshot(Tables) == before);
    }
}

// The points rule is no figure the window shows: the booking reads it inside
// the save, so a rule changed after the lookup books by the rule stored then.
void tst_CheckoutData::pointsFollowTheRuleStoredAtTheSave()
{
    TestSupport::ProgramDir dir;
    fixture();
    const CheckoutQueries::SaveRequest r = withMemberPrice(shown(request(Bills::Paid)));
    // The rule changes from a point per 10 to a point per 4 after the lookup.
    QVERIFY(TestSupport::atAnotherStation({"UPDATE MemberSetup SET StepValue = 4 WHERE SetupID = 'GOLD'"}));
    QCOMPARE(answer(CheckoutQueries::save(r)), SavedText);
    QCOMPARE(member("MemberValue"), QStringLiteral("25")); // 100 at 4 a point
}

QEL_PAINTING_TEST_MAIN(tst_CheckoutData)
#include "tst_checkoutdata.moc"
