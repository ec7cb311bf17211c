/*
 * Drives the frmChongzhi top-up dialog through its modal loop and checks what it writes to the
 * Member and chongzhi tables, which message boxes it raises, where focus lands and what receipt it
 * prints. Each test first registers a callback with ModalDriver under the dialog's name, then
 * calls Add; the callback types into the boxes and clicks buttons while the dialog is open, and
 * Add's result tells whether a top-up was saved. init gives every test a fresh ProgramDir holding
 * three members and resets operator, company and print settings, while one PrintCapture serves the
 * whole run and only its job list is cleared per test. Data-driven tests pair a _data function
 * with rows read back through QFETCH.
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Dialogs.h"
#include "DocFixture.h"
#include "ListView.h"
#include "PrintCapture.h"
#include "RealBoxes.h"
#include "RecordSet.h"
#include "Report.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChongzhi.h"
#include "frmMemberList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace DbAccess;

namespace {

using TestSupport::child;
using TestSupport::click;
using TestSupport::setText;
using TestSupport::textOf;

// The where text is pasted into the SQL verbatim, so callers quote their own literals, as 779 does
// by doubling the apostrophe in O'3; an empty where counts the whole table.
int count(const QString &table, const QString &where = QString())
{
    return queryValue("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where)).toInt();
}

double balance(const QString &code)
{
    return queryValue("SELECT chongzhi FROM Member WHERE MemberCode='" + code + "'").toDouble();
}

} // namespace

// Each slot depends on init having rebuilt the database and recorders, so slots share no rows;
// only m_print outlives a single test.
class TestChongzhi : public QObject
{
    Q_OBJECT

private slots:
    // One capture for the whole run; init empties its job list so each test counts only its own
    // print jobs.
    void initTestCase() { m_print = std::make_unique<TestSupport::PrintCapture>(); }
    void cleanupTestCase() { m_print.reset(); }
    // Runs before every slot, so each test sees exactly these three members, the operator 收银员甲 and
    // the company details that the receipt checks at 242 expect.
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        // A01 is given no chongzhi, so its balance starts as NULL; receiptExamples overwrites it
        // per row at 212.
        insertRow("Member", {{"MemberCode", "A01"}, {"MemberName", "张三"}, {"State", 0}});
        // State 1 is the card the tests expect to be refused as stopped; its balance of 5 must
        // survive every refusal (626).
        insertRow("Member", {{"MemberCode", "S02"}, {"MemberName", "停卡"}, {"State", 1}, {"chongzhi", 5}});
        // The apostrophe in the code tests that lookups and inserts quote it; the balance of 7 is
        // the base for the 107 checked at 780.
        insertRow("Member", {{"MemberCode", "O'3"}, {"MemberName", "欧阳"}, {"State", 0}, {"chongzhi", 7}});
        AppState::ThisOperatorID = "ph158";
        AppState::ThisOperatorName = "收银员甲";
        SystemInfo::ThisCompanyName = "青禾KTV";
        SystemInfo::ThisCompanyAddress = "人民路1号";
        SystemInfo::ThisCompanyPhone = "1234567";
        // Printing is on by default, so the dialog's chkPrint starts ticked (218) and a successful
        // save yields one print job; noPrintWhenUnticked turns it off again.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintChongzhi = true; });
        m_print->jobs.clear();
        // Created after the settings change, so every box from here until cleanup is recorded;
        // refusedAmountKeepsWhatWasTyped resets it to let real boxes show.
        m_boxes = std::make_unique<TestSupport::MessageRecorder>();
        m_modal = std::make_unique<TestSupport::ModalDriver>();
    }
    // Releases the drivers in the reverse order of their creation in init, the program directory
    // last.
    void cleanup()
    {
        m_modal.reset();
        m_boxes.reset();
        m_dir.reset();
    }

    // Amounts are stored and printed to the fen (halves away from zero),
    // the new balance as stored.
    void receiptExamples_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credited");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored"); // the balance afterwards
        QTest::addColumn<QStringList>("row"); // factpay, thismemoney as stored
        QTest::addColumn<QStringList>("printed");
        // Worked example: the card holds 0, so 储值 shows "0"; 100 received and 120 credited leave
        // the stored balance at 0 + 120 = 120, and the receipt prints all three to two decimals.
        QTest::newRow("received 100, credited 120")
            << "0"
            << "100"
            << "120"
            << "0"
            << "120" << QStringList{"100", "120"} << QStringList{"实收100.00", "充值120.00", "余额120.00"};
        // 储值 shows the stored 10.6 as "11", while the new balance is stored and printed exactly:
        // 10.6 + 100 = 110.6, printed 110.60.
        QTest::newRow("balance 10.6, credited 100")
            << "10.6"
            << "100"
            << "100"
            << "11"
            << "110.6" << QStringList{"100", "100"} << QStringList{"实收100.00", "充值100.00", "余额110.60"};
        // An empty before binds NULL at 213; the card then counts as 0, shown "0", and 1234.6 is
        // printed grouped and to two decimals as 1,234.60.
        QTest::newRow("1234.6 with separators") << ""
                                                << "1234.6"
                                                << "1234.6"
                                                << "0"
                                                << "1234.6" << QStringList{"1234.6", "1234.6"}
                                                << QStringList{"实收1,234.60", "充值1,234.60", "余额1,234.60"};
        // A negative credit is allowed while the result stays at or above zero: 50 − 20 = 30, and
        // a received amount of 0 is accepted.
        QTest::newRow("negative credit lowers")
            << "50"
            << "0"
            << "-20"
            << "50"
            << "30" << QStringList{"0", "-20"} << QStringList{"实收0.00", "充值-20.00", "余额30.00"};
        // Once stored as typed and printed as 601.
        QTest::newRow("below the fen") << ""
                                       << "500.005"
                                       << "600.555"
                                       << "0"
                                       << "600.56" << QStringList{"500.01", "600.56"}
                                       << QStringList{"实收500.01", "充值600.56", "余额600.56"};
        // The boxes take ten characters.
        QTest::newRow("the largest amount") << "99999999"
                                            << "99999999.9"
                                            << "0.99"
                                            << "99999999"
                                            << "99999999.99" << QStringList{"99999999.9", "0.99"}
                                            << QStringList{"实收99,999,999.90", "充值0.99", "余额99,999,999.99"};
    }
    // Fills one member's balance, lets the callback check the shown fields and save, then compares
    // the stored balance, the single history row, the operator, description and time, and finally
    // the receipt's text and word positions.
    void receiptExamples()
    {
        QFETCH(QString, before);
        QFETCH(QString, received);
        QFETCH(QString, credited);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QStringList, row);
        QFETCH(QStringList, printed);
        // An empty before column binds a null QVariant, so the row stores NULL rather than 0.
        ExecuteSQL("UPDATE Member SET chongzhi=? WHERE MemberCode='A01'",
                   {before.isEmpty() ? QVariant() : QVariant(before.toDouble())});
        // When Add receives a code the member is already chosen, so the code box must be read-only
        // and the name and balance filled in before anything is typed.
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            QVERIFY(child<QLineEdit>(d, "txtMemberCode")->isReadOnly());
            QCOMPARE(textOf(d, "txtMemberName"), QString("张三"));
            QCOMPARE(textOf(d, "txtchongzhi"), shown);
            QVERIFY(d->findChild<QCheckBox *>("chkPrint")->isChecked());
            setText(d, "txtFactPay", received);
            setText(d, "txtThisMemoney", credited);
            setText(d, "txtDesc", "备注");
            click(d, "cmdSave");
        });
        // Taken one second early so that an OperatorTime stored within the same second as the save
        // still falls inside the window checked at 236.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        frmChongzhi dialog;
        QVERIFY(dialog.Add("A01"));
        QCOMPARE(m_boxes->texts(), QStringList());
        QCOMPARE(query("SELECT chongzhi FROM Member WHERE MemberCode='A01'").text(0), stored);
        RecordSet rs = query("SELECT * FROM chongzhi");
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text("MemberCode"), QString("A01"));
        QCOMPARE(QStringList({rs.text("factpay"), rs.text("thismemoney")}), row);
        QCOMPARE(rs.text("operatorname"), QString("收银员甲"));
        QCOMPARE(rs.text("Description"), QString("备注"));
        const QDateTime at = rs.dateTime("OperatorTime");
        // Milliseconds are stripped from the lower bound too, so a stored time without
        // milliseconds still compares as not before the start.
        QVERIFY(at >= start.addMSecs(-start.time().msec()) && at <= QDateTime::currentDateTime());
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(m_print->jobs.first().report, QString("DRChongzhi"));
        // The receipt is matched against its extracted PDF text, so each caption and amount from
        // the printed column must appear run together, e.g. 实收100.00.
        const QString text = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs.first().pdfFile));
        for (const QString &p : printed)
            QVERIFY2(text.contains(p), qPrintable(p + " not in " + text));
        for (const QString &p :
             {"青禾KTV", "储值卡充值单", "地址：人民路1号", "电话：1234567", "会员号A01", "姓名张三", "操作员收银员甲"})
            QVERIFY2(text.contains(p), qPrintable(QString(p) + " not in " + text));
        // The time is expected to minute precision, with date and time joined by the squeezed
        // text.
        QVERIFY(text.contains("时间" + at.toString("yyyy-MM-ddHH:mm")));
        // Each amount one word on the receipt, apart from its caption.
        const QList<DocFixture::PdfWord> words = DocFixture::pdfWords(m_print->jobs.first().pdfFile);
        // The receipt's own layout is loaded so the right edge below follows the report rather
        // than a fixed figure.
        const Report receipt = Report::load("DRChongzhi");
        const ReportLayout &layout = receipt.layout();
        // The printable right edge, taken from the layout's left margin plus width divided by 20,
        // with 0.5 of slack; every amount must end at or before it.
        const double rightEdge = (layout.marginLeft + layout.width) / 20.0 + 0.5;
        for (const QString &p : printed) {
            // Every printed entry starts with a two-character caption: 实收100.00 splits into 实收 and
            // 100.00, and each half must be a separate word on the page.
            const QString caption = p.left(2);
            const QString amount = p.mid(2);
            const auto find = [&](const QString &t) {
                return std::find_if(words.begin(), words.end(), [&](const auto &w) { return w.text == t; });
            };
            const auto c = find(caption);
            const auto a = find(amount);
            QVERIFY2(c != words.end() && a != words.end(), qPrintable(p + " is not two words"));
            // At least 2.0 between the caption's right and the amount's left, so the two are not
            // one word, and the amount must not run past the right edge.
            QVERIFY2(a->box.left() - c->box.right() >= 2.0 && a->box.right() <= rightEdge, qPrintable(p));
        }
    }

    // With PrintChongzhi off the checkbox starts unticked; the save still credits 10 and no print
    // job is produced.
    void noPrintWhenUnticked()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintChongzhi = false; });
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            QVERIFY(!d->findChild<QCheckBox *>("chkPrint")->isChecked());
            setText(d, "txtFactPay", "10");
            setText(d, "txtThisMemoney", "10");
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        QVERIFY(dialog.Add("A01"));
        QCOMPARE(balance("A01"), 10.0);
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A receipt that cannot print: the top-up is committed and a plain box
    // tells the failure afterwards, outside the transaction.
    void receiptFailureToldAfterCommit()
    {
        // Makes the next print fail; mend at 299 restores output for later tests.
        QVERIFY(m_print->breakOutput());
        QList<Dialogs::Shown> shown;
        // Starts true, so the final check fails unless the handler actually ran and found no open
        // transaction.
        bool inTransactionAtBox = true;
        // Records each box and whether a database transaction was open when it appeared, answering
        // Ok so the dialog carries on.
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            shown << s;
            inTransactionAtBox = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            setText(d, "txtFactPay", "10");
            setText(d, "txtThisMemoney", "10");
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        const bool added = dialog.Add("A01");
        // Removed before any assertion, so a failing check cannot leave the handler or the broken
        // output in place for the next test.
        Dialogs::setMessageHandler({});
        m_print->mend();
        QVERIFY(added);
        // The balance already holds the 10, showing the top-up was committed although the receipt
        // did not print.
        QCOMPARE(balance("A01"), 10.0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::NoIcon);
        // The box must start with this text and carry more after it (306), the print error being
        // appended; it has no icon (303).
        const QString head = QStringLiteral("充值已完成，但单据没有打印：储值卡充值单：");
        QVERIFY2(shown[0].text.startsWith(head), qPrintable(shown[0].text));
        QVERIFY(shown[0].text.size() > head.size());
        QVERIFY(!inTransactionAtBox);
    }

    // Each row is refused on 保存 with one box, and the focus goes to the box that caused it;
    // received problems are found before credited ones in rows where both are typed.
    void checks_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credited");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("received empty") << ""
                                        << "10"
                                        << "请输入实收金额！"
                                        << "txtFactPay";
        QTest::newRow("received text") << "十"
                                       << "10"
                                       << "请输入实收金额！"
                                       << "txtFactPay";
        QTest::newRow("credited not a number") << "10"
                                               << "10元"
                                               << "请输入充值金额！"
                                               << "txtThisMemoney";
        // "inf" parses as a double in many readers, yet is refused as not an amount.
        QTest::newRow("received inf") << "inf"
                                      << "10"
                                      << "请输入实收金额！"
                                      << "txtFactPay";
        // "1,000" is a thousand; a comma that groups nothing is no number.
        QTest::newRow("credited with a separator not by thousands") << "10"
                                                                    << "1,00"
                                                                    << "请输入充值金额！"
                                                                    << "txtThisMemoney";
        // Full-width digits with a full-width comma as decimal mark are refused as no number,
        // unlike the full-width point accepted at 459.
        QTest::newRow("received with a decimal comma") << QStringLiteral("１０，５") << "10"
                                                       << "请输入实收金额！"
                                                       << "txtFactPay";
        // Full-width digits are read as digits, so nine of them exceed the maximum and draw the
        // range message rather than the not-a-number one.
        QTest::newRow("credited full-width past the box")
            << "10" << QStringLiteral("１２３４５６７８９") << "金额超出范围，最大为99999999.99！"
            << "txtThisMemoney";
        // Once stored as 0 and as 50,000,000,000,000.
        QTest::newRow("received 1e14") << "1e14"
                                       << "10"
                                       << "金额超出范围，最大为99999999.99！"
                                       << "txtFactPay";
        // 12345e13 is 1.2345e17, far above 99999999.99, so it draws the range message instead of
        // being read as a number that fits.
        QTest::newRow("credited 12345e13") << "10"
                                           << "12345e13"
                                           << "金额超出范围，最大为99999999.99！"
                                           << "txtThisMemoney";
        QTest::newRow("received 20 digits") << "99999999999999999999"
                                            << "10"
                                            << "金额超出范围，最大为99999999.99！"
                                            << "txtFactPay";
        // 1e400 overflows a double; it must still draw the range message, not the not-a-number
        // one.
        QTest::newRow("credited 1e400") << "10"
                                        << "1e400"
                                        << "金额超出范围，最大为99999999.99！"
                                        << "txtThisMemoney";
        // Once saved without a word, leaving the card at -50.
        QTest::newRow("negative on an empty card")
            << QStringLiteral("－５０") << QStringLiteral("－５０") << "此会员的储卡余额为0.00，充值后余额不能小于0！"
            << "txtThisMemoney";
        // −0.005 rounds away from zero to −0.01, so on an empty card the result is below zero and
        // refused.
        QTest::newRow("half a fen below zero") << "0"
                                               << "-0.005"
                                               << "此会员的储卡余额为0.00，充值后余额不能小于0！"
                                               << "txtThisMemoney";
    }
    // A refused save leaves the dialog open; the callback returns after one click, so Add reports
    // false and nothing reaches the chongzhi table.
    void checks()
    {
        QFETCH(QString, received);
        QFETCH(QString, credited);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QString focused;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            setText(d, "txtFactPay", received);
            setText(d, "txtThisMemoney", credited);
            click(d, "cmdSave");
            // Read right after the click while the dialog is still open, since focus is what the
            // refusal sets.
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add("A01"));
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QCOMPARE(focused, focus);
        QCOMPARE(count("chongzhi"), 0);
    }

    // A refused amount takes the focus back with the typed text as it
    // stands, unselected: the next key goes on after it, as the cashier left it.
    void refusedAmountKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credited");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("after"); // the box once "9" is typed
        QTest::newRow("received letters") << "abc"
                                          << "10"
                                          << "请输入实收金额！"
                                          << "txtFactPay"
                                          << "abc9";
        QTest::newRow("credited past the box") << "10"
                                               << "1e400"
                                               << "金额超出范围，最大为99999999.99！"
                                               << "txtThisMemoney"
                                               << "1e4009";
    }
    // Uses real message boxes and real mouse and key events, so focus and selection are those a
    // cashier would see after the box is closed.
    void refusedAmountKeepsWhatWasTyped()
    {
        QFETCH(QString, received);
        QFETCH(QString, credited);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, after);
        // The recorder is released first so that RealBoxes, not the recorder, sees the box; the
        // texts are then read from boxes instead of m_boxes.
        m_boxes.reset();
        RealBoxes boxes;
        QString focused;
        QString selected;
        QString typed;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            // Real key and mouse events only reach an active window, so the test waits until the
            // dialog is active.
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            TestSupport::clickAndType(child<QLineEdit>(d, "txtFactPay"), received);
            TestSupport::clickAndType(child<QLineEdit>(d, "txtThisMemoney"), credited);
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
            // Gives the box and the returning focus time to settle before the focused widget is
            // read.
            QTest::qWait(100);
            QWidget *now = d->focusWidget();
            focused = now ? now->objectName() : QString();
            // Typing 9 into the focused box shows where the cursor was: with nothing selected it
            // is appended, e.g. abc becomes abc9.
            if (auto *box = qobject_cast<QLineEdit *>(now)) {
                selected = box->selectedText();
                QTest::keyClick(box, Qt::Key_9);
                typed = box->text();
            }
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add("A01"));
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(focused, focus);
        QCOMPARE(selected, QString());
        QCOMPARE(typed, after);
        QCOMPARE(count("chongzhi"), 0);
    }

    // Leaving 实收 or 充值 shows the figure 保存 takes: to the fen, read
    // whole where thousands are grouped; what a save refuses stays as typed.
    void amountShowsTheSavedFigureWhenLeft_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("top-up below the fen") << "txtThisMemoney"
                                              << "600.555"
                                              << "600.56";
        QTest::newRow("received grouped, below the fen") << "txtFactPay"
                                                         << "1,000.005"
                                                         << "1000.01";
        // Full-width minus, digits and point are read as −50.5, and the shown figure is not padded
        // to two decimals.
        QTest::newRow("full-width negative top-up") << "txtThisMemoney" << QStringLiteral("－５０．５") << "-50.5";
        QTest::newRow("misgrouped stays as typed") << "txtFactPay"
                                                   << "1,10"
                                                   << "1,10";
        QTest::newRow("no number stays as typed") << "txtThisMemoney"
                                                  << "abc"
                                                  << "abc";
    }
    // Types into one amount box, tabs out and reads what the box shows, then cancels, so Add is
    // false and nothing is saved.
    void amountShowsTheSavedFigureWhenLeft()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QString left;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            auto *edit = child<QLineEdit>(d, box.toLatin1().constData());
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::mouseClick(edit, Qt::LeftButton);
            QVERIFY(edit->hasFocus());
            // Ctrl+A selects whatever the box holds so the typed text replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            TestSupport::typeCommitted(edit, typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            QVERIFY(!edit->hasFocus());
            left = edit->text();
            QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add("A01"));
        QCOMPARE(left, shown);
        QCOMPARE(count("chongzhi"), 0);
    }

    // The dialog showed 100 on the card; another station spent 90 of it
    // before 保存. The correction typed (-50) is judged against the balance
    // as stored, named to the fen, and nothing is written; -10.004, to the
    // fen, then empties the card.
    void correctionJudgedOnTheStoredBalance()
    {
        ExecuteSQL("UPDATE Member SET chongzhi=100 WHERE MemberCode='A01'");
        QString shown, focused, after;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            shown = textOf(d, "txtchongzhi");
            // Stands in for the other station's spending, after the dialog has read and shown 100.
            ExecuteSQL("UPDATE Member SET chongzhi=10 WHERE MemberCode='A01'");
            for (const char *name : {"txtFactPay", "txtThisMemoney"}) {
                auto *box = child<QLineEdit>(d, name);
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, "-50");
            }
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            // Counted inside the callback, before the second save, to prove the refused save wrote
            // no row.
            after = QString::number(count("chongzhi"));
            auto *credit = child<QLineEdit>(d, "txtThisMemoney");
            // The refusal must leave the credit text selected, so the next keys replace −50
            // instead of appending to it.
            QVERIFY(credit->hasSelectedText());
            QTest::keyClicks(credit, "-10.004");
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
        });
        frmChongzhi dialog;
        QVERIFY(dialog.Add("A01"));
        QCOMPARE(shown, QString("100"));
        QCOMPARE(m_boxes->texts(), QStringList{"此会员的储卡余额为10.00，充值后余额不能小于0！"});
        QCOMPARE(focused, QString("txtThisMemoney"));
        QCOMPARE(after, QString("0"));
        // The received box still holds −50 on the second save; only the credited −10 is checked
        // here.
        QCOMPARE(query("SELECT thismemoney FROM chongzhi").text(0), QString("-10"));
        QCOMPARE(balance("A01"), 0.0);
    }

    // Opened without a code, the dialog lets the cashier type one and press Enter; three lookups
    // are refused in order before a choice sticks, giving exactly the three boxes checked at 555.
    void lookupByTypedCode()
    {
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            auto *w = static_cast<frmChongzhi *>(d);
            QVERIFY(!child<QLineEdit>(d, "txtMemberCode")->isReadOnly());
            // With no member chosen, 保存 draws the first box and saves nothing.
            click(d, "cmdSave"); // nobody chosen yet
            setText(d, "txtMemberCode", "nobody");
            emit child<QLineEdit>(d, "txtMemberCode")->returnPressed();
            setText(d, "txtMemberCode", "S02");
            emit child<QLineEdit>(d, "txtMemberCode")->returnPressed();
            // Neither the unknown code nor the stopped card leaves a chosen member.
            QCOMPARE(w->chosenCode(), QString());
            setText(d, "txtMemberCode", "O'3");
            emit child<QLineEdit>(d, "txtMemberCode")->returnPressed();
            QCOMPARE(textOf(d, "txtMemberName"), QString("欧阳"));
            QCOMPARE(textOf(d, "txtchongzhi"), QString("7"));
            setText(d, "txtFactPay", "5");
            // Another code replaces the choice and empties the amounts.
            setText(d, "txtMemberCode", "a01");
            emit child<QLineEdit>(d, "txtMemberCode")->returnPressed();
            QCOMPARE(w->chosenCode(), QString("A01"));
            QCOMPARE(textOf(d, "txtMemberCode"), QString("A01"));
            QCOMPARE(textOf(d, "txtFactPay"), QString());
            setText(d, "txtFactPay", "30");
            setText(d, "txtThisMemoney", "30");
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        QVERIFY(dialog.Add(QString()));
        QCOMPARE(m_boxes->texts(),
                 QStringList({"请输入正确的会员编号！", "没找到这个会员！请检查您输入的会员编号是否正确！",
                              "不能操作此会员的数据，因为此会员已暂停服务！"}));
        QCOMPARE(count("chongzhi", "MemberCode='A01' AND thismemoney=30"), 1);
        QCOMPARE(balance("A01"), 30.0);
    }

    // A member query that cannot run shows its own box only; no member is
    // chosen, the code box is ready for another try, and the dialog goes on.
    void memberReadFails_data()
    {
        QTest::addColumn<QString>("passed");
        QTest::newRow("typed") << QString();
        QTest::newRow("chosen in the list") << "A01";
    }
    // Makes the first database read fail; with a code passed that read happens in Add before the
    // dialog shows, otherwise on Enter. Either way only the fault box appears, the name stays
    // empty and a later 保存 asks for a member code.
    void memberReadFails()
    {
        QFETCH(QString, passed);
        // Starts as "?" so the check at 590 proves the callback ran and found the name empty.
        QString name = "?";
        QStringList afterFault;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            if (passed.isEmpty()) {
                setText(d, "txtMemberCode", "A01");
                QTest::keyClick(child<QLineEdit>(d, "txtMemberCode"), Qt::Key_Return);
            }
            name = textOf(d, "txtMemberName");
            afterFault = m_boxes->texts();
            setText(d, "txtFactPay", "10");
            setText(d, "txtThisMemoney", "10");
            click(d, "cmdSave");
        });
        DbAccess::failReadAt(1);
        frmChongzhi dialog;
        QVERIFY(!dialog.Add(passed));
        // Reset right after Add so later reads in this test and later tests run normally.
        DbAccess::failReadAt(0);
        QCOMPARE(name, QString());
        QCOMPARE(afterFault,
                 QStringList{"Error 9999 (injected fault at read 1) in procedure GetRecordSet of Module "
                             "ZRmdDbAccess"});
        QCOMPARE(m_boxes->texts().mid(1), QStringList{"请输入正确的会员编号！"});
        QCOMPARE(count("chongzhi"), 0);
    }

    // A stopped card, or a code gone meanwhile, passed from the list: the
    // box is shown before the dialog, the locked code box stays empty and
    // only 取消 leaves.
    void stoppedCardFromTheList_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped") << "S02"
                                 << "不能操作此会员的数据，因为此会员已暂停服务！";
        QTest::newRow("gone") << "X99"
                              << "没找到这个会员！请检查您输入的会员编号是否正确！";
    }
    // With a stopped or unknown code passed in, the box appears before the dialog, whose code box
    // is locked and empty, so 保存 can only ask for a code; S02 keeps its 5.
    void stoppedCardFromTheList()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            QVERIFY(child<QLineEdit>(d, "txtMemberCode")->isReadOnly());
            QCOMPARE(textOf(d, "txtMemberCode"), QString());
            QCOMPARE(textOf(d, "txtMemberName"), QString());
            setText(d, "txtFactPay", "10");
            setText(d, "txtThisMemoney", "10");
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add(code));
        QCOMPARE(m_boxes->texts(), QStringList({message, "请输入正确的会员编号！"}));
        QCOMPARE(count("chongzhi"), 0);
        QCOMPARE(balance("S02"), 5.0);
    }

    void memberGoneOrStoppedBeforeSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("deleted") << "DELETE FROM Member WHERE MemberCode='A01'"
                                 << "充值失败，没找个此会员的资料！请核对此会员数据是否已被清除！"
                                 << int(QMessageBox::NoIcon);
        QTest::newRow("stopped") << "UPDATE Member SET State=1 WHERE MemberCode='A01'"
                                 << "不能操作此会员的数据，因为此会员已暂停服务！" << int(QMessageBox::Warning);
    }
    // The member is deleted or stopped between lookup and 保存; the save is refused with a box whose
    // icon differs per case, no history row is written and the balance stays unset.
    void memberGoneOrStoppedBeforeSave()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(int, icon);
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            setText(d, "txtFactPay", "100");
            setText(d, "txtThisMemoney", "100");
            ExecuteSQL(change); // another station, between lookup and save
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add("A01"));
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QCOMPARE(int(m_boxes->shown.first().icon), icon);
        QCOMPARE(count("chongzhi"), 0);
        // Also holds when the row is deleted, since no A01 row then matches.
        QCOMPARE(count("Member", "chongzhi<>0 AND MemberCode='A01'"), 0);
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A balance damaged outside the program shows as 0; the top-up would
    // store a figure that was never there over it, so it is refused with a
    // box naming the member and the field, and nothing is written. The
    // amounts are typed, 保存 clicked.
    void damagedBalanceRefusesTheTopUp_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL literal
        QTest::addColumn<QString>("shown"); // in 储值: never a number some reader makes of it
        QTest::newRow("abc") << "'abc'"
                             << "数据已损坏";
        QTest::newRow("1e999") << "'1e999'"
                               << "数据已损坏";
        QTest::newRow("full-width 5") << "'５'"
                                      << "数据已损坏";
        // A grouped "1,000" counts as damaged in the stored balance, although typed amounts accept
        // thousands separators.
        QTest::newRow("thousands comma") << "'1,000'"
                                         << "数据已损坏";
    }
    // Stores text that is no plain number; 储值 shows a damage notice and 保存 is refused with the
    // dialog left open and both tables unchanged, compared row by row.
    void damagedBalanceRefusesTheTopUp()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        ExecuteSQL("UPDATE Member SET chongzhi = " + stored + " WHERE MemberCode = 'A01'");
        // Taken after the damaged value is written, so the comparison at 704 checks only what the
        // save attempt changed.
        const TestSupport::TableSnapshot before({"Member", "chongzhi"});
        QString balance;
        bool open = false;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            balance = textOf(d, "txtchongzhi");
            for (const char *name : {"txtFactPay", "txtThisMemoney"}) {
                auto *box = child<QLineEdit>(d, name);
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, "100");
            }
            QTest::mouseClick(child<QPushButton>(d, "cmdSave"), Qt::LeftButton);
            open = d->isVisible();
        });
        frmChongzhi dialog;
        QVERIFY(!dialog.Add("A01"));
        QVERIFY(open);
        QCOMPARE(balance, shown);
        QCOMPARE(m_boxes->texts(),
                 QStringList{"会员 A01（张三）的“储值”数据已损坏，不是有效的数字，本次操作没有保存！"
                             "请先修正这个数据。"});
        const TestSupport::TableSnapshot after({"Member", "chongzhi"});
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A balance stored as an empty or blank text is none, as NULL is: shown
    // as 0, and the top-up credits the card from nothing.
    void blankBalanceIsNone_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL literal
        QTest::newRow("empty text") << "''";
        QTest::newRow("blank text") << "'  '";
    }
    // Empty or blank text in the balance is treated as no balance: 储值 shows 0 and crediting 100
    // stores 100 with no box.
    void blankBalanceIsNone()
    {
        QFETCH(QString, stored);
        ExecuteSQL("UPDATE Member SET chongzhi = " + stored + " WHERE MemberCode = 'A01'");
        QString balance;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            balance = textOf(d, "txtchongzhi");
            setText(d, "txtFactPay", "100");
            setText(d, "txtThisMemoney", "100");
            click(d, "cmdSave");
        });
        frmChongzhi dialog;
        QVERIFY(dialog.Add("A01"));
        QCOMPARE(balance, QString("0"));
        QCOMPARE(m_boxes->texts(), QStringList());
        QCOMPARE(query("SELECT chongzhi FROM Member WHERE MemberCode='A01'").text(0), QString("100"));
    }

    // 会员编号 changed after Enter chose a member, then 保存 without Enter:
    // the top-up goes to the code shown, looked up again (or is refused),
    // and the receipt names the member credited. The amounts stay typed.
    void codeChangedWithoutEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("credited"); // empty: nothing saved
        QTest::newRow("another member") << "o'3" << QStringList() << "O'3";
        QTest::newRow("no such member") << "nobody" << QStringList{"没找到这个会员！请检查您输入的会员编号是否正确！"}
                                        << "";
        QTest::newRow("stopped card") << "S02" << QStringList{"不能操作此会员的数据，因为此会员已暂停服务！"} << "";
        // An emptied code draws the not-found message rather than the request for a code that 532
        // shows.
        QTest::newRow("emptied") << "" << QStringList{"没找到这个会员！请检查您输入的会员编号是否正确！"} << "";
    }
    // After Enter picks A01, the code box is changed without Enter and 保存 clicked; the shown code
    // is looked up again. O'3 is credited 7 + 100 = 107, the refused rows keep the amounts 100/100
    // and focus the code box, and A01 is credited in no row.
    void codeChangedWithoutEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, credited);
        QString amountsAfter, focused;
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            QLineEdit *code = child<QLineEdit>(d, "txtMemberCode");
            code->setText("a01");
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(textOf(d, "txtMemberName"), QString("张三"));
            setText(d, "txtFactPay", "100");
            setText(d, "txtThisMemoney", "100");
            code->setText(typed);
            QTest::mouseClick(d->findChild<QPushButton *>("cmdSave"), Qt::LeftButton);
            if (d->isVisible()) {
                amountsAfter = textOf(d, "txtFactPay") + "/" + textOf(d, "txtThisMemoney");
                focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            }
        });
        frmChongzhi dialog;
        // Add succeeds only for the row that names a member to credit.
        QCOMPARE(dialog.Add(QString()), !credited.isEmpty());
        QCOMPARE(m_boxes->texts(), messages);
        QCOMPARE(balance("A01"), 0.0);
        if (credited.isEmpty()) {
            QCOMPARE(count("chongzhi"), 0);
            QCOMPARE(amountsAfter, QString("100/100"));
            QCOMPARE(focused, QString("txtMemberCode"));
            QVERIFY(m_print->jobs.isEmpty());
            return;
        }
        // The apostrophe is doubled because count pastes its where text into the SQL.
        QCOMPARE(count("chongzhi", "MemberCode='O''3' AND thismemoney=100"), 1);
        QCOMPARE(queryValue("SELECT chongzhi FROM Member WHERE MemberCode=?", {"O'3"}).toDouble(), 107.0);
        QCOMPARE(m_print->jobs.size(), 1);
        const QString text = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs.first().pdfFile));
        for (const QString &p : {"会员号O'3", "姓名欧阳", "余额107"})
            QVERIFY2(text.contains(p), qPrintable(p + " not in " + text));
        QVERIFY2(!text.contains("张三"), qPrintable(text));
    }

    // The sweep reruns the save with a write fault at each write to the two tables in turn, plus a
    // run without one. With 10.6 stored, only the clean run saves: the balance ends at 10.6 + 100
    // = 110.6, so no failed run left a partial write.
    void faultAtEachWrite()
    {
        ExecuteSQL("UPDATE Member SET chongzhi=10.6 WHERE MemberCode='A01'");
        int saved = 0;
        const auto sweep = TestSupport::sweepWriteFaults({"chongzhi", "Member"}, [&] {
            m_modal->on("frmChongzhi", [&](QDialog *d) {
                setText(d, "txtFactPay", "100");
                setText(d, "txtThisMemoney", "100");
                click(d, "cmdSave");
            });
            frmChongzhi dialog;
            if (dialog.Add("A01"))
                ++saved;
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join("\n")));
        QCOMPARE(sweep.faults, 2);
        QCOMPARE(saved, 1); // only the run without a fault
        QCOMPARE(m_print->jobs.size(), 1);
        // Each faulted run shows exactly one box naming SaveData.
        QCOMPARE(m_boxes->shown.size(), 2); // the SaveData box of each failed run
        for (const auto &shown : m_boxes->shown)
            QVERIFY(shown.text.contains("SaveData"));
        QCOMPARE(balance("A01"), 110.6);
    }

    // Opens the member list, finds A01, loads its history with the one old row, then tops up
    // through the list's button; the history reloads with the new row first while the balance
    // column keeps the earlier search.
    void fromTheMemberList()
    {
        insertRow("chongzhi", {{"chongzhiid", "OLD"}, {"MemberCode", "A01"}, {"OperatorTime", "2020-01-01 00:00:00"}});
        frmMemberList list(frmMemberList::Manage);
        list.cmdFind->click();
        list.lvwThis->selectRow(list.lvwThis->findKey("KA01"));
        list.LoadChongzhi();
        QCOMPARE(list.lvwChongzhi->itemCount(), 1);
        m_modal->on("frmChongzhi", [&](QDialog *d) {
            setText(d, "txtFactPay", "50");
            setText(d, "txtThisMemoney", "60");
            click(d, "cmdSave");
        });
        list.cmdChongzhi->click();
        QCOMPARE(list.lvwChongzhi->itemCount(), 2);
        // History keys use a lower-case k prefix, unlike the K prefix of member rows at 817.
        QVERIFY(list.lvwChongzhi->itemKey(0) != "kOLD"); // newest first
        // The list's balance keeps the last search.
        QCOMPARE(list.lvwThis->text(list.lvwThis->findKey("KA01"), frmMemberList::Column::Balance), QString("￥0"));
        QCOMPARE(balance("A01"), 60.0);
    }

private:
    // Lives from initTestCase to cleanupTestCase; the other three fields are rebuilt in init for
    // each test.
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Reset mid-test by refusedAmountKeepsWhatWasTyped so real boxes can be shown.
    std::unique_ptr<TestSupport::MessageRecorder> m_boxes;
    std::unique_ptr<TestSupport::ModalDriver> m_modal;
};

QEL_TEST_MAIN(TestChongzhi)
#include "tst_chongzhi.moc"
