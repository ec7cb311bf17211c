#include "AppState.h"
#include "DbAccess.h"
#include "DbBackup.h"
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

using namespace ZRmdDbAccess;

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
    void restoreTakesTheSourcesWal();
    void restoreRefusesForeignObjects_data();
    void restoreRefusesForeignObjects();
    void restoreOtherPageSize_data();
    void restoreOtherPageSize();
    void restoreDamagedSourceInShort_data();
    void restoreDamagedSourceInShort();
    void autoBackupsKeepTheNewest30();
    void copiesTellTheirProgress();
    void stoppedCopiesLeaveAllAsItWas();
    void partialCopiesOfEndedProgramsGo_data();
    void partialCopiesOfEndedProgramsGo();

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
    QVERIFY(ZRmdDBBackup::BackupDB());
    const QString file = ZRmdDBBackup::AutoBackupFileName();
    QVERIFY(QFile::exists(file));
    QCOMPARE(valueIn(file, "probe"), QString("one"));
    // A second backup within the minute replaces the first.
    setValue("probe", "two");
    QVERIFY(ZRmdDBBackup::BackupDB());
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
    const QString live = DbConnection().databaseName();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(live);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("UPDATE pSetup SET setupvalue='uncommitted' WHERE setupname='probe'"));
        const QString target = dir.file("copy.db");
        QVERIFY(ZRmdDBBackup::BackupDB(target));
        QVERIFY(q.exec("ROLLBACK"));
        QCOMPARE(valueIn(target, "probe"), QString("committed"));
        QVERIFY(ZRmdDBBackup::CheckProgramDatabase(target).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files), QStringList());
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
        Transaction trans;
        setValue("probe", "uncommitted");
        QVERIFY(ZRmdDBBackup::BackupDB(target));
        QVERIFY(InTransaction());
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
    const QString live = DbConnection().databaseName();
    if (target == "<live>")
        target = live;
    else if (!target.startsWith('/'))
        target = dir.file(target);
    const Result backup = ZRmdDBBackup::BackupDB(target);
    QVERIFY(!backup);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(backup.reason().startsWith(QStringLiteral("数据备份时出错！\n错误描述：")));
    // A folder the user chose is not made; nothing is left behind.
    QVERIFY(!QFileInfo::exists(dir.file("no-such-folder")));
    QVERIFY(!QFile::exists(target + ".part"));
    // The program keeps working on its connection.
    setValue("probe", "still works");
    QCOMPARE(value("probe"), QString("still works"));
    QCOMPARE(DbConnection().databaseName(), live);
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
        QVERIFY(ZRmdDBBackup::BackupDB(source));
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
    const QString live = DbConnection().databaseName();
    const Result restore = ZRmdDBBackup::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty()); // the window shows the text
    QVERIFY(restore.reason().startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")));
    QCOMPARE(DbConnection().databaseName(), live);
    QCOMPARE(value("probe"), QString("live"));
}

void tst_Backup::restoreBringsDataBack()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(ZRmdDBBackup::BackupDB(copy));
    setValue("probe", "changed later");
    QVERIFY(ZRmdDBBackup::RestoreDB(copy));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(value("probe"), QString("saved"));
    // What was replaced is kept.
    const QStringList kept = QDir(dir.file("DBBackup")).entryList({"restore-*.db"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(valueIn(dir.file("DBBackup/" + kept.first()), "probe"), QString("changed later"));
}

// A source whose latest rows are still in its WAL file (as a copy taken
// beside a running program would be) restores with those rows.
void tst_Backup::restoreTakesTheSourcesWal()
{
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString copy = dir.file("walcopy.db");
    QVERIFY(ZRmdDBBackup::BackupDB(copy));
    const QString connection = ConnectionName();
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

        setValue("probe", "live");
        QVERIFY(ZRmdDBBackup::RestoreDB(copy));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(value("probe"), QString("in the wal"));
        // The same connection, open on the restored file.
        QCOMPARE(ConnectionName(), connection);
    }
    QSqlDatabase::removeDatabase("walsource");
}

// A sound copy of our database with one object a new database does not have
// (a trigger could delete rows at the next sign-in) is refused, naming it.
void tst_Backup::restoreRefusesForeignObjects_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QTest::newRow("trigger") << QStringList{"CREATE TRIGGER trg_Wipe AFTER INSERT ON s_log BEGIN DELETE FROM "
                                            "Operator; END"}
                             << QStringLiteral("触发器 trg_Wipe");
    QTest::newRow("view") << QStringList{"CREATE VIEW vOps AS SELECT * FROM Operator"} << QStringLiteral("视图 vOps");
    QTest::newRow("index") << QStringList{"CREATE INDEX idx_Mine ON Operator (LoginName)"}
                           << QStringLiteral("索引 idx_Mine");
    QTest::newRow("table") << QStringList{"CREATE TABLE notes (t TEXT)"} << QStringLiteral("表 notes");
    QTest::newRow("our index, other columns")
        << QStringList{"DROP INDEX idx_Expense_State", "CREATE INDEX idx_Expense_State ON Expense (theid)"}
        << QStringLiteral("索引 idx_Expense_State");
}

void tst_Backup::restoreRefusesForeignObjects()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    TestSupport::ProgramDir dir;
    TestSupport::MessageRecorder boxes;
    const QString source = dir.file("planted.db");
    QVERIFY(ZRmdDBBackup::BackupDB(source));
    QVERIFY(runOn(source, statements));
    setValue("probe", "live");
    const Result restore = ZRmdDBBackup::RestoreDB(source);
    QVERIFY(!restore);
    QVERIFY(boxes.shown.isEmpty());
    const QString text = restore.reason();
    QVERIFY2(text.startsWith(QStringLiteral("数据恢复时出错！\n错误描述：")), qPrintable(text));
    QVERIFY2(text.contains(named), qPrintable(text));
    QCOMPARE(value("probe"), QString("live"));
    QCOMPARE(QueryValue("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), QString("0"));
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
    QVERIFY(ZRmdDBBackup::BackupDB(source));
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

    QVERIFY(ZRmdDBBackup::RestoreDB(source));
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    QCOMPARE(value("probe"), QString("saved"));
    QCOMPARE(QueryValue("PRAGMA page_size"), livePage);
    QCOMPARE(QueryValue("PRAGMA integrity_check"), QString("ok"));
    setValue("probe", "written after");
    QCOMPARE(value("probe"), QString("written after"));
    // Nothing of the rebuilt copy is left.
    QCOMPARE(QDir(dir.file("DBBackup")).entryList({"*.part-*"}, QDir::Files), QStringList());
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
        ExecuteSQL("INSERT INTO Expense (ExpenseID, theid, State, OpenTime) VALUES (?, ?, ?, ?)",
                   {QStringLiteral("E%1").arg(i), QString(200, QLatin1Char('x')), i % 7,
                    QStringLiteral("2024-01-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
    setValue("probe", "live");
    const QString source = dir.file("damaged.db");
    QVERIFY(ZRmdDBBackup::BackupDB(source));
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
    const Result restore = ZRmdDBBackup::RestoreDB(source);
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
    ZRmdDBBackup::Progress callback()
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
    QVERIFY(ZRmdDBBackup::BackupDB(copy, backup.callback()));
    QVERIFY2(backup.problem().isEmpty(), qPrintable(backup.problem()));
    QVERIFY(backup.steps.last().second >= 500);

    setValue("probe", "changed");
    ProgressLog restore;
    QVERIFY(ZRmdDBBackup::RestoreDB(copy, restore.callback()));
    QVERIFY2(restore.problem().isEmpty(), qPrintable(restore.problem()));
    QCOMPARE(value("probe"), QString("saved"));
}

void tst_Backup::stoppedCopiesLeaveAllAsItWas()
{
    TestSupport::ProgramDir dir;
    fillPages();
    setValue("probe", "saved");
    const QString copy = dir.file("saved.db");
    QVERIFY(ZRmdDBBackup::BackupDB(copy));
    setValue("probe", "live");
    int calls = 0;
    const auto stopAt = [&calls](int n) {
        calls = 0;
        return [&calls, n](int, int) { return ++calls < n; };
    };

    const QString other = dir.file("other.db");
    const Result backup = ZRmdDBBackup::BackupDB(other, stopAt(2));
    QVERIFY(!backup);
    QVERIFY(!QFile::exists(other));
    QVERIFY(QDir(dir.path()).entryList({"other.db*"}).isEmpty());

    // Stopped while keeping the old content, then while copying the new one in.
    for (const int n : {2, 15}) {
        const Result restore = ZRmdDBBackup::RestoreDB(copy, stopAt(n));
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
        QVERIFY(ZRmdDBBackup::BackupDB(backups.filePath(name)));
        automatic << name;
    }
    // Those were made by hand; the last 34 of them the exit backups listed as theirs.
    QFile list(backups.filePath("autobackup.lst"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(automatic.mid(6).join('\n').toUtf8() + '\n');
    list.close();
    QVERIFY(ZRmdDBBackup::BackupDB(backups.filePath("hand.db")));

    QVERIFY(ZRmdDBBackup::BackupDB()); // at exit
    const QString newest = QFileInfo(ZRmdDBBackup::AutoBackupFileName()).fileName();
    const QStringList left = backups.entryList({"*.db"}, QDir::Files, QDir::Name);
    QStringList expected = automatic.mid(0, 6) + automatic.mid(11) + QStringList{newest, "hand.db"};
    expected.sort();
    QCOMPARE(left, expected);
    QVERIFY(boxes.shown.isEmpty());
}

QEL_TEST_MAIN(tst_Backup)
#include "tst_backup.moc"

// Partial copies that killed backups left in DBBackup go at the next backup
// or start: a writer that has ended, also one not yet reaped, or whose
// process id another program (or this one) got since. A running copy's file, the finished
// backups and anything else stay.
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
        const QString base = QStringLiteral("202401010000.db.part-") + pid;
        const QDateTime written = pid == QString::number(zombie) ? QDateTime()
                                                                 : QDateTime::currentDateTime().addSecs(-3600);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            make(base + QLatin1String(suffix), written);
            gone << base + QLatin1String(suffix);
        }
    }
    make(QStringLiteral("restore-source.db.part-%1").arg(zombie));
    gone << QStringLiteral("restore-source.db.part-%1").arg(zombie);
    const QStringList kept{"202401010000.db",
                           "restore-20240101000000.db",
                           "mine.db",
                           "202401020000.db.part-" + runningPid,
                           "202401020000.db.part-" + runningPid + "-journal",
                           "202401030000.db.part-" + ownPid,
                           "notes.part-abc"};
    for (const QString &name : kept)
        make(name);
    QVERIFY(QFile::copy(DbConnection().databaseName(), folder.filePath("finished.db")));

    if (when == "backup")
        QVERIFY(ZRmdDBBackup::BackupDB(folder.filePath("202401010000.db")));
    else
        QVERIFY(OpenDB());
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    const QStringList left = folder.entryList(QDir::Files);
    for (const QString &name : gone)
        QVERIFY2(!left.contains(name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(left.contains(name), qPrintable(name));
    QVERIFY(ZRmdDBBackup::CheckProgramDatabase(folder.filePath("finished.db")).isEmpty());
    if (when == "backup")
        QVERIFY(ZRmdDBBackup::CheckProgramDatabase(folder.filePath("202401010000.db")).isEmpty());
}
