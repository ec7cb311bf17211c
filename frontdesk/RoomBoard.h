#pragma once

#include "BillLineLists.h"
#include "ImageList.h"
#include "ListView.h"
#include "RoomBoardList.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTimer;

namespace RoomInfo {
struct Info;
}

// The front desk's room board (the main window's page 日常营业): filters and
// view, room-type tabs, the room list, the bill's lines, the refresh interval
// and its timer, the selected room's information panel, the room search and
// the help box. It runs no command itself: it asks the window through its
// signals, which also keeps the window's command states in step.
class RoomBoard : public QWidget
{
    Q_OBJECT
public:
    explicit RoomBoard(QWidget *parent = nullptr);

    // The room-state pictures (Image/, else drawn ones) and the lists' sort arrows.
    void setPictures(const ImageList &sortArrows);

    // Rebuilds the room-type tabs and the room list; automatic marks a timer
    // refresh. False when a query failed (its box has been shown; the board
    // stays as far as it was built).
    bool RefreshBoard(int tabIndex, bool automatic = false);
    // The timer's refresh: the current tab again. Never runs inside itself.
    void RefreshNow();
    bool LoadHouseList(bool automatic = false);
    // Shows the selected room in the panel and tells the window its state.
    void SetOperateState(bool automatic = false);
    // Asks for the selected room's default command.
    void DoHouseDefault();
    int BoardFilter() const { return m_boardFilter; }
    bool isRefreshing() const { return m_busy > 0; }
    // The board item of the selected room, or nullptr.
    const BoardItem *selectedHouse() const;
    // Finds an item by its key, selects it, replaces its state and id texts
    // and shows it (for the room commands after their windows close).
    bool updateHouseItem(const QString &key, const QString &iconKey, const QString &stateText, const QString &idText);

    // The selected room's information read again and shown.
    void ShowHouseInfo(bool automatic = false);
    void ClearHouseInfo();
    // The panel showing a room's information (cleared first).
    void showInfo(const RoomInfo::Info &info);

    // The refresh interval stored at the last exit, applied to the timer.
    void readRefreshInterval();
    // Applies the interval box to the refresh timer (also on leaving the box).
    void txtTime_LostFocus();
    // The interval box's text, kept at exit; none while the box still shows
    // an interval stored as no number, which stays as stored.
    std::optional<QString> intervalText() const;
    // Stops the refresh timer; while held, a refresh in progress does not
    // start it again (the window is closing).
    void holdRefresh(bool hold);
    // Runs the search box's handling of a key (Enter, Space, keypad * and /).
    bool txtFindHouse_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The focus in the search box, its text selected.
    void focusSearch();

    // Controls (object names as their members).
    QPushButton *cmdShowAll = nullptr;
    QPushButton *cmdShowUse = nullptr;
    QPushButton *cmdShowNoUse = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdRefurbish = nullptr;
    QTabBar *CTabThis = nullptr;
    RoomBoardList *lvwThis = nullptr;
    BillLineLists::LineList *lvwDetail = nullptr;
    QLineEdit *txtTime = nullptr;
    QLabel *lblHouse = nullptr;
    QLabel *lblPayLevelName = nullptr;
    QLabel *lblPayLevelType = nullptr;
    QLabel *lblIsUseMinMoney = nullptr;
    QLabel *lblOpentime = nullptr;
    QLabel *lblExpendtime = nullptr;
    QLabel *lblEmployee = nullptr;
    QLabel *lblCustomerNum = nullptr;
    QLabel *lblHouseMoney = nullptr;
    QLabel *lblExpenseMoney = nullptr;
    QLabel *lblOughtMoney = nullptr;
    QLabel *lblDesc = nullptr;
    QLineEdit *txtFindHouse = nullptr;
    QLineEdit *txtFindHouseInfo = nullptr;
    QPlainTextEdit *txtHelp = nullptr;
    QTimer *tmRefurbish = nullptr;

    // The room-state pictures of the list.
    ImageList imglstLvw;
    ImageList imglstLvwSmall;

signals:
    // The room types were read again (the list follows).
    void tabsRebuilt();
    // A room is selected and shown; iconKey is its state on the board.
    void roomChosen(const QString &iconKey);
    // A command for the selected room (its procedure name).
    void commandRequested(const QString &procedure);
    // Checkout asked from the search box: runs only while it is enabled.
    void checkoutRequested();
    // The room commands' pop-up menu, at a screen position.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFilter(int filter);
    void cmdView_Click();

    ImageList m_sortArrows;
    int m_boardFilter = 0;
    int m_busy = 0; // board or panel being filled (a box may be open inside)
    bool m_autoRefreshOn = false;
    bool m_intervalDamaged = false; // stored as no number, no figure typed yet
    bool m_refreshHeld = false;
};
