#pragma once

#include <QDateTime>
#include <QString>

namespace TestSupport {

// A small hand-made venue every test may start from, with keys and names a
// test can name. Filled into the current connection's fresh database (the
// delivered rights and administrator in place) in one transaction.
//
// Price plans: "P1" 标准计费 by time in four day slots (0-8 30, 8-18 60,
//   18-22 90, 22-24 120 yuan an hour, unit 60 minutes), "P2" 包断计费 buy-out
//   (08-18: 3 hours for 200; 18-24: 3 hours for 380).
// Room types: "A1" 小包 (P1), "A2" 大包 (P2).
// Rooms, one per state: "R1" 101 idle, "R2" 102 in use (bill "E1"), "R3" 103
//   stopped, "R4" 201 held for reservation "V1", "R5" 202 locked until an
//   hour after now, "R6" 203 idle with waiter "M1".
// Reservation "V1": 周先生 13800000000, 6 guests, "生日", booked a day
//   before now, arriving half an hour after now, held until three hours
//   after, room type A2, room R4, taken by 收银员.
// Waiters: "M1" 张三 (active), "M2" 李四 (left: state 1).
// Goods types: "T1" 酒水 (discounted, kitchen station 1), "T2" 小吃 (not for
//   member discount). Goods: "W1" 啤酒 10 yuan, cost 4, 24 in stock; "W2"
//   可乐 5, cost 2, 48 in stock; "W3" 果盘 38, cost 15, 0 in stock (type T2).
// Operators: "OP1" 收银员 login "cashier" password "123" with the front-desk
//   rights D001-D010 and F001; "OP2" 实习生 login "trainee" without any right.
// Member levels: "L1" 普卡 (discount 0.95), "L2" 金卡 (discount 0.88).
// Members: "C001" 王五 (L1, 500 stored, 120 points), "C002" 赵六 (L2, 0
//   stored, password "888"), "C003" 孙七 (L1, stopped: state 1).
// Bills: "E1" open on room R2 since two hours before now (2 beers, 1 cola;
//   one deleted cola line), "E2" closed paid yesterday on R1 (room 120,
//   goods 20), "E3" closed on account yesterday on R6 for 260.
// Counter sales: "O1" closed yesterday (one 果盘).
struct Venue
{
    QDateTime now;
    QString openBill = QStringLiteral("E1");
    QString idleRoom = QStringLiteral("R1");
    QString busyRoom = QStringLiteral("R2");
    QString stoppedRoom = QStringLiteral("R3");
    QString heldRoom = QStringLiteral("R4");
    QString lockedRoom = QStringLiteral("R5");
    QString cashier = QStringLiteral("OP1");
    QString trainee = QStringLiteral("OP2");
};

Venue fillVenue(const QDateTime &now = QDateTime::currentDateTime());

// Makes the operator of this login the signed-in one ("cashier", "trainee",
// "admin").
void signIn(const QString &loginName);

} // namespace TestSupport
