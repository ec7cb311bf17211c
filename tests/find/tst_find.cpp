/*
 * Drives the business-query window through its public widgets and checks the results: the bill and
 * counter-sale lists, the totals, the drill-down detail lists, the exports and the printouts, all
 * against a staged database that is filled once per run. Each test opens the window with ShowMe,
 * then sets pickers, ticks and buttons, and reads back label texts, list keys, exported files or
 * the text pulled from captured PDFs. The PeriodStage lives for the whole run and records the
 * files the window opens. Each test gets a fresh message recorder and print capture, and cleanup
 * closes the window and clears the modal handler. Error paths come from renamed tables or layout
 * files, bad stored values or injected read failures, and each one is undone before the assertions
 * run.
 */
#include "ReportFixture.h"

#include "AppState.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "Failure.h"
#include "ListExport.h"
#include "ListView.h"
#include "PrintCapture.h"
#include "Printers.h"
#include "Report.h"
#include "ReportQueries.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmFind.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace ReportFixture;

// Slots run in declaration order, each framed by init and cleanup, so every test starts with a
// fresh recorder, a fresh capture and no open window.
class TestFind : public QObject
{
    Q_OBJECT

private:
    // Created before fill() and released only after the last window is closed. Its opened list is
    // emptied in init, so export tests can count the files opened in that test alone.
    std::unique_ptr<PeriodStage> m_stage;
    // Replaced in init and dropped in cleanup. The many shown.isEmpty() checks therefore count
    // only the boxes raised in the current test.
    std::unique_ptr<TestSupport::MessageRecorder> m_boxes;
    // Per-test capture of print jobs. Its jobs list starts empty and its pdf folder receives the
    // printouts, which is how the tests read back report text.
    std::unique_ptr<TestSupport::PrintCapture> m_print;

    // Gives the row holding the key, or a negative value when the key is absent, which
    // drillDownToLines relies on for KD2.
    static int rowOf(ListView *list, const QString &key) { return list->findKey(key); }
    // The period picks the preset range the window starts with and queries at once. The tests use
    // 0 for the current day and 1 for a wider range that also takes in KE4 and KE6.
    static frmFind *open(int period = 0) { return frmFind::ShowMe(period); }
    // Moves only the pickers and runs no query. Tests must click cmdFind to apply the range, and
    // the printout tests rely on this to show that printing uses the last queried period.
    static void setPeriod(frmFind *w, const QDateTime &start, const QDateTime &end)
    {
        w->dtpStart->setDateTime(start);
        w->dtpEnd->setDateTime(end);
    }
    // Path of the PDF from the most recent job, or an empty string when nothing was printed.
    QString onlyPdf() { return m_print->jobs.isEmpty() ? QString() : m_print->jobs.last().pdfFile; }

private slots:
    // The company name, the operator and the default printer are set once because the printout and
    // statement texts, and the printer fallback, are asserted against them.
    void initTestCase()
    {
        m_stage = std::make_unique<PeriodStage>();
        fill();
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV");
        AppState::ThisOperatorName = QStringLiteral("李收银");
        SystemInfo::DefaultPrinterName = QStringLiteral("Office");
    }
    // The receipt-printer reader is cleared because the statement tests replace it, and the stage
    // is dropped last, once no window can still be reading from it.
    void cleanupTestCase()
    {
        TestSupport::closeInstance<frmFind>();
        Printers::setReceiptPrinterReader({});
        m_stage.reset();
    }
    void init()
    {
        m_boxes = std::make_unique<TestSupport::MessageRecorder>();
        m_print = std::make_unique<TestSupport::PrintCapture>();
        m_stage->opened.clear();
    }
    // Closing the window means the next open builds a new instance instead of reusing one whose
    // ticks and pickers an earlier test changed (see oneInstance). The modal handler is cleared
    // because it captures locals of the test that just ended.
    void cleanup()
    {
        TestSupport::closeInstance<frmFind>();
        m_print.reset();
        m_boxes.reset();
        Dialogs::setModalHandler({});
    }

    // Opening with period 0 queries immediately, so no click is needed before the lists and labels
    // are read.
    void todayListsAndTotals()
    {
        frmFind *w = open(0);
        QCOMPARE(w->windowTitle(), QStringLiteral("营业查询"));
        QCOMPARE(w->optDay[0]->text(), QStringLiteral("当日"));
        QCOMPARE(TestSupport::listKeySet(w->lvwExpense), (QStringList{"KE1", "KE2", "KE3"}));
        QCOMPARE(w->lvwExpense->columnCount(), 19);
        const int r = rowOf(w->lvwExpense, "KE1");
        QCOMPARE(w->lvwExpense->texts(r),
                 (QStringList{"E1", "M001", "A01", "小王", "12-15 10:00", "张三", "12-15 12:30", "李收银", "1.5", "20",
                              "现结", "37.50", "137.50", "130.00", "100.00", "20.00", "10.00", "生日", "老客"}));
        QCOMPARE(w->lvwExpense->text(rowOf(w->lvwExpense, "KE2"), frmFind::ExpenseColumn::StartMoney),
                 QStringLiteral("12.5"));
        QCOMPARE(w->lvwExpense->text(rowOf(w->lvwExpense, "KE2"), frmFind::ExpenseColumn::VoucherState),
                 QStringLiteral("免单"));
        QCOMPARE(w->lvwExpense->text(rowOf(w->lvwExpense, "KE3"), frmFind::ExpenseColumn::VoucherState),
                 QStringLiteral("挂帐"));
        // Guests 1.5 -> 2, + 2 -> 4, + 3 -> 7.
        QCOMPARE(w->lblSumNum->text(), QStringLiteral("7"));
        // The 32.50 is E1's start money of 20 plus E2's 12.5, so E3 adds nothing.
        QCOMPARE(w->lblSumStartMoney->text(), QStringLiteral("32.50"));
        // Only E1 carries a received amount, 130, and the three payment labels below split it: 100
        // cash + 20 card + 10 coupon = 130.
        QCOMPARE(w->lblSumMoney->text(), QStringLiteral("130.00"));
        QCOMPARE(w->lblCashPay->text(), QStringLiteral("100.00"));
        QCOMPARE(w->lblSumChongzhi->text(), QStringLiteral("20.00"));
        QCOMPARE(w->lblSumFreePay->text(), QStringLiteral("10.00"));
        QCOMPARE(w->lblSumExpenseMoney->text(), QStringLiteral("417.75"));

        // Counter sales by their sale time, whatever their state.
        QCOMPARE(TestSupport::listKeySet(w->lvwOutSale), (QStringList{"KS1", "KS2"}));
        QCOMPARE(w->lvwOutSale->texts(rowOf(w->lvwOutSale, "KS1")),
                 (QStringList{"S1", "12-15 11:00", "李收银", "45.50", "45.00", "外卖S1"}));
        // S1 contributes 45.00 received and 45.50 due, so S2 adds 10.00 to each of the two totals.
        QCOMPARE(w->lblSumMoneyOutsale->text(), QStringLiteral("55.00"));
        QCOMPARE(w->lblSumExpenseMoneyOutsale->text(), QStringLiteral("55.50"));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // The three ticks follow the order of the lstState items: paid (现结), free (免单) and on account
    // (挂帐). KE3 is on account with nothing received, which gives 0.00 in the third row.
    void stateTicks_data()
    {
        QTest::addColumn<QList<bool>>("ticks");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("guests");
        QTest::addColumn<QString>("received");
        QTest::newRow("paid only") << QList<bool>{true, false, false} << QStringList{"KE1"} << "2"
                                   << "130.00";
        // The running guest sum is rounded at each bill: 1.5 and 2 give 4.
        QTest::newRow("paid and free") << QList<bool>{true, true, false} << QStringList{"KE1", "KE2"} << "4"
                                       << "130.00";
        QTest::newRow("on account only") << QList<bool>{false, false, true} << QStringList{"KE3"} << "3"
                                         << "0.00";
        QTest::newRow("none is all") << QList<bool>{false, false, false} << QStringList{"KE1", "KE2", "KE3"} << "7"
                                     << "130.00";
    }
    // Ticks take effect only when cmdFind is clicked, and they filter bills alone: the counter
    // sales stay KS1 and KS2 in every row.
    void stateTicks()
    {
        QFETCH(QList<bool>, ticks);
        QFETCH(QStringList, bills);
        frmFind *w = open(0);
        for (int i = 0; i < 3; ++i)
            w->lstState->item(i)->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
        w->cmdFind->click();
        QCOMPARE(TestSupport::listKeySet(w->lvwExpense), bills);
        QTEST(w->lblSumNum->text(), "guests");
        QTEST(w->lblSumMoney->text(), "received");
        QCOMPARE(TestSupport::listKeySet(w->lvwOutSale), (QStringList{"KS1", "KS2"}));
    }

    // With start equal to end, a stamp that falls exactly on the chosen minute counts: E1 closed
    // at 12:30 and S1 sold at 11:00 are found, while a close stamped 20 seconds past the minute is
    // not.
    void equalStartAndEnd_data()
    {
        QTest::addColumn<QDateTime>("minute");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QStringList>("sales");
        QTest::newRow("12:30") << at(15, 12, 30) << QStringList{"KE1"} << QStringList{};
        // E2 was closed at 15:00:20: not stamped at the minute itself.
        QTest::newRow("15:00") << at(15, 15) << QStringList{} << QStringList{};
        QTest::newRow("11:00") << at(15, 11) << QStringList{} << QStringList{"KS1"};
    }
    void equalStartAndEnd()
    {
        QFETCH(QDateTime, minute);
        frmFind *w = open(0);
        setPeriod(w, minute, minute);
        w->cmdFind->click();
        QTEST(TestSupport::listKeySet(w->lvwExpense), "bills");
        QTEST(TestSupport::listKeySet(w->lvwOutSale), "sales");
    }

    // Period 1 adds KE4 and KE6, which bring the guests from 7 to 12 and the received total from
    // 130.00 to 295.00, so those two bills hold 165.00 between them.
    void weekAndEmptyPeriod()
    {
        frmFind *w = open(1);
        QCOMPARE(TestSupport::listKeySet(w->lvwExpense), (QStringList{"KE1", "KE2", "KE3", "KE4", "KE6"}));
        QCOMPARE(w->lblSumNum->text(), QStringLiteral("12"));
        QCOMPARE(w->lblSumMoney->text(), QStringLiteral("295.00"));
        setPeriod(w, at(1, 0), at(2, 0));
        w->cmdFind->click();
        QCOMPARE(w->lvwExpense->itemCount(), 0);
        QCOMPARE(w->lblSumNum->text(), QStringLiteral("0"));
        // An empty result shows 0.00 in every money label rather than blanks.
        for (QLabel *l : {w->lblSumStartMoney, w->lblSumMoney, w->lblCashPay, w->lblSumChongzhi, w->lblSumFreePay,
                          w->lblSumExpenseMoney, w->lblSumMoneyOutsale, w->lblSumExpenseMoneyOutsale})
            QCOMPARE(l->text(), QStringLiteral("0.00"));
    }

    // The detail lists fill only from the item-click handlers. Selecting a row alone is not
    // enough, which is why each selectRow is followed by a handler call.
    void drillDownToLines()
    {
        frmFind *w = open(0);
        QCOMPARE(w->lvwDetail->columnCaption(0), QStringLiteral("消费项目"));
        QCOMPARE(w->lvwDetail->columnCount(), 4);
        w->lvwExpense->selectRow(rowOf(w->lvwExpense, "KE1"));
        w->lvwExpense_ItemClick();
        QCOMPARE(w->lvwDetail->itemCount(), 2);
        QVERIFY(w->lvwDetail->findKey("KD2") < 0);
        // chkShowAll is read at the next click, so toggling it leaves the two shown lines in place
        // until lvwExpense_ItemClick runs again. The extra line KD2 then appears, with its name in
        // red.
        w->chkShowAll->setChecked(true);
        QCOMPARE(w->lvwDetail->itemCount(), 2); // nothing until the next click
        w->lvwExpense_ItemClick();
        QCOMPARE(w->lvwDetail->itemCount(), 3);
        QCOMPARE(w->lvwDetail->cellForeground(w->lvwDetail->findKey("KD2"), BillLineLists::LineField::Name),
                 QColor(Qt::red));

        w->lvwOutSale->selectRow(rowOf(w->lvwOutSale, "KS1"));
        w->lvwOutsale_ItemClick();
        QCOMPARE(w->lvwOutSaleDetail->itemCount(), 2);
        QCOMPARE(w->lvwOutSaleDetail->text(0, BillLineLists::LineField::Name),
                 QStringLiteral("瓜子")); // by goods name: gua before pi
    }

    // The export writes the page currently shown in ctbThis, where index 1 is the counter-sale
    // list. The S1 row proves the page, and the absence of an E1 row proves the bill list was not
    // exported too.
    void exportTakesTheCurrentPage()
    {
        frmFind *w = open(0);
        w->lvwExpense->selectRow(0);
        w->ctbThis->setCurrentIndex(1);
        w->mnuExportTxt->trigger();
        QCOMPARE(m_stage->opened.size(), 1);
        QFile f(m_stage->opened.last());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("S1\t12-15 11:00")));
        QVERIFY(!text.contains(QStringLiteral("E1\t")));
        w->ctbThis->setCurrentIndex(0);
        w->mnuExportExcel->trigger();
        QCOMPARE(m_stage->opened.size(), 2);
        QVERIFY(m_stage->opened.last().endsWith(QStringLiteral(".xlsx")));
    }

    // The bill list previews the last query's rows with that query's period,
    // even after the pickers moved; read back from a PDF of the preview.
    void billListPrintout()
    {
        // The pickers are moved to a different day without a query, so the header must still show
        // the range of the query made at opening.
        frmFind *w = open(0);
        setPeriod(w, at(1, 0), at(2, 0)); // moved, not queried
        QString pdfFile = m_print->pdf.filePath(QStringLiteral("billlist.pdf"));
        int previews = 0;
        // The handler takes the place of the modal run. For a print preview it replays
        // paintRequested onto a PDF printer with the same page layout, so the preview's own
        // painting can be read back as text. Any other dialog is rejected.
        Dialogs::setModalHandler([&](QDialog *d) {
            ++previews;
            // The preview paints its own report onto a PDF printer of the
            // same page.
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            printer.setFullPage(true);
            printer.setPageLayout(preview->printer()->pageLayout());
            emit preview->paintRequested(&printer);
            return int(QDialog::Accepted);
        });
        w->cmdPrint->click();
        QCOMPARE(previews, 1);
        QVERIFY(m_boxes->shown.isEmpty());
        const QString text = TestSupport::squeezed(TestSupport::pdfText(pdfFile));
        // The squeezed text runs fields together: the header shows the queried range, and
        // "合计：7130.00" is the guest count 7 followed by the received total 130.00.
        for (const char *expected : {"青禾KTV", "营业帐单", "起止时间：26-12-1500:00至26-12-1600:00", "单据号",
                                     "结算金额", "E1A0112-1510:001.5张三12-1512:30￥130.00李收银",
                                     "E3A0112-1516:003张三12-1518:00￥0.00王经理", "合计：7130.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
        // Nothing from the moved picker range may appear.
        QVERIFY(!text.contains(QStringLiteral("26-12-01")));
    }

    // Printing to PDF files, the preview's print button writes the bill list
    // into that folder as every other job, without a print dialog.
    void billListPrintedFromThePreview()
    {
        m_print->mend();
        frmFind *w = open(0);
        QStringList shown;
        // The handler records each dialog's class so the test can prove no print dialog follows
        // the preview. It triggers the preview's actPrint and returns whatever result that leaves
        // on the dialog.
        Dialogs::setModalHandler([&](QDialog *d) {
            shown << d->metaObject()->className();
            auto *print = d->findChild<QAction *>(QStringLiteral("actPrint"));
            if (!print)
                return int(QDialog::Rejected);
            print->trigger();
            return d->result();
        });
        w->cmdPrint->click();
        QCOMPARE(shown, QStringList{"QPrintPreviewDialog"});
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->texts().join('|')));
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(m_print->jobs.last().report, QStringLiteral("DRCloseHouse"));
        // The PDF lands directly in the capture's pdf folder, like every other job.
        QCOMPARE(QFileInfo(onlyPdf()).absolutePath(), QFileInfo(m_print->pdf.path()).absoluteFilePath());
        const QString text = TestSupport::squeezed(TestSupport::pdfText(onlyPdf()));
        QVERIFY2(text.contains(QStringLiteral("E1A0112-1510:001.5张三12-1512:30￥130.00李收银")), qPrintable(text));
    }

    // The preview closes with a 关闭 on its toolbar, not only by its title bar.
    void previewClosesFromItsToolbar()
    {
        frmFind *w = open(0);
        bool onToolbar = false;
        int result = -1;
        // The result is preset to Accepted before actClose is triggered, so the Rejected read
        // afterwards must have been set by the close action itself. onToolbar also checks that the
        // action sits on the preview's toolbar with the 关闭 caption.
        Dialogs::setModalHandler([&](QDialog *d) {
            auto *close = d->findChild<QAction *>(QStringLiteral("actClose"));
            if (!close)
                return int(QDialog::Accepted);
            auto *bar = d->findChild<QToolBar *>();
            onToolbar = bar && bar->actions().contains(close) && close->text() == QStringLiteral("关闭");
            d->setResult(QDialog::Accepted);
            close->trigger();
            result = d->result();
            return result;
        });
        w->cmdPrint->click();
        QVERIFY(onToolbar);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(m_print->jobs.size(), 0);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // After a query that returns no bills, printing opens no preview and shows no box. Compare
    // failedBillQuery, where a failed load makes the same click report a box.
    void billListWithoutBillsDoesNothing()
    {
        frmFind *w = open(0);
        setPeriod(w, at(1, 0), at(2, 0));
        w->cmdFind->click();
        int previews = 0;
        Dialogs::setModalHandler([&](QDialog *) {
            ++previews;
            return int(QDialog::Accepted);
        });
        w->cmdPrint->click();
        QCOMPARE(previews, 0);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // The sheet goes to the receipt printer without a dialog, and the
    // start-up default is the printer again afterwards.
    // A settled amount stored as no number SQLite reads used to be summed as
    // the number its text begins with ('9,600' as 9600). The total names the
    // bill or sale instead, and the statement prints nothing.
    void damagedFigureIsNamedNotSummed_data()
    {
        // was holds the value restored afterwards, stored holds the text written in its place, and
        // named is the phrase the damaged total must contain.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("was");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("named");
        QTest::newRow("bill 9,600") << "Expense"
                                    << "E1" << 130.0 << QVariant("9,600") << "消费单 E1的“实收金额”";
        QTest::newRow("sale 50abc") << "Outsale"
                                    << "S1" << 45.0 << QVariant("50abc") << "外卖单 S1的“实收金额”";
    }
    void damagedFigureIsNamedNotSummed()
    {
        QFETCH(QString, table);
        QFETCH(QString, id);
        QFETCH(double, was);
        QFETCH(QVariant, stored);
        QFETCH(QString, named);
        // Both tables are keyed by a column named ExpenseID, so the same statement serves bills
        // and counter sales.
        const QString update = "UPDATE " + table + " SET factpay = ? WHERE ExpenseID = ?";
        DbAccess::ExecuteSQL(update, {stored, id});
        frmFind *w = open(0);
        // The total is read right after opening. Its label then carries the damage message in
        // place of a sum.
        const QString total = (table == "Expense" ? w->lblSumMoney : w->lblSumMoneyOutsale)->text();
        w->cmdFindPrintOK->click();
        // The good value goes back before any assertion, because a failing QCOMPARE returns at
        // once and would otherwise leave the damaged row for later tests.
        DbAccess::ExecuteSQL(update, {was, id});
        QCOMPARE(total, "数据已损坏（" + named + "）");
        QVERIFY(m_print->jobs.isEmpty());
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts().first().contains(named), qPrintable(m_boxes->texts().first()));
    }

    // A blank settled amount holds no figure, as NULL holds none: the total
    // leaves it out instead of naming it damaged.
    void blankFigureIsNoFigure_data()
    {
        // Three forms of "no figure": an empty string, blanks only, and SQL NULL.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("empty") << QVariant(QString(""));
        QTest::newRow("blanks") << QVariant(QString("  "));
        QTest::newRow("null") << QVariant();
    }
    void blankFigureIsNoFigure()
    {
        QFETCH(QVariant, stored);
        const QString update = "UPDATE Expense SET factpay = ? WHERE ExpenseID = ?";
        DbAccess::ExecuteSQL(update, {stored, QStringLiteral("E1")});
        frmFind *w = open(0);
        const QString total = w->lblSumMoney->text();
        // Restored before the compare for the same reason as in the damaged-figure test.
        DbAccess::ExecuteSQL(update, {130.0, QStringLiteral("E1")});
        // E1's 130 was the day's only settled amount.
        QCOMPARE(total, QStringLiteral("0.00"));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // The reader names a receipt printer, and the statement must go to it. Pickers are moved
    // without a query, and the header must still show the range of the query made at opening.
    void statementPrintout()
    {
        Printers::setReceiptPrinterReader([] { return QStringLiteral("Receipt58"); });
        frmFind *w = open(0);
        setPeriod(w, at(1, 0), at(2, 0)); // moved, not queried
        w->cmdFindPrintOK->click();
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(m_print->jobs.last().report, QStringLiteral("DRFindPrint"));
        QCOMPARE(m_print->jobs.last().printer, QStringLiteral("Receipt58"));
        const QString text = TestSupport::squeezed(TestSupport::pdfText(onlyPdf()));
        // The totals repeat the window's figures: 130.00 received, split as 100.00 cash, 20.00
        // card and 10.00 coupon, and 55.00 from counter sales.
        for (const char *expected :
             {"青禾KTV", "营业对帐单", "起止时间：26-12-1500:0026-12-1600:00", "实收合计130.00", "现金100.00",
              "储卡20.00", "赠券10.00", "外卖合计55.00", "打印：李收银", "2026-12-1520:00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    }

    void statementWithoutBillsStillPrints()
    {
        // An empty reader means no receipt printer is set, so the job falls back to
        // SystemInfo::DefaultPrinterName, which initTestCase set.
        Printers::setReceiptPrinterReader([] { return QString(); });
        frmFind *w = open(0);
        // 14 December: one bill by day... but only S3 among counter sales that
        // day; take a day with counter sales and no bills closed.
        setPeriod(w, at(14, 8), at(14, 10));
        w->cmdFind->click();
        QCOMPARE(w->lvwExpense->itemCount(), 0);
        w->cmdFindPrintOK->click();
        QCOMPARE(m_print->jobs.size(), 1);
        QCOMPARE(m_print->jobs.last().printer, QStringLiteral("Office")); // no receipt printer set
        const QString text = TestSupport::squeezed(TestSupport::pdfText(onlyPdf()));
        QVERIFY2(text.contains(QStringLiteral("实收合计0.00")), qPrintable(text));
        // A day without closed bills still prints, showing 0.00 received beside that day's
        // counter-sale total of 8.00.
        QVERIFY2(text.contains(QStringLiteral("外卖合计8.00")), qPrintable(text));
    }

    // A failed print reports itself and leaves the start-up printer chosen.
    void failedStatementRestoresThePrinter()
    {
        // Renaming the layout file away and clearing the report cache makes loading the statement
        // fail. The file is put back before the assertions so later tests can still print.
        Printers::setReceiptPrinterReader([] { return QStringLiteral("Receipt58"); });
        frmFind *w = open(0);
        const QString layout = m_stage->dir.file(QStringLiteral("layouts/DRFindPrint.json"));
        QVERIFY(QFile::rename(layout, layout + ".away"));
        Report::clearCache();
        w->cmdFindPrintOK->click();
        QVERIFY(QFile::rename(layout + ".away", layout));
        QCOMPARE(m_print->jobs.size(), 0);
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->texts().first().contains(QStringLiteral("cmdFindPrintOK_Click of Form frmFind")),
                 qPrintable(m_boxes->texts().first()));
    }

    // A bill query that fails shows its boxes; the counter sales still load,
    // and the printouts have nothing to print and say so.
    void failedBillQuery()
    {
        // The table is renamed away only while the window opens, so only the initial load sees it
        // missing.
        DbAccess::ExecuteSQL(QStringLiteral("ALTER TABLE The RENAME TO TheAway"));
        frmFind *w = open(0);
        DbAccess::ExecuteSQL(QStringLiteral("ALTER TABLE TheAway RENAME TO The"));
        QCOMPARE(w->lvwExpense->itemCount(), 0);
        QCOMPARE(TestSupport::listKeySet(w->lvwOutSale), (QStringList{"KS1", "KS2"}));
        // Two boxes appear in order: the database layer's GetRecordSet, then the window's own
        // LoadExpense.
        QCOMPARE(m_boxes->shown.size(), 2);
        QVERIFY(m_boxes->texts().at(0).contains(QStringLiteral("GetRecordSet")));
        QVERIFY(m_boxes->texts().at(1).contains(QStringLiteral("LoadExpense of Form frmFind")));
        // With no bill data after the failure, printing reports a box naming cmdPrint_Click. After
        // an empty but successful query it shows nothing.
        QVERIFY(!w->hasPrintData());
        m_boxes->clear();
        w->cmdPrint->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->texts().at(0).contains(QStringLiteral("cmdPrint_Click of Form frmFind")));
    }

    // The statement itself shows nothing: it raises under the procedure the
    // box names. The window shows that box, then its own, and goes on with
    // the other list, whichever of its reads fails.
    void failedReadIsShownByTheWindowOnly()
    {
        // failReadAt(n) makes the nth read fail, and 0 switches that off again. Called directly,
        // findSales raises a Failure naming GetRecordSet and shows no box itself.
        DbAccess::failReadAt(1);
        QString procedure;
        try {
            ReportQueries::findSales({QStringLiteral("1=1"), {}}, [](const QSqlQuery &) {});
        } catch (const Failure::Raised &e) {
            procedure = e.failure().readProcedure();
        }
        DbAccess::failReadAt(0);
        QCOMPARE(procedure, QStringLiteral("GetRecordSet"));
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->texts().join('|')));

        struct Case
        {
            int read;
            QString procedure;
            QStringList bills, sales;
        };
        const QList<Case> cases{
            {1, QStringLiteral("LoadExpense"), {}, {"KS1", "KS2"}},
            {2, QStringLiteral("LoadOutsale"), TestSupport::listKeySet(open(0)->lvwExpense), {}},
        };
        QVERIFY(!cases[1].bills.isEmpty());
        // That healthy window is closed, so each case below opens a new instance and runs the
        // initial reads again.
        TestSupport::closeInstance<frmFind>();
        m_boxes->clear();
        for (const Case &c : cases) {
            DbAccess::failReadAt(c.read);
            frmFind *w = open(0);
            DbAccess::failReadAt(0);
            QCOMPARE(m_boxes->texts(),
                     (QStringList{
                         QStringLiteral("Error 9999 (injected fault at read %1) in procedure GetRecordSet of "
                                        "Module ZRmdDbAccess")
                             .arg(c.read),
                         QStringLiteral("Error 5 (查询没有结果) in procedure %1 of Form frmFind").arg(c.procedure)}));
            // The database layer's box carries no icon.
            QCOMPARE(m_boxes->shown.first().icon, QMessageBox::NoIcon);
            QCOMPARE(TestSupport::listKeySet(w->lvwExpense), c.bills);
            QCOMPARE(TestSupport::listKeySet(w->lvwOutSale), c.sales);
            TestSupport::closeInstance<frmFind>();
            m_boxes->clear();
        }
    }

    // The window is one instance: a second ShowMe brings it back and queries again.
    void oneInstance()
    {
        // A second ShowMe returns the same window and queries again with its current ticks, so
        // unticking paid leaves only KE2 and KE3.
        frmFind *a = open(0);
        a->lstState->item(0)->setCheckState(Qt::Unchecked);
        frmFind *b = open(0);
        QCOMPARE(a, b);
        QVERIFY(!b->stateTicked(0));
        QCOMPARE(TestSupport::listKeySet(b->lvwExpense), (QStringList{"KE2", "KE3"}));
    }
};

QEL_TEST_MAIN(TestFind)
#include "tst_find.moc"
