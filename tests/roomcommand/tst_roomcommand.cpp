/*
 * Tests how RoomCommand runs a board procedure against the selected room and writes the result
 * back. registerRoomCommand ties a MainCommands procedure to a handler that gets a FixedRoom
 * snapshot of the selected board item and returns a BoardUpdate, which RoomCommand then applies to
 * the item found again by its key. registerBoardCommand does the same without needing a room. Each
 * test starts from a fresh TestSupport::Board filled by fixture() and a shown frmMain, and
 * cleanup() drops both.
 */
#include "AppState.h"
#include "Board.h"
#include "DbAccess.h"
#include "MainCommands.h"
#include "Rights.h"
#include "RoomCommand.h"
#include "RowBuilders.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmMain.h"

#include <QPointer>
#include <QTest>

using DbAccess::ExecuteSQL;
using RoomCommand::BoardUpdate;
using RoomCommand::FixedRoom;

// Lets BoardUpdate values sit in QTest data columns, so itemFoundAgainByKey_data can add them and
// QFETCH can read them.
Q_DECLARE_METATYPE(BoardUpdate)

namespace {

const MainCommands::Procedure &Probe = MainCommands::Procedures::DoCloseHouse; // a room command, Rights::Checkout

// The small venue (101 idle, 102 in use with E1, 103 stopped on the first
// tab; 201 held first on the second) and the bills the commands open.
void fixture()
{
    TestSupport::fillVenue();
    // Bills E4 and E9 exist so that updates and direct SQL can point rooms at real bills:
    // InUse("E9") in the update rows, and E4 on room R4 in reloadAndRebuild.
    for (const char *bill : {"E4", "E9"})
        TestSupport::newBill(bill).openedAt(QDateTime(QDate(2024, 5, 31), QTime(18, 0))).plan("P1", 1).make();
}

QString selectedCode(frmMain *m)
{
    // selectedHouse() can return null when no row is selected; an empty code then makes the
    // comparison fail instead of dereferencing null.
    const BoardItem *i = m->board->selectedHouse();
    return i ? i->text : QString();
}

} // namespace

class TestRoomCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    // Not owned here; set to null in cleanup and after frmMain::unload so it never outlives the
    // board.
    frmMain *m = nullptr;
    // Every FixedRoom a handler received, cleared in init so the counts hold per test.
    QList<FixedRoom> m_ran;

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>();
        // The venue rows must exist before show() so that the board loads them.
        fixture();
        m = m_board->show();
        QVERIFY(m);
        m_ran.clear();
    }

    void cleanup()
    {
        m = nullptr;
        m_board.reset();
    }

    // The right comes first: refused, the body never runs, even with no room
    // selected; with the right and no room, nothing runs and nothing is said.
    void rightThenSelection()
    {
        RoomCommand::registerRoomCommand(this, m->board, Probe, [this](const FixedRoom &r) {
            m_ran << r;
            return BoardUpdate::None();
        });
        // Revokes Rights::Checkout in the Puissance table; the selection is then cleared so the
        // refusal can only come from the rights check.
        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {Rights::Checkout});
        m->board->lvwThis->selectRow(-1);
        TestSupport::MessageRecorder rec;
        QVERIFY(MainCommands::run(Probe));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("您没有操作此项业务的权限！")});
        QVERIFY(m_ran.isEmpty());

        ExecuteSQL("update Puissance set isHave=1 where SysPuissanceID=?", {Rights::Checkout});
        rec.clear();
        QVERIFY(MainCommands::run(Probe));
        // With the right but no room, run still succeeds yet shows no box at all.
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(m_ran.isEmpty());

        QVERIFY(m_board->select("102"));
        QVERIFY(MainCommands::run(Probe));
        QCOMPARE(m_ran.size(), 1);
        // The snapshot carries the item's key, room id, bill tag, icon and code as the fixture
        // built room 102.
        QCOMPARE(m_ran.first().key, QStringLiteral("KR2"));
        QCOMPARE(m_ran.first().theID, QStringLiteral("R2"));
        QCOMPARE(m_ran.first().tag, QStringLiteral("E1"));
        QCOMPARE(m_ran.first().iconKey, QStringLiteral("Use"));
        QCOMPARE(m_ran.first().code, QStringLiteral("102"));
    }

    // The board rebuilt while the window is open selects the first room; the
    // update still goes to the room the command started on.
    void itemFoundAgainByKey_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<BoardUpdate>("update");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("id");
        QTest::newRow("opened") << "103" << BoardUpdate::InUse("E9") << "Use"
                                << "使用"
                                << "E9";
        QTest::newRow("checked out, locked") << "102" << BoardUpdate::Locked() << "Lock"
                                             << "锁定"
                                             << "";
        QTest::newRow("checked out, idle") << "102" << BoardUpdate::Idle() << "Common"
                                           << "空闲"
                                           << "";
        QTest::newRow("stopped keeps its id") << "103" << BoardUpdate::Stopped("R3") << "Stop"
                                              << "停用"
                                              << "R3";
        QTest::newRow("held") << "103" << BoardUpdate::Held("R7") << "Reservation"
                              << "预定"
                              << "R7";
    }

    void itemFoundAgainByKey()
    {
        QFETCH(QString, code);
        QFETCH(BoardUpdate, update);
        QFETCH(QString, icon);
        QFETCH(QString, state);
        QFETCH(QString, id);
        TestSupport::MessageRecorder rec;
        RoomCommand::registerRoomCommand(this, m->board, Probe, [this, update](const FixedRoom &r) {
            m_ran << r;
            // Rebuilding the list here discards the item the command started on, so apply must
            // find room `code` again by its key rather than by the old item.
            m->board->RefreshBoard(0); // as the refresh timer does meanwhile
            return update;
        });
        QVERIFY(m_board->select(code));
        // Row 0 is kept so the check below can prove that the first room was left alone, unless it
        // is itself the target.
        const BoardItem firstBefore = m->board->lvwThis->item(0);
        QVERIFY(MainCommands::run(Probe));
        QCOMPARE(m_ran.size(), 1);
        const BoardItem after = m_board->item(code);
        QCOMPARE(after.iconKey, icon);
        QCOMPARE(after.stateText, state);
        QCOMPARE(after.idText, id);
        // The board keeps the bill or reservation id in both idText and tag, so both must match.
        QCOMPARE(after.tag, id);
        QCOMPARE(selectedCode(m), code);
        if (firstBefore.text != code)
            QCOMPARE(m->board->lvwThis->item(0).iconKey, firstBefore.iconKey);
        // The menu follows the updated room.
        QCOMPARE(m->action("mnuOpEnd")->isEnabled(), icon == QStringLiteral("Use"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }

    // A room deleted while the window was open: the board stays as rebuilt.
    void itemGoneLeavesTheBoard()
    {
        // Starts true so that the later check proves apply really returned false.
        bool applied = true;
        RoomCommand::registerRoomCommand(this, m->board, Probe, [this, &applied](const FixedRoom &r) {
            // The room row is deleted and the board rebuilt before the update is returned, so no
            // item with this key remains.
            ExecuteSQL("delete from The where theid=?", {r.theID});
            m->board->RefreshBoard(0);
            return BoardUpdate::InUse("E9");
        });
        QVERIFY(m_board->select("103"));
        QVERIFY(MainCommands::run(Probe));
        QCOMPARE(m_board->row("103"), -1);
        QCOMPARE(selectedCode(m), QStringLiteral("101"));
        QCOMPARE(m_board->item("101").iconKey, QStringLiteral("Common"));
        // Applying an update for a key that is no longer on the board returns false and changes
        // nothing.
        applied = RoomCommand::apply(m->board, FixedRoom{"KR3", "R3", "", "Stop", "103"}, BoardUpdate::InUse("E9"));
        QVERIFY(!applied);
    }

    // Commands that change several rooms reload the tab or rebuild the board.
    void reloadAndRebuild()
    {
        m->board->CTabThis->setCurrentIndex(1);
        QCOMPARE(selectedCode(m), QStringLiteral("201"));
        // Changed only in the database, so room 201 can show "Use" only after ReloadList reloads
        // the tab.
        ExecuteSQL("update The set State=1, ExpenseID='E4' where theid='R4'");
        RoomCommand::registerRoomCommand(this, m->board, Probe,
                                         [](const FixedRoom &) { return BoardUpdate::ReloadList(); });
        QVERIFY(MainCommands::run(Probe));
        // ReloadList keeps the current tab; RebuildBoard(0) below switches to tab 0 and selects
        // its first room.
        QCOMPARE(m->board->CTabThis->currentIndex(), 1);
        QCOMPARE(m_board->item("201").iconKey, QStringLiteral("Use"));

        // A board command runs without a selected room and rebuilds on the first tab.
        int runs = 0;
        // A board command's handler takes a QVariant instead of a FixedRoom and runs even when no
        // row is selected.
        RoomCommand::registerBoardCommand(this, m->board, MainCommands::Procedures::ShowReservationList,
                                          [&runs](const QVariant &) {
                                              ++runs;
                                              return BoardUpdate::RebuildBoard(0);
                                          });
        m->board->lvwThis->selectRow(-1);
        QVERIFY(MainCommands::run(QStringLiteral("ShowReservationList")));
        QCOMPARE(runs, 1);
        QCOMPARE(m->board->CTabThis->currentIndex(), 0);
        QCOMPARE(selectedCode(m), QStringLiteral("101"));
    }

    // Without the main window nothing is fixed and nothing runs, also for a
    // handler registered on its board.
    void noMainWindow()
    {
        bool ran = false;
        RoomCommand::registerRoomCommand(this, m->board, Probe, [&ran](const FixedRoom &) {
            ran = true;
            return BoardUpdate::None();
        });
        // The QPointer turns null when unload destroys the board with the window, which the next
        // check relies on.
        const QPointer<RoomBoard> board = m->board;
        QVERIFY(m_board->select("101"));
        frmMain::unload();
        m = nullptr;
        QVERIFY(!board);
        // A null board fixes no room, so the handler is never called.
        QVERIFY(!RoomCommand::runOnSelectedRoom(board, [&ran](const FixedRoom &) {
            ran = true;
            return BoardUpdate::None();
        }));
        // The procedure is still found and run returns true, but the registered handler does not
        // execute.
        QVERIFY(MainCommands::run(Probe));
        QVERIFY(!ran);
        QVERIFY(!RoomCommand::fixSelectedRoom(board));
    }
};

QEL_TEST_MAIN(TestRoomCommand)
#include "tst_roomcommand.moc"
