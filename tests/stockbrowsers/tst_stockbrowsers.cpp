/*
 * Tests the stock-in browser frmWareInList and the overflow and loss browser frmWareLossList. Each
 * is a period window with three tabs: documents, their lines, and sums per goods item. init gives
 * each test a new ProgramDir, fixes the clock at 15 January 2026 09:30, and writes two suppliers,
 * three goods and four stock-in documents with their lines. The doc and line helpers build those
 * rows through the TestSupport builders, and column and rows read a list back as text. Each test
 * sets the pickers and the supplier, clicks cmdFind and compares what the lists and totals show.
 */
#include "Clock.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListExport.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmWareInList.h"
#include "frmWareLossList.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <tuple>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ProgramDir;

namespace {

// Only stock-in documents carry a supplier and a header sum of 0. Every document's code is NO-
// followed by its id, which the lists show as theCode.
void doc(const QString &table, const QString &id, const QString &day, const QString &supplier = QString())
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (table == QLatin1String("WareIn"))
        TestSupport::newStockIn(id).on(date).code(QStringLiteral("NO-") + id).supplier(supplier).sum(0).make();
    else
        TestSupport::newStockLoss(id).on(date).code(QStringLiteral("NO-") + id).make();
}

void line(const QString &table, const QString &docID, const QString &ware, double num, double money,
          const QString &supplier = QString())
{
    // The counter is never reset, so line keys run L001, L002 and on across all tests in the run
    // and never repeat; the tenth call gives L010.
    static int n = 0;
    const QString key = QStringLiteral("L%1").arg(++n, 3, 10, QLatin1Char('0'));
    if (table == QLatin1String("WareInList"))
        TestSupport::newStockInLine(docID, ware, key).goods(num, 0).amount(money).supplier(supplier).make();
    else
        TestSupport::newStockLossLine(docID, ware, key).goods(num, 0).amount(money).make();
}

QStringList column(ListView *list, const QString &key)
{
    QStringList out;
    // A list without that column is read from column 0 instead.
    const int c = list->columnIndex(key);
    for (int r = 0; r < list->itemCount(); ++r)
        out << (c < 0 ? list->text(r, 0) : list->text(r, c));
    return out;
}

QStringList rows(ListView *list)
{
    QStringList out;
    // Blank cells keep their place between the bars, as in the row ||1.00|1.00 for goods that no
    // longer exist.
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->texts(r).join(QLatin1Char('|'));
    return out;
}

void setPeriod(PeriodFrame *w, const QString &start, const QString &end)
{
    // Both pickers are set to midnight, so an end of 2026-02-01 takes in all of 31 January.
    w->dtpStart->setDateTime(QDateTime(QDate::fromString(start, Qt::ISODate), QTime(0, 0)));
    w->dtpEnd->setDateTime(QDateTime(QDate::fromString(end, Qt::ISODate), QTime(0, 0)));
}

void choose(QComboBox *box, const QString &text)
{
    // An empty text finds the blank first entry, which lists every supplier's documents. A text
    // not in the box gives index -1.
    box->setCurrentIndex(box->findText(text));
}

} // namespace

class TestStockBrowsers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        // Today is 15 January; the window opens on that day, which holds only D3.
        Clock::set(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
        ExecuteSQL(
            QStringLiteral("INSERT INTO Supplier (SupplierID, SupplierName) VALUES ('S1', '青岛'), ('S2', '百货')"));
        // A and C share a name and a unit, so the sums tab adds them into one row.
        for (const auto &[id, name, unit] : {std::tuple{"A", "啤酒", "瓶"}, {"B", "可乐", "听"}, {"C", "啤酒", "瓶"}})
            TestSupport::newGoods(id).name(name).unit(unit).make();
        // D1 on 5 January from S1 with a line from S2; D2 on 31 January from S2
        // with a return; D3 on 15 January; D4 in February.
        doc(QStringLiteral("WareIn"), QStringLiteral("D1"), QStringLiteral("2026-01-05"), QStringLiteral("S1"));
        line(QStringLiteral("WareInList"), QStringLiteral("D1"), QStringLiteral("A"), 10, 100, QStringLiteral("S1"));
        line(QStringLiteral("WareInList"), QStringLiteral("D1"), QStringLiteral("B"), 5, 20, QStringLiteral("S2"));
        doc(QStringLiteral("WareIn"), QStringLiteral("D2"), QStringLiteral("2026-01-31"), QStringLiteral("S2"));
        line(QStringLiteral("WareInList"), QStringLiteral("D2"), QStringLiteral("A"), -2, -15, QStringLiteral("S2"));
        doc(QStringLiteral("WareIn"), QStringLiteral("D3"), QStringLiteral("2026-01-15"), QStringLiteral("S1"));
        line(QStringLiteral("WareInList"), QStringLiteral("D3"), QStringLiteral("C"), 1000, 1234.5,
             QStringLiteral("S1"));
        // GONE has no row in Ware, which gives this line a blank name and unit.
        line(QStringLiteral("WareInList"), QStringLiteral("D3"), QStringLiteral("GONE"), 1, 1, QStringLiteral("S1"));
        doc(QStringLiteral("WareIn"), QStringLiteral("D4"), QStringLiteral("2026-02-01"), QStringLiteral("S1"));
        line(QStringLiteral("WareInList"), QStringLiteral("D4"), QStringLiteral("A"), 1, 1, QStringLiteral("S1"));
    }
    void cleanup()
    {
        Clock::reset();
        m_dir.reset();
    }

    void opensOnTodayWithoutQuery()
    {
        frmWareInList *w = frmWareInList::ShowMe();
        QCOMPARE(frmWareInList::ShowMe(), w);
        QVERIFY(w->optDay[0]->isChecked());
        // The default day runs from midnight to the next midnight.
        QCOMPARE(w->dtpStart->dateTime(), QDateTime(QDate(2026, 1, 15), QTime(0, 0)));
        QCOMPARE(w->dtpEnd->dateTime(), QDateTime(QDate(2026, 1, 16), QTime(0, 0)));
        // Opening runs no query: the list stays empty until Find is clicked.
        QCOMPARE(w->lvwThis->itemCount(), 0);
        QCOMPARE(w->imgcmbSupplier->itemText(0), QString());
        QCOMPARE(w->imgcmbSupplier->currentIndex(), 0);
        QStringList tabs;
        for (int i = 0; i < 3; ++i)
            tabs << w->tabThis->tabText(i);
        QCOMPARE(tabs, (QStringList{"进货单据", "进货明细", "进货汇总"}));
        w->cmdFind->click(); // today: D3 only
        QCOMPARE(column(w->lvwThis, QStringLiteral("theCode")), QStringList{QStringLiteral("NO-D3")});
        w->close();
    }

    void documentsTabBySupplierAndPeriod_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("codes");
        // With the end at midnight of the 31st, D2 on that day is left out.
        QTest::newRow("1 to 31 January: the end day left out") << "2026-01-01"
                                                               << "2026-01-31"
                                                               << "" << QStringList{"NO-D1", "NO-D3"};
        // Equal dates still find that day's document.
        QTest::newRow("one day: equal pickers") << "2026-01-31"
                                                << "2026-01-31"
                                                << "" << QStringList{"NO-D2"};
        // The supplier here is the header's. D1 is from S1, even though one of its lines is from
        // S2.
        QTest::newRow("header supplier") << "2026-01-01"
                                         << "2026-02-01"
                                         << "百货" << QStringList{"NO-D2"};
        QTest::newRow("nothing in the period") << "2025-01-01"
                                               << "2025-02-01"
                                               << "" << QStringList{};
    }
    void documentsTabBySupplierAndPeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, supplier);
        QFETCH(QStringList, codes);
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, start, end);
        choose(w->imgcmbSupplier, supplier);
        w->cmdFind->click();
        QCOMPARE(column(w->lvwThis, QStringLiteral("theCode")), codes);
        w->close();
    }

    void clickedDocumentShowsItsLines()
    {
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01"));
        w->cmdFind->click();
        // Each click shows the lines of the document clicked, not of the one
        // selected before it.
        TestSupport::clickRow(w->lvwThis, w->lvwThis->findKey(QStringLiteral("kD1")));
        // Lines stand in the pinyin order of their goods names, so B's line comes before A's.
        QCOMPARE(column(w->lvwList, QStringLiteral("WareName")), (QStringList{"可乐", "啤酒"}));
        QCOMPARE(column(w->lvwList, QStringLiteral("theMoney")), (QStringList{"20", "100"}));
        TestSupport::clickRow(w->lvwThis, w->lvwThis->findKey(QStringLiteral("kD3")), 1);
        // D3's line for GONE, with its blank name, comes before the line of C.
        QCOMPARE(column(w->lvwList, QStringLiteral("theMoney")), (QStringList{"1", "1234.5"}));
        // The keyboard moves the lines along too.
        QTest::keyClick(w->lvwThis, Qt::Key_Up);
        // The row above D3 is D1, whose lines come back.
        QCOMPARE(column(w->lvwList, QStringLiteral("theMoney")), (QStringList{"20", "100"}));
        // A new query empties the lines until a document is clicked again.
        w->cmdFind->click();
        QCOMPARE(w->lvwList->itemCount(), 0);
        w->close();
    }

    // Goods names stand in pinyin order (ke, qing, xue), not by character
    // code, which puts 雪 before 青.
    void goodsByPinyin()
    {
        for (const auto &[id, name, unit] :
             {std::tuple{"X", "雪碧", "听"}, {"Q", "青岛啤酒", "瓶"}, {"K", "可乐", "听"}})
            TestSupport::newGoods(id).name(name).unit(unit).make();
        doc(QStringLiteral("WareIn"), QStringLiteral("D5"), QStringLiteral("2025-03-01"), QStringLiteral("S1"));
        for (const char *ware : {"X", "Q", "K"})
            line(QStringLiteral("WareInList"), QStringLiteral("D5"), QString::fromLatin1(ware), 1, 1,
                 QStringLiteral("S1"));
        const QStringList pinyin{"可乐", "青岛啤酒", "雪碧"};
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02"));
        w->cmdFind->click();
        // Only D5 lies in this period, so row 0 is D5.
        TestSupport::clickRow(w->lvwThis, 0);
        QCOMPARE(column(w->lvwList, QStringLiteral("WareName")), pinyin);
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        QCOMPARE(column(w->lvwWareInSum, QStringLiteral("WareName")), pinyin);
        w->close();
    }

    void linesAndSumsWithLineSupplierAndTotals()
    {
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01"));
        w->tabThis->setCurrentIndex(1);
        QCOMPARE(w->currentTag(), QStringLiteral("WareInList"));
        choose(w->imgcmbSupplier, QStringLiteral("百货"));
        w->cmdFind->click();
        // By each line's own supplier: D1's line from S2 and D2's return.
        QCOMPARE(column(w->lvwWareinList, QStringLiteral("theCode")), (QStringList{"NO-D1", "NO-D2"}));
        // The two lines from S2 come to 20 - 15 = 5.
        QCOMPARE(w->txtListMoney->text(), QStringLiteral("5"));

        w->tabThis->setCurrentIndex(2);
        choose(w->imgcmbSupplier, QString());
        w->cmdFind->click();
        // Same name and unit make one row; a vanished item one row of blanks.
        QCOMPARE(rows(w->lvwWareInSum),
                 (QStringList{"||1.00|1.00", "可乐|听|5.00|20.00", "啤酒|瓶|1,008.00|1,319.50"}));
        // Over 1 to 31 January, A and C together give 10 - 2 + 1000 = 1008 units for 100 - 15 +
        // 1234.5 = 1319.50, B gives 5 for 20, and GONE gives 1 for 1. D4 on 1 February is out. The
        // total is 1319.5 + 20 + 1 = 1340.5.
        QCOMPARE(w->txtSumMoney->text(), QStringLiteral("1340.5"));
        // Switching tabs runs no query: tab 2 keeps its result.
        w->tabThis->setCurrentIndex(1);
        // Tab 1 still holds its two S2 lines from before.
        QCOMPARE(w->lvwWareinList->itemCount(), 2);

        setPeriod(w, QStringLiteral("2025-01-01"), QStringLiteral("2025-02-01"));
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        // An empty period totals 0.
        QCOMPARE(w->txtSumMoney->text(), QStringLiteral("0"));
        w->close();
    }

    // A line's amount stored as no number SQLite reads used to be added as
    // the number its text begins with. The totals name the document or goods
    // instead, and the sums of that goods item show as damaged.
    void damagedLineAmountMakesNoTotal_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("listTotal"); // S2's lines: 可乐 of D1 and D2's return of -15
        QTest::addColumn<QString>("sumRow"); // 可乐's sums
        QTest::addColumn<QString>("sumTotal");
        const QString lines = "数据已损坏（单据 NO-D1 的 可乐的“金额”）";
        const QString sums = "数据已损坏（商品 可乐的“明细的数量或金额”）";
        // Text that does not read as a number makes both totals show the damage text, naming the
        // document or goods instead of giving a figure.
        QTest::newRow("1,000") << QVariant("1,000") << lines << "可乐|听|数据已损坏|数据已损坏" << sums;
        QTest::newRow("50abc") << QVariant("50abc") << lines << "可乐|听|数据已损坏|数据已损坏" << sums;
        QTest::newRow("blob") << QVariant(QByteArray("20", 2)) << lines << "可乐|听|数据已损坏|数据已损坏" << sums;
        // A NULL amount counts as 0. S2's lines give 0 - 15, B's sum is 0, and the total is 1340.5
        // - 20 = 1320.5.
        QTest::newRow("null") << QVariant() << "-15"
                              << "可乐|听|5.00|0.00"
                              << "1320.5";
        // A negative amount is still a figure: -20 - 15 = -35, and 1340.5 - 20 - 20 = 1300.5.
        QTest::newRow("negative") << QVariant(-20) << "-35"
                                  << "可乐|听|5.00|-20.00"
                                  << "1300.5";
    }
    void damagedLineAmountMakesNoTotal()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, listTotal);
        QFETCH(QString, sumRow);
        QFETCH(QString, sumTotal);
        // Only D1 has a line of goods B, so this changes just that one line.
        ExecuteSQL(QStringLiteral("UPDATE WareInList SET theMoney = ? WHERE wareID = 'B'"), {stored});
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01"));
        w->tabThis->setCurrentIndex(1);
        choose(w->imgcmbSupplier, QStringLiteral("百货"));
        w->cmdFind->click();
        QCOMPARE(w->txtListMoney->text(), listTotal);
        w->tabThis->setCurrentIndex(2);
        choose(w->imgcmbSupplier, QString());
        w->cmdFind->click();
        QVERIFY2(rows(w->lvwWareInSum).contains(sumRow), qPrintable(rows(w->lvwWareInSum).join(' ')));
        QCOMPARE(w->txtSumMoney->text(), sumTotal);
        w->close();
    }

    // A busy period: added up as doubles, 15250 lines of 9536.0533 come to
    // 145424812.8249 and the shown total loses a cent.
    void periodSumsAreExact()
    {
        // Written in two statements: fifteen thousand lines one by one would take a while.
        ExecuteSQL(QStringLiteral("INSERT INTO WareIn (WareInID, InTime, theCode, sumMoney) "
                                  "VALUES ('BIG', '2025-06-01 00:00:00', 'NO-BIG', 0)"));
        // A recursive CTE writes 15250 lines, BIG1 to BIG15250, for goods B in one statement.
        ExecuteSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15250) "
                                  "INSERT INTO WareInList (WareInListID, WareInID, wareID, num, theMoney) "
                                  "SELECT 'BIG' || i, 'BIG', 'B', 0.1, 9536.0533 FROM n"));
        frmWareInList *w = frmWareInList::ShowMe();
        setPeriod(w, QStringLiteral("2025-06-01"), QStringLiteral("2025-06-02"));
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        // 15250 x 9536.0533 = 145424812.825; 15250 x 0.1 = 1525.
        QCOMPARE(rows(w->lvwWareInSum), QStringList{"可乐|听|1,525.00|145,424,812.83"});
        // The list rounds the sum to cents, while txtSumMoney shows all three decimals of
        // 145424812.825.
        QCOMPARE(w->txtSumMoney->text(), QStringLiteral("145424812.825"));
        w->close();
    }

    void exportTakesTheCurrentTab()
    {
        // The opener is replaced so that the export opens no file outside the test; it is cleared
        // again at the end.
        ListExport::setFileOpener([](const QString &) { return true; });
        frmWareInList *w = frmWareInList::ShowMe();
        QCOMPARE(w->mnuExportTxt->text(), QStringLiteral("导出到文本文件"));
        setPeriod(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01"));
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        w->mnuExportTxt->trigger();
        QFile f(ListExport::textExportFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The text export is tab-separated and starts with the current tab's headers.
        QVERIFY2(text.startsWith(QStringLiteral("商品名称\t单位\t数量\t金额")), qPrintable(text.left(40)));
        // Amounts are written as the list shows them, grouping comma included.
        QVERIFY(text.contains(QStringLiteral("1,319.50")));
        w->close();
        ListExport::setFileOpener({});
    }

    void overflowAndLossBrowser()
    {
        // X1 holds an overflow of 3 and a loss of 5, both kept as signed lines.
        doc(QStringLiteral("WareLoss"), QStringLiteral("X1"), QStringLiteral("2026-01-10"));
        line(QStringLiteral("WareLossList"), QStringLiteral("X1"), QStringLiteral("A"), 3, 24);
        line(QStringLiteral("WareLossList"), QStringLiteral("X1"), QStringLiteral("A"), -5, -40);
        // X2, in March, lies outside the period set below.
        doc(QStringLiteral("WareLoss"), QStringLiteral("X2"), QStringLiteral("2026-03-10"));
        line(QStringLiteral("WareLossList"), QStringLiteral("X2"), QStringLiteral("A"), 9, 72);
        frmWareLossList *w = frmWareLossList::ShowMe();
        QCOMPARE(w->windowTitle(), QStringLiteral("报溢/报损记录"));
        // The loss browser has no supplier box and no lines total; both pointers are null.
        QVERIFY(!w->imgcmbSupplier && !w->txtListMoney);
        QCOMPARE(w->tabThis->tabText(2), QStringLiteral("报溢/报损汇总"));
        QCOMPARE(w->mnuExport->actions().first()->text(), QStringLiteral("导出Excel文件"));
        setPeriod(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01"));
        w->cmdFind->click();
        QCOMPARE(column(w->lvwThis, QStringLiteral("theCode")), QStringList{QStringLiteral("NO-X1")});
        TestSupport::clickRow(w->lvwThis, 0);
        QCOMPARE(column(w->lvwList, QStringLiteral("num")), (QStringList{"3", "-5"}));
        w->tabThis->setCurrentIndex(1);
        w->cmdFind->click();
        QCOMPARE(column(w->lvwWareinList, QStringLiteral("num")), (QStringList{"3", "-5"}));
        w->tabThis->setCurrentIndex(2);
        w->cmdFind->click();
        // 3 - 5 = -2 units and 24 - 40 = -16, shown under A's name and unit.
        QCOMPARE(rows(w->lvwWareInSum), QStringList{QStringLiteral("啤酒|瓶|-2.00|-16.00")});
        w->close();
    }

private:
    std::unique_ptr<ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestStockBrowsers)
#include "tst_stockbrowsers.moc"
