/*
 * Tests the member-card functions against a database set up anew for each test by ProgramDir and
 * fixture(): reading a member and its level, working out points, booking a paid bill on the card,
 * topping up, passwords, and moving or dropping top-up rows when a code changes. Each test calls
 * MemberCards, then reads the Member and chongzhi rows back as stored text, so rounding and NULL
 * handling can be seen exactly. Result-based refusals are flattened by told() into text and focus.
 * Failures raised as Failure::Raised are caught. After every write path the tests check that no
 * transaction is left open. Refusals are also checked against a TableSnapshot taken beforehand.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "Failure.h"
#include "MemberCards.h"
#include "Money.h"
#include "Password.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::insertRow;
using DbAccess::query;
using DbAccess::queryValue;

namespace {

// Shorthand for the amounts typed in the tests. It reads the literal as Latin-1, so it suits ASCII
// figures such as "30" or "-0.005" only.
Money m(const char *text)
{
    return Money::fromText(QString::fromLatin1(text));
}

// Levels: GOLD (0.8, a point per 10), PLAIN (empty factor, no points),
// ZERO (factor 0). Members: M1 gold with 100 on the card, 50 points and 500
// spent; M2 stopped; M3 without a level and with empty running totals; M4 of
// a deleted level; M5 of level ZERO.
void fixture()
{
    // GOLD holds the figures most cases work from: read() reports a discount of 0.8 and a step of
    // 10. The points cases give one point per 10 settled.
    insertRow("MemberSetup", {{"SetupID", "GOLD"}, {"SetupName", "金卡"}, {"discount", 0.8}, {"StepValue", 10}});
    // A NULL factor still counts as a found level, but read_data expects it to read as discount
    // 1.0 and step 0.
    insertRow("MemberSetup", {{"SetupID", "PLAIN"}, {"SetupName", "普通"}, {"discount", QVariant()}, {"StepValue", 0}});
    // A factor of 0 reads as 1.0 as well (see read_data), so a zero factor gives no discount
    // rather than a free bill.
    insertRow("MemberSetup", {{"SetupID", "ZERO"}, {"SetupName", "零"}, {"discount", 0}, {"StepValue", 0}});
    // M1 is the member that all write tests change. The expected figures in bookPayment_data and
    // topUp_data start from its 100 balance, 50 points and 500 spent.
    insertRow("Member",
              {{"MemberCode", "M1"},
               {"MemberName", "张三"},
               {"SetupID", "GOLD"},
               {"State", 0},
               {"chongzhi", 100},
               {"MemberValue", 50},
               {"sumValue", 500}});
    // State 1 is the stopped card that both bookPayment and addTopUp refuse. Its points and
    // spending columns are left unset.
    insertRow("Member",
              {{"MemberCode", "M2"}, {"MemberName", "李四"}, {"SetupID", "GOLD"}, {"State", 1}, {"chongzhi", 100}});
    // No SetupID and explicit NULL figures. Bookings and top-ups on M3 count each NULL as 0.
    insertRow("Member",
              {{"MemberCode", "M3"},
               {"MemberName", "王五"},
               {"chongzhi", QVariant()},
               {"MemberValue", QVariant()},
               {"sumValue", QVariant()}});
    // The SetupID names no MemberSetup row, so read() finds the member but not its level.
    insertRow("Member", {{"MemberCode", "M4"}, {"SetupID", "GONE"}, {"chongzhi", 10}});
    insertRow("Member", {{"MemberCode", "M5"}, {"SetupID", "ZERO"}, {"chongzhi", 10}});
    // No balance is given, and read_data expects it to read as 0.
    insertRow("Member", {{"MemberCode", "M6"}, {"SetupID", "PLAIN"}});
    // Half a fen past the fen, as another program may have left it.
    insertRow("Member", {{"MemberCode", "M7"}, {"SetupID", "GOLD"}, {"chongzhi", 10.005}});
}

// The three running figures of one member, kept as the text the database returns. A test therefore
// sees what was written, e.g. "99.95" or "0.005", rather than a rounded Money.
struct Card
{
    // Stored balance, the chongzhi column.
    QString balance;
    // Stored points, the MemberValue column.
    QString points;
    // Stored spending total, the sumValue column.
    QString total;
};

// Reads the figures straight from Member, bypassing MemberCards, so each check looks at the stored
// row itself.
Card card(const QString &code)
{
    const RecordSet rs = query("SELECT chongzhi, MemberValue, sumValue FROM Member WHERE MemberCode = ?", {code});
    // No row means no member. All three fields are then empty, which is what the missing-member
    // top-up row expects for its balance.
    if (rs.isEmpty())
        return {};
    return {rs.text(0), rs.text(1), rs.text(2)};
}

// A booking's refusal as the desk tells it, and after " → " the box it
// puts the focus in; empty when it was booked.
QString told(const Result<void> &booked)
{
    // A successful booking gives an empty string, so the data rows write "" for booked.
    if (booked)
        return QString();
    QString text = booked.failure().text();
    // The arrow and focus name are added only when the failure names a box. A refusal without
    // focus, like the damaged-level one, ends at its text.
    if (!booked.failure().focusName().isEmpty())
        text += " → " + booked.failure().focusName();
    return text;
}

} // namespace

// Each slot with a _data twin runs once per data row. Every slot builds its own ProgramDir, so no
// slot sees another's writes.
class tst_MemberCards : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void points_data();
    void points();
    void bookPayment_data();
    void bookPayment();
    // Checks that a booking works from the balance as it is stored at write time, not as it was
    // read.
    void bookingKeepsATopUpMadeMeanwhile();
    // Checks that bookPayment joins a transaction the caller holds, instead of committing on its
    // own.
    void bookingRolledBackWithTheCaller();
    void topUp_data();
    void topUp();
    void topUpOverABalanceChangedMeanwhile();
    void damagedFigureRefusesTheWrite_data();
    void damagedFigureRefusesTheWrite();
    void blankFigureWritesAsNull_data();
    void blankFigureWritesAsNull();
    void damagedLevelFigure_data();
    void damagedLevelFigure();
    void password_data();
    void password();
    void passwordOfAMissingMember();
    // Checks that a fault at any table write leaves no half-done top-up.
    void topUpFailingAtEachWriteLeavesNothing();
    void topUpsFollowARenameAndGoWithADelete();
};

// When no level applies, read() is expected to fall back to discount 1.0 and step 0.0. A missing
// member also gets balance 0.
void tst_MemberCards::read_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("levelFound");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("stepValue");
    QTest::addColumn<QString>("balance");

    QTest::newRow("gold") << "M1" << true << true << 0.8 << 10.0 << "100";
    // The lookup ignores case: "m1" finds M1, and read() returns the code as stored in upper case
    // (checked below).
    QTest::newRow("code in other case") << "m1" << true << true << 0.8 << 10.0 << "100";
    // M3 has no level and NULL figures, so levelFound is false and the balance reads as 0.
    QTest::newRow("no level") << "M3" << true << false << 1.0 << 0.0 << "0";
    QTest::newRow("deleted level") << "M4" << true << false << 1.0 << 0.0 << "10";
    // The level exists, so levelFound is true. Its factor of 0 is still reported as 1.0.
    QTest::newRow("level with factor 0") << "M5" << true << true << 1.0 << 0.0 << "10";
    QTest::newRow("level with empty factor") << "M6" << true << true << 1.0 << 0.0 << "0";
    QTest::newRow("missing") << "NOPE" << false << false << 1.0 << 0.0 << "0";
}

void tst_MemberCards::read()
{
    QFETCH(QString, code);
    QFETCH(bool, found);
    QFETCH(bool, levelFound);
    QFETCH(double, discount);
    QFETCH(double, stepValue);
    QFETCH(QString, balance);
    TestSupport::ProgramDir dir;
    fixture();
    const MemberCards::Member member = MemberCards::read(code);
    QCOMPARE(member.found, found);
    QCOMPARE(member.levelFound, levelFound);
    QCOMPARE(member.discount, discount);
    QCOMPARE(member.stepValue, stepValue);
    // Compared as Money, so "100" matches a balance of 100.00 whatever its text form.
    QCOMPARE(member.balance, Money::fromText(balance));
    // The code is compared only for found members. It must be the typed code in upper case, so
    // "m1" gives "M1".
    if (found)
        QCOMPARE(member.code, code.toUpper());
}

// Points are settled / step, rounded half away from zero. Worked cases: 95 / 10 = 9.5 gives 10; 4
// / 10 = 0.4 gives 0; 14.99 / 10 = 1.499 gives 1; 120 / 10 gives exactly 12. A step of 0 gives 0
// points and no division.
void tst_MemberCards::points_data()
{
    QTest::addColumn<QString>("settled");
    QTest::addColumn<double>("step");
    QTest::addColumn<qint64>("points");
    QTest::newRow("half away from zero") << "95" << 10.0 << qint64(10);
    QTest::newRow("below half a point") << "4" << 10.0 << qint64(0);
    QTest::newRow("no points at step 0") << "95" << 0.0 << qint64(0);
    QTest::newRow("exact") << "120" << 10.0 << qint64(12);
    QTest::newRow("cents") << "14.99" << 10.0 << qint64(1);
    QTest::newRow("nothing settled") << "0" << 10.0 << qint64(0);
}

void tst_MemberCards::points()
{
    QFETCH(QString, settled);
    QFETCH(double, step);
    QFETCH(qint64, points);
    QCOMPARE(MemberCards::pointsFor(Money::fromText(settled), step), points);
}

// Every M1 row starts from balance 100, points 50 and total 500. Points come from the settled
// amount, not from the card part.
void tst_MemberCards::bookPayment_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("cardPart");
    QTest::addColumn<QString>("result"); // the refusal and its focus; empty: booked
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("total");

    // The text for a negative card part: the same refusal without the line naming the balance.
    // Focus goes to the card-payment box.
    const QString tooLow = "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！ → txtChongzhiD";
    // Above the balance: the refusal names what the card holds.
    const auto above = [](const QString &held) {
        return "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！\n这张储值卡现在的剩余金额为 " + held
            + "。 → txtChongzhiD";
    };
    // 95 settled, 30 of it on the card. Balance 100 − 30 = 70; points 50 + round(9.5) = 60; total
    // 500 + 95 = 595.
    QTest::newRow("card and points") << "M1"
                                     << "95"
                                     << "30"
                                     << ""
                                     << "70"
                                     << "60"
                                     << "595";
    // Paying exactly the whole balance is allowed: 100 − 100 = 0, points 50 + 10 = 60, total 600.
    QTest::newRow("whole balance") << "M1"
                                   << "100"
                                   << "100"
                                   << ""
                                   << "0"
                                   << "60"
                                   << "600";
    // Nothing on the card: balance stays 100. 4 settled is under half a point, so points stay 50,
    // and the total becomes 504.
    QTest::newRow("no card part") << "M1"
                                  << "4"
                                  << "0"
                                  << ""
                                  << "100"
                                  << "50"
                                  << "504";
    // 10.55 settled gives 1.055 rounded to 1 point, so points are 51. The balance is 100 − 0.05 =
    // 99.95 and the total is 500 + 10.55 = 510.55.
    QTest::newRow("cents") << "M1"
                           << "10.55"
                           << "0.05"
                           << ""
                           << "99.95"
                           << "51"
                           << "510.55";
    // One fen over the 100 balance is refused, naming 100.00. All three figures stay as they were.
    QTest::newRow("balance too low") << "M1"
                                     << "120"
                                     << "100.01" << above("100.00") << "100"
                                     << "50"
                                     << "500";
    // A negative card part is refused with its own text, and nothing changes.
    QTest::newRow("negative card part") << "M1"
                                        << "50"
                                        << "-20" << tooLow << "100"
                                        << "50"
                                        << "500";
    // The stopped state is checked before any amount. The focus goes back to the member code box,
    // and the card's figures read "0".
    QTest::newRow("stopped card") << "M2"
                                  << "50"
                                  << "0"
                                  << "您不能使用此会员的服务，因为此会员的状态为停用！ → txtCustomerCode"
                                  << "100"
                                  << "0"
                                  << "0";
    // M3's NULL figures count as 0: total 0 + 50 = 50. M3 has no level, so its step is 0 and it
    // earns no points.
    QTest::newRow("empty totals count 0") << "M3"
                                          << "50"
                                          << "0"
                                          << ""
                                          << "0"
                                          << "0"
                                          << "50";
    // An empty balance holds 0, so a card part of 1 is refused, naming 0.00.
    QTest::newRow("empty balance") << "M3"
                                   << "50"
                                   << "1" << above("0.00") << "0"
                                   << "0"
                                   << "0";
}

void tst_MemberCards::bookPayment()
{
    QFETCH(QString, code);
    QFETCH(QString, settled);
    QFETCH(QString, cardPart);
    QFETCH(QString, result);
    QFETCH(QString, balance);
    QFETCH(QString, points);
    QFETCH(QString, total);
    TestSupport::ProgramDir dir;
    fixture();
    // Amounts go in as Money parsed from the row's text. The refusal is compared as text plus
    // focus.
    QCOMPARE(told(MemberCards::bookPayment(code, Money::fromText(settled), Money::fromText(cardPart))), result);
    const Card after = card(code);
    QCOMPARE(after.balance, balance);
    QCOMPARE(after.points, points);
    QCOMPARE(after.total, total);
}

// Both the top-up and the spending elsewhere are plain SQL, standing in for another station.
void tst_MemberCards::bookingKeepsATopUpMadeMeanwhile()
{
    TestSupport::ProgramDir dir;
    fixture();
    // The window looked the member up with 100 on the card; another station
    // then tops up 50 before the save.
    const MemberCards::Member seen = MemberCards::read("M1");
    // What the window would have shown: 100 on the card.
    QCOMPARE(seen.balance, m("100"));
    ExecuteSQL("UPDATE Member SET chongzhi = chongzhi + 50 WHERE MemberCode = 'M1'");
    QCOMPARE(told(MemberCards::bookPayment("M1", m("30"), m("30"))), QString());
    // 100 + 50 − 30 = 120. A booking based on the 100 it read would have left 70.
    QCOMPARE(card("M1").balance, QStringLiteral("120"));
    // A balance spent elsewhere meanwhile refuses the card part.
    ExecuteSQL("UPDATE Member SET chongzhi = 10 WHERE MemberCode = 'M1'");
    // The balance set to 10 elsewhere is now below the 30 card part. The refusal names the 10.00
    // the card holds now, and the balance stays 10.
    QCOMPARE(told(MemberCards::bookPayment("M1", m("30"), m("30"))),
             QStringLiteral("您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！\n"
                            "这张储值卡现在的剩余金额为 10.00。 → txtChongzhiD"));
    QCOMPARE(card("M1").balance, QStringLiteral("10"));
    // And a member deleted meanwhile is missing.
    ExecuteSQL("DELETE FROM Member WHERE MemberCode = 'M1'");
    // Once the row is gone, even a booking with no card part reports the member as not found, with
    // focus on the member code box.
    QCOMPARE(told(MemberCards::bookPayment("M1", m("30"), m("0"))),
             QStringLiteral("没找到这个会员！请检查您输入的编号是否正确！ → txtCustomerCode"));
}

void tst_MemberCards::bookingRolledBackWithTheCaller()
{
    TestSupport::ProgramDir dir;
    fixture();
    {
        // The booking runs inside this Transaction, and the block ends without a commit.
        DbConnection::Transaction transaction;
        QCOMPARE(told(MemberCards::bookPayment("M1", m("95"), m("30"))), QString());
    }
    // The booking reported success, yet balance 100 and points 50 are unchanged: its writes went
    // with the caller's transaction.
    QCOMPARE(card("M1").balance, QStringLiteral("100"));
    QCOMPARE(card("M1").points, QStringLiteral("50"));
}

namespace {
// How a top-up ended; a refusal comes with its text and the input to mend.
enum TopUpEnd { ToppedUp, MemberGone, Refused };
// Refusal for a stopped member; it comes with a warning icon and no focus.
const QString StoppedText = QStringLiteral("不能操作此会员的数据，因为此会员已暂停服务！");
// Refusal naming a balance of 100 to two decimals, for M1 corrections that would go below 0.
const QString Below100 = QStringLiteral("此会员的储卡余额为100.00，充值后余额不能小于0！");
// The same refusal for M3, whose NULL balance counts as 0.00.
const QString Below0 = QStringLiteral("此会员的储卡余额为0.00，充值后余额不能小于0！");
} // namespace

// Each row ends one of three ways. ToppedUp checks the stored chongzhi row and the receipt
// figures. Refused checks text, icon and focus with no row written. MemberGone expects success
// with no row and no id.
void tst_MemberCards::topUp_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("credited");
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("balance"); // as stored afterwards
    QTest::addColumn<QString>("storedCredit"); // on the top-up row
    QTest::addColumn<QString>("storedReceived");
    QTest::addColumn<QString>("refusal"); // its text, then its icon and focus
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focus");

    // Icons are stored as ints, so the data columns stay plain types.
    const int none = int(Failure::Icon::None);
    const int info = int(Failure::Icon::Information);
    const int warn = int(Failure::Icon::Warning);
    // Credit and payment are kept apart: the card gains 120 (100 + 120 = 220) while 100 is
    // recorded as received.
    QTest::newRow("credit more than received") << "M1"
                                               << "120"
                                               << "100" << int(ToppedUp) << "220"
                                               << "120"
                                               << "100"
                                               << "" << none << "";
    // A credit of 0.6 gives 100 + 0.6 = 100.6, stored as "100.6".
    QTest::newRow("cents") << "M1"
                           << "0.6"
                           << "100" << int(ToppedUp) << "100.6"
                           << "0.6"
                           << "100"
                           << "" << none << "";
    // Once stored as typed: 600.555 on the card, a receipt of 601.
    QTest::newRow("below the fen, halves up") << "M1"
                                              << "600.555"
                                              << "99.995" << int(ToppedUp) << "700.56"
                                              << "600.56"
                                              << "100"
                                              << "" << none << "";
    // 0.0049 rounds to 0 at the fen for both credit and received. The balance stays 100, yet a row
    // is still written with "0".
    QTest::newRow("below the fen, under half") << "M1"
                                               << "0.0049"
                                               << "0.0049" << int(ToppedUp) << "100"
                                               << "0"
                                               << "0"
                                               << "" << none << "";
    // −0.005 rounds away from zero to −0.01, so the balance becomes 100 − 0.01 = 99.99.
    QTest::newRow("negative below the fen, away from zero") << "M1"
                                                            << "-0.005"
                                                            << "0" << int(ToppedUp) << "99.99"
                                                            << "-0.01"
                                                            << "0"
                                                            << "" << none << "";
    // A negative credit lowers the balance: 100 − 30 = 70.
    QTest::newRow("negative credit lowers") << "M1"
                                            << "-30"
                                            << "100" << int(ToppedUp) << "70"
                                            << "-30"
                                            << "100"
                                            << "" << none << "";
    // Reaching exactly 0 is allowed.
    QTest::newRow("correction down to 0") << "M1"
                                          << "-100"
                                          << "0" << int(ToppedUp) << "0"
                                          << "-100"
                                          << "0"
                                          << "" << none << "";
    // −100.004 rounds to −100, so the balance lands on 0 and the stored credit is "-100".
    QTest::newRow("correction to the fen reaching 0") << "M1"
                                                      << "-100.004"
                                                      << "0" << int(ToppedUp) << "0"
                                                      << "-100"
                                                      << "0"
                                                      << "" << none << "";
    // The refusal names the balance as stored, to the fen.
    QTest::newRow("a fen below 0") << "M1"
                                   << "-100.01"
                                   << "0" << int(Refused) << "100"
                                   << ""
                                   << "" << Below100 << info << "txtThisMemoney";
    // −100.005 rounds away from zero to −100.01, one fen past the balance. It is refused like the
    // row above, with focus on the credit box and an information icon.
    QTest::newRow("half a fen below 0") << "M1"
                                        << "-100.005"
                                        << "0" << int(Refused) << "100"
                                        << ""
                                        << "" << Below100 << info << "txtThisMemoney";
    // Named and checked as one figure: the fen the card holds in full.
    QTest::newRow("past the fen, all it holds") << "M7"
                                                << "-10"
                                                << "0" << int(ToppedUp) << "0.005"
                                                << "-10"
                                                << "0"
                                                << "" << none << "";
    // M7 holds 10.005. A credit of −10 is taken and leaves 0.005 as stored (row above), while
    // −10.01 is refused. The refusal names 10.00, and the 10.005 stays untouched.
    QTest::newRow("past the fen, a fen more")
        << "M7"
        << "-10.01"
        << "0" << int(Refused) << "10.005"
        << ""
        << ""
        << "此会员的储卡余额为10.00，充值后余额不能小于0！" << info << "txtThisMemoney";
    // M3's NULL balance counts as 0, so a credit of 50 makes it 50.
    QTest::newRow("empty balance counts 0") << "M3"
                                            << "50"
                                            << "100" << int(ToppedUp) << "50"
                                            << "50"
                                            << "100"
                                            << "" << none << "";
    // Lowering an empty balance is refused with the 0.00 text.
    QTest::newRow("negative on an empty balance") << "M3"
                                                  << "-50"
                                                  << "-50" << int(Refused) << "0"
                                                  << ""
                                                  << "" << Below0 << info << "txtThisMemoney";
    // A stopped member is refused with a warning and no focus box.
    QTest::newRow("stopped card") << "M2"
                                  << "50"
                                  << "100" << int(Refused) << "100"
                                  << ""
                                  << "" << StoppedText << warn << "";
    // A missing member is not a refusal: the Result is ok but holds an empty id. No row is
    // written, and card() reads an empty balance.
    QTest::newRow("missing member") << "NOPE"
                                    << "50"
                                    << "100" << int(MemberGone) << ""
                                    << ""
                                    << ""
                                    << "" << none << "";
}

void tst_MemberCards::topUp()
{
    QFETCH(QString, code);
    QFETCH(QString, credited);
    QFETCH(QString, received);
    QFETCH(int, end);
    QFETCH(QString, balance);
    QFETCH(QString, storedCredit);
    QFETCH(QString, storedReceived);
    QFETCH(QString, refusal);
    QFETCH(int, icon);
    QFETCH(QString, focus);
    TestSupport::ProgramDir dir;
    fixture();
    MemberCards::TopUp t;
    t.code = code.toLower(); // the stored spelling goes on the row
    t.credited = Money::fromText(credited);
    t.received = Money::fromText(received);
    t.description = "活动";
    t.operatorName = "收银甲";
    t.time = QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12));
    const Result<MemberCards::TopUpDone> done = MemberCards::addTopUp(t);
    // Whichever way the top-up ended, no transaction may be left open.
    QVERIFY(!DbConnection::inTransaction());
    QCOMPARE(card(code).balance, balance);
    const RecordSet rows = query("SELECT * FROM chongzhi");
    // Only a refusal makes the Result fail; a missing member still counts as ok.
    QCOMPARE(done.ok(), end != Refused);
    if (!done) {
        QVERIFY(done.failure().isRefusal());
        QCOMPARE(done.failure().text(), refusal);
        QCOMPARE(int(done.failure().icon()), icon);
        QCOMPARE(done.failure().focusName(), focus);
        // A refused top-up writes no chongzhi row.
        QCOMPARE(rows.recordCount(), 0);
        return;
    }
    if (end == MemberGone) {
        QCOMPARE(rows.recordCount(), 0);
        QVERIFY(done->topUpID.isEmpty());
        return;
    }
    // A made top-up returns the id of exactly one new row.
    QVERIFY(!done->topUpID.isEmpty());
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.text("chongzhiid"), done->topUpID);
    QCOMPARE(rows.text("MemberCode"), code);
    QCOMPARE(rows.text("thismemoney"), storedCredit);
    QCOMPARE(rows.text("factpay"), storedReceived);
    QCOMPARE(rows.text("Description"), QStringLiteral("活动"));
    QCOMPARE(rows.text("operatorname"), QStringLiteral("收银甲"));
    // The time is stored as text in "yyyy-MM-dd hh:mm:ss" form.
    QCOMPARE(rows.text("OperatorTime"), QStringLiteral("2024-05-01 10:11:12"));
    // What the receipt prints: the amounts and the balance as stored.
    QCOMPARE(done->credited, Money::fromText(storedCredit));
    QCOMPARE(done->received, Money::fromText(storedReceived));
    QCOMPARE(done->balance, Money::fromText(balance));
}

// Another station changes the balance between the read and the write (a
// trigger stands in for it): the top-up is not made over a balance it did
// not see, so the card cannot go below zero.
void tst_MemberCards::topUpOverABalanceChangedMeanwhile()
{
    TestSupport::ProgramDir dir;
    fixture();
    // After the chongzhi row is inserted, the trigger sets M1's balance to 10. The −50 credit
    // checked against 100 would then take the card to −40.
    ExecuteSQL("CREATE TRIGGER meanwhile AFTER INSERT ON chongzhi BEGIN "
               "UPDATE Member SET chongzhi = 10 WHERE MemberCode = 'M1'; END");
    MemberCards::TopUp t;
    t.code = "M1";
    t.credited = m("-50");
    t.time = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    // This case is not a refusal Result: addTopUp raises Failure::Raised.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, (void)MemberCards::addTopUp(t));
    // The raise must not leave the transaction open.
    QVERIFY(!DbConnection::inTransaction());
    ExecuteSQL("DROP TRIGGER meanwhile");
    // The balance is back to 100, not 10: the trigger's update was undone with the inserted row,
    // and the count below shows no chongzhi row remains.
    QCOMPARE(card("M1").balance, QStringLiteral("100"));
    QCOMPARE(queryValue("SELECT COUNT(*) FROM chongzhi"), QStringLiteral("0"));
}

// Each row corrupts one M1 figure with raw SQL, then tries a top-up or a booking. A non-empty
// field means the write must be refused, naming that field, with both tables unchanged.
void tst_MemberCards::damagedFigureRefusesTheWrite_data()
{
    QTest::addColumn<bool>("topUp"); // else a paid bill booked on the card
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::addColumn<QString>("field"); // as the box names it; empty: the write goes through

    // The column's numeric affinity stores 1e999 as infinity.
    QTest::newRow("top-up, balance 1e999") << true << "chongzhi"
                                           << "'1e999'"
                                           << "储值";
    // Text that is not a number at all.
    QTest::newRow("top-up, balance abc") << true << "chongzhi"
                                         << "'abc'"
                                         << "储值";
    QTest::newRow("top-up, balance inf") << true << "chongzhi"
                                         << "'inf'"
                                         << "储值";
    // Texts our own reader would take but SQLite's arithmetic reads as 0
    // and 1: the write would store 50 over a balance shown as 5.
    QTest::newRow("top-up, balance full-width 5") << true << "chongzhi"
                                                  << "'５'"
                                                  << "储值";
    QTest::newRow("top-up, balance 1,100") << true << "chongzhi"
                                           << "'1,100'"
                                           << "储值";
    // A top-up changes the balance only.
    QTest::newRow("top-up, points abc") << true << "MemberValue"
                                        << "'abc'"
                                        << "";
    QTest::newRow("booking, balance 1e999") << false << "chongzhi"
                                            << "'1e999'"
                                            << "储值";
    // A booking adds points, so corrupt points refuse it, naming the points field.
    QTest::newRow("booking, points abc") << false << "MemberValue"
                                         << "'abc'"
                                         << "会员积分";
    QTest::newRow("booking, balance full-width 5") << false << "chongzhi"
                                                   << "'５'"
                                                   << "储值";
    // Full-width digits in the points column are refused like the full-width balance.
    QTest::newRow("booking, points full-width 12") << false << "MemberValue"
                                                   << "'１２'"
                                                   << "会员积分";
}

void tst_MemberCards::damagedFigureRefusesTheWrite()
{
    QFETCH(bool, topUp);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    TestSupport::ProgramDir dir;
    fixture();
    // The damage is the point: written as SQL.
    ExecuteSQL("UPDATE Member SET " + column + " = " + stored + " WHERE MemberCode = 'M1'");
    // Taken after the corruption, so the comparison shows whether the refused write changed
    // anything.
    const TestSupport::TableSnapshot before({"Member", "chongzhi"});
    QString refusal;
    try {
        if (topUp) {
            MemberCards::TopUp t;
            t.code = "M1";
            t.credited = m("50");
            t.received = m("50");
            t.time = QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12));
            const Result<MemberCards::TopUpDone> done = MemberCards::addTopUp(t);
            QVERIFY(done && !done->topUpID.isEmpty());
        } else {
            // Money() gives no card part: only points and spending change.
            QCOMPARE(told(MemberCards::bookPayment("M1", m("120"), Money())), QString());
        }
    } catch (const Failure::Raised &e) {
        // A damaged figure arrives as a raised failure, not as a refused Result, so its
        // description is what gets compared.
        refusal = e.failure().description();
    }
    QVERIFY(!DbConnection::inTransaction());
    if (field.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // The untouched balance gains the 50 credit: 100 + 50 = 150.
        QCOMPARE(card("M1").balance, QStringLiteral("150"));
        return;
    }
    // The refusal names the member by code and name, and then the damaged field.
    QCOMPARE(refusal,
             QStringLiteral("会员 M1（张三）的“%1”数据已损坏，不是有效的数字，本次操作没有保存！"
                            "请先修正这个数据。")
                 .arg(field));
    const TestSupport::TableSnapshot after({"Member", "chongzhi"});
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_MemberCards::blankFigureWritesAsNull_data()
{
    QTest::addColumn<bool>("topUp"); // else a paid bill booked on the card
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    // Each row stores an empty or all-blank text in one figure that the chosen write then updates.
    QTest::newRow("top-up, balance empty text") << true << "chongzhi"
                                                << "''";
    QTest::newRow("top-up, balance blank") << true << "chongzhi"
                                           << "'  '";
    QTest::newRow("booking, spending empty text") << false << "sumValue"
                                                  << "''";
    QTest::newRow("booking, points blank") << false << "MemberValue"
                                           << "'  '";
}

// A figure stored as an empty or blank text is none, as NULL is: the write
// goes through and leaves what it leaves from NULL.
void tst_MemberCards::blankFigureWritesAsNull()
{
    QFETCH(bool, topUp);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QStringList written;
    // Two passes: first the figure is NULL, then the row's blank text. Each pass has its own
    // ProgramDir and fixture, so the second starts fresh.
    for (const QString &cell : {QStringLiteral("NULL"), stored}) {
        TestSupport::ProgramDir dir;
        fixture();
        ExecuteSQL("UPDATE Member SET " + column + " = " + cell + " WHERE MemberCode = 'M1'");
        if (topUp) {
            MemberCards::TopUp t;
            t.code = "M1";
            t.credited = m("50");
            t.received = m("50");
            t.time = QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12));
            QVERIFY(MemberCards::addTopUp(t));
        } else {
            QCOMPARE(told(MemberCards::bookPayment("M1", m("120"), Money())), QString());
        }
        // Records the figure as stored after the write, for the comparison below.
        written << queryValue("SELECT " + column + " FROM Member WHERE MemberCode = 'M1'");
    }
    // The blank text must leave exactly what NULL leaves.
    QCOMPARE(written.at(1), written.at(0));
}

// A level's factor or points rule stored as no number SQLite reads: the card
// reads it as damaged (no discount, no points, never a number made of its
// text) and a payment booked on it is refused, naming the level and the
// field, with nothing written.
void tst_MemberCards::damagedLevelFigure_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    // Each of the three texts goes into both level columns, giving six rows.
    for (const char *stored : {"５", "1,000", "12abc"}) {
        QTest::addRow("factor %s", stored) << "discount" << QString::fromUtf8(stored) << "折扣比率";
        QTest::addRow("points rule %s", stored) << "StepValue" << QString::fromUtf8(stored) << "积分方法";
    }
}

void tst_MemberCards::damagedLevelFigure()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    TestSupport::ProgramDir dir;
    fixture();
    // Bound as text, the REAL column keeps it as text.
    ExecuteSQL("UPDATE MemberSetup SET " + column + " = ? WHERE SetupID = 'GOLD'", {stored});
    const MemberCards::Member card = MemberCards::read("M1");
    const bool factor = column == "discount";
    // Only the corrupt field is flagged. The other keeps its GOLD value: a damaged factor reads as
    // 1.0 with step 10, and a damaged step reads as 0 with factor 0.8.
    QCOMPARE(card.discountDamaged, factor);
    QCOMPARE(card.stepValueDamaged, !factor);
    QCOMPARE(card.discount, factor ? 1.0 : 0.8);
    QCOMPARE(card.stepValue, factor ? 10.0 : 0.0);
    const TestSupport::TableSnapshot before({"Member", "MemberSetup", "chongzhi"});
    // The booking's Result is kept for told(), so the refusal can be compared as text.
    const Result<void> booked = attempt([] { return MemberCards::bookPayment("M1", m("120"), m("20")); });
    QVERIFY(!DbConnection::inTransaction());
    // The level is named by its SetupName. No focus box is given, so the text ends without an
    // arrow.
    QCOMPARE(told(booked),
             QStringLiteral("会员等级 金卡的“%1”数据已损坏，不是有效的数字，本次操作没有保存！"
                            "请先修正这个数据。")
                 .arg(field));
    const TestSupport::TableSnapshot after({"Member", "MemberSetup", "chongzhi"});
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_MemberCards::password_data()
{
    // A QVariant column, so the null row can store SQL NULL rather than an empty text.
    QTest::addColumn<QVariant>("stored"); // set directly; "*" means set through setPassword("秘密1")
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    // A password set through setPassword matches only the same entry; an empty entry does not
    // match it.
    QTest::newRow("set password") << QVariant("*") << "秘密1" << true;
    QTest::newRow("set password, wrong entry") << QVariant("*") << "秘密2" << false;
    QTest::newRow("set password, empty entry") << QVariant("*") << "" << false;
    // With no password, only an empty entry matches; a single space does not.
    QTest::newRow("no password, empty entry") << QVariant("") << "" << true;
    QTest::newRow("no password, blank entry") << QVariant("") << " " << false;
    // NULL counts the same as an empty password.
    QTest::newRow("null password, empty entry") << QVariant() << "" << true;
    // A plain-text password still in the column is compared as it stands, with case, so "ABC" does
    // not match "abc".
    QTest::newRow("clear legacy password") << QVariant("abc") << "abc" << true;
    QTest::newRow("clear legacy, other case") << QVariant("abc") << "ABC" << false;
}

void tst_MemberCards::password()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    TestSupport::ProgramDir dir;
    fixture();
    if (stored.toString() == "*") {
        // setPassword must store a hashed form that does not contain the plain text.
        QVERIFY(MemberCards::setPassword("M1", "秘密1"));
        const QString pw = queryValue("SELECT pw FROM Member WHERE MemberCode = 'M1'");
        QVERIFY(Password::isHashed(pw));
        QVERIFY(!pw.contains("秘密1"));
    } else {
        ExecuteSQL("UPDATE Member SET pw = ? WHERE MemberCode = 'M1'", {stored});
    }
    // Every route ends in the same check of what was typed.
    QCOMPARE(MemberCards::checkPassword("M1", typed), matches);
}

void tst_MemberCards::passwordOfAMissingMember()
{
    TestSupport::ProgramDir dir;
    fixture();
    // A missing member can get no password, and no entry matches it, not even the empty one that
    // matches an existing member without a password.
    QVERIFY(!MemberCards::setPassword("NOPE", "x"));
    QVERIFY(!MemberCards::checkPassword("NOPE", ""));
    // An empty new password leaves the card without one.
    QVERIFY(MemberCards::setPassword("M1", "x"));
    // Setting an empty password clears the stored one, so pw reads empty and the empty entry
    // matches again.
    QVERIFY(MemberCards::setPassword("M1", ""));
    QCOMPARE(queryValue("SELECT pw FROM Member WHERE MemberCode = 'M1'"), QString());
    QVERIFY(MemberCards::checkPassword("M1", ""));
}

void tst_MemberCards::topUpFailingAtEachWriteLeavesNothing()
{
    TestSupport::ProgramDir dir;
    fixture();
    MemberCards::TopUp t;
    t.code = "M1";
    t.credited = m("50");
    t.received = m("50");
    t.time = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    // Runs the top-up with a write fault injected at each write to Member and chongzhi in turn.
    // Any problem reported means a fault left a partial change.
    const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"Member", "chongzhi"},
                                                                        [&] { (void)MemberCards::addTopUp(t); });
    QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
    // The sweep met exactly two writes.
    QCOMPARE(sweep.faults, 2);
    // After the sweep the balance shows exactly one top-up of 50: 100 + 50 = 150.
    QCOMPARE(card("M1").balance, QStringLiteral("150"));
}

void tst_MemberCards::topUpsFollowARenameAndGoWithADelete()
{
    TestSupport::ProgramDir dir;
    // No fixture here: only chongzhi rows are needed, two of them for one code spelled in two
    // cases.
    insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "OLD"}});
    insertRow("chongzhi", {{"chongzhiid", "T2"}, {"MemberCode", "old"}});
    insertRow("chongzhi", {{"chongzhiid", "T3"}, {"MemberCode", "OTHER"}});
    // Lists the rows as "id|code" in id order, so each check compares the whole table.
    const auto codes = [] {
        RecordSet rs = query("SELECT chongzhiid, MemberCode FROM chongzhi ORDER BY chongzhiid");
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(0) + "|" + rs.text(1);
        return out;
    };
    MemberCards::renameTopUps("OLD", "NEW"); // codes compare without case, as the member's own
    // Both spellings of OLD are renamed to NEW, and OTHER is untouched.
    QCOMPARE(codes(), QStringList({"T1|NEW", "T2|NEW", "T3|OTHER"}));
    // Deleting by "new" removes both NEW rows, again ignoring case.
    MemberCards::deleteTopUps("new");
    QCOMPARE(codes(), QStringList({"T3|OTHER"}));
}

QEL_TEST_MAIN(tst_MemberCards)
#include "tst_membercards.moc"
