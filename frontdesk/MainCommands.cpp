/*
 * Dispatches the main window's commands through a table of handlers, one per procedure, and holds
 * the fixed menu bar, toolbar and start-page word tables that name those procedures. Registrations
 * are keyed by the address of a Procedures constant, so a stored name reaches its handler only
 * after findProcedure maps it back to that constant. run looks up the handler, checks the
 * procedure's right and then its stock gate, and only then calls a copy of the handler. A missing
 * handler goes to the replaceable unregistered report instead. unregistered() walks the menu,
 * toolbar and word tables to list the procedures that still lack a handler.
 */
#include "MainCommands.h"

#include "ErrorTrap.h"
#include "MainRules.h"
#include "RightCheck.h"
#include "SystemInfo.h"

#include <QHash>

namespace MainCommands {

namespace {

// One registration: the handler, and the tag that clearHandlers(owner) matches. Registrations made
// by stored name carry a null owner.
struct Registered
{
    const void *owner = nullptr;
    Handler handler;
};

// A single table for the program, created on first use. Its keys are the addresses of the
// Procedures constants, which findProcedure also returns, so a constant and its stored name reach
// the same entry.
QHash<const Procedure *, Registered> &handlers()
{
    static QHash<const Procedure *, Registered> h;
    return h;
}

// The default report: qFatal stops a debug build at the first dead command, while a release build
// only logs a warning and carries on.
void reportUnregistered(const QString &procedure)
{
#ifndef NDEBUG
    qFatal("Command %s has no registered window", qPrintable(procedure));
#else
    qWarning("Command %s has no registered window", qPrintable(procedure));
#endif
}

// The current report, which starts as reportUnregistered; setUnregisteredHandler writes through
// this reference.
UnregisteredHandler &unregisteredHandler()
{
    static UnregisteredHandler h = reportUnregistered;
    return h;
}

// The command stores the procedure's name as text, so the tables are looked up like any stored
// name.
Command cmd(const Procedure &procedure, const QVariant &arg = QVariant())
{
    return Command{procedure.name, arg};
}

} // namespace

using namespace Procedures;

// A linear scan of All in list order with an exact, case-sensitive comparison, so "showfind" finds
// nothing.
const Procedure *findProcedure(const QString &name)
{
    for (const Procedure *p : All)
        if (p->name == name)
            return p;
    return nullptr;
}

// Inserting over an existing entry replaces both the handler and the owner, so the last
// registration of a procedure wins. An empty handler removes the entry, whoever registered it.
void setHandler(const void *owner, const Procedure &procedure, Handler handler)
{
    if (handler)
        handlers().insert(&procedure, Registered{owner, std::move(handler)});
    else
        handlers().remove(&procedure);
}

// A name that findProcedure does not know is ignored without notice, and that includes a request
// to remove.
void setHandler(const QString &procedure, Handler handler)
{
    if (const Procedure *p = findProcedure(procedure))
        setHandler(nullptr, *p, std::move(handler));
}

bool hasHandler(const Procedure &procedure)
{
    return handlers().contains(&procedure);
}

// False both for an unknown name and for a known procedure with no handler.
bool hasHandler(const QString &procedure)
{
    const Procedure *p = findProcedure(procedure);
    return p && hasHandler(*p);
}

void clearHandlers()
{
    handlers().clear();
}

// erase hands back the next iterator, so removing during the walk skips nothing. Passing nullptr
// clears the registrations made by stored name.
void clearHandlers(const void *owner)
{
    auto &h = handlers();
    for (auto it = h.begin(); it != h.end();) {
        if (it->owner == owner)
            it = h.erase(it);
        else
            ++it;
    }
}

// Returns true once a handler exists, even when the right check or the stock gate stops the
// handler from running. It returns false only when the handler is missing.
bool run(const Procedure &procedure, const QVariant &arg)
{
    const auto it = handlers().constFind(&procedure);
    if (it == handlers().constEnd()) {
        // Copied before the call, so a report that installs a new unregistered handler does not
        // replace the one that is running.
        const UnregisteredHandler report = unregisteredHandler();
        report(procedure.name);
        return false;
    }
    // A copy: the handler may replace the registrations while it runs.
    const Handler handler = it->handler;
    // CheckPuissance shows its own message on refusal, so nothing more is shown here.
    if (!procedure.right.isEmpty() && !RightCheck::CheckPuissance(procedure.right))
        return true;
    // The setting is read on each run, so turning stock keeping on takes effect at the next
    // command without registering again.
    if (procedure.gate == Gate::Stock && !SystemInfo::SetupValue().IsUseWareHouse) {
        ErrorTrap::show(Failure::refusal(StockOffMessage, Failure::Icon::Information));
        return true;
    }
    handler(arg);
    return true;
}

// An unknown name returns false without reaching the unregistered report; only a known procedure
// with no handler is reported.
bool run(const QString &procedure, const QVariant &arg)
{
    const Procedure *p = findProcedure(procedure);
    return p && run(*p, arg);
}

void setUnregisteredHandler(UnregisteredHandler handler)
{
    // An empty function is swapped for the default, so the report slot always holds something
    // callable.
    unregisteredHandler() = handler ? std::move(handler) : UnregisteredHandler(reportUnregistered);
}

// Menus with items, separator items, toolbar separators and the toolbar key "kc" all give an empty
// procedure, because commandOfToolbarKey has no entry for "kc"; the isEmpty test drops them. The
// contains check keeps only the first appearance, so ShowMemberList, named by two words and a menu
// item, is listed once.
QStringList unregistered()
{
    QStringList named;
    for (const Menu &m : menuBar()) {
        named << m.command.procedure;
        for (const MenuItem &i : m.items)
            named << i.command.procedure;
    }
    for (const ToolButton &b : Toolbar())
        named << commandOfToolbarKey(b.key).procedure;
    for (const WordCommand &w : startPageWords())
        named << w.command.procedure;
    QStringList missing;
    for (const QString &p : named)
        if (!p.isEmpty() && !hasHandler(p) && !missing.contains(p))
            missing << p;
    return missing;
}

// Built once, on the first call. Several words share one command ("memberedit" and "showmember"
// both run ShowMemberList). The argument picks the page, so "showoptionware" runs ShowOption with
// 2.
const QVector<WordCommand> &startPageWords()
{
    static const QVector<WordCommand> words = {
        {QStringLiteral("setwebtop"), cmd(SetWebTop, QString())},
        {QStringLiteral("common"), cmd(ShowBoard)},
        {QStringLiteral("showoptionprint"), cmd(ShowOption, 5)},
        {QStringLiteral("showoptionpaylevel"), cmd(ShowOption, 0)},
        {QStringLiteral("showoptionhouse"), cmd(ShowOption, 1)},
        {QStringLiteral("showoptionware"), cmd(ShowOption, 2)},
        {QStringLiteral("showoptionoperator"), cmd(ShowOption, 3)},
        {QStringLiteral("checkform"), cmd(ShowCheckForm)},
        {QStringLiteral("shouyininfo"), cmd(ShowShouyinInfo)},
        {QStringLiteral("gzcl"), cmd(ShowPayAfter)},
        {QStringLiteral("membersetup"), cmd(ShowSetupMember)},
        {QStringLiteral("memberedit"), cmd(ShowMemberList)},
        {QStringLiteral("employee"), cmd(ShowEmployeeList)},
        {QStringLiteral("outsale"), cmd(ShowOutSale)},
        {QStringLiteral("doreservation"), cmd(DoReservation)},
        {QStringLiteral("showreservation"), cmd(ShowReservationList)},
        {QStringLiteral("showmember"), cmd(ShowMemberList)},
        {QStringLiteral("showsetmember"), cmd(ShowSetupMember)},
        {QStringLiteral("changepw"), cmd(ShowChangePw)},
        {QStringLiteral("showsyssetup"), cmd(ShowDataSetup)},
        {QStringLiteral("showlog"), cmd(FindSysLog)},
        {QStringLiteral("setuplog"), cmd(ShowLogSetup)},
        {QStringLiteral("showwarehousenum"), cmd(ShowWarehouseNum)},
        {QStringLiteral("supplier"), cmd(ShowSupplierList)},
        {QStringLiteral("find0"), cmd(ShowFind, 0)},
        {QStringLiteral("find1"), cmd(ShowFind, 1)},
        {QStringLiteral("find2"), cmd(ShowFind, 2)},
        {QStringLiteral("findchongzhi0"), cmd(FindChongzhi, 0)},
        {QStringLiteral("findbusincome0"), cmd(ShowFindIncome, 0)},
        {QStringLiteral("findbusincome1"), cmd(ShowFindIncome, 1)},
        {QStringLiteral("findbusincome2"), cmd(ShowFindIncome, 2)},
        {QStringLiteral("findpaihang"), cmd(ShowBusReorder, 0)},
        {QStringLiteral("showchart"), cmd(ShowChart)},
        {QStringLiteral("showbusreorder0"), cmd(ShowBusReorder, 0)},
        {QStringLiteral("showbusreorder1"), cmd(ShowBusReorder, 1)},
        {QStringLiteral("showbusreorder2"), cmd(ShowBusReorder, 2)},
        {QStringLiteral("chongzhi"), cmd(FindChongzhi, 0)},
        {QStringLiteral("dataandchart"), cmd(ShowChart)},
        {QStringLiteral("wareinlist"), cmd(ShowWareInList)},
        {QStringLiteral("warelosslist"), cmd(ShowWareLossList)},
        {QStringLiteral("warein"), cmd(ShowWareIn)},
        {QStringLiteral("wareloss"), cmd(ShowWareLoss)},
        {QStringLiteral("sysinit_cleardata"), cmd(ClearBusinessData)},
        {QStringLiteral("relogin"), cmd(ReLogin)},
        {QStringLiteral("appexit"), cmd(AppExit)},
    };
    return words;
}

// The first table entry with exactly this word wins. An empty word returns at once, and an unknown
// word gives a command with an empty procedure.
Command commandOfWord(const QString &word)
{
    if (word.isEmpty())
        return {};
    for (const WordCommand &w : startPageWords())
        if (w.word == word)
            return w.command;
    return {};
}

// An empty command is stopped here, before run would look it up.
bool runWord(const QString &word)
{
    const Command c = commandOfWord(word);
    return !c.procedure.isEmpty() && run(c.procedure, c.arg);
}

// Any other icon key, an empty one included, falls through to DoOpenHouse; a locked room's key,
// for example, gives HouseResume.
QString roomDefault(const QString &iconKey)
{
    if (iconKey == MainRules::KeyUse)
        return Procedures::DoAddExpense.name;
    if (iconKey == MainRules::KeyStop || iconKey == MainRules::KeyLock)
        return Procedures::HouseResume.name;
    if (iconKey == MainRules::KeyReservation)
        return Procedures::ViewReservation.name;
    return Procedures::DoOpenHouse.name;
}

// The key is upper-cased first, so "OpenHouse" from Toolbar() matches "OPENHOUSE". A key that is
// not in the table, such as "kc" or a separator's empty key, gives an empty command.
Command commandOfToolbarKey(const QString &key)
{
    const QString k = key.toUpper();
    // Static, so it is built on the first call and kept. MEMBER and FIND run ShowWebPage with a
    // page name instead of a window procedure of their own.
    static const QVector<QPair<QString, Command>> keys = {
        {QStringLiteral("HOME"), cmd(ShowHomePage, 0)},
        {QStringLiteral("COMMON"), cmd(ShowBoard)},
        {QStringLiteral("OPENHOUSE"), cmd(DoOpenHouse)},
        {QStringLiteral("CLOSEHOUSE"), cmd(DoCloseHouse)},
        {QStringLiteral("EXPENSE"), cmd(DoAddExpense)},
        {QStringLiteral("OUTSALE"), cmd(ShowOutSale)},
        {QStringLiteral("RESERVATION"), cmd(ShowReservationList)},
        {QStringLiteral("CHECKFORM"), cmd(ShowCheckForm)},
        {QStringLiteral("MEMBER"), cmd(ShowWebPage, QStringLiteral("member"))},
        {QStringLiteral("CHONGZHI"), cmd(ShowChongzhi)},
        {QStringLiteral("EMPLOYEE"), cmd(ShowEmployeeList)},
        {QStringLiteral("OPTION"), cmd(ShowOption, 5)},
        {QStringLiteral("FIND"), cmd(ShowWebPage, QStringLiteral("find"))},
        {QStringLiteral("RELOGIN"), cmd(ReLogin)},
        {QStringLiteral("EXIT"), cmd(AppExit)},
    };
    for (const auto &p : keys)
        if (p.first == k)
            return p.second;
    return {};
}

bool runToolbarKey(const QString &key)
{
    const Command c = commandOfToolbarKey(key);
    // An unknown key runs nothing and makes no unregistered report.
    return !c.procedure.isEmpty() && run(c.procedure, c.arg);
}

const QVector<Menu> &menuBar()
{
    // Captions are decoded as UTF-8; object names and shortcuts as Latin-1.
    auto item = [](const char *caption, const char *name, const char *shortcut, const Command &c) {
        return MenuItem{QString::fromUtf8(caption), QString::fromLatin1(name), QString::fromLatin1(shortcut), c};
    };
    // A default MenuItem has an empty caption and an empty command, which is the separator form.
    const MenuItem sep;
    // Built only on the first call, so item and sep matter only for that initialisation. 系统首页 has
    // no items and runs ShowHomePage itself, while each menu with items leaves its own command
    // empty.
    static const QVector<Menu> menus = {
        {QStringLiteral("营业操作"),
         QStringLiteral("mnuOperation"),
         {item("顾客开单", "mnuOpOpen", "F2", cmd(DoOpenHouse)),
          item("增加消费", "mnuOpExpense", "F3", cmd(DoAddExpense)),
          item("打印清单", "mnuPrintExpense", "F12", cmd(PrintExpenseList)),
          item("顾客结帐", "mnuOpEnd", "F4", cmd(DoCloseHouse)),
          sep,
          item("挂帐结算", "mnuPayAfter", "", cmd(ShowPayAfter)),
          sep,
          item("暂停使用", "mnuHouseStop", "F8", cmd(HouseStop)),
          item("恢复使用", "mnuHouseResume", "F9", cmd(HouseResume)),
          sep,
          item("换台", "mnuHouseChange", "", cmd(DoHouseChange)),
          item("并台", "mnuExpenseAmalgamate", "", cmd(DoExpenseAmalgamate)),
          sep,
          item("补打后厨单据", "mnuPrintHC", "", cmd(ShowPrintHC)),
          sep,
          item("顾客预订", "mnuReservation", "", cmd(DoReservation)),
          item("查看预订", "mnuReservationView", "", cmd(ViewReservation)),
          item("取消预订", "mnuReservationCancel", "", cmd(CancelReservation)),
          sep,
          item("包厢定位", "mnuFindHouse", "F5", cmd(FindHouse))},
         {}},
        {QStringLiteral("营业统计"),
         QStringLiteral("mnuBusFind"),
         {item("收银对帐", "mnuCheckForm", "", cmd(ShowCheckForm)),
          item("收银对帐记录", "mnuCheckInfo", "", cmd(ShowShouyinInfo)), sep,
          item("储卡充值记录", "mnuFindChongzhi", "", cmd(FindChongzhi, 0)), sep,
          item("营业查询", "mnuFind", "", cmd(ShowFind, 0)),
          item("营业利润统计", "mnuBusFindIncome", "", cmd(ShowFindIncome, 0)),
          item("销售排行", "mnuBusReorder", "", cmd(ShowBusReorder, 0)),
          item("统计图表", "mnuFindChart", "", cmd(ShowChart)), sep,
          item("查看进货记录", "mnuWareInList", "", cmd(ShowWareInList)),
          item("查看报损记录", "mnuShowWareLossList", "", cmd(ShowWareLossList)),
          item("查看库存情况", "mnuWarehouseNum", "", cmd(ShowWarehouseNum))},
         {}},
        {QStringLiteral("营业设置"),
         QStringLiteral("mnuBusSetup"),
         {item("营业设置", "mnuBusCommon", "", cmd(ShowOption, 5)),
          item("员工管理", "mnuEmployee", "", cmd(ShowEmployeeList)), sep,
          item("会员设置", "mnuSetupMember", "", cmd(ShowSetupMember)),
          item("会员管理", "mnuMember", "", cmd(ShowMemberList)), sep,
          item("供应商管理", "mnuSupplierList", "", cmd(ShowSupplierList)),
          item("商品进货", "mnuWareIn", "", cmd(ShowWareIn)),
          item("商品报溢/报损", "mnuWareLoss", "", cmd(ShowWareLoss))},
         {}},
        {QStringLiteral("系统设置"),
         QStringLiteral("mnuSysSetup"),
         {item("修改登录密码", "mnuChangePw", "", cmd(ShowChangePw)),
          item("查看操作日志", "mnuLog", "", cmd(FindSysLog)), item("数据管理...", "mnuSetup", "", cmd(ShowDataSetup)),
          sep, item("数据库操作", "mnuDBSQL", "", cmd(ShowDBSQL))},
         {}},
        {QStringLiteral("其它工具"),
         QStringLiteral("mnuOtherTools"),
         {item("计算器", "mnuOtherToolsCalc", "F11", cmd(OpenCalc)),
          item("记事本", "mnuOtherToolsNotepad", "", cmd(OpenNotepad))},
         {}},
        {QStringLiteral("系统首页"), QStringLiteral("mnuReturnTop"), {}, cmd(ShowHomePage, 0)},
        {QStringLiteral("帮助"),
         QStringLiteral("mnuHelp"),
         {item("动态帮助", "mnuZRHelp", "F1", cmd(SwitchHelp)), item("帮助主题", "mnuHelpfile", "", cmd(ShowHelpFile)),
          item("使用向导", "mnuHelpOne", "", cmd(ShowGuide)), item("关于", "mnuAbout", "", cmd(ShowAbout))},
         {}},
    };
    return menus;
}

const QVector<ToolButton> &Toolbar()
{
    auto b = [](const char *key, const char *caption) {
        return ToolButton{QString::fromLatin1(key), QString::fromUtf8(caption)};
    };
    // A default ToolButton, whose empty key marks a separator.
    const ToolButton sep;
    // The list order is the display order. Each key is resolved later by commandOfToolbarKey,
    // which compares it upper-cased.
    static const QVector<ToolButton> buttons = {
        b("Home", "首页"),
        b("Common", "前台管理"),
        b("OpenHouse", "开台开单"),
        sep,
        b("Expense", "消费服务"),
        b("CloseHouse", "收银结帐"),
        sep,
        b("OutSale", "外卖收银"),
        sep,
        b("Reservation", "预订管理"),
        b("Member", "会员管理"),
        b("kc", "库存管理"),
        b("Chongzhi", "储卡充值"),
        sep,
        b("Find", "营业查询"),
        b("Employee", "员工管理"),
        b("Option", "营业设置"),
        sep,
        b("CheckForm", "收银对帐"),
        sep,
        b("ReLogin", "注销"),
        b("Exit", "退出"),
    };
    return buttons;
}

} // namespace MainCommands
