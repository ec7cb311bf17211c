/*
 * Tests that each room and bill reader, when its first database read is made to fail, throws
 * Failure::Raised whose failure names GetRecordSet as the read procedure, and that no message box
 * is recorded. Each test gets a fresh TestSupport::ProgramDir in init, and cleanup disarms the
 * read fault before dropping it. Reads are passed as std::function rows, so one test body covers
 * every reader. A second test checks that list and combo fillers keep their columns or blank entry
 * when their read fails.
 */
#include "BillLineLists.h"
#include "Bills.h"
#include "CheckoutQueries.h"
#include "DbAccess.h"
#include "Failure.h"
#include "ListView.h"
#include "MainBoardQueries.h"
#include "ReservationQueries.h"
#include "RoomRoadQueries.h"
#include "RoomStates.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QTest>
#include <functional>

using TestSupport::MessageRecorder;

// Registers std::function<void()> with Qt's meta-type system so QTest::addColumn and QFETCH can
// carry a read as row data.
Q_DECLARE_METATYPE(std::function<void()>)

// The readers of the room and bill data show no box of their own: a failed
// query raises DbError naming the database module's procedure, and the
// window that asked shows the box (ErrorTrap::runRead).
class TestQuietReads : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    void cleanup()
    {
        // Disarms the fault before the directory goes, so a row that never reached its armed read
        // cannot make the next test's first read fail.
        DbAccess::failReadAt(0);
        m_dir.reset();
    }

    void failedReadRaisesWithoutABox_data()
    {
        QTest::addColumn<std::function<void()>>("read");
        // Passed by value to the reservation reader's lambda, which runs later in the test body.
        const QDateTime t(QDate(2024, 5, 1), QTime(18, 0));
        QTest::newRow("rooms of a type on the board") << std::function<void()>([] { RoomStates::roomsOfType("A1"); });
        QTest::newRow("room with its plan") << std::function<void()>([] { RoomStates::findRoom("R1"); });
        QTest::newRow("reservations arriving") << std::function<void()>([t] { ReservationQueries::list(t); });
        QTest::newRow("board tabs") << std::function<void()>([] { MainBoardQueries::roomTypes(); });
        QTest::newRow("staff for opening") << std::function<void()>([] { RoomRoadQueries::activeEmployees(); });
        QTest::newRow("bill for the opening ticket and the final print")
            << std::function<void()>([] { Bills::findBill("E1"); });
        QTest::newRow("line remark") << std::function<void()>([] { RoomRoadQueries::lineRemark("D1"); });
        QTest::newRow("bills on account") << std::function<void()>([] { CheckoutQueries::onAccountBills("张"); });
        QTest::newRow("goods cost of a bill") << std::function<void()>([] { Bills::goodsCost("E1"); });
        // Each combo is built inside its lambda, so both the quiet run and the faulted run fill a
        // new, empty widget.
        QTest::newRow("room types combo") << std::function<void()>([] {
            QComboBox combo;
            BillLineLists::LoadAssortCombo(&combo);
        });
        QTest::newRow("rooms combo") << std::function<void()>([] {
            QComboBox combo;
            BillLineLists::LoadHouseCombo(&combo, "A1");
        });
        QTest::newRow("suppliers combo") << std::function<void()>([] {
            QComboBox combo;
            BillLineLists::LoadSupplierCombo(&combo, true);
        });
        QTest::newRow("goods members pay in full")
            << std::function<void()>([] { CheckoutQueries::excludedFromMemberDiscount("E1"); });
    }

    // A filler that cannot read still leaves its list's columns and its
    // combo's blank entry, as the windows lay them out.
    void fillersKeepTheirFrame()
    {
        MessageRecorder boxes;
        BillLineLists::LineList list;
        // Makes the detail filler's first read fail; the column count of 8 after the throw shows
        // the columns are laid out before that read.
        DbAccess::failReadAt(1);
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, BillLineLists::LoadDataExpenseDetail("E1", &list, false));
        QCOMPARE(list.columnCount(), 8);
        // Armed again before each filler so that filler's own first read is the one that fails.
        DbAccess::failReadAt(1);
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, BillLineLists::LoadDataOutsaleDetail("S1", &list));
        QCOMPARE(list.columnCount(), 4);
        QComboBox combo;
        combo.addItem("old");
        DbAccess::failReadAt(1);
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, BillLineLists::LoadEmployeeCombo(&combo));
        // The "old" item is gone and only the blank entry is left, so the combo is cleared and
        // given its blank entry before the failing read.
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.currentText(), QString());
        QVERIFY(boxes.shown.isEmpty());
    }

    void failedReadRaisesWithoutABox()
    {
        QFETCH(std::function<void()>, read);
        {
            // The same read without a fault runs through quietly.
            MessageRecorder boxes;
            // A clean run first shows the row's read succeeds on its own, so the later throw comes
            // from the injected fault.
            read();
            QVERIFY(boxes.shown.isEmpty());
        }
        MessageRecorder boxes;
        DbAccess::failReadAt(1);
        // Stays empty if nothing is thrown, so the comparison below fails instead of passing
        // silently.
        QString procedure;
        try {
            read();
        } catch (const Failure::Raised &e) {
            procedure = e.failure().readProcedure();
        }
        QCOMPARE(procedure, QStringLiteral("GetRecordSet"));
        // On failure, the message lists the text of every box that was shown.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
    }
};

QEL_TEST_MAIN(TestQuietReads)
#include "tst_quietreads.moc"
