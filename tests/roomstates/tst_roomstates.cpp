/*
 * Checks how room states are read and changed through RoomStates. It covers the state codes 0
 * idle, 1 in use, 2 stopped, 3 held and 4 locked, and a lock time that decides whether a lock
 * still counts. Each row of the update table builds one room R1 with a given State, ExpenseID and
 * Other1 (lock time) in a fresh program directory. It then runs one operation through run(),
 * compares its return value with the expected changed flag, and reads the row back. Further tests
 * check that an operation on a missing room creates nothing, that other rooms stay as they were,
 * and that writes fall back with a caller's uncommitted transaction.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "RoomStates.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::query;

namespace {

// Every operation runs on room R1 with bill "B" and reservation "V" at this moment.
const QDateTime Now(QDate(2024, 5, 1), QTime(21, 55, 30));

// Maps a data-row operation name to one RoomStates call on room R1, so every data row can name its
// operation as plain text. The result is the call's own boolean: true when the call reports a
// change.
bool run(const QString &op)
{
    if (op == "setInUse")
        return RoomStates::setInUse("R1", "B");
    if (op == "setInUseFromIdle")
        return RoomStates::setInUseFromIdle("R1", "B");
    if (op == "free")
        return RoomStates::Free("R1", "B");
    if (op == "lock10")
        return RoomStates::freeOrLock("R1", "B", 10, Now);
    if (op == "lock0")
        return RoomStates::freeOrLock("R1", "B", 0, Now);
    if (op == "stop")
        return RoomStates::stop("R1", Now);
    if (op == "resume")
        return RoomStates::resume("R1");
    if (op == "hold")
        return RoomStates::hold("R1", "V");
    if (op == "releaseHold")
        return RoomStates::releaseHold("R1");
    if (op == "releaseHeldBy")
        return RoomStates::releaseHeldBy("R1", "V");
    // A misspelt operation in a data row ends the whole run here rather than quietly counting as
    // "no change".
    qFatal("unknown operation");
    return false;
}

} // namespace

class tst_RoomStates : public QObject
{
    Q_OBJECT
private slots:
    void countsAs_data();
    void countsAs();
    void lockUntilText();
    void updates_data();
    void updates();
    void missingRoomChangesNothing_data();
    void missingRoomChangesNothing();
    void otherRoomsUntouched();
    void rolledBackWithTheCaller();
};

// Lock rows are read against Now (21:55:30). A lock ending in a later minute or in Now's own
// minute still counts as Locked. One ending at 21:54 counts as Idle. So a lock ends only once its
// whole minute has passed.
void tst_RoomStates::countsAs_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<QString>("lockUntil");
    QTest::addColumn<int>("expected");
    QTest::newRow("idle") << QVariant(0) << "" << int(RoomStates::Idle);
    QTest::newRow("in use") << QVariant(1) << "" << int(RoomStates::InUse);
    QTest::newRow("stopped") << QVariant(2) << "" << int(RoomStates::Stopped);
    QTest::newRow("held") << QVariant(3) << "" << int(RoomStates::Held);
    QTest::newRow("locked later") << QVariant(4) << "2024-05-01 22:05" << int(RoomStates::Locked);
    QTest::newRow("locked this minute") << QVariant(4) << "2024-05-01 21:55" << int(RoomStates::Locked);
    QTest::newRow("lock run out") << QVariant(4) << "2024-05-01 21:54" << int(RoomStates::Idle);
    // A lock time written with seconds must still parse: 21:55:00 falls in Now's minute, so it
    // stays Locked.
    QTest::newRow("lock with seconds") << QVariant(4) << "2024-05-01 21:55:00" << int(RoomStates::Locked);
    // A lock with no end time, a code outside 0 to 4, and a null state all fall back to Idle. A
    // state stored as the text "1" is still taken as InUse.
    QTest::newRow("lock without time") << QVariant(4) << "" << int(RoomStates::Idle);
    QTest::newRow("unknown state") << QVariant(7) << "" << int(RoomStates::Idle);
    QTest::newRow("null state") << QVariant() << "" << int(RoomStates::Idle);
    QTest::newRow("text state") << QVariant("1") << "" << int(RoomStates::InUse);
}

void tst_RoomStates::countsAs()
{
    QFETCH(QVariant, state);
    QFETCH(QString, lockUntil);
    QFETCH(int, expected);
    QCOMPARE(int(RoomStates::countsAs(state, lockUntil, Now)), expected);
}

// The lock end is the start time plus the minutes, with seconds dropped. 21:55:59 plus 10 gives
// 22:05, not 22:06. 23:58 plus 15 rolls over to 00:13 of the next day.
void tst_RoomStates::lockUntilText()
{
    QCOMPARE(RoomStates::lockUntilText(QDateTime(QDate(2024, 5, 1), QTime(21, 55, 59)), 10),
             QStringLiteral("2024-05-01 22:05"));
    QCOMPARE(RoomStates::lockUntilText(QDateTime(QDate(2024, 5, 1), QTime(23, 58)), 15),
             QStringLiteral("2024-05-02 00:13"));
}

void tst_RoomStates::updates_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<QString>("expenseID");
    QTest::addColumn<QString>("lockUntil");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("endState");
    QTest::addColumn<QString>("endExpenseID");
    QTest::addColumn<QString>("endLockUntil");

    // later is Now plus 10 minutes at minute precision, which is exactly what lock10 writes. past
    // has already run out at Now, so such a lock counts as idle.
    const QString later = "2024-05-01 22:05";
    const QString past = "2024-05-01 21:54";
    // Opening takes any room not in use and not stopped.
    QTest::newRow("open idle") << "setInUse" << QVariant(0) << ""
                               << "" << true << 1 << "B"
                               << "";
    // Opening a held room replaces the reservation's key V1 with the bill B.
    QTest::newRow("open held") << "setInUse" << QVariant(3) << "V1"
                               << "" << true << 1 << "B"
                               << "";
    // Opening leaves the Other1 lock text as it was. Only State and ExpenseID change.
    QTest::newRow("open locked") << "setInUse" << QVariant(4) << "" << past << true << 1 << "B" << past;
    QTest::newRow("open null state") << "setInUse" << QVariant() << ""
                                     << "" << true << 1 << "B"
                                     << "";
    // Rows with changed false also expect the row read back exactly as it was written.
    QTest::newRow("open in use elsewhere") << "setInUse" << QVariant(1) << "X"
                                           << "" << false << 1 << "X"
                                           << "";
    QTest::newRow("open stopped") << "setInUse" << QVariant(2) << ""
                                  << "" << false << 2 << ""
                                  << "";
    // A move only into a room stored idle.
    QTest::newRow("move into idle") << "setInUseFromIdle" << QVariant(0) << ""
                                    << "" << true << 1 << "B"
                                    << "";
    // Unlike setInUse, this looks at the stored code only. A run-out lock still stores 4, so it is
    // refused even though countsAs would call it idle.
    QTest::newRow("move into run-out lock")
        << "setInUseFromIdle" << QVariant(4) << "" << past << false << 4 << "" << past;
    QTest::newRow("move into held") << "setInUseFromIdle" << QVariant(3) << "V1"
                                    << "" << false << 3 << "V1"
                                    << "";
    // Freeing and locking only while in use with this bill.
    QTest::newRow("free") << "free" << QVariant(1) << "B"
                          << "" << true << 0 << ""
                          << "";
    // Freeing checks the bill as well as the state. A room in use by another bill X keeps X.
    QTest::newRow("free another bill") << "free" << QVariant(1) << "X"
                                       << "" << false << 1 << "X"
                                       << "";
    QTest::newRow("free already idle") << "free" << QVariant(0) << ""
                                       << "" << false << 0 << ""
                                       << "";
    // Locking writes state 4, clears the bill and stores Now plus 10 minutes, which is 22:05.
    QTest::newRow("lock 10 minutes") << "lock10" << QVariant(1) << "B"
                                     << "" << true << 4 << "" << later;
    // A lock of zero minutes behaves like Free: state 0 and no lock time.
    QTest::newRow("lock 0 frees") << "lock0" << QVariant(1) << "B"
                                  << "" << true << 0 << ""
                                  << "";
    QTest::newRow("lock already closed") << "lock10" << QVariant(4) << "" << past << false << 4 << "" << past;
    QTest::newRow("lock another bill") << "lock10" << QVariant(1) << "X"
                                       << "" << false << 1 << "X"
                                       << "";
    // Stopping a room that counts as idle.
    QTest::newRow("stop idle") << "stop" << QVariant(0) << ""
                               << "" << true << 2 << ""
                               << "";
    // A null lock time (QString()) rather than an empty one must still read back as an empty
    // string after stopping.
    QTest::newRow("stop idle, never locked") << "stop" << QVariant(0) << "" << QString() << true << 2 << ""
                                             << "";
    // Stopping goes by countsAs, so a run-out lock or an unknown code can be stopped. The old lock
    // text stays in Other1.
    QTest::newRow("stop run-out lock") << "stop" << QVariant(4) << "" << past << true << 2 << "" << past;
    QTest::newRow("stop unknown state") << "stop" << QVariant(7) << ""
                                        << "" << true << 2 << ""
                                        << "";
    // A lock that is still running does not count as idle, so it cannot be stopped.
    QTest::newRow("stop locked") << "stop" << QVariant(4) << "" << later << false << 4 << "" << later;
    QTest::newRow("stop in use") << "stop" << QVariant(1) << "B"
                                 << "" << false << 1 << "B"
                                 << "";
    QTest::newRow("stop held") << "stop" << QVariant(3) << "V1"
                               << "" << false << 3 << "V1"
                               << "";
    // Resuming a stopped or locked room.
    QTest::newRow("resume stopped") << "resume" << QVariant(2) << ""
                                    << "" << true << 0 << ""
                                    << "";
    // Resuming a locked room also clears its lock time, so no stale end time is left on the idle
    // room.
    QTest::newRow("resume locked") << "resume" << QVariant(4) << "" << later << true << 0 << ""
                                   << "";
    QTest::newRow("resume idle") << "resume" << QVariant(0) << ""
                                 << "" << false << 0 << ""
                                 << "";
    QTest::newRow("resume in use") << "resume" << QVariant(1) << "B"
                                   << "" << false << 1 << "B"
                                   << "";
    // Holding only a room stored idle; releasing keeps the reservation's key.
    QTest::newRow("hold idle") << "hold" << QVariant(0) << ""
                               << "" << true << 3 << "V"
                               << "";
    QTest::newRow("hold run-out lock") << "hold" << QVariant(4) << "" << past << false << 4 << "" << past;
    QTest::newRow("hold in use") << "hold" << QVariant(1) << "B"
                                 << "" << false << 1 << "B"
                                 << "";
    QTest::newRow("hold held") << "hold" << QVariant(3) << "V1"
                               << "" << false << 3 << "V1"
                               << "";
    // Holding a room already held by the same reservation reports true and leaves the row
    // unchanged. A hold by another reservation V1 is refused.
    QTest::newRow("hold held by itself") << "hold" << QVariant(3) << "V"
                                         << "" << true << 3 << "V"
                                         << "";
    // A stopped room is refused even when its ExpenseID already equals the reservation's key.
    QTest::newRow("hold stopped with its key") << "hold" << QVariant(2) << "V"
                                               << "" << false << 2 << "V"
                                               << "";
    // A reservation moved away gives back only the room it holds itself.
    QTest::newRow("release held by it") << "releaseHeldBy" << QVariant(3) << "V"
                                        << "" << true << 0 << ""
                                        << "";
    QTest::newRow("release held by another") << "releaseHeldBy" << QVariant(3) << "V1"
                                             << "" << false << 3 << "V1"
                                             << "";
    // The key matches but the state is 1, so a room opened since the hold is left alone.
    QTest::newRow("release opened since") << "releaseHeldBy" << QVariant(1) << "V"
                                          << "" << false << 1 << "V"
                                          << "";
    QTest::newRow("release hold") << "releaseHold" << QVariant(3) << "V1"
                                  << "" << true << 0 << "V1"
                                  << "";
    QTest::newRow("release idle") << "releaseHold" << QVariant(0) << ""
                                  << "" << false << 0 << ""
                                  << "";
    QTest::newRow("release in use") << "releaseHold" << QVariant(1) << "B"
                                    << "" << false << 1 << "B"
                                    << "";
}

// Each row gets its own ProgramDir, so no row sees the rooms of an earlier one.
void tst_RoomStates::updates()
{
    QFETCH(QString, op);
    QFETCH(QVariant, state);
    QFETCH(QString, expenseID);
    QFETCH(QString, lockUntil);
    QFETCH(bool, changed);
    QFETCH(int, endState);
    QFETCH(QString, endExpenseID);
    QFETCH(QString, endLockUntil);

    TestSupport::ProgramDir dir;
    TestSupport::newRoom("R1")
        .code("101")
        .set("State", state)
        .set("ExpenseID", expenseID)
        .set("Other1", lockUntil)
        .make();
    QCOMPARE(run(op), changed);
    const RoomStates::Room room = RoomStates::read("R1");
    // The room must still exist afterwards: no operation deletes a room row.
    QVERIFY(room.found);
    QCOMPARE(room.state.toInt(), endState);
    QCOMPARE(room.expenseID, endExpenseID);
    QCOMPARE(room.lockUntil, endLockUntil);
}

void tst_RoomStates::missingRoomChangesNothing_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op :
         {"setInUse", "setInUseFromIdle", "free", "lock10", "stop", "resume", "hold", "releaseHold", "releaseHeldBy"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// For each operation, a room that does not exist must give false and must not be inserted as a new
// row in The.
void tst_RoomStates::missingRoomChangesNothing()
{
    QFETCH(QString, op);
    TestSupport::ProgramDir dir;
    QVERIFY(!RoomStates::read("R1").found);
    QVERIFY(!run(op));
    QCOMPARE(DbAccess::queryValue("SELECT COUNT(*) FROM The"), QStringLiteral("0"));
}

// R1 and R2 share bill B, so freeing R1 must pick its row by room id and not only by bill.
void tst_RoomStates::otherRoomsUntouched()
{
    TestSupport::ProgramDir dir;
    TestSupport::newRoom("R1").code("101").inUse("B").make();
    TestSupport::newRoom("R2").code("102").inUse("B").make();
    QVERIFY(RoomStates::Free("R1", "B"));
    QCOMPARE(RoomStates::read("R2").state.toInt(), 1);
    QCOMPARE(RoomStates::read("R2").expenseID, QStringLiteral("B"));
}

// The lock is seen inside the transaction (state 4). Once the transaction is destroyed
// uncommitted, the room must read back in use with bill B. This shows RoomStates writes join the
// caller's open transaction instead of committing on their own.
void tst_RoomStates::rolledBackWithTheCaller()
{
    TestSupport::ProgramDir dir;
    TestSupport::newRoom("R1").code("101").inUse("B").make();
    {
        DbConnection::Transaction transaction;
        QVERIFY(RoomStates::freeOrLock("R1", "B", 10, Now));
        QCOMPARE(RoomStates::read("R1").state.toInt(), 4);
    } // not committed
    const RoomStates::Room room = RoomStates::read("R1");
    QCOMPARE(room.state.toInt(), 1);
    QCOMPARE(room.expenseID, QStringLiteral("B"));
}

QEL_TEST_MAIN(tst_RoomStates)
#include "tst_roomstates.moc"
