/*
 * Qt Test cases that drive the supplier editor frmSupplier and the supplier list frmSupplierList
 * against a fresh program directory made for each test. Each test seeds rows with ExecuteSQL and
 * registers a ModalDriver handler, keyed by the dialog's class name, that runs while that dialog
 * is open modally and works its widgets. Once the modal call returns, the test checks the message
 * boxes that MessageRecorder or RealBoxes captured and the stored rows read back through query and
 * queryValue. Handlers run inside the dialog's event loop, so they copy what they see into locals
 * that are compared afterwards.
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "EditedElsewhere.h"
#include "ListExport.h"
#include "ListView.h"
#include "RealBoxes.h"
#include "RecordSet.h"
#include "Rights.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmSupplier.h"
#include "frmSupplierList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;

namespace {

// Only the id and the name are set, so every other column keeps the table's default; the
// edited-elsewhere rows rely on QQ and movephone starting out NULL.
void addSupplier(const QString &id, const QString &name)
{
    ExecuteSQL(QStringLiteral("INSERT INTO Supplier (SupplierID, SupplierName) VALUES (?, ?)"), {id, name});
}

// The right is granted to OP1, the operator that init sets, so it applies to the list opened
// afterwards; tests that skip this call see every list command refused.
void grant(const QString &right)
{
    ExecuteSQL(QStringLiteral("INSERT INTO Puissance (OperatorID, sysPuissanceID, isHave) VALUES ('OP1', ?, 1)"),
               {right});
}

// Reads the SupplierName cell of each row in the list's current display order, so calling it again
// after deletes shows what is still listed.
QStringList names(ListView *list)
{
    QStringList out;
    const int col = list->columnIndex(QStringLiteral("SupplierName"));
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->text(r, col);
    return out;
}

// List rows are keyed by the supplier id with a "k" prefix, so S2 is looked up as "kS2".
int rowOf(ListView *list, const QString &id)
{
    return list->findKey(QStringLiteral("k") + id);
}

} // namespace

class TestSuppliers : public QObject
{
    Q_OBJECT

private slots:
    // init runs before each test function and before each data row, so every case starts on an
    // empty database with OP1 as the operator.
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        AppState::ThisOperatorID = QStringLiteral("OP1");
    }
    // Destroying the ProgramDir drops the database, so rows never carry over between tests.
    void cleanup() { m_dir.reset(); }

    void editorAddsAndEdits()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        QString web;
        driver.on(QStringLiteral("frmSupplier"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplier *>(d);
            // Read before anything is typed, so this captures the default that Add puts in the web
            // field.
            web = w->field(QStringLiteral("WEb"))->text();
            w->field(QStringLiteral("SupplierName"))->setText(QStringLiteral("   "));
            // A name of blanks counts as empty: this first 确定 is refused with one box and the
            // dialog stays open, which lets the next lines type into the same form and press 确定
            // again.
            w->OKButton->click();
            w->field(QStringLiteral("SupplierName"))->setText(QStringLiteral(" O'Brien 批发 "));
            w->field(QStringLiteral("tax"))->setText(QStringLiteral("0532-8888"));
            w->OKButton->click();
        });
        QVERIFY(frmSupplier().Add());
        QCOMPARE(web, QStringLiteral("http://"));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请输入供应商名称！")});
        RecordSet rs = query(QStringLiteral("SELECT * FROM Supplier"));
        QCOMPARE(rs.recordCount(), 1);
        // The name is stored exactly as typed, with its leading and trailing blanks and the
        // apostrophe, so the blank check does not trim what gets saved.
        QCOMPARE(rs.text(QStringLiteral("SupplierName")), QStringLiteral(" O'Brien 批发 "));
        QCOMPARE(rs.text(QStringLiteral("WEb")), QStringLiteral("http://"));
        QCOMPARE(rs.text(QStringLiteral("tax")), QStringLiteral("0532-8888"));
        // The id is made by Add and read back here so the same row can be reopened with Edit.
        const QString id = rs.text(QStringLiteral("SupplierID"));

        driver.on(QStringLiteral("frmSupplier"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplier *>(d);
            // Checking tax on opening proves that Edit loads the stored row into the form before
            // the memo is typed.
            QCOMPARE(w->field(QStringLiteral("tax"))->text(), QStringLiteral("0532-8888"));
            w->field(QStringLiteral("thememo"))->setText(QStringLiteral("周三送货"));
            w->OKButton->click();
        });
        QVERIFY(frmSupplier().Edit(id));
        QCOMPARE(queryValue(QStringLiteral("SELECT thememo FROM Supplier")), QStringLiteral("周三送货"));

        // Deleted by another station while open: said, nothing written.
        boxes.clear();
        // The row is deleted from inside the open dialog, so the save meets a row that is gone;
        // Edit then returns false after exactly one box and does not recreate the row.
        driver.on(QStringLiteral("frmSupplier"), [&](QDialog *d) {
            ExecuteSQL(QStringLiteral("DELETE FROM Supplier"));
            static_cast<frmSupplier *>(d)->OKButton->click();
        });
        QVERIFY(!frmSupplier().Edit(id));
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Supplier")), QStringLiteral("0"));
    }

    // The editor writes only what was changed in it: a field another station
    // changed meanwhile stays as stored there, one changed at both refuses
    // the save naming it, the typing kept and the box showing the stored
    // text, so the next 确定 saves against the row as now stored.
    void editorChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        // Each row pairs an EditedElsewhereCase, interpreted by runEditedElsewhere and
        // verifyEditedElsewhere, with an SQL condition that S1 must meet once the run has
        // finished.
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on S1 after the last 确定
        const QString phone = "UPDATE Supplier SET phone='0532-1111' WHERE SupplierID='S1'";
        // Builds the exact refusal text from the field's label and the value the other station
        // stored, so a row that expects a refusal names both.
        const auto told = [](const QString &field, const QString &now) {
            return "供应商（青岛批发）的“" + field + "”在本窗口打开后已被其他站点改为“" + now
                + "”，本次没有保存！请核对后再保存。";
        };
        // The memo is typed here in every case: kept after a refusal, saved at the end.
        QTest::newRow("phone elsewhere, QQ here") << Case{phone, "txtQQ", "12345", "", "", "", "txtthememo", "Wed"}
                                                  << "phone='0532-1111' AND QQ='12345' AND SupplierName='青岛批发'";
        // The phone is changed at both places, so the save is refused and the typed 0532-2222 is
        // never written; QQ IS NULL checks that nothing else from a refused save slipped into the
        // row.
        QTest::newRow("phone at both") << Case{phone, "txtphone",  "0532-2222",  told("电话", "0532-1111"),
                                               "",    "0532-1111", "txtthememo", "Wed"}
                                       << "phone='0532-1111' AND QQ IS NULL";
        // Typing the same name that the other station stored is not treated as a conflict: no
        // refusal text is expected and the name simply stays as it is.
        QTest::newRow("the same name at both")
            << Case{"UPDATE Supplier SET SupplierName='Qingdao 2' WHERE SupplierID='S1'",
                    "txtSupplierName",
                    "Qingdao 2",
                    "",
                    "",
                    "",
                    "txtthememo",
                    "Wed"}
            << "SupplierName='Qingdao 2'";
        // The movephone IS NULL check makes sure the contact's mobile, refused here, did not end
        // up in the supplier's own mobile column.
        QTest::newRow("contact's mobile at both")
            << Case{"UPDATE Supplier SET Principalmovephone='139' WHERE SupplierID='S1'",
                    "txtPrincipalmovephone",
                    "138",
                    told("负责人手机", "139"),
                    "",
                    "139",
                    "txtthememo",
                    "Wed"}
            << "Principalmovephone='139' AND movephone IS NULL";
    }

    void editorChangedAtAnotherStation()
    {
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        addSupplier(QStringLiteral("S1"), QStringLiteral("青岛批发"));
        // quote() marks NULLs apart from empty text, so this one string shows the exact stored
        // state; it is passed to the helper and is also printed when the final check fails.
        const QString row = "SELECT quote(SupplierName)||quote(phone)||quote(QQ)||quote(thememo)||"
                            "quote(Principalmovephone) FROM Supplier WHERE SupplierID='S1'";
        MessageRecorder boxes;
        ModalDriver driver;
        TestSupport::EditedElsewhereRun run;
        // The handler is registered before Edit opens the dialog, because the driver acts only on
        // dialogs shown after it is set up.
        TestSupport::runEditedElsewhere(driver, boxes, "frmSupplier", "OKButton", row, edit, run);
        QVERIFY(frmSupplier().Edit(QStringLiteral("S1")));
        TestSupport::verifyEditedElsewhere(edit, run, boxes);
        // Exactly one row has to match: the memo 'Wed' that every case types, together with the
        // row's own condition.
        QVERIFY2(queryValue("SELECT count(*) FROM Supplier WHERE SupplierID='S1' AND thememo='Wed' AND " + saved)
                     == "1",
                 qPrintable(queryValue(row)));
    }

    // S1 is used by a stock-in header and S2 only by a stock-in line, so both are in use; S3 and
    // S4 are not used anywhere.
    void listDeletesOnlySuppliersWithoutStockIns()
    {
        grant(Rights::SuppliersAndStaff);
        addSupplier(QStringLiteral("S1"), QStringLiteral("乙"));
        addSupplier(QStringLiteral("S2"), QStringLiteral("甲"));
        addSupplier(QStringLiteral("S3"), QStringLiteral("甲"));
        addSupplier(QStringLiteral("S4"), QStringLiteral("丙"));
        TestSupport::newStockIn(QStringLiteral("D1")).supplier(QStringLiteral("S1")).make();
        TestSupport::newStockInLine(QStringLiteral("D9"), QString(), QStringLiteral("L1"))
            .supplier(QStringLiteral("S2"))
            .make();
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList before, after;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            // The plain ShowMe opens the list in management mode: the manage frame is shown and
            // the select frame is hidden.
            QVERIFY(w->fraManage->isVisibleTo(w));
            QVERIFY(!w->fraSelect->isVisibleTo(w));
            before = names(w->lvwThis);
            // With no answer queued, the recorder's reply to each confirmation lets the delete go
            // on, so S1 and S2 reach the in-use refusal and S3 is deleted.
            for (const char *id : {"S1", "S2", "S3"}) {
                w->lvwThis->selectRow(rowOf(w->lvwThis, QString::fromLatin1(id)));
                w->cmdDel->click();
            }
            // Cancel is queued just for S4's confirmation, so S4 stays and the list ends with
            // three names.
            boxes.answers << QMessageBox::Cancel;
            w->lvwThis->selectRow(rowOf(w->lvwThis, QStringLiteral("S4")));
            w->cmdDel->click();
            after = names(w->lvwThis);
            d->reject();
        });
        frmSupplierList().ShowMe();
        QCOMPARE(before.size(), 4);
        QCOMPARE(after.size(), 3);
        QCOMPARE(boxes.texts(),
                 (QStringList{"您真要删除这个数据吗？", frmSupplierList::inUseText(), "您真要删除这个数据吗？",
                              frmSupplierList::inUseText(), "您真要删除这个数据吗？", "您真要删除这个数据吗？"}));
        // The confirmation's default button is Cancel, so pressing Enter at the box does not
        // delete.
        QCOMPARE(boxes.shown.at(0).defaultButton, QMessageBox::Cancel);
        QCOMPARE(queryValue(QStringLiteral(
                     "SELECT group_concat(SupplierID) FROM (SELECT SupplierID FROM Supplier ORDER BY 1)")),
                 QStringLiteral("S1,S2,S4"));
    }

    // The in-use refusal, clicked through as a user does: an information
    // box, and the focus stays on 删除 with the supplier still listed.
    void inUseSupplierClickedThrough()
    {
        // Real boxes and real mouse clicks are used here, so focus and the icon are what a user
        // would actually get.
        grant(Rights::SuppliersAndStaff);
        addSupplier(QStringLiteral("S1"), QStringLiteral("乙"));
        TestSupport::newStockIn(QStringLiteral("D1")).supplier(QStringLiteral("S1")).make();
        ModalDriver driver;
        RealBoxes boxes;
        boxes.answers << QMessageBox::Ok;
        QString focused;
        QStringList after;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->activateWindow();
            // The list must be the active window, or the focus check after the click would say
            // nothing.
            QVERIFY(QTest::qWaitForWindowActive(w));
            TestSupport::clickRow(w->lvwThis, rowOf(w->lvwThis, QStringLiteral("S1")));
            QTest::mouseClick(w->cmdDel, Qt::LeftButton);
            // The short wait lets the boxes close and focus settle before the focused widget is
            // read.
            QTest::qWait(100);
            focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
            after = names(w->lvwThis);
            d->reject();
        });
        frmSupplierList().ShowMe();
        QCOMPARE(boxes.texts, (QStringList{"您真要删除这个数据吗？", frmSupplierList::inUseText()}));
        // Index 1 is the second box, the in-use refusal that follows the confirmation.
        QCOMPARE(boxes.icons.value(1), QMessageBox::Information);
        QCOMPARE(focused, QStringLiteral("cmdDel"));
        QCOMPARE(after, QStringList{"乙"});
    }

    // A read that fails in the list shows its box, as the database module
    // words it, and the list goes on: an empty list at load, and a delete
    // whose in-use check cannot be read keeps the supplier.
    void listReadFailures()
    {
        grant(Rights::SuppliersAndStaff);
        addSupplier(QStringLiteral("S1"), QStringLiteral("甲"));
        MessageRecorder boxes;
        ModalDriver driver;
        // %1 takes the number of the failing read and %2 the procedure that reported it.
        const QString failed = QStringLiteral(
            "Error 9999 (injected fault at read %1) in procedure %2 of Module ZRmdDbAccess");
        int listed = -1;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            listed = static_cast<frmSupplierList *>(d)->lvwThis->itemCount();
            d->reject();
        });
        // failReadAt(1) fails the first read, the list load, so the list opens empty after one
        // box; setting it back to 0 straight away keeps later reads working.
        DbAccess::failReadAt(1);
        frmSupplierList().ShowMe();
        DbAccess::failReadAt(0);
        QCOMPARE(listed, 0);
        QCOMPARE(boxes.texts(), QStringList{failed.arg(1).arg("GetRecordSet")});

        boxes.clear();
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->lvwThis->selectRow(0);
            DbAccess::failReadAt(2); // the first read is the rights check
            w->cmdDel->click();
            DbAccess::failReadAt(0);
            listed = w->lvwThis->itemCount();
            d->reject();
        });
        frmSupplierList().ShowMe();
        QCOMPARE(boxes.texts(), (QStringList{"您真要删除这个数据吗？", failed.arg(2).arg("GetFirstValue")}));
        QCOMPARE(listed, 1);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Supplier")), QStringLiteral("1"));
    }

    // No right is granted, so add, edit and delete are each refused with their own box, and the
    // editor is never opened.
    void listCommandsNeedTheRight()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("乙"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->lvwThis->selectRow(0);
            w->cmdAdd->click();
            w->cmdEdit->click();
            w->cmdDel->click();
            d->reject();
        });
        frmSupplierList().ShowMe();
        QCOMPARE(boxes.texts(), QStringList(3, QStringLiteral("您没有操作此项业务的权限！")));
        // Only the list itself was shown, which proves that neither add nor edit opened
        // frmSupplier.
        QVERIFY(driver.shown == QStringList{QStringLiteral("frmSupplierList")});
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Supplier")), QStringLiteral("1"));
    }

    void exportWritesTheListAsShown()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("乙"));
        QStringList opened;
        // The opener is replaced so that no outside program starts; it records the path and
        // reports success, and it is reset once the list has closed.
        ListExport::setFileOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            static_cast<frmSupplierList *>(d)->cmdOutExcel->click();
            d->reject();
        });
        frmSupplierList().ShowMe();
        ListExport::setFileOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.at(0).endsWith(QStringLiteral(".xlsx")));
        // The file has to exist and hold data, not just have been named.
        QVERIFY(QFileInfo(opened.at(0)).size() > 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    void selectionHandsBackTheChosenKey()
    {
        addSupplier(QStringLiteral("S1"), QStringLiteral("乙"));
        addSupplier(QStringLiteral("S2"), QStringLiteral("甲"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            QVERIFY(!w->fraManage->isVisibleTo(w));
            // In selection mode, 确定 with no row selected keeps the dialog open and shows no box,
            // as the empty box list at the end confirms.
            w->OKButton->click(); // nothing selected: stays open
            QVERIFY(w->isVisible());
            w->lvwThis->selectRow(rowOf(w->lvwThis, QStringLiteral("S2")));
            w->OKButton->click();
        });
        QCOMPARE(frmSupplierList().SelectSupplier(), QStringLiteral("S2"));
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->lvwThis->selectRow(0);
            // Cancel returns an empty id even though a row is selected.
            w->CancelButton->click();
        });
        QCOMPARE(frmSupplierList().SelectSupplier(), QString());
        QVERIFY(boxes.shown.isEmpty());
    }

    // The list closes in either mode with its 关闭 or with Escape; the
    // management list once had neither and stayed open on Escape.
    void listClosesWithoutTheTitleBar_data()
    {
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("escape"); // else 关闭 is clicked
        QTest::newRow("management, 关闭") << false << false;
        QTest::newRow("management, Escape") << false << true;
        QTest::newRow("selection, 关闭") << true << false;
        QTest::newRow("selection, Escape") << true << true;
    }
    void listClosesWithoutTheTitleBar()
    {
        QFETCH(bool, selecting);
        QFETCH(bool, escape);
        addSupplier(QStringLiteral("S1"), QStringLiteral("甲"));
        MessageRecorder boxes;
        ModalDriver driver;
        bool closed = false;
        driver.on(QStringLiteral("frmSupplierList"), [&](QDialog *d) {
            auto *w = static_cast<frmSupplierList *>(d);
            w->lvwThis->selectRow(0);
            // Selection mode closes through CancelButton and management mode through cmdClose, and
            // both must be labelled 关闭.
            QPushButton *close = selecting ? w->CancelButton : w->cmdClose;
            QVERIFY(close->isVisible());
            QCOMPARE(close->text(), QStringLiteral("关闭"));
            if (escape)
                QTest::keyClick(w->lvwThis, Qt::Key_Escape);
            else
                QTest::mouseClick(close, Qt::LeftButton);
            // If the dialog is still open it is rejected, so the modal call returns and the test
            // fails on the check below instead of hanging.
            closed = !w->isVisible();
            if (!closed)
                w->reject();
        });
        frmSupplierList list;
        // The comma operator runs ShowMe and then gives an empty string, so both modes are checked
        // the same way.
        const QString chosen = selecting ? list.SelectSupplier() : (list.ShowMe(), QString());
        QVERIFY(closed);
        QCOMPARE(chosen, QString());
        QVERIFY(boxes.shown.isEmpty());
    }

private:
    // Owned by the test object; it is created in init and dropped in cleanup.
    std::unique_ptr<ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
