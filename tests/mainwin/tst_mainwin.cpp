/*
 * Qt Test suite for the main window frmMain, run against a new test board for every test. init
 * builds the board at the fixed clock Now0, copies its pages and loads the fixture rooms, bill and
 * lines. Each test then opens the window through showMain and drives it with actions, mouse
 * clicks, keys and emitted anchor clicks. It checks widgets, the stored config, database rows and
 * the message boxes that MessageRecorder captures. m_ended receives exit codes in place of a real
 * program end, and m_calls receives the procedures that record() intercepts. record() must run
 * after open(), because the window installs its own handlers. cleanup unloads the window and
 * resets every global hook.
 */
#include "AppState.h"
#include "BillLines.h"
#include "Bills.h"
#include "Board.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DynamicHelp.h"
#include "IniFile.h"
#include "MainCommands.h"
#include "MainRules.h"
#include "OperationLog.h"
#include "RealBoxes.h"
#include "Rights.h"
#include "RowBuilders.h"
#include "SafeFile.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WriteLock.h"
#include "frmMain.h"
#include "frmPrintHC.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <optional>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

// The fixed "now" of the board. Every fixture time is relative to it: the bill was opened 125
// minutes earlier, at 15:55:20, and the two lock times, 18:05 and 17:59, fall on either side of
// it. So room A105 is still locked and room A106's lock has passed.
const QDateTime Now0(QDate(2024, 5, 31), QTime(18, 0, 20));
// The actions whose enabled state follows the selected room's state. menuBarAsBuilt skips its
// enabled check for these, and enabling checks each one against a state's list.
const QStringList RoomMenus = {"mnuOpOpen",          "mnuOpExpense",        "mnuOpEnd",       "mnuPrintExpense",
                               "mnuHouseChange",     "mnuHouseStop",        "mnuHouseResume", "mnuReservation",
                               "mnuReservationView", "mnuReservationCancel"};

QString dt(const QDateTime &t)
{
    // logPruning writes Logdate through this, so the inserted rows have the same seconds-bearing
    // text form that the oldestLeft column is compared with.
    return toDbText(t);
}

// Rooms of every state in two room types, a third type without rooms, one
// room in use with lines.
void fixture()
{
    using namespace TestSupport;
    // One price plan with two day slots: slot 1 from hour 0 to 12 and slot 2 from hour 12 to 24,
    // 60 and 90 an hour. It bills in 15-minute units and sets the rounding and free-minute figures
    // that panelOfRoomInUse traces.
    newPricePlan("P1")
        .name("标准计时")
        .byTime()
        .slot(1, 0, 12, 60)
        .slot(2, 12, 24, 90)
        .unit(15)
        .wholeUnitsAfter(5)
        .freeMinutes(5)
        .make();
    // Three room types share the plan. A3 gets no rooms, which gives tabsByRoomType its empty tab.
    newRoomType("A1").name("大包厢").plan("P1").make();
    newRoomType("A2").name("小包厢").plan("P1").make();
    newRoomType("A3").name("豪华包厢").plan("P1").make();
    // Rooms t1 to t6 of type A1 cover each shown state: idle, in use by E1, stopped, held by R1,
    // locked past Now0, and locked until before Now0. B201 is the only room of type A2.
    newRoom("t1").code("A101").type("A1").make();
    newRoom("t2").code("A102").type("A1").inUse("E1").make();
    newRoom("t3").code("A103").type("A1").stopped().make();
    newRoom("t4").code("A104").type("A1").held("R1").make();
    newRoom("t5").code("A105").type("A1").lockedUntil("2024-05-31 18:05").make();
    newRoom("t6").code("A106").type("A1").lockedUntil("2024-05-31 17:59").make();
    newRoom("t7").code("B201").type("A2").make();
    newGoods("W1").name("青岛啤酒").price(12).make();
    newGoods("W2").name("果盘").price(38).make();
    // The bill of room t2, opened 125 minutes before Now0. The panel test reads its description,
    // guest count, waiter and plan back.
    newBill("E1")
        .room("t2")
        .openedAt(Now0.addSecs(-125 * 60))
        .description("生日聚会")
        .guests(6)
        .waiter("小王")
        .plan("P1", 1)
        .useMinimum(false)
        .carried(0)
        .make();
    // Builds a goods line on bill E1 with a fixed operator, stamped minutesAgo minutes before
    // Now0.
    const auto line = [](const char *id, const char *ware, double num, double price, int minutesAgo) {
        return newBillLine("E1", ware, id).goods(num, price).operatorName("管理员").at(Now0.addSecs(-minutesAgo * 60));
    };
    // 6 × 12 = 72 and 1 × 38 = 38, so the listed expense is 110.00. L3's 38 is left out because
    // the line is deleted.
    line("L1", "W1", 6, 12, 100).make();
    line("L2", "W2", 1, 38, 90).make();
    line("L3", "W2", 1, 38, 80).deleted().make(); // deleted: neither listed nor counted
}

QStringList boardCodes(frmMain *m)
{
    // Reads the codes in the list's current display order, so filters and sorting both show in the
    // result.
    QStringList out;
    for (int i = 0; i < m->board->lvwThis->itemCount(); ++i)
        out << m->board->lvwThis->item(i).text;
    return out;
}

int rowOf(frmMain *m, const QString &code)
{
    // Returns -1 for a code that is not shown, for example a room filtered out or on another tab.
    for (int i = 0; i < m->board->lvwThis->itemCount(); ++i)
        if (m->board->lvwThis->item(i).text == code)
            return i;
    return -1;
}

void clickRoom(frmMain *m, const QString &code, Qt::MouseButton button = Qt::LeftButton)
{
    // A failed QVERIFY2 here returns only from this helper. The test still records the failure,
    // and clicking a room that is not shown never reaches the mouse click.
    const int row = rowOf(m, code);
    QVERIFY2(row >= 0, qPrintable(code));
    QListView *v = m->board->lvwThis->iconView();
    // The click lands on the centre of the item's rectangle in the icon view's viewport, so the
    // selection goes through the real mouse path and not through the model.
    const QRect r = v->visualRect(m->board->lvwThis->model()->index(row, 0));
    QTest::mouseClick(v->viewport(), button, {}, r.center());
}

} // namespace

class TestMainWin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    // Codes passed to the end-program handler that init installs. Closing the window records 0
    // here and does not end the process.
    QList<int> m_ended;
    // Text of each call that record() intercepted: the procedure name alone, or "name(arg)" when
    // an argument came with the call.
    QStringList m_calls;

    // Every toolbar button shows a picture of the toolbar's size, so the
    // captions under them stand on one line.
    static void toolbarInLine(frmMain *m)
    {
        // -1 means no height has been taken yet. The first button sets it, and every later
        // button's size hint must match it.
        int height = -1;
        for (QAction *a : m->tbrMain->actions()) {
            if (a->isSeparator())
                continue;
            // A button without a picture would be shorter than its neighbours, which is why a null
            // icon fails first.
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            QWidget *b = m->tbrMain->widgetForAction(a);
            QVERIFY2(b, qPrintable(a->objectName()));
            if (height < 0)
                height = b->sizeHint().height();
            QVERIFY2(b->sizeHint().height() == height, qPrintable(a->objectName()));
        }
    }

    frmMain *open()
    {
        // showMain returns null when the window's start fails (see initFailureUnloadsWindow). Only
        // a real window gets the fixed 1180x760 size, so layouts do not depend on the default
        // size.
        frmMain *m = frmMain::showMain();
        if (m)
            m->resize(1180, 760);
        return m;
    }

    void record(const QString &procedure)
    {
        // The handler replaces whatever the window registered for this procedure. Calling record
        // before open() would be overwritten when the window registers its own handlers.
        MainCommands::setHandler(procedure, [this, procedure](const QVariant &arg) {
            m_calls << (arg.isValid() ? procedure + QLatin1Char('(') + arg.toString() + QLatin1Char(')') : procedure);
        });
    }

private slots:
    void init()
    {
        // The order matters: the board at Now0, then its pages, then the fixture rows, then
        // prepare, which must succeed before any test runs.
        m_board = std::make_unique<TestSupport::Board>(Now0);
        m_board->copyPages();
        fixture();
        QVERIFY(m_board->prepare());
        m_ended.clear();
        m_calls.clear();
        // Replaces the real program end, so every test can close the window and stay running.
        AppState::setEndProgramHandler([this](int code) { m_ended << code; });
        // Bills that were warned about in an earlier test would otherwise stay silent, because the
        // timer warns only once per bill.
        Bills::forgetWarnedBills();
    }

    void cleanup()
    {
        // The window is unloaded first, while the test's board still exists. The global hooks are
        // reset after it, so the next test starts with none set.
        frmMain::unload();
        // An empty run start clears the value logPruning set.
        OperationLog::setRunStart(QDateTime());
        AppState::setEndProgramHandler({});
        SystemInfo::setSetupValue({});
        if (DynamicHelp::IsHelpOn())
            DynamicHelp::CloseHelp();
        m_board.reset();
    }

    // ---- start-up ----------------------------------------------------------

    // A file dialog writes its history into the user's QtProject.conf when
    // it goes, opened or not: the main window, which opens none itself,
    // makes none, and its run leaves no such file.
    void runLeavesNoFileDialogHistory()
    {
        // The path of the user-scope settings file for that organisation name. A file dialog would
        // write its history there.
        const QString history = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QVERIFY(!history.isEmpty());
        // Any file left from before is removed, so the file's absence at the end shows that this
        // run wrote none.
        QFile::remove(history);
        frmMain *m = open();
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QVERIFY(m->findChildren<QFileDialog *>().isEmpty());
        frmMain::unload();
        // Deferred deletes run now, so a dialog destroyed by the unload would already have written
        // its history before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!QFileInfo::exists(history), qPrintable(history));
    }

    void windowAtLoad()
    {
        // The recorder starts before open, so boxes shown during start-up are caught; there must
        // be none.
        TestSupport::MessageRecorder rec;
        frmMain *m = open();
        QVERIFY(m);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(m->objectName(), QStringLiteral("frmMain"));
        QCOMPARE(m->windowTitle(), AppState::AppTitle);
        QCOMPARE(m->ctbThis->count(), 3);
        QCOMPARE(m->ctbThis->tabText(0), QStringLiteral("系统导航"));
        QCOMPARE(m->ctbThis->tabText(1), QStringLiteral("日常营业"));
        QCOMPARE(m->ctbThis->tabText(2), QStringLiteral("临时备忘录"));
        // The objects are searched among all descendants, so each name may sit on any page.
        for (const char *name : {"wbr",
                                 "cmdGoBack",
                                 "cmdGoHome",
                                 "cmdGoForward",
                                 "cmdShowAll",
                                 "cmdShowUse",
                                 "cmdShowNoUse",
                                 "cmdView",
                                 "cmdRefurbish",
                                 "CTabThis",
                                 "lvwThis",
                                 "lvwDetail",
                                 "txtTime",
                                 "lblHouse",
                                 "lblPayLevelName",
                                 "lblPayLevelType",
                                 "lblIsUseMinMoney",
                                 "lblOpentime",
                                 "lblExpendtime",
                                 "lblEmployee",
                                 "lblCustomerNum",
                                 "lblHouseMoney",
                                 "lblExpenseMoney",
                                 "lblOughtMoney",
                                 "lblDesc",
                                 "txtFindHouse",
                                 "txtFindHouseInfo",
                                 "txtHelp",
                                 "txtMemo",
                                 "SB",
                                 "tbrMain",
                                 "AppName",
                                 "OperatorName"})
            QVERIFY2(m->findChild<QObject *>(QLatin1String(name)), name);
        QCOMPARE(m->findChild<QLabel *>("OperatorName")->text(), QStringLiteral("操作员：管理员"));
        QCOMPARE(m->findChild<QLabel *>("AppName")->text(), AppState::AppTitle);
        // Toolbar keys, captions and pictures.
        QStringList keys;
        // Separators are skipped. The list must name each button and caption in toolbar order.
        for (QAction *a : m->tbrMain->actions())
            if (!a->isSeparator())
                keys << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(keys,
                 QStringList({"Home=首页", "Common=前台管理", "OpenHouse=开台开单", "Expense=消费服务",
                              "CloseHouse=收银结帐", "OutSale=外卖收银", "Reservation=预订管理", "Member=会员管理",
                              "kc=库存管理", "Chongzhi=储卡充值", "Find=营业查询", "Employee=员工管理",
                              "Option=营业设置", "CheckForm=收银对帐", "ReLogin=注销", "Exit=退出"}));
        QVERIFY(!m->action("Home")->icon().isNull());
        QVERIFY(!m->action("kc")->icon().isNull());
        toolbarInLine(m);
        // Home carries a drop-down menu, which holds the two start-page actions checked next.
        QVERIFY(m->action("Home")->menu());
        QCOMPARE(m->action("Openthisweb")->text(), QStringLiteral("设为首页"));
        QCOMPARE(m->action("OpenOldWeb")->text(), QStringLiteral("使用默认首页"));
        QCOMPARE(m->action("mnuOpOpen")->shortcut(), QKeySequence("F2"));
        QCOMPARE(m->action("mnuFindHouse")->shortcut(), QKeySequence("F5"));
        QCOMPARE(m->action("mnuZRHelp")->shortcut(), QKeySequence("F1"));
        for (const QString &k : {"Ascending", "Descending", "lt"})
            QVERIFY(m->imglstSort.contains(k));
        // The board's list of state pictures is looked up by the keys the board items use,
        // including "Reservation".
        for (const QString &k : {"Common", "Use", "Stop", "Reservation", "Lock"})
            QVERIFY(!m->board->imglstLvw.icon(k).isNull());
        QCOMPARE(m->board->lvwThis->headerArrow(0), QStringLiteral("Ascending"));
        QVERIFY(m->minimumSize().width() >= 592 && m->minimumSize().height() >= 434);
        m->showNormal();
        // The window is forced below its minimum, and ReSize must bring it back to at least the
        // minimum in both directions.
        m->resize(300, 200);
        m->ReSize();
        QVERIFY(m->width() >= m->minimumSize().width() && m->height() >= m->minimumSize().height());
        QVERIFY(m->tmrHelp->isActive());
        QCOMPARE(m->tmrHelp->interval(), 1000);
    }

    void menuBarAsBuilt()
    {
        frmMain *m = open();
        QStringList got;
        // Each top menu becomes "caption=menuName:items". An item is "text=objectName", followed
        // by "(shortcut)" when one is set, and "-" stands for a separator. A menu with no items
        // ends in a bare colon.
        for (QAction *top : m->menuBar()->actions()) {
            QStringList items;
            if (QMenu *menu = top->menu()) {
                for (QAction *a : menu->actions()) {
                    if (a->isSeparator()) {
                        items << QStringLiteral("-");
                        continue;
                    }
                    QString item = a->text() + QLatin1Char('=') + a->objectName();
                    if (!a->shortcut().isEmpty())
                        item += QLatin1Char('(') + a->shortcut().toString() + QLatin1Char(')');
                    items << item;
                    // Only the room commands follow the selected room's state.
                    if (!RoomMenus.contains(a->objectName()))
                        QVERIFY2(a->isEnabled() && a->isVisible(), qPrintable(a->objectName()));
                }
            }
            // The name is the menu's objectName when the action has a menu, and the action's own
            // name otherwise.
            const QString name = top->menu() ? top->menu()->objectName() : top->objectName();
            got << top->text() + QLatin1Char('=') + name + QLatin1Char(':') + items.join(QLatin1Char(','));
        }
        QCOMPARE(got,
                 QStringList({
                     "营业操作=mnuOperation:顾客开单=mnuOpOpen(F2),增加消费=mnuOpExpense(F3),"
                     "打印清单=mnuPrintExpense(F12),顾客结帐=mnuOpEnd(F4),-,挂帐结算=mnuPayAfter,-,"
                     "暂停使用=mnuHouseStop(F8),恢复使用=mnuHouseResume(F9),-,换台=mnuHouseChange,"
                     "并台=mnuExpenseAmalgamate,-,补打后厨单据=mnuPrintHC,-,顾客预订=mnuReservation,"
                     "查看预订=mnuReservationView,取消预订=mnuReservationCancel,-,包厢定位=mnuFindHouse(F5)",
                     "营业统计=mnuBusFind:收银对帐=mnuCheckForm,收银对帐记录=mnuCheckInfo,-,"
                     "储卡充值记录=mnuFindChongzhi,-,营业查询=mnuFind,营业利润统计=mnuBusFindIncome,"
                     "销售排行=mnuBusReorder,统计图表=mnuFindChart,-,查看进货记录=mnuWareInList,"
                     "查看报损记录=mnuShowWareLossList,查看库存情况=mnuWarehouseNum",
                     "营业设置=mnuBusSetup:营业设置=mnuBusCommon,员工管理=mnuEmployee,-,会员设置=mnuSetupMember,"
                     "会员管理=mnuMember,-,供应商管理=mnuSupplierList,商品进货=mnuWareIn,商品报溢/报损=mnuWareLoss",
                     "系统设置=mnuSysSetup:修改登录密码=mnuChangePw,查看操作日志=mnuLog,数据管理...=mnuSetup,-,"
                     "数据库操作=mnuDBSQL",
                     "其它工具=mnuOtherTools:计算器=mnuOtherToolsCalc(F11),记事本=mnuOtherToolsNotepad",
                     "系统首页=mnuReturnTop:",
                     "帮助=mnuHelp:动态帮助=mnuZRHelp(F1),帮助主题=mnuHelpfile,使用向导=mnuHelpOne,关于=mnuAbout",
                 }));
        // Separators of the toolbar stand after these buttons.
        QStringList beforeSeparator;
        const QList<QAction *> buttons = m->tbrMain->actions();
        // Starting at 1, each separator adds the name of the button just before it, giving where
        // the toolbar's groups end.
        for (int i = 1; i < buttons.size(); ++i)
            if (buttons.at(i)->isSeparator())
                beforeSeparator << buttons.at(i - 1)->objectName();
        QCOMPARE(beforeSeparator,
                 QStringList({"OpenHouse", "CloseHouse", "OutSale", "Chongzhi", "Option", "CheckForm"}));
    }

    void kitchenTicketReprintFromTheMenu()
    {
        frmMain *m = open();
        // No right is needed.
        ExecuteSQL("update Puissance set isHave=0");
        TestSupport::MessageRecorder rec;
        m->action("mnuPrintHC")->trigger();
        QVERIFY(rec.shown.isEmpty());
        // The QPointer turns null when the window is deleted, which QTRY_VERIFY(!w) below waits
        // for.
        QPointer<frmPrintHC> w = frmPrintHC::instance();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        // Shown again, the same window comes to the front.
        m->action("mnuPrintHC")->trigger();
        QCOMPARE(frmPrintHC::instance(), w.data());
        // A re-login unloads it with every other window.
        frmMain::setLoginShower([] {});
        m->ReLogin();
        QTRY_VERIFY(!w);
        frmMain::setLoginShower({});
    }

    void lockKeyPanels()
    {
        frmMain *m = open();
        // The window must be active for key clicks to reach the focused memo. Each press of Insert
        // or Caps Lock flips its panel's enabled state.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QLabel *caps = m->findChild<QLabel *>("Caps");
        QLabel *ins = m->findChild<QLabel *>("Ins");
        QVERIFY(!caps->isEnabled());
        QVERIFY(!ins->isEnabled());
        m->ctbThis->setCurrentIndex(2);
        m->txtMemo->setFocus();
        // The memo ignores Insert, so the press travels up to the window: it still counts once.
        QTest::keyClick(m->txtMemo, Qt::Key_Insert);
        QVERIFY(ins->isEnabled());
        QTest::keyClick(m->txtMemo, Qt::Key_Insert);
        QVERIFY(!ins->isEnabled());
        QTest::keyClick(m->txtMemo, Qt::Key_CapsLock);
        QVERIFY(caps->isEnabled());
        QTest::keyClick(m->txtMemo, Qt::Key_CapsLock);
        QVERIFY(!caps->isEnabled());
    }

    void firstPage_data()
    {
        // Stored IsTopRun, ThisTopWeb and IsOpenHelp values, then the expected page index, the
        // expected address and whether dynamic help is on.
        QTest::addColumn<QString>("topRun");
        QTest::addColumn<QString>("topWeb");
        QTest::addColumn<QString>("isOpenHelp");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("address"); // file under the program folder, "" when none
        QTest::addColumn<bool>("helpOn");
        // IsTopRun "1" is a later run: ThisTopWeb 1 opens the board, 2 opens the memo, and any
        // other value or none opens the start page. A first run, IsTopRun "0" or missing, always
        // opens the guide one.htm with help on, whatever the other two keys say.
        QTest::newRow("board") << "1"
                               << "1"
                               << "N" << 1 << "" << false;
        QTest::newRow("memo") << "1"
                              << "2"
                              << "Y" << 2 << "" << true;
        QTest::newRow("start page") << "1"
                                    << "0"
                                    << "N" << 0 << "webface/index.htm" << false;
        QTest::newRow("missing") << "1"
                                 << ""
                                 << "N" << 0 << "webface/index.htm" << false;
        QTest::newRow("other value") << "1"
                                     << "7"
                                     << "N" << 0 << "webface/index.htm" << false;
        QTest::newRow("first run wins") << "0"
                                        << "1"
                                        << "N" << 0 << "webface/one.htm" << true;
        QTest::newRow("first run, no flag") << ""
                                            << "2"
                                            << "N" << 0 << "webface/one.htm" << true;
    }
    void firstPage()
    {
        QFETCH(QString, topRun);
        QFETCH(QString, topWeb);
        QFETCH(QString, isOpenHelp);
        QFETCH(int, page);
        QFETCH(QString, address);
        QFETCH(bool, helpOn);
        // The three keys are written before open, because the window reads them while it starts.
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, topRun));
        QVERIFY(ConfigIni::write(ConfigIni::Id::ThisTopWeb, topWeb));
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsOpenHelp, isOpenHelp));
        frmMain *m = open();
        QVERIFY(m);
        QCOMPARE(m->ctbThis->currentIndex(), page);
        if (!address.isEmpty())
            QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file(address));
        QCOMPARE(DynamicHelp::IsHelpOn(), helpOn);
        QCOMPARE(m->action("mnuZRHelp")->isChecked(), helpOn);
    }

    void refreshIntervalAtStart_data()
    {
        // Stored RefurbishTime, the text the interval box then shows, and the timer's interval in
        // ms, where 0 means off.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("interval");
        // 2 is below the shortest allowed interval, so the box shows 0 and the timer stays off.
        // 2.6 rounds to 3 (3000 ms). 3.5 rounds half to even, giving 4 (4000 ms). 100 is cut to 65
        // seconds.
        QTest::newRow("2") << "2"
                           << "0" << 0;
        QTest::newRow("missing") << ""
                                 << "0" << 0;
        QTest::newRow("stored as no number: damaged, no figure shown") << "abc"
                                                                       << "" << 0;
        QTest::newRow("2.6") << "2.6"
                             << "3" << 3000;
        QTest::newRow("3.5 halves to even") << "3.5"
                                            << "4" << 4000;
        QTest::newRow("10") << "10"
                            << "10" << 10000;
        QTest::newRow("above the timer's limit") << "100"
                                                 << "65" << 65000;
    }
    void refreshIntervalAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, box);
        QFETCH(int, interval);
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", stored));
        frmMain *m = open();
        QVERIFY(m);
        QCOMPARE(m->board->txtTime->text(), box);
        // The interval is compared only when the timer should run.
        QCOMPARE(m->board->tmRefurbish->isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(m->board->tmRefurbish->interval(), interval);
    }

    // A refresh interval stored as no number SQLite reads shows as damaged
    // and is not written back as 0 at exit; a figure typed over it is.
    void damagedRefreshInterval_data()
    {
        // Stored text, text typed into the box ("" leaves the box alone), and the text found in
        // the setting after exit.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // "" : the box left alone
        QTest::addColumn<QString>("saved");
        QTest::newRow("full-width, untouched") << "１０"
                                               << ""
                                               << "１０";
        QTest::newRow("comma, untouched") << "1,5"
                                          << ""
                                          << "1,5";
        QTest::newRow("letters, a figure typed") << "abc"
                                                 << "7"
                                                 << "7";
    }
    void damagedRefreshInterval()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", stored));
        frmMain *m = open();
        QVERIFY(m);
        // An active window is needed so the clicks move focus: clicking the box and then the
        // search box runs the box's lost-focus step.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QLineEdit *box = m->board->txtTime;
        QCOMPARE(box->text(), QString());
        // The damaged value is quoted in the placeholder while the box itself stays empty.
        QCOMPARE(box->placeholderText(), "数据已损坏（存为“" + stored + "”），请重新输入");
        QVERIFY(!m->board->tmRefurbish->isActive());
        // Passing through the box gives it no figure.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, typed);
        QTest::mouseClick(m->board->txtFindHouse, Qt::LeftButton);
        QCOMPARE(box->text(), typed);
        QCOMPARE(m->board->tmRefurbish->isActive(), !typed.isEmpty());
        // The recorder answers the exit question, so close runs the whole exit path. The setting
        // keeps the stored text unless a figure was typed.
        TestSupport::MessageRecorder rec;
        m->close();
        QCOMPARE(m_ended, QList<int>{0});
        QCOMPARE(SettingsStore::GetSetupValue("RefurbishTime"), saved);
    }

    void initFailureUnloadsWindow()
    {
        // Without the room-type table the window's start fails. The box then names the procedure
        // in an "Error ... in procedure Init of Form frmMain" text.
        ExecuteSQL("drop table TheAssort");
        TestSupport::MessageRecorder rec;
        QVERIFY(!frmMain::showMain());
        QVERIFY(!frmMain::isLoaded());
        QVERIFY(!rec.shown.isEmpty());
        QVERIFY2(rec.shown.last().text.endsWith(QStringLiteral(") in procedure Init of Form frmMain")),
                 qPrintable(rec.shown.last().text));
        QVERIFY(rec.shown.last().text.startsWith(QStringLiteral("Error ")));
    }

    // ---- board -------------------------------------------------------------

    void tabsByRoomType()
    {
        frmMain *m = open();
        // One tab for each room type, including A3, which has no rooms. Tab data and item keys are
        // the ids with a "K" in front.
        QCOMPARE(m->board->CTabThis->count(), 3);
        QCOMPARE(m->board->CTabThis->tabText(0), QStringLiteral("大包厢"));
        QCOMPARE(m->board->CTabThis->tabData(2).toString(), QStringLiteral("KA3"));
        QCOMPARE(boardCodes(m), QStringList({"A101", "A102", "A103", "A104", "A105", "A106"}));
        QCOMPARE(m->board->selectedHouse()->key, QStringLiteral("Kt1"));
        QCOMPARE(m->board->lblHouse->text(), QStringLiteral("大包厢 A101"));
        m->board->CTabThis->setCurrentIndex(1);
        QCOMPARE(boardCodes(m), QStringList({"B201"}));
        QCOMPARE(m->board->lblHouse->text(), QStringLiteral("小包厢 B201"));
        // A type without rooms: empty list, the panel keeps the room shown before.
        m->board->CTabThis->setCurrentIndex(2);
        QVERIFY(boardCodes(m).isEmpty());
        QCOMPARE(m->board->lblHouse->text(), QStringLiteral("小包厢 B201"));
        // The timer's refresh keeps the tab; the button goes back to the first.
        m->board->CTabThis->setCurrentIndex(1);
        // RefreshNow stands for the timer's refresh and keeps the current tab; the refresh button
        // returns to the first tab.
        m->board->RefreshNow();
        QCOMPARE(m->board->CTabThis->currentIndex(), 1);
        QTest::mouseClick(m->board->cmdRefurbish, Qt::LeftButton);
        QCOMPARE(m->board->CTabThis->currentIndex(), 0);
        // No room types at all: no tabs, the list keeps what it showed.
        ExecuteSQL("delete from TheAssort");
        // With TheAssort empty, the tabs go, but the list keeps its six items.
        m->board->RefreshBoard(0);
        QCOMPARE(m->board->CTabThis->count(), 0);
        QCOMPARE(boardCodes(m).size(), 6);
    }

    void boardItems()
    {
        frmMain *m = open();
        QStringList shown;
        for (int i = 0; i < m->board->lvwThis->itemCount(); ++i) {
            const BoardItem &it = m->board->lvwThis->item(i);
            // Each item as key, code, picture key, state text, id text and tag. The bill or
            // reservation id appears in both of the last two. A106's passed lock shows as idle.
            shown << QStringList{it.key, it.text, it.iconKey, it.stateText, it.idText, it.tag}.join(',');
        }
        QCOMPARE(shown,
                 QStringList({"Kt1,A101,Common,空闲,,", "Kt2,A102,Use,使用,E1,E1", "Kt3,A103,Stop,停用,,",
                              "Kt4,A104,Reservation,预定,R1,R1", "Kt5,A105,Lock,锁定,,", "Kt6,A106,Common,空闲,,"}));
        // Report view: four columns, the button's caption follows.
        QTest::mouseClick(m->board->cmdView, Qt::LeftButton);
        QCOMPARE(m->board->lvwThis->view(), RoomBoardList::View::Report);
        QCOMPARE(m->board->cmdView->text(), QStringLiteral("显示图标"));
        QCOMPARE(m->board->lvwThis->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("相关单据号"));
        QTest::mouseClick(m->board->cmdView, Qt::LeftButton);
        QCOMPARE(m->board->cmdView->text(), QStringLiteral("显示详情"));
        // A header click sorts; the same column again toggles.
        m->board->lvwThis->sortByClickedColumn(0);
        QCOMPARE(boardCodes(m).first(), QStringLiteral("A106"));
        QCOMPARE(m->board->lvwThis->headerArrow(0), QStringLiteral("Descending"));
        // The states by pinyin (kong, shi, suo, ting, yu), not by character code.
        m->board->lvwThis->sortByClickedColumn(1);
        QStringList states;
        for (int i = 0; i < m->board->lvwThis->itemCount(); ++i)
            states << m->board->lvwThis->item(i).stateText;
        QCOMPARE(states, (QStringList{"空闲", "空闲", "使用", "锁定", "停用", "预定"}));
    }

    void shownState_data()
    {
        // Raw State, the room's lock time text, the clock, and the expected picture key and state
        // text.
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QString>("other1");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // 14:30:59 is the last second of the lock's minute, and 14:31:00 the first second after
        // it.
        const QDateTime at1430(QDate(2024, 5, 1), QTime(14, 30, 59));
        const QDateTime at1431(QDate(2024, 5, 1), QTime(14, 31, 0));
        QTest::newRow("idle") << QVariant(0) << "" << at1430 << "Common"
                              << "空闲";
        QTest::newRow("in use") << QVariant(1) << "" << at1430 << "Use"
                                << "使用";
        QTest::newRow("stopped") << QVariant(2) << "" << at1430 << "Stop"
                                 << "停用";
        QTest::newRow("reserved") << QVariant(3) << "" << at1430 << "Reservation"
                                  << "预定";
        // A lock lasts through the whole named minute and ends at the next minute's start. A lock
        // time with seconds is read too. A blank or unreadable lock time, an unknown state or a
        // null state all show as idle.
        QTest::newRow("locked in its minute") << QVariant(4) << "2024-05-01 14:30" << at1430 << "Lock"
                                              << "锁定";
        QTest::newRow("lock passed") << QVariant(4) << "2024-05-01 14:30" << at1431 << "Common"
                                     << "空闲";
        QTest::newRow("lock with seconds") << QVariant(4) << "2024-05-01 14:30:00" << at1430 << "Lock"
                                           << "锁定";
        QTest::newRow("lock without time") << QVariant(4) << "" << at1430 << "Common"
                                           << "空闲";
        QTest::newRow("lock not a date") << QVariant(4) << "soon" << at1430 << "Common"
                                         << "空闲";
        QTest::newRow("unknown") << QVariant(9) << "" << at1430 << "Common"
                                 << "空闲";
        QTest::newRow("empty") << QVariant() << "" << at1430 << "Common"
                               << "空闲";
    }
    void shownState()
    {
        QFETCH(QVariant, state);
        QFETCH(QString, other1);
        QFETCH(QDateTime, now);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const MainRules::ShownState s = MainRules::roomShownState(state, other1, now);
        QCOMPARE(s.iconKey, key);
        QCOMPARE(s.text, text);
    }

    void lockExpiresOnTheBoard()
    {
        // 18:05:50 is still in A105's lock minute, 18:05. At 18:06:00 the refresh shows it as
        // idle.
        m_board->setNow(QDateTime(QDate(2024, 5, 31), QTime(18, 5, 50)));
        frmMain *m = open();
        QCOMPARE(m->board->lvwThis->item(rowOf(m, "A105")).iconKey, QStringLiteral("Lock"));
        m_board->setNow(QDateTime(QDate(2024, 5, 31), QTime(18, 6, 0)));
        m->board->RefreshNow();
        QCOMPARE(m->board->lvwThis->item(rowOf(m, "A105")).iconKey, QStringLiteral("Common"));
        // Expiry changes only what is shown: the stored State stays 4.
        QCOMPARE(queryValue("select State from The where theid='t5'"), QStringLiteral("4"));
    }

    // The help texts name the commands as the menus do and say what a
    // double-click really runs; the guide does not send the user to a
    // window for a setting it cannot change.
    void helpTextsAgreeWithTheProgram()
    {
        frmMain *m = open();
        const QString config = m_board->dir().file("config.ini");
        // The help texts are read from config.ini's zrHelp section in the test's program folder.
        auto help = [&](const char *key) { return IniFile::ReadIniFile("zrHelp", QLatin1String(key), config); };
        for (const char *menu : {"mnuOpOpen", "mnuOpExpense", "mnuOpEnd", "mnuHouseChange", "mnuExpenseAmalgamate"})
            QVERIFY2(help("main").contains(m->action(QLatin1String(menu))->text()), qPrintable(help("main")));
        // Maps each command a double-click can run to the menu that shows its caption. A state
        // whose default command is missing from this map fails the lookup below.
        const QMap<QString, QString> menuOf{{"DoOpenHouse", "mnuOpOpen"},
                                            {"DoAddExpense", "mnuOpExpense"},
                                            {"HouseResume", "mnuHouseResume"},
                                            {"ViewReservation", "mnuReservationView"}};
        for (const QString &icon : {"Common", "Use", "Stop", "Lock", "Reservation"}) {
            const QString command = MainCommands::roomDefault(icon);
            QVERIFY2(menuOf.contains(command), qPrintable(command));
            QVERIFY2(help("main-lvwthis").contains(m->action(menuOf.value(command))->text()),
                     qPrintable(icon + ": " + help("main-lvwthis")));
        }
        // Words that name these commands in other terms must not appear in any of the three help
        // texts.
        for (const char *key : {"main", "main-lvwthis", "main-txtfindhouse"})
            for (const QString &word : {"开房", "点单", "换房", "并单"})
                QVERIFY2(!help(key).contains(word), qPrintable(QLatin1String(key) + ": " + word));
        QFile guide(m_board->dir().file("webface/one.htm"));
        QVERIFY(guide.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(guide.readAll());
        QVERIFY(!text.contains(QStringLiteral("设定打印、锁台时间")));
        // The lock time is told in the manager's words, with no setting's key name.
        QVERIFY(
            text.contains(QStringLiteral("锁台时间（结帐后包厢保持锁定、暂不能开单的分钟数）在本版本中没有设置项")));
        // The guide must not mention any setting key's name.
        for (const Settings::Key &k : Settings::keys())
            QVERIFY2(!text.contains(QLatin1String(k.name)), k.name);
    }

    // 计算器 and 记事本 with nothing of the kind on the system say what to install.
    void toolWithoutAProgramSaysSo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("calculator") << "mnuOtherToolsCalc"
                                    << "没有找到计算器程序。请用系统的软件管理安装一个计算器（例如在终端中执行 "
                                       "sudo apt install gnome-calculator），然后再试。";
        QTest::newRow("text editor") << "mnuOtherToolsNotepad"
                                     << "没有找到文本编辑器。请用系统的软件管理安装一个文本编辑器（例如在终端中执"
                                        "行 sudo apt install gedit），然后再试。";
    }
    void toolWithoutAProgramSaysSo()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        frmMain *m = open();
        // Each candidate list holds only a path that does not exist, so neither tool can start.
        // The lists are reset before the compare, because a failing QCOMPARE returns at once and
        // would leave the override for later tests.
        BillLines::setCalculatorPrograms({"/nonexistent/calculator"});
        BillLines::setEditorPrograms({"/nonexistent/editor"});
        TestSupport::MessageRecorder rec;
        m->action(action)->trigger();
        BillLines::setCalculatorPrograms({});
        BillLines::setEditorPrograms({});
        QCOMPARE(rec.texts(), QStringList{text});
    }

    // A picture missing from the program folder leaves its button in line.
    void toolbarPictureMissing()
    {
        // The Exit picture is removed from the test's own copy of the images; toolbarInLine then
        // checks that its button keeps the others' height.
        QVERIFY(QFile::remove(m_board->dir().file(QStringLiteral("Image/Main-lstTbl-Exit.ico"))));
        frmMain *m = open();
        QVERIFY(m);
        toolbarInLine(m);
    }

    // A refresh keeps the room the cashier clicked; the first room is taken
    // only when that room has left the board.
    void refreshKeepsTheSelectedRoom()
    {
        frmMain *m = open();
        clickRoom(m, "A104");
        QCOMPARE(m->board->selectedHouse()->text, QStringLiteral("A104"));
        m->board->RefreshNow();
        QCOMPARE(m->board->selectedHouse()->text, QStringLiteral("A104"));
        // Another station stops using room A102: still on the board, still selected.
        clickRoom(m, "A102");
        // Another station frees A102 behind the board's back. The selection is kept by the room,
        // so it stays and only the room's picture changes.
        ExecuteSQL("update The set State = 0, ExpenseID = '' where theid = 't2'");
        m->board->RefreshNow();
        QCOMPARE(m->board->selectedHouse()->text, QStringLiteral("A102"));
        QCOMPARE(m->board->selectedHouse()->iconKey, QStringLiteral("Common"));
        // The room is deleted elsewhere: the first room.
        ExecuteSQL("delete from The where theid = 't2'");
        m->board->RefreshNow();
        QCOMPARE(m->board->selectedHouse()->text, QStringLiteral("A101"));
    }

    void filters_data()
    {
        // The filter button to click, the number BoardFilter() should then report (0 all, 1 in
        // use, 2 not in use) and the codes left shown. Not in use covers stopped, reserved and
        // locked rooms too.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("in use") << "cmdShowUse" << 1 << QStringList{"A102"};
        QTest::newRow("not in use") << "cmdShowNoUse" << 2 << QStringList{"A101", "A103", "A104", "A105", "A106"};
        QTest::newRow("all") << "cmdShowAll" << 0 << QStringList{"A101", "A102", "A103", "A104", "A105", "A106"};
    }
    void filters()
    {
        QFETCH(QString, button);
        QFETCH(int, filter);
        QFETCH(QStringList, codes);
        frmMain *m = open();
        // Starting from the in-use filter makes the clicked button change the filter, except in
        // the in-use row, which clicks that button twice.
        QTest::mouseClick(m->board->cmdShowUse, Qt::LeftButton); // start from another filter
        QTest::mouseClick(m->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(m->board->BoardFilter(), filter);
        QCOMPARE(boardCodes(m), codes);
        int checked = 0;
        // The three buttons act as one exclusive group: exactly one of them is checked.
        for (QPushButton *b : {m->board->cmdShowAll, m->board->cmdShowUse, m->board->cmdShowNoUse})
            checked += b->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
        QVERIFY(m->findChild<QPushButton *>(button)->isChecked());
        // The filter stays through a refresh; a filter hiding every room keeps the panel.
        m->board->RefreshNow();
        QCOMPARE(boardCodes(m), codes);
    }

    void enabling_data()
    {
        // For each room, the room menus that should be enabled. A lock whose time has passed
        // enables what an idle room does, and a live lock enables only resume, like a stopped
        // room.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("idle") << "A101" << QStringList{"mnuOpOpen", "mnuHouseStop", "mnuReservation"};
        QTest::newRow("in use") << "A102"
                                << QStringList{"mnuOpExpense", "mnuOpEnd", "mnuPrintExpense", "mnuHouseChange"};
        QTest::newRow("stopped") << "A103" << QStringList{"mnuHouseResume"};
        QTest::newRow("reserved") << "A104" << QStringList{"mnuOpOpen", "mnuReservationView", "mnuReservationCancel"};
        QTest::newRow("locked") << "A105" << QStringList{"mnuHouseResume"};
        QTest::newRow("lock passed") << "A106" << QStringList{"mnuOpOpen", "mnuHouseStop", "mnuReservation"};
    }
    void enabling()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, enabled);
        frmMain *m = open();
        // Selecting another room first makes the click on the target a real change of selection.
        clickRoom(m, code == "A101" ? "A102" : "A101");
        clickRoom(m, code);
        QCOMPARE(m->board->selectedHouse()->text, code);
        for (const QString &name : RoomMenus)
            QVERIFY2(m->action(name)->isEnabled() == enabled.contains(name), qPrintable(name));
        // The three toolbar buttons follow their menu counterparts.
        QCOMPARE(m->action("OpenHouse")->isEnabled(), enabled.contains("mnuOpOpen"));
        QCOMPARE(m->action("Expense")->isEnabled(), enabled.contains("mnuOpExpense"));
        QCOMPARE(m->action("CloseHouse")->isEnabled(), enabled.contains("mnuOpEnd"));
        // Never touched by the state.
        for (const char *name :
             {"mnuPayAfter", "mnuExpenseAmalgamate", "mnuPrintHC", "mnuFindHouse", "Home", "OutSale"})
            QVERIFY2(m->action(name)->isEnabled(), name);
    }

    void defaultAction_data()
    {
        // The room, the command a double-click or Return runs, and the command Space runs, or ""
        // for none. Only a room in use reacts to Space, with checkout.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("onSpace");
        QTest::newRow("idle") << "A101"
                              << "DoOpenHouse"
                              << "";
        QTest::newRow("in use") << "A102"
                                << "DoAddExpense"
                                << "DoCloseHouse";
        QTest::newRow("stopped") << "A103"
                                 << "HouseResume"
                                 << "";
        QTest::newRow("reserved") << "A104"
                                  << "ViewReservation"
                                  << "";
        QTest::newRow("locked") << "A105"
                                << "HouseResume"
                                << "";
        QTest::newRow("lock passed") << "A106"
                                     << "DoOpenHouse"
                                     << "";
    }
    void defaultAction()
    {
        QFETCH(QString, code);
        QFETCH(QString, command);
        QFETCH(QString, onSpace);
        frmMain *m = open();
        // After the main window registered its own handlers.
        for (const char *p : {"DoOpenHouse", "DoAddExpense", "HouseResume", "ViewReservation", "DoCloseHouse"})
            record(QLatin1String(p));
        // The room is selected first, so Return and Space go to the item under the icon view's
        // current selection.
        clickRoom(m, code);
        QListView *v = m->board->lvwThis->iconView();
        const QRect r = v->visualRect(m->board->lvwThis->model()->index(rowOf(m, code), 0));
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m_calls, QStringList{command});
        m_calls.clear();
        // Return on the selected room runs the same command as a double-click.
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(m_calls, QStringList{command});
        m_calls.clear();
        QTest::keyClick(v, Qt::Key_Space);
        QCOMPARE(m_calls, onSpace.isEmpty() ? QStringList() : QStringList{onSpace});
    }

    // With no calculator or text editor to start, the desk tells what to
    // install in an information box and the cashier is back where they typed.
    void missingDeskToolIsTold_data()
    {
        // true runs the calculator by F11 in the search box; false runs the editor from its menu.
        QTest::addColumn<bool>("calculator");
        QTest::newRow("calculator, F11") << true;
        QTest::newRow("text editor, from the menu") << false;
    }
    void missingDeskToolIsTold()
    {
        QFETCH(bool, calculator);
        frmMain *m = open();
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // The search shortcut gives the search box focus and one typed digit. Both must survive
        // the box about the missing tool.
        m->action("mnuFindHouse")->trigger();
        QTest::keyClicks(m->board->txtFindHouse, "1");
        QVERIFY(m->board->txtFindHouse->hasFocus());
        BillLines::setCalculatorPrograms({"/nonexistent/calculator"});
        BillLines::setEditorPrograms({"/nonexistent/editor"});
        {
            // RealBoxes lives only in this block, so whatever it changes ends before focus and
            // text are checked after it. texts and icons hold what the boxes showed.
            RealBoxes boxes;
            if (calculator)
                QTest::keyClick(m->board->txtFindHouse, Qt::Key_F11);
            else
                m->action("mnuOtherToolsNotepad")->trigger();
            // The wait lets queued events run before the recorded box is read.
            QTest::qWait(100);
            BillLines::setCalculatorPrograms({});
            BillLines::setEditorPrograms({});
            QCOMPARE(boxes.texts, QStringList{calculator ? BillLines::NoCalculatorText : BillLines::NoEditorText});
            QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        }
        QVERIFY(m->board->txtFindHouse->hasFocus());
        QCOMPARE(m->board->txtFindHouse->text(), QStringLiteral("1"));
    }

    void commandNeedsItsRight()
    {
        frmMain *m = open();
        record("DoOpenHouse");
        // Removing only the open-room right turns away the default command of the selected idle
        // A101, which is DoOpenHouse. A box is shown, and the recorded handler is never reached.
        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {Rights::OpenRoom});
        TestSupport::MessageRecorder rec;
        m->board->DoHouseDefault();
        QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
        QVERIFY(m_calls.isEmpty());
        // A procedure without its window opens nothing, shows nothing to the
        // cashier and is reported as a wiring fault.
        rec.clear();
        QStringList unregistered;
        MainCommands::setUnregisteredHandler([&unregistered](const QString &p) { unregistered << p; });
        // An empty handler leaves ShowFind without a window. run returns false, shows nothing,
        // passes the name to the unregistered hook and lists it in unregistered().
        MainCommands::setHandler(QStringLiteral("ShowFind"), {});
        QVERIFY(!MainCommands::run("ShowFind", 0));
        MainCommands::setUnregisteredHandler({});
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(unregistered, QStringList{"ShowFind"});
        QVERIFY(MainCommands::unregistered().contains("ShowFind"));
        // The stock windows need stock keeping after the right.
        record("ShowWareIn");
        // With stock keeping off, run still returns true but shows the stock-off text as an
        // information box in place of calling the handler. Once stock keeping is back on, the
        // handler runs.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
        QVERIFY(MainCommands::run("ShowWareIn"));
        QCOMPARE(rec.texts(), QStringList{MainCommands::StockOffMessage});
        QCOMPARE(rec.shown.first().icon, QMessageBox::Information);
        QVERIFY(m_calls.isEmpty());
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
        QVERIFY(MainCommands::run("ShowWareIn"));
        QCOMPARE(m_calls, QStringList{"ShowWareIn"});
    }

    void rightClickPopsUpTheOperationMenu()
    {
        frmMain *m = open();
        clickRoom(m, "A101", Qt::RightButton);
        // The popup may appear after the click returns, so the check waits for it. Hiding it keeps
        // a visible popup from taking later input.
        QTRY_VERIFY(m->mnuOperation->isVisible());
        m->mnuOperation->hide();
        QCOMPARE(m->board->selectedHouse()->text, QStringLiteral("A101"));
    }

    // ---- panel ---------------------------------------------------------------

    void panelOfRoomInUse()
    {
        frmMain *m = open();
        clickRoom(m, "A102");
        QCOMPARE(m->board->lblHouse->text(), QStringLiteral("大包厢 A102"));
        QCOMPARE(m->board->lblPayLevelName->text(), QStringLiteral("标准计时"));
        QCOMPARE(m->board->lblPayLevelType->text(), QStringLiteral("按时间计费"));
        QCOMPARE(m->board->lblIsUseMinMoney->text(), QStringLiteral("不使用"));
        // 15:55 is Now0 less 125 minutes with the seconds dropped, and 125 minutes shows as 2
        // hours 5 minutes.
        QCOMPARE(m->board->lblOpentime->text(), QStringLiteral("2024年05月31日 15:55"));
        QCOMPARE(m->board->lblExpendtime->text(), QStringLiteral("2小时5分钟"));
        QCOMPARE(m->board->lblEmployee->text(), QStringLiteral("小王"));
        QCOMPARE(m->board->lblCustomerNum->text(), QStringLiteral("6"));
        QCOMPARE(m->board->lblDesc->text(), QStringLiteral("生日聚会"));
        QCOMPARE(m->board->lblExpenseMoney->text(), QStringLiteral("￥110.00"));
        // 15:55 to 18:00 in 15-minute units at 90 an hour from 12:00: 8 full units and 5 minutes over the free 5.
        QCOMPARE(m->board->lblHouseMoney->text(), QStringLiteral("￥180.00"));
        QCOMPARE(m->board->lblOughtMoney->text(), QStringLiteral("￥290.00"));
        // Two lines, because the deleted L3 is not listed.
        QCOMPARE(m->board->lvwDetail->itemCount(), 2);
        QCOMPARE(m->board->lvwDetail->text(0, BillLineLists::LineField::Name), QStringLiteral("果盘"));
        // An idle room after it: title and plan only, money cleared.
        clickRoom(m, "A101");
        QCOMPARE(m->board->lblHouse->text(), QStringLiteral("大包厢 A101"));
        QCOMPARE(m->board->lblPayLevelName->text(), QStringLiteral("标准计时"));
        for (QLabel *l : {m->board->lblPayLevelType, m->board->lblIsUseMinMoney, m->board->lblOpentime,
                          m->board->lblExpendtime, m->board->lblEmployee, m->board->lblCustomerNum, m->board->lblDesc})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        for (QLabel *l : {m->board->lblHouseMoney, m->board->lblExpenseMoney, m->board->lblOughtMoney})
            QCOMPARE(l->text(), QStringLiteral("￥0.00"));
        QCOMPARE(m->board->lvwDetail->itemCount(), 0);
        QCOMPARE(m->board->lvwDetail->columnCount(), 8);
    }

    // A line's amount stored as no number SQLite reads ('1,000' used to show
    // as 1000 in 消费金额) shows as damaged in the panel and in the line list.
    void panelShowsADamagedLineAsDamaged_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("comma") << QVariant("1,000");
        QTest::newRow("letters") << QVariant("50abc");
        QTest::newRow("full-width") << QVariant("２０");
    }
    void panelShowsADamagedLineAsDamaged()
    {
        QFETCH(QVariant, stored);
        // Both the amount and the quantity of L1 are overwritten with text SQLite cannot read as a
        // number.
        DbAccess::ExecuteSQL("UPDATE ExpenseDetail SET oughtMoney = ?, num = ? WHERE DetailID = 'L1'",
                             {stored, stored});
        frmMain *m = open();
        clickRoom(m, "A102");
        // One unreadable line makes each total unreadable, so all three money labels show the
        // damage mark.
        for (QLabel *l : {m->board->lblExpenseMoney, m->board->lblHouseMoney, m->board->lblOughtMoney})
            QCOMPARE(l->text(), StoredFigure::mark());
        // The row is found by the key KL1, because the test does not fix the line order. The other
        // line, L2, still shows its 38.00.
        const int row = m->board->lvwDetail->itemKey(0) == "KL1" ? 0 : 1;
        QCOMPARE(m->board->lvwDetail->text(row, BillLineLists::LineField::Due), StoredFigure::mark());
        QCOMPARE(m->board->lvwDetail->text(row, BillLineLists::LineField::Num), StoredFigure::mark());
        QCOMPARE(m->board->lvwDetail->text(1 - row, BillLineLists::LineField::Due), QStringLiteral("38.00"));
    }

    void timeUsed_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("125") << 125 << "2小时5分钟";
        QTest::newRow("45") << 45 << "0小时45分钟";
        QTest::newRow("0") << 0 << "0小时0分钟";
        // Opened on a station whose clock runs ahead: no negative time.
        QTest::newRow("5 ahead") << -5 << "未知";
        QTest::newRow("89 ahead") << -89 << "未知";
        QTest::newRow("60") << 60 << "1小时0分钟";
    }
    void timeUsed()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        const QDateTime now(QDate(2024, 5, 31), QTime(18, 0, 40));
        // opened is the start of the day plus 18 hours, less the given minutes, plus 10 seconds;
        // now is 18:00:40. So the gap is minutes × 60 + 30 seconds: 125 gives 7530 s, shown as 2
        // hours 5 minutes, the extra seconds dropped. -5 puts opened at 18:05:10, after now, which
        // gives 未知.
        const QDateTime opened(QDate(2024, 5, 31).startOfDay().addSecs(18 * 3600 - minutes * 60 + 10));
        QCOMPARE(MainRules::timeUsedText(opened, now), text);
    }

    void missingPlanWarnsAtEachLook()
    {
        // The bill now names a plan that does not exist.
        ExecuteSQL("update Expense set PayLevelID='gone' where ExpenseID='E1'");
        frmMain *m = open();
        TestSupport::MessageRecorder rec;
        // Each click that selects A102 looks at the bill, so two clicks give two warnings; a
        // person clicking is not limited to one warning per bill as the timer is.
        clickRoom(m, "A102");
        clickRoom(m, "A101");
        clickRoom(m, "A102");
        QCOMPARE(rec.texts(), QStringList({Bills::MissingPlanWarning, Bills::MissingPlanWarning}));
    }

    // Another station restored a backup without the room's bill while the
    // board still shows the room in use: F4 says the bill is gone, as F3
    // does, not that its price plan is (the plan is there).
    void checkoutOfABillGoneMeanwhile()
    {
        frmMain *m = open();
        clickRoom(m, "A102");
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // Lines and bill are removed after the board already shows A102 in use, as a restore on
        // another station would do.
        ExecuteSQL("delete from ExpenseDetail where ExpenseID='E1'");
        ExecuteSQL("delete from Expense where ExpenseID='E1'");
        TestSupport::MessageRecorder rec;
        QTest::keyClick(m, Qt::Key_F4);
        QCOMPARE(rec.texts(),
                 QStringList{
                     "此消费单号没找到，请检查此单据是否被其它用户删除！建议关闭本窗口，刷新主窗口中的数据后再试！"});
        // The failed checkout leaves the room in use.
        QCOMPARE(queryValue("select State from The where theid='t2'"), QStringLiteral("1"));
    }

    // ---- search --------------------------------------------------------------

    void search_data()
    {
        // Text in the search box, key and modifiers pressed, the room then selected, the info line
        // text, the recorded calls and whether the icon view ends with focus.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("listFocused");
        const int kp = int(Qt::KeypadModifier);
        const QString none = QStringLiteral("当前的包厢列表中没找到此包厢！");
        // Return or keypad Enter selects the match, ignoring case, and moves focus to the list; an
        // empty search keeps the first room. A code that is not found, or is on another tab, shows
        // the message and keeps A101.
        QTest::newRow("a1 enter") << "a1" << int(Qt::Key_Return) << 0 << "A101"
                                  << ""
                                  << "" << true;
        QTest::newRow("keypad enter") << "A104" << int(Qt::Key_Enter) << kp << "A104"
                                      << ""
                                      << "" << true;
        QTest::newRow("empty enter") << "" << int(Qt::Key_Return) << 0 << "A101"
                                     << ""
                                     << "" << true;
        QTest::newRow("not found") << "b" << int(Qt::Key_Return) << 0 << "A101" << none << "" << false;
        QTest::newRow("other type") << "B201" << int(Qt::Key_Return) << 0 << "A101" << none << "" << false;
        // Space runs the room's default command and keypad * runs checkout only for a room in use.
        // Keypad / runs nothing on any room, and focus stays in the search box after each of these
        // keys.
        QTest::newRow("space in use") << "a102" << int(Qt::Key_Space) << 0 << "A102"
                                      << ""
                                      << "DoAddExpense" << false;
        QTest::newRow("space idle") << "A101" << int(Qt::Key_Space) << 0 << "A101"
                                    << ""
                                    << "DoOpenHouse" << false;
        QTest::newRow("multiply in use") << "A102" << int(Qt::Key_Asterisk) << kp << "A102"
                                         << ""
                                         << "DoCloseHouse" << false;
        QTest::newRow("multiply idle") << "A103" << int(Qt::Key_Asterisk) << kp << "A103"
                                       << ""
                                       << "" << false;
        QTest::newRow("divide") << "A105" << int(Qt::Key_Slash) << kp << "A105"
                                << ""
                                << "" << false;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        QFETCH(QString, calls);
        QFETCH(bool, listFocused);
        frmMain *m = open();
        // After the main window registered its own handlers.
        for (const char *p : {"DoOpenHouse", "DoAddExpense", "DoCloseHouse"})
            record(QLatin1String(p));
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // The search action switches to the board page and puts focus in the search box.
        m->action("mnuFindHouse")->trigger();
        QCOMPARE(m->ctbThis->currentIndex(), 1);
        QVERIFY(m->board->txtFindHouse->hasFocus());
        // "old" in the info line proves that a successful search clears it.
        m->board->txtFindHouseInfo->setText("old");
        m->board->txtFindHouse->setText(typed);
        QTest::keyClick(m->board->txtFindHouse, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m->board->selectedHouse()->text, selected);
        QCOMPARE(m->board->txtFindHouseInfo->text(), message);
        QCOMPARE(m_calls.join(','), calls);
        QCOMPARE(m->board->lvwThis->iconView()->hasFocus(), listFocused);
        if (!listFocused) {
            QVERIFY(m->board->txtFindHouse->hasFocus());
            QCOMPARE(m->board->txtFindHouse->text(), typed); // nothing typed by the command keys
            // The typed text is selected again after the command keys, so the next code typed
            // replaces it. Keypad / does not select it.
            if (key != Qt::Key_Slash)
                QCOMPARE(m->board->txtFindHouse->selectedText(), typed);
        }
    }

    // ---- interval box --------------------------------------------------------

    void intervalBox_data()
    {
        // Text typed into the box, the box's text after the lost-focus step, the timer's interval
        // in ms, and whether the too-short warning came.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("warned");
        // Typed figures are not rounded: 3.5 gives 3500 ms. A leading number is read from "12s". 2
        // and -5 are below the minimum and reset to 0 with a warning, while 0 turns the timer off
        // silently. Text with no number stays in the box with the timer off, and 100 or 1e400 are
        // cut to 65.
        QTest::newRow("10") << "10"
                            << "10" << 10000 << false;
        QTest::newRow("3.5") << "3.5"
                             << "3.5" << 3500 << false;
        QTest::newRow("12s") << "12s"
                             << "12s" << 12000 << false;
        QTest::newRow("2") << "2"
                           << "0" << 0 << true;
        QTest::newRow("-5") << "-5"
                            << "0" << 0 << true;
        QTest::newRow("0") << "0"
                           << "0" << 0 << false;
        QTest::newRow("empty") << ""
                               << "" << 0 << false;
        QTest::newRow("abc") << "abc"
                             << "abc" << 0 << false;
        QTest::newRow("too long") << "100"
                                  << "65" << 65000 << false;
        QTest::newRow("1e400") << "1e400"
                               << "65" << 65000 << false;
    }

    // What the exit stores is what the next start can load (it once stored "inf").
    void intervalAsStored_data()
    {
        // Text in the box at exit and the text stored for it. Words store 0, anything past 65
        // stores 65, -1e400 stores 0, and a small figure is written out in plain decimals with no
        // exponent.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::newRow("10") << "10"
                            << "10";
        QTest::newRow("3.5") << "3.5"
                             << "3.5";
        QTest::newRow("words") << "abc"
                               << "0";
        QTest::newRow("past the longest") << "100"
                                          << "65";
        QTest::newRow("1e400") << "1e400"
                               << "65";
        QTest::newRow("20 digits") << "99999999999999999999"
                                   << "65";
        QTest::newRow("-1e400") << "-1e400"
                                << "0";
        QTest::newRow("small exponent") << "1e-5"
                                        << "0.00001";
    }
    void intervalAsStored()
    {
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QCOMPARE(MainRules::intervalToStore(box), stored);
    }
    void intervalBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(int, interval);
        QFETCH(bool, warned);
        // The stored 5 makes the timer run from the start, so each row can show whether it stops
        // or changes.
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", "5"));
        frmMain *m = open();
        QVERIFY(m->board->tmRefurbish->isActive());
        TestSupport::MessageRecorder rec;
        m->board->txtTime->setText(typed);
        // The lost-focus step is called directly; intervalBoxByFocus covers the path through real
        // focus changes.
        m->board->txtTime_LostFocus();
        QCOMPARE(m->board->txtTime->text(), box);
        QCOMPARE(m->board->tmRefurbish->isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(m->board->tmRefurbish->interval(), interval);
        QCOMPARE(rec.texts(), warned ? QStringList{MainRules::TooShortWarning} : QStringList());
    }

    // ---- refresh -------------------------------------------------------------

    void memoKeptWhileTyped()
    {
        // Lines of the stored memo are separated by '|', which the memo shows as line breaks.
        QVERIFY(ConfigIni::write(ConfigIni::Id::Remind, "交班|检查音响"));
        frmMain *m = open();
        QCOMPARE(m->txtMemo->toPlainText(), QStringLiteral("交班\n检查音响"));
        // A stored memo changed elsewhere comes back while nothing is typed.
        QVERIFY(ConfigIni::write(ConfigIni::Id::Remind, "新的"));
        // Nothing is typed yet, so the refresh takes the new stored text.
        m->board->RefreshNow();
        QCOMPARE(m->txtMemo->toPlainText(), QStringLiteral("新的"));
        // Typing is kept through every refresh.
        m->ctbThis->setCurrentIndex(2);
        m->txtMemo->setFocus();
        m->txtMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(m->txtMemo, "abc");
        m->board->RefreshNow();
        QTest::mouseClick(m->board->cmdRefurbish, Qt::LeftButton);
        // After the memo has been typed in, neither the timer's refresh nor the refresh button
        // replaces it with the stored text.
        QCOMPARE(m->txtMemo->toPlainText(), QStringLiteral("新的abc"));
    }

    void refreshNeverRunsInsideItself()
    {
        // A room in use whose plan is gone: the timer's refresh shows a box.
        ExecuteSQL("update Expense set PayLevelID='gone' where ExpenseID='E1'");
        // Renaming A102 to A100 puts the room with the missing plan first, so the window's
        // start-up selection looks at it and shows a box.
        ExecuteSQL("update The set theCode='A100' where theid='t2'"); // first on the board
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", "3"));
        frmMain *m = nullptr;
        int depth = 0, maxDepth = 0, boxes = 0;
        bool timerDuringBox = true;
        QStringList boardDuringBox;
        // Replaces every message box. m is still null during the start-up box, so only later boxes
        // run the nested refreshes and record the board.
        Dialogs::setMessageHandler([&](const Dialogs::Shown &) {
            ++boxes;
            maxDepth = qMax(maxDepth, ++depth);
            if (m) {
                timerDuringBox = m->board->tmRefurbish->isActive();
                // Ticks while the box is open: nothing runs, no second box.
                ExecuteSQL("update The set State=2 where theid='t1'");
                m->board->RefreshNow();
                m->board->RefreshNow();
                boardDuringBox = boardCodes(m);
                if (rowOf(m, "A101") >= 0)
                    boardDuringBox << m->board->lvwThis->item(rowOf(m, "A101")).iconKey;
                ExecuteSQL("update The set State=0 where theid='t1'");
            }
            --depth;
            return QMessageBox::Ok;
        });
        m = open();
        // The start-up look warns once. Forgetting the warned bills lets the next refresh warn
        // about E1 again.
        QCOMPARE(boxes, 1); // the look at start-up
        Bills::forgetWarnedBills();
        boxes = 0;
        m->board->RefreshNow();
        QCOMPARE(boxes, 1);
        QCOMPARE(maxDepth, 1);
        QVERIFY(!timerDuringBox);
        // Six codes plus the one picture key appended for A101.
        QCOMPARE(boardDuringBox.size(), 7);
        QCOMPARE(boardDuringBox.last(), QStringLiteral("Common")); // not rebuilt under the box
        QVERIFY(m->board->tmRefurbish->isActive()); // back on after the box
        QVERIFY(!m->board->isRefreshing());
        // The timer warns once per bill; a person clicking is warned each time.
        boxes = 0;
        // E1 has been warned about once in this refresh cycle, so the timer's next refresh shows
        // no box.
        m->board->RefreshNow();
        QCOMPARE(boxes, 0);
    }

    void timerTicksRefreshTheBoard()
    {
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", "3"));
        frmMain *m = open();
        // Applying "3" starts the timer, and the interval is then shortened to 50 ms so the state
        // change appears within QTRY's wait.
        m->board->txtTime->setText("3");
        m->board->txtTime_LostFocus();
        m->board->tmRefurbish->setInterval(50); // quicker than a real tick
        ExecuteSQL("update The set State=2 where theid='t1'");
        QTRY_COMPARE(m->board->lvwThis->item(0).iconKey, QStringLiteral("Stop"));
        // Also while a modal window is open over the board.
        ExecuteSQL("update The set State=3 where theid='t1'");
        QDialog dialog(m);
        QTimer poll;
        // The poll accepts the dialog once the refreshed board shows A101 reserved. The single
        // shot rejects it after 5 seconds, so the test cannot hang, and Accepted proves that the
        // timer refreshed the board while the modal loop ran.
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (m->board->lvwThis->item(0).iconKey == QLatin1String("Reservation"))
                dialog.accept();
        });
        poll.start(20);
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        QCOMPARE(Dialogs::execModal(&dialog), int(QDialog::Accepted));
    }

    void intervalBoxByFocus()
    {
        frmMain *m = open();
        // setFocus moves keyboard focus only in an active window, and the lost-focus step runs on
        // that move.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        TestSupport::MessageRecorder rec;
        m->board->txtTime->setFocus();
        m->board->txtTime->setText("2");
        m->board->txtFindHouse->setFocus(); // leaving the box applies it
        QCOMPARE(rec.texts(), QStringList{MainRules::TooShortWarning});
        QCOMPARE(m->board->txtTime->text(), QStringLiteral("0"));
        m->board->txtTime->setFocus();
        m->board->txtTime->setText("8");
        m->board->txtFindHouse->setFocus();
        QVERIFY(m->board->tmRefurbish->isActive());
        QCOMPARE(m->board->tmRefurbish->interval(), 8000);
    }

    // ---- start page ----------------------------------------------------------

    void startPageLinks_data()
    {
        // Page under the program folder, the link clicked on it, and the recorded calls, or "" for
        // none.
        QTest::addColumn<QString>("page"); // under the program folder
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("calls");
        // Link words are read after a single '#', ignoring case, and may follow a page name. Two
        // hashes, an empty word, no hash or an unknown word run nothing. Links on pages outside
        // webface and help run nothing either, including the lookalike folder webface2.
        QTest::newRow("own page") << "webface/index.htm"
                                  << "#find0"
                                  << "ShowFind(0)";
        QTest::newRow("capitals") << "webface/index.htm"
                                  << "#ShowLog"
                                  << "FindSysLog";
        QTest::newRow("with page name") << "webface/find.htm"
                                        << "index.htm#find2"
                                        << "ShowFind(2)";
        QTest::newRow("second hash") << "webface/index.htm"
                                     << "#find0#x"
                                     << "";
        QTest::newRow("ends in hash") << "webface/index.htm"
                                      << "#"
                                      << "";
        QTest::newRow("no hash") << "webface/index.htm"
                                 << "one.htm"
                                 << "";
        QTest::newRow("resembling") << "webface/index.htm"
                                    << "#find3"
                                    << "";
        QTest::newRow("help page") << "help/zrhelp.htm"
                                   << "#showoptionprint"
                                   << "ShowOption(5)";
        QTest::newRow("foreign page") << "other/evil.htm"
                                      << "#find0"
                                      << "";
        QTest::newRow("foreign page near") << "webface2/evil.htm"
                                           << "#find0"
                                           << "";
    }
    void startPageLinks()
    {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(QString, calls);
        // The page is written only when the copied pages lack it, as a small file with one link.
        QDir().mkpath(QFileInfo(m_board->dir().file(page)).path());
        if (!QFile::exists(m_board->dir().file(page))) {
            QFile f(m_board->dir().file(page));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><a href=\"#find0\">x</a></body></html>");
        }
        QVERIFY(ConfigIni::write(ConfigIni::Id::WebTop, m_board->dir().file(page)));
        frmMain *m = open();
        // After the main window registered its own handlers.
        for (const char *p : {"ShowFind", "FindSysLog", "ShowOption"})
            record(QLatin1String(p));
        // false loads the page stored under WebTop, which was set to this page just above.
        m->ShowHomePage(false);
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file(page));
        // The signal is emitted directly, so no click on the rendered page is needed.
        emit m->wbr->anchorClicked(QUrl(link));
        QCOMPARE(m_calls.join(','), calls);
    }

    void startPageWordsRunTheirCommands()
    {
        frmMain *m = open();
        m->ShowHomePage(true);
        // "#common" switches to the board page.
        emit m->wbr->anchorClicked(QUrl("#common"));
        QCOMPARE(m->ctbThis->currentIndex(), 1);
        // Every word of the table names a known procedure.
        for (const auto &w : MainCommands::startPageWords())
            QVERIFY2(MainCommands::findProcedure(w.command.procedure), qPrintable(w.word));
        // The start-page word table has 45 entries, and each one's procedure must resolve.
        QCOMPARE(MainCommands::startPageWords().size(), 45);
    }

    void homePageAddress_data()
    {
        // WebTop as stored, with "@" standing for the program folder, and the page the home button
        // must show.
        QTest::addColumn<QString>("webTop");
        QTest::addColumn<QString>("expected"); // relative to the program folder, or absolute with "/"
        // Missing or blank gives index.htm. A bare file name, matched ignoring case, names a page
        // in webface, and a path inside the program folder is matched ignoring case with either
        // slash. Any other path is shown as it is.
        QTest::newRow("missing") << ""
                                 << "webface/index.htm";
        QTest::newRow("blank") << "   "
                               << "webface/index.htm";
        QTest::newRow("capitals") << "INDEX.HTM"
                                  << "webface/index.htm";
        QTest::newRow("mixed case") << "Index.Htm"
                                    << "webface/index.htm";
        QTest::newRow("another own page by name") << "FIND.htm"
                                                  << "webface/find.htm";
        QTest::newRow("own page by path, other case") << "@/WebFace/MEMBER.HTM"
                                                      << "webface/member.htm";
        QTest::newRow("help page by path") << "@\\help\\ZRHELP.HTM"
                                           << "help/zrhelp.htm";
        QTest::newRow("other page") << "/nowhere/page.htm"
                                    << "/nowhere/page.htm";
    }
    void homePageAddress()
    {
        QFETCH(QString, webTop);
        QFETCH(QString, expected);
        webTop.replace("@", m_board->dir().path()); // "@": the program folder
        QVERIFY(ConfigIni::write(ConfigIni::Id::WebTop, webTop));
        frmMain *m = open();
        m->ctbThis->setCurrentIndex(2);
        // The home button switches to the browser page and loads the stored page.
        QTest::mouseClick(m->cmdGoHome, Qt::LeftButton);
        QCOMPARE(m->ctbThis->currentIndex(), 0);
        const QString want = expected.startsWith('/') ? expected : m_board->dir().file(expected);
        QCOMPARE(m->currentAddress().toLocalFile(), want);
        // true ignores WebTop and loads the program's index.htm.
        m->ShowHomePage(true);
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/index.htm"));
    }

    void homeMenuStoresStartPage()
    {
        frmMain *m = open();
        TestSupport::MessageRecorder rec;
        m->action("Find")->trigger(); // the toolbar's 营业查询 shows find.htm
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/find.htm"));
        // Openthisweb stores the current page's full path, and the home button then loads it.
        m->action("Openthisweb")->trigger();
        QCOMPARE(rec.texts(), QStringList{"已将此页设置为系统首页！"});
        QCOMPARE(QDir::fromNativeSeparators(TestSupport::storedConfig(ConfigIni::Id::WebTop)),
                 m_board->dir().file("webface/find.htm"));
        m->action("Member")->trigger();
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/member.htm"));
        m->action("Home")->trigger();
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/find.htm"));
        rec.clear();
        // OpenOldWeb stores the bare name "index.htm" and shows that page.
        m->action("OpenOldWeb")->trigger();
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/index.htm"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::WebTop), QStringLiteral("index.htm"));
        QCOMPARE(rec.texts(), QStringList{"已将此页设置为系统首页！"});
        // "setwebtop" stores index.htm, not the page carrying the link.
        m->ShowWebPage("find");
        emit m->wbr->anchorClicked(QUrl("#setwebtop"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::WebTop), QStringLiteral("index.htm"));
    }

    void helpAndGuidePages()
    {
        frmMain *m = open();
        m->action("mnuHelpfile")->trigger();
        QCOMPARE(m->ctbThis->currentIndex(), 0);
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("help/zrhelp.htm"));
        QVERIFY(m->wbr->toPlainText().contains(QStringLiteral("快捷键")));
        m->action("mnuHelpOne")->trigger();
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/one.htm"));
        // Back and forward walk the browser's history between the two pages just shown.
        QTest::mouseClick(m->cmdGoBack, Qt::LeftButton);
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("help/zrhelp.htm"));
        QTest::mouseClick(m->cmdGoForward, Qt::LeftButton);
        QCOMPARE(m->currentAddress().toLocalFile(), m_board->dir().file("webface/one.htm"));
        QCOMPARE(m->wbr->contextMenuPolicy(), Qt::NoContextMenu);
    }

    void dynamicHelpSwitch()
    {
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsOpenHelp, "N"));
        frmMain *m = open();
        QVERIFY(!DynamicHelp::IsHelpOn());
        m->action("mnuZRHelp")->trigger();
        QVERIFY(DynamicHelp::IsHelpOn());
        QVERIFY(m->action("mnuZRHelp")->isChecked());
        // Turning help off also empties the help box.
        m->action("mnuZRHelp")->trigger();
        QVERIFY(!DynamicHelp::IsHelpOn());
        QVERIFY(m->board->txtHelp->toPlainText().isEmpty());
    }

    void helpBoxBlinksOnFirstRun()
    {
        // "0" marks a first run, which keeps the help timer going.
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, "0"));
        frmMain *m = open();
        m->ctbThis->setCurrentIndex(1);
        const QColor yellow(255, 255, 0);
        // The help box's base colour alternates on tmrHelp's 1000 ms ticks. Each wait of 2.5
        // seconds covers more than two ticks.
        QTRY_COMPARE_WITH_TIMEOUT(m->board->txtHelp->palette().color(QPalette::Base), yellow, 2500);
        QTRY_COMPARE_WITH_TIMEOUT(m->board->txtHelp->palette().color(QPalette::Base), QColor(Qt::white), 2500);
        // Moving the pointer into the help box stops the blinking timer.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(m->board->txtHelp->viewport(), &enter);
        QVERIFY(!m->tmrHelp->isActive());
    }

    void helpTimerStopsAfterFirstRun()
    {
        frmMain *m = open(); // not a first run
        m->ctbThis->setCurrentIndex(1);
        // The timer stops by itself on a later run, and the box's base is left white.
        QTRY_VERIFY_WITH_TIMEOUT(!m->tmrHelp->isActive(), 2500);
        QCOMPARE(m->board->txtHelp->palette().color(QPalette::Base), QColor(Qt::white));
    }

    // ---- exit and re-login ---------------------------------------------------

    void exitCancelledWritesNothing()
    {
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, "0"));
        frmMain *m = open();
        // The file's bytes are read before the exit, so the compare below catches any write at
        // all.
        const QByteArray before = [&] {
            QFile f(m_board->dir().file("config.ini"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TestSupport::MessageRecorder rec;
        // The queued answer declines the exit question: the window stays, and no end code is
        // recorded.
        rec.answers << QMessageBox::Cancel;
        m->action("Exit")->trigger();
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"});
        QCOMPARE(rec.shown.first().icon, QMessageBox::Question);
        QVERIFY(m->isVisible());
        QVERIFY(m_ended.isEmpty());
        QFile f(m_board->dir().file("config.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void exitSavesState()
    {
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, "0"));
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsShowToolbar, "N"));
        frmMain *m = open();
        m->txtMemo->setPlainText("a\nb|c");
        m->board->txtTime->setText("3.5");
        m->action("mnuZRHelp")->setChecked(false);
        TestSupport::MessageRecorder rec;
        // The first "#appexit" comes while a page other than the program's own is shown, and is
        // ignored. Only after ShowHomePage(true) does the same link ask the question.
        emit m->wbr->anchorClicked(QUrl("#appexit")); // needs the own page
        m->ShowHomePage(true);
        emit m->wbr->anchorClicked(QUrl("#appexit"));
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"});
        QCOMPARE(m_ended, QList<int>{0});
        // The exit stores IsTopRun as 1, help as N because its action was unchecked, and
        // IsShowToolbar as Y. The memo's line breaks are joined by '|', so the typed '|' in "b|c"
        // is read back as a line break next time.
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsTopRun), QStringLiteral("1"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsOpenHelp), QStringLiteral("N"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::Remind), QStringLiteral("a|b|c"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsShowToolbar), QStringLiteral("Y"));
        QCOMPARE(SettingsStore::GetSetupValue("RefurbishTime"), QStringLiteral("3.5"));
        // Backup is not switched on here, so the backup folder has no files.
        QVERIFY(QDir(m_board->dir().file("DBBackup")).entryList(QDir::Files).isEmpty()); // backup off
    }

    void exitKeepsConfigTheDiskRefuses_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full when the bytes are flushed") << true;
        QTest::newRow("read-only file") << false;
    }

    // config.ini that cannot be written at exit stays whole (every key, the
    // help texts) and the exit says which keys were not kept, the same for a
    // full disk as for a file that may not be written.
    void exitKeepsConfigTheDiskRefuses()
    {
        QFETCH(bool, diskFull);
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, "0"));
        frmMain *m = open();
        m->txtMemo->setPlainText("明天进货");
        m->board->txtTime->setText("7");
        const QString config = m_board->dir().file("config.ini");
        auto bytes = [&config] {
            QFile f(config);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        QVERIFY(before.contains("[zrHelp]"));
        TestSupport::MessageRecorder rec;
        {
            std::optional<TestSupport::WriteLock> lock;
            if (diskFull) {
                // With diskFull, the first write is made to fail; otherwise WriteLock holds the
                // file so that writing it is refused.
                SafeFile::failWriteAt(1);
            } else {
                lock.emplace(config);
                // When the lock cannot be held, the test is skipped and not failed.
                if (!lock->held())
                    QSKIP("no way to make a file refuse writes here");
            }
            m->close();
            // The write failure is reset inside the block, before the lock is released, so no
            // later write fails.
            SafeFile::failWriteAt(0);
        }
        QCOMPARE(m_ended, QList<int>{0});
        // The bytes match those from before and only config.ini itself is left, hidden files
        // included, so no partial or temporary copy survives.
        QCOMPARE(bytes(), before);
        QCOMPARE(QDir(m_board->dir().path()).entryList({"config.ini*"}, QDir::Files | QDir::Hidden),
                 QStringList{"config.ini"});
        // Two boxes: the exit question and the report of the keys not kept.
        QVERIFY2(rec.shown.size() == 2, qPrintable(rec.texts().join('|')));
        const QString box = rec.shown.at(1).text;
        // Each key with the reason the disk gave.
        const QString reason = diskFull ? QStringLiteral("磁盘空间不足") : QStringLiteral("没有写入权限");
        for (const char *key : {"IsTopRun", "IsOpenHelp", "Remind", "IsShowToolbar"})
            QVERIFY2(box.contains(QStringLiteral("config.ini 写入失败：%1（%2）").arg(QLatin1String(key), reason)),
                     qPrintable(box));
        QVERIFY(box.contains(QStringLiteral("in procedure SaveInfo of Form frmMain")));
        // What went to the database was kept.
        QCOMPARE(SettingsStore::GetSetupValue("RefurbishTime"), QStringLiteral("7"));
    }

    // Every exit step that fails is told in one box, in the order the steps
    // ran; a failed step does not keep the next ones from running.
    void exitTellsTheFailedStepsInOneBox()
    {
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "1"));
        frmMain *m = open();
        // Renaming pSetup makes reading the log retention setting and saving RefurbishTime fail;
        // failWriteAt(1) makes the config.ini writes fail too.
        ExecuteSQL("alter table pSetup rename to pSetupAway");
        TestSupport::MessageRecorder rec;
        SafeFile::failWriteAt(1);
        m->close();
        SafeFile::failWriteAt(0);
        // The table is renamed back before the compares, so a failing compare does not leave it
        // missing.
        ExecuteSQL("alter table pSetupAway rename to pSetup");
        QCOMPARE(m_ended, QList<int>{0});
        // The failures stand in the order the exit ran them, each on one line of a single box with
        // no icon. The steps after each failure still ran.
        QCOMPARE(rec.texts(),
                 (QStringList{"您真要退出本系统吗？",
                              "Error 75 (config.ini 写入失败：IsTopRun（磁盘空间不足）) in procedure SaveInfo of Form "
                              "frmMain\n"
                              "Error 75 (config.ini 写入失败：IsOpenHelp（磁盘空间不足）) in procedure SaveInfo of "
                              "Form frmMain\n"
                              "Error 75 (config.ini 写入失败：Remind（磁盘空间不足）) in procedure SaveInfo of Form "
                              "frmMain\n"
                              "Error 5 (日志保留设置读取失败，操作日志未清理) in procedure SaveInfo of Form frmMain\n"
                              "Error 5 (设置保存失败：RefurbishTime) in procedure SaveInfo of Form frmMain\n"
                              "Error 75 (config.ini 写入失败：IsShowToolbar（磁盘空间不足）) in procedure SaveInfo "
                              "of Form frmMain"}));
        QCOMPARE(rec.shown.at(1).icon, QMessageBox::NoIcon);
    }

    void logPruning_data()
    {
        // Stored LogType ("delivered" keeps the board's own settings, "" stores none),
        // LogSaveNumber, rows inserted, rows left, the oldest Logdate left, and the run start, ""
        // for none.
        QTest::addColumn<QString>("logType");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("oldestLeft");
        QTest::addColumn<QString>("runStart"); // "" none
        // Rows one per hour backwards from 2024-05-31 17:00.
        QTest::newRow("by count, over") << "1"
                                        << "300" << 350 << 300 << "2024-05-19 06:00:00"
                                        << "";
        QTest::newRow("by count, under") << "1"
                                         << "300" << 250 << 250 << "2024-05-21 08:00:00"
                                         << "";
        // A value that cannot be read keeps the whole log.
        QTest::newRow("by count, junk keeps all") << "1"
                                                  << "x" << 20 << 20 << "2024-05-30 22:00:00"
                                                  << "";
        QTest::newRow("by count, 1e+20 keeps all") << "1"
                                                   << "1e+20" << 20 << 20 << "2024-05-30 22:00:00"
                                                   << "";
        QTest::newRow("by count, 20 digits keeps all") << "1"
                                                       << "99999999999999999999" << 20 << 20 << "2024-05-30 22:00:00"
                                                       << "";
        QTest::newRow("by days, inf keeps all") << "0"
                                                << "inf" << 40 << 40 << "2024-05-30 02:00:00"
                                                << "";
        QTest::newRow("by days, 1e15 keeps all") << "0"
                                                 << "1e15" << 40 << 40 << "2024-05-30 02:00:00"
                                                 << "";
        // By days, 3 keeps from midnight three days back: 17 hours today plus 72 gives 89 steps,
        // or 90 rows. With no setting only today's 18 rows stay, and the delivered 30 days keep 18
        // + 30 × 24 = 738.
        QTest::newRow("by days") << "0"
                                 << "3" << 200 << 90 << "2024-05-28 00:00:00"
                                 << "";
        QTest::newRow("nothing stored: today only") << ""
                                                    << "" << 40 << 18 << "2024-05-31 00:00:00"
                                                    << "";
        QTest::newRow("as delivered: 30 days") << "delivered"
                                               << "delivered" << 800 << 738 << "2024-05-01 00:00:00"
                                               << "";
        // The rows of this run stay whatever the setting: the sign-in of its
        // first minute included, and across midnight.
        QTest::newRow("by count, this run kept") << "1"
                                                 << "1" << 10 << 3 << "2024-05-31 15:00:00"
                                                 << "2024-05-31 14:30:40";
        QTest::newRow("by count, its first minute kept") << "1"
                                                         << "1" << 10 << 3 << "2024-05-31 15:00:00"
                                                         << "2024-05-31 15:00:59";
        QTest::newRow("by count, the setting keeps more") << "1"
                                                          << "5" << 10 << 5 << "2024-05-31 13:00:00"
                                                          << "2024-05-31 16:10:00";
        QTest::newRow("by days, this run since yesterday") << "0"
                                                           << "0" << 40 << 19 << "2024-05-30 23:00:00"
                                                           << "2024-05-30 22:10:00";
    }
    void logPruning()
    {
        QFETCH(QString, logType);
        QFETCH(QString, keep);
        QFETCH(int, rows);
        QFETCH(int, left);
        QFETCH(QString, oldestLeft);
        QFETCH(QString, runStart);
        ExecuteSQL("delete from s_log");
        {
            // One transaction holds the inserts. The ids are zero-padded, L0000, L0001 and so on.
            DbConnection::Transaction t;
            const QDateTime last(QDate(2024, 5, 31), QTime(17, 0));
            for (int i = 0; i < rows; ++i)
                ExecuteSQL("insert into s_log (logid, Logdate, theOperator) values (?, ?, 'x')",
                           {QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), dt(last.addSecs(-3600LL * i))});
            t.commit();
        }
        if (logType != "delivered") {
            // Both keys are removed first, so a blank column leaves that key unset and not at the
            // board's value.
            ExecuteSQL("delete from pSetup where setupname in ('LogType', 'LogSaveNumber')");
            if (!logType.isEmpty())
                QVERIFY(SettingsStore::SaveSetupValue("LogType", logType));
            if (!keep.isEmpty())
                QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", keep));
        }
        frmMain *m = open();
        // The run start is set after open, so it is the value in place when close prunes.
        OperationLog::setRunStart(QDateTime::fromString(runStart, "yyyy-MM-dd HH:mm:ss"));
        TestSupport::MessageRecorder rec;
        m->close();
        QCOMPARE(m_ended, QList<int>{0});
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"});
        QCOMPARE(queryValue("select count(*) from s_log").toInt(), left);
        QCOMPARE(queryValue("select min(Logdate) from s_log"), oldestLeft);
    }

    // Retention settings that cannot be read leave the log alone and say so.
    void unreadableRetentionKeepsTheLog()
    {
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "1"));
        // LogType 1 with 0 to keep would delete the five old rows if the setting could be read.
        QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", "0"));
        for (int i = 0; i < 5; ++i)
            ExecuteSQL("insert into s_log (logid, Logdate, theOperator) values (?, '2020-01-01 10:00:00', 'x')",
                       {QStringLiteral("OLD%1").arg(i)});
        frmMain *m = open();
        // The setting table goes missing only after the window has started, so just the exit's
        // read fails.
        ExecuteSQL("alter table pSetup rename to pSetupAway");
        TestSupport::MessageRecorder rec;
        m->close();
        QCOMPARE(m_ended, QList<int>{0});
        ExecuteSQL("alter table pSetupAway rename to pSetup");
        QCOMPARE(queryValue("select count(*) from s_log where logid like 'OLD%'").toInt(), 5);
        QVERIFY2(rec.texts().join('|').contains(QStringLiteral("日志保留设置读取失败")),
                 qPrintable(rec.texts().join('|')));
    }

    void failedPruningStillBacksUp()
    {
        QVERIFY(SettingsStore::SaveSetupValue("IsDBBackup", "1"));
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "1"));
        frmMain *m = open();
        // Backup is on, so the exit tries it after the prune fails.
        QCOMPARE(SystemInfo::SetupValue().IsDBBackup, true);
        ExecuteSQL("drop table s_log");
        m->board->txtTime->setText("10");
        TestSupport::MessageRecorder rec;
        m->close();
        QCOMPARE(m_ended, QList<int>{0});
        // The count query's own box, then the one report of the step that
        // failed; the backup still runs, and tells that a copy without the
        // log table could never be restored, so none is written.
        QVERIFY2(rec.shown.size() == 4, qPrintable(rec.texts().join('|')));
        QVERIFY(rec.shown.at(2).text.contains(QStringLiteral("in procedure SaveInfo of Form frmMain")));
        QVERIFY(rec.shown.at(2).text.contains(QStringLiteral("Error 91 (操作日志行数读取失败)")));
        QCOMPARE(rec.shown.at(3).text,
                 QStringLiteral("数据备份时出错！\n错误描述：这个备份以后不能恢复："
                                "不是本系统的数据库（缺少表 s_log）"));
        QCOMPARE(SettingsStore::GetSetupValue("RefurbishTime"), QStringLiteral("10"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsShowToolbar), QStringLiteral("Y"));
        // The backup refused, so no database copy was written.
        QCOMPARE(QDir(m_board->dir().file("DBBackup")).entryList({"*.db"}, QDir::Files), QStringList());
    }

    // A prune that fails is told among the exit's failures, a read's own box
    // first; the steps after it still run.
    void exitTellsAFailedPrune_data()
    {
        // SQL that breaks the prune, and the boxes expected after the exit question.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("boxes");
        // A dropped table gives the read's own error box and then the exit's report. The trigger
        // makes the delete abort, so its message appears in a single report.
        QTest::newRow("count unread")
            << "drop table s_log"
            << QStringList{"Error 1 (数据库语句执行出错：no such table: s_log) in procedure GetRecordSet of Module "
                           "ZRmdDbAccess",
                           "Error 91 (操作日志行数读取失败) in procedure SaveInfo of Form frmMain"};
        QTest::newRow("delete refused")
            << "create trigger keepLog before delete on s_log begin select raise(abort, 'kept'); end"
            << QStringList{"Error 1811 (数据不符合数据库的约束：kept) in procedure SaveInfo of Form frmMain"};
    }
    void exitTellsAFailedPrune()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, boxes);
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "1"));
        QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", "0"));
        ExecuteSQL("insert into s_log (logid, Logdate, theOperator) values ('OLD', '2020-01-01 10:00:00', 'x')");
        frmMain *m = open();
        m->board->txtTime->setText("9");
        ExecuteSQL(sql);
        TestSupport::MessageRecorder rec;
        m->close();
        // The trigger is dropped right after the exit, so it cannot block later deletes.
        ExecuteSQL("drop trigger if exists keepLog");
        QCOMPARE(m_ended, QList<int>{0});
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"} + boxes);
        QCOMPARE(SettingsStore::GetSetupValue("RefurbishTime"), QStringLiteral("9"));
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsShowToolbar), QStringLiteral("Y"));
    }

    // Settings that do not fit and venue details that cannot be read are told
    // at start, in that order, in unexpected-error boxes; the board opens.
    void startTellsWhatDidNotLoad()
    {
        // A lock time that does not fit and venue details that cannot be read. The table is
        // renamed back right after start, so only the start's reads fail.
        QVERIFY(SettingsStore::SaveSetupValue("LockTime", "40000"));
        ExecuteSQL("alter table CompanyInfo rename to CompanyInfoAway");
        TestSupport::MessageRecorder rec;
        frmMain *m = open();
        ExecuteSQL("alter table CompanyInfoAway rename to CompanyInfo");
        QVERIFY(m);
        QCOMPARE(rec.texts(),
                 (QStringList{"Error 6 (Overflow: LockTime = 40000) in procedure LoadSetupValue of "
                              "Module mdThis",
                              "Error 1 (数据库语句执行出错：no such table: CompanyInfo) in procedure GetRecordSet of "
                              "Module ZRmdDbAccess"}));
        for (const auto &shown : rec.shown)
            QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QVERIFY(m->board->lvwThis->itemCount() > 0);
    }

    // A backup at exit that cannot be made says why in an error box; the
    // program still ends.
    void failedBackupAtExitIsTold()
    {
        QVERIFY(SettingsStore::SaveSetupValue("IsDBBackup", "1"));
        frmMain *m = open();
        const QString folder = m_board->dir().file("DBBackup");
        QDir(folder).removeRecursively();
        // A plain file at the backup folder's path makes creating the folder fail.
        QFile plain(folder); // a file where the backup folder should be
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        TestSupport::MessageRecorder rec;
        m->close();
        QCOMPARE(m_ended, QList<int>{0});
        QCOMPARE(rec.texts(),
                 (QStringList{QStringLiteral("您真要退出本系统吗？"),
                              QStringLiteral("数据备份时出错！\n错误描述：无法创建文件夹 ") + folder}));
        // This box carries the critical icon, unlike the exit's no-icon reports.
        QCOMPARE(rec.shown.at(1).icon, QMessageBox::Critical);
    }

    void reLoginKeepsTheBoard()
    {
        int shown = 0;
        frmMain::setLoginShower([&] { ++shown; });
        QVERIFY(SettingsStore::SaveSetupValue("RefurbishTime", "5"));
        frmMain *m = open();
        m->board->CTabThis->setCurrentIndex(1);
        // ReLogin hides the window, shows the login once and clears the operator, with the
        // discount back at 1.0. The board's timer keeps running while the window is hidden.
        m->action("ReLogin")->trigger();
        QVERIFY(!m->isVisible());
        QCOMPARE(shown, 1);
        QVERIFY(AppState::ThisOperatorID.isEmpty());
        QVERIFY(AppState::ThisOperatorName.isEmpty());
        QCOMPARE(AppState::ThisOperatorDiscount, 1.0);
        QVERIFY(m->board->tmRefurbish->isActive()); // keeps refreshing while hidden
        AppState::ThisOperatorName = QStringLiteral("收银员");
        // showMain returns the same window, and RefreshInfo then shows the new operator's name.
        // The board tab chosen before is kept.
        QCOMPARE(frmMain::showMain(), m);
        m->RefreshInfo();
        QVERIFY(m->isVisible());
        QCOMPARE(m->findChild<QLabel *>("OperatorName")->text(), QStringLiteral("操作员：收银员"));
        QCOMPARE(m->board->CTabThis->currentIndex(), 1);
        frmMain::setLoginShower({});
    }

    // ---- looks ---------------------------------------------------------------

    // At the window's minimum size every control of the board page keeps the
    // room its text needs, and no two overlap.
    void minimumSizeKeepsTheBoardLegible()
    {
        frmMain *m = open();
        m->showNormal();
        m->resize(m->minimumSize());
        m->ctbThis->setCurrentIndex(1);
        clickRoom(m, "A102");
        QTest::qWait(30);
        TestSupport::shot(m, QStringLiteral("mainwin-minimum"));
        QWidget *page = m->ctbThis->currentWidget();
        QList<QWidget *> controls;
        // Collects the visible buttons, line edits and labels with text on the board page.
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() <= 0)
                continue;
            if (qobject_cast<QPushButton *>(w) || qobject_cast<QLineEdit *>(w)
                || (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty()))
                controls << w;
        }
        // More than five controls must be found, so an empty collection cannot pass the checks.
        QVERIFY(controls.size() > 5);
        // Each control must be at least its minimum size hint in both directions.
        for (QWidget *w : controls) {
            const QSize need = w->minimumSizeHint();
            QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                     qPrintable(QStringLiteral("%1 is %2x%3, needs %4x%5")
                                    .arg(w->objectName())
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(need.width())
                                    .arg(need.height())));
        }
        for (int i = 0; i < controls.size(); ++i) {
            for (int j = i + 1; j < controls.size(); ++j) {
                // A control may lie inside another, for example a label within a button, so only
                // pairs that do not contain each other are tested for overlap.
                if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                    continue;
                // Both rectangles are mapped to page coordinates, so controls with different
                // parents are compared in one space.
                const QRect a(controls[i]->mapTo(page, QPoint()), controls[i]->size());
                const QRect b(controls[j]->mapTo(page, QPoint()), controls[j]->size());
                QVERIFY2(!a.intersects(b),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" over ") + controls[j]->objectName()));
            }
        }
    }

    void screenshot()
    {
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsOpenHelp, "Y"));
        QVERIFY(ConfigIni::write(ConfigIni::Id::Remind, "19:00 3号桌生日蛋糕|检查A103音响"));
        frmMain *m = open();
        m->showNormal();
        m->resize(1280, 800);
        QTest::qWait(20);
        // The tabs were added while the window was hidden; after showing they must still get a
        // height.
        QVERIFY(m->board->CTabThis->height() > 0); // tabs added while hidden still get their room
        clickRoom(m, "A102");
        QTest::qWait(50);
        QVERIFY(!m->grab().isNull());
        // The other pages only when someone will look at them.
        if (!qEnvironmentVariableIsEmpty("QEL_SHOT_DIR")) {
            TestSupport::shot(m, QStringLiteral("mainwin-board"));
            m->board->cmdView->click();
            TestSupport::shot(m, QStringLiteral("mainwin-report"));
            m->ShowHomePage(true);
            QTest::qWait(50);
            TestSupport::shot(m, QStringLiteral("mainwin-start"));
            m->ShowGuide();
            TestSupport::shot(m, QStringLiteral("mainwin-guide"));
            m->ShowHelpFile();
            TestSupport::shot(m, QStringLiteral("mainwin-help"));
        }
    }
};

QEL_TEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
