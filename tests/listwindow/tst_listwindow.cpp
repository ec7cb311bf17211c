/*
 * Tests the shared list-window base through a small subclass that owns one ListView and an export
 * button and fills the list from a TstWare table. Each test gets a fresh ProgramDir holding four
 * wares, and the export file opener is swapped for a stub that only returns true. The tests then
 * check, against the per-column rows in XK_FormControl, how the list is filled, how column sums
 * read the rows, how header clicks sort, what the export menu writes, and how the column editor,
 * driven through ModalDriver, changes the next fill.
 */
#include "DbAccess.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListView.h"
#include "ListWindowBase.h"
#include "Money.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmZRDisplayCase.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;

namespace {

// Minimal list window: the constructor registers the list with addList and hangs the two export
// entries on the button, so load must run before any list content is checked.
class frmTstList : public ListWindowBase
{
public:
    frmTstList()
    {
        setObjectName(QStringLiteral("frmTstList"));
        lvwThis = new ListView(this);
        lvwThis->setObjectName(QStringLiteral("lvwThis"));
        cmdOutExcel = new QPushButton(QStringLiteral("导出"), this);
        addList(lvwThis);
        // The two texts become the menu's two actions, in this order; exportMenuWritesTheList
        // checks both the order and the second text.
        addExportMenu(cmdOutExcel, QStringLiteral("导出为文本文件"), QStringLiteral("导出为Excel文件"));
    }
    void load()
    {
        // The trailing true is passed on every fill. Rows come back ordered by WareID, so row 1 is
        // always W2.
        fillList(lvwThis, query(QStringLiteral("select WareID, WareName, Price from TstWare order by WareID")), true);
    }
    ListView *lvwThis;
    QPushButton *cmdOutExcel;
    // Counts calls of the columnsEdited hook, so a test can see that the editor reported exactly
    // one change.
    int edited = 0;

protected:
    // Reloading here is what makes an edit from the column editor show at once. Without it,
    // columnCount would stay 3 after Price is unticked.
    void columnsEdited(ListView *list) override
    {
        ++edited;
        if (list == lvwThis)
            load();
    }
};

} // namespace

class TestListWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        ExecuteSQL(QStringLiteral("create table TstWare (WareID TEXT, WareName TEXT, Price CURRENCY)"));
        ExecuteSQL(QStringLiteral("insert into TstWare values ('W1', '茶', 12.5), ('W2', '可乐', 5),"
                                  " ('W3', '瓜子', 0.3333), ('W4', '果盘', 100)"));
        // Stubbed per test and cleared in cleanup, so an export never reaches the real opener and
        // the stub does not leak into later tests.
        ListExport::setFileOpener([](const QString &) { return true; });
    }
    void cleanup()
    {
        ListExport::setFileOpener({});
        m_dir.reset();
    }

    void fillsByTheConfigurationAndKeysTheItems()
    {
        frmTstList w;
        w.load();
        QCOMPARE(w.lvwThis->columnCount(), 3);
        QCOMPARE(w.lvwThis->itemCount(), 4);
        QCOMPARE(w.lvwThis->itemKey(1), QStringLiteral("kW2"));
        // The first fill stores one configuration row per selected column, keyed "<form>-<list>".
        // Three fields give three rows.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from XK_FormControl where FormControlName=?"),
                            {QStringLiteral("frmTstList-lvwThis")}),
                 QStringLiteral("3"));
    }

    void sumsReadTheRowsEvenForHiddenColumns()
    {
        // Price hidden: the list no longer shows it, the sum still counts it.
        frmTstList w;
        w.load();
        // Hiding only takes effect at the next fill, hence the second load.
        ExecuteSQL(QStringLiteral("update XK_FormControl set IsShow='N' where colname='Price'"));
        w.load();
        QCOMPARE(w.lvwThis->columnIndex(QStringLiteral("Price")), -1);
        // 12.5 + 5 + 0.3333 + 100 = 117.8333. The field name matches case-insensitively, and an
        // unknown field or an empty table sums to "0".
        QCOMPARE(w.columnSumText(w.lvwThis, QStringLiteral("price")), QStringLiteral("117.8333"));
        QCOMPARE(w.columnSum(w.lvwThis, QStringLiteral("Price")).value(), Money::fromText(QStringLiteral("117.8333")));
        QCOMPARE(w.columnSumText(w.lvwThis, QStringLiteral("NoSuchField")), QStringLiteral("0"));
        ExecuteSQL(QStringLiteral("delete from TstWare"));
        w.load();
        QCOMPARE(w.columnSumText(w.lvwThis, QStringLiteral("Price")), QStringLiteral("0"));
    }

    void headerClickSortsWithTheArrows()
    {
        frmTstList w;
        w.load();
        QVERIFY(w.lvwThis->hasSortArrows());
        // A second click on the same column flips the arrow from Ascending to Descending. Columns
        // that were not clicked show no arrow.
        w.lvwThis->sortByClickedColumn(1);
        QCOMPARE(w.lvwThis->headerArrow(1), QStringLiteral("Ascending"));
        QCOMPARE(w.lvwThis->headerArrow(0), QString());
        w.lvwThis->sortByClickedColumn(1);
        QCOMPARE(w.lvwThis->headerArrow(1), QStringLiteral("Descending"));
        QVERIFY(w.lvwThis->clickSorts());
    }

    void exportMenuWritesTheList()
    {
        frmTstList w;
        w.load();
        QMenu *menu = w.findChild<QMenu *>(QStringLiteral("mnuExport"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->objectName(), QStringLiteral("mnuExportTxt"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("导出为Excel文件"));
        menu->actions()[0]->trigger();
        QFile text(ListExport::textExportFile());
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(text.readAll());
        // The header row ends each field with a tab, a trailing one included, and closes the line
        // with CR LF.
        QVERIFY(content.startsWith(QStringLiteral("WareID\tWareName\tPrice\t\r\n")));
        QVERIFY(content.contains(QStringLiteral("W3\t瓜子\t")));
        const QString xlsx = w.exportExcel();
        QVERIFY(xlsx.endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFile::exists(xlsx));
    }

    void columnEditorChangesShowAfterItCloses()
    {
        frmTstList w;
        w.load();
        ModalDriver driver;
        // The handler runs when a dialog with this object name is shown modally. It unticks the
        // third entry and accepts with OK.
        driver.on(QStringLiteral("frmZRDisplayCase"), [](QDialog *d) {
            auto *editor = static_cast<frmZRDisplayCase *>(d);
            QCOMPARE(editor->listKey(), QStringLiteral("frmTstList-lvwThis"));
            // Price unticked: hidden at the next fill.
            QCOMPARE(editor->lvwThis->itemKey(2), QStringLiteral("Price"));
            editor->lvwThis->setChecked(2, false);
            editor->OKButton->click();
        });
        w.editColumns(w.lvwThis);
        QCOMPARE(driver.shown, QStringList{QStringLiteral("frmZRDisplayCase")});
        QCOMPARE(w.edited, 1);
        QCOMPARE(w.lvwThis->columnCount(), 2);
    }
};

QEL_TEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
