/*
 * The program's main window: a tab widget holding a start page, the room board and a memo page,
 * with menus, a toolbar and a status bar around it. The menus and the toolbar are built from
 * MainCommands tables. Each action runs a MainCommands procedure, and this window registers
 * handlers for its own procedures. The board's chosen room switches actions on and off through
 * MainRules. The start page is a QTextBrowser that shows local HTML pages; links on the program's
 * own pages can run command words. A single window lives in g_main: showMain creates it and runs
 * Init, whose failure deletes it again. A confirmed close saves settings, closes the other windows
 * and ends the program.
 */
#include "frmMain.h"
#include "Failure.h"
#include "ProgressBox.h"
#include "Result.h"
#include "ScreenFit.h"

#include "AppState.h"
#include "Clock.h"
#include "CommandWiring.h"
#include "ConfigIni.h"
#include "DataClear.h"
#include "DbBackup.h"
#include "Dialogs.h"
#include "DynamicHelp.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "MainCommands.h"
#include "MainRules.h"
#include "NotedFailures.h"
#include "OperationLog.h"
#include "Printers.h"
#include "Puissance.h"
#include "Settings.h"
#include "SettingsQueries.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The single main window. showMain sets it before Init so that Init can signal failure by clearing
// it; unload and the destructor also clear it.
frmMain *g_main = nullptr;
// Set by setLoginShower and called by ReLogin after the main window hides; when it is empty,
// ReLogin only hides and unloads.
std::function<void()> g_loginShower;

// Object name of the window, and the form name under which ErrorTrap and NotedFailures report this
// window's failures.
const QString FormName = QStringLiteral("frmMain");

// SetupForm looks each key up as Image/Main-lstTbl-<key>.ico in the application folder. A key
// whose file is missing gets a transparent placeholder icon instead.
const QStringList ToolbarPictureKeys = {
    QStringLiteral("OutSale"),  QStringLiteral("CloseHouse"),  QStringLiteral("OpenHouse"),
    QStringLiteral("Employee"), QStringLiteral("Expense"),     QStringLiteral("CheckForm"),
    QStringLiteral("Member"),   QStringLiteral("Reservation"), QStringLiteral("Find"),
    QStringLiteral("ReLogin"),  QStringLiteral("Option"),      QStringLiteral("Exit"),
    QStringLiteral("Chongzhi"), QStringLiteral("Home"),        QStringLiteral("MemberSetup"),
    QStringLiteral("Common"),   QStringLiteral("kc"),
};

// A parsed scheme longer than one letter is kept. A one-letter scheme (as in "C:\web\a.htm"), an
// empty scheme or an unparsable address is treated as a local path.
QUrl urlFromAddress(const QString &address)
{
    const QUrl url(address);
    // A drive letter or a plain path is a file; "http:", "file:" keep their scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(address);
}

// Every run is a first run until one ends through the confirmed exit.
bool firstRun()
{
    // SaveInfo stores IsTopRun as on during a confirmed exit, so this returns false from the next
    // start onward.
    return !ConfigIni::isOn(ConfigIni::Id::IsTopRun);
}

// Local files show as native paths and anything else as its full URL text. Used for the error page
// and for the stored home page.
QString addressText(const QUrl &url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

} // namespace

// Keeps the callback that receives each counted key press.
LockKeyWatcher::LockKeyWatcher(std::function<void(const QKeyEvent *)> onKey, QObject *parent)
    : QObject(parent), m_onKey(std::move(onKey))
{}

// Installed on the application, so it sees the key events of every object. It returns false, so
// events continue to their normal receivers.
bool LockKeyWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key press travels from the window to the focus widget and on to its
    // parents; it counts once, where it is first delivered to a widget.
    QObject *first = QApplication::focusWidget();
    // With no widget focused, the active window is the first receiver.
    if (!first)
        first = QApplication::activeWindow();
    // The same press also reaches the window and the focus widget's parents; only the first
    // receiver calls the callback, so each press toggles a state once.
    if (watched == first)
        m_onKey(static_cast<const QKeyEvent *>(event));
    return false;
}

// ---------------------------------------------------------------- lifetime

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    // The board is created here, before CommandWiring receives it.
    buildWindow();
    registerOwnCommands();
    CommandWiring::registerAll(this, board);
}

frmMain::~frmMain()
{
    // Detaches the application-wide key watcher and clears the command handlers and help hooks
    // that point into this window, so nothing calls into it after it is gone.
    qApp->removeEventFilter(m_lockKeys);
    MainCommands::clearHandlers(this);
    DynamicHelp::setHelpBox(static_cast<QPlainTextEdit *>(nullptr));
    DynamicHelp::setHelpMenuItem(nullptr);
    if (g_main == this)
        g_main = nullptr;
}

// Null before showMain, after unload, and after a failed Init.
frmMain *frmMain::instance()
{
    return g_main;
}

// The first call creates and initialises the window. Later calls only show the existing one; both
// paths raise and activate it.
frmMain *frmMain::showMain()
{
    if (!g_main) {
        auto *w = new frmMain;
        // Set before Init so that Init's failure path can null it, which the check below detects.
        g_main = w;
        w->Init();
        if (g_main != w) // Init failed and unloaded the window
            return nullptr;
        // Centred for its normal state, shown maximised.
        if (QScreen *screen = w->screen()) {
            // The normal-state geometry is centred so that restoring from maximised lands in the
            // middle of the screen.
            QRect r = w->geometry();
            r.moveCenter(screen->availableGeometry().center());
            w->setGeometry(r);
        }
        w->showMaximized();
    } else {
        g_main->show();
    }
    g_main->raise();
    g_main->activateWindow();
    return g_main;
}

// Deleting a null g_main does nothing, so calling this twice does no harm.
void frmMain::unload()
{
    delete g_main;
    g_main = nullptr;
}

void frmMain::setLoginShower(std::function<void()> shower)
{
    g_loginShower = std::move(shower);
}

// Integer arithmetic: 8880*96/1440 = 592 and 6510*96/1440 = 434, giving 592 × 434 pixels.
QSize frmMain::minimumWindowSize()
{
    // 8880 × 6510 twips at 96 dots per inch.
    return QSize(8880 * 96 / 1440, 6510 * 96 / 1440);
}

void frmMain::showEvent(QShowEvent *event)
{
    // Shown, the controls have their final fonts and styles: the smallest
    // size at which the board stays legible is known only now.
    setMinimumSize(minimumWindowSize().expandedTo(minimumSizeHint()));
    QMainWindow::showEvent(event);
}

// Only a normal-state window is enlarged. For example, 500 × 400 with a minimum of 592 × 434
// becomes 592 × 434; a side already above its minimum is kept.
void frmMain::ReSize()
{
    if (isMinimized() || isMaximized())
        return;
    const QSize min = minimumSize();
    if (width() < min.width() || height() < min.height())
        resize(qMax(width(), min.width()), qMax(height(), min.height()));
}

// ---------------------------------------------------------------- building

void frmMain::buildWindow()
{
    setObjectName(FormName);
    setWindowTitle(AppState::AppTitle);
    // A first minimum from the fixed size; it is raised again below, once all the pages exist.
    setMinimumSize(minimumWindowSize());
    resize(1180, 760);
    // Clamped after the resize, so 1180 × 760 does not overflow a smaller screen.
    ScreenFit::clampToScreen(this);

    buildMenus();
    buildToolbar();

    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    ctbThis->setDocumentMode(true);
    // Tab order matters: index 0 is the start page, 1 the board and 2 the memo. SetupForm,
    // ShowBoard, FindHouse and tmrHelp_Timer rely on these indices.
    ctbThis->addTab(buildStartPage(), QStringLiteral("系统导航"));
    board = new RoomBoard(this);
    ctbThis->addTab(board, QStringLiteral("日常营业"));
    ctbThis->addTab(buildMemoPage(), QStringLiteral("临时备忘录"));
    setCentralWidget(ctbThis);

    buildStatusBar();
    // Never smaller than the board page needs with this system's fonts: below
    // that its filters overlap and the panel's rows collapse.
    setMinimumSize(minimumWindowSize().expandedTo(minimumSizeHint()));

    connectBoard();
    // Created stopped; Init starts it once the board has loaded.
    tmrHelp = new QTimer(this);
    tmrHelp->setObjectName(QStringLiteral("tmrHelp"));
    tmrHelp->setInterval(1000);
    connect(tmrHelp, &QTimer::timeout, this, &frmMain::tmrHelp_Timer);

    // Both hooks are cleared again in the destructor.
    DynamicHelp::setHelpBox(board->txtHelp);
    DynamicHelp::setHelpMenuItem(action(QStringLiteral("mnuZRHelp")));
}

// A menu with no items becomes a plain action on the menu bar that runs its command directly. An
// item with an empty caption becomes a separator. Every action is stored in m_actions under its
// name, which is where action() finds it.
void frmMain::buildMenus()
{
    for (const MainCommands::Menu &m : MainCommands::menuBar()) {
        if (m.items.isEmpty()) {
            QAction *top = menuBar()->addAction(m.caption);
            top->setObjectName(m.name);
            m_actions.insert(m.name, top);
            // The command is copied into the lambda, so the handler does not depend on the table
            // after the loop ends.
            const MainCommands::Command c = m.command;
            connect(top, &QAction::triggered, this, [c] { MainCommands::run(c.procedure, c.arg); });
            continue;
        }
        QMenu *menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        // Kept so the board's context menu can pop up the same operation menu.
        if (m.name == QLatin1String("mnuOperation"))
            mnuOperation = menu;
        for (const MainCommands::MenuItem &i : m.items) {
            if (i.caption.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(i.caption);
            a->setObjectName(i.name);
            if (!i.shortcut.isEmpty()) {
                a->setShortcut(QKeySequence(i.shortcut));
                // Active only while this window is the active one, so the shortcuts do not fire
                // inside dialogs.
                a->setShortcutContext(Qt::WindowShortcut);
            }
            // SwitchHelp reads this check mark to decide whether help opens or closes.
            if (i.name == QLatin1String("mnuZRHelp"))
                a->setCheckable(true);
            m_actions.insert(i.name, a);
            const MainCommands::Command c = i.command;
            connect(a, &QAction::triggered, this, [c] { MainCommands::run(c.procedure, c.arg); });
        }
    }
}

// Each key becomes the action's object name and its m_actions key; an empty key adds a separator.
// Actions run through runToolbarKey. The Home button also gets a drop-down with two page entries.
void frmMain::buildToolbar()
{
    tbrMain = addToolBar(QStringLiteral("tbrMain"));
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setIconSize(QSize(32, 32));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Without its toggle action, the toolbar cannot be hidden from a context menu.
    tbrMain->toggleViewAction()->setEnabled(false); // always shown
    for (const MainCommands::ToolButton &b : MainCommands::Toolbar()) {
        if (b.key.isEmpty()) {
            tbrMain->addSeparator();
            continue;
        }
        auto *a = new QAction(b.caption, this);
        a->setObjectName(b.key);
        tbrMain->addAction(a);
        m_actions.insert(b.key, a);
        const QString key = b.key;
        connect(a, &QAction::triggered, this, [key] { MainCommands::runToolbarKey(key); });
        if (b.key == QLatin1String("Home")) {
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("mnuHomeMenu"));
            for (const auto &entry : {qMakePair(QStringLiteral("Openthisweb"), QStringLiteral("设为首页")),
                                      qMakePair(QStringLiteral("OpenOldWeb"), QStringLiteral("使用默认首页"))}) {
                QAction *e = menu->addAction(entry.second);
                e->setObjectName(entry.first);
                m_actions.insert(entry.first, e);
                const QString k = entry.first;
                connect(e, &QAction::triggered, this, [this, k] { tbrMain_ButtonMenuClick(k); });
            }
            a->setMenu(menu);
            // Clicking the button's face goes home; its arrow opens the two-entry menu.
            if (auto *button = qobject_cast<QToolButton *>(tbrMain->widgetForAction(a)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void frmMain::buildStatusBar()
{
    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    setStatusBar(SB);
    // Builds one status bar label with a minimum width and side margins.
    auto panel = [this](const char *name, int minWidth) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(minWidth);
        l->setContentsMargins(6, 0, 6, 0);
        return l;
    };
    // The application name stretches on the left; the permanent panels line up on the right in the
    // order they are added.
    QLabel *appName = panel("AppName", 140);
    appName->setText(AppState::AppTitle);
    m_sbDate = panel("Date", 110);
    m_sbTime = panel("Time", 80);
    QLabel *caps = panel("Caps", 50);
    caps->setText(QStringLiteral("CAPS"));
    // Both lock panels start greyed, as off, and are changed only by key presses that
    // trackLockKeys counts.
    caps->setEnabled(false);
    QLabel *ins = panel("Ins", 40);
    ins->setText(QStringLiteral("INS"));
    ins->setEnabled(false);
    m_sbCaps = caps;
    m_sbIns = ins;
    // The keyboard's Caps Lock and Insert states, followed over the whole
    // program (the panels are greyed while the state is off).
    m_lockKeys = new LockKeyWatcher([this](const QKeyEvent *key) { trackLockKeys(key); }, this);
    // Removed again in the destructor.
    qApp->installEventFilter(m_lockKeys);
    sbrOperatorName = panel("OperatorName", 180);
    SB->addWidget(appName, 1);
    SB->addPermanentWidget(m_sbDate);
    SB->addPermanentWidget(m_sbTime);
    SB->addPermanentWidget(caps);
    SB->addPermanentWidget(ins);
    SB->addPermanentWidget(sbrOperatorName);
    // The status bar keeps its date and time panels current by itself.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
    // Filled at once so the date and time are not blank for the first second.
    updateClock();
}

// Insert has no readable state here, so it is toggled by each counted press. Caps Lock is read
// from the native modifiers on X11 and toggled elsewhere.
void frmMain::trackLockKeys(const QKeyEvent *key)
{
    // Holding a key down repeats its press; only the first press counts.
    if (key->isAutoRepeat())
        return;
    if (key->key() == Qt::Key_Insert)
        m_insertOn = !m_insertOn;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // X11 reports the lock state as it was before this key (LockMask).
        const bool lockBefore = key->nativeModifiers() & 0x2;
        // A Caps Lock press flips the state it reports. Any other key reports the current state,
        // so the panel resynchronises with every key. For example, lock on and 'a' pressed:
        // lockBefore is true, so the panel shows on.
        m_capsOn = key->key() == Qt::Key_CapsLock ? !lockBefore : lockBefore;
    } else if (key->key() == Qt::Key_CapsLock) {
        // Off X11, the panel follows only Caps Lock presses made while this program receives keys.
        m_capsOn = !m_capsOn;
    }
    m_sbCaps->setEnabled(m_capsOn);
    m_sbIns->setEnabled(m_insertOn);
}

void frmMain::updateClock()
{
    const QDateTime now = Clock::now();
    // Clock::now supplies the time, so the panels agree with the time the rest of the program
    // uses.
    m_sbDate->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    m_sbTime->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

QWidget *frmMain::buildStartPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageWeb"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    auto *bar = new QHBoxLayout;
    cmdGoBack = new QPushButton(QStringLiteral("后退"), page);
    cmdGoBack->setObjectName(QStringLiteral("cmdGoBack"));
    cmdGoHome = new QPushButton(page);
    cmdGoHome->setObjectName(QStringLiteral("cmdGoHome"));
    cmdGoHome->setToolTip(QStringLiteral("首页"));
    cmdGoForward = new QPushButton(QStringLiteral("前进"), page);
    cmdGoForward->setObjectName(QStringLiteral("cmdGoForward"));
    cmdGoBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdGoForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    cmdGoHome->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    // Without focus, clicking these buttons leaves the keyboard focus in the browser.
    for (QPushButton *b : {cmdGoBack, cmdGoHome, cmdGoForward}) {
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    v->addLayout(bar);

    wbr = new QTextBrowser(page);
    wbr->setObjectName(QStringLiteral("wbr"));
    // The browser follows no link by itself: every click goes to wbr_BeforeNavigate2, which
    // decides whether to run a command, scroll or navigate.
    wbr->setOpenLinks(false);
    wbr->setOpenExternalLinks(false);
    wbr->setContextMenuPolicy(Qt::NoContextMenu); // no page shows a context menu
    wbr->setFrameShape(QFrame::StyledPanel);
    v->addWidget(wbr, 1);
    connect(wbr, &QTextBrowser::anchorClicked, this, &frmMain::wbr_BeforeNavigate2);
    // Tracks back and forward moves too. An empty source leaves the last real address in place.
    connect(wbr, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        if (!url.isEmpty())
            m_address = url;
    });
    connect(cmdGoBack, &QPushButton::clicked, wbr, &QTextBrowser::backward);
    connect(cmdGoForward, &QPushButton::clicked, wbr, &QTextBrowser::forward);
    connect(cmdGoHome, &QPushButton::clicked, this, [this] { ShowHomePage(false); });
    // No file dialog is made here: one that exists writes its history into
    // ~/.config/QtProject.conf when it goes, at every exit though none was
    // opened. The windows that choose a file make theirs when it is needed
    // (PhotoFile).
    return page;
}

void frmMain::connectBoard()
{
    connect(board, &RoomBoard::tabsRebuilt, this, &frmMain::reloadMemo);
    // The chosen room's icon key decides which commands are enabled.
    connect(board, &RoomBoard::roomChosen, this, &frmMain::setCommandStates);
    connect(board, &RoomBoard::commandRequested, this, [](const QString &procedure) { MainCommands::run(procedure); });
    // A checkout request from the board runs only while the checkout menu item is enabled, so the
    // board follows the same rules as the menu.
    connect(board, &RoomBoard::checkoutRequested, this, [this] {
        QAction *checkout = action(QStringLiteral("mnuOpEnd"));
        if (checkout && checkout->isEnabled())
            MainCommands::run(MainCommands::Procedures::DoCloseHouse);
    });
    // Right-clicking the board pops up the operation menu, when that menu exists.
    connect(board, &RoomBoard::contextMenuRequested, this, [this](const QPoint &pos) {
        if (mnuOperation)
            mnuOperation->popup(pos);
    });
    // The mouse on the help box ends its blinking.
    board->txtHelp->viewport()->installEventFilter(this);
    // Mouse moves reach the text box's viewport, while entering is also seen on the box itself, so
    // both are watched.
    board->txtHelp->installEventFilter(this);
}

// Each menu name in the map gets its state, and so does its toolbar counterpart, if one exists.
// Names with no action are skipped.
void frmMain::setCommandStates(const QString &iconKey)
{
    const QMap<QString, bool> enabling = MainRules::commandEnabling(iconKey);
    for (auto it = enabling.constBegin(); it != enabling.constEnd(); ++it) {
        if (QAction *a = action(it.key()))
            a->setEnabled(it.value());
        const QString toolKey = MainRules::toolbarKeyOfMenu(it.key());
        if (!toolKey.isEmpty())
            if (QAction *b = action(toolKey))
                b->setEnabled(it.value());
    }
}

void frmMain::reloadMemo()
{
    // An unsaved edit to the memo is kept; only an untouched memo is replaced with the stored
    // text.
    if (!txtMemo->document()->isModified()) {
        txtMemo->setPlainText(ConfigIni::text(ConfigIni::Id::Remind));
        // Cleared after loading, so the next reload can replace this text as well.
        txtMemo->document()->setModified(false);
    }
}

QWidget *frmMain::buildMemoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageMemo"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    txtMemo = new QPlainTextEdit(page);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    QFont f = txtMemo->font();
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(10.5);
    txtMemo->setFont(f);
    v->addWidget(txtMemo);
    return page;
}

void frmMain::registerOwnCommands()
{
    using MainCommands::setHandler;
    namespace Procedures = MainCommands::Procedures;
    // The handlers are registered under this window and removed by clearHandlers in the
    // destructor.
    setHandler(this, Procedures::ShowBoard, [this](const QVariant &) { ShowBoard(); });
    setHandler(this, Procedures::FindHouse, [this](const QVariant &) { FindHouse(); });
    // An argument of -1 opens the bundled default page; anything else opens the configured home
    // page.
    setHandler(this, Procedures::ShowHomePage, [this](const QVariant &arg) { ShowHomePage(arg.toInt() == -1); });
    setHandler(this, Procedures::ShowWebPage, [this](const QVariant &arg) { ShowWebPage(arg.toString()); });
    setHandler(this, Procedures::ShowGuide, [this](const QVariant &) { ShowGuide(); });
    setHandler(this, Procedures::ShowHelpFile, [this](const QVariant &) { ShowHelpFile(); });
    setHandler(this, Procedures::SwitchHelp, [this](const QVariant &) {
        QAction *item = action(QStringLiteral("mnuZRHelp"));
        // The menu item has already turned its mark over when it was clicked.
        if (item && item->isChecked())
            DynamicHelp::OpenHelp();
        else
            DynamicHelp::CloseHelp();
    });
    setHandler(this, Procedures::SetWebTop, [this](const QVariant &arg) { SetWebTop(arg.toString()); });
    setHandler(this, Procedures::ReLogin, [this](const QVariant &) { ReLogin(); });
    // Runs through closeEvent, so exiting by command still asks for confirmation.
    setHandler(this, Procedures::AppExit, [this](const QVariant &) { close(); });
}

// ---------------------------------------------------------------- start-up

void frmMain::Init()
{
    // Every step runs inside ErrorTrap, and anything raised skips the remaining steps.
    const bool ok = ErrorTrap::run(QStringLiteral("Init"), FormName, [this] {
        Printers::rememberDefaultPrinter();
        SystemInfo::LoadSystemInfo();
        // What did not load is told before the board opens, a box each.
        ErrorTrap::showNotedFailures();
        board->readRefreshInterval();
        SetupForm();
        if (!board->RefreshBoard(0))
            throw Failure::Raised(Failure::error(91, QStringLiteral("包厢数据读取失败")));
        RefreshInfo();
        tmrHelp->start();
    });
    if (!ok) {
        // With g_main cleared, showMain sees the failure and returns null. The window itself goes
        // on the next event loop pass.
        g_main = nullptr;
        deleteLater();
    }
}

void frmMain::SetupForm()
{
    setWindowTitle(AppState::AppTitle);
    if (auto *appName = SB->findChild<QLabel *>(QStringLiteral("AppName")))
        appName->setText(AppState::AppTitle);
    FormHelpers::SetFormIcon(this);

    // 1 opens the board and 2 the memo; any other value shows the home page on tab 0.
    const double topWeb = ConfigIni::number(ConfigIni::Id::ThisTopWeb);
    if (topWeb == 1)
        ctbThis->setCurrentIndex(1);
    else if (topWeb == 2)
        ctbThis->setCurrentIndex(2);
    else
        ShowHomePage(false);

    imglstSort = FormHelpers::sortPictures();
    board->setPictures(imglstSort);

    imglstTbl.clear();
    for (const QString &key : ToolbarPictureKeys) {
        const QString file = AppState::appFile(QStringLiteral("Image/Main-lstTbl-") + key + QStringLiteral(".ico"));
        if (QFileInfo::exists(file))
            imglstTbl.add(key, QIcon(file));
    }
    FormHelpers::SetToolbarImage(tbrMain, imglstTbl);
    // A button whose picture is missing keeps an empty one of the same size,
    // so its caption stays in line with the others.
    for (QAction *a : tbrMain->actions()) {
        if (a->isSeparator() || !a->icon().isNull())
            continue;
        QPixmap blank(tbrMain->iconSize());
        blank.fill(Qt::transparent);
        a->setIcon(QIcon(blank));
    }
    if (imglstTbl.contains(QStringLiteral("Home")))
        cmdGoHome->setIcon(imglstTbl.icon(QStringLiteral("Home")));

    // Called again here, after the titles and icons, so the operator panel is current.
    RefreshInfo();

    // On a first run, the guide page opens together with the help. Later runs open help only if it
    // was on at the last exit.
    if (firstRun()) {
        ShowGuide();
        DynamicHelp::OpenHelp();
    } else if (ConfigIni::isOn(ConfigIni::Id::IsOpenHelp)) {
        DynamicHelp::OpenHelp();
    }
}

void frmMain::RefreshInfo()
{
    // Shows the current operator's name in its status bar panel.
    sbrOperatorName->setText(QStringLiteral("操作员：") + AppState::ThisOperatorName);
}

// Runs every second. Off the board tab, it sets the help box to white. On the board during a first
// run, it alternates white and yellow, one colour per tick. On the board otherwise, it stops the
// timer.
void frmMain::tmrHelp_Timer()
{
    QPalette pal = board->txtHelp->palette();
    if (ctbThis->currentIndex() != 1) {
        pal.setColor(QPalette::Base, Qt::white);
    } else if (firstRun()) {
        const QColor now = pal.color(QPalette::Base);
        pal.setColor(QPalette::Base, now == QColor(Qt::white) ? QColor(255, 255, 0) : QColor(Qt::white));
    } else {
        tmrHelp->stop();
        m_helpTimerStopped = true;
        return;
    }
    board->txtHelp->setPalette(pal);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    QPlainTextEdit *help = board->txtHelp;
    if ((watched == help || watched == help->viewport())
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter
            || event->type() == QEvent::HoverMove)) {
        // The mouse on the help box ends its blinking for the run.
        tmrHelp->stop();
        m_helpTimerStopped = true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- pages

void frmMain::navigate(const QUrl &url)
{
    // Recorded even when the page cannot be shown, so "set as home" can still store the address
    // that was asked for.
    m_address = url;
    // Only existing local files are loaded. Web addresses and missing files get the page below.
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
        wbr->setSource(url);
        return;
    }
    // The browser's own page for an address it cannot show.
    const QString address = addressText(url).toHtmlEscaped();
    wbr->setHtml(QStringLiteral("<html><body style=\"font-family:'WenQuanYi Micro Hei'; margin:24px;\">"
                                "<h3 style=\"color:#b03a2e;\">无法显示此网页</h3>"
                                "<p>找不到页面：<br/><span style=\"color:#555;\">%1</span></p>"
                                "<p>请检查地址是否正确，或点击“首页”回到系统导航。</p></body></html>")
                     .arg(address));
}

void frmMain::ShowHomePage(bool useDefault)
{
    ctbThis->setCurrentIndex(0);
    const QString address = useDefault ? QString() : ConfigIni::text(ConfigIni::Id::WebTop);
    const QString ownPage = MainRules::ownPageFile(address, AppState::AppPath);
    // Checked in order: an empty address, then the program's own page from MainRules, then
    // "index.htm" in any case (the value SetWebTop stores for the default), and last any other
    // address as a URL.
    if (address.isEmpty())
        navigate(QUrl::fromLocalFile(AppState::appFile(QStringLiteral("webface/index.htm"))));
    else if (!ownPage.isEmpty())
        navigate(QUrl::fromLocalFile(ownPage));
    else if (address.toLower() == QLatin1String("index.htm"))
        navigate(QUrl::fromLocalFile(AppState::appFile(QStringLiteral("webface/index.htm"))));
    else
        navigate(urlFromAddress(address));
}

void frmMain::ShowWebPage(const QString &name)
{
    ctbThis->setCurrentIndex(0);
    // For example, "one" opens webface/one.htm in the application folder, which is the guide.
    navigate(QUrl::fromLocalFile(AppState::appFile(QStringLiteral("webface/") + name + QStringLiteral(".htm"))));
}

void frmMain::ShowGuide()
{
    ShowWebPage(QStringLiteral("one"));
}

void frmMain::ShowHelpFile()
{
    ctbThis->setCurrentIndex(0);
    navigate(QUrl::fromLocalFile(AppState::appFile(QStringLiteral("help/zrhelp.htm"))));
}

void frmMain::ShowBoard()
{
    ctbThis->setCurrentIndex(1);
}

void frmMain::FindHouse()
{
    ctbThis->setCurrentIndex(1);
    // Switches to the board and puts the cursor in its search box.
    board->focusSearch();
}

void frmMain::SetWebTop(const QString &url)
{
    // An empty address is stored as "index.htm", which ShowHomePage maps back to the bundled page.
    const QString value = url.isEmpty() ? QStringLiteral("index.htm") : url;
    if (ConfigIni::write(ConfigIni::Id::WebTop, value))
        Dialogs::information(QStringLiteral("已将此页设置为系统首页！"));
    else
        ErrorTrap::show(Failure::refusal(QStringLiteral("设置失败，请稍后重新！"), Failure::Icon::Critical), this);
}

void frmMain::tbrMain_ButtonMenuClick(const QString &key)
{
    // Compared in lower case. The first entry stores the current page without its fragment; the
    // second shows the default page and stores the default value.
    const QString k = key.toLower();
    if (k == QLatin1String("openthisweb")) {
        SetWebTop(addressText(m_address.adjusted(QUrl::RemoveFragment)));
    } else if (k == QLatin1String("openoldweb")) {
        ShowHomePage(true);
        SetWebTop(QString());
    }
}

void frmMain::wbr_BeforeNavigate2(const QUrl &link)
{
    const QUrl page = m_address;
    const QUrl target = page.isEmpty() ? link : page.resolved(link);
    // The command word comes from the link as written, before it is resolved.
    const QString word = MainRules::commandWord(link.toString(QUrl::FullyEncoded));
    // A command can destroy this window; the pointer is then null and nothing more is done.
    QPointer<frmMain> self(this);
    // Only the program's own pages run commands; any other page is only shown.
    if (!word.isEmpty() && page.isLocalFile() && MainRules::isOwnPage(page.toLocalFile(), AppState::AppPath))
        MainCommands::runWord(word);
    if (!self)
        return;
    // Then the browser follows the link; an anchor of the page only moves within it.
    if (target.adjusted(QUrl::RemoveFragment) == m_address.adjusted(QUrl::RemoveFragment)) {
        if (target.hasFragment())
            wbr->scrollToAnchor(target.fragment());
        return;
    }
    navigate(target);
}

// ---------------------------------------------------------------- shut-down

bool frmMain::confirmExit()
{
    return Dialogs::confirm(QStringLiteral("您真要退出本系统吗？"));
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A close that arrives while an exit is under way is accepted without asking again.
    if (m_exiting) {
        event->accept();
        return;
    }
    if (!confirmExit()) {
        event->ignore();
        return;
    }
    m_exiting = true;
    // Board refreshes are held, and help blinking stopped, while settings are saved and the other
    // windows close.
    board->holdRefresh(true);
    tmrHelp->stop();
    SaveInfo();
    UnloadOtherForms();
    event->accept();
    // If ending the program returns, the flags are reset below and the window can be used again.
    AppState::endProgram(0);
    board->holdRefresh(false);
    m_exiting = false;
}

void frmMain::SaveInfo()
{
    {
        // The steps' failures, told together in one box once all have run.
        NotedFailures::Gathering failures;
        const QString procedure = QStringLiteral("SaveInfo");
        // A step's failure joins the others; a box it tells first (a read's
        // own) shows at once, before the steps' one.
        auto tell = [&](const Result<void> &done) {
            if (done)
                return;
            {
                // A box that came before the step's own failure is noted outside the gathering, so
                // it shows at once.
                NotedFailures::Apart now;
                for (const Failure &first : done.failure().before())
                    NotedFailures::add(first);
            }
            NotedFailures::add(done.failure().within(procedure, FormName));
        };
        // Runs one step; whatever it raises is noted and the next step runs.
        auto step = [&](const std::function<Result<void>()> &body) {
            // A step that raises is noted the same way, and the steps after it still run.
            NotedFailures::runStep([&] { tell(body()); }, procedure, FormName, ErrorText::ErrorPlace::Form);
        };
        using ConfigIni::Id;

        // Marks that a run ended through the confirmed exit, which makes firstRun false from then
        // on.
        step([&] { return ConfigIni::saveFlag(Id::IsTopRun, true); });
        step([&] {
            QAction *help = action(QStringLiteral("mnuZRHelp"));
            return ConfigIni::saveFlag(Id::IsOpenHelp, help && help->isChecked());
        });
        step([&] { return ConfigIni::save(Id::Remind, txtMemo->toPlainText()); });
        step([&] { return OperationLog::pruneBySettings(Clock::now(), OperationLog::runStart()); });
        step([&]() -> Result<void> {
            const std::optional<QString> interval = board->intervalText();
            // A board with no interval text leaves the stored setting unchanged.
            if (!interval)
                return {};
            return SettingsQueries::saveSetting(Settings::Id::RefurbishTime, MainRules::intervalToStore(*interval));
        });
        step([&] { return ConfigIni::saveFlag(Id::IsShowToolbar, true); });
        ErrorTrap::showNotedFailures();
    }
    // The backup comes last and runs whatever failed before it; its own box
    // tells the reason.
    if (SystemInfo::SetupValue().IsDBBackup) {
        Result<void> backup;
        {
            // The progress box is scoped, so it closes before any failure box appears.
            ProgressBox progress(this, QStringLiteral("正在备份数据，请稍候……"));
            backup = DbBackup::BackupDB(QString(), progress.callback());
        }
        if (!backup)
            ErrorTrap::show(backup.failure());
    }
}

void frmMain::UnloadOtherForms()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Skips this window, the desktop and any non-window widgets.
        if (w == this || w->windowType() == Qt::Desktop || !w->isWindow())
            continue;
        if (!w->isVisible())
            continue;
        // Set only while the window closes, so its close handling can tell it is being unloaded
        // rather than closed by the user; cleared afterwards.
        w->setProperty(FormHelpers::UnloadingProperty, true);
        w->close();
        w->setProperty(FormHelpers::UnloadingProperty, QVariant());
    }
}

void frmMain::ReLogin()
{
    // Hides the main window, closes every other visible window, clears the operator, then shows
    // the login window through the stored callback, when one is set.
    hide();
    UnloadOtherForms();
    Puissance::clearOperatorForReLogin();
    if (g_loginShower)
        g_loginShower();
}
