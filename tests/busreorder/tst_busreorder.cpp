/*
 * Drives the sales ranking window against one fixed set of rows: initTestCase builds a
 * PeriodStage, fills it and adds two employees and the lines of bill E4, and every test then opens
 * the window with ShowMe(0), sets tab, options and period, clicks cmdFind and compares the list
 * rows, their keys or the totals boxes. cleanup closes the window after each test, so each test
 * starts from a newly shown window rather than the one the previous test left. The stage lives for
 * the whole test case and is released only in cleanupTestCase, after the last window is closed.
 */
#include "DbAccess.h"
#include "ReportFixture.h"

#include "ListExport.h"
#include "ListView.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmBusReorder.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace ReportFixture;

class TestBusReorder : public QObject
{
    Q_OBJECT

private:
    // Owns the fixture for every test in this class; its opened list is read by sortingAndExport
    // to find the exported file.
    std::unique_ptr<PeriodStage> m_stage;

private slots:
    void initTestCase()
    {
        m_stage = std::make_unique<PeriodStage>();
        fill();
        insert(QStringLiteral("Employee"), {{"EmployeeID", "P1"}, {"employeename", "小王"}, {"state", 0}});
        insert(QStringLiteral("Employee"), {{"EmployeeID", "P2"}, {"employeename", "小李"}, {"state", 0}});
        // 14 December: on bill E4 a returned 果盘, goods no longer in the
        // catalogue, a line with no deletion mark (counted, as every bill sum
        // counts it) and 12.5 of 瓜子.
        line(false, "F1", "E4", "W2", 3, 30, 90, at(14, 20, 10), 0, QStringLiteral("小王"), 9);
        // A return: quantity -1 and amount -30 against F1's 3 and 90, so 果盘 ranks 3 - 1 = 2 for 90
        // - 30 = 60, and F1's 9 plus this -3 give 小王 the 6.00 shown in commission.
        line(false, "F2", "E4", "W2", -1, 30, -30, at(14, 20, 20), 0, QStringLiteral("小王"), -3);
        // W9 has no goods row, so its rank row has an empty name and the key KW9, and by type an
        // empty type with the bare key K.
        line(false, "F3", "E4", "W9", 1, 7, 7, at(14, 20, 30));
        line(false, "F4", "E4", "W1", 5, 10, 50, at(14, 20, 40));
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET isDel = NULL WHERE DetailID = 'F4'"));
        line(false, "F5", "E4", "W3", 12.5, 1, 12.5, at(14, 20, 50));
    }
    void cleanupTestCase()
    {
        TestSupport::closeInstance<frmBusReorder>();
        // Released after the window is closed, in that order.
        m_stage.reset();
    }
    void cleanup() { TestSupport::closeInstance<frmBusReorder>(); }

    void roomBillGoodsToday()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        QCOMPARE(w->windowTitle(), QStringLiteral("销售排行"));
        QCOMPARE(w->tabTag(0), QStringLiteral("Ware"));
        // The deleted 果盘 is left out; the gift adds its quantity at no amount.
        // Whole figures without a bare point (once "3." and "20.").
        QCOMPARE(TestSupport::listRows(w->lvwWare), (QList<QStringList>{{"       1", "啤酒", "       3", "      20"}}));
        QCOMPARE(w->lvwWare->itemKey(0), QStringLiteral("KW1"));
    }

    void byGoodsAndByType_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("byType");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("room lines by goods") << 0 << false
                                             << QList<QStringList>{{"       1", "瓜子", "    12.5", "    12.5"},
                                                                   {"       2", "啤酒", "       5", "      50"},
                                                                   {"       3", "果盘", "       2", "      60"},
                                                                   {"       4", "", "       1", "       7"}}
                                             << QStringList{"KW3", "KW1", "KW2", "KW9"};
        // 小吃 joins 瓜子 and 果盘: quantity 12.5 + 2 = 14.5 and amount 12.5 + 60 = 72.5.
        QTest::newRow("room lines by type") << 0 << true
                                            << QList<QStringList>{{"       1", "小吃", "    14.5", "    72.5"},
                                                                  {"       2", "酒水", "       5", "      50"},
                                                                  {"       3", "", "       1", "       7"}}
                                            << QStringList{"KT2", "KT1", "K"};
        QTest::newRow("counter lines by goods") << 1 << false
                                                << QList<QStringList>{{"       1", "啤酒", "       2", "      20"},
                                                                      {"       2", "瓜子", "       1", "       5"}}
                                                << QStringList{"KW1", "KW3"};
        QTest::newRow("counter lines by type") << 1 << true
                                               << QList<QStringList>{{"       1", "酒水", "       2", "      20"},
                                                                     {"       2", "小吃", "       1", "       5"}}
                                               << QStringList{"KT1", "KT2"};
    }
    void byGoodsAndByType()
    {
        QFETCH(int, tab);
        QFETCH(bool, byType);
        QFETCH(QList<QStringList>, expected);
        QFETCH(QStringList, keys);
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        w->tabThis->setCurrentIndex(tab);
        (tab == 0 ? w->optWare : w->optOutsale)[byType ? 1 : 0]->setChecked(true);
        // The counter tab keeps the period the window opens with; only the room tab is moved to 14
        // December.
        if (tab == 0) {
            // The room lines of 14 December.
            w->dtpStart->setDateTime(at(14, 0));
            w->dtpEnd->setDateTime(at(15, 0));
        }
        w->cmdFind->click();
        ListView *list = tab == 0 ? w->lvwWare : w->lvwOutsale;
        QCOMPARE(TestSupport::listRows(list), expected);
        QCOMPARE(TestSupport::listKeys(list), keys);
    }

    void commission()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        w->tabThis->setCurrentIndex(2);
        // The blank first entry, left selected, takes in lines of every employee, as the six rows
        // below show.
        QCOMPARE(w->cboEmployee->itemText(0), QString());
        w->dtpStart->setDateTime(at(14, 0));
        w->dtpEnd->setDateTime(at(16, 0));
        w->cmdFind->click();
        // Lines of bills closed in the period (E1, E4): by goods and employee.
        QCOMPARE(TestSupport::listRows(w->lvwSteward),
                 (QList<QStringList>{{"       1", "瓜子", "   12.50", "   12.50", "", "    0.00"},
                                     {"       2", "啤酒", "    5.00", "   50.00", "", "    0.00"},
                                     {"       3", "果盘", "    2.00", "   60.00", "小王", "    6.00"},
                                     {"       4", "啤酒", "    2.00", "   20.00", "小王", "    2.00"},
                                     {"       5", "", "    1.00", "    7.00", "", "    0.00"},
                                     {"       6", "啤酒", "    1.00", "    0.00", "小李", "    0.00"}}));
        // The amount column summed: 12.5 + 50 + 60 + 20 + 7 + 0 = 149.50; the commission is 6 + 2
        // = 8.00.
        QCOMPARE(w->txtMoney->text(), QStringLiteral("149.50"));
        QCOMPARE(w->txtTiCheng->text(), QStringLiteral("8.00"));
        w->cboEmployee->setCurrentText(QStringLiteral("小王"));
        // Both the text and the index are set, so the choice stands whether the window reads one
        // or the other.
        w->cboEmployee->setCurrentIndex(w->cboEmployee->findText(QStringLiteral("小王")));
        w->cmdFind->click();
        // Only 小王's two lines remain: 60 + 20 = 80.00 in amount, and still 6 + 2 = 8.00 in
        // commission.
        QCOMPARE(w->lvwSteward->itemCount(), 2);
        QCOMPARE(w->txtMoney->text(), QStringLiteral("80.00"));
        QCOMPARE(w->txtTiCheng->text(), QStringLiteral("8.00"));
    }

    // No equality rule: equal start and end rank nothing; an empty period
    // gives zero totals.
    // A line's amount stored as no number SQLite reads used to be ranked and
    // summed as the number its text begins with ('50abc' as 50). Its goods
    // row shows as damaged, the totals name the bill, and a box says so.
    void damagedLineIsNamedNotSummed_data()
    {
        // Each value is one no number reading could take whole: a thousands comma, trailing
        // letters, full-width digits.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("1,000") << QVariant("1,000");
        QTest::newRow("50abc") << QVariant("50abc");
        QTest::newRow("full-width") << QVariant("５０");
    }
    void damagedLineIsNamedNotSummed()
    {
        QFETCH(QVariant, stored);
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET OughtMoney = ? WHERE DetailID = 'F1'"), {stored});
        // Records every message box the query raises; exactly one must name bill E4.
        TestSupport::MessageRecorder boxes;
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        w->tabThis->setCurrentIndex(2);
        w->dtpStart->setDateTime(at(14, 0));
        w->dtpEnd->setDateTime(at(16, 0));
        w->cmdFind->click();
        // F1 gets back its 90 before any check, so a failing comparison, which leaves the test at
        // once, does not leave the damaged amount for the tests after it.
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE ExpenseDetail SET OughtMoney = 90 WHERE DetailID = 'F1'"));
        QCOMPARE(w->txtMoney->text(), QStringLiteral("数据已损坏（消费单 E4）"));
        QCOMPARE(w->txtTiCheng->text(), QStringLiteral("数据已损坏（消费单 E4）"));
        bool marked = false;
        for (const QStringList &row : TestSupport::listRows(w->lvwSteward))
            marked = marked || row.join('|').contains(QStringLiteral("数据已损坏"));
        QVERIFY(marked);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("消费单 E4的“")), qPrintable(boxes.texts().first()));
    }

    void equalStartAndEndRanksNothing()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        // Start equals end to the second, so the period holds no instant and neither the goods tab
        // nor the commission tab has a line to rank.
        w->dtpStart->setDateTime(at(15, 10, 5));
        w->dtpEnd->setDateTime(at(15, 10, 5));
        w->cmdFind->click();
        QCOMPARE(w->lvwWare->itemCount(), 0);
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        QCOMPARE(w->lvwSteward->itemCount(), 0);
        // An empty period shows zero totals as 0.00, not as blank boxes.
        QCOMPARE(w->txtMoney->text(), QStringLiteral("0.00"));
        QCOMPARE(w->txtTiCheng->text(), QStringLiteral("0.00"));
    }

    void tabAndOptionsWaitForTheQuery()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        // Opening runs the query of the tab that shows; on the default period only the one 啤酒 row
        // of roomBillGoodsToday is found.
        QCOMPARE(w->lvwWare->itemCount(), 1);
        QCOMPARE(w->lvwOutsale->itemCount(), 0); // only the showing tab ran
        w->tabThis->setCurrentIndex(1);
        // Changing tab shows the counter list still empty; the query waits for cmdFind.
        QCOMPARE(w->lvwOutsale->itemCount(), 0);
        w->cmdFind->click();
        QCOMPARE(w->lvwOutsale->itemCount(), 2);
    }

    void sortingAndExport()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        w->dtpStart->setDateTime(at(14, 0));
        w->dtpEnd->setDateTime(at(15, 0));
        w->cmdFind->click();
        // Emitting the header signal twice stands in for two clicks on the rank column, and the
        // second click reverses the order the first gave.
        emit w->lvwWare->header()->sectionClicked(0);
        emit w->lvwWare->header()->sectionClicked(0);
        QCOMPARE(w->lvwWare->text(0, 1), QStringLiteral("瓜子")); // rank 3 first
        w->tabThis->setCurrentIndex(1);
        w->optDay[1]->click();
        w->cmdFind->click();
        // After the day option on the counter tab is chosen and the query run, clicking a header
        // of that list no longer sorts it.
        QVERIFY(!w->lvwOutsale->clickSorts());
        QCOMPARE(w->mnuExport->actions().first()->text(), QStringLiteral("导出为Excel文件"));
        w->mnuExportTxt->trigger();
        // The text export records the path it wrote as the newest entry of the stage's opened
        // list.
        QFile f(m_stage->opened.last());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Fields are joined by tabs and keep the same padding as the list columns.
        QVERIFY2(text.contains(QStringLiteral("       1\t啤酒\t       2\t      20")), qPrintable(text));
    }
};

QEL_TEST_MAIN(TestBusReorder)
#include "tst_busreorder.moc"
