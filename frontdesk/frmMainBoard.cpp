// The room board page of the main window: room-type tabs, the room list with
// its filters and commands' enabling, the room information panel, the room
// search and the refresh interval.
#include "frmMain.h"

#include "BillLines.h"
#include "Clock.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "FormHelpers.h"
#include "IniFile.h"
#include "MainBoardQueries.h"
#include "MainCommands.h"
#include "RoomCharge.h"
#include "fExpense.h"
#include "fThe.h"
#include "frmMainRules.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

using ZRmdDbAccess::GetKeyID;

namespace {

// Counts a board or panel fill in progress, also across the boxes it shows.
class BusyScope
{
public:
    // Each fill holds the shared counter raised for its whole scope, and nested fills stack:
    // RefreshBoard, then LoadHouseList, then ShowHouseInfo take it to 3, so RefreshNow sees a
    // nonzero count until the outermost one ends, even while one of their boxes is open.
    explicit BusyScope(int &counter) : m_counter(counter) { ++m_counter; }
    ~BusyScope() { --m_counter; }
    // Copying is forbidden because each copy's destructor would lower the counter again and leave
    // it below the number of fills in progress.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    // Refers to the caller's counter, which must outlive the scope.
    int &m_counter;
};

} // namespace

// ---------------------------------------------------------------- board

bool frmMain::RefreshBoard(int tabIndex, bool automatic)
{
    // Rebuilds the room-type tabs, reloads the memo, then selects tabIndex and fills its room
    // list; a failed types query answers false and leaves the tab bar empty.
    BusyScope busy(m_busy);
    {
        // Blocked so that removing tabs emits no current-tab change, and nothing reacting to it
        // runs against a half-emptied bar.
        const QSignalBlocker block(CTabThis);
        // Removing from the end keeps every remaining index valid.
        while (CTabThis->count() > 0)
            CTabThis->removeTab(CTabThis->count() - 1);
    }
    RecordSet types = MainBoardQueries::RoomTypes();
    if (!types.isValid())
        return false;
    {
        const QSignalBlocker block(CTabThis);
        for (types.moveFirst(); !types.eof(); types.moveNext()) {
            const int i = CTabThis->addTab(types.text(QStringLiteral("AssortName")));
            // The tab data is "K" plus the type's id; LoadHouseList passes it through GetKeyID to
            // get the id for its rooms query.
            CTabThis->setTabData(i, QStringLiteral("K") + types.text(QStringLiteral("AssortID")));
        }
    }
    // A hidden tab bar does not tell its layout that its size changed.
    CTabThis->updateGeometry();

    // The stored memo comes back unless the cashier is typing a new one.
    if (!txtMemo->document()->isModified()) {
        txtMemo->setPlainText(MainRules::MemoFromIni(ZRmdIniFile::ReadIni(QStringLiteral("Remind"))));
        // Marked unchanged so that the next refresh may replace it again; only the cashier's own
        // typing sets the flag.
        txtMemo->document()->setModified(false);
    }

    // No room types means an empty board, which still counts as success.
    if (CTabThis->count() == 0)
        return true;
    {
        const QSignalBlocker block(CTabThis);
        // An out-of-range index falls back to the first tab; for example, tabIndex 5 with 3 tabs
        // selects tab 0, and so does -1.
        CTabThis->setCurrentIndex(tabIndex >= 0 && tabIndex < CTabThis->count() ? tabIndex : 0);
    }
    // The refresh answers with the list's result, so a failed rooms query makes the whole refresh
    // false.
    return LoadHouseList(automatic);
}

void frmMain::RefreshNow()
{
    // A fill in progress (a box of it may be open) is never entered again;
    // the timer rests until the fill, and any box it shows, is over.
    if (m_busy > 0)
        return;
    // The timer is stopped during the fill, and restarted only while auto refresh is on and the
    // window is not exiting.
    tmRefurbish->stop();
    RefreshBoard(CTabThis->currentIndex(), true);
    if (m_autoRefreshOn && !m_exiting)
        tmRefurbish->start();
}

bool frmMain::LoadHouseList(bool automatic)
{
    BusyScope busy(m_busy);
    // The cashier's room stays selected through the timer's refresh, so a key
    // pressed just after one acts on the room that was clicked; any other
    // reload starts from the first room.
    const BoardItem *before = automatic ? lvwThis->selectedItem() : nullptr;
    // Empty unless this is a timer refresh with a room selected.
    const QString selectedKey = before ? before->key : QString();
    lvwThis->clearItems();
    const int tab = CTabThis->currentIndex();
    // With no tab the list stays empty, and this counts as success.
    if (tab < 0)
        return true;
    const QString assortID = GetKeyID(CTabThis->tabData(tab).toString());
    RecordSet rooms = fThe().GetAllByAssortType(assortID);
    if (!rooms.isValid())
        return false;

    const QDateTime now = Clock::now();
    QVector<BoardItem> items;
    items.reserve(rooms.recordCount());
    for (rooms.moveFirst(); !rooms.eof(); rooms.moveNext()) {
        // Each room's shown state comes from its State and Other1 columns and the current time,
        // and rooms whose icon key fails the board filter are left out.
        const MainRules::ShownState shown = MainRules::RoomShownState(rooms.value(QStringLiteral("State")),
                                                                      rooms.text(QStringLiteral("Other1")), now);
        if (!MainRules::PassesFilter(m_boardFilter, shown.iconKey))
            continue;
        const QString expenseID = rooms.text(QStringLiteral("ExpenseID"));
        // The expense id fills both the id text and the tag; ShowHouseInfo looks up the bill by
        // that tag.
        items.append(BoardItem{QStringLiteral("K") + rooms.text(QStringLiteral("theid")),
                               rooms.text(QStringLiteral("theCode")), shown.iconKey, shown.text, expenseID, expenseID});
    }
    lvwThis->setItems(std::move(items));
    if (lvwThis->itemCount() > 0) {
        // The kept room falls back to row 0 when there is no key or the room is no longer listed,
        // for example when it was checked out under the "in use" filter.
        const int kept = selectedKey.isEmpty() ? -1 : lvwThis->findKey(selectedKey);
        lvwThis->selectRow(kept >= 0 ? kept : 0);
        // Only runs when there are rooms, so an emptied list leaves the panel and the command
        // states as they were.
        SetOperateState(automatic);
    }
    return true;
}

void frmMain::SetFilter(int filter)
{
    // For a known filter exactly one button ends checked; any other value unchecks all three and
    // is still stored.
    cmdShowAll->setChecked(filter == MainRules::FilterAll);
    cmdShowUse->setChecked(filter == MainRules::FilterInUse);
    cmdShowNoUse->setChecked(filter == MainRules::FilterNotInUse);
    m_boardFilter = filter;
    LoadHouseList();
}

void frmMain::cmdView_Click()
{
    // The button's text names the view that the next click switches to.
    if (lvwThis->view() == RoomBoardList::View::Icon) {
        lvwThis->setView(RoomBoardList::View::Report);
        cmdView->setText(QStringLiteral("显示图标"));
    } else {
        lvwThis->setView(RoomBoardList::View::Icon);
        cmdView->setText(QStringLiteral("显示详情"));
    }
}

void frmMain::SetOperateState(bool automatic)
{
    // Nothing changes without a selected room. Otherwise the panel is refilled and each command in
    // the enabling map, along with its toolbar twin if any, is set; commands not in the map keep
    // their state.
    const BoardItem *item = SelectedHouse();
    if (!item)
        return;
    const QString iconKey = item->iconKey;
    ShowHouseInfo(automatic);
    const QMap<QString, bool> enabling = MainRules::CommandEnabling(iconKey);
    for (auto it = enabling.constBegin(); it != enabling.constEnd(); ++it) {
        if (QAction *a = Action(it.key()))
            a->setEnabled(it.value());
        // An empty key means the menu item has no toolbar button.
        const QString toolKey = MainRules::ToolbarKeyOfMenu(it.key());
        if (!toolKey.isEmpty())
            if (QAction *b = Action(toolKey))
                b->setEnabled(it.value());
    }
}

void frmMain::DoHouseDefault()
{
    const BoardItem *item = SelectedHouse();
    if (!item)
        return;
    // The command run depends only on the selected room's shown state.
    MainCommands::Run(MainRules::DefaultCommand(item->iconKey));
}

const BoardItem *frmMain::SelectedHouse() const
{
    return lvwThis->selectedItem();
}

bool frmMain::UpdateHouseItem(const QString &key, const QString &iconKey, const QString &stateText,
                              const QString &idText)
{
    // Patches one row without reloading; answers false when the key is not on the board, such as a
    // room the filter hides.
    const int row = lvwThis->findKey(key);
    if (row < 0)
        return false;
    BoardItem item = lvwThis->item(row);
    item.iconKey = iconKey;
    item.stateText = stateText;
    item.idText = idText;
    // The tag gets the id text, just as LoadHouseList sets it.
    item.tag = idText;
    lvwThis->setItem(row, item);
    lvwThis->selectRow(row);
    SetOperateState();
    return true;
}

// ---------------------------------------------------------------- panel

void frmMain::ClearHouseInfo()
{
    // Cleared first so that a room that is not in use, or has no bill, shows nothing left over
    // from the previous room.
    for (QLabel *l : {lblHouse, lblPayLevelName, lblPayLevelType, lblIsUseMinMoney, lblOpentime, lblExpendtime,
                      lblEmployee, lblCustomerNum, lblDesc})
        l->clear();
    for (QLabel *l : {lblHouseMoney, lblExpenseMoney, lblOughtMoney})
        l->setText(QStringLiteral("￥0.00"));
    lvwDetail->clearItems();
}

void frmMain::ShowHouseInfo(bool automatic)
{
    const BoardItem *selected = SelectedHouse();
    if (!selected)
        return;
    BusyScope busy(m_busy);
    // A copy: a box shown below may let the list change under us.
    const BoardItem item = *selected;
    ClearHouseInfo();

    RecordSet room = fThe().GetLinkByID(GetKeyID(item.key));
    if (room.isValid() && !room.isEmpty()) {
        room.moveFirst();
        lblHouse->setText(room.text(QStringLiteral("AssortName")) + QLatin1Char(' ')
                          + room.text(QStringLiteral("TheCode")));
        lblPayLevelName->setText(room.text(QStringLiteral("PayLevelName")));
    }
    // Only rooms in use get bill details; the others show just their name and pay level.
    if (item.iconKey != MainRules::KeyUse)
        return;

    const QDateTime now = Clock::now();
    Money wareMoney;
    std::optional<Money> houseMoney;
    // The call also fills the goods and room charges. A timer refresh warns about a plan once per
    // bill, and a cashier's selection warns each time.
    RecordSet bill = fExpense().GetByIDCurrency(item.tag, now, wareMoney, houseMoney,
                                                automatic ? fExpense::PlanWarning::OncePerBill
                                                          : fExpense::PlanWarning::EachTime);
    if (bill.isValid() && !bill.isEmpty()) {
        bill.moveFirst();
        const QDateTime opened = bill.dateTime(QStringLiteral("OpenTime"));
        lblOpentime->setText(opened.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")));
        // The time used is shown only when the open time could be read.
        lblExpendtime->setText(opened.isValid() ? MainRules::TimeUsedText(opened, now) : QString());
        lblEmployee->setText(bill.text(QStringLiteral("employeename")));
        lblExpenseMoney->setText(wareMoney.toCurrencyString());
        if (!houseMoney) {
            // A charge that could not be computed is not shown as money.
            lblHouseMoney->setText(QStringLiteral("无法计算"));
            lblOughtMoney->setText(QStringLiteral("无法计算"));
        } else {
            lblHouseMoney->setText(houseMoney->toCurrencyString());
            // The amount due is the room charge plus the goods; for example, 120.00 plus 35.50
            // gives 155.50.
            lblOughtMoney->setText((*houseMoney + wareMoney).toCurrencyString());
        }
        lblCustomerNum->setText(bill.text(QStringLiteral("CustomerNum")));
        lblDesc->setText(bill.text(QStringLiteral("Description")));
        // IsUseMinMoney must be exactly 1 to read as used, while any nonzero payLevelType reads as
        // time-based.
        lblIsUseMinMoney->setText(bill.number(QStringLiteral("IsUseMinMoney")) == 1 ? QStringLiteral("使用")
                                                                                    : QStringLiteral("不使用"));
        lblPayLevelType->setText(bill.number(QStringLiteral("payLevelType")) != 0 ? QStringLiteral("按时间计费")
                                                                                  : QStringLiteral("固定费率"));
    }
    // The detail list is loaded even when the bill query failed or came back empty.
    mdThisSql::LoadDataExpenseDetail(item.tag, lvwDetail, false);
}

// ---------------------------------------------------------------- search

bool frmMain::txtFindHouse_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    txtFindHouseInfo->clear();
    const bool keypad = modifiers & Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space;
    const bool multiply = key == Qt::Key_Asterisk && keypad;
    const bool divide = key == Qt::Key_Slash && keypad;
    // False lets the box handle the key as usual; true means the key was consumed.
    if (!enter && !space && !multiply && !divide)
        return false; // typed as usual

    const QString typed = txtFindHouse->text();
    int found = -1;
    // Finds the first room whose text starts with the typed text, ignoring case; empty text
    // matches the first room.
    for (int i = 0; i < lvwThis->itemCount(); ++i) {
        if (lvwThis->item(i).text.startsWith(typed, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        txtFindHouseInfo->setText(QStringLiteral("当前的包厢列表中没找到此包厢！"));
        ZRmdForm::SelectControl(txtFindHouse);
        return true;
    }
    lvwThis->selectRow(found);
    SetOperateState();

    // Puts the typed text back and selects it, so the next room number typed replaces it.
    auto restore = [this, typed] {
        txtFindHouse->setText(typed);
        ZRmdForm::SelectControl(txtFindHouse);
    };
    // Enter moves to the list. Space runs the default command. Keypad * checks out only while
    // mnuOpEnd is enabled. Keypad / only selects the room.
    if (enter) {
        lvwThis->setFocus();
    } else if (space) {
        DoHouseDefault();
        restore();
    } else if (multiply) {
        QAction *checkout = Action(QStringLiteral("mnuOpEnd"));
        if (checkout && checkout->isEnabled())
            MainCommands::Run(QStringLiteral("DoCloseHouse"));
        restore();
    }
    return true;
}

// ---------------------------------------------------------------- interval

void frmMain::txtTime_LostFocus()
{
    // Auto refresh is turned off first, so an interval read as zero leaves it off.
    tmRefurbish->stop();
    m_autoRefreshOn = false;
    const MainRules::IntervalInput in = MainRules::ReadIntervalBox(txtTime->text());
    // The box shows the interval as it was read.
    if (txtTime->text() != in.boxText)
        txtTime->setText(in.boxText);
    tmRefurbish->setInterval(in.milliseconds);
    if (in.milliseconds > 0) {
        m_autoRefreshOn = true;
        tmRefurbish->start();
    }
    // The warning comes after the timer is already running at the short interval.
    if (in.warnTooShort)
        Dialogs::warning(MainRules::TooShortWarning);
}
