// The room board: room-type tabs, the room list with its filters, the
// selected room's information panel, the room search and the refresh
// interval. Commands go to the window through signals.
#include "RoomBoard.h"

#include "BillLineLists.h"
#include "BillLines.h"
#include "Clock.h"
#include "DynamicHelp.h"
#include "ErrorTrap.h"
#include "FigureBoxes.h"
#include "FormHelpers.h"
#include "MainBoardQueries.h"
#include "MainCommands.h"
#include "MainRules.h"
#include "Money.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "RoomInfo.h"
#include "RoomStates.h"
#include "Settings.h"
#include "StoredFigure.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using NewID::GetKeyID;

namespace {

// The help texts and pictures of the board are kept under the main window's name.
const QString FormName = QStringLiteral("frmMain");

// Room-state pictures: list key and file key (the file of the reserved state
// is named "Reserve").
const QVector<QPair<QString, QString>> StatePictures = {
    {QStringLiteral("Common"), QStringLiteral("Common")}, {QStringLiteral("Use"), QStringLiteral("Use")},
    {QStringLiteral("Stop"), QStringLiteral("Stop")},     {QStringLiteral("Reservation"), QStringLiteral("Reserve")},
    {QStringLiteral("Lock"), QStringLiteral("Lock")},
};

// A plain picture for a room state whose file is missing, so that the board
// never shows rooms without a picture.
QIcon drawnStateIcon(const QString &key)
{
    // Every key not named below, "Common" included, keeps the green fill; "Use", "Stop",
    // "Reservation" and "Lock" each get their own colour. Only the fill depends on the key.
    QColor fill(0x3d, 0x8b, 0x3d);
    if (key == QLatin1String("Use"))
        fill = QColor(0xd9, 0x53, 0x4f);
    else if (key == QLatin1String("Stop"))
        fill = QColor(0x88, 0x88, 0x88);
    else if (key == QLatin1String("Reservation"))
        fill = QColor(0xf0, 0xad, 0x4e);
    else if (key == QLatin1String("Lock"))
        fill = QColor(0x33, 0x66, 0xaa);
    // The pixmap starts transparent, so only the rounded square shows. The square runs from 3 to
    // 45 and leaves a 3-pixel margin on each side of the 48-pixel icon. The pen is the fill made
    // 30% darker and draws the outline.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(fill.darker(130));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
    return QIcon(pm);
}

// Builds a caption for the left column of the panel's grid: grey text, aligned right, so that it
// sits next to its value.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color:#555;"));
    return l;
}

// Builds a value label with an object name, so it can be found by name. Its text can be selected
// with the mouse, so a shown value can be copied.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Builds a sunken horizontal line that separates the sections of the panel.
QFrame *rule(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Counts a board or panel fill in progress, also across the boxes it shows.
class BusyScope
{
public:
    // Each scope adds one on entry and takes one away when it is destroyed, on every return path,
    // early false returns included. The scopes nest: RefreshBoard, then LoadHouseList, then
    // SetOperateState, then ShowHouseInfo can bring the counter to 3, and it is back at 0 only
    // when the outermost scope ends. Copying is deleted so that one entry is never counted down
    // twice.
    explicit BusyScope(int &counter) : m_counter(counter) { ++m_counter; }
    ~BusyScope() { --m_counter; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    // A reference to the board's counter, so a scope must end before the board does.
    int &m_counter;
};

} // namespace

// Builds the controls only. No room data is read here; only the empty columns of the bill's lines
// are set up. The timer is created stopped and has no interval until readRefreshInterval or the
// interval box sets one.
RoomBoard::RoomBoard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageBoard"));
    QWidget *page = this;
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(6);

    // Left: filters and view, room types, rooms and the bill's lines.
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    auto *bar = new QHBoxLayout;
    // The buttons take no focus, so a click leaves the focus in the list or the search box where
    // it was.
    auto button = [page](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(88);
    };
    button(cmdShowAll, "cmdShowAll", QStringLiteral("全部显示"));
    button(cmdShowUse, "cmdShowUse", QStringLiteral("显示在用"));
    button(cmdShowNoUse, "cmdShowNoUse", QStringLiteral("显示空闲"));
    button(cmdView, "cmdView", QStringLiteral("显示详情"));
    button(cmdRefurbish, "cmdRefurbish", QStringLiteral("刷新显示"));
    // Only these three buttons can be checked. setFilter keeps exactly one of them checked; no
    // button group does this.
    for (QPushButton *b : {cmdShowAll, cmdShowUse, cmdShowNoUse}) {
        b->setCheckable(true);
        bar->addWidget(b);
    }
    cmdShowAll->setChecked(true);
    bar->addSpacing(12);
    bar->addWidget(cmdView);
    bar->addWidget(cmdRefurbish);
    bar->addStretch(1);
    left->addLayout(bar);
    connect(cmdShowAll, &QPushButton::clicked, this, [this] { setFilter(MainRules::FilterAll); });
    connect(cmdShowUse, &QPushButton::clicked, this, [this] { setFilter(MainRules::FilterInUse); });
    connect(cmdShowNoUse, &QPushButton::clicked, this, [this] { setFilter(MainRules::FilterNotInUse); });
    connect(cmdView, &QPushButton::clicked, this, &RoomBoard::cmdView_Click);
    // A manual refresh always goes back to the first tab and is not automatic, so the selection
    // starts again from the first room.
    connect(cmdRefurbish, &QPushButton::clicked, this, [this] { RefreshBoard(0); });

    CTabThis = new QTabBar(page);
    CTabThis->setObjectName(QStringLiteral("CTabThis"));
    CTabThis->setExpanding(false);
    CTabThis->setUsesScrollButtons(true);
    CTabThis->setDrawBase(true);
    left->addWidget(CTabThis);
    // The new index is ignored because LoadHouseList reads the current tab itself. RefreshBoard
    // blocks this signal while it rebuilds, so a rebuild loads the list once and not once for each
    // tab.
    connect(CTabThis, &QTabBar::currentChanged, this, [this](int) { LoadHouseList(); });

    auto *split = new QSplitter(Qt::Vertical, page);
    split->setObjectName(QStringLiteral("splitBoard"));
    lvwThis = new RoomBoardList(split);
    lvwDetail = new BillLineLists::LineList(split);
    lvwDetail->setObjectName(QStringLiteral("lvwDetail"));
    lvwDetail->setAlternatingRowColors(true);
    split->addWidget(lvwThis);
    split->addWidget(lvwDetail);
    // Rooms and bill lines share the height 3:2, and neither part can be collapsed to nothing.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    left->addWidget(split, 1);
    h->addLayout(left, 1);

    connect(lvwThis, &RoomBoardList::itemClicked, this, [this](int) { SetOperateState(); });
    connect(lvwThis, &RoomBoardList::itemDoubleClicked, this, [this](int) { DoHouseDefault(); });
    connect(lvwThis, &RoomBoardList::returnPressed, this, &RoomBoard::DoHouseDefault);
    // Space asks to close the room only when the selected room is in use (its key is compared
    // without regard to case). In any other state the key does nothing.
    connect(lvwThis, &RoomBoardList::spacePressed, this, [this] {
        const BoardItem *it = selectedHouse();
        if (it && it->iconKey.compare(MainRules::KeyUse, Qt::CaseInsensitive) == 0)
            emit commandRequested(MainCommands::Procedures::DoCloseHouse.name);
    });
    connect(lvwThis, &RoomBoardList::contextMenuAt, this, &RoomBoard::contextMenuRequested);
    connect(lvwThis, &RoomBoardList::focusEntered, this,
            [] { DynamicHelp::ShowHelp(FormName, QStringLiteral("lvwThis")); });

    // Right: interval, room information, search and the help box.
    auto *panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("fraInfo"));
    panel->setFixedWidth(268);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(10, 8, 10, 8);
    pv->setSpacing(6);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("刷新时间(秒):"), panel));
    txtTime = new QLineEdit(panel);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    txtTime->setMaximumWidth(70);
    txtTime->setText(QStringLiteral("0"));
    // The filter catches the box losing the focus, which applies the interval.
    txtTime->installEventFilter(this);
    timeRow->addWidget(txtTime);
    timeRow->addStretch(1);
    pv->addLayout(timeRow);

    lblHouse = valueLabel("lblHouse", panel);
    QFont big = lblHouse->font();
    // The room title is 1.35 times the normal size and bold, for example 9 pt becomes 12.15 pt.
    big.setPointSizeF(big.pointSizeF() * 1.35);
    big.setBold(true);
    lblHouse->setFont(big);
    lblHouse->setStyleSheet(QStringLiteral("color:#1a56b0;"));
    lblHouse->setMinimumHeight(28);
    pv->addWidget(lblHouse);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    // The row counter is captured by reference. Each addField puts its caption in column 0 and its
    // value in column 1, then moves down one row; the rules and the remark row advance the same
    // counter.
    int row = 0;
    auto addField = [&](const QString &caption, QLabel *&target, const char *name) {
        target = valueLabel(name, panel);
        grid->addWidget(captionLabel(caption, panel), row, 0);
        grid->addWidget(target, row, 1);
        ++row;
    };
    addField(QStringLiteral("计费标准:"), lblPayLevelName, "lblPayLevelName");
    addField(QStringLiteral("计费方式:"), lblPayLevelType, "lblPayLevelType");
    addField(QStringLiteral("最低消费:"), lblIsUseMinMoney, "lblIsUseMinMoney");
    // The rule takes one row and spans both columns.
    grid->addWidget(rule(panel), row++, 0, 1, 2);
    addField(QStringLiteral("开单时间:"), lblOpentime, "lblOpentime");
    addField(QStringLiteral("消费时间:"), lblExpendtime, "lblExpendtime");
    addField(QStringLiteral("服务员:"), lblEmployee, "lblEmployee");
    addField(QStringLiteral("顾客人数:"), lblCustomerNum, "lblCustomerNum");
    addField(QStringLiteral("包厢金额:"), lblHouseMoney, "lblHouseMoney");
    addField(QStringLiteral("消费金额:"), lblExpenseMoney, "lblExpenseMoney");
    addField(QStringLiteral("金额合计:"), lblOughtMoney, "lblOughtMoney");
    lblOughtMoney->setStyleSheet(QStringLiteral("color:#c0392b; font-weight:bold;"));
    lblDesc = valueLabel("lblDesc", panel);
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The minimum height is two lines plus 2 pixels, so a one-line remark and a two-line remark
    // take the same room in the panel.
    lblDesc->setMinimumHeight(2 * lblDesc->fontMetrics().lineSpacing() + 2);
    auto *descCaption = captionLabel(QStringLiteral("开单备注:"), panel);
    descCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(descCaption, row, 0);
    grid->addWidget(lblDesc, row++, 1);
    pv->addLayout(grid);
    pv->addWidget(rule(panel));

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("包厢操作(F5):"), panel));
    txtFindHouse = new QLineEdit(panel);
    txtFindHouse->setObjectName(QStringLiteral("txtFindHouse"));
    txtFindHouse->setPlaceholderText(QStringLiteral("输入包厢号"));
    // The filter handles the search keys and shows the box's help when it gets the focus.
    txtFindHouse->installEventFilter(this);
    findRow->addWidget(txtFindHouse, 1);
    pv->addLayout(findRow);
    txtFindHouseInfo = new QLineEdit(panel);
    txtFindHouseInfo->setObjectName(QStringLiteral("txtFindHouseInfo"));
    txtFindHouseInfo->setReadOnly(true);
    // The box is read-only and disabled; it only shows the search's messages.
    txtFindHouseInfo->setEnabled(false);
    txtFindHouseInfo->setFrame(false);
    txtFindHouseInfo->setStyleSheet(QStringLiteral("background:#ffffe1; color:#b03a2e;"));
    pv->addWidget(txtFindHouseInfo);

    auto *helpBox = new QGroupBox(QStringLiteral("动态帮助"), panel);
    helpBox->setObjectName(QStringLiteral("fraHelp"));
    auto *hv = new QVBoxLayout(helpBox);
    hv->setContentsMargins(4, 4, 4, 4);
    txtHelp = new QPlainTextEdit(helpBox);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setReadOnly(true);
    txtHelp->setFrameShape(QFrame::NoFrame);
    txtHelp->setFocusPolicy(Qt::NoFocus);
    txtHelp->viewport()->setMouseTracking(true);
    QPalette pal = txtHelp->palette();
    pal.setColor(QPalette::Base, Qt::white);
    txtHelp->setPalette(pal);
    hv->addWidget(txtHelp);
    pv->addWidget(helpBox, 1);
    h->addWidget(panel);

    // Columns of the bill's lines before any bill is shown.
    ErrorTrap::runRead([this] { BillLineLists::LoadDataExpenseDetail(QString(), lvwDetail, false); });

    // Its timeout runs RefreshNow, which ignores a tick that comes while a fill is in progress.
    tmRefurbish = new QTimer(this);
    tmRefurbish->setObjectName(QStringLiteral("tmRefurbish"));
    connect(tmRefurbish, &QTimer::timeout, this, &RoomBoard::RefreshNow);
}

// ---------------------------------------------------------------- board

bool RoomBoard::RefreshBoard(int tabIndex, bool automatic)
{
    // The counter stays up for the whole rebuild, so a timer tick in between does nothing.
    BusyScope busy(m_busy);
    {
        // Tabs are removed from last to first with the bar's signals blocked, so no removal
        // reloads the list.
        const QSignalBlocker block(CTabThis);
        while (CTabThis->count() > 0)
            CTabThis->removeTab(CTabThis->count() - 1);
    }
    // When the query fails, the tabs stay empty, the list is not reloaded and false is returned.
    RecordSet types;
    if (!ErrorTrap::runRead([&] { types = MainBoardQueries::roomTypes(); }))
        return false;
    {
        const QSignalBlocker block(CTabThis);
        for (types.moveFirst(); !types.eof(); types.moveNext()) {
            // A tab takes "&" for a shortcut letter; the name shows as typed.
            const int i = CTabThis->addTab(
                types.text(QStringLiteral("AssortName")).replace(QLatin1Char('&'), QStringLiteral("&&")));
            // Each tab's data is "K" followed by the type's id; LoadHouseList reads it back
            // through GetKeyID.
            CTabThis->setTabData(i, QStringLiteral("K") + types.text(QStringLiteral("AssortID")));
        }
    }
    // A hidden tab bar does not tell its layout that its size changed.
    CTabThis->updateGeometry();

    // The signal is emitted even when there are no room types, and always before the list loads.
    emit tabsRebuilt();

    // With no room types the list is not reloaded and the result is true.
    if (CTabThis->count() == 0)
        return true;
    {
        const QSignalBlocker block(CTabThis);
        // An index out of range falls back to the first tab; for example tabIndex 5 with 3 tabs
        // gives 0. The signal is blocked so that the one load below carries the automatic flag.
        CTabThis->setCurrentIndex(tabIndex >= 0 && tabIndex < CTabThis->count() ? tabIndex : 0);
    }
    return LoadHouseList(automatic);
}

void RoomBoard::RefreshNow()
{
    // A fill in progress (a box of it may be open) is never entered again;
    // the timer rests until the fill, and any box it shows, is over.
    if (m_busy > 0)
        return;
    // The timer stops during the refresh and restarts afterwards, so the next tick comes a full
    // interval after the refresh ends.
    tmRefurbish->stop();
    RefreshBoard(CTabThis->currentIndex(), true);
    // A timer that is off or held stays stopped.
    if (m_autoRefreshOn && !m_refreshHeld)
        tmRefurbish->start();
}

bool RoomBoard::LoadHouseList(bool automatic)
{
    BusyScope busy(m_busy);
    // The cashier's room stays selected through the timer's refresh, so a key
    // pressed just after one acts on the room that was clicked; any other
    // reload starts from the first room.
    const BoardItem *before = automatic ? lvwThis->selectedItem() : nullptr;
    // The key is copied before clearItems, because the selected item goes away with the old items.
    const QString selectedKey = before ? before->key : QString();
    lvwThis->clearItems();
    const int tab = CTabThis->currentIndex();
    // With no current tab the list stays empty and the result is true.
    if (tab < 0)
        return true;
    const QString assortID = GetKeyID(CTabThis->tabData(tab).toString());
    QVector<RoomStates::RoomRow> rooms;
    if (!ErrorTrap::runRead([&] { rooms = RoomStates::roomsOfType(assortID); }))
        return false;

    // One time is taken for all rooms, so every lock's end is judged at the same moment.
    const QDateTime now = Clock::now();
    QVector<BoardItem> items;
    items.reserve(rooms.size());
    for (const RoomStates::RoomRow &room : qAsConst(rooms)) {
        const MainRules::ShownState shown = MainRules::roomShownState(room.state, room.lockUntil, now);
        // Rooms that the current filter leaves out are not added.
        if (!MainRules::passesFilter(m_boardFilter, shown.iconKey))
            continue;
        // The key is "K" followed by the room id. The bill id fills both idText and tag, which
        // updateHouseItem also keeps equal.
        items.append(BoardItem{QStringLiteral("K") + room.theID, room.theCode, shown.iconKey, shown.text,
                               room.expenseID, room.expenseID});
    }
    lvwThis->setItems(std::move(items));
    // When no room passes the filter, nothing is selected and the panel is not filled again.
    if (lvwThis->itemCount() > 0) {
        // The kept room is selected again if it is still listed after the filter; otherwise the
        // first row is selected.
        const int kept = selectedKey.isEmpty() ? -1 : lvwThis->findKey(selectedKey);
        lvwThis->selectRow(kept >= 0 ? kept : 0);
        // The automatic flag goes through to the read, so a timer refresh warns of a missing plan
        // once per bill and not on each tick.
        SetOperateState(automatic);
    }
    return true;
}

void RoomBoard::setFilter(int filter)
{
    cmdShowAll->setChecked(filter == MainRules::FilterAll);
    cmdShowUse->setChecked(filter == MainRules::FilterInUse);
    cmdShowNoUse->setChecked(filter == MainRules::FilterNotInUse);
    m_boardFilter = filter;
    LoadHouseList();
}

void RoomBoard::cmdView_Click()
{
    // Switches between the icon view and the report view; the button always names the view it
    // would switch to next.
    if (lvwThis->view() == RoomBoardList::View::Icon) {
        lvwThis->setView(RoomBoardList::View::Report);
        cmdView->setText(QStringLiteral("显示图标"));
    } else {
        lvwThis->setView(RoomBoardList::View::Icon);
        cmdView->setText(QStringLiteral("显示详情"));
    }
}

void RoomBoard::SetOperateState(bool automatic)
{
    const BoardItem *item = selectedHouse();
    if (!item)
        return;
    // The state is copied before ShowHouseInfo, which may show a box while the list changes.
    const QString iconKey = item->iconKey;
    ShowHouseInfo(automatic);
    emit roomChosen(iconKey);
}

void RoomBoard::DoHouseDefault()
{
    const BoardItem *item = selectedHouse();
    if (!item)
        return;
    // MainCommands chooses the procedure from the room's state on the board.
    emit commandRequested(MainCommands::roomDefault(item->iconKey));
}

const BoardItem *RoomBoard::selectedHouse() const
{
    return lvwThis->selectedItem();
}

bool RoomBoard::updateHouseItem(const QString &key, const QString &iconKey, const QString &stateText,
                                const QString &idText)
{
    // Returns false when the room is not on the board, for example when the filter leaves it out
    // or it belongs to another tab.
    const int row = lvwThis->findKey(key);
    if (row < 0)
        return false;
    // The item is copied, changed and written back, with tag kept equal to idText as LoadHouseList
    // sets them.
    BoardItem item = lvwThis->item(row);
    item.iconKey = iconKey;
    item.stateText = stateText;
    item.idText = idText;
    item.tag = idText;
    lvwThis->setItem(row, item);
    // The changed room is selected and the panel is filled again for it.
    lvwThis->selectRow(row);
    SetOperateState();
    return true;
}

// ---------------------------------------------------------------- panel

void RoomBoard::ClearHouseInfo()
{
    for (QLabel *l : {lblHouse, lblPayLevelName, lblPayLevelType, lblIsUseMinMoney, lblOpentime, lblExpendtime,
                      lblEmployee, lblCustomerNum, lblDesc})
        l->clear();
    // The three money labels show zero rather than nothing.
    for (QLabel *l : {lblHouseMoney, lblExpenseMoney, lblOughtMoney})
        l->setText(QStringLiteral("￥0.00"));
    lvwDetail->clearItems();
}

void RoomBoard::ShowHouseInfo(bool automatic)
{
    const BoardItem *selected = selectedHouse();
    if (!selected)
        return;
    BusyScope busy(m_busy);
    // A copy: a box shown while reading may let the list change under us.
    const BoardItem item = *selected;
    // The panel is cleared before the read, so a failed read leaves it empty rather than showing
    // the last room.
    ClearHouseInfo();
    // reads collects the failures noted during the read; showNotedFailures shows them once the
    // read is over.
    NotedFailures::Collector reads;
    // The room id comes from the item's key. Whether the room is in use and the bill id (the tag)
    // decide which bill is read; the automatic flag sets how often the missing-plan warning comes.
    const RoomInfo::Info info = RoomInfo::forRoom(
        GetKeyID(item.key), item.iconKey == MainRules::KeyUse, item.tag, Clock::now(),
        automatic ? Bills::PlanWarning::OncePerBill : Bills::PlanWarning::EachTime);
    ErrorTrap::showNotedFailures();
    // The missing-plan warning is shown as a refusal box over the board.
    if (info.warnMissingPlan)
        ErrorTrap::show(Failure::refusal(Bills::MissingPlanWarning), this);
    showInfo(info);
    // Bill lines are loaded only for a room in use; for any other room the list stays cleared.
    if (item.iconKey == MainRules::KeyUse)
        ErrorTrap::runRead([&] { BillLineLists::LoadDataExpenseDetail(item.tag, lvwDetail, false); });
}

void RoomBoard::showInfo(const RoomInfo::Info &info)
{
    // The panel is cleared here too, because showInfo can be called on its own.
    ClearHouseInfo();
    if (info.roomFound) {
        lblHouse->setText(info.title);
        lblPayLevelName->setText(info.planName);
    }
    // Without an open bill, only the title and the plan name are shown and the money labels stay
    // at zero.
    if (!info.bill)
        return;
    const RoomInfo::OpenBill &bill = *info.bill;
    lblOpentime->setText(bill.openTime.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")));
    // The time used is shown only when the opening time is valid; otherwise the label stays empty.
    lblExpendtime->setText(bill.openTime.isValid() ? MainRules::timeUsedText(bill.openTime, info.asOf) : QString());
    lblEmployee->setText(bill.employeeName);
    lblExpenseMoney->setText(bill.goodsMoney.toCurrencyString());
    // A damaged bill shows the stored-figure mark in all three money labels, which replaces the
    // goods money set just above.
    if (bill.damaged) {
        for (QLabel *l : {lblExpenseMoney, lblHouseMoney, lblOughtMoney})
            l->setText(StoredFigure::mark());
    } else if (bill.stayUnknown) {
        // Opened by a station whose clock runs ahead: the stay so far is
        // unknown, as its time shows.
        lblHouseMoney->setText(BillLines::UnknownText);
        lblOughtMoney->setText(BillLines::UnknownText);
    } else if (const std::optional<Money> total = bill.total()) {
        lblHouseMoney->setText(bill.roomCharge->toCurrencyString());
        lblOughtMoney->setText(total->toCurrencyString());
    } else {
        // A charge that could not be computed is not shown as money.
        lblHouseMoney->setText(QStringLiteral("无法计算"));
        lblOughtMoney->setText(QStringLiteral("无法计算"));
    }
    lblCustomerNum->setText(bill.customerNum);
    lblDesc->setText(bill.description);
    // The two flags become the words shown, for example byTime false shows 固定费率.
    lblIsUseMinMoney->setText(bill.useMinMoney ? QStringLiteral("使用") : QStringLiteral("不使用"));
    lblPayLevelType->setText(bill.byTime ? QStringLiteral("按时间计费") : QStringLiteral("固定费率"));
}

// ---------------------------------------------------------------- search

bool RoomBoard::txtFindHouse_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Every key clears the message, so a "not found" notice is gone on the next keystroke.
    txtFindHouseInfo->clear();
    const bool keypad = modifiers & Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space;
    // Only the keypad's * and / count; the same keys on the main keyboard type as usual.
    const bool multiply = key == Qt::Key_Asterisk && keypad;
    const bool divide = key == Qt::Key_Slash && keypad;
    if (!enter && !space && !multiply && !divide)
        return false; // typed as usual

    // Finds the first listed room whose text starts with the typed text, ignoring case. For
    // example, "8" picks whichever of 801 and 808 comes first; an empty box matches the first
    // room.
    const QString typed = txtFindHouse->text();
    int found = -1;
    for (int i = 0; i < lvwThis->itemCount(); ++i) {
        if (lvwThis->item(i).text.startsWith(typed, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    // When nothing matches, the message is shown and the text is selected so it can be typed over;
    // the key is swallowed.
    if (found < 0) {
        txtFindHouseInfo->setText(QStringLiteral("当前的包厢列表中没找到此包厢！"));
        FormHelpers::SelectControl(txtFindHouse);
        return true;
    }
    lvwThis->selectRow(found);
    SetOperateState();

    // Puts the typed text back and selects it in the box, so the next room number replaces it.
    auto restore = [this, typed] {
        txtFindHouse->setText(typed);
        FormHelpers::SelectControl(txtFindHouse);
    };
    // Enter moves the focus to the list. Keypad / only selects and shows the room.
    if (enter) {
        lvwThis->setFocus();
    } else if (space) {
        DoHouseDefault();
        restore();
    } else if (multiply) {
        emit checkoutRequested();
        restore();
    }
    // A handled key returns true, so eventFilter keeps it from the box.
    return true;
}

// ---------------------------------------------------------------- interval

void RoomBoard::readRefreshInterval()
{
    // The timer stays stopped and off until the stored figure has been read.
    tmRefurbish->stop();
    m_autoRefreshOn = false;
    const StoredFigure figure = StoredFigure::readSetting(Settings::text(Settings::Id::RefurbishTime));
    m_intervalDamaged = figure.damaged;
    FigureBoxes::showOnly(txtTime, figure, QString());
    // When the stored figure is damaged, the timer stays off and the box keeps what showOnly put
    // in it.
    if (m_intervalDamaged)
        return;
    const int seconds = Settings::refreshSeconds();
    // The timer runs only from 3 seconds up. For example, 2 leaves it off although the box shows
    // 2, and 10 gives a 10000 ms interval.
    m_autoRefreshOn = seconds >= 3;
    txtTime->setText(QString::number(seconds));
    tmRefurbish->setInterval(seconds * 1000);
    if (m_autoRefreshOn)
        tmRefurbish->start();
}

std::optional<QString> RoomBoard::intervalText() const
{
    // No text while the stored interval is damaged, so the stored value is left as it is.
    if (m_intervalDamaged)
        return std::nullopt;
    return txtTime->text();
}

void RoomBoard::holdRefresh(bool hold)
{
    // While held, RefreshNow does not start the timer again.
    m_refreshHeld = hold;
    if (hold)
        tmRefurbish->stop();
}

void RoomBoard::txtTime_LostFocus()
{
    // Passing through the box of a damaged interval gives it no figure.
    if (m_intervalDamaged) {
        // A blank box leaves the damaged interval as stored. Typed text clears the flag and is
        // shown as a normal figure.
        if (txtTime->text().trimmed().isEmpty())
            return;
        m_intervalDamaged = false;
        FigureBoxes::showOnly(txtTime, StoredFigure(), txtTime->text());
    }
    tmRefurbish->stop();
    m_autoRefreshOn = false;
    // readIntervalBox gives the box's text as it should read, the interval in milliseconds and any
    // warning. The box is rewritten only when its text differs.
    const MainRules::IntervalInput in = MainRules::readIntervalBox(txtTime->text());
    if (txtTime->text() != in.boxText)
        txtTime->setText(in.boxText);
    tmRefurbish->setInterval(in.milliseconds);
    // An interval of zero leaves automatic refresh off.
    if (in.milliseconds > 0) {
        m_autoRefreshOn = true;
        tmRefurbish->start();
    }
    // The warning is shown after the timer has been set, so the new interval already applies while
    // the box is open.
    if (!in.warning.isEmpty())
        ErrorTrap::show(Failure::refusal(in.warning), this);
}

// ---------------------------------------------------------------- keys and pictures

void RoomBoard::focusSearch()
{
    FormHelpers::SelectControl(txtFindHouse);
}

bool RoomBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtTime && event->type() == QEvent::FocusOut) {
        // Another window or a pop-up taking the focus does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus that leaves for another window or a pop-up does not apply the interval.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtTime_LostFocus();
    } else if (watched == txtFindHouse) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A key handled by the search is swallowed; any other key reaches the box.
            if (txtFindHouse_KeyDown(key->key(), key->modifiers()))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            DynamicHelp::ShowHelp(FormName, QStringLiteral("txtFindHouse"));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoomBoard::setPictures(const ImageList &sortArrows)
{
    // Both lists are emptied first, so a second call does not add the pictures twice.
    imglstLvw.clear();
    imglstLvwSmall.clear();
    for (const auto &p : StatePictures) {
        // The picture is looked up by its file key and stored under its list key; for example the
        // file "Reserve" becomes "Reservation". A missing file is replaced by a drawn square.
        QIcon icon = FormHelpers::getControlIcon(FormName, QStringLiteral("imglstLvw"), p.second);
        if (icon.isNull())
            icon = drawnStateIcon(p.first);
        imglstLvw.add(p.first, icon);
        imglstLvwSmall.add(p.first, icon);
    }
    // The arrows are kept in a member, and the room list is given a pointer to that copy; the bill
    // lines get the arrows by value.
    m_sortArrows = sortArrows;
    lvwThis->setIcons(&imglstLvw, &imglstLvwSmall);
    lvwThis->setSortArrows(&m_sortArrows);
    // The room list starts sorted by its first column in ascending order.
    lvwThis->setSort(0, Qt::AscendingOrder);
    lvwDetail->setSortArrows(m_sortArrows);
}
