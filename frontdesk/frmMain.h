#pragma once

#include "ImageList.h"
#include "RoomBoard.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QUrl>
#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class QToolButton;

// Watches every key press of the program for the lock keys of the status bar.
class LockKeyWatcher : public QObject
{
public:
    LockKeyWatcher(std::function<void(const QKeyEvent *)> onKey, QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QKeyEvent *)> m_onKey;
};

// The main window: menus, toolbar, status bar and three pages, the start
// page (系统导航), the room board (日常营业, a RoomBoard) and the memo
// (临时备忘录). Loaded once per run by the first good login;
// later logins only show it again.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The loaded main window, or nullptr before the first good login.
    static frmMain *instance();
    static bool isLoaded() { return instance() != nullptr; }
    // Loads the window on its first call (Init), shows it otherwise; brings it
    // to the front. Answers nullptr when Init failed (the window is gone and,
    // with no other window open, the program ends).
    static frmMain *showMain();
    // Destroys the window (end of the run, tests).
    static void unload();

    // How the login window is opened again at re-login (set by start-up,
    // which owns the login window).
    static void setLoginShower(std::function<void()> shower);

    // ---- Start-up and pages ------------------------------------------------
    // Status-bar panel "OperatorName": "操作员：" and the operator's name.
    void RefreshInfo();
    // Page 0 with the start page (WebTop), or the default one when asked.
    void ShowHomePage(bool useDefault);
    // Page 0 with webface/<name>.htm.
    void ShowWebPage(const QString &name);
    void ShowGuide();
    void ShowHelpFile();
    void ShowBoard();
    // Page 1 with the focus in the search box, its text selected.
    void FindHouse();
    // Stores the start page ("index.htm" for an empty address) and says so.
    void SetWebTop(const QString &url);
    // What a click on a link of the start page does: runs its command word
    // when the page carrying it is one of the program's own, then follows it.
    void wbr_BeforeNavigate2(const QUrl &link);
    // The address of the page the browser shows.
    QUrl currentAddress() const { return m_address; }

    // ---- Shut-down and re-login ----------------------------------------------
    // Hides this window, unloads the others, empties the operator and shows
    // the login window modeless.
    void ReLogin();
    // Unloads every loaded top-level window but this one.
    void UnloadOtherForms();
    // The exit's saving steps; each runs even when an earlier one failed, and
    // every failure is told: a failed read in its own box at once, the steps'
    // failures together in one box once all have run, the backup's its own.
    void SaveInfo();

    // Controls (object names as their members).
    QTabWidget *ctbThis = nullptr;
    QTextBrowser *wbr = nullptr;
    QPushButton *cmdGoBack = nullptr;
    QPushButton *cmdGoHome = nullptr;
    QPushButton *cmdGoForward = nullptr;
    RoomBoard *board = nullptr; // page 1
    QPlainTextEdit *txtMemo = nullptr;
    QStatusBar *SB = nullptr;
    QLabel *sbrOperatorName = nullptr;
    QToolBar *tbrMain = nullptr;
    QMenu *mnuOperation = nullptr; // also the board's pop-up menu
    QTimer *tmrHelp = nullptr;

    // Picture lists.
    ImageList imglstSort;
    ImageList imglstTbl;

    // A menu item or toolbar button by its name or key.
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // The smallest size of the window (8880 × 6510 twips).
    static QSize minimumWindowSize();
    // Brings a normal window smaller than that back to it (the minimum size
    // also holds it while the user drags).
    void ReSize();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    void buildWindow();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QWidget *buildStartPage();
    QWidget *buildMemoPage();
    // The board's requests: commands, the pop-up menu, the commands' states.
    void connectBoard();
    // The room commands' states follow the room the board shows.
    void setCommandStates(const QString &iconKey);
    // The stored memo back, unless the cashier is typing a new one.
    void reloadMemo();
    void registerOwnCommands();
    void Init();
    void SetupForm();
    void tmrHelp_Timer();
    void tbrMain_ButtonMenuClick(const QString &key);
    void navigate(const QUrl &url);
    void updateClock();
    void trackLockKeys(const QKeyEvent *key);
    bool confirmExit();

    QHash<QString, QAction *> m_actions;
    QUrl m_address;
    bool m_exiting = false;
    bool m_helpTimerStopped = false;
    QTimer *m_clock = nullptr;
    QLabel *m_sbDate = nullptr;
    QLabel *m_sbTime = nullptr;
    QLabel *m_sbCaps = nullptr;
    QLabel *m_sbIns = nullptr;
    LockKeyWatcher *m_lockKeys = nullptr;
    bool m_capsOn = false;
    bool m_insertOn = false;
};
