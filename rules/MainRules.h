#pragma once

#include "Settings.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

// The main window's rules, kept apart from its widgets so they can be checked
// without a window: how a room's state shows on the board, the filters, which
// room commands a state enables, the time-used words, the refresh interval,
// the memo's storage form, the log pruning at exit and the start-page links.
namespace MainRules {

// Icon keys of the board items (also the keys of the room-state pictures).
inline const QString KeyCommon = QStringLiteral("Common");
inline const QString KeyUse = QStringLiteral("Use");
inline const QString KeyStop = QStringLiteral("Stop");
inline const QString KeyReservation = QStringLiteral("Reservation");
inline const QString KeyLock = QStringLiteral("Lock");

struct ShownState
{
    QString iconKey;
    QString text;
};

// Whole minute boundaries passed from `from` to `to` (negative when `to` lies
// before `from`); seconds do not count.
qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to);

// How a room row shows: state 4 stays locked until the minute in other1 has
// passed, then shows idle (its stored state is left alone); an unknown or
// empty state shows idle.
ShownState roomShownState(const QVariant &state, const QString &other1, const QDateTime &now);

// Board filters: 0 every room, 1 rooms in use only, 2 every room not in use.
enum BoardFilterKind { FilterAll = 0, FilterInUse = 1, FilterNotInUse = 2 };
bool passesFilter(int boardFilter, const QString &iconKey);

// The room commands whose enabling follows the selected room's state, by the
// menu item's name; the toolbar keys "OpenHouse", "Expense" and "CloseHouse"
// follow mnuOpOpen, mnuOpExpense and mnuOpEnd.
QMap<QString, bool> commandEnabling(const QString &iconKey);
// The toolbar key that mirrors a menu item, or "" for none.
QString toolbarKeyOfMenu(const QString &menuName);

// Time used since the bill opened: hours, "小时", minutes, "分钟". A bill
// opened after now (a station's clock ahead) has used no time that can be
// told: "未知", never negative minutes.
QString timeUsedText(const QDateTime &openTime, const QDateTime &now);

// The longest interval the refresh timer takes, in seconds.
constexpr int MaxRefreshSeconds = int(Settings::MaxRefreshSeconds);

// What leaving the interval box does with its text.
struct IntervalInput
{
    int milliseconds = 0; // 0: refresh off
    QString boxText; // the text the box shows afterwards
    QString warning; // the warning to show, or none
};
IntervalInput readIntervalBox(const QString &text);
inline const QString TooShortWarning = QStringLiteral("您设置的刷新时间小于3秒，系统将取消自动刷新功能！");
// "3,0" is neither 3 seconds nor off by choice.
inline const QString MisgroupedWarning = QStringLiteral("刷新时间只能输入数字，系统将取消自动刷新功能！");

// The interval box's text as stored at exit: its leading number ("10", "3.5",
// "0") as plain decimal text, at most the longest interval.
QString intervalToStore(const QString &boxText);

// The command word of a link: what follows the address's first "#", in lower
// case; "" when there is no "#" or nothing follows it.
QString commandWord(const QString &address);

// Whether a page is one of the program's own: a local file under the
// program's webface or help folder. Only those pages run command links.
bool isOwnPage(const QString &localFile, const QString &appPath);
// The program's own page an address names, found without regard to case (the
// pages came from a system that ignored it): a bare name ("INDEX.HTM") in
// webface, or a path into webface or help. "" when it names none.
QString ownPageFile(const QString &address, const QString &appPath);

} // namespace MainRules
