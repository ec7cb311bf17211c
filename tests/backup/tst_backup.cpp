#include "AppState.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "DbConnection.h"
#include "RecordSet.h"
#include "Result.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace DbAccess;

class tst_Backup : public QObject
{
    Q_OBJECT
private slots:
    void autoBackupCreatesFolder();
    void backupWhileAnotherProgramWrites();
    void backupInsideOwnTransaction();
    void backupRefused_data();
    void backupRefused();
    void restoreRefusesNonDatabase_data();
    void restoreRefusesNonDatabase();
    void restoreBringsDataBack();
    void restoreTakesTheSourcesWal_data();
    void restoreTakesTheSourcesWal();
    void restoreLeavesOutWhatIsNotOurs_data();
    void restoreLeavesOutWhatIsNotOurs();
    void restoreRefusesRowsOrTablesItCannotTake_data();
    void restoreRefusesRowsOrTablesItCannotTake();
    void restoreOtherPageSize_data();
    void restoreOtherPageSize();
    void restoreDamagedSourceInShort_data();
    void restoreDamagedSourceInShort();
    void autoBackupsKeepTheNewest30();
    void copiesTellTheirProgress();
    void stoppedCopiesLeaveAllAsItWas();
    void partialCopiesOfEndedProgramsGo_data();
    void partialCopiesOfEndedProgramsGo();
    void otherProgramsPartialFilesStay_data();
    void otherProgramsPartialFilesStay();

private:
    static void setValue(const QString &name, const QString &value)
    {
        ExecuteSQL("DELETE FROM pSetup WHERE setupname=?", {name});
        ExecuteSQL("INSERT INTO pSetup (setupname, setupvalue) VALUES (?, ?)", {name, value});
    }
    static QString value(const QString &name)
    {
        return QueryValue("SELECT setupvalue FROM pSetup WHERE setupname=?", {name});
    }
    // Runs statements on a file through a connection of its own.
    static bool runOn(const QString &file, const QStringList &statements)
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "source");
            db.setDatabaseName(file);
            ok = db.open();
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                if (ok && !q.exec(sql)) {
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                    ok = false;
                }
            }
        }
        QSqlDatabase::removeDatabase("source");
        return ok;
    }
    static QString valueIn(const QString &file, const QString &name)
    {
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.prepare("SELECT setupvalue FROM pSetup WHERE setupname=?");
            q.addBindValue(name);
            if (q.exec() && q.next())
                out = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("peek");
        return out;
    }
};

void tst_Backup::autoBackupCreatesFolder()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    QDir(dir.file("DBBackup")).removeRecursively();
    setValue("probe", "one");
    QVERIFY(DbBackup::BackupDB());
    const QString file = DbBackup::AutoBackupFileName();
    QVERIFY(QFile::exists(file));
    QCOMPARE(valueIn(file, "probe"), QString("one"));
    // A second backup within the minute replaces the first.
    setValue("probe", "two");
    QVERIFY(DbBackup::BackupDB());
    QCOMPARE(valueIn(file, "probe"), QString("two"));
    QVERIFY(boxes.shown.isEmpty());
    // The connection stays usable.
    QCOMPARE(value("probe"), QString("two"));
}

void tst_Backup::backupWhileAnotherProgramWrites()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "committed");
    const QString live = DbConnection::DbConnection().databaseName();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(live);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("UPDATE pSetup SET setupvalue='uncommitted' WHERE setupname='probe'"));
        const QString target = dir.file("copy.db");
        QVERIFY(DbBackup::BackupDB(target));
        QVERIFY(q.exec("ROLLBACK"));
        QCOMPARE(valueIn(target, "probe"), QString("committed"));
        QVERIFY(DbBackup::CheckProgramDatabase(target).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"*part*"}, QDir::Files), QStringList());
    }
    QSqlDatabase::removeDatabase("other");
    QVERIFY(boxes.shown.isEmpty());
}

// A backup taken while this program's own write is still open holds only
// what was committed; the open transaction goes on untouched.
void tst_Backup::backupInsideOwnTransaction()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "committed");
    const QString target = dir.file("copy.db");
    {
        DbConnection::Transaction trans;
        setValue("probe", "uncommitted");
        QVERIFY(DbBackup::BackupDB(target));
        QVERIFY(DbConnection::InTransaction());
        QCOMPARE(value("probe"), QString("uncommitted"));
        trans.commit();
    }
    QCOMPARE(valueIn(target, "probe"), QString("committed"));
    QCOMPARE(value("probe"), QString("uncommitted"));
    QVERIFY(boxes.shown.isEmpty());
}

void tst_Backup::backupRefused_data()
{
    QTest::addColumn<QString>("target"); // under the program folder; "<live>" the database itself
    QTest::newRow("unwritable place") << "/proc/no-such-place/copy.db";
    QTest::newRow("folder that does not exist") << "no-such-folder/copy.db";
    QTest::newRow("a folder") << "Data";
    QTest::newRow("the live database") << "<live>";
}

void tst_Backup::backupRefused()
{
    QFETCH(QString, target);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "before");
    const QString live = DbConnection::DbConnection().databaseName();
    if (target == "<live>")
        target = live;
    else if (!target.startsWith('/'))
        target = dir.file(target);
    const Result backup = DbBackup::BackupDB(target);
    QVERIFY(!backup);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(backup.reason().startsWith(QStringLiteral("数据备份时出错！\n错误描述：")));
    // A folder the user chose is not made; nothing is left behind.
    QVERIFY(!QFileInfo::exists(dir.file("no-such-folder")));
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList({"*part*"}, QDir::Files), QStringList());
    // The program keeps working on its connection.
    setValue("probe", "still works");
    QCOMPARE(value("probe"), QString("still works"));
    QCOMPARE(DbConnection::DbConnection().databaseName(), live);
}

void tst_Backup::restoreRefusesNonDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("foreignDatabase");
    QTest::newRow("text file") << QByteArray("not a database at all\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("sqlite of another program") << QByteArray() << true;
    QTest::newRow("our table names, not their columns") << QByteArray("columns") << true;
    QTest::newRow("our tables, no version row") << QByteArray("dbver") << true;
}

void tst_Backup::restoreRefusesNonDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, foreignDatabase);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "live");
    const QString source = dir.file("bad.db");
    if (foreignDatabase && content == "dbver") {
        QVERIFY(DbBackup::BackupDB(source));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(source);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("DELETE FROM pSetup WHERE setupname = 'dbver'"));
        }
        QSqlDatabase::removeDatabase("foreign");
    } else if (foreignDatabase) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(source);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE notes (t TEXT)");
            if (content == "columns") {
                // Every table of ours by name, each with a column of its own.
                const RecordSet tables = Query("SELECT name FROM sqlite_master WHERE type = 'table'");
                for (int i = 0; i < tables.recordCount(); ++i)
                    QVERIFY(QSqlQuery(db).exec(
                        QStringLiteral("CREATE TABLE \"%1\" (x TEXT)").arg(tables.valueAt(i, 0).toString())));
                QVERIFY(QSqlQuery(db).exec("INSERT INTO pSetup (x) VALUES ('dbver')"));
            }
        }
        QSqlDatabase::removeDatabase("foreign");
    } else {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString live = DbConnection::DbConnection().databaseName();
    const Result restore = DbBackup::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(restore.reason().startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")));
    QCOMPARE(DbConnection::DbConnection().databaseName(), live);
    QCOMPARE(value("probe"), QString("live"));
}

void tst_Backup::restoreBringsDataBack()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(DbBackup::BackupDB(copy));
    setValue("probe", "changed later");
    QVERIFY(DbBackup::RestoreDB(copy));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(value("probe"), QString("saved"));
    // What was replaced is kept.
    const QStringList kept = QDir(dir.file("DBBackup")).entryList({"restore-*.db"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(valueIn(dir.file("DBBackup/" + kept.first()), "probe"), QString("changed later"));
}

// A source whose latest rows are still in its WAL file (as a copy taken
// beside a running program would be, or the file and its -wal carried away
// together) restores with those rows, and neither file is changed.
void tst_Backup::restoreTakesTheSourcesWal_data()
{
    QTest::addColumn<bool>("carriedAway");
    QTest::newRow("its writer still open") << false;
    QTest::newRow("file and -wal copied elsewhere") << true;
}

void tst_Backup::restoreTakesTheSourcesWal()
{
    QFETCH(bool, carriedAway);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString copy = dir.file("walcopy.db");
    QVERIFY(DbBackup::BackupDB(copy));
    const QString connection = DbConnection::ConnectionName();
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    {
        QSqlDatabase src = QSqlDatabase::addDatabase("QSQLITE", "walsource");
        src.setDatabaseName(copy);
        QVERIFY(src.open());
        QSqlQuery q(src);
        QVERIFY(q.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(q.exec("PRAGMA wal_autocheckpoint=0"));
        QVERIFY(q.exec("INSERT INTO pSetup (setupname, setupvalue) VALUES ('probe', 'in the wal')"));
        q.finish();
        QVERIFY(QFileInfo(copy + "-wal").size() > 0);
        QString source = copy;
        if (carriedAway) {
            QVERIFY(QDir().mkpath(dir.file("usb")));
            source = dir.file("usb/walcopy.db");
            QVERIFY(QFile::copy(copy, source));
            QVERIFY(QFile::copy(copy + "-wal", source + "-wal"));
        }
        const QByteArray file = bytes(source);
        const QByteArray wal = bytes(source + "-wal");

        setValue("probe", "live");
        QVERIFY(DbBackup::RestoreDB(source));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(value("probe"), QString("in the wal"));
        // The same connection, open on the restored file.
        QCOMPARE(DbConnection::ConnectionName(), connection);
        QVERIFY(bytes(source) == file);
        QVERIFY(bytes(source + "-wal") == wal);
    }
    QSqlDatabase::removeDatabase("walsource");
}

// A copy of our database changed by hand (through the database console or
// another tool) restores its rows into the program's own tables; whatever
// the program does not have stays out, and the user is told what in one
// sentence. The source file is read, never written.
void tst_Backup::restoreLeavesOutWhatIsNotOurs_data()
{
    QTest::addColumn<QStringList>("statements"); // "<rebuild ExpenseDetail unique>": see the test
    QTest::addColumn<QString>("named");
    QTest::newRow("lines rebuilt unique per bill, replacing")
        << QStringList{"<rebuild ExpenseDetail unique>"} << QStringLiteral("表 ExpenseDetail");
    QTest::newRow("unique index named as SQLite's own")
        << QStringList{"CREATE UNIQUE INDEX idx_fake ON ExpenseDetail (ExpenseID)", "PRAGMA writable_schema=ON",
                       "UPDATE sqlite_master SET name = 'sqlite_autoindex_ExpenseDetail_9', "
                       "sql = replace(sql, 'idx_fake', 'sqlite_autoindex_ExpenseDetail_9') WHERE name = 'idx_fake'"}
        << QStringLiteral("索引 sqlite_autoindex_ExpenseDetail_9");
    QTest::newRow("index made in the console") << QStringList{"CREATE INDEX idx_member_mobile ON Member(movephone)"}
                                               << QStringLiteral("索引 idx_member_mobile");
    QTest::newRow("trigger") << QStringList{"CREATE TRIGGER trg_Wipe AFTER INSERT ON s_log BEGIN DELETE FROM "
                                            "Operator; END"}
                             << QStringLiteral("触发器 trg_Wipe");
    QTest::newRow("view") << QStringList{"CREATE VIEW vOps AS SELECT * FROM Operator"} << QStringLiteral("视图 vOps");
    QTest::newRow("table") << QStringList{"CREATE TABLE notes (t TEXT)", "INSERT INTO notes VALUES ('x')"}
                           << QStringLiteral("表 notes");
    QTest::newRow("our index, other columns")
        << QStringList{"DROP INDEX idx_Expense_State", "CREATE INDEX idx_Expense_State ON Expense (theid)"}
        << QStringLiteral("索引 idx_Expense_State");
    QTest::newRow("a column of its own") << QStringList{"ALTER TABLE Member ADD COLUMN nickname TEXT"}
                                         << QStringLiteral("表 Member");
}

void tst_Backup::restoreLeavesOutWhatIsNotOurs()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const auto schemaRows = [] {
        QStringList rows;
        const RecordSet rs = Query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        for (int i = 0; i < rs.recordCount(); ++i)
            rows << QStringList{rs.valueAt(i, 0).toString(), rs.valueAt(i, 1).toString(), rs.valueAt(i, 2).toString(),
                                rs.valueAt(i, 3).toString()}
                        .join('|');
        return rows;
    };
    const QStringList ourSchema = schemaRows();
    setValue("probe", "saved");
    TestSupport::newBillLine("E-saved", QString(), "D-saved").goods(2, 0).make();
    const QString source = dir.file("changed.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (statements == QStringList{"<rebuild ExpenseDetail unique>"}) {
        QString sql = QueryValue("SELECT sql FROM sqlite_master WHERE name = 'ExpenseDetail'");
        sql.insert(sql.lastIndexOf(')'), QStringLiteral(", UNIQUE (ExpenseID) ON CONFLICT REPLACE"));
        statements = QStringList{"ALTER TABLE ExpenseDetail RENAME TO ExpenseDetail_old", sql,
                                 "INSERT INTO ExpenseDetail SELECT * FROM ExpenseDetail_old",
                                 "DROP TABLE ExpenseDetail_old"};
    }
    QVERIFY(runOn(source, statements));
    // Read-only, and its bytes the same afterwards.
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray before = sourceFile.readAll();
    sourceFile.close();
    QVERIFY(sourceFile.setPermissions(QFileDevice::ReadOwner));
    setValue("probe", "changed later");

    QString leftOut;
    const Result restore = DbBackup::RestoreDB(source, &leftOut);
    QVERIFY2(restore, qPrintable(restore.reason()));
    QVERIFY(boxes.shown.isEmpty());
    // One sentence naming what stayed out.
    QVERIFY2(leftOut.contains(named), qPrintable(leftOut));
    QVERIFY2(!leftOut.contains('\n') && leftOut.endsWith(QStringLiteral("。"))
                 && leftOut.count(QStringLiteral("。")) == 1,
             qPrintable(leftOut));
    // The rows came back, into the program's own tables and nothing else.
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(QueryValue("SELECT num FROM ExpenseDetail WHERE DetailID = 'D-saved'"), QString("2"));
    QCOMPARE(schemaRows(), ourSchema);
    QCOMPARE(QueryValue("PRAGMA integrity_check"), QString("ok"));
    // Two lines on one bill both stay.
    TestSupport::newBillLine("E-two", QString(), "D-1").make();
    TestSupport::newBillLine("E-two", QString(), "D-2").make();
    QCOMPARE(QueryValue("SELECT count(*) FROM ExpenseDetail WHERE ExpenseID = 'E-two'"), QString("2"));
    // A trigger of the source would have fired here.
    ExecuteSQL("INSERT INTO s_log (logid) VALUES ('after restore')");
    QVERIFY(QueryValue("SELECT count(*) FROM Operator").toInt() > 0);

    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    QVERIFY(sourceFile.readAll() == before);
}

// A source the program cannot take whole is refused, naming the table, and
// the database stays as it was.
void tst_Backup::restoreRefusesRowsOrTablesItCannotTake_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QTest::newRow("a table missing") << QStringList{"DROP TABLE Member"} << QStringLiteral("Member");
    QTest::newRow("a column missing") << QStringList{"ALTER TABLE Member DROP COLUMN Sex"} << QStringLiteral("Member");
    QTest::newRow("our table is a view there") << QStringList{"ALTER TABLE WareType RENAME TO WareType_rows",
                                                              "CREATE VIEW WareType AS SELECT * FROM "
                                                              "WareType_rows"}
                                               << QStringLiteral("WareType");
    QTest::newRow("keys twice, without the key")
        << QStringList{"CREATE TABLE Operator_copy AS SELECT * FROM Operator", "DROP TABLE Operator",
                       "ALTER TABLE Operator_copy RENAME TO Operator", "INSERT INTO Operator SELECT * FROM Operator"}
        << QStringLiteral("Operator");
    QTest::newRow("keys equal but for letter case")
        << QStringList{"CREATE TABLE Member_copy AS SELECT * FROM Member", "DROP TABLE Member",
                       "ALTER TABLE Member_copy RENAME TO Member",
                       "INSERT INTO Member (MemberCode, MemberName) VALUES ('m-1', 'one'), ('M-1', 'two')"}
        << QStringLiteral("Member");
    QTest::newRow("an empty value the program needs")
        << QStringList{"CREATE TABLE Puissance_copy AS SELECT * FROM Puissance", "DROP TABLE Puissance",
                       "ALTER TABLE Puissance_copy RENAME TO Puissance",
                       "INSERT INTO Puissance (OperatorID, SysPuissanceID) VALUES (NULL, 'S02')"}
        << QStringLiteral("Puissance");
}

void tst_Backup::restoreRefusesRowsOrTablesItCannotTake()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("cannot.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, statements));
    setValue("probe", "live");
    const Result restore = DbBackup::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.reason();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")), qPrintable(text));
    QVERIFY2(text.contains(named), qPrintable(text));
    QCOMPARE(value("probe"), QString("live"));
    // Nothing of the attempt is left beside the backups.
    QCOMPARE(QDir(dir.file("DBBackup")).entryList(QDir::Files), QStringList());
}

// A sound copy saved with another page size restores with its data; the
// live file keeps its own page size and stays sound.
void tst_Backup::restoreOtherPageSize_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("1024") << 1024;
    QTest::newRow("8192") << 8192;
    QTest::newRow("65536") << 65536;
}

void tst_Backup::restoreOtherPageSize()
{
    QFETCH(int, pageSize);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString livePage = QueryValue("PRAGMA page_size");
    QVERIFY(livePage.toInt() != pageSize);
    setValue("probe", "saved");
    const QString source = dir.file("other-pages.db");
    QVERIFY(DbBackup::BackupDB(source));
    QVERIFY(runOn(source, {QStringLiteral("PRAGMA page_size=%1").arg(pageSize), "VACUUM"}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pages");
        db.setDatabaseName(source);
        QVERIFY(db.open());
        QSqlQuery q("PRAGMA page_size", db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), pageSize);
    }
    QSqlDatabase::removeDatabase("pages");
    setValue("probe", "changed later");

    QVERIFY(DbBackup::RestoreDB(source));
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(QueryValue("PRAGMA page_size"), livePage);
    QCOMPARE(QueryValue("PRAGMA integrity_check"), QString("ok"));
    setValue("probe", "written after");
    QCOMPARE(value("probe"), QString("written after"));
    // Nothing of the rebuilt copy is left.
    QCOMPARE(QDir(dir.file("DBBackup")).entryList({"*part-*"}, QDir::Files), QStringList());
}

// A damaged source: one Chinese sentence and a few of SQLite's lines, never
// a box taller than the screen.
void tst_Backup::restoreDamagedSourceInShort_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("pages smeared") << "pages";
    QTest::newRow("an index out of step with its rows (a hundred lines)") << "index";
}

void tst_Backup::restoreDamagedSourceInShort()
{
    QFETCH(QString, damage);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    // Enough rows for many pages.
    for (int i = 0; i < 400; ++i)
        TestSupport::newBill(QStringLiteral("E%1").arg(i))
            .room(QString(200, QLatin1Char('x')))
            .state(i % 7)
            .openedAt(QDateTime(QDate(2024, 1, 1), QTime(10, i % 60)))
            .make();
    setValue("probe", "live");
    const QString source = dir.file("damaged.db");
    QVERIFY(DbBackup::BackupDB(source));
    if (damage == "pages") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        QVERIFY(f.size() > 20 * page);
        for (qint64 at = 8 * page; at + page <= f.size(); at += 3 * page) {
            f.seek(at + 20);
            f.write(QByteArray(200, '\x5a'));
        }
    } else {
        // The index claims another column than the one its entries hold.
        QVERIFY(runOn(source,
                      {"PRAGMA writable_schema=ON",
                       "UPDATE sqlite_master SET sql = replace(sql, '(State)', '(OpenTime)') "
                       "WHERE name = 'idx_Expense_State'"}));
    }
    const Result restore = DbBackup::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.reason();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：文件已损坏，数据库完整性检查没有通过。")),
             qPrintable(text));
    const QStringList lines = text.split('\n');
    QVERIFY2(lines.size() >= 3 && lines.size() <= 6, qPrintable(text));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 101, qPrintable(line));
    QCOMPARE(value("probe"), QString("live"));
}

// Automatic backups at exit keep the newest 30; copies made by hand, in the
// same folder or named like an automatic one, are never removed.
namespace {
// What a copy told its progress: (done, total) in order.
struct ProgressLog
{
    QList<QPair<int, int>> steps;
    DbBackup::Progress callback()
    {
        return [this](int done, int total) {
            steps << qMakePair(done, total);
            return true;
        };
    }
    // Done never goes back, the total stays, and the end is the whole.
    QString problem() const
    {
        if (steps.size() < 3)
            return QStringLiteral("only %1 steps").arg(steps.size());
        for (int i = 1; i < steps.size(); ++i)
            if (steps[i].first < steps[i - 1].first || steps[i].second != steps[0].second)
                return QStringLiteral("step %1 goes back").arg(i);
        if (steps.last().first != steps.last().second)
            return QStringLiteral("ends at %1 of %2").arg(steps.last().first).arg(steps.last().second);
        return QString();
    }
};
} // namespace

// Large enough for many steps: about 600 pages of 4 KB.
static void fillPages()
{
    for (int i = 0; i < 40; ++i)
        ExecuteSQL("INSERT INTO pSetup (setupname, setupvalue) VALUES (?, ?)",
                   {QStringLiteral("bulk%1").arg(i), QString(60000, QLatin1Char('a' + i % 26))});
}

void tst_Backup::copiesTellTheirProgress()
{
    TestSupport::ProgramDir dir;
    fillPages();
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    ProgressLog backup;
    QVERIFY(DbBackup::BackupDB(copy, backup.callback()));
    QVERIFY2(backup.problem().isEmpty(), qPrintable(backup.problem()));
    QVERIFY(backup.steps.last().second >= 500);

    setValue("probe", "changed");
    ProgressLog restore;
    QVERIFY(DbBackup::RestoreDB(copy, nullptr, restore.callback()));
    QVERIFY2(restore.problem().isEmpty(), qPrintable(restore.problem()));
    QCOMPARE(value("probe"), QString("saved"));
}

void tst_Backup::stoppedCopiesLeaveAllAsItWas()
{
    TestSupport::ProgramDir dir;
    fillPages();
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(DbBackup::BackupDB(copy));
    setValue("probe", "live");
    int calls = 0;
    const auto stopAt = [&calls](int n) {
        calls = 0;
        return [&calls, n](int, int) { return ++calls < n; };
    };

    const QString other = dir.file("other.db");
    const Result backup = DbBackup::BackupDB(other, stopAt(2));
    QVERIFY(!backup);
    QVERIFY(!QFile::exists(other));
    QVERIFY(QDir(dir.path()).entryList({"other.db*"}).isEmpty());

    // Stopped while keeping the old content, then while copying the new one in.
    for (const int n : {2, 15}) {
        const Result restore = DbBackup::RestoreDB(copy, nullptr, stopAt(n));
        QVERIFY(!restore);
        QVERIFY(restore.reason().startsWith(QStringLiteral("数据恢复时出错！")));
        QCOMPARE(value("probe"), QString("live"));
    }
}

void tst_Backup::autoBackupsKeepTheNewest30()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir backups(dir.file("DBBackup"));
    QStringList automatic;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("2024%1.db").arg(101000 + i * 100, 8, 10, QLatin1Char('0'));
        QVERIFY(DbBackup::BackupDB(backups.filePath(name)));
        automatic << name;
    }
    // Those were made by hand; the last 34 of them the exit backups listed as theirs.
    QFile list(backups.filePath("autobackup.lst"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(automatic.mid(6).join('\n').toUtf8() + '\n');
    list.close();
    QVERIFY(DbBackup::BackupDB(backups.filePath("hand.db")));

    QVERIFY(DbBackup::BackupDB()); // at exit
    const QString newest = QFileInfo(DbBackup::AutoBackupFileName()).fileName();
    const QStringList left = backups.entryList({"*.db"}, QDir::Files, QDir::Name);
    QStringList expected = automatic.mid(0, 6) + automatic.mid(11) + QStringList{newest, "hand.db"};
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(boxes.shown.isEmpty());
}

QEL_TEST_MAIN(tst_Backup)
#include "tst_backup.moc"

// Partial copies that killed backups left go: at the next backup to the
// same name, and at start (in DBBackup): a writer that has ended, also one
// not yet reaped, or whose process id another program (or this one) got
// since. A running copy's file, the finished backups and anything else stay.
void tst_Backup::partialCopiesOfEndedProgramsGo_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("backup") << "backup";
    QTest::newRow("start") << "start";
}

void tst_Backup::partialCopiesOfEndedProgramsGo()
{
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir folder(dir.file("DBBackup"));
    QVERIFY(QDir().mkpath(folder.path()));
    auto make = [&](const QString &name, const QDateTime &written = QDateTime()) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("partial");
        f.flush();
        if (written.isValid())
            QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    };
    // A program that has ended and not been reaped yet.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    QVERIFY(zombie > 0);
    const auto reap = qScopeGuard([zombie] { ::waitpid(zombie, nullptr, 0); });
    QTest::qWait(200);
    // A running program; its id on a file from an hour before it started.
    QProcess running;
    running.start("sleep", {"30"});
    QVERIFY(running.waitForStarted());
    const auto stop = qScopeGuard([&running] {
        running.kill();
        running.waitForFinished();
    });
    const QString runningPid = QString::number(running.processId());

    QStringList gone;
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : {QString::number(zombie), runningPid, ownPid}) {
        const QString base = QStringLiteral("202401010000.db.qinghe-part-") + pid;
        const QDateTime written = pid == QString::number(zombie) ? QDateTime()
                                                                 : QDateTime::currentDateTime().addSecs(-3600);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            make(base + QLatin1String(suffix), written);
            gone << base + QLatin1String(suffix);
        }
    }
    // A killed restore's copy, and a killed backup to another name: not the
    // name the backup writes, so only a start takes them.
    const QStringList goneAtStart{QStringLiteral("restore-source.db.qinghe-part-%1").arg(zombie),
                                  QStringLiteral("202401050000.db.qinghe-part-%1").arg(zombie)};
    for (const QString &name : goneAtStart)
        make(name);
    if (when == "start")
        gone << goneAtStart;
    const QStringList kept{"202401010000.db",
                           "restore-20240101000000.db",
                           "mine.db",
                           "202401020000.db.qinghe-part-" + runningPid,
                           "202401020000.db.qinghe-part-" + runningPid + "-journal",
                           "202401030000.db.qinghe-part-" + ownPid,
                           "notes.qinghe-part-abc"};
    for (const QString &name : kept)
        make(name);
    QVERIFY(DbBackup::BackupDB(folder.filePath("finished.db")));

    if (when == "backup")
        QVERIFY(DbBackup::BackupDB(folder.filePath("202401010000.db")));
    else
        QVERIFY(DbConnection::OpenDB());
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    const QStringList left = folder.entryList(QDir::Files);
    for (const QString &name : gone)
        QVERIFY2(!left.contains(name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(left.contains(name), qPrintable(name));
    if (when == "backup") {
        for (const QString &name : goneAtStart)
            QVERIFY2(left.contains(name), qPrintable(name));
    }
    QVERIFY(DbBackup::CheckProgramDatabase(folder.filePath("finished.db")).isEmpty());
    if (when == "backup")
        QVERIFY(DbBackup::CheckProgramDatabase(folder.filePath("202401010000.db")).isEmpty());
}

// Files of other programs that look partial ("<name>.part-<number>"), also
// under the id of a program that has ended, and finished backups stay through
// a backup into their folder and through a start.
void tst_Backup::otherProgramsPartialFilesStay_data()
{
    QTest::addColumn<QString>("folder"); // under the program folder
    QTest::addColumn<QString>("when");
    QTest::newRow("backup into a folder of the user") << "Downloads"
                                                      << "backup";
    QTest::newRow("backup into DBBackup") << "DBBackup"
                                          << "backup";
    QTest::newRow("automatic backup") << "DBBackup"
                                      << "auto";
    QTest::newRow("start") << "DBBackup"
                           << "start";
}

void tst_Backup::otherProgramsPartialFilesStay()
{
    QFETCH(QString, folder);
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QDir place(dir.file(folder));
    QVERIFY(QDir().mkpath(place.path()));
    // An ended program's id, as a download cut off by a crash leaves it.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    QVERIFY(ended > 0);
    ::waitpid(ended, nullptr, 0);
    const QString endedPid = QString::number(ended);
    const QStringList others{
        "holiday.mp4.part-999999",         QStringLiteral("会议记录.docx.part-30003"), "holiday.mp4.part-" + endedPid,
        "copy.db.part-" + endedPid,        "copy.db.part-" + endedPid + "-journal",    "copy.db.creating-" + endedPid,
        "202401010000.db.part-" + endedPid};
    for (const QString &name : others) {
        QFile f(place.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    QVERIFY(DbBackup::BackupDB(place.filePath("202401010000.db")));
    QVERIFY(DbBackup::BackupDB(place.filePath("copy.db")));
    QStringList expected = others + QStringList{"202401010000.db", "copy.db"};

    if (when == "backup")
        QVERIFY(DbBackup::BackupDB(place.filePath("copy.db")));
    else if (when == "auto")
        QVERIFY(DbBackup::BackupDB());
    else
        QVERIFY(DbConnection::OpenDB());
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    if (when == "auto")
        expected << QFileInfo(DbBackup::AutoBackupFileName()).fileName() << "autobackup.lst";
    expected.sort();
    QStringList left = place.entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, expected);
    QVERIFY(DbBackup::CheckProgramDatabase(place.filePath("copy.db")).isEmpty());
}
