/*
 * Runs every main-window command, whether menu action, toolbar action or start-page link, twice
 * per data row. The first run is by the trainee operator holding no rights, the second by the
 * trainee holding only the row's right. Each run is compared with an effect string. run() puts the
 * window into a fixed idle state, records it, fires the command and collects a Seen snapshot.
 * check() parses the effect as kind:argument and also rejects any side effect the kind does not
 * name. init builds a fresh board folder, venue data, stub tool programs and handlers for relogin,
 * program end and unregistered commands, and cleanup removes them. Further slots check procedure
 * registration and that a reopened modeless window takes its new argument.
 */
#include "AppState.h"
#include "BillLines.h"
#include "Board.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "DynamicHelp.h"
#include "ListView.h"
#include "MainCommands.h"
#include "PeriodFrame.h"
#include "PrintCapture.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

// Every menu item, toolbar button and start-page word of the main window,
// run by an operator holding only the command's right and by one holding
// none, with the effect each must have.

namespace {

// Box texts compared exactly with what the recorder caught. NoRight is what a command needing a
// right must show when that right is missing.
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");
const QString ExitQuestion = QStringLiteral("您真要退出本系统吗？");
const QString ClearQuestion = QStringLiteral("您打算清除系统中的所有数据吗？");
const QString WebTopStored = QStringLiteral("已将此页设置为系统首页！");

// A shell script that leaves a mark file when it runs (the calculator and
// the text editor the tools menu starts).
QString markerProgram(const QString &dir, const QString &name)
{
    // The script sits in dir as name.sh. When run, it creates name.ran in the same folder, the
    // mark that check() waits for under started. An empty path is returned when the file cannot be
    // opened.
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".sh");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1.ran'\n").arg(dir + QLatin1Char('/') + name).toUtf8());
    f.close();
    // Adds the owner execute bits so the script can be started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QString roomState(const QString &theID)
{
    // Reads the State column of the room as text. rooms() compares these strings between idle and
    // after a command.
    return queryValue(QStringLiteral("select State from The where theid=?"), {theID});
}

// What one run of a command did.
struct Seen
{
    QStringList modals; // modal windows shown, in order
    QStringList windows; // modeless windows visible now that were not before
    QStringList boxes; // message boxes
    // Left at -1 when no main window was there to read it from.
    int page = -1;
    QString address; // the page shown, relative to the program folder
    bool searchFocused = false;
    // Number of print jobs captured during this command only.
    int jobs = 0;
    // How many times the login shower was called. The relogin effect expects exactly one.
    int reloginShown = 0;
    bool mainVisible = false;
    // Codes passed to the end-program handler. The asked effect requires this to be empty.
    QList<int> ended;
    bool helpOn = false;
    QStringList rooms; // State of R1..R5
    // The stored start page after the command, read back from the configuration.
    QString webTop;
};

} // namespace

// m is the main window under test. settle() replaces it when a command left it hidden. The
// counters below are filled by handlers installed in init and reset by run().
class TestCommandTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    // Collects print jobs. run() clears them before each command and counts what is left.
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    frmMain *m = nullptr;
    int m_reloginShown = 0;
    QList<int> m_ended;
    // Paths reported through the unregistered handler. command() fails when any appear.
    QStringList m_unregistered;

    // Gives the window a fixed size when it shows. A null window is returned unchanged.
    frmMain *showMain()
    {
        frmMain *w = frmMain::showMain();
        if (w)
            w->resize(1180, 760);
        return w;
    }

    // Names of the visible top-level widgets other than except. Unnamed widgets are skipped, so
    // only windows with an objectName can count as opened.
    static QStringList visibleWindows(QWidget *except)
    {
        QStringList out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != except && w->isVisible() && !w->objectName().isEmpty())
                out << w->objectName();
        return out;
    }

    // Null both when no visible window has the name and when two do. check() therefore also fails
    // a second instance of a single-instance window.
    QWidget *window(const QString &name) const
    {
        QWidget *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                if (found)
                    return nullptr; // two of a single-instance window
                found = w;
            }
        return found;
    }

    // The states of R1 to R5 in that order. Index 0 is R1, which the room effect relies on.
    QStringList rooms() const
    {
        QStringList out;
        for (const char *id : {"R1", "R2", "R3", "R4", "R5"})
            out << roomState(QLatin1String(id));
        return out;
    }

    void selectRoom(const QString &code)
    {
        // Fails the test with the room code when the board cannot select it.
        if (!m_board->select(code))
            QFAIL(qPrintable(QStringLiteral("room %1 is not on the board").arg(code)));
    }

    // Only this right (none for an empty code) for the operator "trainee".
    static void holdOnly(const QString &right)
    {
        // Clears every right of OP2 first, so at most the one given right is held. insert or
        // replace keeps one row for that right even if it already exists.
        ExecuteSQL(QStringLiteral("update Puissance set isHave=0 where OperatorID='OP2'"));
        if (!right.isEmpty())
            ExecuteSQL(QStringLiteral("insert or replace into Puissance (OperatorID, SysPuissanceID, isHave) "
                                      "values ('OP2', ?, 1)"),
                       {right});
        // Signs trainee in again after the rights change.
        TestSupport::signIn(QStringLiteral("trainee"));
    }

    // The main window as a cashier leaves it between two commands: shown and
    // active, on the memo page, the link page of the fixture in the browser,
    // the board's focus on its list, no other window open.
    void settle(const QString &room)
    {
        // A relogin command hides the main window, so the next run shows it again and keeps the
        // new pointer.
        if (!m->isVisible())
            m = showMain();
        // Closes what the previous command opened, so visibleWindows starts from the main window
        // alone.
        m->UnloadOtherForms();
        m->ShowWebPage(QStringLiteral("links"));
        m->ctbThis->setCurrentIndex(2);
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        // Rooms 1xx are of the first room type, 2xx of the second.
        m->board->RefreshBoard(room.startsWith(QLatin1Char('2')) ? 1 : 0);
        if (!room.isEmpty())
            selectRoom(room);
        // Starting with focus on the list lets the focus effect prove that the command moved it to
        // the search box.
        m->board->lvwThis->setFocus();
    }

    void trigger(const QString &source, const QString &id)
    {
        if (source == QLatin1String("word")) {
            // A start-page word is run as navigation to "#id", the way a link on the page is
            // clicked.
            m->wbr_BeforeNavigate2(QUrl(QStringLiteral("#") + id));
            return;
        }
        QAction *a = m->action(id);
        // A missing or disabled action fails the row itself. A command refused for lack of a right
        // must therefore still be enabled and show the NoRight box.
        QVERIFY2(a, qPrintable(id));
        QVERIFY2(a->isEnabled(), qPrintable(id + QStringLiteral(" is disabled")));
        a->trigger();
    }

    // Settles the window, notes how it stood in idle, runs the command and
    // answers what it did.
    Seen run(const QString &source, const QString &id, const QString &room, Seen *idle)
    {
        settle(room);
        // The idle fields are taken after settle and immediately before the command, so they
        // describe the state this command started from.
        idle->page = m->ctbThis->currentIndex();
        idle->address = QDir(AppState::AppPath).relativeFilePath(m->currentAddress().toLocalFile());
        idle->rooms = rooms();
        idle->helpOn = DynamicHelp::IsHelpOn();
        const QStringList before = visibleWindows(m);
        TestSupport::MessageRecorder rec;
        // The exit and the data clearing are refused; the sign-out asks nothing.
        rec.answers = {QMessageBox::Cancel};
        TestSupport::ModalDriver modals;
        // The counters are reset so that the snapshot counts only this command.
        m_print->jobs.clear();
        m_reloginShown = 0;
        m_ended.clear();
        trigger(source, id);
        // Lets work posted to the event loop run before the outcome is read.
        QApplication::processEvents();
        Seen s;
        s.modals = modals.shown;
        // Only windows that were not visible before the command count as opened.
        for (const QString &w : visibleWindows(m))
            if (!before.contains(w))
                s.windows << w;
        s.boxes = rec.texts();
        // Guarded so that page, address, focus and visibility keep their defaults when there is no
        // main window.
        if (m) {
            s.page = m->ctbThis->currentIndex();
            s.address = QDir(AppState::AppPath).relativeFilePath(m->currentAddress().toLocalFile());
            s.searchFocused = m->board->txtFindHouse->hasFocus();
            s.mainVisible = m->isVisible();
        }
        s.jobs = m_print->jobs.size();
        s.reloginShown = m_reloginShown;
        s.ended = m_ended;
        s.helpOn = DynamicHelp::IsHelpOn();
        s.rooms = rooms();
        s.webTop = TestSupport::storedConfig(ConfigIni::Id::WebTop);
        return s;
    }

    static QString describe(const Seen &s)
    {
        // The first arg fills %1 to %3 with the three lists, and the last call fills %10 and %11.
        // The text is appended to every failure message.
        return QStringLiteral("modals[%1] windows[%2] boxes[%3] page %4 %5 focus %6 jobs %7 relogin %8 "
                              "visible %9 ended %10 rooms %11")
            .arg(s.modals.join(','), s.windows.join(','), s.boxes.join('|'))
            .arg(s.page)
            .arg(s.address)
            .arg(s.searchFocused)
            .arg(s.jobs)
            .arg(s.reloginShown)
            .arg(s.mainVisible)
            .arg(QString::number(s.ended.size()), s.rooms.join(','));
    }

    // Checks the effect a row expects; "" when it is there. An effect is
    // written kind:argument, see the table.
    QString check(const QString &effect, const Seen &s, const Seen &idle)
    {
        // kind is the text before the first colon and arg is all the rest, colons included. For
        // "window:frmChongzhiList:period=0,rows=1", kind is window and arg is
        // "frmChongzhiList:period=0,rows=1".
        const QString kind = effect.section(QLatin1Char(':'), 0, 0);
        const QString arg = effect.section(QLatin1Char(':'), 1);
        auto fail = [&](const QString &why) { return why + QStringLiteral(" — seen: ") + describe(s); };
        // Nothing else opened, no box unless the effect is one.
        const bool expectsBox = kind == QLatin1String("box") || kind == QLatin1String("asked")
            || kind == QLatin1String("webtop");
        if (!expectsBox && !s.boxes.isEmpty())
            return fail(QStringLiteral("a box was shown"));
        if (kind != QLatin1String("modal") && !s.modals.isEmpty())
            return fail(QStringLiteral("a modal window opened"));
        if (kind != QLatin1String("window") && !s.windows.isEmpty())
            return fail(QStringLiteral("a window opened"));
        if (kind != QLatin1String("room") && s.rooms != idle.rooms)
            return fail(QStringLiteral("a room changed"));
        if (kind != QLatin1String("print") && s.jobs)
            return fail(QStringLiteral("something printed"));

        if (kind == QLatin1String("modal")) {
            // Only the first modal shown is compared.
            if (s.modals.value(0) != arg)
                return fail(QStringLiteral("expected the modal window ") + arg);
        } else if (kind == QLatin1String("window")) {
            // window:name, then what it shows, comma-separated: period=N
            // (the preset selected), tab=N, rows=N (its list, queried or not)
            const QString name = arg.section(QLatin1Char(':'), 0, 0);
            // Exactly one new window, and it must be the named one.
            if (s.windows != QStringList{name})
                return fail(QStringLiteral("expected the window ") + name);
            QWidget *w = window(name);
            if (!w)
                return fail(QStringLiteral("not exactly one ") + name);
            // Splits the details after the window name. "period=0,rows=1" gives period 0 and rows
            // 1, and an empty detail part checks nothing.
            const QStringList details = arg.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &detail : details) {
                const QString what = detail.section(QLatin1Char('='), 0, 0);
                const int want = detail.section(QLatin1Char('='), 1).toInt();
                // -2 matches no expected value, so an unknown key or a missing frame, tab widget
                // or list fails the check.
                int has = -2;
                if (what == QLatin1String("period")) {
                    if (auto *frame = qobject_cast<PeriodFrame *>(w))
                        has = frame->selectedPeriod();
                } else if (what == QLatin1String("tab")) {
                    if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("ctbThis")))
                        has = tabs->currentIndex();
                } else if (what == QLatin1String("rows")) {
                    if (auto *list = w->findChild<ListView *>(QStringLiteral("lvwThis")))
                        has = list->itemCount();
                }
                if (has != want)
                    return fail(QStringLiteral("expected %1 %2, has %3").arg(what).arg(want).arg(has));
            }
        } else if (kind == QLatin1String("page")) {
            // page:N or page:N:address
            const int page = arg.section(QLatin1Char(':'), 0, 0).toInt();
            const QString address = arg.section(QLatin1Char(':'), 1);
            if (s.page != page)
                return fail(QStringLiteral("expected the page %1").arg(page));
            if (!address.isEmpty() && s.address != address)
                return fail(QStringLiteral("expected the address ") + address);
            if (address.isEmpty() && s.address != idle.address)
                return fail(QStringLiteral("the browser moved"));
        } else if (kind == QLatin1String("focus")) {
            // The focus kind needs the board page, index 1, with the focus in the room search box.
            if (s.page != 1 || !s.searchFocused)
                return fail(QStringLiteral("expected the board with the focus in the search box"));
        } else if (kind == QLatin1String("box")) {
            if (s.boxes != QStringList{arg})
                return fail(QStringLiteral("expected the box ") + arg);
        } else if (kind == QLatin1String("room")) {
            // room:R1=2: only that room changed, to that state
            QStringList want = idle.rooms;
            // For "R1=2", mid(1,1) is "1", so index 0 becomes "2" while the other rooms keep their
            // idle states. Only single-digit room numbers fit.
            want[arg.mid(1, 1).toInt() - 1] = arg.section(QLatin1Char('='), 1);
            if (s.rooms != want)
                return fail(QStringLiteral("expected the rooms ") + want.join(','));
        } else if (kind == QLatin1String("print")) {
            // One captured job, with bill E1 marked through Other2 = "1".
            if (s.jobs != 1 || queryValue(QStringLiteral("select Other2 from Expense where ExpenseID='E1'")) != "1")
                return fail(QStringLiteral("expected the interim list printed and marked"));
        } else if (kind == QLatin1String("asked")) {
            // The exit or the clearing asked, answered No: the program goes on.
            const QString question = arg == QLatin1String("exit") ? ExitQuestion : ClearQuestion;
            // The Cancel answer must leave the program running, with no end code recorded and the
            // main window still visible.
            if (s.boxes != QStringList{question} || !s.ended.isEmpty() || !s.mainVisible)
                return fail(QStringLiteral("expected the question, refused, and the program going on"));
            // A refused clearing must leave the Expense rows in place.
            if (arg == QLatin1String("clear") && queryValue(QStringLiteral("select count(*) from Expense")) == "0")
                return fail(QStringLiteral("bills were cleared"));
        } else if (kind == QLatin1String("relogin")) {
            // Sign-out hides the main window, calls the login shower once and empties the current
            // operator id.
            if (s.mainVisible || s.reloginShown != 1 || !AppState::ThisOperatorID.isEmpty())
                return fail(QStringLiteral("expected the main window hidden and the login shown"));
        } else if (kind == QLatin1String("webtop")) {
            // Only this link's box may appear, and the stored start page becomes index.htm.
            if (s.boxes != QStringList{WebTopStored} || s.webTop != QLatin1String("index.htm"))
                return fail(QStringLiteral("expected index.htm stored as start page"));
        } else if (kind == QLatin1String("help")) {
            // Dynamic help must have flipped from its idle state, in either direction.
            if (s.helpOn == idle.helpOn)
                return fail(QStringLiteral("dynamic help was not switched"));
        } else if (kind == QLatin1String("started")) {
            const QString mark = m_board->dir().file(arg + QStringLiteral(".ran"));
            // The program runs separately, so the mark is waited for up to five seconds. It is
            // removed afterwards so that the next run must create it again.
            if (!QTest::qWaitFor([&] { return QFile::exists(mark); }, 5000))
                return fail(arg + QStringLiteral(" did not start"));
            QFile::remove(mark);
        } else if (kind == QLatin1String("none")) {
            // Neither the page nor the browser address may change.
            if (s.page != idle.page || s.address != idle.address)
                return fail(QStringLiteral("the page changed"));
        } else {
            // A misspelt effect fails the row without a seen-state description.
            return QStringLiteral("unknown effect ") + effect;
        }
        return QString();
    }

private slots:
    void init()
    {
        // Each row gets a fresh board folder and print capture. cleanup releases both in reverse
        // order.
        m_board = std::make_unique<TestSupport::Board>();
        m_print = std::make_unique<TestSupport::PrintCapture>();
        m_board->copyPages();
        // A page of the program's own that no command shows, to click links from.
        QFile links(m_board->dir().file(QStringLiteral("webface/links.htm")));
        QVERIFY(links.open(QIODevice::WriteOnly));
        links.write("<html><body><a href=\"#common\">common</a></body></html>");
        links.close();
        // Checked only after links.htm is written into webface, which settle() later shows.
        QVERIFY(m_board->prepare());
        // mnuReturnTop and Home expect this stored page.
        QVERIFY(ConfigIni::write(ConfigIni::Id::WebTop, "webface/one.htm"));
        TestSupport::fillVenue();
        // Consumption entry warns of a discounted goods type without its
        // discount times; the rows here look at what opens, not at that.
        ExecuteSQL(QStringLiteral("update WareType set isDoDiscount=0"));
        // A top-up today: the top-up history lists it when it opens on today.
        DbAccess::insertRow(QStringLiteral("chongzhi"),
                            {{"chongzhiid", "Z2"},
                             {"MemberCode", "C001"},
                             {"thismemoney", 100},
                             {"factpay", 100},
                             {"operatorname", "收银员"},
                             {"OperatorTime", toDbText(QDateTime::currentDateTime())}});
        // Stores Receipt under the Printer setup value.
        SettingsStore::SaveSetupValue(QStringLiteral("Printer"), QStringLiteral("Receipt"));
        // The tool menu entries start these marker scripts instead of real programs.
        BillLines::setCalculatorPrograms({markerProgram(m_board->dir().path(), QStringLiteral("calc"))});
        BillLines::setEditorPrograms({markerProgram(m_board->dir().path(), QStringLiteral("notepad"))});
        TestSupport::signIn(QStringLiteral("trainee"));
        // Counts login requests instead of showing a login window.
        frmMain::setLoginShower([this] { ++m_reloginShown; });
        // Records end codes instead of ending the program.
        AppState::setEndProgramHandler([this](int code) { m_ended << code; });
        m_unregistered.clear();
        MainCommands::setUnregisteredHandler([this](const QString &p) { m_unregistered << p; });
        // Shown after trainee signs in. The slot fails when no window appears.
        m = showMain();
        QVERIFY(m);
        // Stock keeping on, unless a row says otherwise.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    }

    void cleanup()
    {
        // Unloads the window before clearing the handlers and m, so that nothing calls into a
        // handler or pointer that is already gone.
        frmMain::unload();
        MainCommands::setUnregisteredHandler({});
        frmMain::setLoginShower({});
        AppState::setEndProgramHandler({});
        BillLines::setCalculatorPrograms({});
        BillLines::setEditorPrograms({});
        SystemInfo::setSetupValue({});
        if (DynamicHelp::IsHelpOn())
            DynamicHelp::CloseHelp();
        m = nullptr;
        m_print.reset();
        m_board.reset();
    }

    // No command of the menus, the toolbar or the start page is left without its window.
    void noCommandWithoutItsWindow() { QCOMPARE(MainCommands::unregistered(), QStringList()); }

    // Every declared procedure has its handler, also those only the board
    // runs, and its stored name finds that one declaration; the main window's
    // end takes every handler with it.
    void everyProcedureHasItsHandler()
    {
        for (const MainCommands::Procedure *p : MainCommands::Procedures::All) {
            const QString name = p->name;
            QVERIFY2(MainCommands::hasHandler(*p), qPrintable(name));
            // The name must find this same declaration, so no two procedures share a stored name.
            QCOMPARE(MainCommands::findProcedure(name), p);
        }
        // After unload, no procedure may still hold a handler.
        frmMain::unload();
        for (const MainCommands::Procedure *p : MainCommands::Procedures::All)
            QVERIFY2(!MainCommands::hasHandler(*p), qPrintable(QString(p->name)));
    }

    void command_data()
    {
        QTest::addColumn<QString>("source"); // menu (item name), tool (button key), word (start-page link)
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("right"); // "" for none
        QTest::addColumn<QString>("room"); // the room selected on the board first
        QTest::addColumn<bool>("stock"); // stock keeping on
        QTest::addColumn<QString>("effect");
        // Venue rooms: 101 idle, 102 in use (bill E1), 103 stopped, 201 held, 202 locked.
        struct Row
        {
            // stock defaults to true. Only the rows that test stock keeping switched off give
            // false.
            const char *source, *id, *right, *room;
            const char *effect;
            bool stock = true;
        };
        const Row rows[] = {
            // 营业操作
            {"menu", "mnuOpOpen", "D001", "101", "modal:frmOpenHouse"},
            {"menu", "mnuOpExpense", "D002", "102", "modal:frmExpenseDetail"},
            {"menu", "mnuPrintExpense", "", "102", "print"},
            {"menu", "mnuOpEnd", "D003", "102", "modal:frmCloseHouse"},
            {"menu", "mnuPayAfter", "D003", "", "modal:frmCloseHouse"},
            {"menu", "mnuHouseStop", "D004", "101", "room:R1=2"},
            {"menu", "mnuHouseResume", "D005", "103", "room:R3=0"},
            {"menu", "mnuHouseChange", "D006", "102", "modal:frmHouseChange"},
            {"menu", "mnuExpenseAmalgamate", "D010", "", "modal:frmExpenseAmalgamate"},
            {"menu", "mnuPrintHC", "", "", "window:frmPrintHC"},
            {"menu", "mnuReservation", "C010", "101", "modal:frmEditReservation"},
            {"menu", "mnuReservationView", "C011", "201", "modal:frmEditReservation"},
            {"menu", "mnuReservationCancel", "C010", "201", "room:R4=0"},
            {"menu", "mnuFindHouse", "", "", "focus"},
            // 营业统计
            {"menu", "mnuCheckForm", "C040", "", "modal:frmCheckForm"},
            {"menu", "mnuCheckInfo", "C043", "", "window:frmShouyinInfo:period=0"},
            {"menu", "mnuFindChongzhi", "C020", "", "window:frmChongzhiList:period=0,rows=1"},
            {"menu", "mnuFind", "F001", "", "window:frmFind:period=0"},
            {"menu", "mnuBusFindIncome", "F002", "", "window:frmFindIncome:period=0"},
            {"menu", "mnuBusReorder", "F003", "", "window:frmBusReorder:period=0"},
            {"menu", "mnuFindChart", "F020", "", "window:frmChart:period=2"},
            {"menu", "mnuWareInList", "C027", "", "window:frmWareInList"},
            {"menu", "mnuShowWareLossList", "C028", "", "window:frmWareLossList"},
            {"menu", "mnuWarehouseNum", "C30", "", "window:frmWarehouseNum"},
            {"menu", "mnuWarehouseNum", "C30", "", "box:stock", false},
            // 营业设置
            {"menu", "mnuBusCommon", "", "", "window:frmOption:tab=5"},
            {"menu", "mnuEmployee", "", "", "modal:frmEmployeeList"},
            {"menu", "mnuSetupMember", "C007", "", "modal:frmSetupMember"},
            {"menu", "mnuMember", "", "", "modal:frmMemberList"},
            {"menu", "mnuSupplierList", "C26", "", "modal:frmSupplierList"},
            {"menu", "mnuWareIn", "C025", "", "modal:frmWareIn"},
            {"menu", "mnuWareIn", "C025", "", "box:stock", false},
            {"menu", "mnuWareLoss", "C030", "", "window:frmWareLoss"},
            // 系统设置
            {"menu", "mnuChangePw", "", "", "modal:frmChangePw"},
            {"menu", "mnuLog", "F010", "", "window:frmLog"},
            {"menu", "mnuSetup", "S02", "", "modal:frmSetup"},
            {"menu", "mnuDBSQL", "S050", "", "modal:frmUpdate"},
            // 其它工具
            {"menu", "mnuOtherToolsCalc", "", "", "started:calc"},
            {"menu", "mnuOtherToolsNotepad", "", "", "started:notepad"},
            // 系统首页 (the stored start page), 帮助
            {"menu", "mnuReturnTop", "", "", "page:0:webface/one.htm"},
            {"menu", "mnuZRHelp", "", "", "help"},
            {"menu", "mnuHelpfile", "", "", "page:0:help/zrhelp.htm"},
            {"menu", "mnuHelpOne", "", "", "page:0:webface/one.htm"},
            {"menu", "mnuAbout", "", "", "modal:frmAbout"},

            // Toolbar
            {"tool", "Home", "", "", "page:0:webface/one.htm"},
            {"tool", "Common", "", "", "page:1"},
            {"tool", "OpenHouse", "D001", "101", "modal:frmOpenHouse"},
            {"tool", "Expense", "D002", "102", "modal:frmExpenseDetail"},
            {"tool", "CloseHouse", "D003", "102", "modal:frmCloseHouse"},
            {"tool", "OutSale", "D015", "", "window:frmOutSale"},
            {"tool", "Reservation", "", "", "modal:frmReservation"},
            {"tool", "Member", "", "", "page:0:webface/member.htm"},
            {"tool", "kc", "", "", "none"},
            {"tool", "Chongzhi", "C020", "", "window:frmChongzhiList:rows=0"},
            {"tool", "Find", "", "", "page:0:webface/find.htm"},
            {"tool", "Employee", "", "", "modal:frmEmployeeList"},
            {"tool", "Option", "", "", "window:frmOption:tab=5"},
            {"tool", "CheckForm", "C040", "", "modal:frmCheckForm"},
            {"tool", "ReLogin", "", "", "relogin"},
            {"tool", "Exit", "", "", "asked:exit"},

            // Start-page words
            {"word", "setwebtop", "", "", "webtop"},
            {"word", "common", "", "", "page:1"},
            {"word", "showoptionprint", "", "", "window:frmOption:tab=5"},
            {"word", "showoptionpaylevel", "", "", "window:frmOption:tab=0"},
            {"word", "showoptionhouse", "", "", "window:frmOption:tab=1"},
            {"word", "showoptionware", "", "", "window:frmOption:tab=2"},
            {"word", "showoptionoperator", "", "", "window:frmOption:tab=3"},
            {"word", "checkform", "C040", "", "modal:frmCheckForm"},
            {"word", "shouyininfo", "C043", "", "window:frmShouyinInfo:period=0"},
            {"word", "gzcl", "D003", "", "modal:frmCloseHouse"},
            {"word", "membersetup", "C007", "", "modal:frmSetupMember"},
            {"word", "memberedit", "", "", "modal:frmMemberList"},
            {"word", "employee", "", "", "modal:frmEmployeeList"},
            {"word", "outsale", "D015", "", "window:frmOutSale"},
            {"word", "doreservation", "C010", "101", "modal:frmEditReservation"},
            {"word", "showreservation", "", "", "modal:frmReservation"},
            {"word", "showmember", "", "", "modal:frmMemberList"},
            {"word", "showsetmember", "C007", "", "modal:frmSetupMember"},
            {"word", "changepw", "", "", "modal:frmChangePw"},
            {"word", "showsyssetup", "S02", "", "modal:frmSetup"},
            {"word", "showlog", "F010", "", "window:frmLog"},
            {"word", "setuplog", "F015", "", "modal:frmLogSetup"},
            {"word", "showwarehousenum", "C30", "", "window:frmWarehouseNum"},
            {"word", "showwarehousenum", "C30", "", "box:stock", false},
            {"word", "supplier", "C26", "", "modal:frmSupplierList"},
            {"word", "find0", "F001", "", "window:frmFind:period=0"},
            {"word", "find1", "F001", "", "window:frmFind:period=1"},
            {"word", "find2", "F001", "", "window:frmFind:period=2"},
            {"word", "findchongzhi0", "C020", "", "window:frmChongzhiList:period=0,rows=1"},
            {"word", "findbusincome0", "F002", "", "window:frmFindIncome:period=0"},
            {"word", "findbusincome1", "F002", "", "window:frmFindIncome:period=1"},
            {"word", "findbusincome2", "F002", "", "window:frmFindIncome:period=2"},
            {"word", "findpaihang", "F003", "", "window:frmBusReorder:period=0"},
            {"word", "showchart", "F020", "", "window:frmChart:period=2"},
            {"word", "showbusreorder0", "F003", "", "window:frmBusReorder:period=0"},
            {"word", "showbusreorder1", "F003", "", "window:frmBusReorder:period=1"},
            {"word", "showbusreorder2", "F003", "", "window:frmBusReorder:period=2"},
            {"word", "chongzhi", "C020", "", "window:frmChongzhiList:period=0,rows=1"},
            {"word", "dataandchart", "F020", "", "window:frmChart:period=2"},
            {"word", "wareinlist", "C027", "", "window:frmWareInList"},
            {"word", "warelosslist", "C028", "", "window:frmWareLossList"},
            {"word", "warein", "C025", "", "modal:frmWareIn"},
            {"word", "warein", "C025", "", "box:stock", false},
            {"word", "wareloss", "C030", "", "window:frmWareLoss"},
            {"word", "sysinit_cleardata", "S02", "", "asked:clear"},
            {"word", "relogin", "", "", "relogin"},
            {"word", "appexit", "", "", "asked:exit"},
        };
        for (const Row &r : rows) {
            QString effect = QString::fromUtf8(r.effect);
            // The stock-off box text is known only at run time, so it is filled in here.
            if (effect == QLatin1String("box:stock"))
                effect = QStringLiteral("box:") + MainCommands::StockOffMessage;
            // The suffix keeps row names unique where the same command appears twice, as in "menu
            // mnuWareIn stock off".
            const QString name = QStringLiteral("%1 %2%3").arg(QLatin1String(r.source), QLatin1String(r.id),
                                                               r.stock ? QString() : QStringLiteral(" stock off"));
            QTest::newRow(qPrintable(name))
                << QString::fromLatin1(r.source) << QString::fromLatin1(r.id) << QString::fromLatin1(r.right)
                << QString::fromLatin1(r.room) << r.stock << effect;
        }
    }

    void command()
    {
        QFETCH(QString, source);
        QFETCH(QString, id);
        QFETCH(QString, right);
        QFETCH(QString, room);
        QFETCH(bool, stock);
        QFETCH(QString, effect);
        // Applied before both runs, so the refused and allowed runs see the same stock setting.
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = stock; });

        // Without any right: a command that needs one is refused with the
        // right message and does nothing else.
        holdOnly(QString());
        Seen idle;
        const Seen without = run(source, id, room, &idle);
        // A command without a right must have its full effect even with no rights held. Any other
        // command must show only the NoRight box.
        const QString notAllowed = right.isEmpty() ? check(effect, without, idle)
                                                   : check(QStringLiteral("box:") + NoRight, without, idle);
        QVERIFY2(notAllowed.isEmpty(), qPrintable(QStringLiteral("without the right: ") + notAllowed));

        // Holding only its right (when it has one).
        holdOnly(right);
        // idle is overwritten by run(), so this check compares against the state just before the
        // second run.
        const Seen with = run(source, id, room, &idle);
        const QString allowed = check(effect, with, idle);
        QVERIFY2(allowed.isEmpty(), qPrintable(QStringLiteral("with the right: ") + allowed));
        // Neither run may have reached a command without a registered window.
        QVERIFY2(m_unregistered.isEmpty(), qPrintable(m_unregistered.join(',')));
    }

    // A modeless window asked for again while open comes to the front with
    // the new argument; there is still only one.
    void openWindowTakesTheNewArgument_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("effect");
        QTest::newRow("business query") << QStringList{"find0", "find2"} << "window:frmFind:period=2";
        QTest::newRow("profit") << QStringList{"findbusincome2", "findbusincome1"} << "window:frmFindIncome:period=1";
        QTest::newRow("ranking") << QStringList{"showbusreorder1", "findpaihang"} << "window:frmBusReorder:period=0";
        QTest::newRow("options") << QStringList{"showoptionprint", "showoptionhouse"} << "window:frmOption:tab=1";
    }

    void openWindowTakesTheNewArgument()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, effect);
        // Signs in as admin rather than trainee, and no rights are changed here.
        TestSupport::signIn(QStringLiteral("admin"));
        settle(QString());
        Seen idle;
        // Only page and rooms are filled in, because the window check reads just these among the
        // idle fields.
        idle.page = m->ctbThis->currentIndex();
        idle.rooms = rooms();
        // The window name is the second section of the effect, such as frmFind in
        // "window:frmFind:period=2".
        const QString name = effect.section(QLatin1Char(':'), 1, 1);
        m->wbr_BeforeNavigate2(QUrl(QStringLiteral("#") + words.first()));
        QWidget *first = window(name);
        QVERIFY(first);
        // Something else in front of it first.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        TestSupport::MessageRecorder rec;
        m->wbr_BeforeNavigate2(QUrl(QStringLiteral("#") + words.last()));
        // Must be the same widget: the second word reuses the open window rather than creating
        // another.
        QCOMPARE(window(name), first);
        QVERIFY(QTest::qWaitForWindowActive(first));
        // The snapshot is built by hand. The window was already open, so a before-and-after
        // difference would not list it.
        Seen s;
        s.windows = {name};
        s.rooms = rooms();
        s.boxes = rec.texts();
        const QString problem = check(effect, s, idle);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QEL_TEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
