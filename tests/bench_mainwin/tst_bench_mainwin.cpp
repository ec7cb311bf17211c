// Board refresh and room panel timings, and memory across many refreshes,
// then the same board with a venue's busy year behind it. Reports only;
// never fails on time.
#include "AppState.h"
#include "Board.h"
#include "BusyYear.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <algorithm>

using DbAccess::ExecuteSQL;

namespace {

// Scans /proc/self/status for the VmRSS line: "VmRSS:   123456 kB" becomes "123456 kB" after
// mid(6) and trim, and the first word gives 123456. Returns -1 when the file cannot be opened or
// has no such line.
qint64 rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Takes nanosecond samples, so refreshes under a millisecond still give a non-zero median.
double medianMs(const QVector<qint64> &ns)
{
    return TestSupport::Timings(ns).medianMs();
}

} // namespace

class BenchMainWin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;

private slots:
    void initTestCase()
    {
        AppState::pinLocalTimeZone(); // as the program does at start
        // The board is made and prepared before any rows are written, and prepare must succeed.
        m_board = std::make_unique<TestSupport::Board>();
        QVERIFY(m_board->prepare());
        const QDateTime now = QDateTime::currentDateTime();
        DbConnection::Transaction t;
        using namespace TestSupport;
        newPricePlan("P1").name("计时").byTime().slot(1, 0, 24, 80).unit(15).set("NotOne", 2).make();
        newGoods("W1").name("啤酒").price(10).make();
        // Ten types of 30 rooms each gives 300 rooms. State is r % 5: 1 means in use, with a bill
        // opened three hours ago; 4 means locked until ten minutes from now; 0, 2 and 3 are set
        // directly. For example, r = 6 gives state 1 and r = 9 gives state 4.
        for (int type = 0; type < 10; ++type) {
            const QString typeID = newRoomType(QStringLiteral("T%1").arg(type))
                                       .name(QStringLiteral("类型%1").arg(type))
                                       .plan("P1")
                                       .make();
            for (int r = 0; r < 30; ++r) {
                const QString id = QStringLiteral("R%1-%2").arg(type).arg(r, 2, 10, QLatin1Char('0'));
                auto room = newRoom(id).code(QStringLiteral("%1%2").arg(QChar('A' + type)).arg(100 + r)).type(typeID);
                const int state = r % 5;
                if (state == 1)
                    room.inUse(newBill(QStringLiteral("E") + id)
                                   .room(id)
                                   .openedAt(now.addSecs(-3 * 3600))
                                   .plan("P1", 1)
                                   .make());
                else if (state == 4)
                    room.lockedUntil(toDbText(now.addSecs(600)));
                else
                    room.state(state);
                room.make();
            }
        }
        // The first room of the first type is in use with 200 lines.
        ExecuteSQL("update The set State=1, ExpenseID='EBIG' where theid='R0-00'");
        newBill("EBIG").room("R0-00").openedAt(now.addSecs(-5 * 3600)).plan("P1", 1).make();
        // Lines are dated a minute apart going back from now. Codes run from D000 to D199, and the
        // lines are batched ten at a time as B0 to B19.
        for (int i = 0; i < 200; ++i)
            newBillLine("EBIG", "W1", QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')))
                .goods(1, 10)
                .at(now.addSecs(-60 * i))
                .batch(QStringLiteral("B%1").arg(i / 10))
                .make();
        t.commit();
        QElapsedTimer shown;
        shown.start();
        // The timing runs from the start of showMain to its return.
        QVERIFY(frmMain::showMain());
        qInfo("main window shown with its board: %lld ms", static_cast<long long>(shown.elapsed()));
    }

    void cleanupTestCase() { m_board.reset(); }

    void boardRefresh()
    {
        frmMain *m = frmMain::instance();
        // One tab per room type. The 30 items compared below are the rooms of the current tab.
        QCOMPARE(m->board->CTabThis->count(), 10);
        QVector<qint64> times;
        QElapsedTimer t;
        for (int i = 0; i < 50; ++i) {
            t.start();
            m->board->RefreshNow();
            times << t.nsecsElapsed();
        }
        QCOMPARE(m->board->lvwThis->itemCount(), 30);
        qInfo("board refresh, 10 types x 30 rooms, first room with 200 lines shown: median %.2f ms (aim < 30 ms)",
              medianMs(times));
    }

    void roomPanel()
    {
        frmMain *m = frmMain::instance();
        // The selected room is R0-00, whose key is "K" followed by the room ID, which is the room
        // holding the 200-line bill.
        QCOMPARE(m->board->selectedHouse()->key, QStringLiteral("KR0-00"));
        QVector<qint64> times;
        QElapsedTimer t;
        for (int i = 0; i < 50; ++i) {
            t.start();
            m->board->ShowHouseInfo();
            times << t.nsecsElapsed();
        }
        QCOMPARE(m->board->lvwDetail->itemCount(), 200);
        // The amount label must begin with the yuan sign.
        QVERIFY(m->board->lblOughtMoney->text().startsWith(QStringLiteral("￥")));
        qInfo("room panel, bill of 200 lines: median %.2f ms (aim < 20 ms)", medianMs(times));
    }

    void memoryAcrossRefreshes()
    {
        frmMain *m = frmMain::instance();
        // 200 untimed refreshes, so the memory reading starts after caches have settled.
        for (int i = 0; i < 200; ++i) // settle caches first
            m->board->RefreshNow();
        const qint64 before = rssKiB();
        QElapsedTimer t;
        t.start();
        QStringList steps;
        for (int i = 1; i <= 10000; ++i) {
            m->board->RefreshNow();
            // Events queued by the refreshes are handled every 500 refreshes. RSS is sampled every
            // 2500, which gives four values.
            if (i % 500 == 0)
                QCoreApplication::processEvents();
            if (i % 2500 == 0)
                steps << QString::number(rssKiB());
        }
        qInfo("RSS every 2500 refreshes (KiB): %s", qPrintable(steps.join(QStringLiteral(", "))));
        QCoreApplication::processEvents();
        const qint64 after = rssKiB();
        qInfo("10000 refreshes in %.1f s; RSS before %lld KiB, after %lld KiB, growth %lld KiB", t.elapsed() / 1000.0,
              before, after, after - before);
    }

    // Runs last: it replaces the program folder with the busy year.
    void busyYearBoard()
    {
        // The old board is released before the new one, so its folder goes first.
        m_board.reset();
        m_board = std::make_unique<TestSupport::Board>();
        TestSupport::installBusyYear(m_board->dir().path());
        QVERIFY(m_board->prepare());
        QElapsedTimer t;
        t.start();
        QVERIFY(frmMain::showMain());
        qInfo("busy year: main window shown with its board: %lld ms", static_cast<long long>(t.elapsed()));
        frmMain *m = frmMain::instance();
        QVERIFY(m->board->lvwThis->itemCount() > 0);

        QVector<qint64> times;
        for (int i = 0; i < 50; ++i) {
            t.start();
            m->board->RefreshNow();
            times << t.nsecsElapsed();
        }
        qInfo("busy year: board refresh, %d types, %d rooms on the tab: median %.2f ms (aim < 30 ms)",
              m->board->CTabThis->count(), m->board->lvwThis->itemCount(), medianMs(times));

        // The room panel of the first room in use.
        int inUse = -1;
        // Both loops stop as soon as a row with the "Use" icon is found. Each tab is refreshed
        // after it is selected, so lvwThis holds that tab's rooms when the rows are scanned.
        for (int tab = 0; tab < m->board->CTabThis->count() && inUse < 0; ++tab) {
            m->board->CTabThis->setCurrentIndex(tab);
            m->board->RefreshNow();
            for (int row = 0; row < m->board->lvwThis->itemCount() && inUse < 0; ++row)
                if (m->board->lvwThis->item(row).iconKey == QLatin1String("Use"))
                    inUse = row;
        }
        QVERIFY2(inUse >= 0, "no room in use in the busy year");
        // Selected before the timed runs, so ShowHouseInfo shows this room's bill.
        m->board->lvwThis->selectRow(inUse);
        times.clear();
        for (int i = 0; i < 50; ++i) {
            t.start();
            m->board->ShowHouseInfo();
            times << t.nsecsElapsed();
        }
        QVERIFY(m->board->lvwDetail->itemCount() > 0);
        qInfo("busy year: room panel, bill of %d lines: median %.2f ms (aim < 20 ms)", m->board->lvwDetail->itemCount(),
              medianMs(times));
    }
};

QEL_TEST_MAIN(BenchMainWin)
#include "tst_bench_mainwin.moc"
