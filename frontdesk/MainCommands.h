#pragma once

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
namespace MainCommands {

using Handler = std::function<void(const QVariant &arg)>;

struct Procedure
{
    QString name;
    QString right; // "" for none
    bool needsStock = false;
};

// The procedures the main window knows, with their rights.
const QVector<Procedure> &Procedures();
const Procedure *FindProcedure(const QString &name);

// Registers (or, with an empty handler, removes) the code of a procedure.
void SetHandler(const QString &procedure, Handler handler);
bool HasHandler(const QString &procedure);
// Removes every handler (tests, end of the main window).
void ClearHandlers();
// Removes the handlers registered with this owner tag.
void ClearHandlers(const void *owner);
void SetHandler(const void *owner, const QString &procedure, Handler handler);

// Runs a procedure: right check, stock gate, then its handler. False when
// the procedure is unknown or has no handler (nothing was done); a known
// procedure without a handler is also reported to the unregistered handler.
bool Run(const QString &procedure, const QVariant &arg = QVariant());

// Called when a command names a procedure that no window has registered: a
// dead menu item, button or link is a wiring fault. The default stops a
// debug build at once and logs a warning otherwise; tests install their own
// (an empty handler restores the default).
using UnregisteredHandler = std::function<void(const QString &procedure)>;
void SetUnregisteredHandler(UnregisteredHandler handler);
// The procedures named by the menu bar, the toolbar or a start-page word
// that have no handler now, each once, in the order first named.
QStringList Unregistered();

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
const QVector<WordCommand> &StartPageWords();
// The command of a word (already lower case), or an empty command.
Command CommandOfWord(const QString &word);
// Runs the command of a word; false when the word names none or nothing ran.
bool RunWord(const QString &word);

// Toolbar buttons by key; keys are compared in capitals.
Command CommandOfToolbarKey(const QString &key);
bool RunToolbarKey(const QString &key);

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
const QVector<Menu> &MenuBar();

// Toolbar buttons in order; an empty key stands for a separator.
struct ToolButton
{
    QString key;
    QString caption;
};
const QVector<ToolButton> &Toolbar();

} // namespace MainCommands
