#pragma once

// The bill the checkout tests settle: the window, its data layer and the
// member card payment start from the same rows.

#include "DbAccess.h"
#include "MemberCards.h"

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
    using DbAccess::InsertRow;
    InsertRow("PayLevel",
              {{"PayLevelID", "P1"},
               {"PayLevelName", "买断"},
               {"payType", 0},
               {"start1", 0},
               {"end1", 24},
               {"Pricea1", 24},
               {"MinMoneyA1", 46},
               {"Unit", 60},
               {"AfterTime", 0}});
    InsertRow("TheAssort", {{"AssortID", "A1"}, {"AssortName", "小包"}, {"PayLevelID", "P1"}});
    InsertRow("The", {{"theid", "R1"}, {"theCode", "101"}, {"AssortID", "A1"}, {"State", 1}, {"ExpenseID", "E1"}});
    InsertRow("The", {{"theid", "R9"}, {"theCode", "109"}, {"AssortID", "A1"}, {"State", 0}, {"ExpenseID", ""}});
    InsertRow("WareType", {{"WareTypeID", "T1"}, {"isNomember", 0}});
    InsertRow("WareType", {{"WareTypeID", "T2"}, {"isNomember", 1}});
    InsertRow("Ware",
              {{"WareID", "W1"}, {"WareName", "啤酒"}, {"WareTypeID", "T1"}, {"Price", 12}, {"ProcurePrice", 4.5}});
    InsertRow("Ware",
              {{"WareID", "W2"}, {"WareName", "果盘"}, {"WareTypeID", "T2"}, {"Price", 30}, {"ProcurePrice", 10}});
    const QString openedText = toDbText(opened);
    InsertRow("Expense",
              {{"ExpenseID", "E1"},
               {"theid", "R1"},
               {"State", 1},
               {"OpenTime", openedText},
               {"PayLevelID", "P1"},
               {"payLevelType", 0},
               {"CustomerNum", 3},
               {"markerCode", "A-7"}});
    InsertRow("ExpenseDetail",
              {{"DetailID", "D1"},
               {"ExpenseID", "E1"},
               {"wareID", "W1"},
               {"num", 2},
               {"Price", 12},
               {"ExpenseMoney", 24},
               {"oughtMoney", 24},
               {"Income", 15},
               {"ExpenseTime", openedText}});
    InsertRow("ExpenseDetail",
              {{"DetailID", "D2"},
               {"ExpenseID", "E1"},
               {"wareID", "W2"},
               {"num", 1},
               {"Price", 30},
               {"ExpenseMoney", 30},
               {"oughtMoney", 30},
               {"Income", 20},
               {"ExpenseTime", openedText}});
    InsertRow("ExpenseDetail",
              {{"DetailID", "D3"},
               {"ExpenseID", "E1"},
               {"wareID", "W2"},
               {"num", 1},
               {"Price", 30},
               {"ExpenseMoney", 30},
               {"oughtMoney", 30},
               {"isDel", 1},
               {"ExpenseTime", openedText}});
    InsertRow("MemberSetup", {{"SetupID", "GOLD"}, {"SetupName", "金卡"}, {"discount", 0.8}, {"StepValue", 10}});
    InsertRow("Member",
              {{"MemberCode", "M1"},
               {"MemberName", "张三"},
               {"SetupID", "GOLD"},
               {"chongzhi", 100},
               {"MemberValue", 0},
               {"sumValue", 0}});
    InsertRow("Member",
              {{"MemberCode", "M2"}, {"MemberName", "李四"}, {"SetupID", "GOLD"}, {"State", 1}, {"chongzhi", 100}});
    InsertRow("Member", {{"MemberCode", "M3"}, {"MemberName", "王五"}, {"SetupID", "GONE"}, {"chongzhi", 10}});
    InsertRow("MemberSetup", {{"SetupID", "ODD"}, {"SetupName", "银卡"}, {"discount", 0.9175}, {"StepValue", 10}});
    InsertRow("Member", {{"MemberCode", "M4"}, {"MemberName", "赵六"}, {"SetupID", "ODD"}, {"chongzhi", 0}});
    QVERIFY(MemberCards::SetPassword("M1", "123"));
    InsertRow("Expense",
              {{"ExpenseID", "P"},
               {"theid", "R9"},
               {"State", 0},
               {"VoucherState", 2},
               {"jzr", "张三"},
               {"OpenTime", "2024-04-01 20:00:00"},
               {"CloseTime", "2024-04-01 23:00:00"},
               {"PayLevelID", "P1"},
               {"payLevelType", 0},
               {"oughtMoney", 90},
               {"ExpenseMoney", 90},
               {"theMoney", 80}});
    InsertRow("ExpenseDetail",
              {{"DetailID", "PD1"},
               {"ExpenseID", "P"},
               {"wareID", "W1"},
               {"num", 1},
               {"Price", 10},
               {"ExpenseMoney", 10},
               {"oughtMoney", 10},
               {"Income", 5}});
}

} // namespace TestSupport
