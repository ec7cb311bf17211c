#pragma once

// The bill the checkout tests settle: the window, its data layer and the
// member card payment start from the same rows.

#include "DbAccess.h"
#include "MemberCards.h"
#include "RowBuilders.h"

#include <QDateTime>
#include <QTest>

namespace TestSupport {

// Room R1 (101) in use with bill E1, opened at `opened` on a buy-out plan
// "P1" of 46 for the whole day: room charge 46, goods 2 beers at 12 (cost
// 4.5 each) + a fruit plate at 30 of a type members pay in full (cost 10),
// and a deleted fruit plate line: due 100, goods cost 19. Room R9 (109) is
// idle.
// Members: M1 张三 gold (0.8, a point per 10, password "123", 100 on the
// card), M2 李四 stopped, M3 王五 of a deleted level, M4 赵六 of a level
// with the factor 0.9175 and an empty card.
// Bill P (room R9) was put on account by 张三: goods 10, room charge 80, 90.
inline void fillCheckout(const QDateTime &opened)
{
    using DbAccess::insertRow;
    newPricePlan("P1")
        .name("买断")
        .buyOut()
        .slot(1, 0, 24, 0)
        .slotBuyOut(1, 24, 46)
        .unit(60)
        .set("AfterTime", 0)
        .make();
    newRoomType("A1").name("小包").plan("P1").make();
    newRoom("R1").code("101").type("A1").inUse("E1").make();
    newRoom("R9").code("109").type("A1").make();
    newGoodsType("T1").noMemberPrice(false).make();
    newGoodsType("T2").noMemberPrice().make();
    newGoods("W1").name("啤酒").type("T1").price(12).cost(4.5).make();
    newGoods("W2").name("果盘").type("T2").price(30).cost(10).make();
    newBill("E1").room("R1").openedAt(opened).plan("P1", 0).guests(3).marker("A-7").make();
    newBillLine("E1", "W1", "D1").goods(2, 12).income(15).at(opened).make();
    newBillLine("E1", "W2", "D2").goods(1, 30).income(20).at(opened).make();
    newBillLine("E1", "W2", "D3").goods(1, 30).deleted().at(opened).make();
    insertRow("MemberSetup", {{"SetupID", "GOLD"}, {"SetupName", "金卡"}, {"discount", 0.8}, {"StepValue", 10}});
    insertRow("Member",
              {{"MemberCode", "M1"},
               {"MemberName", "张三"},
               {"SetupID", "GOLD"},
               {"chongzhi", 100},
               {"MemberValue", 0},
               {"sumValue", 0}});
    insertRow("Member",
              {{"MemberCode", "M2"}, {"MemberName", "李四"}, {"SetupID", "GOLD"}, {"State", 1}, {"chongzhi", 100}});
    insertRow("Member", {{"MemberCode", "M3"}, {"MemberName", "王五"}, {"SetupID", "GONE"}, {"chongzhi", 10}});
    insertRow("MemberSetup", {{"SetupID", "ODD"}, {"SetupName", "银卡"}, {"discount", 0.9175}, {"StepValue", 10}});
    insertRow("Member", {{"MemberCode", "M4"}, {"MemberName", "赵六"}, {"SetupID", "ODD"}, {"chongzhi", 0}});
    QVERIFY(MemberCards::setPassword("M1", "123"));
    newBill("P")
        .room("R9")
        .openedAt(QDateTime(QDate(2024, 4, 1), QTime(20, 0)))
        .closedAt(QDateTime(QDate(2024, 4, 1), QTime(23, 0)))
        .settlement(2)
        .signer("张三")
        .plan("P1", 0)
        .due(90)
        .goodsMoney(90)
        .roomMoney(80)
        .make();
    newBillLine("P", "W1", "PD1").goods(1, 10).income(5).make();
}

} // namespace TestSupport
