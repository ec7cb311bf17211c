#pragma once

#include "Money.h"

#include <QString>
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

// Rounds a total by the setting "PayMoneyFormat": first to two decimals
// (halves away from zero); then "1" drops the decimals (the next whole number
// down), "2" rounds to a whole number (halves away from zero), anything else
// keeps the two decimals.
Money byPayMoneyFormat(Money total, const QString &payMoneyFormat);
// The whole-number step alone: "1" the next whole number down, "2" halves
// away from zero; any other setting leaves the amount as it is.
Money wholeByPayMoneyFormat(Money amount, const QString &payMoneyFormat);
// The amount due of a bill: goods money plus room charge, by the setting.
Money amountDue(Money goodsMoney, Money roomCharge, const QString &payMoneyFormat);
// The room charge a closed bill stores: to the fen, so that with the goods
// money it adds up to the amount due before its whole-yuan step. The goods
// money on the fen takes the fen the total's own rounding (halves away from
// zero) gives; goods money finer than the fen leave the charge rounded alone.
// The running charge of an open bill keeps its digits.
Money billedRoomCharge(Money goodsMoney, Money roomCharge);
// Whether a bill with these figures can be checked out: its goods money, its
// room charge and its amount due each within what an amount box takes.
bool amountsFit(Money goodsMoney, Money roomCharge, const QString &payMoneyFormat);

} // namespace BillMoney
