#pragma once

#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <vector>

// The one writer of counter sales (table Outsale) and their lines (table
// OutsaleDetail). A sale is written once, whole, at check-out and never
// edited. The write joins the caller's transaction (or runs in one of its
// own); database errors raise DbError.
namespace CounterSales {

// The room code counter-sale lines carry.
inline const QString TheCode = QStringLiteral("外卖");

struct Line
{
    QString detailID;
    QString wareID;
    Quantity num; // negative for goods taken back
    Money price; // sale price per unit
    Money amount; // what is charged: price x num, 0 for a gift
    bool isFree = false;
    QString remark; // written trimmed, and only when not blank
};

struct Sale
{
    QString saleID;
    QDateTime time; // the header to the minute, the lines to the second
    QString description;
    QString operatorName;
    Money due; // ExpenseMoney and oughtMoney
    Money discount; // NoMoney
    Money settle; // factpay
    Money cashPay; // cash less change
    Money income;
    QVector<Line> lines;
};

// Writes the header, then each line in order with its list price and profit
// from the goods row (left unwritten when the row is gone), its kitchen
// stations when kitchen printing is on, and the goods' stock lowered by its
// quantity when stock keeping is on. A goods type that cannot be read saves
// its line without stations; the read goes to NotedFailures.
void write(const Sale &sale);

// The stored header row with all its columns (the receipt prints from it).
// Shows no box: a failed read goes to NotedFailures and raises the service's
// own DbError.
RecordSet saleRow(const QString &saleID);

} // namespace CounterSales
