/*
 * Tests that the program's database survives a kill at any step and a second copy of the program
 * running on the same file. Each kill test first runs the child program once with the kill library
 * preloaded and counting only, then turns its totals into a list of kill points, and reruns the
 * child killed at each point from a folder reset to a snapshot. After each run it checks what a
 * start would find: a complete database, the expected probe value, intact backups and no leftover
 * files. Other tests drive child copies line by line over stdin and stdout ("ready", "go", "write
 * …", "done", "quit") and compare SQLite builds through DbLinkComponent. valueIn and rowsIn share
 * the connection name "peek", so they must not overlap.
 */
#include "AppState.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "DbRestore.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace DbAccess;

// The database file survives a second program and a kill at any step: after
// each, the program opens a complete database and no earlier backup is lost.
class TestDbSafety : public QObject
{
    Q_OBJECT

    struct Run
    {
        // True when the child ended by a signal, as the kill library's SIGKILL does; exitCode then
        // carries no meaning.
        bool killed = false;
        // Stays -1 when the child never ran or hung.
        int exitCode = -1;
        // The child's standard error, or the reason runChild gave up before or after starting it.
        QString errors;
    };

    // Runs the child program with args and the kill library preloaded, and blocks until it ends.
    // killKind names the variable QEL_KILL_META or QEL_KILL_WRITE, and at is its step number. An
    // empty killKind lets the library only count, and a non-empty countsFile asks for its totals
    // at a normal exit.
    static Run runChild(const QStringList &args, const QString &killKind = QString(), long at = 0,
                        const QString &countsFile = QString(),
                        const QString &killLibrary = QStringLiteral(QEL_KILLPOINT_LIB))
    {
        QProcess p;
        // Starting from the full system environment keeps the child's other variables; only the
        // preload and kill variables are set on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The loader splits LD_PRELOAD at blanks and colons, and a clone may
        // lie under "my projects": the library goes by a link of the test's
        // own whose name holds neither.
        QTemporaryDir preload;
        // preload lives until runChild returns, so the link stays in place for the child's whole
        // run.
        const QString preloaded = preload.filePath(QStringLiteral("killpoint.so"));
        // When the link cannot be made, or the temporary path itself holds a blank or colon, the
        // returned Run has killed false and exitCode -1, which every caller treats as a failed
        // run.
        if (!QFile::link(killLibrary, preloaded) || preloaded.contains(QLatin1Char(' '))
            || preloaded.contains(QLatin1Char(':'))) {
            Run r;
            r.errors = QStringLiteral("no link to the kill library without blanks: ") + preloaded;
            return r;
        }
        // Replaces any LD_PRELOAD the environment already had instead of adding to it.
        env.insert(QStringLiteral("LD_PRELOAD"), preloaded);
        // Without a kill kind no step number is set, and the library's limits stay at -1, which no
        // count reaches.
        if (!killKind.isEmpty())
            env.insert(killKind, QString::number(at));
        if (!countsFile.isEmpty())
            env.insert(QStringLiteral("QEL_KILL_COUNTS"), countsFile);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QEL_DBSAFETY_CHILD), args);
        Run r;
        // A child still running after 60 s is killed here; the Run comes back with killed false,
        // so a hang never passes as an intended kill.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.errors = QStringLiteral("hung");
            return r;
        }
        // Any crash counts, not only the library's SIGKILL; callers that need a real kill check
        // the total afterwards.
        r.killed = p.exitStatus() == QProcess::CrashExit;
        r.exitCode = p.exitCode();
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // Every commit-or-move step, and writes spread over the operation.
    static QList<QPair<QString, long>> killPoints(const QStringList &args, const std::function<void()> &reset,
                                                  long writePoints = 40)
    {
        // The dry run starts from the same reset folder as every kill run, so the counted steps
        // match the steps each kill run will take.
        reset();
        QTemporaryDir tmp;
        const QString counts = tmp.filePath(QStringLiteral("counts"));
        // No kill kind: the child runs to its end and the library's exit handler writes "meta
        // write" into counts.
        const Run dry = runChild(args, QString(), 0, counts);
        QList<QPair<QString, long>> points;
        // An empty list is returned on failure; callers then fail on their minimum-size checks.
        if (dry.killed || dry.exitCode != 0) {
            qWarning("dry run failed: %s", qPrintable(dry.errors));
            return points;
        }
        // A missing counts file means the library was not loaded or the child did not exit
        // normally.
        QFile f(counts);
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning("the kill library did not count: %s", qPrintable(dry.errors));
            return points;
        }
        // The file reads like "12 873\n"; the second field is trimmed to drop the newline, and a
        // missing field gives 0.
        const QStringList n = QString::fromLatin1(f.readAll()).split(QLatin1Char(' '));
        const long meta = n.value(0).toLong();
        const long writes = n.value(1).trimmed().toLong();
        // Every commit-or-move step gets a kill point, since these are where a half-done operation
        // is most likely.
        for (long i = 1; i <= meta; ++i)
            points.append({QStringLiteral("QEL_KILL_META"), i});
        // Writes are sampled: with 1000 writes and 40 points the stride is 25, giving 1, 26, …,
        // 976. With 30 writes, 30/40 is 0, so the stride becomes 1 and every write is tried.
        const long stride = std::max(1L, writes / writePoints);
        for (long i = 1; i <= writes; i += stride)
            points.append({QStringLiteral("QEL_KILL_WRITE"), i});
        // The last write is always added, since the stride may skip it; with stride 1 it is tried
        // twice.
        if (writes > 0)
            points.append({QStringLiteral("QEL_KILL_WRITE"), writes});
        return points;
    }

    // Replaces folder to with a flat copy of the files in from, hidden ones included; subfolders
    // are not copied.
    static void copyTree(const QString &from, const QString &to)
    {
        // Removing first drops whatever a killed run left in to, such as temporary files, so a
        // reset restores exactly the snapshot.
        QDir(to).removeRecursively();
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
            QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
    }

    // Reads one pSetup value from a database file on its own connection; returns an empty string
    // when the file does not open or has no such row.
    static QString valueIn(const QString &file, const QString &name)
    {
        QString out;
        {
            // The inner block destroys the database handle and query before removeDatabase runs,
            // so the "peek" connection is no longer in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            // Opened read-only, so peeking at a backup cannot modify that database.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT setupvalue FROM pSetup WHERE setupname=?"));
                q.addBindValue(name);
                if (q.exec() && q.next())
                    out = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    }

    // Leaves exactly one probe row on the program's current connection; the tests use its value to
    // tell which version of the database is live.
    static void setProbe(const QString &value)
    {
        ExecuteSQL(QStringLiteral("DELETE FROM pSetup WHERE setupname='probe'"));
        ExecuteSQL(QStringLiteral("INSERT INTO pSetup (setupname, setupvalue) VALUES ('probe', ?)"), {value});
    }

    // Opens the folder's database as a start-up would and answers the probe;
    // fails the test when no complete database opens.
    static QString openedProbe(QString *why)
    {
        // Records every message box shown while it lives; any box at all marks the start as
        // incomplete.
        TestSupport::MessageRecorder boxes;
        if (!DbLinkComponent::OpenDB()) {
            *why = QStringLiteral("no database opens: ") + boxes.texts().join('|');
            return QString();
        }
        // Exactly one admin operator is the check that the schema and its first rows are all
        // there.
        const QString admins = queryValue(QStringLiteral("select count(*) from Operator where LoginName='admin'"));
        const QString probe = queryValue(QStringLiteral("select setupvalue from pSetup where setupname='probe'"));
        // Closed before returning, so the next reset or child run can replace the files.
        DbConnection::closeDB();
        // why is set but the probe is still returned, so callers can report both.
        if (admins != QLatin1String("1") || !boxes.shown.isEmpty())
            *why = QStringLiteral("incomplete database: ") + boxes.texts().join('|');
        return probe;
    }

    // Counts s_log rows with this logid, or -1 when the file does not open or the query fails.
    // Unlike valueIn it opens the file read-write, while other copies may still hold it.
    static qint64 rowsIn(const QString &file, const QString &logid)
    {
        qint64 out = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT count(*) FROM s_log WHERE logid=?"));
                q.addBindValue(logid);
                if (q.exec() && q.next())
                    out = q.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    }

    // The file's inode, 0 when it is not there.
    static quint64 inodeOf(const QString &file)
    {
        // Used to tell whether the WAL file was kept or deleted and made again: a new file gets a
        // new inode.
        struct stat st;
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    }

    // Waits up to 30 s at a time for a whole line from the child's output. On silence it returns
    // text beginning "(no answer", which never equals an expected answer, so the caller's
    // comparison fails and shows why.
    static QByteArray answer(QProcess &p)
    {
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(30000))
                return QByteArray("(no answer, exit ") + QByteArray::number(p.exitCode()) + ") "
                    + p.readAllStandardError();
        }
        return p.readLine().trimmed();
    }

    // A second copy that signs in, writes one row and ends normally.
    static QString secondCopyWrites(const QString &folder, const QString &logid)
    {
        // The writer child prints "ready", waits for "go", writes one s_log row with logid, prints
        // "done" and exits 0; an empty return means all of that happened.
        QProcess p;
        p.start(QStringLiteral(QEL_DBSAFETY_CHILD), {QStringLiteral("writer"), folder, logid});
        if (answer(p) != "ready")
            return QStringLiteral("did not start: ") + QString::fromLocal8Bit(p.readAllStandardError());
        p.write("go\n");
        const QByteArray said = answer(p);
        if (!p.waitForFinished(30000) || p.exitCode() != 0 || said != "done")
            return QStringLiteral("failed: ") + QString::fromLocal8Bit(said + p.readAllStandardError());
        return QString();
    }

private slots:
    // The program calls the linked SQLite on the handle of Qt's driver: it
    // starts only when both are one build, the same version and source id.
    void sqliteBuildsCompared_data()
    {
        QTest::addColumn<QString>("driverVersion");
        QTest::addColumn<QString>("driverSource");
        QTest::addColumn<QStringList>("inMessage"); // empty: they agree
        // The source id of the linked build the test body uses, so the first row compares equal
        // builds.
        const QString source = QStringLiteral("2024-01-30 16:01:20 e876e51a0ed5c5b3126f52e532044363a014bc594cfe");
        QTest::newRow("one build") << "3.45.1" << source << QStringList();
        // Version and source id both differ; the message must name both versions.
        QTest::newRow("another version") << "3.46.0"
                                         << QStringLiteral(
                                                "2024-05-23 13:25:27 96c92aba00c8375bc32fafcdf12429c58bd8aabfcadab")
                                         << QStringList{"3.46.0", "3.45.1", QStringLiteral("不是同一个库")};
        // Same version with a different source id; the message must give each build's version and
        // date, joined by a full-width comma.
        QTest::newRow("same version, another build")
            << "3.45.1" << QStringLiteral("2024-02-11 09:10:00 0000000000000000000000000000000000000000000")
            << QStringList{"3.45.1，2024-02-11 09:10:00", "3.45.1，2024-01-30 16:01:20"};
        // An empty driver version must still produce a message and not count as a match.
        QTest::newRow("driver gives no version") << ""
                                                 << "" << QStringList{QStringLiteral("无法读取")};
    }

    // sqliteMismatch takes the driver's build first and the linked build second. It returns an
    // empty string when they agree, or else a message naming both that ends with the instruction
    // checked below.
    void sqliteBuildsCompared()
    {
        QFETCH(QString, driverVersion);
        QFETCH(QString, driverSource);
        QFETCH(QStringList, inMessage);
        const DbLinkComponent::SqliteBuild linked{
            QStringLiteral("3.45.1"),
            QStringLiteral("2024-01-30 16:01:20 e876e51a0ed5c5b3126f52e532044363a014bc594cfe")};
        const QString message = DbLinkComponent::sqliteMismatch({driverVersion, driverSource}, linked);
        // The message is empty exactly when the row expects no parts in it.
        QCOMPARE(message.isEmpty(), inMessage.isEmpty());
        for (const QString &part : inMessage)
            QVERIFY2(message.contains(part), qPrintable(message));
        if (!message.isEmpty())
            QVERIFY2(message.endsWith(QStringLiteral("请安装与 Qt 数据库驱动相同的 SQLite 库后再启动。")),
                     qPrintable(message));
    }

    // On this system's Qt the driver runs on the linked library itself.
    void sqliteOfDriverIsTheLinkedOne()
    {
        TestSupport::ProgramDir dir;
        // Asks the driver behind the program's connection for the SQLite build it runs on.
        const DbLinkComponent::SqliteBuild driver = DbLinkComponent::driverSqlite(DbConnection::DbConnection());
        QVERIFY(!driver.version.isEmpty());
        QCOMPARE(driver.version, DbLinkComponent::linkedSqlite().version);
        QCOMPARE(driver.sourceId, DbLinkComponent::linkedSqlite().sourceId);
        // An empty problem text means the program's start-up check of the library passes on this
        // system.
        QCOMPARE(DbLinkComponent::sqliteLibraryProblem(), QString());
    }

    // The kill library is preloaded from a folder whose name holds a blank
    // (a clone under "my projects") and kills the child at its first step.
    void killLibraryLoadsFromAFolderWithABlank()
    {
        TestSupport::ProgramDir dir(false);
        QTemporaryDir folder;
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("my projects"))));
        const QString library = folder.filePath(QStringLiteral("my projects/libdbsafety_killpoint.so"));
        // A copy of the library whose path holds a blank; runChild must still preload it through
        // its own link.
        QVERIFY(QFile::copy(QStringLiteral(QEL_KILLPOINT_LIB), library));
        // Killing at the first meta step of "create" only happens when the library was loaded;
        // otherwise the child would end normally and killed would be false.
        const Run run = runChild({QStringLiteral("create"), dir.path()}, QStringLiteral("QEL_KILL_META"), 1, QString(),
                                 library);
        QVERIFY2(run.killed, qPrintable(run.errors));
    }

    // Two copies on one file. The first signs in, signs in again and has
    // another connection to the file come and go; the second's normal end
    // must not take the first one's WAL away, and every write of both stays.
    void twoCopiesKeepEachOthersWrites_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("re-login and another connection") << QString();
        QTest::newRow("and a restore from the file by another name") << QStringLiteral("restore");
        QTest::newRow("and a backup onto it by another name") << QStringLiteral("backup");
        QTest::newRow("and the file chosen as a photo") << QStringLiteral("photo");
        QTest::newRow("and a file dialog on its folder") << QStringLiteral("dialog");
    }

    void twoCopiesKeepEachOthersWrites()
    {
        QFETCH(QString, touch);
        TestSupport::ProgramDir dir;
        DbConnection::closeDB(); // only the two copies hold the file
        const QString live = dir.file(QStringLiteral("Data/dat.db"));

        QProcess first;
        // The "session" child signs in and prints "ready"; touch picks the extra thing it does to
        // the file, and empty means only the re-login and the other connection.
        first.start(QStringLiteral(QEL_DBSAFETY_CHILD), {QStringLiteral("session"), dir.path(), touch});
        // Kills the first copy when a check fails and returns early, so no stray process keeps
        // holding the file.
        const auto stop = qScopeGuard([&first] {
            if (first.state() != QProcess::NotRunning) {
                first.kill();
                first.waitForFinished();
            }
        });
        QCOMPARE(answer(first), QByteArray("ready"));
        // The WAL must exist while the first copy is ready; its inode is kept to check it survives
        // each second copy.
        const quint64 wal = inodeOf(live + QStringLiteral("-wal"));
        QVERIFY(wal != 0);

        QCOMPARE(secondCopyWrites(dir.path(), QStringLiteral("second-1")), QString());
        // Same inode after the second copy's normal end: its closing did not delete the WAL the
        // first copy still uses.
        QCOMPARE(inodeOf(live + QStringLiteral("-wal")), wal);

        // The first copy answers "write <logid>" with one row and "done".
        first.write("write first-1\n");
        QCOMPARE(answer(first), QByteArray("done"));
        // Seen by every other connection while the first copy runs.
        QCOMPARE(rowsIn(live, QStringLiteral("first-1")), 1);

        QCOMPARE(secondCopyWrites(dir.path(), QStringLiteral("second-2")), QString());
        QCOMPARE(inodeOf(live + QStringLiteral("-wal")), wal);
        first.write("write first-2\n");
        QCOMPARE(answer(first), QByteArray("done"));

        first.write("quit\n");
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        // All four rows are present after both copies end, so no copy's close or checkpoint lost
        // the other's writes.
        for (const char *logid : {"first-1", "first-2", "second-1", "second-2"})
            QVERIFY2(rowsIn(live, QLatin1String(logid)) == 1, logid);
        // An empty result means the file passes the program's own database check.
        QCOMPARE(DbRestore::checkProgramDatabase(live), QString());
    }

    // A second program keeps writing after a restore: its rows land in the
    // restored database, which this program reads.
    void secondProgramWritesAfterRestore()
    {
        TestSupport::ProgramDir dir;
        TestSupport::MessageRecorder boxes;
        setProbe(QStringLiteral("saved"));
        const QString source = dir.file(QStringLiteral("saved.db"));
        QVERIFY(DbBackup::BackupDB(source));
        setProbe(QStringLiteral("changed later"));

        QProcess second;
        // The plain system environment: this child runs without the kill library.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        second.setProcessEnvironment(env);
        // Without a logid the writer uses 'second-program', the row counted below.
        second.start(QStringLiteral(QEL_DBSAFETY_CHILD), {QStringLiteral("writer"), dir.path()});
        QVERIFY(second.waitForStarted());
        // The child is ready before the restore, so it already holds a connection to the database
        // being restored.
        QVERIFY(second.waitForReadyRead(30000));
        QCOMPARE(second.readLine().trimmed(), QByteArray("ready"));

        // Restores while the second program is still connected.
        QVERIFY(DbRestore::RestoreDB(source));
        QCOMPARE(queryValue(QStringLiteral("select setupvalue from pSetup where setupname='probe'")),
                 QStringLiteral("saved"));

        second.write("go\n");
        QVERIFY(second.waitForFinished(30000));
        const QByteArray out = second.readAllStandardOutput().trimmed();
        QCOMPARE(out, QByteArray("done"));
        // The second program's row is visible to this program after the restore.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from s_log where logid='second-program'")),
                 QStringLiteral("1"));
        // The probe still reads "saved", so the row went into the restored database and the
        // restore was not undone.
        QCOMPARE(queryValue(QStringLiteral("select setupvalue from pSetup where setupname='probe'")),
                 QStringLiteral("saved"));
        QVERIFY(boxes.shown.isEmpty());
    }

    void restoreKilledAtEveryStep()
    {
        TestSupport::ProgramDir dir;
        // An earlier automatic backup that no restore, killed or not, may damage.
        const QString early = dir.file(QStringLiteral("DBBackup/202401010000.db"));
        setProbe(QStringLiteral("early"));
        QVERIFY(DbBackup::BackupDB(early));
        setProbe(QStringLiteral("restored"));
        const QString source = dir.file(QStringLiteral("source.db"));
        QVERIFY(DbBackup::BackupDB(source));
        setProbe(QStringLiteral("live"));
        // Closed before the snapshot, so the copied files are consistent and only the child holds
        // the database during runs.
        DbConnection::closeDB();
        QTemporaryDir pristine;
        copyTree(dir.file(QStringLiteral("Data")), pristine.filePath(QStringLiteral("Data")));
        copyTree(dir.file(QStringLiteral("DBBackup")), pristine.filePath(QStringLiteral("DBBackup")));
        auto reset = [&] {
            copyTree(pristine.filePath(QStringLiteral("Data")), dir.file(QStringLiteral("Data")));
            copyTree(pristine.filePath(QStringLiteral("DBBackup")), dir.file(QStringLiteral("DBBackup")));
        };
        const QStringList args{QStringLiteral("restore"), dir.path(), source};
        const auto points = killPoints(args, reset);
        QVERIFY(points.size() > 5);
        int killed = 0;
        qInfo("%lld kill points", static_cast<long long>(points.size()));
        for (const auto &point : points) {
            reset();
            const Run run = runChild(args, point.first, point.second);
            killed += run.killed ? 1 : 0;
            QString why;
            const QString probe = openedProbe(&why);
            const QString at = point.first + QLatin1Char(' ') + QString::number(point.second);
            QVERIFY2(why.isEmpty(), qPrintable(at + QStringLiteral(": ") + why));
            // Either the restore did not happen ("live") or it finished ("restored"); any other
            // value means a mix of the two.
            QVERIFY2(probe == QLatin1String("live") || probe == QLatin1String("restored"),
                     qPrintable(at + QStringLiteral(": probe ") + probe));
            QCOMPARE(valueIn(early, QStringLiteral("probe")), QStringLiteral("early"));
        }
        // At least one run must have been killed, or the counted steps did not match the runs.
        QVERIFY(killed > 0);
    }

    void backupKilledAtEveryStep()
    {
        TestSupport::ProgramDir dir;
        const QString target = dir.file(QStringLiteral("DBBackup/202401010000.db"));
        setProbe(QStringLiteral("early"));
        // The target already holds a backup whose probe is "early".
        QVERIFY(DbBackup::BackupDB(target));
        setProbe(QStringLiteral("live"));
        DbConnection::closeDB();
        QTemporaryDir pristine;
        copyTree(dir.file(QStringLiteral("Data")), pristine.filePath(QStringLiteral("Data")));
        copyTree(dir.file(QStringLiteral("DBBackup")), pristine.filePath(QStringLiteral("DBBackup")));
        auto reset = [&] {
            copyTree(pristine.filePath(QStringLiteral("Data")), dir.file(QStringLiteral("Data")));
            copyTree(pristine.filePath(QStringLiteral("DBBackup")), dir.file(QStringLiteral("DBBackup")));
        };
        const QStringList args{QStringLiteral("backup"), dir.path(), target};
        const auto points = killPoints(args, reset);
        QVERIFY(points.size() > 5);
        for (const auto &point : points) {
            reset();
            // The run's result is not needed: whether it was killed or not, the checks below must
            // hold.
            runChild(args, point.first, point.second);
            const QString at = point.first + QLatin1Char(' ') + QString::number(point.second);
            // The old copy or the new one, whole; never none.
            const QString inTarget = valueIn(target, QStringLiteral("probe"));
            QVERIFY2(inTarget == QLatin1String("early") || inTarget == QLatin1String("live"),
                     qPrintable(at + QStringLiteral(": backup holds ") + inTarget));
            QVERIFY2(DbRestore::checkProgramDatabase(target).isEmpty(), qPrintable(at));
            QString why;
            // The live database must keep "live" whatever happened to the backup.
            QCOMPARE(openedProbe(&why), QStringLiteral("live"));
            QVERIFY2(why.isEmpty(), qPrintable(at + QStringLiteral(": ") + why));
        }
        // The next backup clears what the killed ones left behind.
        QVERIFY(DbLinkComponent::OpenDB());
        // After the last kill run no reset follows, so this backup runs over that run's leftovers.
        QVERIFY(DbBackup::BackupDB(target));
        DbConnection::closeDB();
        // Only the target remains in DBBackup; no partial file from any killed backup is left
        // behind.
        QCOMPARE(QDir(dir.file(QStringLiteral("DBBackup"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("202401010000.db")});
        QCOMPARE(valueIn(target, QStringLiteral("probe")), QStringLiteral("live"));
    }

    // The exit's steps (config.ini, the log, the settings, the backup at
    // exit and its list) killed at each: after the next start and sign-in
    // nothing half-written is left in the program folder or DBBackup, every
    // automatic backup on the disk is one the pruning knows, and copies made
    // by hand are never removed. The steps go in two halves, each well
    // within Qt Test's time for one row on a busy machine; the last row runs
    // the exit to its end.
    void exitKilledAtEveryStep_data()
    {
        QTest::addColumn<int>("half"); // of the kill points; -1 for none, the exit run whole
        QTest::newRow("first half of the steps") << 0;
        QTest::newRow("second half of the steps") << 1;
        QTest::newRow("run to its end") << -1;
    }

    void exitKilledAtEveryStep()
    {
        QFETCH(int, half);
        TestSupport::ProgramDir dir;
        setProbe(QStringLiteral("live"));
        ExecuteSQL(QStringLiteral("DELETE FROM pSetup WHERE setupname='IsDBBackup'"));
        ExecuteSQL(QStringLiteral("INSERT INTO pSetup (setupname, setupvalue) VALUES ('IsDBBackup', '1')"));
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, QStringLiteral("1")));
        QVERIFY(ConfigIni::write(ConfigIni::Id::ThisTopWeb, QStringLiteral("1")));
        // Thirty earlier exits' backups, listed; a copy by hand named like
        // one of them, and another.
        const QDir backups(dir.file(QStringLiteral("DBBackup")));
        QVERIFY(backups.mkpath(QStringLiteral(".")));
        QStringList listed;
        // Names 20240101 2300.db to 20240130 2300.db, twelve digits each, which match the
        // automatic pattern.
        for (int day = 1; day <= 30; ++day)
            listed << QStringLiteral("202401") + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))
                    + QStringLiteral("2300.db");
        // 202301010000.db has an automatic-looking name but is not listed; it and mine.db must
        // both survive every run.
        const QStringList byHand{QStringLiteral("202301010000.db"), QStringLiteral("mine.db")};
        for (const QString &name : listed + byHand) {
            QFile f(backups.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a copy");
        }
        {
            QFile list(backups.filePath(QStringLiteral("autobackup.lst")));
            QVERIFY(list.open(QIODevice::WriteOnly));
            // One name per line with a trailing newline, as read back later with empty parts
            // skipped.
            list.write(listed.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        DbConnection::closeDB();

        // A name-sorted snapshot of the program folder; afterStart compares against it exactly, so
        // an extra temporary file or a missing file both fail.
        const QStringList topFiles = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QTemporaryDir pristine;
        for (const QString &name : topFiles)
            QVERIFY(QFile::copy(dir.file(name), pristine.filePath(name)));
        copyTree(dir.file(QStringLiteral("Data")), pristine.filePath(QStringLiteral("Data")));
        copyTree(backups.path(), pristine.filePath(QStringLiteral("DBBackup")));
        // copyTree only handles the two subfolders, so the program folder's top files are removed
        // and copied back here.
        auto reset = [&] {
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir.file(name));
            for (const QString &name : topFiles)
                QFile::copy(pristine.filePath(name), dir.file(name));
            copyTree(pristine.filePath(QStringLiteral("Data")), dir.file(QStringLiteral("Data")));
            copyTree(pristine.filePath(QStringLiteral("DBBackup")), backups.path());
        };
        // Exactly twelve digits and ".db": the names automatic backups get.
        const QRegularExpression automaticName(QStringLiteral("^\\d{12}\\.db$"));
        // What a start and sign-in after the run leaves; empty when all is well.
        auto afterStart = [&]() -> QString {
            QString why;
            const QString probe = openedProbe(&why);
            if (!why.isEmpty())
                return why;
            if (probe != QLatin1String("live"))
                return QStringLiteral("probe ") + probe;
            QStringList top = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            if (top != topFiles)
                return QStringLiteral("program folder holds ") + top.join(QLatin1Char(' '));
            QStringList listNow;
            {
                QFile list(backups.filePath(QStringLiteral("autobackup.lst")));
                if (!list.open(QIODevice::ReadOnly))
                    return QStringLiteral("no list");
                listNow = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            }
            // Every file in DBBackup other than the hand copies and the list must carry an
            // automatic name and be in the list, so pruning can find it later.
            for (const QString &name : backups.entryList(QDir::Files | QDir::Hidden)) {
                if (byHand.contains(name) || name == QLatin1String("autobackup.lst"))
                    continue;
                if (!automaticName.match(name).hasMatch())
                    return QStringLiteral("left in DBBackup: ") + name;
                if (!listNow.contains(name))
                    return QStringLiteral("automatic backup the pruning does not know: ") + name;
            }
            for (const QString &name : byHand) {
                if (!QFileInfo::exists(backups.filePath(name)))
                    return QStringLiteral("copy by hand removed: ") + name;
            }
            return QString();
        };

        const QStringList args{QStringLiteral("exit"), dir.path()};
        if (half >= 0) {
            // Only 10 write points, to keep each half within one row's time.
            const auto points = killPoints(args, reset, 10);
            QVERIFY(points.size() > 10);
            // With 25 points, middle is 12: half 0 runs points 0 to 11 and half 1 runs points 12
            // to 24.
            const qsizetype middle = points.size() / 2;
            const auto mine = half == 0 ? points.mid(0, middle) : points.mid(middle);
            qInfo("%lld of %lld kill points", static_cast<long long>(mine.size()),
                  static_cast<long long>(points.size()));
            int killed = 0;
            for (const auto &point : mine) {
                reset();
                killed += runChild(args, point.first, point.second).killed ? 1 : 0;
                const QString at = point.first + QLatin1Char(' ') + QString::number(point.second);
                const QString why = afterStart();
                QVERIFY2(why.isEmpty(), qPrintable(at + QStringLiteral(": ") + why));
            }
            QVERIFY(killed > 0);
            return;
        }

        // Run to its end, the exit keeps the newest 30 of its own.
        reset();
        // No kill kind: the exit runs to its end.
        const Run whole = runChild(args);
        QVERIFY2(!whole.killed && whole.exitCode == 0, qPrintable(whole.errors));
        QCOMPARE(afterStart(), QString());
        // The 30 listed backups plus this exit's own make 31, so the oldest, 20240101 2300.db,
        // must be the one pruned.
        QVERIFY(!QFileInfo::exists(backups.filePath(listed.first())));
        const QStringList left = backups.entryList({QStringLiteral("*.db")}, QDir::Files);
        // 30 automatic backups plus the two hand copies; autobackup.lst is not matched by "*.db".
        QCOMPARE(left.size(), 30 + byHand.size());
    }

    void firstCreationKilledAtEveryStep()
    {
        TestSupport::ProgramDir dir(false);
        // Removes Data entirely, so every run creates the database from nothing.
        auto reset = [&] { QDir(dir.file(QStringLiteral("Data"))).removeRecursively(); };
        const QStringList args{QStringLiteral("create"), dir.path()};
        const auto points = killPoints(args, reset);
        QVERIFY(points.size() > 3);
        for (const auto &point : points) {
            reset();
            runChild(args, point.first, point.second);
            const QString at = point.first + QLatin1Char(' ') + QString::number(point.second);
            // Whatever was left, the next start ends with a complete database.
            QString why;
            // Only completeness matters here; a newly created database has no probe, so its value
            // is ignored.
            openedProbe(&why);
            QVERIFY2(why.isEmpty(), qPrintable(at + QStringLiteral(": ") + why));
            // The next start must also have cleared every "*.creating-*" file a killed creation
            // left in Data.
            QVERIFY2(QDir(dir.file(QStringLiteral("Data")))
                         .entryList({QStringLiteral("*.creating-*")}, QDir::Files)
                         .isEmpty(),
                     qPrintable(at + QStringLiteral(": leftover ")
                                + QDir(dir.file(QStringLiteral("Data"))).entryList(QDir::Files).join(' ')));
        }
    }
};

QEL_TEST_MAIN(TestDbSafety)
#include "tst_dbsafety.moc"
