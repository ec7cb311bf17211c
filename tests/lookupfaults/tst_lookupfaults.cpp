/*
 * Qt test that opens, one at a time, each window that looks records up by a key, and makes its
 * database reads fail one by one. Each scenario in the static list is a lambda that gets a
 * ModalDriver: it registers handlers for modal dialogs by object name, then makes the call that
 * opens the window, types keys through enter or quickEntry, and closes it. A baseline run with no
 * fault must show no message box and make at least one read. Then read 1, 2, 3 and so on is made
 * to fail, until a run no longer reaches the failing read. Each of these runs must leave nothing
 * escaped to ErrorTrap and no open transaction. Each run that reached the failing read must also
 * show a box whose first text starts with "Error 9999 ".
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ErrorTrap.h"
#include "PrintCapture.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmChongzhi.h"
#include "frmCloseHouse.h"
#include "frmExpenseDetail.h"
#include "frmExpenseDetailInfo.h"
#include "frmHouseChange.h"
#include "frmMember.h"
#include "frmOpenHouse.h"
#include "frmOutSale.h"
#include "frmWareIn.h"
#include "frmWareLoss.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;

namespace {

using Open = std::function<void(ModalDriver &)>;

// Types the key into the box and presses Enter there, as the desk does.
void enter(QWidget *w, const QString &name, const QString &text)
{
    auto *box = TestSupport::child<QLineEdit>(w, name);
    // Focus moves (and the look-ups on leaving a box) need an active window.
    if (!w->window()->isActiveWindow()) {
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
    }
    box->setFocus();
    box->setText(text);
    // Enter in the box is what starts the look-up.
    QTest::keyClick(box, Qt::Key_Return);
}

// Checks chkAdd, if it can be checked, before the text goes into txtInput.
void quickEntry(QWidget *w, const QString &text)
{
    auto *add = TestSupport::child<QPushButton>(w, "chkAdd");
    if (add->isCheckable())
        add->setChecked(true);
    enter(w, "txtInput", text);
}

// Each window that looks records up on a key: opened, the key typed, closed.
const QList<QPair<QString, Open>> &windows()
{
    // Built once and addressed by index from the data rows, so the order of the entries is the row
    // order.
    static const QList<QPair<QString, Open>> list{
        {"top-up, member typed",
         [](ModalDriver &d) {
             // The handler is registered before the call that opens the dialog, so it can act
             // while that dialog is shown.
             d.on("frmChongzhi", [](QDialog *w) { enter(w, "txtMemberCode", "C001"); });
             frmChongzhi().Add(QString());
         }},
        {"top-up, member chosen in the list", [](ModalDriver &) { frmChongzhi().Add("C001"); }},
        {"checkout member",
         [](ModalDriver &d) {
             d.on("frmCloseHouse", [](QDialog *w) {
                 enter(w, "txtCustomerCode", "C002");
                 enter(w, "txtpw", "888");
             });
             frmCloseHouse().Edit("E1");
         }},
        {"consumption entry",
         [](ModalDriver &d) {
             d.on("frmExpenseDetail", [](QDialog *w) { quickEntry(w, "pj 2"); });
             frmExpenseDetail::Add("E1");
         }},
        {"stock-in",
         [](ModalDriver &) {
             frmWareIn w;
             w.show();
             // This window is not modal, so it is shown here to take focus. It is destroyed when w
             // leaves scope.
             enter(&w, "txtMnemonics", "pj");
         }},
        {"loss",
         [](ModalDriver &) {
             // A QPointer becomes null if the window is destroyed during the look-up, so the
             // delete below runs only while the window still exists.
             QPointer<frmWareLoss> w = frmWareLoss::ShowMe();
             enter(w, "txtMnemonics", "kl");
             if (w)
                 delete w.data();
         }},
        {"counter sale",
         [](ModalDriver &) {
             QPointer<frmOutSale> w = frmOutSale::ShowMe();
             quickEntry(w, "gp 1");
             if (w)
                 delete w.data();
         }},
        {"room opening, saved",
         [](ModalDriver &d) {
             d.on("frmOpenHouse", [](QDialog *w) {
                 // Clicking OK saves, so the reads made by the save path are also counted and
                 // failed.
                 QTest::mouseClick(TestSupport::child<QPushButton>(w, "OKButton"), Qt::LeftButton);
             });
             frmOpenHouse::Add("R1");
         }},
        {"room change, saved",
         [](ModalDriver &d) {
             d.on("frmHouseChange", [](QDialog *w) {
                 enter(w, "txtNewHouseCode", "101");
                 QTest::mouseClick(TestSupport::child<QPushButton>(w, "OKButton"), Qt::LeftButton);
             });
             frmHouseChange().Edit("E1");
         }},
        {"line remark", [](ModalDriver &) { frmExpenseDetailInfo::ShowThis("D1"); }},
        {"member editor, card opened", [](ModalDriver &) { frmMember().Edit("C001"); }},
        {"member editor, level chosen",
         [](ModalDriver &d) {
             d.on("frmMember", [](QDialog *w) {
                 auto *level = TestSupport::child<QComboBox>(w, "cboSetup");
                 level->setCurrentIndex(1);
                 // setCurrentIndex does not emit activated, which Qt sends only on user choice, so
                 // the signal is emitted here to run the window's handler.
                 emit level->activated(1);
             });
             frmMember().Add();
         }},
    };
    return list;
}

} // namespace

// A read that fails inside a window's key look-up shows a box, and the
// window handles it itself: nothing escapes to the application's guard, no
// transaction is left open, the program goes on.
class TestLookupFaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    std::unique_ptr<TestSupport::PrintCapture> m_print;

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        m_print = std::make_unique<TestSupport::PrintCapture>();
        TestSupport::fillVenue();
        TestSupport::signIn(QStringLiteral("admin"));
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
        // List prices: the hour-slot discount has its own tests and boxes.
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE WareType SET isDoDiscount = 0"));
    }

    void cleanup()
    {
        // Disarms the fault, so a test that stops early leaves it off for the next test.
        DbAccess::failReadAt(0);
        m_print.reset();
        m_dir.reset();
    }

    void everyReadOfTheLookupFails_data()
    {
        QTest::addColumn<int>("index");
        // One row per scenario, named by its label and carrying its index.
        for (int i = 0; i < windows().size(); ++i)
            QTest::newRow(qPrintable(windows().at(i).first)) << i;
    }

    void everyReadOfTheLookupFails()
    {
        QFETCH(int, index);
        const Open open = windows().at(index).second;
        {
            // Without a fault the look-up runs through without a box.
            MessageRecorder boxes;
            ModalDriver driver;
            open(driver);
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
            QVERIFY(DbAccess::readCount() > 0);
        }
        int n = 1;
        for (;; ++n) {
            MessageRecorder boxes;
            ModalDriver driver;
            // Taken before the run, so a rise in the count means this run let an error escape.
            const int escaped = ErrorTrap::escapedCount();
            DbAccess::failReadAt(n);
            open(driver);
            // If the run made fewer than n reads, the fault never fired. For example, a scenario
            // with 3 reads is checked for n = 1 to 3, and at n = 4 it is not reached.
            const bool reached = DbAccess::readCount() >= n;
            // Disarmed as soon as the run ends, so nothing outside the window's own run meets the
            // failure.
            DbAccess::failReadAt(0);
            const QString at = QStringLiteral("read %1: ").arg(n) + boxes.texts().join(" | ");
            QVERIFY2(ErrorTrap::escapedCount() == escaped, qPrintable(at));
            QVERIFY2(!DbConnection::inTransaction(), qPrintable(at));
            // The escape and transaction checks above still hold for this last run, which did not
            // reach the fault.
            if (!reached)
                break;
            QVERIFY2(!boxes.shown.isEmpty(), qPrintable(at));
            QVERIFY2(boxes.texts().first().startsWith("Error 9999 "), qPrintable(at));
        }
        // n is 1 only when the first faulted run made no read at all.
        QVERIFY2(n > 1, "no read was made");
    }
};

QEL_TEST_MAIN(TestLookupFaults)
#include "tst_lookupfaults.moc"
