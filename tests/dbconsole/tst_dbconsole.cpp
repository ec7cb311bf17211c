/*
 * Tests the database console window (frmUpdate) and the DbConsole runner behind it, each test on a
 * fresh program folder with an empty Probe table. run() types text into txtSQL, clicks cmdSQL,
 * checks that no transaction is left open and returns the message boxes shown; row counts in Probe
 * then show what was kept. Text is cut into parts at the exact lower-case separator "-|sql|-", and
 * all parts run as one unit that is undone whole when any statement fails, is refused or is
 * stopped. Other tests cover refused leading words and functions, SQLite's refusal while
 * compiling, stopping a runaway query from the window, and the right needed to open it.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbConsole.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

using DbAccess::queryValue;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;

namespace {

// Every refusal message is this prefix plus the refused word: a keyword keeps the case it was
// typed in, while a function is named in lower case however it was written.
const QString Refused = QStringLiteral("此语句不能在这里执行：");
// The one box a successful run shows, even for a select whose rows are never displayed.
const QString Success = QStringLiteral("执行成功！");

int rows(const QString &table)
{
    // The table name is joined unquoted, so only the fixed names used here are passed.
    return queryValue(QStringLiteral("select count(*) from ") + table).toInt();
}

// Whether another connection to the file gets the write lock at once.
bool othersCanWrite()
{
    sqlite3 *other = nullptr;
    // Opened on the file behind the program's own "main" schema, so both connections contend for
    // the same write lock.
    sqlite3_open_v2(sqlite3_db_filename(DbConnection::rawHandle(), "main"), &other, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN IMMEDIATE asks for the write lock at once; with no busy timeout set on this handle, a
    // held lock makes it return busy straight away instead of waiting.
    const bool ok = sqlite3_exec(other, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(other);
    return ok;
}

// The first part keeps a row only if the run is not undone; the second part's recursive CTE has no
// stopping condition, so the run holds the write lock until it is stopped from the window.
const QString Runaway = QStringLiteral("insert into Probe values (1)-|sql|-"
                                       "with recursive c(x) as (select 1 union all select x + 1 from c) "
                                       "select count(*) from c");

} // namespace

class TestDbConsole : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Destroyed before the folder in cleanup(), so the window never outlives the database it was
    // built from.
    std::unique_ptr<frmUpdate> m_form;

    // Types the text into the console and presses 执行.
    QStringList run(const QString &text)
    {
        // Created before the click, so it catches every box the run shows and stops recording when
        // run() returns.
        MessageRecorder rec;
        m_form->findChild<QPlainTextEdit *>(QStringLiteral("txtSQL"))->setPlainText(text);
        m_form->findChild<QPushButton *>(QStringLiteral("cmdSQL"))->click();
        // QVERIFY returns on failure, which a function returning a value cannot do, so the check
        // sits in a lambda called at once; a failure is still logged against the test.
        [&] { QVERIFY(!DbConnection::inTransaction()); }();
        return rec.texts();
    }

private slots:
    void init()
    {
        // A new folder per test, so each test starts with an empty Probe table and the folder's
        // own pSetup rows.
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        DbAccess::ExecuteSQL(QStringLiteral("create table Probe (n integer)"));
        m_form = std::make_unique<frmUpdate>();
    }

    void cleanup()
    {
        m_form.reset();
        m_dir.reset();
    }

    void windowShowsVersion()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("青禾数据管理"));
        // The label is read from the dbver row of pSetup when the window is built; the test folder
        // holds "1.0".
        QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("lblNow"))->text(), QStringLiteral("1.0"));
        for (const char *name : {"Label1", "Label3"})
            QCOMPARE(m_form->findChild<QLabel *>(QLatin1String(name))->text(),
                     QStringLiteral("提示: 操作前请先备份系统数据"));
        // Without the row the version stays empty.
        DbAccess::ExecuteSQL(QStringLiteral("delete from pSetup where setupname = 'dbver'"));
        // Built after the row is deleted, since the label is filled only at construction.
        frmUpdate bare;
        QVERIFY(bare.findChild<QLabel *>(QStringLiteral("lblNow"))->text().isEmpty());
    }

    // A version that cannot be read shows the read's box once; the console
    // still opens, without a version.
    void versionReadFails()
    {
        MessageRecorder rec;
        // The first database read is made to fail, which is the version read in the constructor;
        // it is reset to 0 at once so no later read is touched.
        DbAccess::failReadAt(1);
        frmUpdate form;
        DbAccess::failReadAt(0);
        // Exactly one box, in the read's own error format, and no second one from the window.
        QCOMPARE(rec.texts(),
                 QStringList{"Error 9999 (injected fault at read 1) in procedure GetRecordSet of Module "
                             "ZRmdDbAccess"});
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("lblNow"))->text().isEmpty());
    }

    void partsRunTogether()
    {
        // The separator sits between newlines and the second part holds two statements; all three
        // inserts must land.
        QCOMPARE(run(QStringLiteral("insert into Probe values (1)\n-|sql|-\ninsert into Probe values (2);"
                                    " insert into Probe values (3)")),
                 QStringList{Success});
        QCOMPARE(rows("Probe"), 3);
        // A select runs and shows nothing but the success; the text stays.
        QCOMPARE(run(QStringLiteral("select * from Probe")), QStringList{Success});
        // The box keeps the text after a run, so the user can edit and run it again.
        QCOMPARE(m_form->findChild<QPlainTextEdit *>(QStringLiteral("txtSQL"))->toPlainText(),
                 QStringLiteral("select * from Probe"));
    }

    void failingPartUndoesTheRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Probe stays empty, which shows the first part's insert was undone when the second
        // failed.
        QTest::newRow("second part fails") << "insert into Probe values (1)-|sql|-insert into Nosuch values (2)"
                                           << "no such table: Nosuch";
        QTest::newRow("second statement of a part fails")
            << "insert into Probe values (1); insert into Probe values (2);-|sql|-update Probe set x = 1"
            << "no such column: x";
        // An empty error column matches any ending, so these rows check only the failure head and
        // that nothing was kept.
        QTest::newRow("ends with the separator") << "insert into Probe values (1)-|sql|-"
                                                 << "";
        QTest::newRow("two separators in a row") << "insert into Probe values (1)-|sql|--|sql|-select 1"
                                                 << "";
        // Only the lower-case separator cuts, so "-|SQL|-" reaches SQLite as text and the single
        // part fails.
        QTest::newRow("capital separator is no separator")
            << "insert into Probe values (1)-|SQL|-insert into Probe values (2)"
            << "";
        QTest::newRow("only line breaks") << "\n\n"
                                          << "";
    }

    void failingPartUndoesTheRun()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const QStringList shown = run(text);
        QCOMPARE(shown.size(), 1);
        // The head is the failure prefix naming cmdSQL_Click of frmUpdate, then a newline, then
        // the engine's detail checked below.
        QVERIFY2(shown.first().startsWith(QStringLiteral("执行失败！ Error "))
                     && shown.first().contains(QStringLiteral(" in procedure cmdSQL_Click of Form frmUpdate\n")),
                 qPrintable(shown.first()));
        QVERIFY2(shown.first().endsWith(error), qPrintable(shown.first()));
        QCOMPARE(rows("Probe"), 0);
    }

    // An engine failure is told in Chinese first, with the engine's own
    // detail after it, typed and run as the user does.
    void failureSpeaksChinese_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Error 1 is SQLite's generic SQLITE_ERROR code.
        const QString head = QStringLiteral("执行失败！ Error 1 in procedure cmdSQL_Click of Form frmUpdate\n");
        QTest::newRow("no such table") << "update Nosuch set x=1" << head + "数据库语句执行出错：no such table: Nosuch";
        QTest::newRow("syntax") << "selec 1" << head + "数据库语句执行出错：near \"selec\": syntax error";
    }

    void failureSpeaksChinese()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Shown so the keystrokes reach a visible box holding focus.
        m_form->show();
        auto *box = m_form->findChild<QPlainTextEdit *>(QStringLiteral("txtSQL"));
        box->setFocus();
        QTest::keyClicks(box, typed);
        // Started after typing, so only the boxes from the click are counted.
        MessageRecorder rec;
        QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("cmdSQL")), Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{shown});
        QCOMPARE(box->toPlainText(), typed);
    }

    void blankTextDoesNothing()
    {
        // Blank and null text show no box at all, not even the success message.
        QVERIFY(run(QStringLiteral("   ")).isEmpty());
        QVERIFY(run(QString()).isEmpty());
        // Spaces around the text go; the statement still runs.
        QCOMPARE(run(QStringLiteral("   insert into Probe values (1)   ")), QStringList{Success});
        QCOMPARE(rows("Probe"), 1);
    }

    void refusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        const QStringList words{"ATTACH", "DETACH",   "VACUUM",    "BEGIN",   "COMMIT",
                                "END",    "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA"};
        const QString before = QStringLiteral("insert into Probe values (1)");
        for (const QString &w : words) {
            const QString lower = w.toLower();
            const QString rest = w == "ATTACH" ? " ':memory:' as x" : w == "PRAGMA" ? " foreign_keys = off" : "";
            QTest::newRow(qPrintable(w + " alone")) << w + rest << w;
            QTest::newRow(qPrintable(w + " lower case")) << lower + rest << lower;
            QTest::newRow(qPrintable(w + " after blanks")) << "\n\t  " + w + rest << w;
            // The ';' inside the block comment does not start a new statement, so lower-case word
            // is still the first word after the comments.
            QTest::newRow(qPrintable(w + " after comments")) << "-- upkeep\n/* note; */ " + lower + rest << lower;
            QTest::newRow(qPrintable(w + " in a later part")) << before + "-|sql|-\n" + w + rest << w;
            QTest::newRow(qPrintable(w + " after a ';'")) << before + ";  " + lower + rest << lower;
        }
        QTest::newRow("explained") << "explain query plan pragma foreign_keys"
                                   << "pragma";
        QTest::newRow("load_extension") << before + "-|sql|-select load_extension('/tmp/x.so')"
                                        << "load_extension";
        // A double-quoted identifier still calls the function, so quoting in any case does not get
        // it past the check.
        QTest::newRow("load_extension quoted") << "select \"LOAD_EXTENSION\"('/tmp/x.so')"
                                               << "load_extension";
        QTest::newRow("fts3_tokenizer") << before + ";\nselect FTS3_TOKENIZER('x', x'41')"
                                        << "fts3_tokenizer";
    }

    void refusedBeforeAnythingRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        // The refusal is the only box, and an empty Probe shows the earlier insert was not kept.
        QCOMPARE(run(text), QStringList{Refused + word});
        QCOMPARE(rows("Probe"), 0);
    }

    // The words only refuse where they start a statement.
    void wordsElsewhereRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("in a literal") << "insert into Probe select 1 where 'attach; pragma' <> ''";
        QTest::newRow("in a comment") << "insert into Probe values (1) -- then commit; vacuum";
        // "endtime" begins with "end" but is a whole name, not the END keyword.
        QTest::newRow("as part of a name") << "insert into Probe select 1 as endtime";
        QTest::newRow("load_extension in a literal") << "insert into Probe select length('load_extension')";
        QTest::newRow("schema change") << "alter table Probe add column m integer-|sql|-"
                                          "alter table Probe rename column n to k-|sql|-"
                                          "insert into Probe (k) values (1)";
        // BEGIN and END inside a CREATE TRIGGER body do not start statements; the trigger fires on
        // delete only, so the insert adds one row.
        QTest::newRow("trigger body") << "create trigger ProbeT after delete on Probe begin select 1; end;"
                                         "-|sql|-insert into Probe values (1)";
    }

    void wordsElsewhereRun()
    {
        QFETCH(QString, text);
        QCOMPARE(run(text), QStringList{Success});
        QCOMPARE(rows("Probe"), 1);
    }

    // What the text check misses, SQLite refuses while compiling: the run fails whole.
    void compilerGuardBacksTheCheck_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refused"); // as the refusal names it
        QTest::newRow("commit") << "commit"
                                << "COMMIT";
        QTest::newRow("savepoint") << "savepoint s"
                                   << "SAVEPOINT";
        QTest::newRow("pragma") << "pragma user_version = 7"
                                << "PRAGMA";
        QTest::newRow("attach") << "attach ':memory:' as x"
                                << "ATTACH";
        QTest::newRow("load_extension") << "select load_extension('x')"
                                        << "load_extension";
    }

    void compilerGuardBacksTheCheck()
    {
        QFETCH(QString, statement);
        QFETCH(QString, refused);
        // The runner is called directly with two parts, so nothing checks the text and any refusal
        // must come from SQLite while compiling.
        const Result<void> out = DbConsole::run({QStringLiteral("insert into Probe values (1)"), statement});
        QVERIFY(!out);
        QCOMPARE(out.failure().text(), Refused + refused);
        QVERIFY(!DbConnection::inTransaction());
        QCOMPARE(rows("Probe"), 0);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from pragma_database_list")).toInt(), 1);
        QCOMPARE(queryValue(QStringLiteral("pragma user_version")).toInt(), 0);
        // The guard is gone once the run is over.
        DbConnection::BeginTrans();
        // BEGIN and ROLLBACK are among the refused words, so these run only with the guard
        // removed.
        DbConnection::RollbackTrans();
    }

    // A pointer-taking function reached past the text check (a view made
    // earlier, a call sent straight to the runner) is refused while SQLite
    // compiles, with the console's refusal message; nothing crashes.
    void pointerFunctionsRefused_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");
        // The planted object is made through the program's own path, so the console text names
        // only the view, never the function it calls.
        QTest::newRow("view calling fts5") << "create view Api as select fts5(null) as p"
                                           << "insert into Probe select 1 from Api"
                                           << "fts5";
        QTest::newRow("trigger calling load_extension")
            << "create trigger ProbeLoad after insert on Probe begin select load_extension('/tmp/x.so'); end"
            << "insert into Probe values (1)"
            << "load_extension";
    }

    void pointerFunctionsRefused()
    {
        QFETCH(QString, planted);
        QFETCH(QString, text);
        QFETCH(QString, refused);
        DbAccess::ExecuteSQL(planted);
        QCOMPARE(run(text), QStringList{Refused + refused});
        QCOMPARE(rows("Probe"), 0);
    }

    void plantedTokenizerDoesNotCrash()
    {
        // The first statement would register a tokenizer and the second would use it; both lie in
        // one part.
        const QString attack = QStringLiteral("select fts3_tokenizer('evil', x'4141414141414141'); "
                                              "create virtual table vv using fts3(tokenize=evil)");
        QCOMPARE(run(attack), QStringList{Refused + "fts3_tokenizer"});
        // Straight to the runner, past the text check.
        const Result<void> out = DbConsole::run({attack});
        QVERIFY(!out);
        QCOMPARE(out.failure().text(), Refused + "fts3_tokenizer");
        // No table named vv means the second statement never ran.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from sqlite_master where name = 'vv'")),
                 QStringLiteral("0"));
    }

    // The shadow tables behind a virtual table are SQLite's own: typed text
    // writing them could corrupt what SQLite later trusts.
    void shadowTablesReadOnly()
    {
        // An fts5 table brings its shadow tables, among them Docs_data, which the console text
        // then targets.
        DbAccess::ExecuteSQL(QStringLiteral("create virtual table Docs using fts5(body)"));
        DbAccess::ExecuteSQL(QStringLiteral("insert into Docs values ('歌 曲')"));
        const QStringList shown = run(QStringLiteral("insert into Probe values (1)-|sql|-"
                                                     "update Docs_data set block = x'ffffffff'"));
        QCOMPARE(shown.size(), 1);
        // The message comes from SQLite itself, and the insert in the first part is undone with
        // it.
        QVERIFY2(shown.first().contains(QStringLiteral("may not be modified")), qPrintable(shown.first()));
        QCOMPARE(rows("Probe"), 0);
        // The table itself can still be written through.
        QCOMPARE(run(QStringLiteral("insert into Docs values ('包 厢')")), QStringList{Success});
        QCOMPARE(rows("Docs"), 2);
    }

    // A runaway statement is stopped from the window; the run is undone and
    // the write lock freed for the other stations.
    void runawayRunStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }

    void runawayRunStops()
    {
        QFETCH(QString, how);
        m_form->show();
        auto *stop = m_form->findChild<QPushButton *>(QStringLiteral("cmdStop"));
        QVERIFY(stop);
        bool heldLock = true;
        bool stopShown = false;
        // The timer fires while run() is still blocked in the runaway query, so the window must
        // process events during a run; tying it to the form drops it if the form is gone.
        QTimer::singleShot(400, m_form.get(), [&] {
            heldLock = !othersCanWrite();
            stopShown = stop->isVisible() && stop->isEnabled();
            if (how == "button")
                QTest::mouseClick(stop, Qt::LeftButton);
            else if (how == "esc")
                QTest::keyClick(m_form.get(), Qt::Key_Escape);
            else
                m_form->close();
        });
        QElapsedTimer clock;
        clock.start();
        // The stop message is the only box, whichever of the three ways stopped the run.
        QCOMPARE(run(Runaway), QStringList{QStringLiteral("执行已停止，本次执行的所有语句都已撤销。")});
        // Well under any timeout, so the run ended through the stop, not by running out.
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(heldLock);
        QVERIFY(stopShown);
        // The stop button is shown only during a run; closing the window while running stops the
        // run without closing the window.
        QVERIFY(!stop->isVisible());
        QVERIFY(m_form->isVisible());
        QCOMPARE(rows("Probe"), 0);
        // The lock is free again once the run is undone.
        QVERIFY(othersCanWrite());
        // The window goes on as before.
        QCOMPARE(run(QStringLiteral("insert into Probe values (2)")), QStringList{Success});
        QCOMPARE(rows("Probe"), 1);
    }

    // The program remembers each query's declared column types; a table the
    // console made anew must not be read with the old table's.
    void schemaChangeForgetsColumnTypes()
    {
        DbAccess::ExecuteSQL(QStringLiteral("create table Kinds (v currency)"));
        DbAccess::ExecuteSQL(QStringLiteral("insert into Kinds values (null)"));
        const QString read = QStringLiteral("select v from Kinds");
        // A null in a currency column reads as "0" through the program's type handling.
        QCOMPARE(queryValue(read), QStringLiteral("0"));
        QCOMPARE(run(QStringLiteral("drop table Kinds-|sql|-create table Kinds (v text)-|sql|-"
                                    "insert into Kinds values (null)")),
                 QStringList{Success});
        // The same query text now reads a null as an empty string, so the types remembered for it
        // were dropped after the console's schema change.
        QCOMPARE(queryValue(read), QString());
    }

    void statementsCutWhereSqliteDoes()
    {
        using DbConsole::statements;
        // Each statement keeps its ';' and its leading space, and a ';' inside a literal does not
        // cut.
        QCOMPARE(statements(QStringLiteral("select 1; select ';'")), (QStringList{"select 1;", " select ';'"}));
        // The empty statement between the two ';' and the trailing comment yield nothing.
        QCOMPARE(statements(QStringLiteral("select 1;; -- done")), QStringList{"select 1;"});
        QCOMPARE(statements(QStringLiteral(" /* only */ \n")), QStringList{});
        // Only the lower-case separator cuts, and the parts are not trimmed.
        QCOMPARE(DbConsole::splitParts(QStringLiteral("a\n-|sql|- b-|SQL|-c")), (QStringList{"a\n", " b-|SQL|-c"}));
    }

    void onlyUnderItsRight()
    {
        TestSupport::fillVenue();
        ModalDriver driver;
        // The dialog is rejected as soon as it is shown, so ShowMe() returns and the test goes on.
        driver.on(QStringLiteral("frmUpdate"), [](QDialog *d) { d->reject(); });
        {
            MessageRecorder rec;
            TestSupport::signIn(QStringLiteral("trainee"));
            frmUpdate::ShowMe();
            // Without the right, a box refuses and the window is never shown.
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("您没有操作此项业务的权限！")});
            QVERIFY(driver.shown.isEmpty());
        }
        // A new recorder after the block, so the trainee's box is not counted here.
        MessageRecorder rec;
        TestSupport::signIn(QStringLiteral("admin"));
        frmUpdate::ShowMe();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(driver.shown, QStringList{QStringLiteral("frmUpdate")});
    }
};

QEL_TEST_MAIN(TestDbConsole)
#include "tst_dbconsole.moc"
