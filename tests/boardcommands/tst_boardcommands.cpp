/*
 * Runs the board's room commands against a small venue fixed at Now0 and checks, after each one,
 * the stored room row, the board item, the menu actions, the message boxes and the print jobs. For
 * every slot, init builds a fresh board and print capture, fills the fixture, shows the main
 * window and stores the receipt printer; cleanup drops the window pointer before the board and
 * capture go. Commands run by name through MainCommands::run, while MessageRecorder collects the
 * boxes and ModalDriver answers modal dialogs. Writing SQL after a room was selected stands for
 * another station changing it behind the board's back.
 */
#include "AppState.h"
#include "Bills.h"
#include "Board.h"
#include "DbAccess.h"
#include "MainCommands.h"
#include "PrintCapture.h"
#include "Report.h"
#include "Rights.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

// Fixed clock for the board and the fixture: 203's 13:00 lock lies about an hour before 14:05:59,
// so it has run out, while 202's 15:05 lock has not.
const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
// The warning text expected whenever the stored room no longer matches what the board showed;
// tests compare it whole.
const QString Changed = QStringLiteral("这个包厢的状态已被其他用户改变，请刷新后再试！");

// Returns the query result as a string, so tests compare stored numbers as text such as "2" and
// treat an empty result as an unset column.
QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// Maps a room code to its theid; the meanwhile statements assume, for instance, that 101 is R1,
// 103 is R3, 202 is R5 and 203 is R6.
QString roomID(const QString &code)
{
    return value("select theid from The where theCode=?", {code});
}

// The small venue at Now0; its stopped room 103 keeps an old id and 203 is
// locked until 13:00, run out, beside 202 locked until 15:05.
void fixture()
{
    TestSupport::fillVenue(Now0);
    // Gives stopped room 103 a bill id so a resume can show that the id is kept rather than
    // cleared.
    ExecuteSQL("update The set ExpenseID='OLD3' where theid='R3'");
    // State 4 with a 13:00 lock time makes 203 the locked room whose lock has already run out at
    // Now0.
    ExecuteSQL("update The set State=4, Other1='2024-05-31 13:00' where theid='R6'");
}

} // namespace

class TestBoardCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    // Taken from m_board in init; it is only valid while that board lives.
    frmMain *m = nullptr;

private slots:
    void init()
    {
        // The board is built on Now0 so its lock times are judged against the same clock as the
        // fixture.
        m_board = std::make_unique<TestSupport::Board>(Now0);
        m_print = std::make_unique<TestSupport::PrintCapture>();
        // The fixture must be written before show, so that the board is first drawn from these
        // rows.
        fixture();
        m = m_board->show();
        QVERIFY(m);
        // Stored after show; interimList expects its print jobs on this printer.
        SettingsStore::SaveSetupValue("Printer", "Receipt");
        // Drops anything printed while the board was being shown, so tests count only their own
        // jobs.
        m_print->jobs.clear();
    }

    void cleanup()
    {
        // Cleared first because the pointer came from the board that is destroyed next.
        m = nullptr;
        m_board.reset();
        m_print.reset();
    }

    // Stop and resume write the room and update its item at once. A room that
    // another station changed after the board showed it is refused with a box,
    // left as that station wrote it, and the list is reloaded to show it.
    void stopAndResume_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("meanwhile"); // written by another station after the board was shown
        QTest::addColumn<QString>("state"); // stored State afterwards
        QTest::addColumn<QString>("icon"); // the item afterwards
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<bool>("refused");
        // Idle 101 goes from 0 to 2 and its item shows it stopped with no id.
        QTest::newRow("stop idle") << "HouseStop"
                                   << "101"
                                   << ""
                                   << "2"
                                   << "Stop"
                                   << "停用"
                                   << "" << false;
        QTest::newRow("stop lock run out") << "HouseStop"
                                           << "203"
                                           << ""
                                           << "2"
                                           << "Stop"
                                           << "停用"
                                           << "" << false;
        // Resuming 103 sets State 0 but keeps OLD3 in the item's id text and tag.
        QTest::newRow("resume stopped keeps its id") << "HouseResume"
                                                     << "103"
                                                     << ""
                                                     << "0"
                                                     << "Common"
                                                     << "空闲"
                                                     << "OLD3" << false;
        QTest::newRow("resume locked") << "HouseResume"
                                       << "202"
                                       << ""
                                       << "0"
                                       << "Common"
                                       << "空闲"
                                       << "" << false;
        // Refused rows expect exactly what the meanwhile statement wrote, which shows that the
        // room was reloaded rather than overwritten.
        QTest::newRow("stop, opened meanwhile") << "HouseStop"
                                                << "101"
                                                << "update The set State=1, ExpenseID='E1' where theid='R1'"
                                                << "1"
                                                << "Use"
                                                << "使用"
                                                << "E1" << true;
        QTest::newRow("stop, held meanwhile") << "HouseStop"
                                              << "101"
                                              << "update The set State=3, ExpenseID='R9' where theid='R1'"
                                              << "3"
                                              << "Reservation"
                                              << "预定"
                                              << "R9" << true;
        QTest::newRow("stop, stopped meanwhile") << "HouseStop"
                                                 << "101"
                                                 << "update The set State=2 where theid='R1'"
                                                 << "2"
                                                 << "Stop"
                                                 << "停用"
                                                 << "" << true;
        // Even a change that already reaches the command's target is refused, because the check is
        // against what the board showed, not against the outcome.
        QTest::newRow("resume, resumed meanwhile") << "HouseResume"
                                                   << "103"
                                                   << "update The set State=0 where theid='R3'"
                                                   << "0"
                                                   << "Common"
                                                   << "空闲"
                                                   << "OLD3" << true;
        // This statement also clears Other1, so the test skips its lock comparison for this row.
        QTest::newRow("resume, reopened meanwhile")
            << "HouseResume"
            << "202"
            << "update The set State=1, ExpenseID='E1', Other1='' where theid='R5'"
            << "1"
            << "Use"
            << "使用"
            << "E1" << true;
    }

    void stopAndResume()
    {
        QFETCH(QString, command);
        QFETCH(QString, code);
        QFETCH(QString, meanwhile);
        QFETCH(QString, state);
        QFETCH(QString, icon);
        QFETCH(QString, stateText);
        QFETCH(QString, idText);
        QFETCH(bool, refused);
        // Selecting before the meanwhile write leaves the board holding the old view of the room.
        QVERIFY(m_board->select(code));
        const QString theID = roomID(code);
        // Read before the meanwhile write, so a stop can be checked for leaving the lock time
        // untouched.
        const QString lockBefore = value("select Other1 from The where theid=?", {theID});
        if (!meanwhile.isEmpty())
            ExecuteSQL(meanwhile);
        // Created after selecting, so only boxes raised by the command itself are counted.
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run(command));
        // A refusal must raise exactly the changed-room warning; a success must raise no box at
        // all.
        QCOMPARE(rec.texts(), refused ? QStringList{Changed} : QStringList());
        if (refused)
            QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        QCOMPARE(value("select State from The where theid=?", {theID}), state);
        const QString lock = value("select Other1 from The where theid=?", {theID});
        // A resume that went through clears the lock time; otherwise the lock must be unchanged
        // unless the meanwhile statement itself wrote Other1.
        if (command == "HouseResume" && !refused)
            QVERIFY(lock.isEmpty());
        else if (meanwhile.isEmpty() || !meanwhile.contains("Other1"))
            QCOMPARE(lock, lockBefore); // a stop leaves the lock time alone
        const BoardItem item = m_board->item(code);
        QCOMPARE(item.iconKey, icon);
        QCOMPARE(item.stateText, stateText);
        QCOMPARE(item.idText, idText);
        // The item's tag carries the same id as its id text.
        QCOMPARE(item.tag, idText);
        if (!refused) {
            // The menu follows the room at once.
            QCOMPARE(m->action("mnuHouseResume")->isEnabled(), icon == "Stop");
            QCOMPARE(m->action("mnuHouseStop")->isEnabled(), icon == "Common");
        }
    }

    // A room deleted meanwhile is refused like one changed meanwhile and
    // leaves the board.
    void stopDeletedRoom()
    {
        QVERIFY(m_board->select("101"));
        // Deleted after selecting, so the board still shows 101 when the stop runs.
        ExecuteSQL("delete from The where theid='R1'");
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run("HouseStop"));
        QCOMPARE(rec.texts(), QStringList{Changed});
        // A row of -1 means the reloaded board no longer lists 101.
        QCOMPARE(m_board->row("101"), -1);
    }

    // Without the right: the refusal box only, the room and its item unchanged.
    void rightMissing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state");
        // Idle 101 must stay at 0 and stopped 103 at 2 once the right is withdrawn.
        QTest::newRow("stop") << "HouseStop" << QString(Rights::StopRoom) << "101"
                              << "0";
        QTest::newRow("resume") << "HouseResume" << QString(Rights::ResumeRoom) << "103"
                                << "2";
    }

    void rightMissing()
    {
        QFETCH(QString, command);
        QFETCH(QString, right);
        QFETCH(QString, code);
        QFETCH(QString, state);
        QVERIFY(m_board->select(code));
        const BoardItem before = m_board->item(code);
        // Clears only the right this row's command needs, leaving every other right in place.
        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {right});
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run(command));
        // The no-right box is the only one expected; there is no changed-room warning.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("您没有操作此项业务的权限！")});
        QCOMPARE(value("select State from The where theid=?", {roomID(code)}), state);
        QCOMPARE(m_board->item(code).iconKey, before.iconKey);
        QCOMPARE(m_board->item(code).stateText, before.stateText);
    }

    // The room windows a command opens sit on the main window that ran it,
    // centred over it and gone with it: opening a room, consumption entry
    // and the counter sale.
    void roomWindowsSitOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("window");
        QTest::newRow("open") << "DoOpenHouse"
                              << "101"
                              << "frmOpenHouse";
        QTest::newRow("consumption") << "DoAddExpense"
                                     << "102"
                                     << "frmExpenseDetail";
        QTest::newRow("counter sale") << "ShowOutSale"
                                      << ""
                                      << "frmOutSale";
    }

    void roomWindowsSitOnTheMainWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, code);
        QFETCH(QString, window);
        if (!code.isEmpty())
            QVERIFY(m_board->select(code));
        // Starts null, so a window that never appears fails the final comparison.
        QWidget *parent = nullptr;
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        driver.on(window, [&](QDialog *d) {
            parent = d->parentWidget();
            // Rejecting lets the modal command return so the test can go on.
            d->reject();
        });
        QVERIFY(MainCommands::run(command));
        // No modal dialog was caught, so the window is looked for among visible top-level widgets
        // by object name.
        if (driver.shown.isEmpty()) {
            // Modeless: still open after the command.
            QWidget *shown = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == window && w->isVisible())
                    shown = w;
            QVERIFY(shown);
            parent = shown->parentWidget();
            // Closed here so the modeless window does not outlive the test.
            shown->close();
        }
        // Every window, modal or not, must have the main window that ran the command as its
        // parent.
        QCOMPARE(parent, static_cast<QWidget *>(m));
    }

    // The interim list needs no right: it prints the running bill once and
    // marks it printed; the board does not change.
    void interimList()
    {
        // Withdraws every right at once, so the print can only succeed if it checks none.
        ExecuteSQL("update Puissance set isHave=0");
        QVERIFY(m_board->select("102"));
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run("PrintExpenseList"));
        // On failure the texts of any unexpected boxes are shown in the message.
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(m_print->jobs.first().printer, QStringLiteral("Receipt"));
        // Other2 set to 1 marks E1's running bill as printed.
        QCOMPARE(value("select Other2 from Expense where ExpenseID='E1'"), QStringLiteral("1"));
        QCOMPARE(m_board->item("102").iconKey, QStringLiteral("Use"));
        QCOMPARE(m_board->item("102").idText, QStringLiteral("E1"));
    }

    // A bill whose plan is gone still prints, after the warning about it.
    void interimListOfABillWithoutItsPlan()
    {
        // Removes the plan that E1's bill refers to, leaving the bill itself in place.
        ExecuteSQL("delete from PayLevel where PayLevelID = (select PayLevelID from Expense where ExpenseID='E1')");
        TestSupport::MessageRecorder rec;
        QVERIFY(m_board->select("102"));
        // The recorder exists before the select because selecting already warns about the missing
        // plan; clearing it keeps only the command's boxes.
        rec.clear(); // the information panel's own warning
        QVERIFY(MainCommands::run("PrintExpenseList"));
        // The warning comes once more from the print command, and printing still goes ahead.
        QCOMPARE(rec.texts(), QStringList{Bills::MissingPlanWarning});
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(value("select Other2 from Expense where ExpenseID='E1'"), QStringLiteral("1"));
    }

    // A print that fails says so and leaves the bill unmarked, so returns stay
    // possible; a room with no bill behind its item prints nothing.
    void interimListNotPrinted()
    {
        // Makes the next print fail; the test stops here if output cannot be broken.
        QVERIFY(m_print->breakOutput());
        QVERIFY(m_board->select("102"));
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run("PrintExpenseList"));
        // The failure raises one box, and Other2 stays empty so E1 remains unmarked.
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(value("select Other2 from Expense where ExpenseID='E1'").isEmpty());

        // Restores output and clears the boxes and jobs before trying idle 101.
        m_print->mend();
        rec.clear();
        m_print->jobs.clear();
        QVERIFY(m_board->select("101"));
        QVERIFY(MainCommands::run("PrintExpenseList"));
        // With no bill behind 101's item, the command neither prints nor shows any box.
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(m_print->jobs.isEmpty());
    }

    // Both at once: the warning about the plan first, then the plain box of
    // the print that failed; the bill stays unmarked.
    void interimListWithoutItsPlanNotPrinted()
    {
        ExecuteSQL("delete from PayLevel where PayLevelID = (select PayLevelID from Expense where ExpenseID='E1')");
        TestSupport::MessageRecorder rec;
        QVERIFY(m_board->select("102"));
        // Clears the select's own plan warning before output is broken, so the two boxes that
        // follow come from the command.
        rec.clear(); // the information panel's own warning
        QVERIFY(m_print->breakOutput());
        QVERIFY(MainCommands::run("PrintExpenseList"));
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].text, Bills::MissingPlanWarning);
        // The print failure box carries no icon and has some text, unlike the warning before it.
        QCOMPARE(rec.shown[1].icon, QMessageBox::NoIcon);
        QVERIFY(!rec.shown[1].text.isEmpty());
        QVERIFY(value("select Other2 from Expense where ExpenseID='E1'").isEmpty());
    }
};

QEL_TEST_MAIN(TestBoardCommands)
#include "tst_boardcommands.moc"
