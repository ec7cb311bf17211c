#pragma once

#include "Quantity.h"

#include <QString>

// The one writer of goods' stock on hand (Ware.nownum) and unit cost
// (Ware.ProcurePrice). Every change of stock is a relative update on the
// goods key, so two stations selling at once both count. The operations join
// the caller's transaction. Database errors raise DbError.
namespace StockCost {

// Whether sales change stock (the stock-keeping setting).
bool IsKeepingStock();

// A sale of num units (a return when num is negative) lowers the stock by num;
// nothing happens with stock keeping off. True when a goods row changed.
bool Sale(const QString &wareID, Quantity num);
// Takes back a sale of num units: the stock rises by num; nothing happens
// with stock keeping off.
bool Return(const QString &wareID, Quantity num);

} // namespace StockCost
