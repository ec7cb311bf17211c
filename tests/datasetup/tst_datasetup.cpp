/*
 * Drives the data-management window (frmSetup) the way a user would: file dialogs are answered
 * through ModalDriver, message boxes through MessageRecorder, and the effect is checked on the
 * tables with TableSnapshot. init gives every test a fresh ProgramDir filled with the venue's data
 * and a shown window. It also redirects the end-program handler, so a request to quit lands in
 * m_ended instead of ending the test run. After a restore, a test closes the database and opens it
 * again through DbLinkComponent::OpenDB, as the next start of the program would. It then compares
 * the tables with the snapshot taken before the backup.
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmSetup.h"
#include "frmUpdate.h"

#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::TableSnapshot;

namespace {

// The tables whose contents the snapshots compare. They cover business data, staff and rights,
// wares, members, settings (pSetup) and the log, so a restore that left any of them out shows up
// as a difference.
const QStringList Tables{"Expense",   "ExpenseDetail", "Outsale",     "OutsaleDetail", "Reservation", "The",
                         "TheAssort", "PayLevel",      "Operator",    "Puissance",     "Employee",    "Ware",
                         "WareType",  "Member",        "MemberSetup", "pSetup",        "s_log"};

// RestoreDone is the exact text of the restore's success box. backUpAndRestore expects a note
// appended to it when the restore had to adjust something in the file.
const QString RestoreDone = QStringLiteral("恢复数据成功！系统将自动退出，退出后请您重新登陆系统！");
// The confirmation text shown before a restore; every restore test expects it as the first box.
const QString RestoreAsk = QStringLiteral("恢复数据将会消除系统当前所有的数据，您确认要这样作吗？");

// The table name is pasted into the statement unquoted, so only a plain table name may be passed.
// queryValue answers text, and toInt turns an empty answer into 0.
int count(const QString &table)
{
    return queryValue(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

class TestDataSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Made anew in init and reset in cleanup before the folder goes, so the window never outlives
    // the database it works on.
    std::unique_ptr<frmSetup> m_form;
    // Exit codes the program asked to end with, in order. Empty means no end was requested; {0}
    // means exactly one ordinary end.
    QList<int> m_ended;

    // Clicks the window's child with that object name.
    void press(const char *name) { TestSupport::click(m_form.get(), QLatin1String(name)); }
    // Reads the text of the window's child with that object name, used for the read-only file-name
    // boxes.
    QString box(const char *name) { return TestSupport::textOf(m_form.get(), QLatin1String(name)); }

    // Chooses file through the window's file dialog with its choose button.
    void choose(const char *button, const QString &file)
    {
        // The driver answers the dialog named "dlgOpen" by selecting file and accepting it. No
        // real file dialog waits for input.
        ModalDriver driver;
        driver.on(QStringLiteral("dlgOpen"), [file](QDialog *d) {
            auto *dialog = static_cast<QFileDialog *>(d);
            dialog->selectFile(file);
            d->accept();
        });
        // The tool button opens the dialog; the driver's handler has already run by the time click
        // returns.
        child<QToolButton>(m_form.get(), QLatin1String(button))->click();
        // Exactly one dialog must have been shown, and it must be the open dialog. A button that
        // opened none, or opened another dialog too, fails here.
        QCOMPARE(driver.shown, QStringList{QStringLiteral("dlgOpen")});
    }

    // Types sql into the database console and runs it.
    void runInConsole(const QString &sql)
    {
        // The console is a separate window made on the stack, so it closes when this helper
        // returns.
        frmUpdate console;
        console.show();
        // Made before typing, so the console's answer box is caught and does not block the test.
        MessageRecorder rec;
        auto *text = child<QPlainTextEdit>(&console, "txtSQL");
        text->setFocus();
        // keyClicks types character by character into the focused editor, as a user at the
        // keyboard would.
        QTest::keyClicks(text, sql);
        TestSupport::click(&console, QStringLiteral("cmdSQL"));
        // The statement counts as run only when the console's single success box appears.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("执行成功！")});
    }

    // Backs up to copy, empties Member, restores copy answering yes: the
    // success box adds note, the program ends and, opened again, holds the
    // tables as they were backed up.
    void backUpAndRestore(const QString &copy, const QStringList &tables, const QString &note)
    {
        // The backup target is chosen first; cmdBackup with no file does nothing
        // (buttonsWithoutAFileDoNothing).
        choose("cmdSelectBackup", copy);
        // Taken before the backup, so equality after the restart means the restored file held
        // exactly these rows.
        const TableSnapshot backedUp(tables);
        {
            // Scoped so this recorder's boxes are not mixed with those of the restore below.
            MessageRecorder rec;
            press("cmdBackup");
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("备份数据成功！")});
        }
        // Changes the live data after the backup. The comparison after the restart can then tell a
        // real restore from one that left the file alone, as long as Member had rows.
        DbAccess::ExecuteSQL(QStringLiteral("delete from Member"));

        // The restore reads the same file the backup just wrote.
        choose("cmdSelectResume", copy);
        {
            MessageRecorder rec;
            // Ok answers the confirmation; any other answer would stop the restore at the first
            // box.
            rec.answers << QMessageBox::Ok;
            press("cmdResume");
            // Two boxes, in order: the confirmation, then the success text with note attached
            // (empty note gives the plain success text).
            QCOMPARE(rec.texts(), (QStringList{RestoreAsk, RestoreDone + note}));
            // The second box, the success message, carries the information icon.
            QCOMPARE(rec.shown.at(1).icon, QMessageBox::Information);
        }
        // A successful restore asks for one end with code 0, so the user must start again on the
        // restored file.
        QCOMPARE(m_ended, QList<int>{0});
        // Closing and reopening stands for the restart the program asked for; OpenDB then reads
        // whatever file the restore left in place.
        DbConnection::closeDB();
        QVERIFY(DbLinkComponent::OpenDB());
        const TableSnapshot restarted(tables);
        // On failure the message lists the differing rows instead of a bare false.
        QVERIFY2(restarted == backedUp, qPrintable(restarted.differences(backedUp)));
    }

private slots:
    // The order matters: the folder and its database exist before the venue data is filled in, and
    // the handler is in place before the window can ask to end.
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::fillVenue();
        m_ended.clear();
        // The handler captures this. cleanup removes it, so no later code calls into a finished
        // test object.
        AppState::setEndProgramHandler([this](int code) { m_ended << code; });
        m_form = std::make_unique<frmSetup>();
        m_form->show();
    }

    // The window goes first, while the handler and folder it may still use exist. The folder goes
    // last.
    void cleanup()
    {
        m_form.reset();
        AppState::setEndProgramHandler({});
        m_dir.reset();
    }

    // A file dialog writes its history into the user's QtProject.conf when
    // it goes, opened or not: the window makes its own at the first choice,
    // so opening and closing it leaves no such file; a choice made does.
    void fileDialogHistoryOnlyAfterAChoice()
    {
        // QSettings' user-scope file for the organisation "QtProject", which is where the file
        // dialog keeps its history.
        const QString history = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QVERIFY(!history.isEmpty());
        // The window is destroyed before the file is removed, so nothing can write the file again
        // between removal and the checks.
        m_form.reset();
        QFile::remove(history);
        m_form = std::make_unique<frmSetup>();
        m_form->show();
        // No QFileDialog child exists before a choice is made, so a window that is only opened and
        // closed leaves nothing to write the history.
        QVERIFY(m_form->findChildren<QFileDialog *>().isEmpty());
        m_form.reset();
        // The path is printed on failure so a leftover file can be found.
        QVERIFY2(!QFileInfo::exists(history), qPrintable(history));

        m_form = std::make_unique<frmSetup>();
        m_form->show();
        // A real choice makes the window create its dialog; closing the window afterwards writes
        // the history.
        choose("cmdSelectBackup", m_dir->file(QStringLiteral("DBBackup/chosen.db")));
        QCOMPARE(box("txtBackupFileName"), m_dir->file(QStringLiteral("DBBackup/chosen.db")));
        m_form.reset();
        QVERIFY2(QFileInfo::exists(history), qPrintable(history));
        // Removed again so the test leaves no history file in the user's settings folder.
        QFile::remove(history);
    }

    // Checks the window's fixed texts at load: title, section labels, the choose buttons'
    // tooltips, and the two file-name boxes.
    void windowAtLoad()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("数据管理"));
        const QList<QPair<const char *, QString>> texts{{"Label2_1", "数据备份 （网络版不适用）"},
                                                        {"Label1_2", "备份数据:"},
                                                        {"Label1_4", "注意： 进行以下操作前请先“备份”数据。"},
                                                        {"Label2_2", "数据恢复 （网络版不适用）"},
                                                        {"Label3", "恢复数据会清除系统当前所有的数据"},
                                                        {"Label1_3", "恢复数据:"},
                                                        {"Label2_0", "数据清理"},
                                                        {"Label1_1", "消除所有顾客消费、外卖、进货等数据"}};
        for (const auto &t : texts)
            QCOMPARE(child<QLabel>(m_form.get(), QLatin1String(t.first))->text(), t.second);
        QCOMPARE(child<QToolButton>(m_form.get(), "cmdSelectBackup")->toolTip(), QStringLiteral("选择备份的目标文件"));
        QCOMPARE(child<QToolButton>(m_form.get(), "cmdSelectResume")->toolTip(), QStringLiteral("选择要恢复的文件"));
        // Both name boxes are read-only and start empty, so a file name can only come in through
        // the choose buttons.
        for (const char *name : {"txtBackupFileName", "txtResumeFileName"}) {
            QVERIFY(child<QLineEdit>(m_form.get(), QLatin1String(name))->isReadOnly());
            QVERIFY(box(name).isEmpty());
        }
    }

    // Pressing backup and restore with no file chosen must be a quiet no-op: no box, no end
    // request, the tables unchanged and no new file in DBBackup.
    void buttonsWithoutAFileDoNothing()
    {
        MessageRecorder rec;
        const TableSnapshot before(Tables);
        // The backup folder's files are listed before the presses, so a backup written under some
        // default name would show up as a new entry.
        const QDir backups(m_dir->file(QStringLiteral("DBBackup")));
        const QStringList copies = backups.entryList(QDir::Files);
        press("cmdBackup");
        press("cmdResume");
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(m_ended.isEmpty());
        QVERIFY(TableSnapshot(Tables) == before);
        QCOMPARE(backups.entryList(QDir::Files), copies);
    }

    // A backup onto the database in use is refused in an error box, and
    // no success is told.
    void backupRefusedIsShown()
    {
        // The file of the connection in use is chosen as the backup target.
        choose("cmdSelectBackup", DbConnection::DbConnection().databaseName());
        MessageRecorder rec;
        press("cmdBackup");
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral("数据备份时出错！\n错误描述：不能备份到正在使用的数据库文件")});
        // The refusal carries the critical icon, unlike the success box.
        QCOMPARE(rec.shown.first().icon, QMessageBox::Critical);
        // A refused backup leaves the window open for another choice.
        QVERIFY(m_form->isVisible());
    }

    // A backup and a restore show their progress under the wait cursor, and
    // take both down before the box that tells how they ended.
    void backupAndRestoreShowProgress()
    {
        // Twenty settings rows of 60000 characters each, every row with its own letter from 'a' to
        // 't'. They make the file large enough for the copy to go through several progress steps
        // while the probe timer fires.
        for (int i = 0; i < 20; ++i)
            DbAccess::ExecuteSQL(QStringLiteral("INSERT INTO pSetup (setupname, setupvalue) VALUES (?, ?)"),
                                 {QStringLiteral("bulk%1").arg(i), QString(60000, QLatin1Char('a' + i))});
        const QString copy = m_dir->file(QStringLiteral("copy.db"));
        // The backup runs first and the restore then reads the copy it made, so the order of this
        // list matters.
        for (const char *button : {"cmdBackup", "cmdResume"}) {
            // Stays -1 until the probe sees the progress box at least once.
            int maxValue = -1;
            int maximum = 0;
            QList<Qt::CursorShape> cursors;
            QTimer probe;
            // A zero interval fires on every pass of the event loop. It only fires while the
            // backup or restore lets events run, which is when its progress is showing.
            probe.setInterval(0);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                auto *box = m_form->findChild<QProgressDialog *>(QStringLiteral("ProgressBox"));
                // Ticks before the box exists or after it is hidden are skipped, so only moments
                // with visible progress are recorded.
                if (!box || !box->isVisible())
                    return;
                maxValue = qMax(maxValue, box->value());
                maximum = box->maximum();
                const QCursor *c = QGuiApplication::overrideCursor();
                // A missing override cursor is recorded as the arrow, so it fails the all-wait
                // check below.
                cursors << (c ? c->shape() : Qt::ArrowCursor);
            });
            probe.start();
            MessageRecorder rec;
            if (QLatin1String(button) == QLatin1String("cmdBackup")) {
                choose("cmdSelectBackup", copy);
            } else {
                choose("cmdSelectResume", copy);
                rec.answers << QMessageBox::Ok;
            }
            // Set by the message handler to the override cursor at the moment a box appears; it
            // must be null, meaning the wait cursor was already gone.
            QCursor *during = nullptr;
            // Replaces the message handler for this press so each box also records the cursor.
            // Answers are taken from rec.answers in order, Ok once none are left.
            Dialogs::setMessageHandler([&](const Dialogs::Shown &shown) {
                rec.shown << shown;
                during = QGuiApplication::overrideCursor();
                return rec.answers.isEmpty() ? QMessageBox::Ok : rec.answers.takeFirst();
            });
            press(button);
            probe.stop();
            // The bar must have moved past 0 and reached its own maximum: a finished operation
            // shows full progress before it goes.
            QVERIFY2(maxValue > 0 && maxValue == maximum,
                     qPrintable(QStringLiteral("%1 of %2").arg(maxValue).arg(maximum)));
            QVERIFY(!cursors.isEmpty());
            // Every recorded moment of visible progress was under the wait cursor.
            QVERIFY(std::all_of(cursors.begin(), cursors.end(), [](Qt::CursorShape c) { return c == Qt::WaitCursor; }));
            QVERIFY(!during);
            QVERIFY(!QGuiApplication::overrideCursor());
            // The box is removed from the window, not merely hidden.
            QVERIFY(!m_form->findChild<QProgressDialog *>(QStringLiteral("ProgressBox")));
            // Only the last box is checked, because the restore shows its confirmation first.
            QCOMPARE(rec.texts().last(),
                     QLatin1String(button) == QLatin1String("cmdBackup") ? QStringLiteral("备份数据成功！")
                                                                         : RestoreDone);
        }
    }

    // As a user would: back up, go on working, restore the copy; the program
    // ends and, started again, works on the data of the backup.
    void backupThenRestore()
    {
        // An older file already sits at the target name. The restart's snapshot equality then
        // shows the backup replaced its content rather than leaving it.
        const QString copy = m_dir->file(QStringLiteral("DBBackup/before.db"));
        QFile stale(copy);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older file of that name");
        stale.close();
        choose("cmdSelectBackup", copy);
        QCOMPARE(box("txtBackupFileName"), copy);
        // Snapshot of the data as it is being backed up.
        const TableSnapshot backedUp(Tables);
        {
            MessageRecorder rec;
            press("cmdBackup");
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("备份数据成功！")});
        }
        // A successful backup leaves the window open, unlike a restore.
        QVERIFY(m_form->isVisible());

        // Work done after the backup, which the restore must undo.
        DbAccess::ExecuteSQL(QStringLiteral("delete from ExpenseDetail"));
        DbAccess::ExecuteSQL(QStringLiteral("delete from Member"));
        // Asserts the data really changed, so the final equality cannot pass by accident.
        QVERIFY(TableSnapshot(Tables) != backedUp);

        choose("cmdSelectResume", copy);
        QCOMPARE(box("txtResumeFileName"), copy);
        {
            MessageRecorder rec;
            rec.answers << QMessageBox::Ok;
            press("cmdResume");
            QCOMPARE(rec.texts(), (QStringList{RestoreAsk, RestoreDone}));
            // The confirmation's default button is Cancel, so pressing Enter does not wipe the
            // data.
            QCOMPARE(rec.shown.first().defaultButton, QMessageBox::Cancel);
        }
        QCOMPARE(m_ended, QList<int>{0});

        // The next start opens the restored file.
        DbConnection::closeDB();
        QVERIFY(DbLinkComponent::OpenDB());
        const TableSnapshot restarted(Tables);
        QVERIFY2(restarted == backedUp, qPrintable(restarted.differences(backedUp)));
    }

    // A manager adds an index in the database console; a backup made after
    // it restores, without the index, and the success box says it stayed out.
    void backupAfterConsoleChangeRestores()
    {
        // The index is made through the console, the route a manager would take, so the console's
        // own handling of statements is part of the test.
        runInConsole(QStringLiteral("CREATE INDEX idx_member_mobile ON Member(movephone)"));
        backUpAndRestore(m_dir->file(QStringLiteral("DBBackup/after-console.db")), Tables,
                         QStringLiteral("\n恢复文件中本系统没有的内容没有恢复：索引 idx_member_mobile。"));
        // A failed QCOMPARE inside the helper returns only from the helper, so the test stops here
        // explicitly.
        if (QTest::currentTestFailed())
            return;
        // The restored database holds no object of that name.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from sqlite_master where name = 'idx_member_mobile'")),
                 QStringLiteral("0"));
    }

    // The version row deleted in the console (as the full clearing does): the
    // backup is told good and its restore goes through, the success box
    // saying the missing version was read as the program's.
    void backupWithoutVersionRowRestores()
    {
        // The console deletes the version row, so the backup file has none.
        runInConsole(QStringLiteral("DELETE FROM pSetup WHERE setupname='dbver'"));
        // The settings gain the version row again; the rest comes back as it was.
        QStringList tables = Tables;
        // pSetup is left out of the comparison because the restore writes the version row back;
        // the check below covers it.
        tables.removeAll(QStringLiteral("pSetup"));
        backUpAndRestore(m_dir->file(QStringLiteral("DBBackup/no-version.db")), tables,
                         QStringLiteral("\n恢复文件没有版本记录，已按本系统的版本 1.0 恢复。"));
        if (QTest::currentTestFailed())
            return;
        // The version row is back with the program's own version.
        QCOMPARE(queryValue(QStringLiteral("select setupvalue from pSetup where setupname = 'dbver'")),
                 QStringLiteral("1.0"));
    }

    // A table nothing reads or writes, dropped in the console: the program
    // trades on, so its backups are made and restore, the success box
    // saying the table came back empty.
    void backupWithoutAnUnusedTableRestores()
    {
        // Temp1 is dropped before the backup, so the copy lacks it.
        runInConsole(QStringLiteral("DROP TABLE Temp1"));
        backUpAndRestore(m_dir->file(QStringLiteral("DBBackup/no-temp1.db")), Tables,
                         QStringLiteral("\n恢复文件中本系统不使用的表 Temp1 缺失或不完整，已恢复为空表。"));
        if (QTest::currentTestFailed())
            return;
        // The count would raise if Temp1 were absent, so answering "0" shows the table exists and
        // is empty.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Temp1")), QStringLiteral("0"));
    }

    // Neither a cancelled restore nor one refused for a bad file may end the program, close the
    // window or change any table.
    void restoreRefusedOrCancelledChangesNothing()
    {
        // A plain text file under a database-like name.
        const QString notADatabase = m_dir->file(QStringLiteral("DBBackup/notes.db"));
        QFile f(notADatabase);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a database");
        f.close();
        choose("cmdSelectResume", notADatabase);
        const TableSnapshot before(Tables);

        {
            MessageRecorder rec;
            // Cancel at the confirmation stops the restore before the file is even read.
            rec.answers << QMessageBox::Cancel;
            press("cmdResume");
            QCOMPARE(rec.texts(), QStringList{RestoreAsk});
            // A cancel keeps the chosen name, so the user can try again without choosing anew.
            QCOMPARE(box("txtResumeFileName"), notADatabase);
        }
        {
            MessageRecorder rec;
            // With Ok the file is read and refused, which is the second box.
            rec.answers << QMessageBox::Ok;
            press("cmdResume");
            QCOMPARE(rec.shown.size(), 2);
            // Only the fixed start of the error is checked; the rest is the description the
            // restore reports.
            QVERIFY2(rec.shown.at(1).text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")),
                     qPrintable(rec.shown.at(1).text));
        }
        // Neither the cancel nor the refusal asked the program to end.
        QVERIFY(m_ended.isEmpty());
        QVERIFY(m_form->isVisible());
        QVERIFY(TableSnapshot(Tables) == before);
    }

    // Clearing asks first. No leaves everything as it was; Yes empties the business tables, keeps
    // the rooms with their state reset, reports a count and ends the program.
    void clearingAsksThenEnds()
    {
        // Precondition: without expense rows the checks below would prove nothing.
        QVERIFY(count("Expense") > 0);
        {
            MessageRecorder rec;
            // No to the single question: no count box follows and nothing is deleted.
            rec.answers << QMessageBox::No;
            press("cmdClearBusinessData");
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("您打算清除系统中的所有数据吗？")});
        }
        QVERIFY(count("Expense") > 0);
        QVERIFY(m_ended.isEmpty());

        // The number of rooms before clearing; rooms must survive it.
        const int rooms = count("The");
        MessageRecorder rec;
        rec.answers << QMessageBox::Yes;
        press("cmdClearBusinessData");
        QCOMPARE(rec.shown.size(), 2);
        // Start and end of the count box are checked separately, because the number in between
        // depends on the venue's data.
        QVERIFY(rec.shown.at(1).text.startsWith(QStringLiteral("系统共清除了")));
        QVERIFY(rec.shown.at(1).text.endsWith(QStringLiteral("条数据！\n系统将自动退出，退出后请您重新登陆系统！")));
        QCOMPARE(count("Expense"), 0);
        QCOMPARE(count("ExpenseDetail"), 0);
        QCOMPARE(count("The"), rooms);
        // Every surviving room is set back to state 0.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from The where State <> 0")).toInt(), 0);
        QCOMPARE(m_ended, QList<int>{0});
    }
};

QEL_TEST_MAIN(TestDataSetup)
#include "tst_datasetup.moc"
