#include "Venue.h"

#include "DbAccess.h"
#include "Password.h"
#include "Puissance.h"

namespace TestSupport {

namespace {

using DbAccess::ExecuteSQL;
using DbAccess::InsertRow;

// Hashing at full strength costs a login's time; a test needs only the form.
QString quickHash(const QString &plain)
{
    return Password::MakeHash(plain, 1000);
}

void pricePlans()
{
    InsertRow(QStringLiteral("PayLevel"),
              {{"PayLevelID", "P1"},
               {"PayLevelName", "标准计费"},
               {"payType", 1},
               {"start1", 0},
               {"end1", 8},
               {"Price1", 30},
               {"start2", 8},
               {"end2", 18},
               {"Price2", 60},
               {"start3", 18},
               {"end3", 22},
               {"Price3", 90},
               {"start4", 22},
               {"end4", 24},
               {"Price4", 120},
               {"Unit", 60},
               {"NotOne", 1},
               {"PrivilegeTime", 10},
               {"AfterTime", 5}});
    InsertRow(QStringLiteral("PayLevel"),
              {{"PayLevelID", "P2"},
               {"PayLevelName", "包断计费"},
               {"payType", 0},
               {"start1", 8},
               {"end1", 18},
               {"Price1", 60},
               {"Pricea1", 3},
               {"MinMoneyA1", 200},
               {"start2", 18},
               {"end2", 24},
               {"Price2", 100},
               {"Pricea2", 3},
               {"MinMoneyA2", 380},
               {"Unit", 60},
               {"NotOne", 1},
               {"PrivilegeTime", 10},
               {"AfterTime", 5}});
    InsertRow(QStringLiteral("TheAssort"), {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
    InsertRow(QStringLiteral("TheAssort"), {{"AssortID", "A2"}, {"AssortName", "大包"}, {"PayLevelID", "P2"}});
}

void rooms(const QDateTime &now)
{
    InsertRow(QStringLiteral("Employee"),
              {{"EmployeeID", "M1"}, {"Employeecode", "01"}, {"EmployeeName", "张三"}, {"State", 0}});
    InsertRow(QStringLiteral("Employee"),
              {{"EmployeeID", "M2"}, {"Employeecode", "02"}, {"EmployeeName", "李四"}, {"State", 1}});
    struct Room
    {
        const char *id, *code, *type;
        int state;
        const char *expense;
        QString lockedUntil;
        const char *waiter;
    };
    const Room list[] = {
        {"R1", "101", "A1", 0, "", QString(), ""},
        {"R2", "102", "A1", 1, "E1", QString(), ""},
        {"R3", "103", "A1", 2, "", QString(), ""},
        {"R4", "201", "A2", 3, "V1", QString(), ""},
        {"R5", "202", "A2", 4, "", now.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")), ""},
        {"R6", "203", "A2", 0, "", QString(), "M1"},
    };
    for (const Room &r : list)
        InsertRow(QStringLiteral("The"),
                  {{"theid", r.id},
                   {"theCode", r.code},
                   {"AssortID", r.type},
                   {"State", r.state},
                   {"ExpenseID", QString::fromLatin1(r.expense)},
                   {"Other1", r.lockedUntil},
                   {"employeeID", QString::fromLatin1(r.waiter)},
                   {"theDesc", ""}});
    InsertRow(QStringLiteral("Reservation"),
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
    InsertRow(QStringLiteral("WareType"),
              {{"WareTypeID", "T1"}, {"wareTypeName", "酒水"}, {"isDoDiscount", 1}, {"isHC", 1}});
    InsertRow(QStringLiteral("WareType"), {{"WareTypeID", "T2"}, {"wareTypeName", "小吃"}, {"isNomember", 1}});
    struct Ware
    {
        const char *id, *code, *name, *mnemonic, *unit, *type;
        int price, cost, stock;
    };
    const Ware list[] = {
        {"W1", "001", "啤酒", "pj", "瓶", "T1", 10, 4, 24},
        {"W2", "002", "可乐", "kl", "罐", "T1", 5, 2, 48},
        {"W3", "003", "果盘", "gp", "盘", "T2", 38, 15, 0},
    };
    for (const Ware &w : list)
        InsertRow(QStringLiteral("Ware"),
                  {{"WareID", w.id},
                   {"WareCode", w.code},
                   {"WareName", w.name},
                   {"Mnemonics", w.mnemonic},
                   {"wareUnit", w.unit},
                   {"WareTypeID", w.type},
                   {"Price", w.price},
                   {"ProcurePrice", w.cost},
                   {"nownum", w.stock},
                   {"minnum", 0},
                   {"tiCheng", 0}});
}

void operators()
{
    InsertRow(QStringLiteral("Operator"),
              {{"OperatorID", "OP1"},
               {"operatorname", "收银员"},
               {"LoginName", "cashier"},
               {"pw", quickHash(QStringLiteral("123"))},
               {"discount", 0.9},
               {"Closetimeset", 30},
               {"State", 0}});
    InsertRow(QStringLiteral("Operator"),
              {{"OperatorID", "OP2"},
               {"operatorname", "实习生"},
               {"LoginName", "trainee"},
               {"pw", ""},
               {"discount", 0},
               {"Closetimeset", 0},
               {"State", 0}});
    ExecuteSQL(QStringLiteral("INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave) "
                              "SELECT 'OP1', SysPuissanceID, 1 FROM SysPuissance "
                              "WHERE SysPuissanceID LIKE 'D%' OR SysPuissanceID = 'F001'"));
    ExecuteSQL(QStringLiteral("INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave) "
                              "SELECT 'OP2', SysPuissanceID, 0 FROM SysPuissance"));
}

void members(const QDateTime &now)
{
    InsertRow(QStringLiteral("MemberSetup"),
              {{"SetupID", "L1"}, {"SetupName", "普卡"}, {"discount", 0.95}, {"InitValue", 0}, {"StepValue", 10}});
    InsertRow(QStringLiteral("MemberSetup"),
              {{"SetupID", "L2"}, {"SetupName", "金卡"}, {"discount", 0.88}, {"InitValue", 1000}, {"StepValue", 5}});
    struct Member
    {
        const char *code, *name, *level;
        int state, stored, points;
        QString pw;
    };
    const Member list[] = {
        {"C001", "王五", "L1", 0, 500, 120, QString()},
        {"C002", "赵六", "L2", 0, 0, 0, quickHash(QStringLiteral("888"))},
        {"C003", "孙七", "L1", 1, 0, 0, QString()},
    };
    for (const Member &m : list)
        InsertRow(QStringLiteral("Member"),
                  {{"MemberCode", m.code},
                   {"MemberName", m.name},
                   {"SetupID", m.level},
                   {"State", m.state},
                   {"chongzhi", m.stored},
                   {"MemberValue", m.points},
                   {"sumValue", 0},
                   {"pw", m.pw},
                   {"AddDate", toDbText(now.addDays(-30))}});
    InsertRow(QStringLiteral("chongzhi"),
              {{"chongzhiid", "Z1"},
               {"MemberCode", "C001"},
               {"thismemoney", 500},
               {"factpay", 500},
               {"operatorname", "收银员"},
               {"OperatorTime", toDbText(now.addDays(-10))}});
}

void line(const char *table, const char *id, const char *bill, const char *ware, double num, int price,
          const QDateTime &at, const char *room, int isDel = 0)
{
    const double money = num * price;
    InsertRow(QLatin1String(table),
              {{"DetailID", id},
               {"ExpenseID", bill},
               {"wareID", ware},
               {"num", num},
               {"Price", price},
               {"thePrice", price},
               {"ExpenseMoney", money},
               {"oughtMoney", money},
               {"isFree", 0},
               {"operatorname", "收银员"},
               {"ExpenseTime", toDbText(at)},
               {"theCode", room},
               {"thisCode", id},
               {"isDel", isDel}});
}

void bills(const QDateTime &now)
{
    const QDateTime opened = now.addSecs(-2 * 3600);
    InsertRow(QStringLiteral("Expense"),
              {{"ExpenseID", "E1"},
               {"theid", "R2"},
               {"OpenTime", toDbText(opened)},
               {"State", 1},
               {"openOperator", "收银员"},
               {"CustomerNum", 4},
               {"StartMoney", 0},
               {"IsUseMinMoney", 0},
               {"employeename", "张三"},
               {"employeeID", "M1"},
               {"PayLevelID", "P1"},
               {"payLevelType", 1},
               {"oldMoney", 0}});
    line("ExpenseDetail", "D1", "E1", "W1", 2, 10, opened.addSecs(600), "102");
    line("ExpenseDetail", "D2", "E1", "W2", 1, 5, opened.addSecs(1200), "102");
    line("ExpenseDetail", "D3", "E1", "W2", 1, 5, opened.addSecs(1300), "102", 1);

    const QDateTime yesterday = now.addDays(-1);
    const auto closed = [&](const char *id, const char *room, int voucher, int roomMoney, int goodsMoney,
                            const char *signer) {
        const int total = roomMoney + goodsMoney;
        const bool paid = voucher == 0;
        InsertRow(QStringLiteral("Expense"),
                  {{"ExpenseID", id},
                   {"theid", room},
                   {"OpenTime", toDbText(yesterday.addSecs(-3 * 3600))},
                   {"State", 0},
                   {"openOperator", "收银员"},
                   {"CustomerNum", 2},
                   {"PayLevelID", "P1"},
                   {"payLevelType", 1},
                   {"oldMoney", 0},
                   {"CloseTime", toDbText(yesterday)},
                   {"CloseOperator", "收银员"},
                   {"jzr", QString::fromUtf8(signer)},
                   {"theMoney", roomMoney},
                   {"ExpenseMoney", goodsMoney},
                   {"oughtMoney", total},
                   {"NoMoney", 0},
                   {"freepay", 0},
                   {"factpay", paid ? total : 0},
                   {"CashPay", paid ? total : 0},
                   {"VoucherState", voucher},
                   {"Income", 0},
                   {"chongzhipay", 0}});
    };
    closed("E2", "R1", 0, 120, 20, "");
    line("ExpenseDetail", "D4", "E2", "W1", 2, 10, yesterday.addSecs(-3600), "101");
    closed("E3", "R6", 2, 200, 60, "周先生");
    line("ExpenseDetail", "D5", "E3", "W1", 6, 10, yesterday.addSecs(-3600), "203");

    InsertRow(QStringLiteral("Outsale"),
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
    line("OutsaleDetail", "OD1", "O1", "W3", 1, 38, yesterday, "");
}

} // namespace

void signIn(const QString &loginName)
{
    Puissance::OperatorRecord op;
    if (!Puissance::FindOperator(loginName, &op))
        qFatal("no operator %s in the test database", qPrintable(loginName));
    Puissance::SetOperatorState(op);
}

Venue fillVenue(const QDateTime &now)
{
    Venue venue;
    venue.now = now;
    DbAccess::Transaction transaction;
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
