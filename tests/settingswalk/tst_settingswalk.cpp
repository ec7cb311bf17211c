/*
 * Walks a new venue's setup through the real windows. The main window's toolbar opens the options
 * window, and each add button there opens a modal dialog that a ModalDriver answers by filling its
 * fields and pressing OK. After each dialog the options window's list is checked; then the options
 * window is closed and the room board must show one type tab holding the twenty new rooms. Opening
 * a room is walked too, but only when a DoOpenHouse handler is registered. init gives each test a
 * new ProgramDir, and cleanup removes the windows, command handlers and cached settings before
 * that directory goes.
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "MainCommands.h"
#include "RoomBoardList.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmOption.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::shot;

namespace {

// setCurrentIndex emits no activated signal, so it is emitted by hand to run whatever reacts to a
// user's choice. An hour missing from the list gives index -1, which clears the box and emits
// activated(-1).
void chooseHour(QWidget *w, const char *list, int hour)
{
    auto *c = child<QComboBox>(w, list);
    const int i = c->findText(QString::number(hour));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace

// A new venue set up from the program alone: from an empty database the
// manager makes a price plan, a room type and twenty rooms, and the board
// shows them ready to be opened.
class TestSettingsWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("管理员");
    }
    // The windows and cached settings go first and the directory last. Clearing the handlers and
    // the setup value keeps one test's registrations and settings out of the next.
    void cleanup()
    {
        if (frmOption *o = frmOption::instance())
            delete o;
        frmMain::unload();
        MainCommands::clearHandlers();
        SystemInfo::setSetupValue({});
        m_dir.reset();
    }

    void newVenueFromAnEmptyDatabase()
    {
        QCOMPARE(DbAccess::queryValue("select count(*) from The"), QStringLiteral("0"));
        MessageRecorder boxes;
        frmMain *main = frmMain::showMain();
        QVERIFY(main);
        shot(main, "01-main-empty");

        // The toolbar's 营业设置 opens the options window on its last tab.
        QVERIFY(MainCommands::runToolbarKey(QStringLiteral("OPTION")));
        frmOption *opt = frmOption::instance();
        QVERIFY(opt);
        auto *tabs = child<QTabWidget>(opt, "ctbThis");
        QCOMPARE(tabs->currentIndex(), 5);
        // Gives every tab screenshot the same size.
        opt->resize(960, 680);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            shot(opt, QStringLiteral("02-option-tab%1").arg(i));
        }
        // A start-page word switches the open window to the price plans.
        QVERIFY(MainCommands::runWord(QStringLiteral("showoptionpaylevel")));
        // The word reuses the window already open and only moves it to tab 0.
        QCOMPARE(frmOption::instance(), opt);
        QCOMPARE(tabs->currentIndex(), 0);

        // Handlers are keyed by the dialog's object name and must be registered before the click
        // that opens that dialog. Each click returns after the dialog closes, so the lists can be
        // read straight after it.
        ModalDriver driver;
        driver.on("frmPayLevel", [](QDialog *d) {
            d->resize(820, 420);
            child<QLineEdit>(d, "txtPayLevelName")->setText("标准计费");
            chooseHour(d, "cmbEnd1", 18);
            child<QLineEdit>(d, "txtMinMoneyA1")->setText("88");
            child<QLineEdit>(d, "txtMinMoneyA2")->setText("128");
            child<QLineEdit>(d, "txtPrice1")->setText("40");
            child<QLineEdit>(d, "txtPrice2")->setText("60");
            child<QTabWidget>(d, "ctbThis")->setCurrentIndex(0);
            shot(d, "03-paylevel-pageA");
            child<QTabWidget>(d, "ctbThis")->setCurrentIndex(1);
            shot(d, "04-paylevel-pageB");
            child<QPushButton>(d, "OKButton")->click();
        });
        child<QPushButton>(opt, "cmdPayLevelAdd")->click();
        auto *plans = child<ListView>(opt, "lvwPayLevel");
        QCOMPARE(plans->itemCount(), 1);
        // Column 3 sums up the first period only. The 18 chosen in cmbEnd1 ends it, 88 comes from
        // txtMinMoneyA1 and 40 from txtPrice1; the second period's 128 and 60 are not in it.
        QCOMPARE(plans->text(0, 3), QStringLiteral("0-18点 买断价格:88元 计时价格:40元"));
        shot(opt, "05-option-paylevel-list");

        tabs->setCurrentIndex(1);
        driver.on("frmHouseAssort", [](QDialog *d) {
            child<QLineEdit>(d, "txtAssortName")->setText("大包厢");
            child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
            shot(d, "06-houseassort");
            child<QPushButton>(d, "OKButton")->click();
        });
        child<QPushButton>(opt, "cmdHouseAssortAdd")->click();
        QCOMPARE(child<ListView>(opt, "lvwHouseAssort")->itemCount(), 1);

        // Codes 1 to 20 with marker V give twenty rooms. The board below finds one of them by the
        // code V01, the marker before a two-digit number.
        driver.on("frmHouseAddBat", [](QDialog *d) {
            child<QLineEdit>(d, "txtHouseCode")->setText("1");
            child<QLineEdit>(d, "txtEndCode")->setText("20");
            child<QLineEdit>(d, "txtMarkerText")->setText("V");
            child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
            shot(d, "07-houseaddbat");
            child<QPushButton>(d, "OKButton")->click();
        });
        child<QPushButton>(opt, "cmdHouseAddBat")->click();
        auto *rooms = child<ListView>(opt, "lvwHouse");
        QCOMPARE(rooms->itemCount(), 20);
        shot(opt, "08-option-rooms");
        // On failure the texts of any boxes shown are printed, joined by |.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
        QVERIFY(driver.unanswered.isEmpty());

        // The board: one tab for the new type, its twenty rooms idle.
        opt->close();
        main->ShowBoard();
        QVERIFY(main->board->RefreshBoard(0));
        QCOMPARE(main->board->CTabThis->count(), 1);
        QCOMPARE(main->board->CTabThis->tabText(0), QStringLiteral("大包厢"));
        QCOMPARE(main->board->lvwThis->itemCount(), 20);
        // Board rows are keyed by K followed by the room's theid.
        QVERIFY(main->board->lvwThis->findKey(QStringLiteral("K")
                                              + DbAccess::queryValue("select theid from The where theCode='V01'"))
                >= 0);
        shot(main, "09-board-with-rooms");

        // Opening a room from the board belongs to the room windows; once they
        // are wired, the new room opens like any other.
        if (!MainCommands::hasHandler(QStringLiteral("DoOpenHouse"))) {
            // Returning here passes the test, with the board checks above as the walk's result.
            qInfo("room opening not wired yet: the walk ends at the board");
            return;
        }
        const QString v01 = DbAccess::queryValue("select theid from The where theCode='V01'");
        main->board->lvwThis->selectRow(main->board->lvwThis->findKey(QStringLiteral("K") + v01));
        driver.on("frmOpenHouse", [](QDialog *d) {
            shot(d, "10-open-room");
            child<QPushButton>(d, "OKButton")->click();
        });
        QVERIFY(MainCommands::run(QStringLiteral("DoOpenHouse")));
        // Opening sets the room's State to 1 and adds exactly one open Expense row for it.
        QCOMPARE(DbAccess::queryValue("select State from The where theid=?", {v01}), QStringLiteral("1"));
        QCOMPARE(DbAccess::queryValue("select count(*) from Expense where State=1 and theid=?", {v01}),
                 QStringLiteral("1"));
        shot(main, "11-board-room-open");
    }
};

QEL_TEST_MAIN(TestSettingsWalk)
#include "tst_settingswalk.moc"
