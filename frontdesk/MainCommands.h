#pragma once

#include "Rights.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// The main window's command dispatcher. Every menu item, toolbar button and
// start-page link names a procedure of the main window ("DoOpenHouse",
// "ShowFind", ...) and an argument. A procedure runs only once a handler is
// registered for it; until then the command does nothing at all. Before the
// handler runs, the dispatcher checks the procedure's right (the right
// message is shown by the check itself) and, for the stock windows, that
// stock keeping is on.
//
// Each procedure is declared once, below, with its right and gate; code names
// it by its constant (MainCommands::Procedures::ShowFind) when it registers
// the handler, puts it on a menu or runs it, so finding the constant's usages
// finds all of them. The stored text (menus, the board's signal, tests) is
// the constant's own name.
namespace MainCommands {

using Handler = std::function<void(const QVariant &arg)>;

// What a procedure needs besides its right.
enum class Gate {
    None,
    Stock // stock keeping on (营业设置, 其它设置)
};

// For a procedure that checks no right.
inline constexpr QLatin1StringView NoRight{};

struct Procedure
{
    QLatin1StringView name; // as commands store it
    QLatin1StringView right; // empty for none
    Gate gate = Gate::None;
};

// One line per procedure: its name, its right, its gate. The constants and
// Procedures::All are both made from it, so a procedure cannot be run or
// given a handler without its right being declared.
#define QEL_MAIN_PROCEDURES(X) \
    /* Room commands of the board. */ \
    X(DoOpenHouse, Rights::OpenRoom, Gate::None) \
    X(DoAddExpense, Rights::ConsumptionEntry, Gate::None) \
    X(DoCloseHouse, Rights::Checkout, Gate::None) \
    X(ShowPayAfter, Rights::Checkout, Gate::None) \
    X(HouseStop, Rights::StopRoom, Gate::None) \
    X(HouseResume, Rights::ResumeRoom, Gate::None) \
    X(DoHouseChange, Rights::MoveRoom, Gate::None) \
    X(DoExpenseAmalgamate, Rights::MergeRooms, Gate::None) \
    X(PrintExpenseList, NoRight, Gate::None) \
    X(DoReservation, Rights::Reservations, Gate::None) \
    X(CancelReservation, Rights::Reservations, Gate::None) \
    X(ViewReservation, Rights::ViewReservations, Gate::None) \
    X(ShowReservationList, NoRight, Gate::None) \
    /* Show procedures of the menus, toolbar and start page. */ \
    X(ShowFind, Rights::BusinessQuery, Gate::None) \
    X(ShowFindIncome, Rights::ProfitReport, Gate::None) \
    X(ShowBusReorder, Rights::SalesRanking, Gate::None) \
    X(ShowChart, Rights::Chart, Gate::None) \
    X(ShowCheckForm, Rights::CashierReconciliation, Gate::None) \
    X(ShowShouyinInfo, Rights::ReconciliationHistory, Gate::None) \
    X(FindChongzhi, Rights::TopUpHistory, Gate::None) \
    /* The toolbar's top-up history checks the same right as the menu's. */ \
    X(ShowChongzhi, Rights::TopUpHistory, Gate::None) \
    X(ShowSetupMember, Rights::MemberLevels, Gate::None) \
    X(ShowMemberList, NoRight, Gate::None) \
    X(ShowSupplierList, Rights::SupplierList, Gate::None) \
    X(ShowWareIn, Rights::StockIn, Gate::Stock) \
    X(ShowWareLoss, Rights::OverflowLossEntry, Gate::None) \
    X(ShowWareInList, Rights::StockInRecords, Gate::None) \
    X(ShowWareLossList, Rights::OverflowLossRecords, Gate::None) \
    X(ShowWarehouseNum, Rights::StockList, Gate::Stock) \
    X(ShowOutSale, Rights::CounterSale, Gate::None) \
    X(ShowOption, NoRight, Gate::None) \
    X(ShowEmployeeList, NoRight, Gate::None) \
    X(FindSysLog, Rights::OperationLog, Gate::None) \
    X(ShowDataSetup, Rights::DataManagement, Gate::None) \
    X(ShowDBSQL, Rights::DatabaseConsole, Gate::None) \
    X(ShowChangePw, NoRight, Gate::None) \
    X(ShowAbout, NoRight, Gate::None) \
    X(ShowPrintHC, NoRight, Gate::None) \
    X(ShowLogSetup, Rights::LogRetention, Gate::None) \
    X(ClearBusinessData, Rights::DataManagement, Gate::None) \
    X(OpenCalc, NoRight, Gate::None) \
    X(OpenNotepad, NoRight, Gate::None) \
    /* The main window's own pages and state. */ \
    X(ShowBoard, NoRight, Gate::None) \
    X(FindHouse, NoRight, Gate::None) \
    X(ShowHomePage, NoRight, Gate::None) \
    X(ShowWebPage, NoRight, Gate::None) \
    X(ShowGuide, NoRight, Gate::None) \
    X(ShowHelpFile, NoRight, Gate::None) \
    X(SwitchHelp, NoRight, Gate::None) \
    X(SetWebTop, NoRight, Gate::None) \
    X(ReLogin, NoRight, Gate::None) \
    X(AppExit, NoRight, Gate::None)

namespace Procedures {

#define QEL_PROCEDURE_CONSTANT(name, right, gate) \
    inline constexpr Procedure name{QLatin1StringView(#name), right, gate};
QEL_MAIN_PROCEDURES(QEL_PROCEDURE_CONSTANT)
#undef QEL_PROCEDURE_CONSTANT

// Every procedure above, in the order of the list.
#define QEL_PROCEDURE_ENTRY(name, right, gate) &name,
inline constexpr const Procedure *All[] = {QEL_MAIN_PROCEDURES(QEL_PROCEDURE_ENTRY)};
#undef QEL_PROCEDURE_ENTRY

} // namespace Procedures

// The declared procedure of a stored name, or null.
const Procedure *findProcedure(const QString &name);

// Registers (or, with an empty handler, removes) the code of a procedure.
// `owner` tags the registration so clearHandlers(owner) removes it.
void setHandler(const void *owner, const Procedure &procedure, Handler handler);
// The same by stored name (tests); a name no procedure has registers nothing.
void setHandler(const QString &procedure, Handler handler);
bool hasHandler(const Procedure &procedure);
bool hasHandler(const QString &procedure);
// Removes every handler (tests, end of the main window).
void clearHandlers();
// Removes the handlers registered with this owner tag.
void clearHandlers(const void *owner);

// Runs a procedure: right check, stock gate, then its handler. False when
// it has no handler (nothing was done; also reported to the unregistered
// handler) or, by stored name, when no procedure has the name.
bool run(const Procedure &procedure, const QVariant &arg = QVariant());
bool run(const QString &procedure, const QVariant &arg = QVariant());

// Called when a command names a procedure that no window has registered: a
// dead menu item, button or link is a wiring fault. The default stops a
// debug build at once and logs a warning otherwise; tests install their own
// (an empty handler restores the default).
using UnregisteredHandler = std::function<void(const QString &procedure)>;
void setUnregisteredHandler(UnregisteredHandler handler);
// The procedures named by the menu bar, the toolbar or a start-page word
// that have no handler now, each once, in the order first named.
QStringList unregistered();

// The message shown when a stock window is asked for with stock keeping off.
inline const QString StockOffMessage = QStringLiteral(
    "您未启用库存管理，请先在点击工具栏的“营业设置”，在“其它设置”中选择“使用库存管理”。"
    "设置完成后，系统将根据您的进货及销售情况自动计算商品的成本及库存数量！");

// A command as a menu item, toolbar button or link names it.
struct Command
{
    QString procedure; // "" for none
    QVariant arg;
};

// Start-page link words, compared whole in lower case, in table order.
struct WordCommand
{
    QString word;
    Command command;
};
const QVector<WordCommand> &startPageWords();
// The command of a word (already lower case), or an empty command.
Command commandOfWord(const QString &word);
// Runs the command of a word; false when the word names none or nothing ran.
bool runWord(const QString &word);

// The default command of a room on the board (double-click, Enter), by the
// room's icon key (MainRules): "DoAddExpense", "HouseResume",
// "ViewReservation" or "DoOpenHouse".
QString roomDefault(const QString &iconKey);

// Toolbar buttons by key; keys are compared in capitals.
Command commandOfToolbarKey(const QString &key);
bool runToolbarKey(const QString &key);

// Menu items of the menu bar.
struct MenuItem
{
    QString caption; // "" for a separator
    QString name; // object name (mnu...)
    QString shortcut; // "F2", ... or ""
    Command command;
};
struct Menu
{
    QString caption;
    QString name;
    QVector<MenuItem> items; // empty: the top-level item is itself a command
    Command command; // for a menu without items
};
const QVector<Menu> &menuBar();

// Toolbar buttons in order; an empty key stands for a separator.
struct ToolButton
{
    QString key;
    QString caption;
};
const QVector<ToolButton> &Toolbar();

} // namespace MainCommands
