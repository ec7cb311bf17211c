#pragma once

// A small venue's business of 15 December 2026, with figures worked out by
// hand, shared by the tests of the report windows.
//
// Bills (Expense), all but E5 closed:
//   E1 A01 closed 12-15 12:30:00 by 李收银, paid, 1.5 guests, admission 20,
//      room 37.5, due 137.5, received 130 (cash 100, card 20, coupon 10), profit 100
//   E2 B02 closed 12-15 15:00:20 by 李收银, free, 2 guests, admission 12.5,
//      room 37.5, due 80, received 0, profit -30
//   E3 A01 closed 12-15 18:00:00 by 王经理, on account, 3 guests, room 50,
//      due 200.25, received 0, profit 80.25
//   E4 B02 closed 12-14 22:00:00 by 李收银, paid, due 66, received 66 (cash 66), profit 30
//   E5 A01 open since 12-15 19:30, no close
//   E6 B02 closed 12-16 00:00:00 by 李收银, paid, due 99, received 99, profit 9
// Lines of E1: 2 啤酒 at 10:05 (20), a deleted 果盘 at 10:10 (30), a gift 啤酒 at 10:20 (0).
// Counter sales (Outsale):
//   S1 12-15 11:00 by 李收银, paid, due 45.5, received 45 (cash 45), profit 20, 2 啤酒 + 1 瓜子
//   S2 12-15 19:00 by 李收银, on account, due 10, received 10, profit 4
//   S3 12-14 09:00 by 王经理, paid, due 8, received 8

#include "Clock.h"
#include "DbAccess.h"
#include "ListExport.h"
#include "PeriodFrame.h"
#include "RowBuilders.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace ReportFixture {

inline const QDate Day(2026, 12, 15);
inline const QDateTime Now(Day, QTime(20, 0));

// A report test's stage: a fresh program folder, the period windows' clock
// stopped at now, and the files a window would open (its exports) recorded
// in opened instead of shown.
class PeriodStage
{
public:
    explicit PeriodStage(const QDateTime &now = Now)
    {
        Clock::set(now);
        ListExport::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    ~PeriodStage()
    {
        ListExport::setFileOpener({});
        Clock::reset();
    }
    PeriodStage(const PeriodStage &) = delete;
    PeriodStage &operator=(const PeriodStage &) = delete;

    const TestSupport::ProgramDir dir;
    QStringList opened;
};

inline QDateTime at(int day, int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(h, m, s));
}

inline void insert(const QString &table, const QVariantMap &row)
{
    DbAccess::insertRow(table, row);
}

inline void closedBill(const QString &id, const QString &theID, const QDateTime &open, const QDateTime &close,
                       const QString &cashier, int state, const QVariantMap &money)
{
    auto row = TestSupport::newBill(id)
                   .room(theID)
                   .openedAt(open)
                   .closedAt(close, cashier)
                   .settlement(state)
                   .openOperator(QStringLiteral("张三"))
                   .waiter(QStringLiteral("小王"));
    for (auto it = money.begin(); it != money.end(); ++it)
        row.set(it.key(), it.value());
    row.make();
}

inline void sale(const QString &id, const QDateTime &time, const QString &cashier, int state, double ought, double fact,
                 double cash, double income)
{
    insert(QStringLiteral("Outsale"),
           {{"ExpenseID", id},
            {"OpenTime", toDbText(time)},
            {"CloseTime", toDbText(time)},
            {"openOperator", cashier},
            {"CloseOperator", cashier},
            {"State", 0},
            {"VoucherState", state},
            {"ExpenseMoney", ought},
            {"oughtMoney", ought},
            {"factpay", fact},
            {"CashPay", cash},
            {"Income", income},
            {"Description", QStringLiteral("外卖") + id}});
}

inline void line(bool counter, const QString &detailID, const QString &expenseID, const QString &wareID, double num,
                 double price, double ought, const QDateTime &time, int isDel = 0, const QString &employee = QString(),
                 double commission = 0)
{
    auto row = TestSupport::newBillLine(expenseID, wareID, detailID)
                   .goods(num, price)
                   .due(ought)
                   .set("isFree", ought == 0 && price != 0 ? 1 : 0)
                   .operatorName(QStringLiteral("李收银"))
                   .at(time)
                   .set("isDel", isDel);
    if (counter)
        row.counterSale();
    else
        row.steward(employee, commission);
    row.make();
}

inline void fill()
{
    using TestSupport::newGoods;
    using TestSupport::newGoodsType;
    using TestSupport::newRoom;
    newRoom("R1").code("A01").make();
    newRoom("R2").code("B02").make();
    newGoodsType("T1").name("酒水").make();
    newGoodsType("T2").name("小吃").make();
    newGoods("W1").name("啤酒").type("T1").price(10).make();
    newGoods("W2").name("果盘").type("T2").price(30).make();
    newGoods("W3").name("瓜子").type("T2").price(5).make();

    closedBill("E1", "R1", at(15, 10), at(15, 12, 30), QStringLiteral("李收银"), 0,
               {{"CustomerNum", 1.5},
                {"StartMoney", 20},
                {"theMoney", 37.5},
                {"ExpenseMoney", 137.5},
                {"oughtMoney", 137.5},
                {"factpay", 130},
                {"CashPay", 100},
                {"chongzhipay", 20},
                {"freepay", 10},
                {"Income", 100},
                {"markerCode", "M001"},
                {"Description", "生日"},
                {"CloseDesc", "老客"}});
    closedBill("E2", "R2", at(15, 13), at(15, 15, 0, 20), QStringLiteral("李收银"), 1,
               {{"CustomerNum", 2},
                {"StartMoney", 12.5},
                {"theMoney", 37.5},
                {"ExpenseMoney", 80},
                {"oughtMoney", 80},
                {"factpay", 0},
                {"CashPay", 0},
                {"chongzhipay", 0},
                {"freepay", 0},
                {"Income", -30}});
    closedBill("E3", "R1", at(15, 16), at(15, 18), QStringLiteral("王经理"), 2,
               {{"CustomerNum", 3},
                {"StartMoney", 0},
                {"theMoney", 50},
                {"ExpenseMoney", 200.25},
                {"oughtMoney", 200.25},
                {"factpay", 0},
                {"CashPay", 0},
                {"Income", 80.25}});
    closedBill("E4", "R2", at(14, 20), at(14, 22), QStringLiteral("李收银"), 0,
               {{"CustomerNum", 4},
                {"ExpenseMoney", 66},
                {"oughtMoney", 66},
                {"factpay", 66},
                {"CashPay", 66},
                {"Income", 30}});
    TestSupport::newBill("E5").room("R1").openedAt(at(15, 19, 30)).make();
    closedBill("E6", "R2", at(15, 22), at(16, 0), QStringLiteral("李收银"), 0,
               {{"CustomerNum", 1},
                {"ExpenseMoney", 99},
                {"oughtMoney", 99},
                {"factpay", 99},
                {"CashPay", 99},
                {"Income", 9}});

    line(false, "D1", "E1", "W1", 2, 10, 20, at(15, 10, 5), 0, QStringLiteral("小王"), 2);
    line(false, "D2", "E1", "W2", 1, 30, 30, at(15, 10, 10), 1, QStringLiteral("小王"), 3);
    line(false, "D3", "E1", "W1", 1, 10, 0, at(15, 10, 20), 0, QStringLiteral("小李"), 0);

    sale("S1", at(15, 11), QStringLiteral("李收银"), 0, 45.5, 45, 45, 20);
    sale("S2", at(15, 19), QStringLiteral("李收银"), 2, 10, 10, 10, 4);
    sale("S3", at(14, 9), QStringLiteral("王经理"), 0, 8, 8, 8, 3);
    line(true, "O1", "S1", "W1", 2, 10, 20, at(15, 11));
    line(true, "O2", "S1", "W3", 1, 5, 5, at(15, 11));
}

} // namespace ReportFixture
