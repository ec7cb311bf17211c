#pragma once

#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class RecordSet;

// Shared pieces of the windows that show bill lines, without widgets: the
// rows of the bill-line lists and pick-list combos, a quantity as the lists
// show it, the stay length in words and the calculator and editor launchers.
namespace BillLines {

// A quantity as the lists show it: 0 as "0", a fraction between -1 and 1 with
// a leading zero and at most two decimals ("0.5", "-0.25"), anything else as
// its plain number ("2", "1.5", "-3").
QString quantityText(double num);

// The rows behind the bill-line lists and the pick-list combos (the window
// side fills them, BillLineLists). Each raises DbError when the query fails.
// The lines of one room bill, newest first, with the goods' code and name.
RecordSet expenseLines(const QString &expenseID, bool includeDeleted);
// The lines of one counter sale, by goods name.
RecordSet outsaleLines(const QString &outsaleID);
// Room types (AssortID, AssortName).
RecordSet roomTypeRows();
// Rooms (theid, theCode), all of them or those of one room type.
RecordSet roomRows(const QString &assortID);
// The names of the active employees (employeename).
RecordSet activeEmployeeNames();
// Suppliers (SupplierID, SupplierName).
RecordSet supplierRows();

// What a stay, or a charge or total of one, shows while it cannot be told
// (its end lies before its start).
inline const QString UnknownText = QStringLiteral("未知");

// The length of a stay: "45分钟", "2小时5分钟"; UnknownText when the end lies
// before the start or a time is missing.
QString GetExpendTime(const QDateTime &start, const QDateTime &end);

// Starts the desktop's calculator and returns at once. False when none
// started; the window then tells NoCalculatorText.
bool OpenCalc();
// The calculators tried in turn (tests replace them); an empty list restores
// the desktop calculators.
void setCalculatorPrograms(const QStringList &programs);

// Starts a plain text editor (记事本) and returns at once. False when none
// started; the window then tells NoEditorText.
bool OpenNotepad();
// The editors tried in turn (tests replace them); an empty list restores the
// desktop editors.
void setEditorPrograms(const QStringList &programs);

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
