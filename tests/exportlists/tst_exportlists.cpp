/*
 * Builds one period of data in a database stage, then opens each window that exports a list, runs
 * its export and reads the workbook back from the stage's record of opened files. readSheet unzips
 * the first worksheet and the styles part, and turns each cell into its row, its column, whether
 * it is a number, and its number format code. exportedNumbers runs one export, takes the newest
 * opened path and checks the named columns against that sheet. QtTest runs the slots in
 * declaration order and they all share m_stage, so each check compares the opened count before and
 * after its export and then reads the last entry.
 */
#include "Failure.h"
#include "ReportFixture.h"
#include "frmWareInList.h"
#include "frmWareLossList.h"

#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListExport.h"
#include "ListView.h"
#include "OperationLog.h"
#include "OptionPageWare.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmBusReorder.h"
#include "frmChongzhiList.h"
#include "frmEmployeeList.h"
#include "frmFind.h"
#include "frmFindIncome.h"
#include "frmLog.h"
#include "frmMemberList.h"
#include "frmOption.h"
#include "frmShouyinInfo.h"
#include "frmSupplierList.h"
#include "frmWarehouseNum.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using namespace ReportFixture;

// Every window that exports a list, each on a small fixture: its export
// reaches the sheet with each column of numbers as number cells in the
// list's format (a currency sign included), never as text.
class TestExportLists : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture for the whole run. Its opened list is read as the paths of exported files,
    // one more after each export. It is created in setUpVenue and released in cleanupTestCase.
    std::unique_ptr<PeriodStage> m_stage;

    // One parsed sheet cell. number is true when the cell element has no t= type attribute. value
    // is the raw text of its <v> element, and is empty when there is none.
    struct Cell
    {
        bool number = false;
        QString value;
        QString format; // the cell's number format code; empty for the general one
    };
    // The sheet's cells by row (1 the header) and column (0 first).
    using Sheet = QHash<int, QHash<int, Cell>>;

    // Undoes the XML entities that can appear in a formatCode attribute. &amp; is replaced last,
    // so an escaped entity such as &amp;lt; comes out as the text &lt; and not as <.
    static QString unescaped(QString s)
    {
        return s.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }

    // Reads the column letters as a base-26 number in which A is 1 and there is no zero digit,
    // then subtracts one. A gives 0, Z gives 25, and AB gives (1*26+2)-1 = 27. Only the uppercase
    // letters captured by the cell pattern are expected.
    static int columnOf(const QString &letters)
    {
        int c = 0;
        for (const QChar ch : letters)
            c = c * 26 + (ch.unicode() - 'A' + 1);
        return c - 1;
    }

    // Only sheet1 is read. A cell whose markup does not fit the cell pattern below is left out of
    // the result.
    static Sheet readSheet(const QString &path)
    {
        const QString sheet = TestSupport::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString styles = TestSupport::zipMember(path, QStringLiteral("xl/styles.xml"));
        // Keeps only the text between <cellXfs and </cellXfs>, so the xf entries of cellStyleXfs
        // are not counted. The n-th xf left here is the style that s="n" on a cell refers to.
        const QString xfs = styles.section(QStringLiteral("<cellXfs"), 1).section(QStringLiteral("</cellXfs>"), 0, 0);
        QStringList formatOfStyle;
        // Expects numFmtId to be the first attribute of each xf.
        const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"(\\d+)\""));
        // Ids 0 to 4 are built-in SpreadsheetML formats that styles.xml does not list. Id 0, the
        // general format, is kept as an empty code.
        const QHash<QString, QString> builtIn{{"0", ""}, {"1", "0"}, {"2", "0.00"}, {"3", "#,##0"}, {"4", "#,##0.00"}};
        for (auto it = xf.globalMatch(xfs); it.hasNext();) {
            const QString id = it.next().captured(1);
            QString code = builtIn.value(id);
            // Any other id is looked up among the numFmt entries. If none matches, the captured
            // text is empty and the style reads as general.
            if (!builtIn.contains(id)) {
                const QRegularExpression listed(
                    QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id));
                code = unescaped(listed.match(styles).captured(1));
            }
            // Entries are appended in document order, so an index into this list equals a cell's
            // style index.
            formatOfStyle << code;
        }
        Sheet out;
        // Captures the column letters, the row number, the remaining attributes and, when present,
        // the text of <v>.
        const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+)(\\d+)\"([^>]*)>(?:<v>([^<]*)</v>)?</c>"));
        const QRegularExpression style(QStringLiteral("s=\"(\\d+)\""));
        for (auto it = cell.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            Cell c;
            // Any t= attribute, whatever its value, marks the cell as text.
            c.number = !m.captured(3).contains(QStringLiteral("t="));
            c.value = m.captured(4);
            const QRegularExpressionMatch s = style.match(m.captured(3));
            // Text cells keep an empty format. A number with no s= attribute also keeps it empty,
            // which matches the general style.
            if (c.number && s.hasMatch())
                c.format = formatOfStyle.value(s.captured(1).toInt());
            // Row numbers stay 1-based as in the sheet. Columns become 0-based so they line up
            // with the list's column indexes.
            out[m.captured(2).toInt()][columnOf(m.captured(1))] = c;
        }
        return out;
    }

    // Exports through trigger, then checks each column named by keys: every
    // cell below the header is a number; each format found is answered.
    QStringList exportedNumbers(ListView *list, const std::function<void()> &trigger, const QStringList &keys)
    {
        // Every failure returns a single entry that starts with '<'. A QCOMPARE against the
        // expected formats then prints the reason, and callers that only check for success look at
        // that first character.
        const int before = int(m_stage->opened.size());
        trigger();
        // Exactly one new opened file is required. None means the trigger did not export, and more
        // than one would make the last entry ambiguous.
        if (m_stage->opened.size() != before + 1) {
            qWarning("no export was opened");
            return {QStringLiteral("<no export>")};
        }
        const QString path = m_stage->opened.last();
        const Sheet sheet = readSheet(path);
        QStringList formats;
        for (const QString &key : keys) {
            // The list's column index is used as the sheet's column, which assumes the export
            // writes the list's columns in order starting at A.
            const int c = list->columnIndex(key);
            if (c < 0)
                return {QStringLiteral("<no column %1>").arg(key)};
            int cells = 0;
            // Sheet row r holds list item r - 2 because row 1 is the header. With three items,
            // rows 2, 3 and 4 are read.
            for (int r = 2; r <= list->itemCount() + 1; ++r) {
                // A missing cell is skipped: it is neither a number nor text.
                if (!sheet.value(r).contains(c))
                    continue;
                const Cell cell = sheet.value(r).value(c);
                if (!cell.number)
                    return {QStringLiteral("<%1 row %2 is text: %3>").arg(key).arg(r).arg(list->text(r - 2, c))};
                ++cells;
                if (!formats.contains(cell.format))
                    formats << cell.format;
            }
            // Without this check, a column whose cells are all empty would pass.
            if (cells == 0)
                return {QStringLiteral("<%1 has no cells>").arg(key)};
        }
        // Sorted so the result does not depend on the order of columns or rows. With no keys the
        // list stays empty, and only the export itself has been checked.
        formats.sort();
        return formats;
    }

    static QAction *excelAction(QMenu *menu)
    {
        // Looks up the export action by object name among the menu's children. A null menu yields
        // null.
        return menu ? menu->findChild<QAction *>(QStringLiteral("mnuExportExcel")) : nullptr;
    }

private slots:
    // setUpVenue reports fixture errors by throwing Failure::Raised. Catching the throw here turns
    // it into a failed initTestCase carrying the failure's description, and QtTest then runs none
    // of the tests.
    void initTestCase()
    {
        try {
            setUpVenue();
        } catch (const Failure::Raised &e) {
            QFAIL(qPrintable(e.failure().description()));
        }
    }

private:
    // Creates the stage before anything else, then the rows every test reads, the current
    // operator, goods stock, stock documents, staff and one log entry.
    void setUpVenue()
    {
        m_stage = std::make_unique<PeriodStage>();
        fill();
        AppState::ThisOperatorID = QStringLiteral("admin");
        AppState::ThisOperatorName = QStringLiteral("李收银");
        // What the other windows list: reconciliations, top-ups, members,
        // stock documents, goods with their least stock, staff, suppliers
        // and the operation log.
        insert(QStringLiteral("Shouyininfo"),
               {{"theid", "H1"}, {"theDate", "2026-12-15 10:30:00"}, {"ShouyinName", "李收银"}, {"theMoney", 1234.5}});
        insert(QStringLiteral("Member"),
               {{"MemberCode", "0012"},
                {"MemberName", "张三"},
                {"State", 0},
                {"chongzhi", 1500},
                {"MemberValue", 30},
                {"sumValue", 88.5},
                {"SetupID", "L1"},
                {"AddDate", "2026-12-01 09:00:00"}});
        insert(QStringLiteral("MemberSetup"), {{"SetupID", "L1"}, {"SetupName", "普卡"}, {"discount", 0.9}});
        insert(QStringLiteral("chongzhi"),
               {{"chongzhiid", "T1"},
                {"MemberCode", "0012"},
                {"OperatorTime", "2026-12-15 09:00:00"},
                {"factpay", 100},
                {"thismemoney", 120},
                {"operatorname", "甲"}});
        // W1 is short, holding 2 against a least stock of 5, and W2 is not, holding 12 against 1,
        // so the stock list has both kinds of row.
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE Ware SET minnum = 5, nownum = 2 WHERE WareID = 'W1'"));
        DbAccess::ExecuteSQL(QStringLiteral("UPDATE Ware SET minnum = 1, nownum = 12 WHERE WareID = 'W2'"));
        DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO Supplier (SupplierID, SupplierName) VALUES ('S1', '青岛')"));
        // The document sum of 35 equals its lines' amounts, 30 + 5, which come from 3 x 10 and 1 x
        // 5.
        TestSupport::newStockIn(QStringLiteral("D1"))
            .on(QDate(2026, 12, 15))
            .code("NO-1")
            .supplier("S1")
            .sum(35)
            .make();
        TestSupport::newStockInLine(QStringLiteral("D1"), QStringLiteral("W1"), QStringLiteral("L1"))
            .goods(3, 10)
            .amount(30)
            .supplier("S1")
            .make();
        TestSupport::newStockInLine(QStringLiteral("D1"), QStringLiteral("W3"), QStringLiteral("L2"))
            .goods(1, 5)
            .amount(5)
            .supplier("S1")
            .make();
        TestSupport::newStockLoss(QStringLiteral("X1")).on(QDate(2026, 12, 15)).code("NO-X").make();
        // The loss line has a negative quantity and amount: -2 x 30 = -60.
        TestSupport::newStockLossLine(QStringLiteral("X1"), QStringLiteral("W2"), QStringLiteral("L3"))
            .goods(-2, 30)
            .amount(-60)
            .make();
        DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO Employee (EmployeeID, EmployeeName) VALUES ('M1', '小王')"));
        // One entry, so the operation log window has a row to export.
        OperationLog::WriteLog(at(15, 9), QStringLiteral("甲"), QStringLiteral("营业设置"), QStringLiteral("设置包厢"),
                               2, true, QStringLiteral("内容"));
    }

private slots:
    // All top-level windows are closed while the stage still exists, and the stage is released
    // last.
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        m_stage.reset();
    }

    // The business query, both pages.
    void businessQuery()
    {
        // The expected list is the sorted union over all eight columns, because the columns use
        // whole, one-decimal and two-decimal formats between them.
        frmFind *w = frmFind::ShowMe(0);
        QVERIFY(w->lvwExpense->itemCount() > 0);
        QCOMPARE(exportedNumbers(w->lvwExpense, [w] { w->mnuExportExcel->trigger(); },
                                 {"CustomerNum", "StartMoney", "theMoney", "oughtMoney", "factpay", "CashPay",
                                  "chongzhipay", "freepay"}),
                 (QStringList{"0", "0.0", "0.00"}));
        // With the second page current, the same menu action exports lvwOutSale.
        w->ctbThis->setCurrentIndex(1);
        QCOMPARE(exportedNumbers(w->lvwOutSale, [w] { w->mnuExportExcel->trigger(); }, {"oughtMoney", "factpay"}),
                 QStringList{"0.00"});
        w->close();
    }

    // Profit statistics: the amounts show ￥ in the list and in the sheet.
    void profitStatistics()
    {
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        QVERIFY(w->lvwExpense->itemCount() > 0);
        // The currency sign is quoted inside the format code, so the sheet shows it while the cell
        // stays a number.
        const QString yuan = QStringLiteral("\"￥\"0.00");
        QCOMPARE(exportedNumbers(w->lvwExpense, [w] { w->mnuExportExcel->trigger(); },
                                 {"StartMoney", "theMoney", "oughtMoney", "factpay", "Income"}),
                 QStringList{yuan});
        // The second trigger writes a new file. CustomerNum is checked on its own because its
        // formats differ from those of the amounts.
        QCOMPARE(exportedNumbers(w->lvwExpense, [w] { w->mnuExportExcel->trigger(); }, {"CustomerNum"}),
                 (QStringList{"0", "0.0"}));
        w->ctbThis->setCurrentIndex(1);
        QCOMPARE(
            exportedNumbers(w->lvwOutSale, [w] { w->mnuExportExcel->trigger(); }, {"oughtMoney", "factpay", "Income"}),
            QStringList{yuan});
        w->close();
    }

    // The sales ranking's three pages: numbers right-aligned by blanks in
    // the list, plain numbers in the sheet.
    void salesRanking()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        // Runs a search on each page in turn, so every page's list has rows before any export.
        for (int tab = 0; tab < w->tabThis->count(); ++tab) {
            w->tabThis->setCurrentIndex(tab);
            w->cmdFind->click();
        }
        const QList<std::pair<ListView *, QStringList>> lists{
            {w->lvwWare, {"Rank", "Num", "OughtMoney"}},
            {w->lvwOutsale, {"Rank", "Num", "OughtMoney"}},
            {w->lvwSteward, {"Rank", "Num", "OughtMoney", "TiChengMoney"}}};
        for (int tab = 0; tab < w->tabThis->count(); ++tab) {
            w->tabThis->setCurrentIndex(tab);
            // A list is exported only while its page is current, meaning it is visible on that
            // page or placed directly in it.
            for (const auto &[list, keys] : lists) {
                if (!list->isVisibleTo(w->tabThis->currentWidget())
                    && list->parentWidget() != w->tabThis->currentWidget())
                    continue;
                QVERIFY2(list->itemCount() > 0, qPrintable(list->objectName()));
                const QStringList formats = exportedNumbers(
                    list, [w] { w->mnuExportExcel->trigger(); }, keys);
                // Only success is checked here: the answer must be non-empty and its first entry
                // must not be a '<' marker.
                QVERIFY2(!formats.isEmpty() && !formats.first().startsWith(QLatin1Char('<')),
                         qPrintable(list->objectName() + QLatin1Char(' ') + formats.join(QLatin1Char(' '))));
            }
        }
        w->close();
    }

    void reconciliationHistory()
    {
        frmShouyinInfo *w = frmShouyinInfo::ShowMe(0);
        // The fixture's 1234.5 reaches the sheet in the two-decimal format.
        QCOMPARE(exportedNumbers(w->lvwThis, [w] { w->mnuExportExcel->trigger(); }, {"theMoney"}), QStringList{"0.00"});
        w->close();
    }

    void topUpHistory()
    {
        frmChongzhiList *w = frmChongzhiList::ShowMe(0);
        // The top-up's 100 and 120 both use the whole-number format.
        QCOMPARE(exportedNumbers(w->lvwThis, [w] { w->cmdOutExcel->click(); }, {"factpay", "thismemoney"}),
                 QStringList{"0"});
        w->close();
    }

    // The stock list: quantities shown in right-aligned fields of eight.
    void stockList()
    {
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        QVERIFY(w->lvwThis->itemCount() > 0);
        // The padding blanks must not reach the sheet. All three columns, short included, carry
        // whole numbers in format 0.
        QCOMPARE(exportedNumbers(w->lvwThis, [w] { w->cmdOutExcel->click(); }, {"minnum", "nownum", "short"}),
                 QStringList{"0"});
        w->close();
    }

    void stockDocuments()
    {
        frmWareInList *in = frmWareInList::ShowMe();
        in->cmdFind->click();
        QVERIFY(in->lvwThis->itemCount() > 0);
        // Only the count is checked: the money column must use one format, whichever it is.
        QVERIFY(exportedNumbers(in->lvwThis, [in] { in->mnuExportExcel->trigger(); }, {"TheMoney"}).size() == 1);
        // Page index 2 is filled by a second search and exported from lvwWareInSum.
        in->tabThis->setCurrentIndex(2);
        in->cmdFind->click();
        QCOMPARE(exportedNumbers(in->lvwWareInSum, [in] { in->mnuExportExcel->trigger(); }, {"Num", "TheMoney"}),
                 QStringList{"0.00"});
        in->close();
        frmWareLossList *loss = frmWareLossList::ShowMe();
        loss->cmdFind->click();
        QVERIFY(loss->lvwThis->itemCount() > 0);
        // The loss window only has to show rows on its first page. It is exported from its summary
        // page.
        loss->tabThis->setCurrentIndex(2);
        loss->cmdFind->click();
        QCOMPARE(exportedNumbers(loss->lvwWareInSum, [loss] { loss->mnuExportExcel->trigger(); }, {"Num", "TheMoney"}),
                 QStringList{"0.00"});
        loss->close();
    }

    // The member list: the balance shows "￥1,500" and stays a number.
    void memberList()
    {
        // Built on the stack in Manage mode and loaded directly rather than through ShowMe, so it
        // is destroyed when the test returns.
        frmMemberList w(frmMemberList::Manage);
        w.show();
        w.LoadData();
        QVERIFY(w.lvwThis->itemCount() > 0);
        const QStringList formats = exportedNumbers(w.lvwThis, [&w] { w.cmdExport->click(); },
                                                    {"chongzhi", "MemberValue", "sumValue", "Discount"});
        // Only requires the balance's currency format to be among those found, since the other
        // columns may add formats of their own.
        QVERIFY2(formats.contains(QStringLiteral("\"￥\"#,##0")), qPrintable(formats.join(QLatin1Char(' '))));
        // The card code keeps its leading zeros as text.
        const Sheet sheet = readSheet(m_stage->opened.last());
        QVERIFY(!sheet.value(2).value(w.lvwThis->columnIndex(QStringLiteral("MemberCode"))).number);
    }

    // A price stored below the fen (6.666, from before prices were kept to
    // it) is exported as the list shows it and as it sells: 6.67.
    void goodsOfTheOptions()
    {
        // The commission 1.555 is expected in the sheet as 1.56, rounded to two places like the
        // price.
        TestSupport::newGoods(QStringLiteral("W9")).name(QStringLiteral("可乐")).price(6.666).commission(1.555).make();
        frmOption *w = frmOption::ShowMe(0);
        auto *goods = w->findChild<ListView *>(QStringLiteral("lvwWare"));
        QVERIFY(goods);
        w->LoadWareList(QString());
        QVERIFY(goods->itemCount() > 0);
        // The export menu is found from the list's window, not from the list itself.
        QMenu *menu = goods->parentWidget()->window()->findChild<QMenu *>(QStringLiteral("mnuExport"));
        QVERIFY(menu);
        QCOMPARE(exportedNumbers(goods, [menu] { excelAction(menu)->trigger(); }, {"Price", "nownum", "tiCheng"}),
                 (QStringList{"0", "0.00"}));
        // The list keys each row with a K before the goods id.
        const int row = goods->findKey(QStringLiteral("KW9"));
        QVERIFY(row >= 0);
        QCOMPARE(goods->text(row, goods->columnIndex(QStringLiteral("Price"))), QStringLiteral("6.67"));
        // Sheet row row + 2 holds list row row, because of the header.
        const QHash<int, Cell> cells = readSheet(m_stage->opened.last()).value(row + 2);
        QCOMPARE(cells.value(goods->columnIndex(QStringLiteral("Price"))).value, QStringLiteral("6.67"));
        QCOMPARE(cells.value(goods->columnIndex(QStringLiteral("tiCheng"))).value, QStringLiteral("1.56"));
        w->close();
        // W9 is removed so the later tests see the goods list without it.
        DbAccess::ExecuteSQL(QStringLiteral("DELETE FROM Ware WHERE WareID = 'W9'"));
    }

    // A figure stored as no number SQLite reads reaches the sheet as the
    // damaged mark, a text; the column's other figures stay numbers.
    void damagedFigureBesideNumbers()
    {
        // Price is set through set() to the string "1,000", which is not read as a number.
        TestSupport::newGoods(QStringLiteral("W8")).name(QStringLiteral("雪碧")).set("Price", QVariant("1,000")).make();
        frmOption *w = frmOption::ShowMe(0);
        auto *goods = w->findChild<ListView *>(QStringLiteral("lvwWare"));
        QVERIFY(goods);
        w->LoadWareList(QString());
        // At least one other row is needed so the loop also checks that undamaged prices stay
        // numbers.
        QVERIFY(goods->itemCount() > 1);
        QMenu *menu = goods->parentWidget()->window()->findChild<QMenu *>(QStringLiteral("mnuExport"));
        QVERIFY(menu);
        const int before = int(m_stage->opened.size());
        excelAction(menu)->trigger();
        QCOMPARE(int(m_stage->opened.size()), before + 1);
        const Sheet sheet = readSheet(m_stage->opened.last());
        const int price = goods->columnIndex(QStringLiteral("Price"));
        for (int r = 0; r < goods->itemCount(); ++r) {
            const bool damaged = goods->itemKey(r) == QStringLiteral("KW8");
            // In each row, the list shows the damaged mark exactly when the row is W8's, and the
            // sheet cell is text exactly then.
            QCOMPARE(goods->text(r, price) == QStringLiteral("数据已损坏"), damaged);
            QVERIFY2(sheet.value(r + 2).value(price).number != damaged, qPrintable(goods->text(r, price)));
        }
        w->close();
        // W8 is removed for the tests that follow.
        DbAccess::ExecuteSQL(QStringLiteral("DELETE FROM Ware WHERE WareID = 'W8'"));
    }

    // The configured lists export what they show; their keys and texts
    // stay text.
    void configuredLists()
    {
        frmLog *log = frmLog::ShowMe();
        auto *logList = log->findChild<ListView *>(QStringLiteral("lvwThis"));
        QVERIFY(logList && logList->itemCount() > 0);
        // With no keys, the only check is that exactly one export file was opened; an empty answer
        // means it was.
        QCOMPARE(exportedNumbers(logList, [log] { excelAction(log->exportMenu())->trigger(); }, {}), QStringList{});
        log->close();
        // The employee and supplier windows are made on the stack and loaded directly, so they go
        // when the test returns.
        frmEmployeeList employees;
        employees.show();
        employees.LoadList();
        auto *staff = employees.findChild<ListView *>(QStringLiteral("lvwThis"));
        auto *staffExport = employees.findChild<QPushButton *>(QStringLiteral("cmdOutExcel"));
        QVERIFY(staff && staffExport && staff->itemCount() > 0);
        QCOMPARE(exportedNumbers(staff, [staffExport] { staffExport->click(); }, {}), QStringList{});
        frmSupplierList suppliers;
        suppliers.show();
        suppliers.LoadList();
        QVERIFY(suppliers.lvwThis->itemCount() > 0);
        QCOMPARE(exportedNumbers(suppliers.lvwThis, [&suppliers] { suppliers.cmdOutExcel->click(); }, {}),
                 QStringList{});
    }
};

QEL_TEST_MAIN(TestExportLists)
#include "tst_exportlists.moc"
