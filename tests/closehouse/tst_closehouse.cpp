/*
 * Drives the checkout dialog frmCloseHouse end to end under QtTest, acting as the cashier and then
 * reading back what the database holds. Each test gets a fresh program directory and fixture bills
 * from init. It opens the dialog through the private checkout helper, which registers a
 * ModalDriver callback and then calls Edit on bill E1 or DoPayAfter for settlement mode, so the
 * callback runs while the dialog is modal. The callback types, clicks and presses keys, or sets
 * boxes directly. MessageRecorder or RealBoxes collect every message box so tests can compare
 * exact texts, and TableSnapshot compares tables before and after to prove that a refused save
 * wrote nothing.
 */
#include "AppState.h"
#include "BillLines.h"
#include "Bills.h"
#include "CheckoutFixture.h"
#include "Clock.h"
#include "CloseHouseMember.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "FormControl.h"
#include "ListView.h"
#include "MainCommands.h"
#include "MemberCards.h"
#include "Money.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "RealBoxes.h"
#include "Rights.h"
#include "RoomBoardList.h"
#include "RoomStates.h"
#include "RowBuilders.h"
#include "SeparatedFigures.h"
#include "SettingsStore.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmCloseHouse.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

using DbAccess::ExecuteSQL;
using DbAccess::insertRow;
using DbAccess::query;
using DbAccess::queryValue;

namespace {

using TestSupport::child;
using TestSupport::clickEnabled;

// Parses money text, so that stored column text and expected figures are compared as Money values
// rather than as strings whose formatting may differ, for example "26" against "26.00".
Money m(const QString &text)
{
    return Money::fromText(text);
}

// Looks up a line edit of the dialog by its object name, the only way the tests address the form's
// boxes besides the public members.
QLineEdit *box(QDialog *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// The column name is pasted into the SQL text while the bill number is bound, so callers may pass
// an expression such as COALESCE(chongzhipay, '-') as well as a plain column, as
// cardPartGoesWithTheCodeBox does.
QString billValue(const QString &bill, const QString &column)
{
    return queryValue("SELECT " + column + " FROM Expense WHERE ExpenseID = ?", {bill});
}

// Same as billValue but on the Member table, keyed by MemberCode; the column is again spliced into
// the SQL.
QString memberValue(const QString &code, const QString &column)
{
    return queryValue("SELECT " + column + " FROM Member WHERE MemberCode = ?", {code});
}

using Drive = std::function<void(frmCloseHouse *)>;

// The window as the cashier has it: shown and active.
void activate(frmCloseHouse *w)
{
    // Asks for activation and then waits for it; without an active window the key and mouse events
    // sent by QTest would not reach the focus widget the tests expect.
    w->activateWindow();
    // QVERIFY inside a helper records the failure and returns from the helper only, so the calling
    // test goes on after a failed activation.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Lets a box that was just closed hand the activation back.
void settle()
{
    // A fixed 100 ms wait runs the event loop, so the focus changes queued when a modal box closes
    // are handled before the test reads the focus or types again.
    QTest::qWait(100);
}

QWidget *focused()
{
    // The application-wide focus widget, not the dialog's, because keys typed with type() go to
    // whatever really holds the focus.
    return QApplication::focusWidget();
}

QString selectedInFocus()
{
    // Anything that is not a QLineEdit, including no focus at all, gives the marker text below, so
    // a comparison fails with a readable value instead of dereferencing null.
    auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return e ? e->selectedText() : QStringLiteral("<no box>");
}

// Keys typed by the cashier land in whatever holds the focus.
void type(const QString &text)
{
    // Fails with a message when nothing holds the focus, since keyClicks needs a target widget.
    QVERIFY2(QApplication::focusWidget(), "nothing holds the focus");
    // Sends the text key by key, so every intermediate text such as "80." passes through the box's
    // change handling.
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// The window active for the cashier's keys, on E1 or on the bill on account.
void shownForTyping(frmCloseHouse *w, bool settlement)
{
    // Activation comes first so that later clicks and typed keys reach the dialog.
    activate(w);
    // In settlement mode no bill is loaded until one is chosen: findPayAfter fills the list of
    // bills on account and selecting row 0 loads the first one, bill P in the fixture.
    if (settlement) {
        w->findPayAfter();
        w->lvwPayAfter->selectRow(0);
    }
    // Printing is switched off so that a save does not wait on a print job.
    w->chkPrint->setChecked(false);
}

void mouseClick(QWidget *w)
{
    // Left click at the widget's centre with no modifier keys, as the cashier would click.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The cashier clicks into the box and types over what it holds.
void typeOver(QLineEdit *box, const QString &text)
{
    // The click gives the box the focus, and selectAll then makes the typed keys replace its whole
    // text instead of appending to it.
    mouseClick(box);
    box->selectAll();
    type(text);
}

// The same through a Chinese input method in full-width mode: its
// characters arrive as committed text.
void typeOverCommitted(QLineEdit *box, const QString &text)
{
    // Same steps as typeOver, but the text arrives as one committed input-method string rather
    // than as separate key presses.
    mouseClick(box);
    box->selectAll();
    TestSupport::typeCommitted(box, text);
}

// Fixed opening of the refusal shown when another station changed the bill while this window held
// it; changedText completes it.
const QString ChangedLead = QStringLiteral("这个帐单在本窗口打开后已被其他站点改动（");

// Builds the whole expected refusal; for example what "消费明细" and due "应收金额由100.00元变为124.00元。" give
// the text billChangedElsewhereIsNotClosed expects for two more beers.
QString changedText(const QString &what, const QString &due)
{
    return ChangedLead + what + QStringLiteral("），本次没有结帐！\n窗口已按改动后的帐单重新计费：") + due
        + QStringLiteral("请核对后重新结帐。");
}

// Expected refusal for a close time before the opening, including the last sentence addressed to
// operators who may change the close time; billOnAccountOpenedLaterThanNow expects the text
// without that sentence and spells it out itself.
QString closeBeforeOpenText(const QString &close, const QString &open)
{
    return QStringLiteral("结帐时间 ") + close + QStringLiteral(" 早于这个帐单的开台时间 ") + open
        + QStringLiteral("，不能结帐！\n可能是开台或结帐的站点电脑时钟不准，请先核对各站点的时钟。\n"
                         "有权修改结帐时间的操作员可把结帐时间改到开台时间或之后，再点“重新计费”。");
}

// The cashier's command for a settlement kind: its button clicked with the
// mouse (the question answered yes) or F4 typed.
void closeAs(frmCloseHouse *w, Bills::Settlement kind)
{
    // Paid goes through F4 on the window; Free and OnAccount click their buttons, whose yes/no
    // question the recorder answers.
    if (kind == Bills::Paid)
        QTest::keyClick(w, Qt::Key_F4);
    else
        mouseClick(kind == Bills::Free ? w->cmdFreeMoney : w->cmdPayAfter);
}

// Expected confirmation text for Free or OnAccount; any kind other than Free maps to the
// on-account question, so callers pass only those two.
QString questionOf(Bills::Settlement kind)
{
    return kind == Bills::Free ? QStringLiteral("您确认要进行免单处理吗？")
                               : QStringLiteral("您确认要进行挂帐处理吗？");
}

} // namespace

// QtTest runs each private slot below as one test, calling init before it and cleanup after it;
// _data slots feed their rows to the slot of the same name.
class tst_CloseHouse : public QObject
{
    Q_OBJECT
private:
    // Program directory of the running test; init replaces it and cleanup releases it, so no
    // database state carries over from one test to the next.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

    // Runs a checkout of E1 (or a settlement) driven by `drive`; answers its result.
    bool checkout(const Drive &drive, bool settlement = false)
    {
        // The driver must exist before the dialog runs its modal loop; it calls the callback when
        // a dialog with the object name frmCloseHouse is shown.
        TestSupport::ModalDriver driver;
        // The callback receives the dialog as a QDialog; the cast holds because the driver is
        // registered for this dialog's object name only.
        driver.on("frmCloseHouse", [&](QDialog *d) { drive(static_cast<frmCloseHouse *>(d)); });
        // The dialog lives on the stack and is destroyed after the modal loop returns, so values
        // read from it in the callback have to be copied out.
        frmCloseHouse w;
        // Edit loads open bill E1 in checkout mode; DoPayAfter starts settlement mode with no bill
        // chosen. Either returns true only when a save went through, which is what the tests
        // compare.
        return settlement ? w.DoPayAfter() : w.Edit("E1");
    }

private slots:
    void init();
    void cleanup();
    void loadShowsTheBill();
    void paidWithCashCouponAndCard();
    void freeCheckout();
    void onAccount_data();
    void onAccount();
    void payAfterRefusedWithPayments();
    void checkFailures_data();
    void checkFailures();
    void closeTime_data();
    void closeTime();
    void allowanceIsAWarningOnly();
    void memberLookups_data();
    void memberLookups();
    void passwordStepProposesTheCardPart();
    void billClosedElsewhereClosesTheWindow();
    void roomChargeThatCannotBeComputedBlocks();
    void settlingABillOnAccount();
    void onAccountTotalFollowsTheAmountColumn_data();
    void onAccountTotalFollowsTheAmountColumn();
    void cancelWritesNothing();
    void printFailureIsToldAfterTheCommit();
    void fromTheBoard_data();
    void fromTheBoard();
    void focusAfterTheShortPaymentBox_data();
    void focusAfterTheShortPaymentBox();
    void focusAfterTheAllowanceWarning();
    void focusAfterAWrongPasswordAtTheSave();
    void lookupOnlyWhenTheCodeChanged();
    void codeTypedAgainReadsTheCardAgain();
    void enterOnTheFocusedButton();
    void giftLineCountsAtItsCost();
    void couponAboveTheAmountToSettle();
    void typingKeepsTheTypedText();
    void settleOutOfRange_data();
    void settleOutOfRange();
    void amountDuePastTheRange_data();
    void amountDuePastTheRange();
    void openBillPastTheRangeSaysSoOnce();
    void billAtTheRangeCloses_data();
    void billAtTheRangeCloses();
    void damagedCardFigureRefusesThePaidSave();
    void damagedBillFigureRefusesTheSave_data();
    void damagedBillFigureRefusesTheSave();
    void damagedLevelFigureRefusesThePaidSave_data();
    void damagedLevelFigureRefusesThePaidSave();
    void typedSettleToTheFen_data();
    void typedSettleToTheFen();
    void fullWidthAmounts_data();
    void fullWidthAmounts();
    void separatedFigures_data();
    void separatedFigures();
    void settleBelowZeroRefused_data();
    void settleBelowZeroRefused();
    void settlementRights_data();
    void settlementRights();
    void calculatorMissing_data();
    void calculatorMissing();
    void cardPartGoesWithTheCodeBox_data();
    void cardPartGoesWithTheCodeBox();
    void tabOrder_data();
    void tabOrder();
    void billChangedElsewhereIsNotClosed_data();
    void billChangedElsewhereIsNotClosed();
    void billOnAccountChangedElsewhere_data();
    void billOnAccountChangedElsewhere();
    void roomChargeStoredToTheFen_data();
    void roomChargeStoredToTheFen();
    void closeTimeBeforeTheOpening_data();
    void closeTimeBeforeTheOpening();
    void closeTimeMovedBeforeTheOpening_data();
    void closeTimeMovedBeforeTheOpening();
    void billOnAccountOpenedLaterThanNow();
    void closeTimeChangedSinceCharged_data();
    void closeTimeChangedSinceCharged();
    void memberPriceChangedElsewhere_data();
    void memberPriceChangedElsewhere();
};

// Fresh directory first, since fillCheckout writes into its database.
void tst_CloseHouse::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    // Bill E1 opened an hour ago: due 100, of it 30 in goods members pay in full.
    TestSupport::fillCheckout(QDateTime::currentDateTime().addSecs(-3600));
    // Clears the stored setup values before changing only the lock time, so every test starts from
    // the same settings.
    SystemInfo::setSetupValue({});
    // A lock time of 10 minutes makes a paid checkout leave the room locked, as
    // paidWithCashCouponAndCard checks; freeCheckout and fromTheBoard set their own values.
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 10; });
    // Logs in the current operator: the name set here is what a save stores as CloseOperator.
    AppState::ThisOperatorID = "ph158";
    AppState::ThisOperatorName = "收银甲";
    // The operator may give up to 50 off the amount due without the allowance warning;
    // allowanceIsAWarningOnly lowers it to 5 so that 10 off exceeds it.
    AppState::ThisOperatorDiscount = 50;
    // How many minutes the operator may move the close time earlier: closeTime accepts 15 minutes
    // back and refuses 16, and the Clock-based tests change this value.
    AppState::ThisOperatorCloseTimeSet = 15;
}

void tst_CloseHouse::cleanup()
{
    // Tests that pin the time with Clock::set rely on this reset, so a pinned clock never reaches
    // the next test.
    Clock::reset();
    // Releasing the directory last drops this test's database after the clock is restored.
    m_dir.reset();
}

// Load in checkout mode: room charge 46 and goods 54 make the amount due 100, the 结算 box starts at
// 100, and txtDiscount shows 结算 in tenths of the due, 100 / 100 x 10 = 10.00.
void tst_CloseHouse::loadShowsTheBill()
{
    TestSupport::MessageRecorder rec;
    checkout([&](frmCloseHouse *w) {
        QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("100"));
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("100"));
        QCOMPARE(box(w, "txtDiscount")->text(), QStringLiteral("10.00"));
        QCOMPARE(box(w, "txtNoMoney")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("0"));
        // txtTemp is cash less 结算: 0 - 100 = -100.00 before anything is paid.
        QCOMPARE(box(w, "txtTemp")->text(), QStringLiteral("-100.00"));
        QCOMPARE(child<QLabel>(w, "lblHouseMoney")->text(), QStringLiteral("46.00"));
        QCOMPARE(child<QLabel>(w, "lblExpenseMoney")->text(), QStringLiteral("54.00"));
        QCOMPARE(child<QLabel>(w, "lblHouse")->text(), QStringLiteral("101"));
        QCOMPARE(child<QLabel>(w, "lblMarkerCode")->text(), QStringLiteral("A-7"));
        QCOMPARE(child<QLabel>(w, "lblPayLevelName")->text(), QStringLiteral("买断"));
        QCOMPARE(w->lvwDetail->itemCount(), 2);
        // Checkout mode: no tab of bills on account, 重新计费 and 挂帐 offered.
        QCOMPARE(w->ctbThis->count(), 1);
        QVERIFY(!w->cmdcal->isHidden());
        QVERIFY(!w->cmdPayAfter->isHidden());
        // A new amount to settle recomputes the discount and clears the payments.
        box(w, "txtFactPay")->setText("50");
        box(w, "txtOughtMoney")->setText("80");
        // 结算 80 of due 100 gives 20 off and 80 / 100 x 10 = 8.00 tenths.
        QCOMPARE(box(w, "txtNoMoney")->text(), QStringLiteral("20"));
        QCOMPARE(box(w, "txtDiscount")->text(), QStringLiteral("8.00"));
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("0"));
        box(w, "txtFactPay")->setText("100");
        // Cash 100 against 结算 80: 20.00 of change, shown in blue; at 70 the shortfall of 10 turns
        // the text red.
        QCOMPARE(box(w, "txtTemp")->text(), QStringLiteral("20.00"));
        QCOMPARE(box(w, "txtTemp")->palette().color(QPalette::Text), QColor(Qt::blue));
        box(w, "txtFactPay")->setText("70");
        QCOMPARE(box(w, "txtTemp")->palette().color(QPalette::Text), QColor(Qt::red));
    });
    // Loading and editing showed no box at all.
    QVERIFY(rec.texts().isEmpty());
}

// Member M1 (0.8 off, fruit plate at full price) pays 30 by card, 6 by coupon and 60 in cash: 96
// against 86, change 10.
void tst_CloseHouse::paidWithCashCouponAndCard()
{
    TestSupport::MessageRecorder rec;
    const bool saved = checkout([&](frmCloseHouse *w) {
        box(w, "txtCustomerCode")->setText("M1");
        // LoadMember is called directly because setText does not pass through the lookup that
        // leaving the code box runs.
        w->LoadMember();
        // 0.8 x (100 - 30) + 30 = 86, the fruit plate at full price.
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("86"));
        QCOMPARE(child<QLabel>(w, "lblMemberDiscount")->text(), QStringLiteral("0.80"));
        box(w, "txtpw")->setText("123");
        // The right password proposes the card part: the whole 86, as the balance of 100 covers
        // it.
        w->passwordEntered();
        QCOMPARE(box(w, "txtChongzhiD")->text(), QStringLiteral("86"));
        box(w, "txtChongzhiD")->setText("30");
        box(w, "txtFreePay")->setText("6");
        box(w, "txtFactPay")->setText("60");
        QCOMPARE(box(w, "txtTemp")->text(), QStringLiteral("10.00"));
        w->chkPrint->setChecked(false);
        // F4 is the paid save; it works from anywhere in the window.
        QTest::keyClick(w, Qt::Key_F4);
    });
    // On failure the recorded boxes are joined into the failure message so the refusal text shows
    // in the log.
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(billValue("E1", "State"), QStringLiteral("0"));
    QCOMPARE(billValue("E1", "VoucherState"), QStringLiteral("0"));
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("86"));
    // Cash stored less its change: 60 - 10 = 50.
    QCOMPARE(billValue("E1", "CashPay"), QStringLiteral("50"));
    QCOMPARE(billValue("E1", "freepay"), QStringLiteral("6"));
    QCOMPARE(billValue("E1", "chongzhipay"), QStringLiteral("30"));
    QCOMPARE(billValue("E1", "chongzhiIDCare"), QStringLiteral("M1"));
    // NoMoney is the amount taken off: 100 - 86 = 14.
    QCOMPARE(billValue("E1", "NoMoney"), QStringLiteral("14"));
    QCOMPARE(billValue("E1", "theMoney"), QStringLiteral("46"));
    // 86 - goods cost (9 + 10) - coupon 6
    QCOMPARE(billValue("E1", "Income"), QStringLiteral("61"));
    QCOMPARE(billValue("E1", "CloseOperator"), QStringLiteral("收银甲"));
    // The card part is taken off the balance: 100 - 30 = 70; sumValue adds the 86 settled.
    QCOMPARE(memberValue("M1", "chongzhi"), QStringLiteral("70"));
    QCOMPARE(memberValue("M1", "MemberValue"), QStringLiteral("9"));
    QCOMPARE(memberValue("M1", "sumValue"), QStringLiteral("86"));
    const RoomStates::Room room = RoomStates::read("R1");
    // With the lock time of 10 minutes from init the room is left locked, holds no bill, and has a
    // lock end stored.
    QCOMPARE(room.state.toInt(), 4);
    QCOMPARE(room.expenseID, QString());
    QVERIFY(!room.lockUntil.isEmpty());
}

void tst_CloseHouse::freeCheckout()
{
    TestSupport::MessageRecorder rec;
    // No lock time here, so the room has to go straight back to free.
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 0; });
    const bool saved = checkout([&](frmCloseHouse *w) {
        box(w, "txtFactPay")->setText("100");
        w->chkPrint->setChecked(false);
        // clickEnabled presses the button only when it is enabled; the question is answered by the
        // recorder.
        clickEnabled(w, "cmdFreeMoney");
    });
    QVERIFY(saved);
    // The first box is the confirmation, with No as its default button so that Enter alone does
    // not give the bill away.
    QCOMPARE(rec.shown.first().text, QStringLiteral("您确认要进行免单处理吗？"));
    QCOMPARE(rec.shown.first().defaultButton, QMessageBox::No);
    QCOMPARE(billValue("E1", "VoucherState"), QStringLiteral("1"));
    // A free bill stores no payment even though 100 was typed in cash.
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("0"));
    QCOMPARE(billValue("E1", "CashPay"), QStringLiteral("0"));
    QCOMPARE(billValue("E1", "freepay"), QStringLiteral("0"));
    // Profit of a free bill is 0 less the goods cost of 19.
    QCOMPARE(billValue("E1", "Income"), QStringLiteral("-19"));
    // The amount due stays on the bill even though nothing is paid.
    QCOMPARE(billValue("E1", "oughtMoney"), QStringLiteral("100"));
    // LockTime 0 leaves no lock: the room is free with no lock end.
    QCOMPARE(RoomStates::read("R1").state.toInt(), 0);
    QCOMPARE(RoomStates::read("R1").lockUntil, QString());
}

void tst_CloseHouse::onAccount_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("with a signer") << "赵六" << true;
    // A signer of spaces only counts as none.
    QTest::newRow("without a signer") << "  " << false;
}

void tst_CloseHouse::onAccount()
{
    QFETCH(QString, signer);
    QFETCH(bool, saved);
    TestSupport::MessageRecorder rec;
    QString focused;
    const bool result = checkout([&](frmCloseHouse *w) {
        box(w, "txtjzr")->setText(signer);
        w->chkPrint->setChecked(false);
        clickEnabled(w, "cmdPayAfter");
        // Read inside the callback because the dialog is gone once checkout returns.
        focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
    });
    QCOMPARE(result, saved);
    QCOMPARE(rec.shown.first().text, QStringLiteral("您确认要进行挂帐处理吗？"));
    // On account: VoucherState 2, nothing paid, profit 100 less goods cost 19 = 81.
    if (saved) {
        QCOMPARE(billValue("E1", "VoucherState"), QStringLiteral("2"));
        QCOMPARE(billValue("E1", "jzr"), QStringLiteral("赵六"));
        QCOMPARE(billValue("E1", "Income"), QStringLiteral("81"));
        QCOMPARE(billValue("E1", "factpay"), QStringLiteral("0"));
    } else {
        // The question comes first and the refusal last; the refusal is a critical box, the focus
        // goes to the signer box, and the bill stays open.
        QCOMPARE(rec.shown.last().text, QStringLiteral("挂帐时需输入结帐人！"));
        QCOMPARE(rec.shown.last().icon, QMessageBox::Critical);
        QCOMPARE(focused, QStringLiteral("txtjzr"));
        QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
    }
}

// An on-account save with a payment typed is refused before its question is asked: the only box
// shown is the refusal.
void tst_CloseHouse::payAfterRefusedWithPayments()
{
    TestSupport::MessageRecorder rec;
    checkout([&](frmCloseHouse *w) {
        box(w, "txtjzr")->setText("赵六");
        box(w, "txtFactPay")->setText("5");
        clickEnabled(w, "cmdPayAfter");
    });
    QCOMPARE(rec.texts(), QStringList{"挂账时不能输入支付金额，请检查您是否输入了储卡、赠券或现金金额！"});
    QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
}

// Each row fills the four payment boxes of a checkout for M1 and names the one message expected
// and the box that gets the focus after it.
void tst_CloseHouse::checkFailures_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Text that does not read as a number is refused like an empty or negative amount.
    QTest::newRow("cash not a number") << "abc"
                                       << "0"
                                       << "0"
                                       << "123"
                                       << "您输入的顾客支付金额有误，请重新输入！"
                                       << "txtFactPay";
    QTest::newRow("cash empty") << ""
                                << "0"
                                << "0"
                                << "123"
                                << "您输入的顾客支付金额有误，请重新输入！"
                                << "txtFactPay";
    QTest::newRow("negative cash") << "-5"
                                   << "0"
                                   << "0"
                                   << "123"
                                   << "您输入的顾客支付金额有误，请重新输入！"
                                   << "txtFactPay";
    // Past what an amount box takes: these read as 0 before; the range
    // message says what the box takes.
    QTest::newRow("cash 20 digits") << "99999999999999999999"
                                    << "0"
                                    << "0"
                                    << "123"
                                    << "金额超出范围，最大为99999999.99！"
                                    << "txtFactPay";
    // Exponent notation is read as a number, and 1e15 is past the largest amount a box takes.
    QTest::newRow("cash 1e15") << "1e15"
                               << "0"
                               << "0"
                               << "123"
                               << "金额超出范围，最大为99999999.99！"
                               << "txtFactPay";
    QTest::newRow("coupon 12345e13") << "100"
                                     << "12345e13"
                                     << "0"
                                     << "123"
                                     << "金额超出范围，最大为99999999.99！"
                                     << "txtFreePay";
    // 1e400 is past what a double holds and is refused with the same range message.
    QTest::newRow("card 1e400") << "100"
                                << "0"
                                << "1e400"
                                << "123"
                                << "金额超出范围，最大为99999999.99！"
                                << "txtChongzhiD";
    QTest::newRow("negative coupon") << "100"
                                     << "-5"
                                     << "0"
                                     << "123"
                                     << "您输入的赠券金额有误，请重新输入！"
                                     << "txtFreePay";
    QTest::newRow("wrong password") << "100"
                                    << "0"
                                    << "0"
                                    << "12"
                                    << "您输入的会员密码不对，请重新输入！"
                                    << "txtpw";
    QTest::newRow("card not a number") << "100"
                                       << "0"
                                       << "x"
                                       << "123"
                                       << "您输入的储值卡消费金额金额有误，请重新输入！"
                                       << "txtChongzhiD";
    QTest::newRow("negative card") << "100"
                                   << "0"
                                   << "-10"
                                   << "123"
                                   << "您输入的储值卡消费金额金额有误，请重新输入！"
                                   << "txtChongzhiD";
    // M1 holds 100 on the card, so 100.01 is one fen more than the balance; cash 0 keeps the
    // shortfall check from coming first.
    QTest::newRow("card above balance") << "0"
                                        << "0"
                                        << "100.01"
                                        << "123"
                                        << "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！"
                                        << "txtChongzhiD";
    // 结算 is 86: the card may not pay more than that, whatever the balance.
    QTest::newRow("card above the amount to settle") << "0"
                                                     << "0"
                                                     << "90"
                                                     << "123"
                                                     << "储卡支付金额不能大于结算金额，请重新输入！"
                                                     << "txtChongzhiD";
    // Cash 50 + coupon 5 + card 30 = 85, one short of 86.
    QTest::newRow("payments short") << "50"
                                    << "5"
                                    << "30"
                                    << "123"
                                    << "实收金额加储卡支付金额不能小于结算金额，请检查输入是否正确！"
                                    << "txtFactPay";
}

// Runs one checkFailures_data row: a member checkout whose save must fail with the given message
// and focus.
void tst_CloseHouse::checkFailures()
{
    QFETCH(QString, cash);
    QFETCH(QString, coupon);
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestSupport::MessageRecorder rec;
    QString focused;
    // Tables as they stand before the dialog opens; the equality at the end proves the refused
    // save changed none of them.
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        box(w, "txtCustomerCode")->setText("M1");
        w->LoadMember();
        box(w, "txtpw")->setText(password);
        box(w, "txtChongzhiD")->setText(card);
        box(w, "txtFreePay")->setText(coupon);
        box(w, "txtFactPay")->setText(cash);
        // clickEnabled presses OK only when it is enabled.
        clickEnabled(w, "OKButton");
        focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
    });
    QVERIFY(!saved);
    // Exactly one box, so no second check fired after the first refusal.
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(focused, focus);
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// Minutes the close time is moved earlier; a negative value moves it later, which needs no
// allowance.
void tst_CloseHouse::closeTime_data()
{
    QTest::addColumn<int>("minutesEarlier");
    QTest::addColumn<bool>("saved");
    QTest::newRow("inside the allowance") << 15 << true;
    QTest::newRow("one minute beyond") << 16 << false;
    QTest::newRow("later") << -120 << true;
}

void tst_CloseHouse::closeTime()
{
    QFETCH(int, minutesEarlier);
    QFETCH(bool, saved);
    TestSupport::MessageRecorder rec;
    QDateTime chosen;
    bool okAfterChange = true;
    bool okAfterCheck = true;
    const bool result = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        // The close time can be edited by this operator, whose allowance init set to 15 minutes.
        QVERIFY(w->dtpCloseTime->isEnabled());
        // The close time shown when the dialog opened, moved by the row's minutes.
        chosen = w->dtpCloseTime->dateTime().addSecs(-60 * minutesEarlier);
        w->dtpCloseTime->setDateTime(chosen);
        // Changing the close time disables OK until the charge is worked out again.
        okAfterChange = w->OKButton->isEnabled();
        // F4 does nothing until the charge is computed again.
        QTest::keyClick(w, Qt::Key_F4);
        // 重新计费 works the charge out at the new time; the refusal for a time beyond the allowance
        // comes either here or at OK, and the test only checks the texts at the end.
        clickEnabled(w, "cmdcal");
        // 200 in cash covers any charge worked out at the moved time.
        box(w, "txtFactPay")->setText("200");
        clickEnabled(w, "OKButton");
        // Checked after the refused save: OK stays disabled.
        okAfterCheck = w->OKButton->isEnabled();
    });
    QVERIFY(!okAfterChange);
    QCOMPARE(result, saved);
    if (saved) {
        // The save stores the chosen time to the minute, with seconds written as 00.
        QCOMPARE(billValue("E1", "CloseTime"), chosen.toString("yyyy-MM-dd HH:mm:00"));
    } else {
        // The message says the time is put back; the bill stays open.
        QCOMPARE(rec.texts(), QStringList{"对不起，您输入的结账时间超出您的权力，系统将自动修改结账时间为原时间！"});
        QVERIFY(!okAfterCheck);
        QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
    }
}

void tst_CloseHouse::allowanceIsAWarningOnly()
{
    TestSupport::MessageRecorder rec;
    // 5 is less than the 10 off that 结算 90 gives, so leaving the 结算 box warns.
    AppState::ThisOperatorDiscount = 5;
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        box(w, "txtOughtMoney")->setText("90");
        // The 结算 box must hold the focus for the focus-out sent below to be the check that leaving
        // it runs.
        box(w, "txtOughtMoney")->setFocus();
        box(w, "txtFactPay")->setFocus(Qt::TabFocusReason);
        // Leaving the box with focus events is not certain offscreen: run the check as leaving does.
        QCoreApplication::sendEvent(box(w, "txtOughtMoney"), new QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason));
        box(w, "txtFactPay")->setText("90");
        clickEnabled(w, "OKButton");
    });
    QVERIFY(rec.texts().contains("对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"));
    QVERIFY(saved);
    // Only a warning: the save goes through with 结算 90 stored.
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("90"));
}

// Lookups by code, each with the message expected (empty for none), 结算 after the lookup and the
// factor label.
void tst_CloseHouse::memberLookups_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("factor");
    QTest::newRow("gold member") << "M1"
                                 << ""
                                 << "86"
                                 << "0.80";
    // The code is matched whatever its case.
    QTest::newRow("code in other case") << "m1"
                                        << ""
                                        << "86"
                                        << "0.80";
    // M3 has no member level and is charged 100 with the factor 1.00.
    QTest::newRow("missing level pays in full") << "M3"
                                                << ""
                                                << "100"
                                                << "1.00";
    // 0.9175 x 70 + 30 = 94.225: settled to the fen as the bill prints it.
    QTest::newRow("fraction of a fen") << "M4"
                                       << ""
                                       << "94.23"
                                       << "0.92";
    // A stopped card or an unknown code is refused: 结算 stays 100 and the factor label is left
    // empty.
    QTest::newRow("stopped card") << "M2"
                                  << "您不能使用此会员的服务，因为此会员的状态为停用！"
                                  << "100"
                                  << "";
    QTest::newRow("unknown code") << "M9"
                                  << "没找到这个会员！请检查您输入的编号是否正确！"
                                  << "100"
                                  << "";
}

void tst_CloseHouse::memberLookups()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, settle);
    QFETCH(QString, factor);
    TestSupport::MessageRecorder rec;
    const bool saved = checkout([&](frmCloseHouse *w) {
        // Cash typed before the lookup, to show the lookup clears it.
        box(w, "txtFactPay")->setText("30");
        box(w, "txtCustomerCode")->setText(code);
        w->LoadMember();
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "txtOughtMoney")->text(), settle);
        QCOMPARE(child<QLabel>(w, "lblMemberDiscount")->text(), factor);
        // After a refused lookup the focus stays in the code box so the cashier can retype.
        if (!message.isEmpty())
            QCOMPARE(w->focusWidget(), box(w, "txtCustomerCode"));
        w->chkPrint->setChecked(false);
        // Only M1 has a password ("123"); the other codes go through with an empty one.
        box(w, "txtpw")->setText(code.toUpper() == "M1" ? "123" : "");
        box(w, "txtFactPay")->setText("100");
        clickEnabled(w, "OKButton");
    });
    QCOMPARE(rec.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(saved);
    // What was shown is what is stored.
    QCOMPARE(m(billValue("E1", "factpay")), m(settle));
    QCOMPARE(m(billValue("E1", "NoMoney")), m("100") - m(settle));
    QCOMPARE(m(billValue("E1", "CashPay")), m(settle));
    // A refused member is recorded by its code but booked nothing.
    QCOMPARE(billValue("E1", "CustomerCode"), code);
    // M2, the stopped card, gets nothing booked to its total whichever row ran.
    QCOMPARE(memberValue("M2", "sumValue"), QStringLiteral("0"));
    if (code.toUpper() == "M3")
        QCOMPARE(memberValue("M3", "sumValue"), QStringLiteral("100"));
    if (code == "M4")
        QCOMPARE(m(memberValue("M4", "sumValue")), m("94.23"));
}

void tst_CloseHouse::passwordStepProposesTheCardPart()
{
    TestSupport::MessageRecorder rec;
    checkout([&](frmCloseHouse *w) {
        box(w, "txtCustomerCode")->setText("M1");
        w->LoadMember();
        // 结算 raised to 170, above the card's 100, to show the proposal is capped by the balance.
        box(w, "txtOughtMoney")->setText("170");
        box(w, "txtpw")->setText("123");
        // Return in the password box runs the same step as passwordEntered.
        QTest::keyClick(box(w, "txtpw"), Qt::Key_Return);
        // min(balance 100, 结算 170) = 100 proposed as the card part.
        QCOMPARE(box(w, "txtChongzhiD")->text(), QStringLiteral("100"));
        box(w, "txtOughtMoney")->setText("60");
        w->passwordEntered();
        // With 结算 60 below the balance the whole 60 is proposed.
        QCOMPARE(box(w, "txtChongzhiD")->text(), QStringLiteral("60"));
        box(w, "txtpw")->setText("999");
        w->passwordEntered();
        // A wrong password sends the cashier back to the code box.
        QCOMPARE(w->focusWidget(), box(w, "txtCustomerCode"));
    });
    // One box only, naming code or password, since the step cannot tell which one was wrong.
    QCOMPARE(rec.texts(), QStringList{"您输入的会员编号或密码不对，请重新输入！"});
}

void tst_CloseHouse::billClosedElsewhereClosesTheWindow()
{
    TestSupport::MessageRecorder rec;
    bool stillOpen = true;
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        box(w, "txtFactPay")->setText("100");
        // Another station settles E1 while the window shows it.
        ExecuteSQL("UPDATE Expense SET State = 0, VoucherState = 0, factpay = 1 WHERE ExpenseID = 'E1'");
        clickEnabled(w, "OKButton");
        // The refusal closes the window itself.
        stillOpen = w->isVisible();
    });
    QVERIFY(!saved);
    QVERIFY(!stillOpen);
    QCOMPARE(rec.texts(), QStringList{"此消费单已被其他用户结帐或删除，请关闭本窗口，刷新主窗口中的数据后再试！"});
    // The other station's factpay of 1 is not written over, and the room keeps state 1.
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("1"));
    QCOMPARE(RoomStates::read("R1").state.toInt(), 1);
}

void tst_CloseHouse::roomChargeThatCannotBeComputedBlocks()
{
    // With this buy-out price the room charge of E1 is not worked out.
    ExecuteSQL("UPDATE PayLevel SET MinMoneyA1 = 99999 WHERE PayLevelID = 'P1'");
    TestSupport::MessageRecorder rec;
    checkout([&](frmCloseHouse *w) {
        // Both amounts stay empty rather than showing goods alone, and every save button is
        // disabled, so F4 does nothing either.
        QCOMPARE(box(w, "txtExpenseMoney")->text(), QString());
        QCOMPARE(box(w, "txtOughtMoney")->text(), QString());
        QVERIFY(!w->OKButton->isEnabled());
        QVERIFY(!w->cmdFreeMoney->isEnabled());
        QVERIFY(!w->cmdPayAfter->isEnabled());
        QTest::keyClick(w, Qt::Key_F4);
    });
    // One box only, naming the room charge, shown while the window opened.
    QCOMPARE(rec.shown.size(), 1);
    QVERIFY(rec.shown.first().text.contains("包厢费"));
    QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
}

void tst_CloseHouse::settlingABillOnAccount()
{
    // The plan changed since: the stored room charge stands, and no plan is asked for.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'GONE' WHERE ExpenseID = 'P'");
    TestSupport::MessageRecorder rec;
    QString sum;
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            // Settlement mode opens on the page of bills on account; 重新计费 and 挂帐 are hidden and OK
            // waits for a chosen bill.
            QCOMPARE(w->ctbThis->currentWidget(), static_cast<QWidget *>(w->fraPayAfter));
            QVERIFY(w->cmdcal->isHidden());
            QVERIFY(w->cmdPayAfter->isHidden());
            QVERIFY(!w->OKButton->isEnabled());
            QTest::keyClick(w, Qt::Key_F4); // nothing chosen: nothing happens
            // A signer filter that matches no bill on account gives an empty list and a total of
            // 0.00.
            w->txtjzrInfo->setText("赵");
            w->findPayAfter();
            QCOMPARE(w->lvwPayAfter->itemCount(), 0);
            QCOMPARE(w->lblSumGZ->text(), QStringLiteral("0.00"));
            // An empty filter lists every bill on account: P alone in the fixture, total 90.00.
            w->txtjzrInfo->setText("");
            w->findPayAfter();
            QCOMPARE(w->lvwPayAfter->itemCount(), 1);
            sum = w->lblSumGZ->text();
            w->lvwPayAfter->selectRow(0);
            // Choosing the row loads P: stored room charge 80, goods 10, due 90, and its signer in
            // the signer box.
            QCOMPARE(w->billKey(), QStringLiteral("P"));
            QCOMPARE(child<QLabel>(w, "lblHouseMoney")->text(), QStringLiteral("80.00"));
            QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("90"));
            QCOMPARE(box(w, "txtjzr")->text(), QStringLiteral("张三"));
            // The close time shown is the one stored on P.
            QCOMPARE(w->dtpCloseTime->dateTime(), QDateTime(QDate(2024, 4, 1), QTime(23, 0)));
            w->chkPrint->setChecked(false);
            box(w, "txtFactPay")->setText("90");
            clickEnabled(w, "OKButton");
        },
        true);
    // P saved as paid with no box at all; its stored room charge stands.
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(sum, QStringLiteral("90.00"));
    QCOMPARE(billValue("P", "VoucherState"), QStringLiteral("0"));
    QCOMPARE(billValue("P", "theMoney"), QStringLiteral("80"));
    QCOMPARE(billValue("P", "factpay"), QStringLiteral("90"));
    // The close time written is today's, not the one stored on P.
    QVERIFY(billValue("P", "CloseTime").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
    // P's room is freed while E1's room stays occupied.
    QCOMPARE(RoomStates::read("R9").state.toInt(), 0);
    QCOMPARE(RoomStates::read("R1").state.toInt(), 1);
}

// 合计 adds the bills' amounts wherever the column editor put or hid that
// column; the delivered order shows it second.
void tst_CloseHouse::onAccountTotalFollowsTheAmountColumn_data()
{
    // Column names to move to the front of the list's stored layout, in the order given.
    QTest::addColumn<QStringList>("order");
    // Columns to hide, by setting isShow to N.
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("as delivered") << QStringList() << QStringList();
    QTest::newRow("room charge moved second") << QStringList{"ExpenseID", "theMoney"} << QStringList();
    QTest::newRow("amount moved first") << QStringList{"oughtMoney"} << QStringList();
    QTest::newRow("amount hidden") << QStringList() << QStringList{"oughtMoney"};
    // Hiding the bill number does not break the total either.
    QTest::newRow("bill number hidden") << QStringList() << QStringList{"ExpenseID"};
}

void tst_CloseHouse::onAccountTotalFollowsTheAmountColumn()
{
    QFETCH(QStringList, order);
    QFETCH(QStringList, hidden);
    // A second bill on account with a numeric bill number: 90 + 12.35 = 102.35.
    TestSupport::newBill("2024040102")
        .room("R9")
        .openedAt(QDateTime(QDate(2024, 4, 1), QTime(21, 0)))
        .closedAt(QDateTime(QDate(2024, 4, 1), QTime(22, 0)))
        .settlement(2)
        .signer("李四")
        .due(12.35)
        .goodsMoney(12.35)
        .roomMoney(5)
        .make();
    const QString key = QStringLiteral("frmCloseHouse-lvwPayAfter");
    // Stored column layout of the list of bills on account, saved again below with the changes of
    // this row.
    QVector<FormControl::FormControlRow> rows = FormControl::readFormControl(key);
    QVERIFY(rows.size() > 2);
    // The delivered layout puts the amount column second, so each row changes it from there.
    QCOMPARE(rows.at(1).colName, QStringLiteral("oughtMoney"));
    // The named columns go to the front in the order given.
    for (int i = order.size() - 1; i >= 0; --i) {
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.colName == order.at(i); });
        QVERIFY(at != rows.end());
        const FormControl::FormControlRow row = *at;
        rows.erase(at);
        rows.prepend(row);
    }
    for (FormControl::FormControlRow &row : rows)
        if (hidden.contains(row.colName))
            row.isShow = QStringLiteral("N");
    // Saved before the dialog opens, which then reads the changed layout.
    FormControl::saveFormControl(key, rows);

    TestSupport::MessageRecorder rec;
    QString sum;
    int listed = 0;
    checkout(
        [&](frmCloseHouse *w) {
            w->findPayAfter();
            listed = w->lvwPayAfter->itemCount();
            sum = w->lblSumGZ->text();
        },
        true);
    // No box, both bills listed, and the total follows the amount column wherever it sits or
    // whether it is shown.
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(listed, 2);
    QCOMPARE(sum, QStringLiteral("102.35"));
}

void tst_CloseHouse::cancelWritesNothing()
{
    TestSupport::MessageRecorder rec;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        box(w, "txtFactPay")->setText("100");
        box(w, "txtjzr")->setText("x");
        // Cancel after typing cash and a signer.
        clickEnabled(w, "CancelButton");
    });
    QVERIFY(!saved);
    // Nothing is written on cancel: the three tables equal their snapshot.
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

void tst_CloseHouse::printFailureIsToldAfterTheCommit()
{
    QTemporaryDir pdf;
    // Print jobs are set up to fail here, with their output directed into the temporary directory.
    QVERIFY(TestSupport::failPrintJobs(pdf.path()));
    TestSupport::MessageRecorder rec;
    bool committedWhenTold = false;
    // Replaces the recorder's handler: each box is still added to rec.shown, and at that moment
    // the handler notes whether the transaction is over and E1 already stands settled.
    Dialogs::setMessageHandler([&](const Dialogs::Shown &shown) {
        rec.shown << shown;
        committedWhenTold = !DbConnection::inTransaction() && billValue("E1", "State") == "0";
        // Answers Ok, so the box does not wait for a click.
        return QMessageBox::Ok;
    });
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(true);
        box(w, "txtFactPay")->setText("100");
        clickEnabled(w, "OKButton");
    });
    // The print setting is cleared from the environment once the checkout returned.
    qunsetenv("PRINT_TO_PDF_DIR");
    // A failed print does not undo the save: it returns true and shows exactly one box.
    QVERIFY(saved);
    QCOMPARE(rec.shown.size(), 1);
    // The box says the bill is settled, so the cashier does not settle it
    // twice, and names the paper that did not come out.
    QVERIFY2(rec.shown[0].text.startsWith(QStringLiteral("结帐已完成，但单据没有打印：结帐单：")),
             qPrintable(rec.shown[0].text));
    // The box came after the commit, with the bill already stored as settled.
    QVERIFY(committedWhenTold);
}

void tst_CloseHouse::fromTheBoard_data()
{
    // Lock time in minutes set after the main window is up.
    QTest::addColumn<int>("lockTime");
    // Whether the bill is put on account instead of paid.
    QTest::addColumn<bool>("onAccount");
    // Icon key and state text expected for room 101 on the board afterwards.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("stateText");
    QTest::newRow("paid, no lock time") << 0 << false << "Common"
                                        << "空闲";
    QTest::newRow("paid, locked 15 minutes") << 15 << false << "Lock"
                                             << "锁定";
    QTest::newRow("on account") << 15 << true << "Lock"
                                << "锁定";
}

void tst_CloseHouse::fromTheBoard()
{
    QFETCH(int, lockTime);
    QFETCH(bool, onAccount);
    QFETCH(QString, icon);
    QFETCH(QString, stateText);
    TestSupport::MessageRecorder rec;
    // The checkout is reached from the main window, whose board lists the rooms.
    frmMain *m = frmMain::showMain();
    QVERIFY(m);
    TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.LockTime = lockTime; });
    // Finds a room's row on the board by its text; -1 when it is not listed.
    const auto rowOf = [m](const QString &code) {
        for (int i = 0; i < m->board->lvwThis->itemCount(); ++i)
            if (m->board->lvwThis->item(i).text == code)
                return i;
        return -1;
    };
    const int row = rowOf("101");
    QVERIFY(row >= 0);
    m->board->lvwThis->selectRow(row);
    // Room 101 starts in use, holding E1.
    QCOMPARE(m->board->lvwThis->item(row).iconKey, QStringLiteral("Use"));
    {
        // The scope ends this driver before the next one is made for settlement mode.
        TestSupport::ModalDriver driver;
        driver.on("frmCloseHouse", [&](QDialog *d) {
            auto *w = static_cast<frmCloseHouse *>(d);
            QCOMPARE(w->billKey(), QStringLiteral("E1"));
            w->chkPrint->setChecked(false);
            if (onAccount) {
                box(w, "txtjzr")->setText("赵六");
                // Queued answer Yes to the on-account question.
                rec.answers << QMessageBox::Yes;
                clickEnabled(w, "cmdPayAfter");
            } else {
                box(w, "txtFactPay")->setText("100");
                QTest::keyClick(w, Qt::Key_F4);
            }
        });
        // The menu command opens checkout for the selected room, E1 here.
        m->action("mnuOpEnd")->trigger();
        // The driver saw the checkout dialog exactly once.
        QCOMPARE(driver.shown, QStringList{"frmCloseHouse"});
    }
    // Rows are looked up again, since the board is refilled after the checkout.
    const int after = rowOf("101");
    QCOMPARE(m->board->lvwThis->item(after).iconKey, icon);
    QCOMPARE(m->board->lvwThis->item(after).stateText, stateText);
    // The room no longer carries a tag after the checkout.
    QCOMPARE(m->board->lvwThis->item(after).tag, QString());
    if (onAccount) {
        // The start-page word reaches settlement mode, which lists the bill.
        TestSupport::ModalDriver driver;
        QStringList listed;
        driver.on("frmCloseHouse", [&](QDialog *d) {
            auto *w = static_cast<frmCloseHouse *>(d);
            QCOMPARE(w->checkoutMode(), CheckoutQueries::Mode::Settlement);
            w->findPayAfter();
            for (int i = 0; i < w->lvwPayAfter->itemCount(); ++i)
                listed << NewID::GetKeyID(w->lvwPayAfter->itemKey(i));
        });
        // The word opens the dialog in settlement mode, where E1, now on account, is listed after
        // P.
        QVERIFY(MainCommands::runWord("gzcl"));
        QCOMPARE(listed, (QStringList{"P", "E1"}));
    }
    // Unloading the main window and dropping its command handlers keeps them from reaching later
    // tests.
    frmMain::unload();
    MainCommands::clearHandlers();
}

// After a box the focus goes to the box named by it, its text selected, so
// what the cashier types next replaces it; the member code and the entries
// stay as they were. The same in settlement mode.
void tst_CloseHouse::focusAfterTheShortPaymentBox_data()
{
    // false checks out E1; true settles bill P from the list of bills on account.
    QTest::addColumn<bool>("settlement");
    QTest::newRow("checkout") << false;
    QTest::newRow("settling a bill on account") << true;
}

void tst_CloseHouse::focusAfterTheShortPaymentBox()
{
    QFETCH(bool, settlement);
    // RealBoxes collects the boxes as texts, here with the real focus changes that closing a box
    // brings.
    RealBoxes boxes;
    QString firstFocus, selected, cash, code, ought, discount;
    checkout(
        [&](frmCloseHouse *w) {
            activate(w);
            // The code box holds the focus when the dialog opens.
            firstFocus = focused() ? focused()->objectName() : QString();
            if (settlement) {
                w->findPayAfter();
                w->lvwPayAfter->selectRow(0);
            }
            w->chkPrint->setChecked(false);
            box(w, "txtFactPay")->setFocus();
            // 结算 88 and cash 50 leave the payments short.
            box(w, "txtOughtMoney")->setText("88");
            box(w, "txtFactPay")->setText("50");
            // A real click on OK, so the focus movement after the refusal box is what a cashier
            // gets.
            mouseClick(w->OKButton);
            settle();
            QCOMPARE(focused(), box(w, "txtFactPay"));
            selected = selectedInFocus();
            // The selected "50" is replaced by the typed "80".
            type("80");
            settle();
            cash = box(w, "txtFactPay")->text();
            code = box(w, "txtCustomerCode")->text();
            ought = box(w, "txtOughtMoney")->text();
            discount = box(w, "txtNoMoney")->text();
        },
        settlement);
    QCOMPARE(boxes.texts, QStringList{"实收金额加储卡支付金额不能小于结算金额，请检查输入是否正确！"});
    QCOMPARE(firstFocus, QStringLiteral("txtCustomerCode"));
    QCOMPARE(selected, QStringLiteral("50"));
    QCOMPARE(cash, QStringLiteral("80"));
    QCOMPARE(code, QString());
    QCOMPARE(ought, QStringLiteral("88"));
    // 88 off the due: 100 - 88 = 12 for E1, 90 - 88 = 2 for P.
    QCOMPARE(discount, settlement ? QStringLiteral("2") : QStringLiteral("12"));
}

// The allowance warning sends the cashier back to 结算 with its text
// selected; the discount typed stays, and a new amount replaces it.
void tst_CloseHouse::focusAfterTheAllowanceWarning()
{
    // Allowance 5: 结算 90 of due 100 is 10 off and warns when the cashier leaves the box.
    AppState::ThisOperatorDiscount = 5;
    RealBoxes boxes;
    QString selected, ought, discount, coupon;
    QWidget *afterWarning = nullptr;
    QWidget *afterClick = nullptr;
    checkout([&](frmCloseHouse *w) {
        activate(w);
        // A real click in 结算, so the focus handling is the one a cashier gets.
        mouseClick(box(w, "txtOughtMoney"));
        settle();
        box(w, "txtOughtMoney")->selectAll();
        type("90");
        // Leaving 结算 for the coupon box runs the check and shows the warning.
        mouseClick(box(w, "txtFreePay"));
        settle();
        afterWarning = focused();
        selected = selectedInFocus();
        // 96 replaces the selected 90: 4 off is within 5 and no second warning comes.
        type("96");
        // The second click reaches the coupon box, since nothing blocks it now.
        mouseClick(box(w, "txtFreePay"));
        settle();
        afterClick = focused();
        ought = box(w, "txtOughtMoney")->text();
        discount = box(w, "txtNoMoney")->text();
        coupon = box(w, "txtFreePay")->text();
        QCOMPARE(afterWarning, box(w, "txtOughtMoney"));
        QCOMPARE(afterClick, box(w, "txtFreePay"));
    });
    QCOMPARE(boxes.texts, QStringList{"对不起，您优惠的金额超过了您的权限！请重新输入结算金额。"});
    QCOMPARE(selected, QStringLiteral("90"));
    QCOMPARE(ought, QStringLiteral("96"));
    QCOMPARE(discount, QStringLiteral("4"));
    // The coupon stays at 0, untouched by the round trip.
    QCOMPARE(coupon, QStringLiteral("0"));
}

// A wrong password at the save sends the cashier to 密码; the card part
// stays, and the right password then saves with it.
void tst_CloseHouse::focusAfterAWrongPasswordAtTheSave()
{
    RealBoxes boxes;
    QString selected;
    const bool saved = checkout([&](frmCloseHouse *w) {
        activate(w);
        // The code box holds the focus when the dialog opens, so M1 lands there.
        type("M1");
        QTest::keyClick(focused(), Qt::Key_Return); // on to 密码: the member is looked up
        settle();
        QCOMPARE(focused(), box(w, "txtpw"));
        // The lookup applied M1's factor: 86 to settle.
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("86"));
        // "9" is the wrong password for M1, whose password is "123".
        type("9");
        box(w, "txtChongzhiD")->setText("30");
        // Card 30 + cash 56 = 86 exactly.
        box(w, "txtFactPay")->setText("56");
        w->chkPrint->setChecked(false);
        mouseClick(w->OKButton);
        settle();
        QCOMPARE(focused(), box(w, "txtpw"));
        selected = selectedInFocus();
        // The refusal keeps the card part in its box.
        QCOMPARE(box(w, "txtChongzhiD")->text(), QStringLiteral("30"));
        // Typed over the selected "9".
        type("123");
        // F4 in the password box saves.
        QTest::keyClick(focused(), Qt::Key_F4);
    });
    QCOMPARE(boxes.texts, QStringList{"您输入的会员密码不对，请重新输入！"});
    QCOMPARE(selected, QStringLiteral("9"));
    QVERIFY(saved);
    QCOMPARE(billValue("E1", "chongzhipay"), QStringLiteral("30"));
    QCOMPARE(billValue("E1", "CashPay"), QStringLiteral("56"));
    QCOMPARE(billValue("E1", "CustomerCode"), QStringLiteral("M1"));
    // M1 balance 100 - 30 = 70.
    QCOMPARE(memberValue("M1", "chongzhi"), QStringLiteral("70"));
}

// Passing through the member code box without changing it keeps the
// payments; a changed code is looked up and starts them again.
void tst_CloseHouse::lookupOnlyWhenTheCodeChanged()
{
    RealBoxes boxes;
    checkout([&](frmCloseHouse *w) {
        activate(w);
        // Typed into the code box, which holds the focus when the dialog opens.
        type("M1");
        // Leaving the box looks M1 up.
        mouseClick(box(w, "txtFactPay"));
        settle();
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("86"));
        box(w, "txtFactPay")->setText("90");
        // Into the code box and out again with the code unchanged: no lookup, and the cash of 90
        // stays.
        mouseClick(box(w, "txtCustomerCode"));
        mouseClick(box(w, "txtFactPay"));
        settle();
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("90"));
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("86"));
        mouseClick(box(w, "txtCustomerCode"));
        box(w, "txtCustomerCode")->selectAll();
        // A different code: looked up, the payments reset and 结算 back to 100 for a member without
        // level.
        type("M3");
        mouseClick(box(w, "txtFactPay"));
        settle();
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("0"));
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("100"));
        QCOMPARE(box(w, "txtMemberName")->text(), QStringLiteral("王五"));
        // An unknown code: back in the code box with the code selected.
        mouseClick(box(w, "txtCustomerCode"));
        box(w, "txtCustomerCode")->selectAll();
        // An unknown code sends the cashier back to the code box with the code selected.
        type("M9");
        mouseClick(box(w, "txtFactPay"));
        settle();
        QCOMPARE(focused(), box(w, "txtCustomerCode"));
        QCOMPARE(selectedInFocus(), QStringLiteral("M9"));
        // Typed over the selected M9.
        type("M1");
        mouseClick(box(w, "txtFactPay"));
        settle();
        QCOMPARE(box(w, "txtMemberName")->text(), QStringLiteral("张三"));
        QCOMPARE(focused(), box(w, "txtFactPay"));
    });
    // The only box is the one for the unknown code; the other lookups succeeded without one.
    QCOMPARE(boxes.texts, QStringList{"没找到这个会员！请检查您输入的编号是否正确！"});
}

// The same code typed again is looked up again: the card's balance as
// another station left it.
void tst_CloseHouse::codeTypedAgainReadsTheCardAgain()
{
    TestSupport::MessageRecorder rec;
    QString before, after;
    checkout([&](frmCloseHouse *w) {
        activate(w);
        type("M1");
        mouseClick(box(w, "txtFactPay"));
        settle();
        before = TestSupport::shownText(child<QLabel>(w, "lblchongzhi"));
        // Another station lowers the balance to 40 while the window shows 100.
        QVERIFY(TestSupport::atAnotherStation({"UPDATE Member SET chongzhi = 40 WHERE MemberCode = 'M1'"}));
        // The same code typed again is not taken as unchanged: it is looked up again.
        typeOver(box(w, "txtCustomerCode"), "M1");
        mouseClick(box(w, "txtFactPay"));
        settle();
        after = TestSupport::shownText(child<QLabel>(w, "lblchongzhi"));
    });
    // The panel showed 100 before and 40 after, with no box.
    QCOMPARE(before, QStringLiteral("100"));
    QCOMPARE(after, QStringLiteral("40"));
    QCOMPARE(rec.texts(), QStringList());
}

// Enter on a focused button presses it, as Space does.
void tst_CloseHouse::enterOnTheFocusedButton()
{
    RealBoxes boxes;
    const bool saved = checkout([&](frmCloseHouse *w) {
        activate(w);
        w->chkPrint->setChecked(false);
        box(w, "txtFactPay")->setText("100");
        // Enter on 打印单据 moves to the button, Enter there checks out.
        w->chkPrint->setFocus(Qt::TabFocusReason);
        // Return on the print box moves on to OK.
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), static_cast<QWidget *>(w->OKButton));
        // Return on the focused OK presses it and checks out.
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    QVERIFY(saved);
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("100"));
}

// A gift charges nothing but costs the venue its goods: the bill's goods
// cost counts it at quantity x cost, as a counter sale does. Two beers at 15
// (cost 6), a fruit plate at 38 (cost 15), peanuts at 12 given away (cost
// 4), a room charge of 195: due 263, goods cost 12 + 15 + 4 = 31, profit
// 263 - 31 = 232.
void tst_CloseHouse::giftLineCountsAtItsCost()
{
    // E1's lines are replaced by the three lines of the example above.
    ExecuteSQL("DELETE FROM ExpenseDetail WHERE ExpenseID = 'E1'");
    // Room charge 195 under the buy-out.
    ExecuteSQL("UPDATE PayLevel SET MinMoneyA1 = 195 WHERE PayLevelID = 'P1'");
    TestSupport::newGoods("W3").name("啤酒").type("T1").price(15).cost(6).make();
    TestSupport::newGoods("W4").name("果盘").type("T1").price(38).cost(15).make();
    TestSupport::newGoods("W5").name("花生").type("T1").price(12).cost(4).make();
    // Adds one line to E1 through Bills::AddLine as the program does, price and quantity parsed
    // from text.
    const auto add = [](const char *ware, const char *num, double price, bool gift) {
        Bills::NewLine line;
        line.expenseID = "E1";
        line.wareID = ware;
        line.num = Quantity::fromText(num);
        line.price = Money::fromDouble(price);
        line.isFree = gift;
        line.operatorName = "收银甲";
        line.time = QDateTime::currentDateTime();
        line.theCode = "101";
        // The collector gathers the failures noted while the line is added; none may be left
        // pending.
        NotedFailures::Collector reads;
        QVERIFY(Bills::AddLine(line).ok());
        QCOMPARE(NotedFailures::pending(), 0);
    };
    add("W3", "2", 15, false);
    add("W4", "1", 38, false);
    // The peanuts go in as a gift.
    add("W5", "1", 12, true);
    // The gift line is stored with an Income of 8.
    QCOMPARE(queryValue("SELECT Income FROM ExpenseDetail WHERE wareID = 'W5'"), QStringLiteral("8"));
    TestSupport::MessageRecorder rec;
    const bool saved = checkout([&](frmCloseHouse *w) {
        // Due 2 x 15 + 38 + 195 = 263; the gift adds nothing.
        QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("263"));
        w->chkPrint->setChecked(false);
        box(w, "txtFactPay")->setText("263");
        clickEnabled(w, "OKButton");
    });
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    // The goods cost counts the gift at its cost of 4.
    QCOMPARE(Bills::goodsCost("E1"), m("31"));
    QCOMPARE(billValue("E1", "factpay"), QStringLiteral("263"));
    QCOMPARE(billValue("E1", "Income"), QStringLiteral("232"));
}

// A coupon worth more than is left to pay counts only up to it: no change
// is paid for it and no negative cash is stored. 结算 26 of a bill of goods
// cost 19: the coupon of 30 counts 26, the profit is 26 - 19 - 26 = -19; cash
// given with it all comes back.
void tst_CloseHouse::couponAboveTheAmountToSettle()
{
    TestSupport::MessageRecorder rec;
    QString change;
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        box(w, "txtOughtMoney")->setText("26");
        box(w, "txtFreePay")->setText("30");
        // A coupon of 30 against 结算 26 leaves nothing to pay: no change shown and none owed.
        QCOMPARE(box(w, "txtTemp")->text(), QStringLiteral("0.00"));
        box(w, "txtFactPay")->setText("10");
        // Cash 10 all comes back as change.
        change = box(w, "txtTemp")->text();
        clickEnabled(w, "OKButton");
    });
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(change, QStringLiteral("10.00"));
    // Settled 26 in all, the coupon counted at 26, not 30.
    QCOMPARE(m(billValue("E1", "factpay")), m("26"));
    QCOMPARE(m(billValue("E1", "freepay")), m("26"));
    // No cash is kept: CashPay reads as an empty Money.
    QCOMPARE(m(billValue("E1", "CashPay")), Money());
    // Profit 26 settled less goods cost 19 less the coupon counted, 26.
    QCOMPARE(m(billValue("E1", "Income")), m("-19"));
}

// The boxes follow each key, and the box being typed in keeps what was typed:
// "80." stays so that the next key makes it 80.5. Due 100: 结算 80.5 takes
// 19.5 off (8.05 tenths); cash 100.25 gives 19.75 back.
void tst_CloseHouse::typingKeepsTheTypedText()
{
    TestSupport::MessageRecorder rec;
    const bool saved = checkout([&](frmCloseHouse *w) {
        activate(w);
        w->chkPrint->setChecked(false);
        mouseClick(box(w, "txtOughtMoney"));
        box(w, "txtOughtMoney")->selectAll();
        // Typed key by key, so "80." is one of the texts the box goes through.
        type("80.5");
        QCOMPARE(box(w, "txtOughtMoney")->text(), QStringLiteral("80.5"));
        QCOMPARE(box(w, "txtNoMoney")->text(), QStringLiteral("19.5"));
        // 80.5 / 100 x 10 = 8.05 tenths.
        QCOMPARE(box(w, "txtDiscount")->text(), QStringLiteral("8.05"));
        mouseClick(box(w, "txtFactPay"));
        box(w, "txtFactPay")->selectAll();
        // 100.25 - 80.5 = 19.75 of change.
        type("100.25");
        QCOMPARE(box(w, "txtFactPay")->text(), QStringLiteral("100.25"));
        QCOMPARE(box(w, "txtTemp")->text(), QStringLiteral("19.75"));
        clickEnabled(w, "OKButton");
    });
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    // Cash stored less its change: 100.25 - 19.75 = 80.5.
    QCOMPARE(m(billValue("E1", "factpay")), m("80.5"));
    QCOMPARE(m(billValue("E1", "NoMoney")), m("19.5"));
    QCOMPARE(m(billValue("E1", "CashPay")), m("80.5"));
}

// A 结算 past what the box takes once read as 0 and closed the bill as
// free. Typed into the box, it is refused with the range message for every
// kind of save, at checkout and when settling a bill on account, and nothing
// is written.
void tst_CloseHouse::settleOutOfRange_data()
{
    // Text typed into 结算.
    QTest::addColumn<QString>("settle");
    // The save used: "F4" sends the key, any other value names the button to click.
    QTest::addColumn<QString>("command");
    // true settles bill P instead of checking out E1.
    QTest::addColumn<bool>("settlement");
    QTest::newRow("1e15, F4") << "1e15"
                              << "F4" << false;
    QTest::newRow("20 digits, F4") << "99999999999999999999"
                                   << "F4" << false;
    QTest::newRow("12345e13, F4") << "12345e13"
                                  << "F4" << false;
    // 100000000 is one yuan more than 99999999.99 rounded up to the yuan.
    QTest::newRow("a yuan past the box, F4") << "100000000"
                                             << "F4" << false;
    QTest::newRow("1e15, free") << "1e15"
                                << "cmdFreeMoney" << false;
    QTest::newRow("1e15, on account") << "1e15"
                                      << "cmdPayAfter" << false;
    QTest::newRow("1e15, settling on account") << "1e15"
                                               << "F4" << true;
    QTest::newRow("20 digits, settling free") << "99999999999999999999"
                                              << "cmdFreeMoney" << true;
}

void tst_CloseHouse::settleOutOfRange()
{
    QFETCH(QString, settle);
    QFETCH(QString, command);
    QFETCH(bool, settlement);
    TestSupport::MessageRecorder rec;
    QString focusedBox, shownSettle, shownDiscount;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // A signer, so an on-account save is not stopped for the missing signer first.
            box(w, "txtjzr")->setText("赵六");
            typeOver(box(w, "txtOughtMoney"), settle);
            // Cash 0, so no payment refusal comes before the range check.
            typeOver(box(w, "txtFactPay"), "0");
            // Read before the save: an amount past the range gives no amount off at all.
            shownDiscount = box(w, "txtNoMoney")->text();
            if (command == "F4")
                QTest::keyClick(w, Qt::Key_F4);
            else
                clickEnabled(w, command);
            focusedBox = focused() ? focused()->objectName() : QString();
            shownSettle = box(w, "txtOughtMoney")->text();
        },
        settlement);
    QVERIFY(!saved);
    // Only the messages holding 金额 are compared, since free and on-account saves show their
    // question box too.
    QCOMPARE(rec.texts().filter("金额"), QStringList{"金额超出范围，最大为99999999.99！"});
    QCOMPARE(focusedBox, QStringLiteral("txtOughtMoney"));
    // The box still holds the text typed.
    QCOMPARE(shownSettle, settle); // never quietly rewritten to 0
    // The amount-off box stays empty.
    QCOMPARE(shownDiscount, QString());
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// A bill on account whose amount due passed the range (lines merged onto it
// before the merge was checked): 免单 takes no payment box, yet the save
// refuses the amount due with the range message after the rollback.
void tst_CloseHouse::amountDuePastTheRange_data()
{
    // The button clicked.
    QTest::addColumn<QString>("command");
    // true settles bill P.
    QTest::addColumn<bool>("settlement");
    QTest::newRow("免单 settling a bill on account") << "cmdFreeMoney" << true;
}

void tst_CloseHouse::amountDuePastTheRange()
{
    QFETCH(QString, command);
    QFETCH(bool, settlement);
    // E1: due 100 + 99,999,950; P: 90 + 99,999,950.
    TestSupport::newBillLine(settlement ? "P" : "E1", "W1", "BIG").due(99999950).make();
    TestSupport::MessageRecorder rec;
    bool open = false;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // A signer typed, so the refusal is for the amount and not for a missing signer.
            typeOver(box(w, "txtjzr"), "Zhao Liu");
            mouseClick(child<QPushButton>(w, command));
            // The refusal leaves the window open.
            open = w->isVisible();
        },
        settlement);
    QVERIFY(!saved);
    QVERIFY(open);
    // A free save has no payment box, yet the amount due is refused with the range message.
    QCOMPARE(rec.texts().filter("金额"), QStringList{"金额超出范围，最大为99999999.99！"});
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// An open bill whose room charge grew it past the range (goods 54 +
// 99,999,950, room charge 46): checkout says so once when it opens, naming
// the amount due and where lines are taken back; the cashier's F4, 免单 and
// 挂帐 then close nothing and tell nothing more.
void tst_CloseHouse::openBillPastTheRangeSaysSoOnce()
{
    // E1 becomes 54 + 99999950 + 46 = 100000050 due.
    TestSupport::newBillLine("E1", "W1", "BIG").due(99999950).make();
    TestSupport::MessageRecorder rec;
    QStringList enabled;
    QString houseMoney;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        houseMoney = child<QLabel>(w, "lblHouseMoney")->text();
        // Which save buttons are enabled when the window opens: only 重新计费 is expected.
        for (QPushButton *b : {w->OKButton, w->cmdFreeMoney, w->cmdPayAfter, w->cmdcal})
            if (b->isEnabled())
                enabled << b->objectName();
        typeOver(box(w, "txtjzr"), "Zhao Liu");
        // Cash enough for the whole due, so no shortfall check could be what stops the save.
        typeOver(box(w, "txtFactPay"), "100000050");
        QTest::keyClick(w, Qt::Key_F4);
        // Yes queued for the questions of 免单 and 挂帐, should any be asked.
        rec.answers << QMessageBox::Yes << QMessageBox::Yes;
        mouseClick(w->cmdFreeMoney);
        mouseClick(w->cmdPayAfter);
        mouseClick(w->OKButton);
    });
    QVERIFY(!saved);
    QCOMPARE(houseMoney, QStringLiteral("46.00"));
    QCOMPARE(enabled, QStringList{"cmdcal"});
    // The single box, shown when the window opened; the disabled buttons told nothing.
    QCOMPARE(rec.texts(),
             QStringList{"这个帐单的应收金额为100000050.00元，超出了最大金额99999999.99元，不能结帐！\n"
                         "请先在“消费明细”中退回部分商品，再来结帐。"});
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// The amount due at the limit, as it is rounded, still closes; a fen past it
// does not. Goods 54 + room charge 46 + a line.
void tst_CloseHouse::billAtTheRangeCloses_data()
{
    // Amount of the line added to E1, 54 goods and 46 room charge already on it.
    QTest::addColumn<double>("line");
    // PayMoneyFormat setting stored for the row, which changes how the amount due is rounded.
    QTest::addColumn<QString>("payMoneyFormat");
    QTest::addColumn<bool>("closes");
    // 54 + 46 + 99999899.99 = 99999999.99, the largest amount, closes.
    QTest::newRow("the most exactly") << 99999899.99 << "0" << true;
    // 100000000.00, one fen past it, does not close.
    QTest::newRow("a fen past the most") << 99999900.0 << "0" << false;
    // 99999999.994 is rounded to 99999999.99 and closes.
    QTest::newRow("rounded down to the most") << 99999899.994 << "0" << true;
    // With this row's setting 99999999.5 is rounded up, past the largest amount.
    QTest::newRow("rounded up past the most") << 99999899.5 << "2" << false;
}

void tst_CloseHouse::billAtTheRangeCloses()
{
    QFETCH(double, line);
    QFETCH(QString, payMoneyFormat);
    QFETCH(bool, closes);
    TestSupport::newBillLine("E1", "W1", "BIG").due(line).make();
    // The setting is stored before the dialog opens and reads it.
    QVERIFY(SettingsStore::SaveSetupValue("PayMoneyFormat", payMoneyFormat));
    TestSupport::MessageRecorder rec;
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        // Yes to the on-account question.
        rec.answers << QMessageBox::Yes;
        typeOver(box(w, "txtjzr"), "Zhao Liu");
        // On account needs no payment, so the amount due alone decides.
        mouseClick(w->cmdPayAfter);
    });
    QCOMPARE(saved, closes);
    // A bill that does not close says so in one box holding 不能结帐.
    QCOMPARE(rec.texts().filter("不能结帐").size(), closes ? 0 : 1);
    QCOMPARE(billValue("E1", "State"), closes ? QStringLiteral("0") : QStringLiteral("1"));
}

// A member's balance damaged outside the program (stored as infinity) shows
// as damaged, not as a number; a paid checkout naming the member, with no card part, is refused with
// a box naming the member and the field, and nothing is written.
void tst_CloseHouse::damagedCardFigureRefusesThePaidSave()
{
    // A text that SQLite does not store as a finite number for M1's balance.
    ExecuteSQL("UPDATE Member SET chongzhi = '1e999' WHERE MemberCode = 'M1'");
    TestSupport::MessageRecorder rec;
    QString balance;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        typeOver(box(w, "txtCustomerCode"), "M1");
        // Tab leaves the code box, which looks M1 up.
        QTest::keyClick(focused(), Qt::Key_Tab);
        typeOver(box(w, "txtpw"), "123");
        // The balance label shows the damaged marker instead of a number.
        balance = child<QLabel>(w, "lblchongzhi")->text();
        typeOver(box(w, "txtFactPay"), "100");
        // Cash 100 covers the 86 with no card part, yet the save is refused for the damaged
        // balance.
        QTest::keyClick(w, Qt::Key_F4);
    });
    QVERIFY(!saved);
    QCOMPARE(balance, QStringLiteral("数据已损坏"));
    QCOMPARE(rec.texts(),
             QStringList{"会员 M1（张三）的“储值”数据已损坏，不是有效的数字，本次操作没有保存！"
                         "请先修正这个数据。"});
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// A bill's or a line's money stored as no number SQLite reads ('1,000',
// '50abc', '２０', a blob) used to be charged as the number its text begins
// with, and a settlement wrote over it. The window shows it damaged, offers
// no save, and its box names the bill and the field; nothing is written.
// Figures that read as numbers still close the bill.
void tst_CloseHouse::damagedBillFigureRefusesTheSave_data()
{
    // true settles bill P.
    QTest::addColumn<bool>("settlement");
    // SQL run before the dialog opens, with the row's value bound to its placeholder.
    QTest::addColumn<QString>("update");
    // The value stored: a text, a number, a blob or null.
    QTest::addColumn<QVariant>("stored");
    // Start of the box text naming bill and field when the save is refused.
    QTest::addColumn<QString>("named"); // empty: the bill closes
    // The amount due shown when the window opens, StoredFigure::mark() for a damaged one.
    QTest::addColumn<QString>("due"); // 应收 as shown
    const QString lineDue = "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'D1'";
    const QString line = "消费单 E1 的消费明细 D1的“金额”";
    // The marker text the window shows for a figure stored as no number.
    const QString d = StoredFigure::mark();
    QTest::newRow("line 1,000") << false << lineDue << QVariant("1,000") << line << d;
    QTest::newRow("line 50abc") << false << lineDue << QVariant("50abc") << line << d;
    QTest::newRow("line full-width") << false << lineDue << QVariant("２０") << line << d;
    // A two-byte blob rather than a text.
    QTest::newRow("line blob") << false << lineDue << QVariant(QByteArray("24", 2)) << line << d;
    QTest::newRow("bill column written over") << false << "UPDATE Expense SET CashPay = ? WHERE ExpenseID = 'E1'"
                                              << QVariant("9,600") << "消费单 E1的“现金”" << d;
    // A null line amount is read as 0: 100 - 24 = 76 due and the bill closes.
    QTest::newRow("line null") << false << lineDue << QVariant() << QString() << "76";
    // A negative amount is a number and counts: 76 - 4 = 72.
    QTest::newRow("line negative") << false << lineDue << QVariant(-4) << QString() << "72";
    // 76 + 1000000 = 1000076 due.
    QTest::newRow("line large") << false << lineDue << QVariant(1000000) << QString() << "1000076";
    QTest::newRow("on account room charge 1,200") << true << "UPDATE Expense SET theMoney = ? WHERE ExpenseID = 'P'"
                                                  << QVariant("1,200") << "消费单 P的“包厢费”" << d;
    QTest::newRow("on account line 50abc") << true << "UPDATE ExpenseDetail SET oughtMoney = ? WHERE DetailID = 'PD1'"
                                           << QVariant("50abc") << "消费单 P 的消费明细 PD1的“金额”" << d;
    QTest::newRow("on account amount 1,200") << true << "UPDATE Expense SET oughtMoney = ? WHERE ExpenseID = 'P'"
                                             << QVariant("1,200") << "消费单 P的“结算应收”" << d;
    QTest::newRow("on account room charge 0")
        << true << "UPDATE Expense SET theMoney = ? WHERE ExpenseID = 'P'" << QVariant(0) << QString() << "10";
}

void tst_CloseHouse::damagedBillFigureRefusesTheSave()
{
    QFETCH(bool, settlement);
    QFETCH(QString, update);
    QFETCH(QVariant, stored);
    QFETCH(QString, named);
    QFETCH(QString, due);
    // Stored before the dialog opens.
    ExecuteSQL(update, {stored});
    const QString bill = settlement ? "P" : "E1";
    // ExpenseDetail is in the snapshot too, since some rows damage a line.
    const TestSupport::TableSnapshot before({"Expense", "ExpenseDetail", "The", "Member"});
    TestSupport::MessageRecorder rec;
    QString shownDue;
    QString sum; // of the bills on account
    bool offered = false;
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // Total of the bills on account, shown only in settlement mode.
            sum = w->lblSumGZ->text();
            shownDue = box(w, "txtExpenseMoney")->text();
            // Whether OK is enabled with the figure as stored.
            offered = w->OKButton->isEnabled();
            // Cash enough for every due in the table, so a refused save is refused for the figure.
            typeOver(box(w, "txtFactPay"), "2000000");
            QTest::keyClick(w, Qt::Key_F4);
            // Closes a window the refusal left open, so the modal loop ends.
            if (w->isVisible())
                w->reject();
        },
        settlement);
    QCOMPARE(shownDue, due);
    // The list of bills on account makes no total of an amount stored as no number.
    if (update.contains("oughtMoney = ? WHERE ExpenseID = 'P'"))
        QVERIFY2(sum.startsWith("数据已损坏（消费单 P的“"), qPrintable(sum));
    else if (settlement)
        QCOMPARE(sum, QStringLiteral("90.00"));
    // Rows naming no field close the bill as paid.
    if (named.isEmpty()) {
        QVERIFY2(saved, qPrintable(rec.texts().join('|')));
        QCOMPARE(billValue(bill, "State"), QStringLiteral("0"));
        QCOMPARE(billValue(bill, "VoucherState"), QStringLiteral("0"));
        return;
    }
    QVERIFY(!saved);
    QVERIFY(!offered);
    // One box, starting with the bill and field named.
    QCOMPARE(rec.texts().size(), 1);
    QVERIFY2(rec.texts().first().startsWith(named), qPrintable(rec.texts().first()));
    QVERIFY(TestSupport::TableSnapshot({"Expense", "ExpenseDetail", "The", "Member"}) == before);
}

// The member's level has its factor or points rule stored as no number SQLite
// reads: the panel says the factor is damaged instead of applying a number
// made of its text, and the paid save is refused with a box naming the level
// and the field, writing nothing.
void tst_CloseHouse::damagedLevelFigureRefusesThePaidSave_data()
{
    // MemberSetup column damaged for the gold level.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    // The panel's factor label after the lookup.
    QTest::addColumn<QString>("factor"); // as the panel shows it
    // 结算 after the lookup: 100 when the factor is damaged, 86 when it is sound.
    QTest::addColumn<QString>("settle");
    // Field name expected in the refusal.
    QTest::addColumn<QString>("field");
    const QString d = QStringLiteral("数据已损坏");
    QTest::newRow("factor 1,000") << "discount"
                                  << "1,000" << d << "100"
                                  << "折扣比率";
    QTest::newRow("factor full-width 5") << "discount"
                                         << "５" << d << "100"
                                         << "折扣比率";
    // 0.8 x 70 + 30, the factor itself being sound.
    QTest::newRow("points rule 12abc") << "StepValue"
                                       << "12abc"
                                       << "0.80"
                                       << "86"
                                       << "积分方法";
}

void tst_CloseHouse::damagedLevelFigureRefusesThePaidSave()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, factor);
    QFETCH(QString, settle);
    QFETCH(QString, field);
    // Bound as text, the REAL column keeps it as text.
    ExecuteSQL("UPDATE MemberSetup SET " + column + " = ? WHERE SetupID = 'GOLD'", {stored});
    TestSupport::MessageRecorder rec;
    QString shownFactor, shownSettle;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member", "MemberSetup"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        // M1 has the gold level.
        typeOver(box(w, "txtCustomerCode"), "M1");
        // Tab leaves the code box and looks M1 up.
        QTest::keyClick(focused(), Qt::Key_Tab);
        typeOver(box(w, "txtpw"), "123");
        shownFactor = child<QLabel>(w, "lblMemberDiscount")->text();
        shownSettle = box(w, "txtOughtMoney")->text();
        typeOver(box(w, "txtFactPay"), "100");
        // Cash 100 covers either 结算; the save is refused for the level's field.
        QTest::keyClick(w, Qt::Key_F4);
    });
    QVERIFY(!saved);
    QCOMPARE(shownFactor, factor);
    QCOMPARE(shownSettle, settle);
    QCOMPARE(
        rec.texts(),
        QStringList{"会员等级 金卡的“" + field + "”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。"});
    // MemberSetup is compared too: the damaged value stays as stored.
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member", "MemberSetup"}) == before);
}

// A typed 结算 is one figure to the fen, shown, stored and printed alike.
// Due 100, 结算 99.555: 99.56 settled, 0.44 off; 100 in cash gives 0.44 back.
void tst_CloseHouse::typedSettleToTheFen_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::newRow("checkout") << false;
    QTest::newRow("settling a bill on account") << true;
}

void tst_CloseHouse::typedSettleToTheFen()
{
    QFETCH(bool, settlement);
    TestSupport::MessageRecorder rec;
    QString whileTyping, afterLeaving, discount, tenths, change;
    const QString bill = settlement ? QStringLiteral("P") : QStringLiteral("E1");
    // The bill on account is 90: 89.555 settles 89.56, 0.44 off.
    const QString typed = settlement ? QStringLiteral("89.555") : QStringLiteral("99.555");
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // Typed key by key, so the box keeps "99.555" while it holds the focus.
            typeOver(box(w, "txtOughtMoney"), typed);
            whileTyping = box(w, "txtOughtMoney")->text();
            discount = box(w, "txtNoMoney")->text();
            // Tenths: E1 shows 9.96 from 99.555 / 100 x 10 = 9.9555; P shows 9.95 from 89.555 / 90
            // x 10 = 9.95055.
            tenths = box(w, "txtDiscount")->text();
            // Return leaves the box, which then shows the amount to the fen.
            QTest::keyClick(focused(), Qt::Key_Return);
            afterLeaving = box(w, "txtOughtMoney")->text();
            // Change: 100 - 99.56 = 0.44 for E1, 90 - 89.56 = 0.44 for P.
            typeOver(box(w, "txtFactPay"), settlement ? "90" : "100");
            change = box(w, "txtTemp")->text();
            QTest::keyClick(w, Qt::Key_F4);
        },
        settlement);
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(whileTyping, typed);
    // Rounded to the fen, half up.
    QCOMPARE(afterLeaving, settlement ? QStringLiteral("89.56") : QStringLiteral("99.56"));
    QCOMPARE(discount, QStringLiteral("0.44"));
    QCOMPARE(tenths, settlement ? QStringLiteral("9.95") : QStringLiteral("9.96"));
    QCOMPARE(change, QStringLiteral("0.44"));
    // The stored figures match what was shown: 0.44 off and 99.56 or 89.56 settled and kept in
    // cash.
    QCOMPARE(billValue(bill, "NoMoney"), QStringLiteral("0.44"));
    QCOMPARE(billValue(bill, "factpay"), settlement ? QStringLiteral("89.56") : QStringLiteral("99.56"));
    QCOMPARE(billValue(bill, "CashPay"), settlement ? QStringLiteral("89.56") : QStringLiteral("99.56"));
}

// A Chinese input method in full-width mode types ９８.３４: it is 98.34,
// shown, checked and saved, never 0 with the bill saved as paid.
void tst_CloseHouse::fullWidthAmounts_data()
{
    // true settles bill P.
    QTest::addColumn<bool>("settlement");
    // 结算 as the input method commits it.
    QTest::addColumn<QString>("settle");
    // Cash as committed, full-width or mixed.
    QTest::addColumn<QString>("cash");
    // Tenths expected in txtDiscount.
    QTest::addColumn<QString>("tenths");
    // Amount off expected, shown and stored.
    QTest::addColumn<QString>("noMoney");
    // factpay expected, and the cash kept.
    QTest::addColumn<QString>("factpay");
    // E1: due 100, 结算 98.34: 1.66 off, 9.834 tenths; cash 100 gives 1.66 back.
    QTest::newRow("checkout") << false << QStringLiteral("９８.３４") << QStringLiteral("１００") << "9.83"
                              << "1.66"
                              << "98.34";
    // The bill on account, due 90: 88.34 (full-width point) is 1.66 off,
    // 9.8155… tenths; cash 9０ (mixed) gives 1.66 back.
    QTest::newRow("settling on account") << true << QStringLiteral("８８．３４") << QStringLiteral("9０") << "9.82"
                                         << "1.66"
                                         << "88.34";
}

void tst_CloseHouse::fullWidthAmounts()
{
    QFETCH(bool, settlement);
    QFETCH(QString, settle);
    QFETCH(QString, cash);
    QFETCH(QString, tenths);
    QFETCH(QString, noMoney);
    QFETCH(QString, factpay);
    TestSupport::MessageRecorder rec;
    QString shownNoMoney, shownTenths, change;
    const QString bill = settlement ? QStringLiteral("P") : QStringLiteral("E1");
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // Committed text, not key presses, goes through the box's own conversion.
            typeOverCommitted(box(w, "txtOughtMoney"), settle);
            shownNoMoney = box(w, "txtNoMoney")->text();
            shownTenths = box(w, "txtDiscount")->text();
            // Cash 100 against 98.34, or 90 against 88.34: 1.66 of change in both rows.
            typeOverCommitted(box(w, "txtFactPay"), cash);
            change = box(w, "txtTemp")->text();
            QTest::keyClick(w, Qt::Key_F4);
        },
        settlement);
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    // Not even a warning was shown.
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(shownNoMoney, noMoney);
    QCOMPARE(shownTenths, tenths);
    QCOMPARE(change, QStringLiteral("1.66"));
    QCOMPARE(billValue(bill, "VoucherState"), QStringLiteral("0"));
    QCOMPARE(billValue(bill, "NoMoney"), noMoney);
    QCOMPARE(billValue(bill, "factpay"), factpay);
    QCOMPARE(billValue(bill, "CashPay"), factpay); // the cash less its change
    // No coupon was typed, and none is stored.
    QCOMPARE(billValue(bill, "freepay"), QStringLiteral("0"));
    if (!settlement) // 98.34 less the goods cost 19
        QCOMPARE(billValue(bill, "Income"), QStringLiteral("79.34"));
}

// "1,100" pasted into 结算 once became 1, with 1 saved as settled. Figures
// grouped by thousands are the whole figure, shown as saved once the box
// is left; grouped otherwise, the box refuses them. E1 with 20 fruit
// plates more at 53.30 (cost 10): due 1166, goods cost 219.
void tst_CloseHouse::separatedFigures_data()
{
    // Rows built by TestSupport from the two expected stored results, each the saved
    // ExpenseMoney/NoMoney/factpay/CashPay/Income joined with "/": 1166/66/1100/1100/881 is due
    // 1166, 66 off, 1100 settled and kept, profit 1100 - 219 = 881; the other row has 1100.5
    // settled.
    TestSupport::addSeparatedFigureRows("1166/66/1100/1100/881", "1166/65.5/1100.5/1100.5/881.5");
}

void tst_CloseHouse::separatedFigures()
{
    // How the text is entered: "paste", "keys", or committed by the input method.
    QFETCH(QString, how);
    QFETCH(QString, settle);
    QFETCH(QString, cash);
    // The texts expected in 结算, amount off, tenths, cash and change, in that order.
    QFETCH(QStringList, shown);
    // Empty when the save goes through; otherwise the box texts joined by "|".
    QFETCH(QString, refusal);
    QFETCH(QString, saved);
    // 20 fruit plates at 53.3 = 1066 more, 1166 due; Income 866 is stored for the line.
    TestSupport::newBillLine("E1", "W2", "D4").goods(20, 53.3).income(866).make();
    // 66 or 65.5 off passes the allowance, so no warning gets in the way.
    AppState::ThisOperatorDiscount = 100; // 66 off is within it
    TestSupport::MessageRecorder rec;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    QStringList seen;
    QString focusedBox;
    const bool done = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("1166"));
        const auto fill = [&](QLineEdit *into, const QString &text) {
            if (how == "paste")
                TestSupport::clickAndPaste(into, text);
            else if (how == "keys")
                typeOver(into, text);
            else
                typeOverCommitted(into, text);
            // Return leaves the box, which then shows the figure as saved.
            QTest::keyClick(into, Qt::Key_Return); // on to the next box
        };
        fill(box(w, "txtOughtMoney"), settle);
        seen << box(w, "txtOughtMoney")->text() << box(w, "txtNoMoney")->text() << box(w, "txtDiscount")->text();
        fill(box(w, "txtFactPay"), cash);
        seen << box(w, "txtFactPay")->text() << box(w, "txtTemp")->text();
        QTest::keyClick(w, Qt::Key_F4);
        // The focus after F4 tells which box a refusal sent the cashier to.
        focusedBox = focused() ? focused()->objectName() : QString();
    });
    QCOMPARE(seen, shown);
    if (!refusal.isEmpty()) {
        QVERIFY(!done);
        QCOMPARE(rec.texts().join('|'), refusal);
        // A refusal of 结算 focuses its box; any other refusal focuses cash.
        QCOMPARE(focusedBox,
                 refusal.contains(QStringLiteral("结算")) ? QStringLiteral("txtOughtMoney")
                                                          : QStringLiteral("txtFactPay"));
        QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
        return;
    }
    QVERIFY2(done, qPrintable(rec.texts().join('|')));
    QCOMPARE(rec.texts(), QStringList());
    // All five stored figures in one string, compared with the row's saved string.
    QCOMPARE(queryValue("SELECT ExpenseMoney || '/' || NoMoney || '/' || factpay || '/' || CashPay || '/' || Income "
                        "FROM Expense WHERE ExpenseID = 'E1'"),
             saved);
}

// A 结算 below 0 on a bill that takes nothing back is refused for what it
// is, at 结算, before the payments are looked at; nothing is written. It was
// refused with the card's message while no card paid.
void tst_CloseHouse::settleBelowZeroRefused_data()
{
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("settlement");
    QTest::newRow("-5, F4") << "-5"
                            << "F4" << false;
    // Full-width minus and digits read as -5.
    QTest::newRow("full-width －５, F4") << QStringLiteral("－５") << "F4" << false;
    // One fen below 0 is refused as well.
    QTest::newRow("-0.01, F4") << "-0.01"
                               << "F4" << false;
    QTest::newRow("-5, free") << "-5"
                              << "cmdFreeMoney" << false;
    QTest::newRow("-5, on account") << "-5"
                                    << "cmdPayAfter" << false;
    QTest::newRow("-5, settling on account") << "-5"
                                             << "F4" << true;
    QTest::newRow("-5, settling free") << "-5"
                                       << "cmdFreeMoney" << true;
}

void tst_CloseHouse::settleBelowZeroRefused()
{
    QFETCH(QString, settle);
    QFETCH(QString, command);
    QFETCH(bool, settlement);
    TestSupport::MessageRecorder rec;
    QString focusedBox;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            shownForTyping(w, settlement);
            // A signer, so on account is not stopped for the missing signer first.
            box(w, "txtjzr")->setText("赵六");
            // Committed text, so the full-width row is read by the box's conversion.
            typeOverCommitted(box(w, "txtOughtMoney"), settle);
            if (command == "F4")
                QTest::keyClick(w, Qt::Key_F4);
            else
                clickEnabled(w, command);
            focusedBox = focused() ? focused()->objectName() : QString();
        },
        settlement);
    QVERIFY(!saved);
    // Filtered, since free and on account show their question too.
    QCOMPARE(rec.texts().filter("不能小于0"), QStringList{"结算金额不能小于0，请重新输入！"});
    // No card message, as no card paid.
    QVERIFY2(rec.texts().filter("储卡").isEmpty(), qPrintable(rec.texts().join('|')));
    QCOMPARE(focusedBox, QStringLiteral("txtOughtMoney"));
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// Free and on account need their rights: an operator who holds every right
// but that one is refused, and the bill stays open.
void tst_CloseHouse::settlementRights_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("button");
    QTest::newRow("free without its right") << QString(Rights::FreeCheckout) << "cmdFreeMoney";
    QTest::newRow("on account without its right") << QString(Rights::OnAccountCheckout) << "cmdPayAfter";
}

void tst_CloseHouse::settlementRights()
{
    QFETCH(QString, right);
    QFETCH(QString, button);
    // Removes only the tested right from the operator logged in by init.
    ExecuteSQL("UPDATE Puissance SET isHave = 0 WHERE OperatorID = ? AND SysPuissanceID = ?",
               {AppState::ThisOperatorID, right});
    TestSupport::MessageRecorder rec;
    const TestSupport::TableSnapshot before({"Expense", "The", "Member"});
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        box(w, "txtjzr")->setText("赵六");
        clickEnabled(w, button);
    });
    QVERIFY(!saved);
    // The only box: no question is asked without the right.
    QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
    QVERIFY(TestSupport::TableSnapshot({"Expense", "The", "Member"}) == before);
}

// 计算器 and F11 with no calculator on the system say what to install, and
// the checkout goes on.
void tst_CloseHouse::calculatorMissing_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button") << false;
    QTest::newRow("F11") << true;
}

void tst_CloseHouse::calculatorMissing()
{
    QFETCH(bool, byKey);
    // Only a path that does not exist is tried as the calculator.
    BillLines::setCalculatorPrograms({"/nonexistent/calculator"});
    TestSupport::MessageRecorder rec;
    checkout([&](frmCloseHouse *w) {
        // F11 on the window or the 计算器 button.
        if (byKey)
            QTest::keyClick(w, Qt::Key_F11);
        else
            clickEnabled(w, "cmdWinCal");
        // The window stays open after the message.
        QVERIFY(w->isVisible());
        clickEnabled(w, "CancelButton");
    });
    // The empty list stops the nonexistent path from being the one tried afterwards.
    BillLines::setCalculatorPrograms({});
    QCOMPARE(rec.texts(),
             QStringList{"没有找到计算器程序。请用系统的软件管理安装一个计算器（例如在终端中执行 sudo apt "
                         "install gnome-calculator），然后再试。"});
}

namespace {

// Bills E1 (open, room 101) and P (on account) both hold 可乐 5 at 8 (cost 3)
// and 果盘 2 at 32 (cost 12, members pay it in full) with a room charge of 32:
// due 136, goods cost 39. M001 (gold 0.8, a point per 10, password "123")
// holds 53 on the card; M002 (0.9, no password) holds 100.
// M001 settles 0.8 x 72 + 64 = 121.6, M002 0.9 x 72 + 64 = 128.8.
void fillCardBills()
{
    // Removes every line, of E1 and of P, so only the lines below count.
    ExecuteSQL("DELETE FROM ExpenseDetail");
    // Room charge of E1 under the buy-out: 32.
    ExecuteSQL("UPDATE PayLevel SET MinMoneyA1 = 32 WHERE PayLevelID = 'P1'");
    // P gets the same room charge and due as E1: 40 + 64 + 32 = 136.
    ExecuteSQL("UPDATE Expense SET theMoney = 32, oughtMoney = 136, ExpenseMoney = 136 WHERE ExpenseID = 'P'");
    TestSupport::newGoods("W7").name("可乐").type("T1").price(8).cost(3).make();
    TestSupport::newGoods("W8").name("果盘").type("T2").price(32).cost(12).make();
    // The same two lines on both bills: 可乐 5 x 8 = 40 and 果盘 2 x 32 = 64.
    for (const char *bill : {"E1", "P"}) {
        // Income per line is quantity x (price - cost): 5 x 5 = 25 and 2 x 20 = 40.
        const auto line = [bill](const char *ware, int num, int price, int cost) {
            TestSupport::newBillLine(bill, ware, QString(bill) + ware)
                .goods(num, price)
                .income(num * (price - cost))
                .make();
        };
        line("W7", 5, 8, 3);
        line("W8", 2, 32, 12);
    }
    // A second level, SILVER: factor 0.9, StepValue 10.
    insertRow("MemberSetup", {{"SetupID", "SILVER"}, {"SetupName", "银卡"}, {"discount", 0.9}, {"StepValue", 10}});
    // M001 gets the GOLD level of the fixture, M002 the new SILVER level, both with no points or
    // total yet.
    for (const auto &[code, name, level, balance] :
         {std::tuple{"M001", "钱七", "GOLD", 53}, std::tuple{"M002", "孙八", "SILVER", 100}})
        insertRow("Member",
                  {{"MemberCode", code},
                   {"MemberName", name},
                   {"SetupID", level},
                   {"chongzhi", balance},
                   {"MemberValue", 0},
                   {"sumValue", 0}});
    // Only M001 has a password.
    QVERIFY(MemberCards::setPassword("M001", "123"));
}

} // namespace

// The card part is booked on the card the code box names when the bill is
// saved, after that card's password: a code changed after its lookup and
// F4 pressed in the box, never left, is looked up then and its password
// asked; a cleared code drops the card part. Both a checkout and a bill on
// account settled later.
void tst_CloseHouse::cardPartGoesWithTheCodeBox_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("first"); // looked up with its password, the card part proposed
    QTest::addColumn<QString>("firstPassword");
    QTest::addColumn<QString>("firstCash");
    QTest::addColumn<QString>("then"); // typed over the code before F4; "*spent": the card spent elsewhere
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("refusedAt");
    QTest::addColumn<QString>("password"); // typed after the refusal, with Enter
    QTest::addColumn<QString>("cash"); // typed after the refusal
    QTest::addColumn<QString>("balanceShown"); // 储值 after the refusal
    // The stored bill: CustomerCode, factpay, CashPay, chongzhipay, chongzhiIDCare ("-": not written).
    QTest::addColumn<QStringList>("bill");
    // The cards after it: M001 and M002 as chongzhi/sumValue/MemberValue.
    QTest::addColumn<QStringList>("cards");

    const QString wrongPassword = "您输入的会员密码不对，请重新输入！";
    const QString short_ = "实收金额加储卡支付金额不能小于结算金额，请检查输入是否正确！";
    // The booking tells what the card holds as stored, and the panel shows it.
    const QString tooLow = "您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！\n这张储值卡现在的剩余金额为 20.00。";
    // Every case runs twice, once at checkout of E1 and once settling P.
    for (const bool settlement : {false, true}) {
        const QString mode = settlement ? " (bill on account)" : "";
        // M002 proposed 100 of 128.8, cash 30; then M001: 结算 121.6, its
        // 53 on the card, cash 70 gives back 1.4: CashPay 68.6.
        QTest::newRow(qPrintable("code changed in the box" + mode))
            << settlement << "M002"
            << ""
            << "30"
            << "M001" << wrongPassword << "txtpw"
            << "123"
            << "70"
            << "53" << QStringList{"M001", "121.6", "68.6", "53", "M001"} << QStringList{"0/121.6/12", "100/0/0"};
        // M001 proposed 53 of 121.6, cash 70; the code cleared: 136 in cash.
        QTest::newRow(qPrintable("code cleared" + mode))
            << settlement << "M001"
            << "123"
            << "70"
            << "" << short_ << "txtFactPay"
            << ""
            << "136"
            << "0" << QStringList{"", "136", "136", "-", "-"} << QStringList{"53/0/0", "100/0/0"};
        // A code the lookup refuses stops the save in the code box.
        QTest::newRow(qPrintable("unknown code typed" + mode))
            << settlement << "M001"
            << "123"
            << "70"
            << "M9"
            << "没找到这个会员！请检查您输入的编号是否正确！"
            << "txtCustomerCode"
            << ""
            << ""
            << "0" << QStringList() << QStringList{"53/0/0", "100/0/0"};
        // The balance drops to 20 in the database before F4, so 53 is more than the card holds.
        QTest::newRow(qPrintable("card spent at another station" + mode))
            << settlement << "M001"
            << "123"
            << "70"
            << "*spent" << tooLow << "txtChongzhiD"
            << ""
            << ""
            << "20" << QStringList() << QStringList{"20/0/0", "100/0/0"};
    }
}

void tst_CloseHouse::cardPartGoesWithTheCodeBox()
{
    QFETCH(bool, settlement);
    QFETCH(QString, first);
    QFETCH(QString, firstPassword);
    QFETCH(QString, firstCash);
    QFETCH(QString, then);
    QFETCH(QString, refusal);
    QFETCH(QString, refusedAt);
    QFETCH(QString, password);
    QFETCH(QString, cash);
    QFETCH(QString, balanceShown);
    QFETCH(QStringList, bill);
    QFETCH(QStringList, cards);
    // Both bills and both cards as the comment on fillCardBills sets them.
    fillCardBills();
    const QString billKey = settlement ? "P" : "E1";
    const QStringList tables{"Expense", "The", "Member"};
    // Snapshot taken right before F4, to show what the refused save wrote.
    std::unique_ptr<TestSupport::TableSnapshot> beforeF4;
    RealBoxes boxes;
    QString focusAfterRefusal, cardAfterRefusal, balanceAfterRefusal;
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            activate(w);
            w->chkPrint->setChecked(false);
            if (settlement) {
                // Finds P's row among the bills on account by its key, then clicks it to load it.
                w->findPayAfter();
                QStringList keys;
                for (const QString &key : TestSupport::listKeys(w->lvwPayAfter))
                    keys << NewID::GetKeyID(key);
                // The stored key holds more than the bill number; GetKeyID takes the bill number
                // from it.
                const auto row = keys.indexOf(billKey);
                QVERIFY2(row >= 0, qPrintable(keys.join(',')));
                TestSupport::clickRow(w->lvwPayAfter, int(row));
                QCOMPARE(w->billKey(), billKey);
            }
            QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("136"));
            mouseClick(box(w, "txtCustomerCode"));
            type(first);
            // Return leaves the code box and looks the card up.
            QTest::keyClick(focused(), Qt::Key_Return); // on to 密码: the card is looked up
            QCOMPARE(focused(), box(w, "txtpw"));
            type(firstPassword);
            // Return in the password box proposes the card part: M002 100 of 128.8, M001 all its
            // 53.
            QTest::keyClick(focused(), Qt::Key_Return); // the card part is proposed
            QCOMPARE(box(w, "txtChongzhiD")->text(), QString(first == "M002" ? "100" : "53"));
            mouseClick(box(w, "txtFactPay"));
            box(w, "txtFactPay")->selectAll();
            type(firstCash);
            mouseClick(box(w, "txtCustomerCode"));
            box(w, "txtCustomerCode")->selectAll();
            // "*spent" leaves the code as it is and lowers M001's balance directly in the
            // database.
            if (then == "*spent") {
                ExecuteSQL("UPDATE Member SET chongzhi = 20 WHERE MemberCode = 'M001'");
            } else {
                // Backspace deletes the selected code; an empty "then" leaves it cleared.
                QTest::keyClick(focused(), Qt::Key_Backspace);
                type(then);
            }
            beforeF4 = std::make_unique<TestSupport::TableSnapshot>(tables);
            // F4 from the code box, never left, so the save itself has to look the code up.
            QTest::keyClick(focused(), Qt::Key_F4); // still in the code box
            settle();
            QVERIFY(w->isVisible());
            focusAfterRefusal = focused() ? focused()->objectName() : QString();
            cardAfterRefusal = box(w, "txtChongzhiD")->text();
            balanceAfterRefusal = TestSupport::shownText(child<QLabel>(w, "lblchongzhi"));
            // Rows with no expected bill end here with Cancel.
            if (bill.isEmpty()) {
                clickEnabled(w, "CancelButton");
                return;
            }
            // After a wrong-password refusal the cashier types the password and Return proposes
            // the card part again.
            if (!password.isEmpty()) {
                type(password);
                QTest::keyClick(focused(), Qt::Key_Return);
                mouseClick(box(w, "txtFactPay"));
                box(w, "txtFactPay")->selectAll();
            }
            // Cash typed into the box the focus is in, cash after the password step or after the
            // short refusal.
            type(cash);
            QTest::keyClick(focused(), Qt::Key_F4);
        },
        settlement);
    QVERIFY(beforeF4);
    // The first box is the refusal of the row.
    QCOMPARE(boxes.texts.value(0), refusal);
    QCOMPARE(focusAfterRefusal, refusedAt);
    QCOMPARE(balanceAfterRefusal, balanceShown);
    QCOMPARE(saved, !bill.isEmpty());
    if (bill.isEmpty()) {
        // Nothing written by the refused save, and nothing since.
        const TestSupport::TableSnapshot after(tables);
        // Nothing changed since the snapshot before F4, neither by the refused save nor by Cancel.
        QVERIFY2(after == *beforeF4, qPrintable(beforeF4->differences(after)));
    } else {
        QCOMPARE(boxes.texts, QStringList{refusal});
        // The refused save wrote nothing: the card part was dropped from the boxes.
        QCOMPARE(cardAfterRefusal, QStringLiteral("0"));
        QCOMPARE(billValue(billKey, "VoucherState"), QStringLiteral("0"));
        const QStringList stored{billValue(billKey, "CustomerCode"), billValue(billKey, "factpay"),
                                 billValue(billKey, "CashPay"), billValue(billKey, "COALESCE(chongzhipay, '-')"),
                                 billValue(billKey, "COALESCE(chongzhiIDCare, '-')")};
        QCOMPARE(stored, bill);
        // 结算 - goods cost 39.
        QCOMPARE(m(billValue(billKey, "Income")), m(bill.at(1)) - m("39"));
    }
    // chongzhi/sumValue/MemberValue of both cards: M001 after its 53 is spent on 121.6 is
    // 0/121.6/12.
    QStringList after;
    for (const char *code : {"M001", "M002"})
        after << memberValue(code, "chongzhi") + "/" + memberValue(code, "sumValue") + "/"
                + memberValue(code, "MemberValue");
    QCOMPARE(after, cards);
}

void tst_CloseHouse::billChangedElsewhereIsNotClosed_data()
{
    // Bills::Settlement used; the test finally compares it with VoucherState.
    QTest::addColumn<int>("kind");
    // SQL run as another station while the window shows E1.
    QTest::addColumn<QStringList>("otherStation");
    // The change named in the refusal.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("due"); // the amount due worked out again
    QTest::addColumn<QString>("room"); // the room number shown then

    // Two beers of 12 added to E1: 54 + 24 goods + 46 room charge = 124.
    const QString newBeers = "INSERT INTO ExpenseDetail (DetailID, ExpenseID, wareID, num, Price, oughtMoney, "
                             "ExpenseMoney, Income, isFree, isDel) VALUES ('D8', 'E1', 'W1', 2, 12, 24, 24, 15, 0, 0)";
    // Goods 54 + 24, room charge 46.
    QTest::newRow("two more beers, paid") << int(Bills::Paid) << QStringList{newBeers} << "消费明细"
                                          << "124"
                                          << "101";
    QTest::newRow("two more beers, free") << int(Bills::Free) << QStringList{newBeers} << "消费明细"
                                          << "124"
                                          << "101";
    QTest::newRow("two more beers, on account") << int(Bills::OnAccount) << QStringList{newBeers} << "消费明细"
                                                << "124"
                                                << "101";
    // Room 109 merged in: its beer and its room charge of 20 carried; goods
    // 66, room charge 46 + 20.
    QTest::newRow("a room merged in")
        << int(Bills::Paid)
        << QStringList{"INSERT INTO Expense (ExpenseID, theid, State, OpenTime) VALUES ('E9', 'R9', 1, '2024-01-01 "
                       "10:00')",
                       "INSERT INTO ExpenseDetail (DetailID, ExpenseID, wareID, num, Price, oughtMoney, ExpenseMoney, "
                       "Income, isFree, isDel) VALUES ('D9', 'E9', 'W1', 1, 12, 12, 12, 7.5, 0, 0)",
                       "UPDATE ExpenseDetail SET ExpenseID = 'E1' WHERE ExpenseID = 'E9'",
                       "UPDATE Expense SET oldMoney = 20 WHERE ExpenseID = 'E1'",
                       "DELETE FROM Expense WHERE ExpenseID = 'E9'"}
        << "消费明细、并台转入的包厢费"
        << "132"
        << "101";
    // D1 taken back: 100 - 24 = 76.
    QTest::newRow("a line taken back") << int(Bills::Free)
                                       << QStringList{"UPDATE ExpenseDetail SET isDel = 1 WHERE DetailID = 'D1'"}
                                       << "消费明细"
                                       << "76"
                                       << "101";
    // A restore brought the bill back as it was opened earlier: the buy-out
    // of 24 hours still charges 46.
    QTest::newRow("opening time restored")
        << int(Bills::OnAccount)
        << QStringList{"UPDATE Expense SET OpenTime = '"
                       + QDateTime::currentDateTime().addSecs(-7200).toString("yyyy-MM-dd HH:mm")
                       + "' WHERE ExpenseID = 'E1'"}
        << "开台时间"
        << "100"
        << "101";
    // The buy-out charge raised to 60: 54 + 60 = 114.
    QTest::newRow("the plan's buy-out price")
        << int(Bills::Paid) << QStringList{"UPDATE PayLevel SET MinMoneyA1 = 60 WHERE PayLevelID = 'P1'"} << "收费方案"
        << "114"
        << "101";
    // E1 moved to room 109 (R9) and R1 freed; the due stays 100 and the window shows 109.
    QTest::newRow("moved to room 109") << int(Bills::Paid)
                                       << QStringList{"UPDATE The SET State = 1, ExpenseID = 'E1' WHERE theid = 'R9'",
                                                      "UPDATE The SET State = 0, ExpenseID = '' WHERE theid = 'R1'",
                                                      "UPDATE Expense SET theid = 'R9' WHERE ExpenseID = 'E1'"}
                                       << "包厢"
                                       << "100"
                                       << "109";
}

// Another station changes the bill while the checkout window shows it: the
// save closes nothing, says what changed, and the window shows the new
// figures, which the cashier then settles.
void tst_CloseHouse::billChangedElsewhereIsNotClosed()
{
    QFETCH(int, kind);
    QFETCH(QStringList, otherStation);
    QFETCH(QString, changed);
    QFETCH(QString, due);
    QFETCH(QString, room);
    // The row's kind as the enum.
    const auto settlement = Bills::Settlement(kind);
    TestSupport::MessageRecorder rec;
    bool openAfterRefusal = false;
    QString dueShown;
    QString roomShown;
    QString billState;
    int roomState = -1;
    const bool saved = checkout([&](frmCloseHouse *w) {
        // Checkout of E1.
        shownForTyping(w, false);
        QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("100"));
        if (settlement == Bills::Paid)
            typeOver(box(w, "txtFactPay"), "100");
        // A signer for on account, typed as committed text.
        if (settlement == Bills::OnAccount)
            typeOverCommitted(box(w, "txtjzr"), "赵六");
        // Runs the SQL as another station while the window is open.
        QVERIFY(TestSupport::atAnotherStation(otherStation));
        // Paid by F4, free and on account by their buttons.
        closeAs(w, settlement);
        openAfterRefusal = w->isVisible();
        dueShown = box(w, "txtExpenseMoney")->text();
        roomShown = child<QLabel>(w, "lblHouse")->text();
        billState = billValue("E1", "State");
        // The room that holds E1 now, R9 after the move.
        roomState = RoomStates::read(room == "109" ? "R9" : "R1").state.toInt();
        // Settled again on the figures shown now.
        if (settlement == Bills::Paid)
            typeOver(box(w, "txtFactPay"), due);
        if (settlement == Bills::OnAccount)
            typeOverCommitted(box(w, "txtjzr"), "赵六");
        settle();
        // The second paid save by clicking OK instead of F4.
        if (settlement == Bills::Paid)
            mouseClick(w->OKButton);
        else
            closeAs(w, settlement);
    });
    // The due text is "still 100" when the new due is 100 and "from 100 to X" otherwise.
    const QString dueText = due == "100" ? QStringLiteral("应收金额仍为100.00元。")
                                         : QStringLiteral("应收金额由100.00元变为%1.00元。").arg(due);
    QStringList told{changedText(changed, dueText)};
    // Free and on account ask their question on both tries, around the refusal.
    if (settlement != Bills::Paid)
        told = QStringList{questionOf(settlement), told.first(), questionOf(settlement)};
    QCOMPARE(rec.texts(), told);
    QVERIFY(openAfterRefusal);
    // After the refusal the bill and its room are still open.
    QCOMPARE(billState, QStringLiteral("1"));
    QCOMPARE(roomState, 1);
    QCOMPARE(dueShown, due);
    QCOMPARE(roomShown, room);
    // The second save goes through on the new figures.
    QVERIFY(saved);
    QCOMPARE(billValue("E1", "State"), QStringLiteral("0"));
    // The kind's number is what is stored as VoucherState.
    QCOMPARE(billValue("E1", "VoucherState"), QString::number(kind));
    QCOMPARE(billValue("E1", "oughtMoney"), due);
    if (settlement == Bills::Paid)
        QCOMPARE(billValue("E1", "factpay"), due);
}

void tst_CloseHouse::billOnAccountChangedElsewhere_data()
{
    QTest::addColumn<QStringList>("otherStation");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("due");
    // A restore on another station brought back the bill with another
    // stored room charge: goods 10 + 60.
    QTest::newRow("stored room charge") << QStringList{"UPDATE Expense SET theMoney = 60 WHERE ExpenseID = 'P'"}
                                        << "包厢费"
                                        << "70";
    // A line of 12 added to P: 90 + 12 = 102.
    QTest::newRow("a line added") << QStringList{"INSERT INTO ExpenseDetail (DetailID, ExpenseID, wareID, num, Price, "
                                                 "oughtMoney, ExpenseMoney, Income, isFree, isDel) VALUES ('PD2', 'P', "
                                                 "'W1', 1, 12, 12, 12, 7.5, 0, 0)"}
                                  << "消费明细"
                                  << "102";
}

void tst_CloseHouse::billOnAccountChangedElsewhere()
{
    QFETCH(QStringList, otherStation);
    QFETCH(QString, changed);
    QFETCH(QString, due);
    TestSupport::MessageRecorder rec;
    bool openAfterRefusal = false;
    QString dueShown;
    QString stateAfterRefusal;
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            // Settlement mode with P chosen.
            shownForTyping(w, true);
            QCOMPARE(box(w, "txtExpenseMoney")->text(), QStringLiteral("90"));
            typeOver(box(w, "txtFactPay"), "90");
            QVERIFY(TestSupport::atAnotherStation(otherStation));
            mouseClick(w->OKButton);
            openAfterRefusal = w->isVisible();
            dueShown = box(w, "txtExpenseMoney")->text();
            // Still 2, on account, after the refusal.
            stateAfterRefusal = billValue("P", "VoucherState");
            typeOver(box(w, "txtFactPay"), due);
            settle();
            mouseClick(w->OKButton);
        },
        true);
    // Due worked out again from 90.
    QCOMPARE(rec.texts(), QStringList{changedText(changed, QStringLiteral("应收金额由90.00元变为%1.00元。").arg(due))});
    QVERIFY(openAfterRefusal);
    QCOMPARE(stateAfterRefusal, QStringLiteral("2"));
    QCOMPARE(dueShown, due);
    QVERIFY(saved);
    QCOMPARE(billValue("P", "VoucherState"), QStringLiteral("0"));
    QCOMPARE(billValue("P", "oughtMoney"), due);
}

void tst_CloseHouse::roomChargeStoredToTheFen_data()
{
    // Settlement here means settling P.
    QTest::addColumn<bool>("settlement"); // settle bill P instead of checking out E1
    // Bills::Settlement as int.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("roomShown");
    // Due shown and the paid cash.
    QTest::addColumn<QString>("due");
    // stored theMoney, ExpenseMoney, oughtMoney, factpay
    QTest::addColumn<QStringList>("stored");

    // E1 by time at 100 an hour in 20-minute units, 40 minutes: two units of
    // 33.3333, 66.6666; with 54 of goods 120.6666 due, 120.67: the bill
    // stores 66.67, so 54 + 66.67 = 120.67.
    QTest::newRow("paid") << false << int(Bills::Paid) << "66.67"
                          << "120.67" << QStringList{"66.67", "120.67", "120.67", "120.67"};
    QTest::newRow("free") << false << int(Bills::Free) << "66.67"
                          << "120.67" << QStringList{"66.67", "120.67", "120.67", "0"};
    QTest::newRow("on account") << false << int(Bills::OnAccount) << "66.67"
                                << "120.67" << QStringList{"66.67", "120.67", "120.67", "0"};
    // P put on account with 79.9999 stored and 10 of goods: 89.9999 due,
    // 90; settled, it stores 80.
    QTest::newRow("settled paid") << true << int(Bills::Paid) << "80.00"
                                  << "90" << QStringList{"80", "90", "90", "90"};
    QTest::newRow("settled free") << true << int(Bills::Free) << "80.00"
                                  << "90" << QStringList{"80", "90", "90", "0"};
}

void tst_CloseHouse::roomChargeStoredToTheFen()
{
    QFETCH(bool, settlement);
    QFETCH(int, kind);
    QFETCH(QString, roomShown);
    QFETCH(QString, due);
    QFETCH(QStringList, stored);
    const auto settlementKind = Bills::Settlement(kind);
    // The clock is pinned at 13:50:20, 40 minutes after E1's opening set below.
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(13, 50, 20)));
    // A by-time plan: 100 an hour in 20-minute units, as the comment on the data describes.
    TestSupport::newPricePlan("P20").byTime().slot(1, 0, 24, 100).unit(20).make();
    // E1 charged by time under P20, opened 13:10.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'P20', payLevelType = 1, OpenTime = '2026-12-16 13:10' "
               "WHERE ExpenseID = 'E1'");
    // P's stored room charge carries four places of decimals.
    ExecuteSQL("UPDATE Expense SET theMoney = 79.9999 WHERE ExpenseID = 'P'");
    const QString bill = settlement ? "P" : "E1";
    TestSupport::MessageRecorder rec;
    QString roomCharge, dueShown;
    const bool saved = checkout(
        [&](frmCloseHouse *w) {
            // The window opened on E1, or on P in settlement mode.
            shownForTyping(w, settlement);
            roomCharge = child<QLabel>(w, "lblHouseMoney")->text();
            dueShown = box(w, "txtExpenseMoney")->text();
            // Cash equal to the due.
            if (settlementKind == Bills::Paid)
                typeOver(box(w, "txtFactPay"), due);
            if (settlementKind == Bills::OnAccount)
                typeOverCommitted(box(w, "txtjzr"), "赵六");
            closeAs(w, settlementKind);
        },
        settlement);
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(roomCharge, roomShown);
    QCOMPARE(dueShown, due);
    const QStringList written{billValue(bill, "theMoney"), billValue(bill, "ExpenseMoney"),
                              billValue(bill, "oughtMoney"), billValue(bill, "factpay")};
    // Stored to the fen, for example theMoney 66.67 and not 66.6666.
    QCOMPARE(written, stored);
}

void tst_CloseHouse::closeTimeBeforeTheOpening_data()
{
    // ThisOperatorCloseTimeSet for the row; 0 leaves the close time box disabled.
    QTest::addColumn<int>("closeTimeSet");
    QTest::newRow("an operator who may set the close time") << 15;
    QTest::newRow("an operator who may not") << 0;
}

// The bill was opened on a station whose clock runs three hours ahead.
void tst_CloseHouse::closeTimeBeforeTheOpening()
{
    QFETCH(int, closeTimeSet);
    AppState::ThisOperatorCloseTimeSet = closeTimeSet;
    // The clock is pinned at 13:50:20.
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(13, 50, 20)));
    // E1 opened three hours later than now, 16:50.
    ExecuteSQL("UPDATE Expense SET OpenTime = '2026-12-16 16:50' WHERE ExpenseID = 'E1'");
    TestSupport::MessageRecorder rec;
    QStringList toldAtOpening;
    bool anyCloses = true;
    QString roomCharge, due, settleShown, change;
    bool closesAfterRecharge = false;
    QString roomChargeAfter;
    const bool saved = checkout([&](frmCloseHouse *w) {
        // The message shown while the window opened, before the callback runs.
        toldAtOpening = rec.texts();
        shownForTyping(w, false);
        roomCharge = child<QLabel>(w, "lblHouseMoney")->text();
        due = box(w, "txtExpenseMoney")->text();
        // True if any save button is enabled; none must be.
        anyCloses = w->OKButton->isEnabled() || w->cmdFreeMoney->isEnabled() || w->cmdPayAfter->isEnabled();
        typeOver(box(w, "txtFactPay"), "100");
        settleShown = box(w, "txtOughtMoney")->text();
        change = box(w, "txtTemp")->text();
        // F4, 免单 and 挂帐 pressed in turn; being disabled they show nothing.
        QTest::keyClick(w, Qt::Key_F4);
        mouseClick(w->cmdFreeMoney);
        mouseClick(w->cmdPayAfter);
        // An operator who may not move the close time stops here.
        if (!w->dtpCloseTime->isEnabled())
            return;
        // The operator sets the close time an hour after the opening and
        // has the bill charged again.
        w->dtpCloseTime->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(17, 50)));
        // 重新计费 at the new time: buy-out 46 again, and the save buttons enabled.
        mouseClick(w->cmdcal);
        closesAfterRecharge = w->OKButton->isEnabled() && w->cmdFreeMoney->isEnabled() && w->cmdPayAfter->isEnabled();
        roomChargeAfter = child<QLabel>(w, "lblHouseMoney")->text();
        typeOver(box(w, "txtFactPay"), "100");
        QTest::keyClick(w, Qt::Key_F4);
    });
    // The close time is shown to the minute with seconds 00.
    QCOMPARE(toldAtOpening, QStringList{closeBeforeOpenText("2026-12-16 13:50:00", "2026-12-16 16:50:00")});
    QVERIFY(!anyCloses);
    // The stay is unknown, and so are its charge and every amount holding
    // it: nothing to settle and no change worked out from the goods alone.
    QCOMPARE(roomCharge, QStringLiteral("未知"));
    QCOMPARE(due, QStringLiteral("未知"));
    QCOMPARE(settleShown, QString());
    QCOMPARE(change, QString());
    if (closeTimeSet == 0) {
        QVERIFY(!saved);
        QCOMPARE(rec.texts(), toldAtOpening);
        QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
        return;
    }
    QVERIFY(closesAfterRecharge);
    QCOMPARE(roomChargeAfter, QStringLiteral("46.00"));
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(rec.texts(), toldAtOpening);
    // Stored at the time the operator set.
    QCOMPARE(billValue("E1", "CloseTime"), QStringLiteral("2026-12-16 17:50:00"));
    QCOMPARE(billValue("E1", "theMoney"), QStringLiteral("46"));
}

void tst_CloseHouse::closeTimeMovedBeforeTheOpening_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("free") << int(Bills::Free);
    QTest::newRow("on account") << int(Bills::OnAccount);
}

// 免单 and 挂帐 stay offered after the close time changed; a close time moved
// before the opening is told and nothing is closed.
void tst_CloseHouse::closeTimeMovedBeforeTheOpening()
{
    QFETCH(int, kind);
    const auto settlement = Bills::Settlement(kind);
    // 240 minutes lets the close time move back the 90 minutes from 13:50 to 12:20.
    AppState::ThisOperatorCloseTimeSet = 240;
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(13, 50, 20)));
    // E1 opened at 12:50, after the 12:20 set below.
    ExecuteSQL("UPDATE Expense SET OpenTime = '2026-12-16 12:50' WHERE ExpenseID = 'E1'");
    TestSupport::MessageRecorder rec;
    QString focus;
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        typeOverCommitted(box(w, "txtjzr"), "赵六");
        w->dtpCloseTime->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(12, 20)));
        // The question comes, and then the refusal; the close time box gets the focus.
        closeAs(w, settlement);
        focus = focused() ? focused()->objectName() : QString();
    });
    QVERIFY(!saved);
    QCOMPARE(rec.texts(),
             (QStringList{questionOf(settlement), closeBeforeOpenText("2026-12-16 12:20:00", "2026-12-16 12:50:00")}));
    QCOMPARE(focus, QStringLiteral("dtpCloseTime"));
    QCOMPARE(billValue("E1", "State"), QStringLiteral("1"));
    // The room stays occupied.
    QCOMPARE(RoomStates::read("R1").state.toInt(), 1);
}

// A bill on account whose opening lies after this station's now: settling
// it would store a close time before its opening.
void tst_CloseHouse::billOnAccountOpenedLaterThanNow()
{
    // The clock is pinned at 19:00:10, before P's opening at 20:00.
    Clock::set(QDateTime(QDate(2024, 4, 1), QTime(19, 0, 10)));
    TestSupport::MessageRecorder rec;
    bool anyCloses = true;
    checkout(
        [&](frmCloseHouse *w) {
            // P chosen in settlement mode.
            shownForTyping(w, true);
            // Neither OK nor 免单 is enabled.
            anyCloses = w->OKButton->isEnabled() || w->cmdFreeMoney->isEnabled();
            typeOver(box(w, "txtFactPay"), "90");
            QTest::keyClick(w, Qt::Key_F4);
            // F4 and 免单 are pressed, yet only the message from opening is shown.
            mouseClick(w->cmdFreeMoney);
        },
        true);
    QVERIFY(!anyCloses);
    // The text omits the sentence for operators who may change the close time.
    QCOMPARE(rec.texts(),
             QStringList{
                 QStringLiteral("结帐时间 2024-04-01 19:00:00 早于这个帐单的开台时间 2024-04-01 20:00:00，不能结帐！\n"
                                "可能是开台或结帐的站点电脑时钟不准，请先核对各站点的时钟。")});
    // P stays on account.
    QCOMPARE(billValue("P", "VoucherState"), QStringLiteral("2"));
}

void tst_CloseHouse::closeTimeChangedSinceCharged_data()
{
    QTest::addColumn<int>("kind");
    // Minutes added to the close time shown.
    QTest::addColumn<int>("minutesMoved");
    // Close time expected after the save, to the minute.
    QTest::addColumn<QString>("closeTime");
    QTest::addColumn<QString>("roomCharge"); // charged again at the new time
    // Each kind with each move of the close time.
    for (const Bills::Settlement kind : {Bills::Paid, Bills::Free, Bills::OnAccount}) {
        const QByteArray name = kind == Bills::Paid ? "结帐" : kind == Bills::Free ? "免单" : "挂帐";
        // 13:00 to 16:00 four days later is 99 hours, 99 x 60 = 5940.
        QTest::newRow(name + ", four days later") << int(kind) << 4 * 24 * 60 << "2026-12-20 16:00"
                                                  << "5940";
        QTest::newRow(name + ", 15 minutes earlier") << int(kind) << -15 << "2026-12-16 15:45"
                                                     << "120";
    }
}

// A bill opened 13:00 and charged by the hour (60 an hour) shows 180 at
// 16:00. The close time is changed and a save pressed before 重新计费: the
// charge of 16:00 is not stored under the new time. After 重新计费 the bill
// closes at the new time with the charge worked out at it.
void tst_CloseHouse::closeTimeChangedSinceCharged()
{
    QFETCH(int, kind);
    QFETCH(int, minutesMoved);
    QFETCH(QString, closeTime);
    QFETCH(QString, roomCharge);
    const auto settlement = Bills::Settlement(kind);
    // The clock is pinned at 16:00:20.
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(16, 0, 20)));
    // E1 opened 13:00 and charged by the hour.
    ExecuteSQL("UPDATE Expense SET OpenTime = '2026-12-16 13:00', payLevelType = 1 WHERE ExpenseID = 'E1'");
    // 60 an hour: 3 hours give 180 at 16:00.
    ExecuteSQL("UPDATE PayLevel SET Price1 = 60 WHERE PayLevelID = 'P1'");
    TestSupport::MessageRecorder rec;
    QString chargedFirst;
    QStringList told;
    QString focus;
    QString stateAfterRefusal;
    QString chargedAgain;
    const bool saved = checkout([&](frmCloseHouse *w) {
        shownForTyping(w, false);
        chargedFirst = child<QLabel>(w, "lblHouseMoney")->text();
        typeOverCommitted(box(w, "txtjzr"), "赵六");
        // Moved by the row's minutes.
        w->dtpCloseTime->setDateTime(w->dtpCloseTime->dateTime().addSecs(60 * minutesMoved));
        // Pressed before 重新计费.
        closeAs(w, settlement);
        told = rec.texts();
        focus = focused() ? focused()->objectName() : QString();
        stateAfterRefusal = billValue("E1", "State");
        // 重新计费 at the new time.
        mouseClick(w->cmdcal);
        chargedAgain = child<QLabel>(w, "lblHouseMoney")->text();
        if (settlement == Bills::Paid)
            typeOver(box(w, "txtFactPay"), "99999");
        if (settlement == Bills::OnAccount)
            typeOverCommitted(box(w, "txtjzr"), "赵六");
        // The second try at the new charge.
        closeAs(w, settlement);
    });
    QCOMPARE(chargedFirst, QStringLiteral("180.00"));
    if (settlement == Bills::Paid) {
        // F4 greys out as the time changes: nothing is pressed at all.
        QCOMPARE(told, QStringList{});
    } else {
        QCOMPARE(told,
                 (QStringList{questionOf(settlement),
                              "结帐时间已改为 " + closeTime
                                  + "，窗口中的费用却是按 2026-12-16 16:00 计算的，本次没有结帐！\n"
                                    "请先点“重新计费”，核对按新结帐时间计算的费用后再结帐。"}));
        // Refused with the focus on 重新计费.
        QCOMPARE(focus, QStringLiteral("cmdcal"));
    }
    QCOMPARE(stateAfterRefusal, QStringLiteral("1"));
    QCOMPARE(chargedAgain, roomCharge + ".00");
    QVERIFY2(saved, qPrintable(rec.texts().join('|')));
    QCOMPARE(billValue("E1", "CloseTime"), closeTime + ":00");
    QCOMPARE(billValue("E1", "theMoney"), roomCharge);
    // ExpenseMoney is the new room charge plus the 54 in goods.
    QCOMPARE(Money::fromText(billValue("E1", "ExpenseMoney")), Money::fromText(roomCharge) + m("54"));
    QCOMPARE(billValue("E1", "VoucherState"), QString::number(kind));
}

void tst_CloseHouse::memberPriceChangedElsewhere_data()
{
    // SQL run as another station.
    QTest::addColumn<QString>("otherStation");
    // The change named in the refusal.
    QTest::addColumn<QString>("changed");
    // 结算 after a new lookup.
    QTest::addColumn<QString>("settle"); // the member price of a new lookup
    // 0.9 x 70 + 30.
    QTest::newRow("the level's factor") << "UPDATE MemberSetup SET discount = 0.9 WHERE SetupID = 'GOLD'"
                                        << "会员等级的折扣"
                                        << "93";
    // All 54 in goods paid in full: 0.8 x 46 + 54.
    QTest::newRow("beer now paid in full") << "UPDATE WareType SET isNomember = 1 WHERE WareTypeID = 'T1'"
                                           << "不参与会员折扣的商品"
                                           << "90.8";
}

// M1's gold card takes 0.8 off all but the 30 in fruit: 86 to settle. Another
// station changes what that price came from before 结帐: nothing is closed,
// the box says what changed, and a new lookup offers the price as stored now.
void tst_CloseHouse::memberPriceChangedElsewhere()
{
    QFETCH(QString, otherStation);
    QFETCH(QString, changed);
    QFETCH(QString, settle);
    TestSupport::MessageRecorder rec;
    QString offered;
    QString stateAfterRefusal;
    QString offeredAgain;
    const bool saved = checkout([&](frmCloseHouse *w) {
        w->chkPrint->setChecked(false);
        box(w, "txtCustomerCode")->setText("M1");
        // Looked up directly, since setText alone does not run the lookup.
        w->LoadMember();
        offered = box(w, "txtOughtMoney")->text();
        box(w, "txtpw")->setText("123");
        box(w, "txtFactPay")->setText("86");
        // The level or goods type changed while the window holds the price of 86.
        QVERIFY(TestSupport::atAnotherStation({otherStation}));
        // Refused: what the price came from has changed.
        clickEnabled(w, "OKButton");
        stateAfterRefusal = billValue("E1", "State");
        // Looked up again, it offers the price as stored now.
        box(w, "txtCustomerCode")->setText("M1");
        w->LoadMember();
        offeredAgain = box(w, "txtOughtMoney")->text();
        box(w, "txtpw")->setText("123");
        box(w, "txtFactPay")->setText(settle);
        clickEnabled(w, "OKButton");
    });
    QCOMPARE(offered, QStringLiteral("86"));
    // The amount due is unchanged at 100; only the member price moved.
    QCOMPARE(rec.texts(), QStringList{changedText(changed, QStringLiteral("应收金额仍为100.00元。"))});
    QCOMPARE(stateAfterRefusal, QStringLiteral("1"));
    QCOMPARE(offeredAgain, settle);
    QVERIFY(saved);
    QCOMPARE(billValue("E1", "factpay"), settle);
}

QEL_TEST_MAIN(tst_CloseHouse)
// The cashier's Tab walk through the window, from the member code round
// to it again, in checkout and in settlement mode.
void tst_CloseHouse::tabOrder_data()
{
    // false walks the checkout of E1; true walks settlement mode.
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QStringList>("walk");
    // Boxes met first in either mode, from the password box to the tab bar.
    const QStringList entries{"txtpw",  "txtOughtMoney", "txtChongzhiD", "txtFreePay",         "txtFactPay",
                              "txtjzr", "txtCloseDesc",  "txtTemp",      "qt_tabwidget_tabbar"};
    // The close time takes a Tab for each of its five parts.
    QTest::newRow("checkout") << false
                              << entries + QStringList{"dtpCloseTime", "dtpCloseTime",   "dtpCloseTime", "dtpCloseTime",
                                                       "dtpCloseTime", "lvwDetail",      "chkPrint",     "cmdcal",
                                                       "cmdPayAfter",  "cmdWinCal",      "cmdFreeMoney", "OKButton",
                                                       "CancelButton", "txtCustomerCode"};
    // 重新计费 and 挂帐 are hidden, 免单 and 结帐 wait for a chosen bill.
    QTest::newRow("settlement") << true << entries + QStringList{"txtjzrInfo",   "cmdFindjzrinfo", "lvwPayAfter",
                                                                 "lvwDetail",    "chkPrint",       "cmdWinCal",
                                                                 "CancelButton", "txtCustomerCode"};
}

void tst_CloseHouse::tabOrder()
{
    QFETCH(bool, settlement);
    QFETCH(QStringList, walk);
    QStringList seen;
    checkout(
        [&](frmCloseHouse *w) {
            activate(w);
            // The walk starts in the code box and ends when Tab returns to it.
            w->memberPanel->txtCustomerCode->setFocus();
            // At most 40 Tabs, so a tab chain that never returns to the code box still ends.
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(focused(), Qt::Key_Tab);
                QWidget *f = focused();
                QVERIFY(f);
                // A list's viewport or a tab bar stands for its owner.
                QWidget *named = f;
                // Walks up to the nearest named ancestor, as a viewport or tab bar has no object
                // name.
                while (named && named->objectName().isEmpty())
                    named = named->parentWidget();
                seen << (named ? named->objectName() : QStringLiteral("?"));
                if (f == w->memberPanel->txtCustomerCode)
                    break;
            }
            // Closes the dialog, so the modal loop ends without a save.
            w->reject();
        },
        settlement);
    // The whole walk, down to the code box again.
    QCOMPARE(seen, walk);
}

#include "tst_closehouse.moc"
