/*
 * Tests the cashier reconciliation dialog frmCheckForm, with a fresh stage built around every
 * slot. init stages the database at CheckTime, fills it and sets the current operator id and name
 * whose bills the dialog lists. Each slot either calls LoadData itself or opens the dialog through
 * Edit with a ModalDriver pressing its buttons. It then checks the listed keys and texts, the
 * three totals and, after cmdOK, which Expense and Outsale rows carry CheckForm 'Y' and what
 * Shouyininfo holds. Other slots damage rows, or change them through a second SQLite connection,
 * and check that the reconciliation is refused or rolled back with nothing marked or recorded.
 */
#include "DbConnection.h"
#include "Money.h"
#include "RecordSet.h"
#include "ReportFixture.h"

#include "AppState.h"
#include "DbAccess.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmCheckForm.h"
#include "frmShouyinInfo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace ReportFixture;
using DbAccess::queryValue;

namespace {

// The stage's clock; the recorded row's theDate must read back as this time.
const QDateTime CheckTime(QDate(2026, 12, 16), QTime(1, 2, 3));

// Returns the ids marked reconciled in one table, sorted so comparisons do not depend on row
// order; the table name goes into the SQL text as given.
QStringList checked(const QString &table)
{
    RecordSet rs = DbAccess::query(
        QStringLiteral("SELECT ExpenseID FROM %1 WHERE CheckForm = 'Y' ORDER BY ExpenseID").arg(table));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

} // namespace

class TestCheckForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeriodStage> m_stage;

    // Another station writing through a connection of its own.
    void elsewhere(const QString &sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("station2"));
            db.setDatabaseName(m_stage->dir.file(QStringLiteral("Data/dat.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
        // The inner block destroys the query and the handle first, because removeDatabase expects
        // no live QSqlDatabase for that name.
        QSqlDatabase::removeDatabase(QStringLiteral("station2"));
    }

private slots:
    void init()
    {
        // Each slot gets a freshly filled stage, because reconciling marks rows and writes records
        // that would otherwise carry into later slots.
        m_stage = std::make_unique<PeriodStage>(CheckTime);
        fill();
        AppState::ThisOperatorID = QStringLiteral("O1");
        AppState::ThisOperatorName = QStringLiteral("李收银");
    }
    void cleanup() { m_stage.reset(); }

    void listsAndTotals()
    {
        frmCheckForm w;
        w.LoadData();
        QCOMPARE(w.windowTitle(), QStringLiteral("收银员对帐"));
        QCOMPARE(w.txtShouyin->text(), QStringLiteral("李收银"));
        // Free bills too; E3 is another cashier's, S2 is on account.
        QCOMPARE(TestSupport::listKeys(w.lvwExpense), (QStringList{"KE4", "KE1", "KE2", "KE6"}));
        // Bills of several days show the day with the time (the hours alone
        // once named two days' bills alike); the one day's sales the hours.
        QCOMPARE(w.lvwExpense->texts(1), (QStringList{"E1", "M001", "12-15 12:30", "130.00", "100.00", "10.00"}));
        QCOMPARE(w.lvwExpense->texts(0).at(2), QStringLiteral("12-14 22:00"));
        QCOMPARE(w.lvwExpense->texts(2).mid(3), (QStringList{"0.00", "0.00", "0.00"}));
        QCOMPARE(TestSupport::listKeys(w.lvwOutsale), QStringList{"KS1"});
        QCOMPARE(w.lvwOutsale->texts(0), (QStringList{"S1", "11:00", "45.00", "45.00"}));
        QCOMPARE(w.txtFactPay->text(), QStringLiteral("340.00"));
        QCOMPARE(w.txtCashPay->text(), QStringLiteral("310.00"));
        QCOMPARE(w.txtFreePay->text(), QStringLiteral("10.00"));
    }

    void billsOfOneDayShowTheHoursAlone()
    {
        // Marking E4 and E6 leaves E1 and E2, both closed on 15 December, so their times show the
        // hours alone.
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE Expense SET CheckForm = 'Y' WHERE ExpenseID IN ('E4', 'E6')"));
        frmCheckForm w;
        w.LoadData();
        QCOMPARE(TestSupport::listKeys(w.lvwExpense), (QStringList{"KE1", "KE2"}));
        QCOMPARE(w.lvwExpense->texts(0).at(2), QStringLiteral("12:30"));
        QCOMPARE(w.lvwExpense->texts(1).at(2), QStringLiteral("15:00"));
    }

    // A listed figure stored as no number SQLite reads used to be summed as
    // the number its text begins with ('9,600' as 9600) and recorded. It
    // shows as damaged, each total names the row and field, and 对帐
    // refuses with the same words, marking and recording nothing. Figures
    // that read (NULL, negative, large) are summed as before.
    void damagedFigureRefusesTheReconciliation_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("named"); // empty: reconciled
        QTest::addColumn<QString>("fact"); // 实收合计 as shown
        const QString billFact = "UPDATE Expense SET factpay = ? WHERE ExpenseID = 'E1'";
        QTest::newRow("bill settled 9,600") << billFact << QVariant("9,600") << "消费单 E1的“实收合计”"
                                            << "数据已损坏（消费单 E1的“实收合计”）";
        QTest::newRow("bill cash 50abc") << "UPDATE Expense SET CashPay = ? WHERE ExpenseID = 'E1'" << QVariant("50abc")
                                         << "消费单 E1的“实收现金”"
                                         << "数据已损坏（消费单 E1的“实收现金”）";
        // Full-width digits are not read as a number, so the figure counts as damaged.
        QTest::newRow("bill coupon full-width")
            << "UPDATE Expense SET freepay = ? WHERE ExpenseID = 'E1'" << QVariant("２０") << "消费单 E1的“赠券支付”"
            << "数据已损坏（消费单 E1的“赠券支付”）";
        QTest::newRow("sale settled blob") << "UPDATE Outsale SET factpay = ? WHERE ExpenseID = 'S1'"
                                           << QVariant(QByteArray("45", 2)) << "外卖单 S1的“实收合计”"
                                           << "数据已损坏（外卖单 S1的“实收合计”）";
        // A NULL counts as 0: the 340 total minus E1's 130 gives 210.
        QTest::newRow("bill settled null") << billFact << QVariant() << QString() << "210.00";
        // -30 in place of 130 gives 340 - 130 - 30 = 180.
        QTest::newRow("bill settled negative") << billFact << QVariant(-30) << QString() << "180.00";
        // 1000130 in place of 130 gives 340 - 130 + 1000130 = 1000340.
        QTest::newRow("bill settled large") << billFact << QVariant(1000130) << QString() << "1000340.00";
    }
    void damagedFigureRefusesTheReconciliation()
    {
        QFETCH(QString, update);
        QFETCH(QVariant, stored);
        QFETCH(QString, named);
        QFETCH(QString, fact);
        DbAccess::ExecuteSQL(update, {stored});
        TestSupport::MessageRecorder boxes;
        frmCheckForm w;
        w.LoadData();
        QCOMPARE(w.txtFactPay->text(), fact);
        w.cmdOK->click();
        // Readable figures reconcile as usual, marking the same four bills as listsAndTotals
        // lists.
        if (named.isEmpty()) {
            QVERIFY(w.result());
            QCOMPARE(checked("Expense"), (QStringList{"E1", "E2", "E4", "E6"}));
            return;
        }
        // One damaged figure replaces all three totals with the same message, not only the total
        // it belongs to.
        QCOMPARE(w.txtCashPay->text(), fact);
        QCOMPARE(w.txtFreePay->text(), fact);
        QVERIFY(w.lvwExpense->texts(1).contains(QStringLiteral("数据已损坏"))
                || w.lvwOutsale->texts(0).contains(QStringLiteral("数据已损坏")));
        QVERIFY(!w.result());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(named), qPrintable(boxes.texts().first()));
        // A refused reconciliation marks no row in either table and writes no record.
        QVERIFY(checked("Expense").isEmpty());
        QVERIFY(checked("Outsale").isEmpty());
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Shouyininfo")), QStringLiteral("0"));
    }

    void reconcileMarksTheListedRowsAndRecordsTheTotal()
    {
        TestSupport::MessageRecorder boxes;
        // The driver answers the dialog that Edit opens by pressing cmdOK, so Edit returns true.
        TestSupport::ModalDriver driver;
        driver.on(QStringLiteral("frmCheckForm"), [](QDialog *d) {
            auto *w = static_cast<frmCheckForm *>(d);
            w->cmdOK->click();
        });
        QVERIFY(frmCheckForm::Edit(QStringLiteral("O1")));
        QCOMPARE(boxes.texts(), QStringList{"完成对帐工作！"});
        QCOMPARE(checked("Expense"), (QStringList{"E1", "E2", "E4", "E6"}));
        QCOMPARE(checked("Outsale"), QStringList{"S1"});
        RecordSet rs = DbAccess::query(QStringLiteral("SELECT theDate, ShouyinName, theMoney FROM Shouyininfo"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text(0), QStringLiteral("2026-12-16 01:02:03"));
        QCOMPARE(rs.text(1), QStringLiteral("李收银"));
        // figure() reads the column as Money; 340 yuan matches the settled total shown by
        // listsAndTotals.
        QCOMPARE(rs.figure(QStringLiteral("theMoney")).value, Money::fromYuan(340));
        // No transaction may still be open once Edit returns.
        QVERIFY(!DbConnection::inTransaction());

        // Nothing left: two empty lists, zeros, and still a row of 0.
        boxes.clear();
        frmCheckForm w;
        w.LoadData();
        QCOMPARE(w.lvwExpense->itemCount() + w.lvwOutsale->itemCount(), 0);
        QCOMPARE(w.txtFactPay->text(), QStringLiteral("0.00"));
        QCOMPARE(w.txtCashPay->text(), QStringLiteral("0.00"));
        QCOMPARE(w.txtFreePay->text(), QStringLiteral("0.00"));
        w.cmdOK->click();
        QVERIFY(w.result());
        // Even with nothing to reconcile, OK writes a record of 0.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Shouyininfo WHERE theMoney = 0")),
                 QStringLiteral("1"));
    }

    void closeWritesNothing()
    {
        TestSupport::ModalDriver driver;
        driver.on(QStringLiteral("frmCheckForm"),
                  [](QDialog *d) { static_cast<frmCheckForm *>(d)->cmdCancel->click(); });
        // Cancel makes Edit return false, and nothing is marked or recorded.
        QVERIFY(!frmCheckForm::Edit(QStringLiteral("O1")));
        QVERIFY(checked("Expense").isEmpty());
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Shouyininfo")), QStringLiteral("0"));
        QVERIFY(!frmCheckForm::Add());
    }

    // A bill closed at another station after the window loaded is neither
    // marked nor counted; it waits for the next reconciliation.
    void billClosedAfterLoadingIsLeftForNextTime()
    {
        TestSupport::MessageRecorder boxes;
        frmCheckForm w;
        w.LoadData();
        // E7 is for the same cashier and unreconciled, but it arrives after LoadData, so only the
        // rows listed at loading are marked and counted.
        elsewhere(QStringLiteral("INSERT INTO Expense (ExpenseID, theid, State, OpenTime, CloseTime, CloseOperator, "
                                 "VoucherState, factpay, CashPay) VALUES ('E7', 'R2', 0, '2026-12-16 00:30:00', "
                                 "'2026-12-16 01:00:00', '李收银', 0, 50, 50)"));
        w.cmdOK->click();
        QVERIFY(w.result());
        QCOMPARE(checked("Expense"), (QStringList{"E1", "E2", "E4", "E6"}));
        // 340 is the total before E7's 50.
        QCOMPARE(queryValue(QStringLiteral("SELECT theMoney FROM Shouyininfo")), QStringLiteral("340"));
        frmCheckForm next;
        next.LoadData();
        QCOMPARE(TestSupport::listKeys(next.lvwExpense), QStringList{"KE7"});
        QCOMPARE(next.txtFactPay->text(), QStringLiteral("50.00"));
    }

    // A listed bill changed elsewhere (put on account, or reconciled by the
    // cashier at another station) undoes the whole reconciliation; the box
    // comes after the rollback and the lists are loaded again.
    void listedRowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("bill put on account") << "UPDATE Expense SET VoucherState = 2 WHERE ExpenseID = 'E1'";
        QTest::newRow("sale reconciled") << "UPDATE Outsale SET CheckForm = 'Y' WHERE ExpenseID = 'S1'";
    }
    void listedRowChangedElsewhere()
    {
        QFETCH(QString, change);
        TestSupport::MessageRecorder boxes;
        bool inTransactionAtBox = true;
        // The handler records each box and whether a transaction was still open when it appeared;
        // returning Ok answers the box.
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            boxes.shown << s;
            inTransactionAtBox = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        frmCheckForm w;
        w.LoadData();
        elsewhere(change);
        const QStringList before = checked("Expense") + checked("Outsale");
        w.cmdOK->click();
        // The handler is removed before the checks, so a failing check that returns early cannot
        // leave this lambda, which refers to locals, in place.
        Dialogs::setMessageHandler({});
        QVERIFY(!w.result());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().icon, QMessageBox::Critical);
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("错误描述: 对帐时出错，请稍后再试！")));
        // The rollback has already happened by the time the box shows.
        QVERIFY(!inTransactionAtBox);
        QCOMPARE(checked("Expense") + checked("Outsale"), before);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Shouyininfo")), QStringLiteral("0"));
        // Five rows were listed at loading (four bills and one sale); after the reload the changed
        // one is gone.
        QCOMPARE(w.lvwExpense->itemCount() + w.lvwOutsale->itemCount(), 4); // reloaded without the changed row
    }

    void failingWriteLeavesNothing()
    {
        TestSupport::MessageRecorder boxes;
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"Expense", "Outsale", "Shouyininfo"}, [] {
            frmCheckForm w;
            w.LoadData();
            w.cmdOK->click();
        });
        // One faulting write for each of the five marks (E1, E2, E4, E6 and S1) and one for the
        // Shouyininfo record.
        QCOMPARE(sweep.faults, 6); // five marks and the record
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QVERIFY(boxes.texts().first().contains(QStringLiteral("对帐时出错，请稍后再试！")));
    }

    void whatIsNeverListed()
    {
        TestSupport::MessageRecorder boxes;
        // Another value than empty counts as reconciled; an empty state is neither paid nor free.
        insert(QStringLiteral("Expense"),
               {{"ExpenseID", "X1"},
                {"State", 0},
                {"CloseTime", "2026-12-15 09:00:00"},
                {"CloseOperator", "李收银"},
                {"VoucherState", 0},
                {"CheckForm", "N"},
                {"factpay", 5}});
        // X2 has no VoucherState or CheckForm; it stays unlisted, and its CheckForm stays NULL
        // after OK.
        insert(QStringLiteral("Expense"),
               {{"ExpenseID", "X2"},
                {"State", 0},
                {"CloseTime", "2026-12-15 09:00:00"},
                {"CloseOperator", "李收银"},
                {"factpay", 5}});
        // An empty CheckForm counts as not reconciled, so X3 is listed.
        insert(QStringLiteral("Expense"),
               {{"ExpenseID", "X3"},
                {"State", 0},
                {"CloseTime", "2026-12-15 09:00:00"},
                {"CloseOperator", "李收银"},
                {"VoucherState", 0},
                {"CheckForm", ""},
                {"factpay", 5}});
        frmCheckForm w;
        w.LoadData();
        QVERIFY(w.lvwExpense->findKey("KX1") < 0);
        QVERIFY(w.lvwExpense->findKey("KX2") < 0);
        QVERIFY(w.lvwExpense->findKey("KX3") >= 0);
        w.cmdOK->click();
        QCOMPARE(queryValue(QStringLiteral("SELECT CheckForm FROM Expense WHERE ExpenseID='X1'")), QStringLiteral("N"));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Expense WHERE ExpenseID='X2' AND CheckForm IS NULL")),
                 QStringLiteral("1"));
    }

    void cashierWithAQuoteInTheName()
    {
        TestSupport::MessageRecorder boxes;
        // A name containing an apostrophe must reach both the query and the record whole, so it
        // cannot end an SQL literal early.
        AppState::ThisOperatorName = QStringLiteral("O'Brien");
        // Q1 is the only bill closed under this name, so it alone is listed and marked.
        closedBill("Q1", "R1", at(15, 8), at(15, 9), QStringLiteral("O'Brien"), 0,
                   {{"factpay", 12.5}, {"CashPay", 12.5}});
        frmCheckForm w;
        w.LoadData();
        QCOMPARE(TestSupport::listKeys(w.lvwExpense), QStringList{"KQ1"});
        w.cmdOK->click();
        QVERIFY(w.result());
        QCOMPARE(checked("Expense"), QStringList{"Q1"});
        QCOMPARE(queryValue(QStringLiteral("SELECT ShouyinName FROM Shouyininfo")), QStringLiteral("O'Brien"));
    }
};

QEL_TEST_MAIN(TestCheckForm)
#include "tst_checkform.moc"
