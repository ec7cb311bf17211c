/*
 * Drives a small EditorBase subclass, frmTstItem, through its modal window and checks what reaches
 * a throwaway database. A ModalDriver fills fields and clicks buttons by object name. Each test
 * registers a handler for the window's object name before calling Add or Edit, so the handler runs
 * while the dialog is shown and the boolean answer is checked after the call returns. init gives
 * every test a fresh database holding one row, and cleanup discards it. MessageRecorder collects
 * the boxes shown so their texts can be compared, and table counts confirm what was or was not
 * written.
 */
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "EditorBase.h"
#include "FormParts.h"
#include "NewID.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace DbAccess;
using TestSupport::click;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;
using TestSupport::setText;

namespace {

// A small editor of table TstItem (name, note on a second tab page) whose
// store writes the item and a log row.
class frmTstItem : public EditorBase
{
public:
    // Name and memo go on the first tab page and the note on the second, so a failed check on
    // txtNote can be seen to bring page 2 forward. Object names are set because the tests find the
    // dialog and its widgets by those names. connectButtons is called last, once both buttons
    // exist.
    explicit frmTstItem(QWidget *parent = nullptr) : EditorBase(parent)
    {
        setObjectName(QStringLiteral("frmTstItem"));
        auto *v = new QVBoxLayout(this);
        tabs = new QTabWidget(this);
        auto *page1 = new QWidget;
        auto *page2 = new QWidget;
        txtName = new QLineEdit(page1);
        txtName->setObjectName(QStringLiteral("txtName"));
        txtNote = new QLineEdit(page2);
        txtNote->setObjectName(QStringLiteral("txtNote"));
        txtMemo = FormParts::remarkBox(page1, QStringLiteral("txtMemo"), 50);
        tabs->addTab(page1, QStringLiteral("1"));
        tabs->addTab(page2, QStringLiteral("2"));
        chkClear = new QCheckBox(this);
        // Checked from the start, so clearForNext empties name and note after each save in the add
        // loop unless a test unchecks it.
        chkClear->setChecked(true);
        OKButton = new QPushButton(QStringLiteral("确定"), this);
        OKButton->setObjectName(QStringLiteral("OKButton"));
        CancelButton = new QPushButton(QStringLiteral("取消"), this);
        CancelButton->setObjectName(QStringLiteral("CancelButton"));
        v->addWidget(tabs);
        v->addWidget(chkClear);
        v->addWidget(OKButton);
        v->addWidget(CancelButton);
        connectButtons(OKButton, CancelButton);
    }

    QTabWidget *tabs;
    QLineEdit *txtName;
    QLineEdit *txtNote;
    QPlainTextEdit *txtMemo;
    QCheckBox *chkClear;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    // Counts initEditor calls; addSavesAndCloses expects exactly one per Add.
    int initRuns = 0;
    // Counts clearForNext calls; the add-loop test expects one per successful save.
    int clears = 0;
    // When set, initEditor throws, which the base class reports as an Init error while still
    // opening the window.
    bool failInit = false;
    using EditorBase::setAddLoop;

protected:
    // Counts every run, then throws DbError code 3 when failInit is set, so the init-error test
    // can match the whole box text.
    void initEditor() override
    {
        ++initRuns;
        if (failInit)
            throw DbError::failed(3, QStringLiteral("init broke"));
    }
    // Reads the row for key into the three boxes. An empty result answers Load::Gone, which the
    // vanished-record test shows ends in the not-found box without the window ever being shown.
    Result<Load> LoadData(const QString &key) override
    {
        RecordSet rs = query(QStringLiteral("select * from TstItem where ItemID=?"), {key});
        if (rs.isEmpty())
            return Load::Gone;
        txtName->setText(rs.text(QStringLiteral("ItemName")));
        txtNote->setText(rs.text(QStringLiteral("Note")));
        txtMemo->setPlainText(rs.text(QStringLiteral("Memo")));
        return Load::Shown;
    }
    // The name is checked first, so a blank name is reported even when the note is also "bad". A
    // note of exactly "bad" fails with an explicit Warning icon. failCheck's result is returned so
    // the base class stops the save.
    bool CheckData() override
    {
        if (txtName->text().trimmed().isEmpty())
            return failCheck(txtName, QStringLiteral("请输入名称！"));
        if (txtNote->text() == QLatin1String("bad"))
            return failCheck(txtNote, QStringLiteral("备注不对！"), QMessageBox::Warning);
        return true;
    }
    // On add, a new ID from NewID is inserted with all four columns. On edit, an update that
    // touches zero rows returns an empty string, which the vanished-record test shows ends in the
    // not-found box. Both paths then write a TstLog row, so when TstLog is missing the store fails
    // after the item row is already written. The returned ID is what editor.key() reports after
    // Add.
    Result<QString> storeData() override
    {
        QString id = key();
        if (isAdding()) {
            id = NewID::GetNewID();
            insertRow(QStringLiteral("TstItem"),
                      {{QStringLiteral("ItemID"), id},
                       {QStringLiteral("ItemName"), txtName->text()},
                       {QStringLiteral("Note"), txtNote->text()},
                       {QStringLiteral("Memo"), txtMemo->toPlainText()}});
        } else if (ExecuteSQL(QStringLiteral("update TstItem set ItemName=?, Note=?, Memo=? where ItemID=?"),
                              {txtName->text(), txtNote->text(), txtMemo->toPlainText(), id})
                   == 0) {
            return QString();
        }
        ExecuteSQL(QStringLiteral("insert into TstLog (Content) values (?)"), {txtName->text()});
        return id;
    }
    // With chkClear unchecked the fields keep their text, and a second save with only the name
    // changed still inserts a distinct row. Focus returns to the name box in either case.
    void clearForNext() override
    {
        ++clears;
        if (chkClear->isChecked()) {
            txtName->clear();
            txtNote->clear();
        }
        txtName->setFocus();
    }
};

// The table name is joined into the SQL text rather than bound, so only the fixed table names of
// these tests are passed.
int count(const QString &table)
{
    return queryValue(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

class TestEditorBase : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    // The fresh ProgramDir's database gets TstItem with a UNIQUE name column, TstLog, and a single
    // row A1 named 啤酒. Many tests compare counts against this one starting row.
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        ExecuteSQL(QStringLiteral("create table TstItem (ItemID TEXT PRIMARY KEY, ItemName TEXT UNIQUE, Note TEXT, "
                                  "Memo TEXT DEFAULT '')"));
        ExecuteSQL(QStringLiteral("create table TstLog (Content TEXT)"));
        ExecuteSQL(QStringLiteral("insert into TstItem (ItemID, ItemName, Note) values ('A1', '啤酒', 'n1')"));
    }
    void cleanup() { m_dir.reset(); }

    // Add must answer true, store the typed name under the key the editor reports, write one log
    // row, hide the dialog, and run initEditor once.
    void addSavesAndCloses()
    {
        ModalDriver driver;
        driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) {
            setText(d, "txtName", QStringLiteral("可乐"));
            click(d, "OKButton");
        });
        frmTstItem editor;
        QVERIFY(editor.Add());
        QCOMPARE(queryValue(QStringLiteral("select ItemName from TstItem where ItemID=?"), {editor.key()}),
                 QStringLiteral("可乐"));
        QCOMPARE(count(QStringLiteral("TstLog")), 1);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.initRuns, 1);
    }

    void cancelAnswersFalse_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }
    // In both modes Cancel answers false, and the table still holds only A1 with its original
    // name.
    void cancelAnswersFalse()
    {
        QFETCH(bool, edit);
        ModalDriver driver;
        driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) {
            setText(d, "txtName", QStringLiteral("改了"));
            click(d, "CancelButton");
        });
        frmTstItem editor;
        QVERIFY(!(edit ? editor.Edit(QStringLiteral("A1")) : editor.Add()));
        QCOMPARE(count(QStringLiteral("TstItem")), 1);
        QCOMPARE(queryValue(QStringLiteral("select ItemName from TstItem")), QStringLiteral("啤酒"));
    }

    // page is the tab holding the failing field: 0 for the name, 1 for the note.
    void failedChecksShowTheBoxAndFocusTheField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("page");
        QTest::newRow("blank name") << QStringLiteral("  ") << QString() << QStringLiteral("请输入名称！")
                                    << QStringLiteral("txtName") << 0;
        // The note sits on the second page, which is brought forward.
        QTest::newRow("field on another page") << QStringLiteral("茶") << QStringLiteral("bad")
                                               << QStringLiteral("备注不对！") << QStringLiteral("txtNote") << 1;
    }
    void failedChecksShowTheBoxAndFocusTheField()
    {
        QFETCH(QString, name);
        QFETCH(QString, note);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, page);
        MessageRecorder boxes;
        ModalDriver driver;
        bool stillOpen = false;
        QString focused;
        QString selected;
        int pageShown = -1;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            auto *e = static_cast<frmTstItem *>(d);
            // Starts on the page opposite the failing field, so the later page check proves the
            // base class switched tabs.
            e->tabs->setCurrentIndex(page == 1 ? 0 : 1);
            setText(d, "txtName", name);
            setText(d, "txtNote", note);
            click(d, "OKButton");
            // Read inside the handler right after OK, while the dialog is still modal; the Cancel
            // click that follows ends the loop so Add returns false.
            stillOpen = d->isVisible();
            QWidget *f = d->focusWidget();
            focused = f ? f->objectName() : QString();
            if (auto *line = qobject_cast<QLineEdit *>(f))
                selected = line->selectedText();
            pageShown = e->tabs->currentIndex();
            click(d, "CancelButton");
        });
        frmTstItem editor;
        QVERIFY(!editor.Add());
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(stillOpen);
        QCOMPARE(pageShown, page);
        QCOMPARE(focused, field);
        // The field's whole text must be selected: "  " for the blank name and "bad" for the note.
        QCOMPARE(selected, field == QLatin1String("txtName") ? name : note);
        QCOMPARE(count(QStringLiteral("TstItem")), 1);
    }

    // Trace: 甲 is saved and the fields cleared, so nameAfter is empty. With clearing off, 乙 is
    // saved, so clears is 2. The third OK with an empty name fails its check and Cancel closes.
    // Add still answers true because rows were saved. TstItem holds A1 plus two new rows, 3 in
    // all, and TstLog holds 2.
    void addLoopStaysOpenAndAnswersWhetherAnythingWasSaved()
    {
        ModalDriver driver;
        int clearsSeen = 0;
        QString nameAfter;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            auto *e = static_cast<frmTstItem *>(d);
            setText(d, "txtName", QStringLiteral("甲"));
            click(d, "OKButton");
            QVERIFY(d->isVisible());
            nameAfter = e->txtName->text();
            e->chkClear->setChecked(false);
            setText(d, "txtName", QStringLiteral("乙"));
            click(d, "OKButton");
            clearsSeen = e->clears;
            // A third attempt that fails its check does not undo the answer.
            setText(d, "txtName", QString());
            click(d, "OKButton");
            click(d, "CancelButton");
        });
        // Swallows the check box shown by the third, failing attempt.
        MessageRecorder boxes;
        frmTstItem editor;
        editor.setAddLoop(true);
        QVERIFY(editor.Add());
        QCOMPARE(nameAfter, QString());
        QCOMPARE(clearsSeen, 2);
        QCOMPARE(count(QStringLiteral("TstItem")), 3);
        QCOMPARE(count(QStringLiteral("TstLog")), 2);
    }

    // The handler captures the name LoadData put in the box before changing it, so both load and
    // store are checked.
    void editLoadsStoresAndCloses()
    {
        ModalDriver driver;
        QString loaded;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            loaded = static_cast<frmTstItem *>(d)->txtName->text();
            setText(d, "txtName", QStringLiteral("生啤"));
            click(d, "OKButton");
        });
        frmTstItem editor;
        QVERIFY(editor.Edit(QStringLiteral("A1")));
        QCOMPARE(loaded, QStringLiteral("啤酒"));
        QCOMPARE(queryValue(QStringLiteral("select ItemName from TstItem where ItemID='A1'")), QStringLiteral("生啤"));
    }

    // A stored value longer than its box allows (written by another window,
    // an import or an older version) is shown whole and stored back as it was.
    void storedValueLongerThanItsBoxIsShownWhole()
    {
        ExecuteSQL(QStringLiteral("insert into TstItem (ItemID, ItemName, Note, Memo) values "
                                  "('L1', 'VIPROOM-XX01', 'n2', '一二三四五六七八')"));
        ModalDriver driver;
        QStringList shown;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            auto *e = static_cast<frmTstItem *>(d);
            // Both stored values are over the limits set below (12 characters against 10, and 8
            // against 5) and must still appear in full.
            shown << e->txtName->text() << e->txtMemo->toPlainText();
            // The box still takes no more than it shows.
            e->txtName->setFocus();
            e->txtName->end(false);
            // Typing at the end adds nothing because the box is already past its maximum, so the
            // third snapshot equals the loaded name.
            QTest::keyClicks(e->txtName, QStringLiteral("9"));
            shown << e->txtName->text();
            click(d, "OKButton");
        });
        // The limits are applied after construction but before Edit or Add, so the load has to get
        // past them.
        auto limited = [](frmTstItem &e) {
            e.txtName->setMaxLength(10);
            FormParts::limitLength(e.txtMemo, 5);
        };
        frmTstItem editor;
        limited(editor);
        QVERIFY(editor.Edit(QStringLiteral("L1")));
        QCOMPARE(shown, (QStringList{"VIPROOM-XX01", "一二三四五六七八", "VIPROOM-XX01"}));
        QCOMPARE(queryValue(QStringLiteral("select ItemName||'|'||Memo from TstItem where ItemID='L1'")),
                 QStringLiteral("VIPROOM-XX01|一二三四五六七八"));

        // A new record keeps the box's own limit.
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            auto *e = static_cast<frmTstItem *>(d);
            e->txtName->setFocus();
            // Twelve letters typed into a box limited to 10 leave ABCDEFGHIJ; seven typed into the
            // memo limited to 5 leave abcde.
            QTest::keyClicks(e->txtName, QStringLiteral("ABCDEFGHIJKL"));
            QTest::keyClicks(e->txtMemo, QStringLiteral("abcdefg"));
            click(d, "OKButton");
        });
        frmTstItem adder;
        limited(adder);
        QVERIFY(adder.Add());
        QCOMPARE(queryValue(QStringLiteral("select ItemName||'|'||Memo from TstItem where ItemID=?"), {adder.key()}),
                 QStringLiteral("ABCDEFGHIJ|abcde"));
    }

    void vanishedRecordIsReported_data()
    {
        QTest::addColumn<bool>("beforeLoad");
        QTest::newRow("gone before the editor opens") << true;
        QTest::newRow("gone while the editor is open") << false;
    }
    // With beforeLoad, the row is deleted up front, LoadData answers Gone and no window appears,
    // so driver.shown is empty. Otherwise the handler deletes the row while the window is open and
    // the save's update touches nothing. Both paths must give the same single box, close the
    // window, and write no log row.
    void vanishedRecordIsReported()
    {
        QFETCH(bool, beforeLoad);
        if (beforeLoad)
            ExecuteSQL(QStringLiteral("delete from TstItem"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) {
            ExecuteSQL(QStringLiteral("delete from TstItem"));
            setText(d, "txtName", QStringLiteral("生啤"));
            click(d, "OKButton");
            QVERIFY(!d->isVisible());
        });
        frmTstItem editor;
        QVERIFY(!editor.Edit(QStringLiteral("A1")));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("未找到您要修改的数据，可能已被删除！")});
        QCOMPARE(driver.shown.size(), beforeLoad ? 0 : 1);
        QCOMPARE(count(QStringLiteral("TstItem")), 0);
        QCOMPARE(count(QStringLiteral("TstLog")), 0);
    }

    // Only a rollback of the whole store can leave TstItem at its one row, because the item insert
    // succeeds before the log insert fails. The box text is matched on its prefix, the table name
    // and the SaveData suffix, leaving the database's own wording free. The dialog must stay open
    // with the typed name, and no transaction may be left open.
    void storeErrorIsReportedRolledBackAndTheEditorStays()
    {
        // The log table is gone: the item row is written, then the log fails.
        ExecuteSQL(QStringLiteral("drop table TstLog"));
        MessageRecorder boxes;
        ModalDriver driver;
        bool stillOpen = false;
        QString kept;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            setText(d, "txtName", QStringLiteral("可乐"));
            click(d, "OKButton");
            stillOpen = d->isVisible();
            kept = static_cast<frmTstItem *>(d)->txtName->text();
            click(d, "CancelButton");
        });
        frmTstItem editor;
        QVERIFY(!editor.Add());
        QVERIFY(stillOpen);
        QCOMPARE(kept, QStringLiteral("可乐"));
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.startsWith(QStringLiteral("Error ")));
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("TstLog")));
        QVERIFY(boxes.shown[0].text.endsWith(QStringLiteral(") in procedure SaveData of Form frmTstItem")));
        QCOMPARE(count(QStringLiteral("TstItem")), 1);
        QVERIFY(!DbConnection::inTransaction());
    }

    void noBoxWhileTheStoreTransactionIsOpen()
    {
        // A second row already named 可乐 makes the editor's insert break the UNIQUE constraint on
        // ItemName.
        ExecuteSQL(QStringLiteral("insert into TstItem (ItemID, ItemName, Note) values ('A2', '可乐', '')"));
        bool inTransaction = true;
        // The handler records whether a transaction was open at the moment the error box appeared;
        // the test expects it closed.
        Dialogs::setMessageHandler([&](const Dialogs::Shown &) {
            inTransaction = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        ModalDriver driver;
        driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) {
            setText(d, "txtName", QStringLiteral("可乐")); // a duplicate name
            click(d, "OKButton");
        });
        frmTstItem editor;
        QVERIFY(!editor.Add());
        // Cleared before the checks so this handler does not outlive the test.
        Dialogs::setMessageHandler({});
        QVERIFY(!inTransaction);
    }

    // initEditor throws, yet the window is still shown, so driver.shown lists it. The box carries
    // the full Init wording with code 3.
    void initErrorIsReportedAndTheEditorStillOpens()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) { click(d, "CancelButton"); });
        frmTstItem editor;
        editor.failInit = true;
        QVERIFY(!editor.Add());
        QCOMPARE(driver.shown, QStringList{QStringLiteral("frmTstItem")});
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Error 3 (init broke) in procedure Init of Form frmTstItem")});
    }

    void everyFailingWriteLeavesNothing()
    {
        MessageRecorder boxes;
        ModalDriver driver;
        // Each call builds a new editor and re-registers the handler, because the sweep invokes
        // save once per fault.
        const auto save = [&] {
            driver.on(QStringLiteral("frmTstItem"), [](QDialog *d) {
                setText(d, "txtName", QStringLiteral("新名"));
                click(d, "OKButton");
            });
            frmTstItem editor;
            editor.Edit(QStringLiteral("A1"));
        };
        // The sweep places a fault on the writes to the two tables in turn and reports as text
        // whatever a faulted run left behind. The edit writes once to each table, hence 2 faults.
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults(
            {QStringLiteral("TstItem"), QStringLiteral("TstLog")}, save);
        QCOMPARE(sweep.faults, 2);
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join(QLatin1Char('\n'))));
        // Then the save with no fault went through.
        QCOMPARE(queryValue(QStringLiteral("select ItemName from TstItem where ItemID='A1'")), QStringLiteral("新名"));
    }

    // The inner editor is parented to the outer dialog and renamed, so the driver answers it with
    // the frmTstInner handler. Its Add runs modally from inside the outer handler before the outer
    // name is typed. Two inserts plus A1 make 3 rows, and no dialog may be left unanswered.
    void nestedDialogsAreAnsweredByName()
    {
        // The outer editor's action opens a second editor, itself answered by
        // the driver; both results come back.
        ModalDriver driver;
        bool innerResult = false;
        driver.on(QStringLiteral("frmTstItem"), [&](QDialog *d) {
            frmTstItem inner(d);
            inner.setObjectName(QStringLiteral("frmTstInner"));
            innerResult = inner.Add();
            setText(d, "txtName", QStringLiteral("外"));
            click(d, "OKButton");
        });
        driver.on(QStringLiteral("frmTstInner"), [](QDialog *d) {
            setText(d, "txtName", QStringLiteral("内"));
            click(d, "OKButton");
        });
        frmTstItem editor;
        QVERIFY(editor.Add());
        QVERIFY(innerResult);
        QCOMPARE(driver.shown, (QStringList{QStringLiteral("frmTstItem"), QStringLiteral("frmTstInner")}));
        QCOMPARE(count(QStringLiteral("TstItem")), 3);
        QVERIFY(driver.unanswered.isEmpty());
    }

    // With no handler registered, the driver rejects the dialog, so Add answers false and the
    // window's name is listed in unanswered.
    void unansweredDialogIsRejectedAndListed()
    {
        ModalDriver driver;
        frmTstItem editor;
        QVERIFY(!editor.Add());
        QCOMPARE(driver.unanswered, QStringList{QStringLiteral("frmTstItem")});
    }
};

QEL_TEST_MAIN(TestEditorBase)
#include "tst_editorbase.moc"
