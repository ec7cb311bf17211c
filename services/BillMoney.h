#pragma once

#include "Money.h"

#include <QVector>

// Money rules of a bill line and of a bill's goods: plain functions so the
// windows that write lines, the queries and the reports agree on them.
namespace BillMoney {

// Price times quantity, also on a gift line.
Money ExpenseMoney(Money price, double num);
// The amount due of a line: price times quantity, nothing on a gift line.
Money oughtMoney(Money price, double num, bool isFree);
// Profit of a line: (price less the cost price at entry) times quantity,
// gift lines included (a gift costs the venue its goods).
Money Income(Money price, Money procurePrice, double num);

// One stored line as the bill sums see it.
struct BillLine
{
    Money oughtMoney;
    Money income;
    int isDel = 0; // 1 marks a deleted line, which no sum counts
    bool hasCost = true; // false when the amount or Income is empty: no cost to add
    bool isFree = false; // a gift: nothing due, its goods still cost
    Money expenseMoney; // price times quantity, also on a gift
};

// Goods money of a bill: the sum of oughtMoney over lines not deleted.
Money goodsMoney(const QVector<BillLine> &lines);
// Goods cost of a bill: the sum of (oughtMoney - Income) over lines not
// deleted that have both, a gift line counted by (ExpenseMoney - Income), that
// is its quantity times its cost; rounded to two decimals with halves away
// from zero.
Money goodsCost(const QVector<BillLine> &lines);

} // namespace BillMoney
