#pragma once

#include "FieldList.h"
#include "Money.h"
#include "Quantity.h"

#include <QColor>
#include <QString>

class QComboBox;

// The window side of the bill-line lists and pick-list combos: fills them
// from the rows BillLines reads.
//
// The fillers show no box: a failed query raises DbError naming its
// procedure, for the window to show (ErrorTrap::runRead), after the list's
// columns are set or the combo emptied.
//
// The keyed combos ("image combos") are QComboBoxes whose items carry their
// record key behind "K" as item data (Qt::UserRole); GetKeyID strips it.
namespace BillLineLists {

// Item text colours of the room-bill list: a deleted line wins over a gift.
inline const QColor DeletedLineColor = QColor(Qt::red);
inline const QColor GiftLineColor = QColor(Qt::blue);

// The fields of a room-bill line's row: its cells as the columns show them,
// then the flags set beside them.
enum class LineField { Name, Num, Price, Due, Steward, Time, Operator, Batch, Deleted, Gift };
// A list of bill lines: a room bill's, or a counter sale's (its first four
// fields).
using LineList = FieldList<LineField>;

// Fills the list with the lines of one room bill, newest first: eight columns
// 消费项目 数量 单价 金额 提成员工 消费时间 记帐人 and the hidden 本次单号 (the
// entry batch). Item keys "K" + DetailID, item tag the goods key; the goods
// name is red on a deleted line (listed only when includeDeleted), blue on a
// gift line; each item is a typed row (quantity, price, amount and time in
// its cells) with the flags Deleted and Gift beside them.
void LoadDataExpenseDetail(const QString &expenseID, LineList *list, bool includeDeleted);

// The exact values of a room-bill line's list item: what sums read (a
// deleted line is known by its flag, not by its colour).
struct LineValues
{
    Quantity num;
    Money price;
    Money due; // oughtMoney: 0 on a gift
    bool deleted = false;
    bool gift = false;
};
LineValues getLineValues(const LineList *list, int row);
// Fills the list with the lines of one counter sale, by goods name: 消费项目
// 数量 单价 金额.
void LoadDataOutsaleDetail(const QString &outsaleID, LineList *list);

// Room types, selecting the first.
void LoadAssortCombo(QComboBox *combo);
// Rooms, all of them or those of one room type, selecting the first.
void LoadHouseCombo(QComboBox *combo, const QString &assortID);
// A blank entry, then the names of the active employees; the blank selected.
void LoadEmployeeCombo(QComboBox *combo);
// Suppliers, after a blank entry keyed "K" when asked; the first selected.
void LoadSupplierCombo(QComboBox *combo, bool withBlank);

} // namespace BillLineLists
