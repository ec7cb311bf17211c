/*
 * Builds the engine-side test helpers: row snapshots compared around a save, a sweep that fails
 * each write of a save in turn, a throwaway program folder with its database, runners for external
 * tools and check scripts, a catcher for failures bound for a message box, and process and
 * second-connection helpers. sweepWriteFaults judges each failed run by comparing TableSnapshot
 * objects and reads DbAccess's write counter to learn when the save ran through whole.
 * PresentedFailures and recordPresented share one file-level pointer, so the most recently made
 * instance is the one that records.
 */
#include "EngineSupport.h"

#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "IniFile.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "RecordSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Each row becomes its cells joined by '|', with NULL written as <null> so it differs from an
// empty text; a row (1, NULL, "a") becomes "1|<null>|a".
TableSnapshot::TableSnapshot(const QStringList &tables)
{
    for (const QString &table : tables) {
        // The keys taken lately are bookkeeping that any key made changes.
        RecordSet rs = table.compare(QLatin1String("pSetup"), Qt::CaseInsensitive) == 0
            ? DbAccess::query(QStringLiteral("select * from pSetup where setupname not like ?"),
                              {NewID::KeysTakenKey + QLatin1Char('%')})
            : DbAccess::query(QStringLiteral("select * from ") + table);
        QStringList rows;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.valueAt(r, c);
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorted so that the order in which the query returns rows never makes two snapshots
        // differ.
        rows.sort();
        m_rows.insert(table, rows);
    }
}

// Lists, per table of this snapshot, its rows absent from the other and then the other's rows
// absent here; a table only the other holds is not walked.
QString TableSnapshot::differences(const TableSnapshot &other) const
{
    QStringList out;
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        const QStringList theirs = other.m_rows.value(it.key());
        if (theirs == it.value())
            continue;
        QStringList onlyHere, onlyThere;
        // Membership only: rows that differ just in how often one repeats give a line with both
        // brackets empty.
        for (const QString &row : it.value())
            if (!theirs.contains(row))
                onlyHere << row;
        for (const QString &row : theirs)
            if (!it.value().contains(row))
                onlyThere << row;
        out << QStringLiteral("%1: -[%2] +[%3]")
                   .arg(it.key(), onlyHere.join(QStringLiteral("; ")), onlyThere.join(QStringLiteral("; ")));
    }
    return out.join(QLatin1Char('\n'));
}

// Run n makes the n-th write fail. A save of three writes fails at n = 1, 2 and 3; at n = 4 it
// tries only 3 writes, so the fault never fired and the sweep ends with faults 3.
FaultSweep sweepWriteFaults(const QStringList &tables, const std::function<void()> &save,
                            const FaultSweepOptions &options)
{
    FaultSweep sweep;
    const TableSnapshot before(tables);
    for (int n = 1;; ++n) {
        DbAccess::failWriteAt(n);
        try {
            save();
        } catch (...) {
            // A save that lets the error out still must leave nothing behind.
        }
        const int writes = DbAccess::writeCount();
        // Disarmed before the checks so the rollback and snapshot reads below never meet the
        // fault.
        DbAccess::failWriteAt(0);
        if (writes < n)
            break;
        if (DbConnection::inTransaction()) {
            sweep.problems << QStringLiteral("write %1 failed: a transaction was left open").arg(n);
            // Rolled back after being reported so the next run starts from the same rows.
            DbConnection::RollbackTrans();
        }
        const TableSnapshot after(tables);
        // Nothing ran after the failed write: it was the last, the log row.
        if (after != before && options.lastWriteMayFail && writes == n) {
            // This run is not counted in faults; rerunning would start from tables the save
            // already changed.
            sweep.savedAt = n;
            break;
        }
        ++sweep.faults;
        if (after != before)
            sweep.problems << QStringLiteral("write %1 failed: %2").arg(n).arg(before.differences(after));
        if (options.failedRunCheck) {
            const QString changed = options.failedRunCheck();
            if (!changed.isEmpty())
                sweep.problems << QStringLiteral("write %1 failed: %2").arg(n).arg(changed);
        }
    }
    return sweep;
}

// Fails hard rather than carrying on in a folder the next run would also use.
ProgramDir::ProgramDir(bool openDatabase)
{
    // Without its folder the database would be made in the current folder
    // and meet the next run there.
    if (!m_dir.isValid())
        qFatal("no folder for the test's program folder: %s", qPrintable(m_dir.errorString()));
    QDir dir(m_dir.path());
    for (const char *sub : {"Data", "Image", "webface", "help", "layouts", "DBBackup", "Export", "Other"})
        dir.mkpath(QString::fromLatin1(sub));
    const QString src = sourceDir();
    QFile::copy(src + "/resources/config.ini", dir.filePath("config.ini"));
    // QFile::copy carries the source file's permissions over, so the copy is made owner-writable
    // for saves to change it.
    QFile::setPermissions(dir.filePath("config.ini"), QFile::ReadOwner | QFile::WriteOwner);
    QDir layouts(src + "/layouts");
    for (const QString &f : layouts.entryList(QDir::Files))
        QFile::copy(layouts.filePath(f), dir.filePath("layouts/" + f));
    AppState::InitAppInfo(m_dir.path());
    if (openDatabase && !DbLinkComponent::OpenDB())
        qFatal("test database could not be opened");
}

// The destructor body runs before m_dir is destroyed, so the connection closes before its folder
// is deleted.
ProgramDir::~ProgramDir()
{
    DbConnection::closeDB();
}

QString ProgramDir::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QString storedConfig(ConfigIni::Id id)
{
    const ConfigIni::Key &k = ConfigIni::key(id);
    return IniFile::ReadIniFile(QLatin1String(k.section), QLatin1String(k.name), ConfigIni::file());
}

QString sourceDir()
{
    // The environment variable wins over the path built in, so the tests can be pointed at another
    // checkout.
    const QByteArray env = qgetenv("QEL_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(QEL_SOURCE_DIR_FALLBACK);
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The file keeps its path relative to from; its folders are made first because QFile::copy
        // makes none and does not overwrite.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(f);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(f, target);
    }
}

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that fails to start also ends up here, because waitForFinished then returns false;
    // after a kill the short wait reaps the process.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool writeTreeFile(const QString &root, const QString &file, const QString &text)
{
    const QString path = QDir(root).filePath(file);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A write shorter than the UTF-8 bytes counts as a failure.
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

ScriptRun runCheckScript(const QString &script, const QString &root)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {QDir(sourceDir()).filePath(QStringLiteral("scripts/") + script), root});
    ScriptRun run;
    // code stays -1 on a timeout or a crash; output is all of standard output followed by all of
    // standard error, not interleaved.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.code = p.exitCode();
    }
    run.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return run;
}

void verifyScriptVerdict(const QString &script, const QList<TreeFile> &files)
{
    // Needs a data-driven test whose rows carry these columns; the temporary folder is removed
    // when the function returns.
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const TreeFile &file : files)
        QVERIFY2(writeTreeFile(dir.path(), file.path, file.text), qPrintable(file.path));
    const ScriptRun run = runCheckScript(script, dir.path());
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    QCOMPARE(run.code, code);
}

void addOneFileVerdictColumns()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
}

void verifyOneFileVerdict(const QString &script, const QList<TreeFile> &besides)
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    // The row's file goes last, so it replaces a file of the same path among besides.
    verifyScriptVerdict(script, besides + QList<TreeFile>{{file, text}});
}

void verifyProgramPasses(const QString &script)
{
    const ScriptRun run = runCheckScript(script, sourceDir());
    QVERIFY2(run.code == 0, qPrintable(run.output));
}

QString pdfText(const QString &file)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString zipMember(const QString &file, const QString &member)
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
}

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

namespace {
// The instance now recording; a second live instance takes over, and destroying either one stops
// recording altogether.
PresentedFailures *g_presented = nullptr;

void recordPresented(const Failure &failed)
{
    if (g_presented)
        g_presented->texts << failed.text();
}
} // namespace

PresentedFailures::PresentedFailures()
{
    g_presented = this;
    NotedFailures::setPresenter(&recordPresented);
}

PresentedFailures::~PresentedFailures()
{
    NotedFailures::setPresenter(nullptr);
    g_presented = nullptr;
}

bool failPrintJobs(const QString &folder)
{
    QFile blocker(QDir(folder).filePath(QStringLiteral("blocker")));
    if (!blocker.open(QIODevice::WriteOnly))
        return false;
    blocker.close();
    // Set for the rest of the process; nothing here restores it.
    qputenv("PRINT_TO_PDF_DIR", (blocker.fileName() + QStringLiteral("/out")).toUtf8());
    return true;
}

qint64 endedProcessId()
{
    // The child exits at once and the parent waits for it, so the id returned belongs to a process
    // that has ended and been reaped.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    if (ended < 0)
        return -1;
    ::waitpid(ended, nullptr, 0);
    return ended;
}

RunningProcess::RunningProcess()
{
    // The sleep ends by itself after 30 seconds, after which started() answers false;
    // waitForStarted makes id() valid right after construction.
    m_process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    m_process.waitForStarted();
}

RunningProcess::~RunningProcess()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool RunningProcess::started() const
{
    return m_process.state() == QProcess::Running;
}

qint64 RunningProcess::id() const
{
    return m_process.processId();
}

bool atAnotherStation(const QStringList &statements)
{
    const QString name = QStringLiteral("otherStation");
    bool done = true;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Uses the QSQLITE driver on the current connection's database file, so the statements
        // write to the same file the program has open.
        other.setDatabaseName(DbConnection::DbConnection().databaseName());
        done = other.open();
        if (!done)
            qWarning("another station cannot open the database: %s", qPrintable(other.lastError().text()));
        QSqlQuery q(other);
        // Stops at the first statement that fails, and after a failed open runs none.
        for (const QString &sql : statements) {
            if (!done)
                break;
            done = q.exec(sql);
            if (!done)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

} // namespace TestSupport
