/*
 * Checks the profit statistics window against the same staged data: its bill and counter-sale
 * lists, the per-list and overall totals, tick filtering, period edges, emptying after a failed
 * query, sorting by header and text export. The stage is filled once, and the window is closed
 * after each test so every ShowMe starts a new instance.
 */
#include "ReportFixture.h"

#include "DbAccess.h"
#include "ListExport.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmFindIncome.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ReportFixture;

class TestFindIncome : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PeriodStage> m_stage;

private slots:
    void initTestCase()
    {
        m_stage = std::make_unique<PeriodStage>();
        fill();
    }
    void cleanupTestCase()
    {
        TestSupport::closeInstance<frmFindIncome>();
        m_stage.reset();
    }
    void cleanup() { TestSupport::closeInstance<frmFindIncome>(); }

    // The overall labels add the two lists: 417.75 + 55.50 = 473.25 due, 130.00 + 55.00 = 185.00
    // received, and 182.75 + 24.00 = 206.75 income.
    void todayListsAndTotals()
    {
        TestSupport::MessageRecorder boxes;
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        QCOMPARE(w->windowTitle(), QStringLiteral("营业利润统计"));
        // By opening time.
        QCOMPARE(TestSupport::listColumn(w->lvwExpense, 0), (QStringList{"E1", "E2", "E3"}));
        QCOMPARE(w->lvwExpense->texts(0),
                 (QStringList{"E1", "12-15 10:00", "12-15 12:30", "李收银", "1.5", "现结", "￥20.00", "￥37.50",
                              "￥137.50", "￥130.00", "￥120.00", "老客"}));
        QCOMPARE(w->lvwExpense->text(1, 10), QStringLiteral("-￥17.50"));
        QCOMPARE(w->lvwExpense->text(2, 5), QStringLiteral("挂帐"));
        QCOMPARE(w->lblStartMoney->text(), QStringLiteral("32.50"));
        QCOMPARE(w->lblTheMoney->text(), QStringLiteral("125.00"));
        QCOMPARE(w->lblOughtMoney->text(), QStringLiteral("417.75"));
        QCOMPARE(w->lblFactPay->text(), QStringLiteral("130.00"));
        QCOMPARE(w->lblIncome->text(), QStringLiteral("182.75"));

        QCOMPARE(TestSupport::listColumn(w->lvwOutSale, 0).size(), 2);
        const int s1 = w->lvwOutSale->findKey("KS1");
        QCOMPARE(w->lvwOutSale->texts(s1),
                 (QStringList{"S1", "12-15 11:00", "李收银", "￥45.50", "￥45.00", "￥20.00", "外卖S1"}));
        QCOMPARE(w->lblOughtMoneyOutSale->text(), QStringLiteral("55.50"));
        QCOMPARE(w->lblFactPayOutSale->text(), QStringLiteral("55.00"));
        QCOMPARE(w->lblIncomeOutSale->text(), QStringLiteral("24.00"));

        QCOMPARE(w->lblAllOughtMoney->text(), QStringLiteral("473.25"));
        QCOMPARE(w->lblAllFactPay->text(), QStringLiteral("185.00"));
        QCOMPARE(w->lblAllIncome->text(), QStringLiteral("206.75"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Unticking on-account drops E3, along with its 50.00 room charge and 80.25 of income. Counter
    // sales are untouched, so overall income becomes 102.50 + 24.00 = 126.50.
    void ticksNarrowOnlyTheBills()
    {
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        w->setStateTicked(2, false);
        w->cmdFind->click();
        QCOMPARE(TestSupport::listColumn(w->lvwExpense, 0), (QStringList{"E1", "E2"}));
        // Two room charges of 37.5 give 75.00.
        QCOMPARE(w->lblTheMoney->text(), QStringLiteral("75.00"));
        QCOMPARE(w->lblIncome->text(), QStringLiteral("102.50"));
        QCOMPARE(w->lvwOutSale->itemCount(), 2);
        QCOMPARE(w->lblAllIncome->text(), QStringLiteral("126.50"));
    }

    void emptyPeriodAndEquality()
    {
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        w->dtpStart->setDateTime(at(1, 0));
        w->dtpEnd->setDateTime(at(2, 0));
        w->cmdFind->click();
        QCOMPARE(w->lvwExpense->itemCount() + w->lvwOutSale->itemCount(), 0);
        for (QLabel *l :
             {w->lblStartMoney, w->lblTheMoney, w->lblOughtMoney, w->lblFactPay, w->lblIncome, w->lblOughtMoneyOutSale,
              w->lblFactPayOutSale, w->lblIncomeOutSale, w->lblAllOughtMoney, w->lblAllFactPay, w->lblAllIncome})
            QCOMPARE(l->text(), QStringLiteral("0.00"));
        // A bill closed at 00:00 of the next day belongs to the next day.
        w->dtpStart->setDateTime(at(16, 0));
        // With both pickers at midnight, E6, closed at exactly 00:00, is the only bill found.
        w->dtpEnd->setDateTime(at(16, 0));
        w->cmdFind->click();
        QCOMPARE(TestSupport::listColumn(w->lvwExpense, 0), QStringList{"E6"});
        QCOMPARE(w->lvwOutSale->itemCount(), 0);
    }

    // A bill statement that fails after a good query leaves both lists and
    // every total empty, not the last counter sales beside emptied totals.
    void failedStatementClearsEverything()
    {
        // After the failure, the per-list labels are left empty while the overall labels show "0",
        // not "0.00".
        TestSupport::MessageRecorder boxes;
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        QCOMPARE(w->lvwOutSale->itemCount(), 2);
        DbAccess::ExecuteSQL("alter table Expense rename to ExpenseAway");
        w->cmdFind->click();
        DbAccess::ExecuteSQL("alter table ExpenseAway rename to Expense");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(w->lvwExpense->itemCount(), 0);
        QCOMPARE(w->lvwOutSale->itemCount(), 0);
        for (QLabel *l : {w->lblStartMoney, w->lblTheMoney, w->lblOughtMoney, w->lblFactPay, w->lblIncome,
                          w->lblOughtMoneyOutSale, w->lblFactPayOutSale, w->lblIncomeOutSale})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName() + " " + l->text()));
        for (QLabel *l : {w->lblAllOughtMoney, w->lblAllFactPay, w->lblAllIncome})
            QCOMPARE(l->text(), QStringLiteral("0"));
    }

    void headerSortsAndExport()
    {
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        // Clicking a header sorts by the cell text, and clicking the same header again reverses
        // the order, putting ￥130.00 first.
        emit w->lvwExpense->header()->sectionClicked(9); // 实收金额, by text
        QCOMPARE(TestSupport::listColumn(w->lvwExpense, 9), (QStringList{"￥0.00", "￥0.00", "￥130.00"}));
        emit w->lvwExpense->header()->sectionClicked(9);
        QCOMPARE(TestSupport::listColumn(w->lvwExpense, 9).first(), QStringLiteral("￥130.00"));
        w->ctbThis->setCurrentIndex(1);
        w->mnuExportTxt->trigger();
        QFile f(m_stage->opened.last());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("S1\t12-15 11:00\t李收银\t￥45.50")));
    }
};

QEL_TEST_MAIN(TestFindIncome)
#include "tst_findincome.moc"
