/*
 * Tests the column editor for one list's stored column layout. Each test drives the modal editor
 * through a modal handler, then reads the layout rows back from XK_FormControl as colon-joined
 * strings and compares them. Most tests first fill a ListView from a one-row supplier table so
 * that the layout rows exist. The tests check ticks, order renumbering, width refusal, cancel, a
 * save refused by a trigger, and the next fill following the edit. init empties XK_FormControl
 * before every slot, so each case starts with no stored layout.
 */
#include "Controls.h"
#include "DbAccess.h"
#include "FormControl.h"
#include "ListView.h"
#include "RealBoxes.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmZRDisplayCase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace FormControl;

// Qt Test object. initTestCase builds the program directory and the supplier table once for all
// slots.
class TestColumnEdit : public QObject
{
    Q_OBJECT

private:
    // Owns the program directory for the whole run. It is released only in cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // The editor, every fill and stored() must all use this same key, or they would read and write
    // different layouts.
    const QString m_key = QStringLiteral("frmSupplierList-lvwThis");

    // Shows the editor for the key and lets drive() work on it.
    static int runEditor(const QString &key, const std::function<void(frmZRDisplayCase *)> &drive)
    {
        // Stays -1 when the handler never runs, when the modal is not a frmZRDisplayCase, or when
        // drive leaves the editor open.
        int result = -1;
        // The handler receives the dialog that editColumns shows modally and returns its outcome
        // code. A dialog of any other type is rejected at once, without running drive.
        Dialogs::setModalHandler([&](QDialog *d) {
            auto *editor = qobject_cast<frmZRDisplayCase *>(d);
            if (!editor)
                return int(QDialog::Rejected);
            drive(editor);
            // The result is read before the forced cancel below. A refused OK, which leaves the
            // editor visible, therefore reports -1 rather than Rejected.
            result = editor->isVisible() ? -1 : editor->result();
            // Closes an editor still open so that editColumns can return.
            if (editor->isVisible())
                editor->CancelButton->click();
            return editor->result();
        });
        frmZRDisplayCase::editColumns(key);
        // Removes the handler so that modals in later slots are not routed through this lambda.
        Dialogs::setModalHandler({});
        return result;
    }
    // Returns the column-0 text of each row in display order. Order checks compare these against
    // expected title lists.
    static QStringList titles(const ListView *list)
    {
        QStringList out;
        for (int r = 0; r < list->itemCount(); ++r)
            out << list->text(r, 0);
        return out;
    }
    // The first arg fills %1 to %3 with the three strings, and the next three calls fill %4 to %6
    // in turn. A row comes out as, for example, "Amount:Amount:Y:1500:1:1,0a|1b".
    QStringList stored() const
    {
        QStringList out;
        for (const FormControlRow &r : readFormControl(m_key))
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(r.colName, r.colTitle, r.isShow)
                       .arg(r.colWidth)
                       .arg(r.colOrder)
                       .arg(r.showValue);
        return out;
    }
    RecordSet query() const
    {
        // The three selected columns are what the first fill turns into three layout rows.
        return DbAccess::query(QStringLiteral("select SupplierID, SupplierName, Amount from tSupplier"));
    }
    void fill(ListView *list) const
    {
        RecordSet rs = query();
        // Fails the calling slot when the load reports false.
        QVERIFY(LoadListViewByName(rs, m_key, list, true));
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        // A single supplier row, S1 with amount 12.5. The refill checks in
        // changesSurviveReopenAndRefill depend on this exact row.
        DbAccess::ExecuteSQL(
            QStringLiteral("create table tSupplier (SupplierID TEXT, SupplierName TEXT, Amount REAL)"));
        DbAccess::ExecuteSQL(QStringLiteral("insert into tSupplier values ('S1', '茶行', 12.5)"));
    }
    void cleanupTestCase() { m_dir.reset(); }
    // Runs before each slot, so stored() starts empty.
    void init() { DbAccess::ExecuteSQL(QStringLiteral("delete from XK_FormControl")); }

    // With no fill, no layout rows exist. The editor must then open with zero items, accept OK,
    // show no message and store nothing.
    void neverFilledListOpensEmptyAndOkIsNoError()
    {
        TestSupport::MessageRecorder messages;
        const int result = runEditor(m_key, [](frmZRDisplayCase *e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("显示栏目"));
            QCOMPARE(e->lvwThis->itemCount(), 0);
            e->OKButton->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(stored().isEmpty());
    }

    // A width the list cannot take, typed and clicked as a user does: the
    // box names why, and the focus is back in the width with it selected.
    void refusedWidthSelectsTheWidth_data()
    {
        // Each row gives the width text typed and the information box text expected for it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("misgrouped") << "1,5" << QStringLiteral("栏目宽度只能输入数字！");
        QTest::newRow("too wide") << "100000" << QStringLiteral("栏目宽度超出范围，最多99999！");
    }
    void refusedWidthSelectsTheWidth()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ListView list;
        fill(&list);
        // Snapshot of the layout before editing. A refused width must leave it unchanged.
        const QStringList before = stored();
        // Records the message boxes shown during the run, with their icons.
        RealBoxes boxes;
        QString focused, selected;
        int row = -1;
        runEditor(m_key, [&](frmZRDisplayCase *e) {
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            // Selects row 1 first, so that the typed width belongs to row 1. The later click on
            // row 2 and on OK must both be held back.
            TestSupport::clickRow(e->lvwThis, 1);
            TestSupport::clickAndType(e->txtWidth, typed);
            TestSupport::clickRow(e->lvwThis, 2);
            QTest::mouseClick(e->OKButton, Qt::LeftButton);
            // Gives event processing time to finish before focus and selection are read.
            QTest::qWait(100);
            focused = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            selected = e->txtWidth->selectedText();
            row = e->lvwThis->selectedRow();
        });
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        // The selection stays on the row whose width was refused, rather than moving to row 2.
        QCOMPARE(row, 1);
        QCOMPARE(focused, QStringLiteral("txtWidth"));
        QCOMPARE(selected, typed);
        QCOMPARE(stored(), before);
    }

    void changesSurviveReopenAndRefill()
    {
        ListView list;
        fill(&list); // first fill: SupplierID, SupplierName, Amount
        // Gives Amount a ShowValue so that the test can check the save carries it through
        // unchanged.
        DbAccess::ExecuteSQL(
            QStringLiteral("update XK_FormControl set ShowValue = '1,0a|1b' where colname = 'Amount'"));

        runEditor(m_key, [](frmZRDisplayCase *e) {
            // Rows made by the first fill show, so they open ticked.
            QCOMPARE(titles(e->lvwThis), (QStringList{"SupplierID", "SupplierName", "Amount"}));
            QVERIFY(e->lvwThis->isChecked(0) && e->lvwThis->isChecked(1) && e->lvwThis->isChecked(2));
            QCOMPARE(e->lvwThis->selectedRow(), 0);
            // After the first fill each column has width 1000. Order numbers show as two digits,
            // so order 1 reads "01".
            QCOMPARE(e->txtWidth->text(), QStringLiteral("1000"));
            QCOMPARE(e->lvwThis->text(0, frmZRDisplayCase::Column::Order), QStringLiteral("01"));

            e->cmdUp->click(); // first item: nothing moves
            QCOMPARE(titles(e->lvwThis), (QStringList{"SupplierID", "SupplierName", "Amount"}));
            e->cmdHide->click(); // hide SupplierID

            e->lvwThis->selectRow(2);
            QCOMPARE(e->txtWidth->text(), QStringLiteral("1000"));
            // This width is set before Amount moves. The stored row shows 1500 for Amount, so the
            // width travels with its item.
            e->txtWidth->setText(QStringLiteral("1500"));
            e->cmdUp->click();
            e->cmdUp->click(); // Amount goes to the top
            QCOMPARE(titles(e->lvwThis), (QStringList{"Amount", "SupplierID", "SupplierName"}));
            QCOMPARE(e->lvwThis->selectedRow(), 0);
            e->cmdDown->click();
            e->cmdDown->click();
            // Starting from the top, the first two clicks move Amount to the bottom row and the
            // third does nothing. The two ups then bring it back to the top.
            e->cmdDown->click(); // last item: stays
            e->cmdUp->click();
            e->cmdUp->click();
            QCOMPARE(titles(e->lvwThis), (QStringList{"Amount", "SupplierID", "SupplierName"}));

            e->lvwThis->selectRow(2);
            // "12ab" on SupplierName is stored as width 12, the leading digits. This differs from
            // the refused "1,5" of the width test.
            e->txtWidth->setText(QStringLiteral("12ab"));
            e->OKButton->click();
        });
        // Orders are renumbered 1 to 3 in list order. The hidden SupplierID becomes N, and
        // ShowValue stays only on Amount.
        QCOMPARE(stored(),
                 (QStringList{"Amount:Amount:Y:1500:1:1,0a|1b",
                              "SupplierID:SupplierID:N:1000:2:", "SupplierName:SupplierName:Y:12:3:"}));

        // The list shows the change at its next fill; the items keep their
        // record keys although another column now comes first.
        fill(&list);
        // Two columns, because the hidden SupplierID is left out of the refilled list.
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.columnKey(0), QStringLiteral("Amount"));
        // The stored width is in twips and is converted to pixels for the column.
        QCOMPARE(list.columnWidth(0), Twips::twipsToPixels(1500));
        QCOMPARE(list.text(0, 0), QString()); // 12.5 rounds to 12: no such code
        QCOMPARE(list.text(0, 1), QStringLiteral("茶行"));
        QCOMPARE(list.itemKey(0), QStringLiteral("kS1"));

        // Opening again shows the same state; a plain OK stores it unchanged.
        const QStringList before = stored();
        // Reopening must show the saved order and SupplierID unticked. An unchanged OK then
        // rewrites the same rows.
        runEditor(m_key, [](frmZRDisplayCase *e) {
            QCOMPARE(titles(e->lvwThis), (QStringList{"Amount", "SupplierID", "SupplierName"}));
            QVERIFY(!e->lvwThis->isChecked(1));
            e->OKButton->click();
        });
        QCOMPARE(stored(), before);
    }

    void ordersAreRenumberedAndTicksFollowTheList()
    {
        // Stored orders 5, 17 and 40 with gaps, a null width, and IsShow values of empty, "y" and
        // "n".
        const QList<QVariantList> rows = {
            {m_key, "a", "A", 1000, 5, "", ""},
            {m_key, "b", "B", 1000, 17, "y", ""},
            {m_key, "c", "C", QVariant(), 40, "n", ""},
        };
        // Inserts each row through placeholders, in the column order given.
        for (const QVariantList &r : rows)
            DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                                "ColWidth, ColOrder, IsShow, ShowValue) values (?,?,?,?,?,?,?)"),
                                 r);
        runEditor(m_key, [](frmZRDisplayCase *e) {
            QVERIFY(e->lvwThis->isChecked(0)); // empty shows
            QVERIFY(e->lvwThis->isChecked(1)); // "y" shows
            QVERIFY(!e->lvwThis->isChecked(2)); // "n" hides
            QCOMPARE(e->lvwThis->text(0, frmZRDisplayCase::Column::Order), QStringLiteral("05"));
            QCOMPARE(e->lvwThis->text(1, frmZRDisplayCase::Column::Order), QStringLiteral("17"));
            // The null width is shown as "0".
            QCOMPARE(e->lvwThis->text(2, frmZRDisplayCase::Column::Width), QStringLiteral("0"));
            e->lvwThis->selectRow(2);
            // Ticks the hidden row. The save then writes Y for all three rows, uppercase, with
            // orders 1 to 3.
            e->cmdShow->click();
            e->OKButton->click();
        });
        QCOMPARE(stored(), (QStringList{"a:A:Y:1000:1:", "b:B:Y:1000:2:", "c:C:Y:0:3:"}));
    }

    void cancelKeepsRows()
    {
        ListView list;
        fill(&list);
        const QStringList before = stored();
        // Hides a column and then cancels, so nothing must be written.
        runEditor(m_key, [](frmZRDisplayCase *e) {
            e->cmdHide->click();
            e->CancelButton->click();
        });
        QCOMPARE(stored(), before);
    }

    void failedSaveChangesNothing()
    {
        ListView list;
        fill(&list);
        const QStringList before = stored();
        // The trigger aborts only the insert of Amount, so the save fails partway through its
        // rows.
        DbAccess::ExecuteSQL(
            QStringLiteral("create trigger refuse_amount before insert on XK_FormControl when new.colname = 'Amount' "
                           "begin select raise(abort, 'refused'); end"));
        TestSupport::MessageRecorder messages;
        bool stayedOpen = false;
        runEditor(m_key, [&](frmZRDisplayCase *e) {
            e->cmdHide->click();
            e->OKButton->click();
            // A failed save keeps the editor open. runEditor then cancels it.
            stayedOpen = e->isVisible();
        });
        // Dropped before the asserts, so that a failing check cannot leave the trigger in place
        // for later slots. init clears rows but not triggers.
        DbAccess::ExecuteSQL(QStringLiteral("drop trigger refuse_amount"));
        QVERIFY(stayedOpen);
        QCOMPARE(messages.shown.size(), 1);
        // The single error box must start with "Error " and end naming SaveData of
        // frmZRDisplayCase.
        QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("Error ")));
        QVERIFY(
            messages.shown.first().text.endsWith(QStringLiteral(") in procedure SaveData of Form frmZRDisplayCase")));
        QCOMPARE(stored(), before); // the delete was rolled back with the rest
    }
};

QEL_TEST_MAIN(TestColumnEdit)
#include "tst_columnedit.moc"
