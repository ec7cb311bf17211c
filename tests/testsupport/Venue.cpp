/*
 * Fills the test database with the venue described in Venue.h, and signs an operator in. fillVenue
 * runs the fill steps in one transaction, in this order: price plans and room types, then waiters,
 * rooms and the reservation, then goods, operators and their rights, members, and last the bills
 * with their lines. Dates are counted from the given now, so a test that passes a fixed now gets
 * the same times every run.
 */
#include "Venue.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "Password.h"
#include "Puissance.h"
#include "RowBuilders.h"

namespace TestSupport {

namespace {

using DbAccess::ExecuteSQL;
using DbAccess::insertRow;

// Hashing at full strength costs a login's time; a test needs only the form.
QString quickHash(const QString &plain)
{
    return Password::makeHash(plain, 1000);
}

// P1 has slots covering the whole day, 0 to 24. P2's slots cover only 8 to 24, and each of its
// slots also carries a buy-out.
void pricePlans()
{
    newPricePlan("P1")
        .name("标准计费")
        .byTime()
        .slot(1, 0, 8, 30)
        .slot(2, 8, 18, 60)
        .slot(3, 18, 22, 90)
        .slot(4, 22, 24, 120)
        .unit(60)
        .wholeUnitsAfter(5)
        .freeMinutes(10)
        .make();
    newPricePlan("P2")
        .name("包断计费")
        .buyOut()
        .slot(1, 8, 18, 60)
        .slotBuyOut(1, 3, 200)
        .slot(2, 18, 24, 100)
        .slotBuyOut(2, 3, 380)
        .unit(60)
        .wholeUnitsAfter(5)
        .freeMinutes(10)
        .make();
    // A room's plan comes through its type: A1 rooms use P1, A2 rooms use P2.
    newRoomType("A1").name("小包").plan("P1").make();
    newRoomType("A2").name("大包").plan("P2").make();
}

void rooms(const QDateTime &now)
{
    // State 0 is an active waiter and 1 one who has left, so only M1 counts as working.
    insertRow(QStringLiteral("Employee"),
              {{"EmployeeID", "M1"}, {"Employeecode", "01"}, {"EmployeeName", "张三"}, {"State", 0}});
    insertRow(QStringLiteral("Employee"),
              {{"EmployeeID", "M2"}, {"Employeecode", "02"}, {"EmployeeName", "李四"}, {"State", 1}});
    // Each room is given one state by its builder call. R5's lock ends an hour after now, so it is
    // still locked at fillVenue's now.
    newRoom("R1").code("101").type("A1").description("").make();
    newRoom("R2").code("102").type("A1").inUse("E1").description("").make();
    newRoom("R3").code("103").type("A1").stopped().description("").make();
    newRoom("R4").code("201").type("A2").held("V1").description("").make();
    newRoom("R5").code("202").type("A2").lockedUntil(now.addSecs(3600)).description("").make();
    newRoom("R6").code("203").type("A2").waiter("M1").description("").make();
    // The reservation's times are relative to now: booked a day before, starting 30 minutes after,
    // ending 3 hours after. The reservation is written as text through toDbText.
    insertRow(QStringLiteral("Reservation"),
              {{"ReservationID", "V1"},
               {"ReservationTime", toDbText(now.addDays(-1))},
               {"CustomerName", "周先生"},
               {"CustomerPhone", "13800000000"},
               {"CustomerNum", 6},
               {"startTime", toDbText(now.addSecs(1800))},
               {"endtime", toDbText(now.addSecs(3 * 3600))},
               {"HouseAssortID", "A2"},
               {"HouseID", "R4"},
               {"operatorname", "收银员"},
               {"Description", "生日"},
               {"state", 0}});
}

void goods()
{
    newGoodsType("T1").name("酒水").discounted().station(1).make();
    newGoodsType("T2").name("小吃").noMemberPrice().make();
    struct Ware
    {
        const char *id, *code, *name, *mnemonic, *unit, *type;
        int price, cost, stock;
    };
    // W3 has 0 in stock and belongs to T2, the type without member price.
    const Ware list[] = {
        {"W1", "001", "啤酒", "pj", "瓶", "T1", 10, 4, 24},
        {"W2", "002", "可乐", "kl", "罐", "T1", 5, 2, 48},
        {"W3", "003", "果盘", "gp", "盘", "T2", 38, 15, 0},
    };
    for (const Ware &w : list)
        newGoods(w.id)
            .code(w.code)
            .name(w.name)
            .mnemonic(w.mnemonic)
            .unit(w.unit)
            .type(w.type)
            .price(w.price)
            .cost(w.cost)
            .stock(w.stock)
            .make();
}

void operators()
{
    // OP1's password is hashed. OP2's password is empty, and its discount and Closetimeset are 0.
    insertRow(QStringLiteral("Operator"),
              {{"OperatorID", "OP1"},
               {"operatorname", "收银员"},
               {"LoginName", "cashier"},
               {"pw", quickHash(QStringLiteral("123"))},
               {"discount", 0.9},
               {"Closetimeset", 30},
               {"State", 0}});
    insertRow(QStringLiteral("Operator"),
              {{"OperatorID", "OP2"},
               {"operatorname", "实习生"},
               {"LoginName", "trainee"},
               {"pw", ""},
               {"discount", 0},
               {"Closetimeset", 0},
               {"State", 0}});
    // This copies from the rights already in SysPuissance. OP1 gets isHave 1 for every ID starting
    // with D, plus F001.
    ExecuteSQL(QStringLiteral("INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave) "
                              "SELECT 'OP1', SysPuissanceID, 1 FROM SysPuissance "
                              "WHERE SysPuissanceID LIKE 'D%' OR SysPuissanceID = 'F001'"));
    // OP2 gets a row for every right, each with isHave 0, so it has rows but holds no right.
    ExecuteSQL(QStringLiteral("INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave) "
                              "SELECT 'OP2', SysPuissanceID, 0 FROM SysPuissance"));
}

void members(const QDateTime &now)
{
    insertRow(QStringLiteral("MemberSetup"),
              {{"SetupID", "L1"}, {"SetupName", "普卡"}, {"discount", 0.95}, {"InitValue", 0}, {"StepValue", 10}});
    insertRow(QStringLiteral("MemberSetup"),
              {{"SetupID", "L2"}, {"SetupName", "金卡"}, {"discount", 0.88}, {"InitValue", 1000}, {"StepValue", 5}});
    struct Member
    {
        const char *code, *name, *level;
        int state, stored, points;
        QString pw;
    };
    // Only C002 has a hashed password; the others store an empty QString.
    const Member list[] = {
        {"C001", "王五", "L1", 0, 500, 120, QString()},
        {"C002", "赵六", "L2", 0, 0, 0, quickHash(QStringLiteral("888"))},
        {"C003", "孙七", "L1", 1, 0, 0, QString()},
    };
    for (const Member &m : list)
        insertRow(QStringLiteral("Member"),
                  {{"MemberCode", m.code},
                   {"MemberName", m.name},
                   {"SetupID", m.level},
                   {"State", m.state},
                   {"chongzhi", m.stored},
                   {"MemberValue", m.points},
                   {"sumValue", 0},
                   {"pw", m.pw},
                   {"AddDate", toDbText(now.addDays(-30))}});
    // Recharge Z1 of 500 matches C001's 500 stored.
    insertRow(QStringLiteral("chongzhi"),
              {{"chongzhiid", "Z1"},
               {"MemberCode", "C001"},
               {"thismemoney", 500},
               {"factpay", 500},
               {"operatorname", "收银员"},
               {"OperatorTime", toDbText(now.addDays(-10))}});
}

// List price equals price, and every line is by 收银员, the same operator name as the bills.
BillLineBuilder line(const char *id, const char *bill, const char *ware, double num, int price, const QDateTime &at,
                     const char *room)
{
    return newBillLine(bill, ware, id).goods(num, price).listPrice(price).operatorName("收银员").at(at).room(room);
}

void bills(const QDateTime &now)
{
    // E1's lines are at opened plus 600, 1200 and 1300 seconds. D3 is deleted, so the live goods
    // are 2×10 + 1×5 = 25.
    const QDateTime opened = now.addSecs(-2 * 3600);
    newBill("E1")
        .room("R2")
        .openedAt(opened)
        .openOperator("收银员")
        .guests(4)
        .waiter("张三", "M1")
        .plan("P1", 1)
        .make();
    line("D1", "E1", "W1", 2, 10, opened.addSecs(600), "102").make();
    line("D2", "E1", "W2", 1, 5, opened.addSecs(1200), "102").make();
    line("D3", "E1", "W2", 1, 5, opened.addSecs(1300), "102").deleted().make();

    const QDateTime yesterday = now.addDays(-1);
    // The bill's total is room plus goods. With voucher 0 the total is paid in cash, for example
    // E2: 120 + 20 = 140 paid and 140 cash. Otherwise paid and cash are 0 and the voucher goes to
    // settlement, as with E3: 200 + 60 = 260 unpaid, voucher 2. Both bills are opened three hours
    // before yesterday's now and closed at it.
    const auto closed = [&](const char *id, const char *room, int voucher, int roomMoney, int goodsMoney,
                            const char *signer) {
        const int total = roomMoney + goodsMoney;
        const bool paid = voucher == 0;
        newBill(id)
            .room(room)
            .openedAt(yesterday.addSecs(-3 * 3600))
            .openOperator("收银员")
            .guests(2)
            .plan("P1", 1)
            .closedAt(yesterday, "收银员")
            .signer(QString::fromUtf8(signer))
            .roomMoney(roomMoney)
            .goodsMoney(goodsMoney)
            .due(total)
            .unpaid(0)
            .free(0)
            .paid(paid ? total : 0)
            .cash(paid ? total : 0)
            .settlement(voucher)
            .income(0)
            .set("chongzhipay", 0)
            .make();
    };
    closed("E2", "R1", 0, 120, 20, "");
    // The goods lines match the bills' goods money: 2×10 = 20 for E2 and 6×10 = 60 for E3.
    line("D4", "E2", "W1", 2, 10, yesterday.addSecs(-3600), "101").make();
    closed("E3", "R6", 2, 200, 60, "周先生");
    line("D5", "E3", "W1", 6, 10, yesterday.addSecs(-3600), "203").make();

    // Every money field is 38, the price of the one W3 line OD1.
    insertRow(QStringLiteral("Outsale"),
              {{"ExpenseID", "O1"},
               {"OpenTime", toDbText(yesterday)},
               {"CloseTime", toDbText(yesterday)},
               {"openOperator", "收银员"},
               {"CloseOperator", "收银员"},
               {"State", 1},
               {"VoucherState", 0},
               {"ExpenseMoney", 38},
               {"oughtMoney", 38},
               {"NoMoney", 0},
               {"factpay", 38},
               {"CashPay", 38},
               {"Income", 0}});
    // A counter sale has no room, so the room is empty.
    line("OD1", "O1", "W3", 1, 38, yesterday, "").counterSale().make();
}

} // namespace

void signIn(const QString &loginName)
{
    // qFatal stops the whole test run when the login is missing, instead of signing no one in.
    Puissance::OperatorRecord op;
    if (!Puissance::findOperator(loginName, &op))
        qFatal("no operator %s in the test database", qPrintable(loginName));
    Puissance::setOperatorState(op);
}

Venue fillVenue(const QDateTime &now)
{
    Venue venue;
    venue.now = now;
    // All the inserts are committed together, only after every step has returned.
    DbConnection::Transaction transaction;
    pricePlans();
    rooms(now);
    goods();
    operators();
    members(now);
    bills(now);
    transaction.commit();
    return venue;
}

} // namespace TestSupport
