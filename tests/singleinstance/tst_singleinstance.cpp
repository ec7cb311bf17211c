/*
 * Checks SingleInstance::show, which takes a loader that builds a window and an optional step
 * applied to that window on every show. frmTstOne counts its loads and applies, and deletes itself
 * on close, so closing it empties its slot.
 */
#include "SingleInstance.h"
#include "TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace {

class frmTstOne : public QDialog
{
public:
    frmTstOne() { setAttribute(Qt::WA_DeleteOnClose); }
    static inline int loads = 0;
    int period = -1;
    int applied = 0;

    // The applier runs on each call, new window or not. Only the first call, or the first call
    // after a close, runs the loader.
    static frmTstOne *ShowMe(int period)
    {
        return SingleInstance::show<frmTstOne>(
            [] {
                ++loads;
                return new frmTstOne;
            },
            [period](frmTstOne *w) {
                w->period = period;
                ++w->applied;
            });
    }
};

class frmTstOther : public QDialog
{};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init() { frmTstOne::loads = 0; }

    void oneWindowLoadedOnceTakingEachNewArgument()
    {
        frmTstOne *w = frmTstOne::ShowMe(1);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->period, 1);
        w->showMinimized();
        QCOMPARE(frmTstOne::ShowMe(2), w);
        QCOMPARE(frmTstOne::loads, 1);
        QCOMPARE(w->period, 2);
        QCOMPARE(w->applied, 2);
        // Showing the window again also brings it back from minimized.
        QVERIFY(!w->isMinimized());
        QCOMPARE(SingleInstance::instance<frmTstOne>(), w);
        // Another class keeps its own slot.
        QVERIFY(!SingleInstance::instance<frmTstOther>());
        w->close();
        // Closing deletes the window later, through the event loop, so the slot is polled until it
        // empties.
        QVERIFY(QTest::qWaitFor([] { return !SingleInstance::instance<frmTstOne>(); }));
    }

    void closedWindowIsLoadedAgain()
    {
        frmTstOne *w = frmTstOne::ShowMe(0);
        w->close();
        QVERIFY(QTest::qWaitFor([] { return !SingleInstance::instance<frmTstOne>(); }));
        frmTstOne *again = frmTstOne::ShowMe(0);
        QCOMPARE(frmTstOne::loads, 2);
        QCOMPARE(again->applied, 1);
        again->close();
        QVERIFY(QTest::qWaitFor([] { return !SingleInstance::instance<frmTstOne>(); }));
    }

    void aWindowThatFailsToLoadGivesNull()
    {
        // A loader returning null gives null and leaves the class's slot empty.
        QVERIFY(!SingleInstance::show<frmTstOther>([]() -> frmTstOther * { return nullptr; }));
        QVERIFY(!SingleInstance::instance<frmTstOther>());
    }
};

QEL_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
