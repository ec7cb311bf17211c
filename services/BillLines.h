#pragma once

#include "Money.h"
#include "Quantity.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

class ListView;
class QComboBox;

// Shared pieces of the windows that show bill lines: the two bill-line list
// fillers, the pick-list combo fillers, the stay length in words and the
// calculator launcher.
//
// The fillers show no box: a failed query raises DbError naming its
// procedure, for the window to show (ErrorTrap::runRead), after the list's
// columns are set or the combo emptied.
//
// The keyed combos ("image combos") are QComboBoxes whose items carry their
// record key behind "K" as item data (Qt::UserRole); GetKeyID strips it.
namespace BillLines {

// Item text colours of the room-bill list: a deleted line wins over a gift.
inline const QColor DeletedLineColor = QColor(Qt::red);
inline const QColor GiftLineColor = QColor(Qt::blue);

// A quantity as the lists show it: 0 as "0", a fraction between -1 and 1 with
// a leading zero and at most two decimals ("0.5", "-0.25"), anything else as
// its plain number ("2", "1.5", "-3").
QString QuantityText(double num);

// Fills the list with the lines of one room bill, newest first: eight columns
// 消费项目 数量 单价 金额 提成员工 消费时间 记帐人 and the hidden 本次单号 (the
// entry batch). Item keys "K" + DetailID, item tag the goods key; the goods
// name is red on a deleted line (listed only when includeDeleted), blue on a
// gift line; each item is a typed row (quantity, price, amount and time in
// its cells) with the flags isDel and isFree beside them.
void LoadDataExpenseDetail(const QString &expenseID, ListView *list, bool includeDeleted);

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
LineValues GetLineValues(const ListView *list, int row);
// Fills the list with the lines of one counter sale, by goods name: 消费项目
// 数量 单价 金额.
void LoadDataOutsaleDetail(const QString &outsaleID, ListView *list);

// Room types, selecting the first.
void LoadAssortCombo(QComboBox *combo);
// Rooms, all of them or those of one room type, selecting the first.
void LoadHouseCombo(QComboBox *combo, const QString &assortID);
// A blank entry, then the names of the active employees; the blank selected.
void LoadEmployeeCombo(QComboBox *combo);
// Suppliers, after a blank entry keyed "K" when asked; the first selected.
void LoadSupplierCombo(QComboBox *combo, bool withBlank);

// The length of a stay: "45分钟", "2小时5分钟"; "未知" when the end lies
// before the start or a time is missing.
QString GetExpendTime(const QDateTime &start, const QDateTime &end);

// Starts the desktop's calculator and returns at once. False when none
// started; the window then tells NoCalculatorText.
bool OpenCalc();
// The calculators tried in turn (tests replace them); an empty list restores
// the desktop calculators.
void SetCalculatorPrograms(const QStringList &programs);

// Starts a plain text editor (记事本) and returns at once. False when none
// started; the window then tells NoEditorText.
bool OpenNotepad();
// The editors tried in turn (tests replace them); an empty list restores the
// desktop editors.
void SetEditorPrograms(const QStringList &programs);

#ifdef Q_OS_WIN
inline const QString NoCalculatorText = QStringLiteral(
    "请检查您的Windows系统是否安装了计算器，如果没有安装，请在系统“控制面板”的“添加/删除程序”中进行安装。");
inline const QString NoEditorText = QStringLiteral("没有找到记事本程序，请检查您的Windows系统是否安装了记事本。");
#else
inline const QString NoCalculatorText = QStringLiteral("没有找到计算器程序。请用系统的软件管理安装一个计算器（例如在终"
                                                       "端中执行 sudo apt install gnome-calculator），然后再试。");
inline const QString NoEditorText = QStringLiteral(
    "没有找到文本编辑器。请用系统的软件管理安装一个文本编辑器（例如在终端中执行 sudo apt install gedit），然后再试。");
#endif

} // namespace BillLines
