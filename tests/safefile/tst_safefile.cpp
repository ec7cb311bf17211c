#include "Clock.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "DbLinkComponent.h"
#include "Result.h"
#include "SafeFile.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WriteLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every name in the folder: nothing half-written may be left beside the file.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every fsync of this program passes through the one below while a Syncs
// is alive: it notes what was synced ("file " or "folder " and the path) and
// can make the sync of a plain file fail with a chosen error, as a quota or
// delayed allocation does when the data is written back.
struct Syncs
{
    Syncs() { current = this; }
    ~Syncs() { current = nullptr; }
    Syncs(const Syncs &) = delete;
    Syncs &operator=(const Syncs &) = delete;
    QStringList seen;
    int failFilesWith = 0;
    static inline Syncs *current = nullptr;
};

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    if (Syncs *syncs = Syncs::current; syncs && ::fstat(fd, &st) == 0) {
        char path[PATH_MAX] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), path, sizeof(path) - 1);
        const QString name = QFile::decodeName(QByteArray(path, int(qMax<ssize_t>(n, 0))));
        syncs->seen << (S_ISDIR(st.st_mode) ? QStringLiteral("folder ") : QStringLiteral("file ")) + name;
        if (S_ISREG(st.st_mode) && syncs->failFilesWith != 0) {
            errno = syncs->failFilesWith;
            return -1;
        }
    }
    return real(fd);
}

namespace {

// The folder as the system names it (the test folder may lie behind a link).
QString realFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

class tst_SafeFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SafeFile::failWriteAt(0); }

    void newFileAndReplacedFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.txt");
        QVERIFY(SafeFile::write(file, "first"));
        QCOMPARE(readBytes(file), QByteArray("first"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(modeOf(file), mode_t(0666 & ~mask));
        // A replaced file keeps its own permissions.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(SafeFile::write(file, "second, longer than the first"));
        QCOMPARE(readBytes(file), QByteArray("second, longer than the first"));
        QCOMPARE(modeOf(file), mode_t(0640));
        // Empty content is a file of no bytes.
        QVERIFY(SafeFile::write(file, QByteArray()));
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).size(), 0);
        QCOMPARE(namesIn(dir.path()), QStringList{"a.txt"});
    }

    // A settings file kept elsewhere through a link: the target is written,
    // the link stays.
    void linkIsFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("real"));
        const QString target = dir.filePath("real/config.ini");
        writePlain(target, "old");
        const QString link = dir.filePath("config.ini");
        QVERIFY(QFile::link(target, link));
        QVERIFY(SafeFile::write(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("new"));
        QCOMPARE(namesIn(dir.filePath("real")), QStringList{"config.ini"});
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "locked.txt"
                                        << "没有写入权限";
        QTest::newRow("folder missing") << "none/a.txt"
                                        << "文件夹不存在";
        QTest::newRow("name of a folder") << "sub"
                                          << "同名的文件夹已存在";
        QTest::newRow("folder is a file") << "plain.txt/a.txt"
                                          << "文件夹不存在";
        QTest::newRow("device") << "/dev/null"
                                << "没有写入权限";
        QTest::newRow("no name") << ""
                                 << "文件夹不存在";
    }

    // What cannot be written is refused with its reason and changes nothing.
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        writePlain(dir.filePath("plain.txt"), "plain");
        writePlain(dir.filePath("locked.txt"), "locked");
        const QString path = name.isEmpty() || QDir::isAbsolutePath(name) ? name : dir.filePath(name);
        const QStringList before = namesIn(dir.path());
        std::optional<TestSupport::WriteLock> lock;
        if (name == "locked.txt") {
            lock.emplace(path);
            if (!lock->held())
                QSKIP("no way to make a file refuse writes here");
        }
        const Result<void> result = SafeFile::write(path, "new");
        lock.reset();
        QVERIFY(!result);
        QCOMPARE(result.failure().text(), reason);
        QCOMPARE(namesIn(dir.path()), before);
        QCOMPARE(readBytes(dir.filePath("locked.txt")), QByteArray("locked"));
        QCOMPARE(readBytes(dir.filePath("plain.txt")), QByteArray("plain"));
    }

    void diskRefusesTheBytes_data()
    {
        QTest::addColumn<bool>("realRefusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file size limit") << true << "文件超出系统允许的大小";
        QTest::newRow("full when flushed") << false << "磁盘空间不足";
    }

    // The disk refuses the new bytes: the old file stays byte for byte, the
    // new one is gone, the reason comes back.
    void diskRefusesTheBytes()
    {
        QFETCH(bool, realRefusal);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath("config.ini");
        const QByteArray old(2317, 'o');
        writePlain(file, old);
        const QByteArray replacement(4000, 'n');
        std::optional<Result<void>> result;
        if (realRefusal) {
            const TestSupport::FileSizeLimit limit(1000);
            if (!limit.held())
                QSKIP("no file size limit here");
            result.emplace(SafeFile::write(file, replacement));
        } else {
            SafeFile::failWriteAt(1);
            result.emplace(SafeFile::write(file, replacement));
        }
        QVERIFY(!*result);
        QCOMPARE(result->failure().text(), reason);
        QCOMPARE(readBytes(file), old);
        QCOMPARE(namesIn(dir.path()), QStringList{"config.ini"});
    }

    void syncOfTheNewFileFails_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("quota") << int(EDQUOT) << "磁盘空间不足";
        QTest::newRow("full when written back") << int(ENOSPC) << "磁盘空间不足";
        QTest::newRow("device fails") << int(EIO) << "磁盘读写出错";
    }

    // The new file's bytes are refused only when they are synced to the disk:
    // the old file stays byte for byte, the new one is gone, the reason is told.
    void syncOfTheNewFileFails()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath("config.ini");
        const QByteArray old("[JMVR]\r\nIsTopRun=0\r\n");
        writePlain(file, old);
        Result<void> result = Result<void>();
        {
            Syncs syncs;
            syncs.failFilesWith = error;
            result = SafeFile::write(file, QByteArray(3000, 'n'));
            QCOMPARE(syncs.seen.size(), 1);
            QVERIFY2(syncs.seen[0].startsWith("file " + realFolder(dir.path()) + "/config.ini."),
                     qPrintable(syncs.seen[0]));
        }
        QVERIFY(!result);
        QCOMPARE(result.failure().text(), reason);
        QCOMPARE(readBytes(file), old);
        QCOMPARE(namesIn(dir.path()), QStringList{"config.ini"});
    }

    // The new file reaches the disk before it takes the name, and the folder
    // that now names it after: a power cut at any point leaves the old file or
    // the whole new one.
    void fileThenFolderAreSynced_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new file") << false;
        QTest::newRow("replaced file") << true;
    }

    void fileThenFolderAreSynced()
    {
        QFETCH(bool, replacing);
        QTemporaryDir dir;
        const QString file = dir.filePath("a.txt");
        if (replacing)
            writePlain(file, "old");
        Syncs syncs;
        QVERIFY(SafeFile::write(file, "new"));
        QCOMPARE(syncs.seen.size(), 2);
        QVERIFY2(syncs.seen[0].startsWith("file " + realFolder(dir.path()) + "/a.txt."), qPrintable(syncs.seen[0]));
        QCOMPARE(syncs.seen[1], "folder " + realFolder(dir.path()));
        QCOMPARE(readBytes(file), QByteArray("new"));
    }

    // The hook fails from the chosen write on, as a disk that stays full.
    void hookFailsFromTheNthWriteOn()
    {
        QTemporaryDir dir;
        SafeFile::failWriteAt(2);
        QVERIFY(SafeFile::write(dir.filePath("1"), "a"));
        QVERIFY(!SafeFile::write(dir.filePath("2"), "b"));
        QVERIFY(!SafeFile::write(dir.filePath("3"), "c"));
        QCOMPARE(SafeFile::writeCount(), 3);
        SafeFile::failWriteAt(0);
        QVERIFY(SafeFile::write(dir.filePath("4"), "d"));
        QCOMPARE(namesIn(dir.path()), (QStringList{"1", "4"}));
    }

    // A write killed midway leaves its file under the program's own partial
    // name. The next write of that file removes it, a start (the sign-in)
    // those of every file the program writes in its folder. A running
    // program's partial file, other files' (until a start) and files of
    // other programs stay.
    void partialFilesOfKilledWritersGo_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("next write") << "write";
        QTest::newRow("sign-in") << "start";
    }
    void partialFilesOfKilledWritersGo()
    {
        QFETCH(QString, when);
        TestSupport::ProgramDir dir;
        const qint64 ended = TestSupport::endedProcessId();
        QVERIFY(ended > 0);
        const TestSupport::RunningProcess running;
        QVERIFY(running.started());
        const QString dead = QStringLiteral(".qinghe-part-") + QString::number(ended);
        const QString live = QStringLiteral(".qinghe-part-") + QString::number(running.id());
        QVERIFY(QDir().mkpath(dir.file("Export")));
        const QStringList goneAtWrite{"config.ini" + dead};
        // A name that merely ends like config.ini's partial is another
        // file's: a write of config.ini leaves it, a start takes it.
        const QStringList goneAtStart{"DBBackup/autobackup.lst" + dead, "Export/Temp.txt" + dead, "memo.txt" + dead,
                                      "xconfig.ini" + dead};
        const QStringList kept{"config.ini" + live,         "config.ini.sN8SHP",    "config.ini.part-1",
                               "notes.qinghe-part-x",       "notes.qinghe-part-1x", "config.ini" + dead + "x",
                               "config.ini" + dead + ".bak"};
        for (const QString &name : goneAtWrite + goneAtStart + kept)
            writePlain(dir.file(name), "partial");

        if (when == "write")
            QVERIFY(SafeFile::write(dir.file("config.ini"), "[JMVR]\n"));
        else
            QVERIFY(DbLinkComponent::OpenDB());
        for (const QString &name : goneAtWrite)
            QVERIFY2(!QFileInfo::exists(dir.file(name)), qPrintable(name));
        for (const QString &name : goneAtStart)
            QVERIFY2(QFileInfo::exists(dir.file(name)) == (when == "write"), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(dir.file(name)), qPrintable(name));
    }

    // A link under the partial name is never written through (the
    // settings file's partial included); a file the program makes anew
    // replaces a link lying under its own name too, where a settings file
    // kept elsewhere is written where its link leads (linkIsFollowed).
    void linksInTheWayAreNotFollowed_data()
    {
        QTest::addColumn<QString>("linked"); // the name holding a link to the victim
        QTest::addColumn<bool>("replace");
        const QString partial = QStringLiteral("config.ini.qinghe-part-") + QString::number(::getpid());
        QTest::newRow("partial of config.ini") << partial << false;
        QTest::newRow("partial of a new file") << partial << true;
        QTest::newRow("a new file's own name") << "config.ini" << true;
    }
    void linksInTheWayAreNotFollowed()
    {
        QFETCH(QString, linked);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim.txt");
        writePlain(victim, "the user's own");
        QVERIFY(QFile::link(victim, dir.filePath(linked)));
        const QString file = dir.filePath("config.ini");
        QVERIFY(SafeFile::write(file, "[JMVR]\n", replace ? SafeFile::AtLink::Replace : SafeFile::AtLink::Follow));
        QCOMPARE(readBytes(victim), QByteArray("the user's own"));
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(readBytes(file), QByteArray("[JMVR]\n"));
        QCOMPARE(namesIn(dir.path()), (QStringList{"config.ini", "victim.txt"}));
    }

    // An export or a print killed midway leaves its folder or file in the
    // temporary folder, named after its run; the next start (the sign-in)
    // removes those of runs that ended. A running copy's, names of another
    // form and links stay.
    void killedRunsTemporaryFilesGo()
    {
        TestSupport::ProgramDir dir;
        const qint64 ended = TestSupport::endedProcessId();
        QVERIFY(ended > 0);
        const TestSupport::RunningProcess running;
        QVERIFY(running.started());
        const QDir temp = QDir::temp();
        const QString app = QCoreApplication::applicationName();
        QVERIFY(!app.isEmpty());
        QVERIFY(QFileInfo(SafeFile::tempTemplate())
                    .fileName()
                    .startsWith(QStringLiteral("%1-%2-").arg(app).arg(QCoreApplication::applicationPid())));
        const QString dead = QStringLiteral("%1-%2-").arg(app).arg(ended);
        const QString live = QStringLiteral("%1-%2-").arg(app).arg(running.id());
        const QStringList goneFolders{dead + "Ab12Cd"};
        const QStringList goneFiles{dead + "Xy34Zw.pdf"};
        const QStringList keptFolders{live + "Ab12Cd", app + "-Qr56St", dead + "Ab12Cd-x", "other-" + dead + "Ab12Cd"};
        const QString victim = dir.file("victim");
        QVERIFY(QDir().mkpath(victim));
        writePlain(victim + "/keep.txt", "the user's own");
        const QString link = dead + "Lk78Mn";
        QStringList made;
        for (const QString &name : goneFolders + keptFolders) {
            QVERIFY(temp.mkpath(name));
            writePlain(temp.filePath(name + "/book.xlsx"), "a list");
            made << name;
        }
        for (const QString &name : goneFiles) {
            writePlain(temp.filePath(name), "%PDF");
            made << name;
        }
        QVERIFY(QFile::link(victim, temp.filePath(link)));
        made << link;
        const auto tidy = qScopeGuard([&] {
            for (const QString &name : made) {
                if (QFileInfo(temp.filePath(name)).isSymLink())
                    QFile::remove(temp.filePath(name));
                else if (QFileInfo(temp.filePath(name)).isDir())
                    QDir(temp.filePath(name)).removeRecursively();
                else
                    QFile::remove(temp.filePath(name));
            }
        });

        QVERIFY(DbLinkComponent::OpenDB());
        for (const QString &name : goneFolders + goneFiles)
            QVERIFY2(!QFileInfo::exists(temp.filePath(name)), qPrintable(name));
        for (const QString &name : keptFolders)
            QVERIFY2(QFileInfo::exists(temp.filePath(name + "/book.xlsx")), qPrintable(name));
        QVERIFY(QFileInfo(temp.filePath(link)).isSymLink());
        QCOMPARE(readBytes(victim + "/keep.txt"), QByteArray("the user's own"));
    }

    // The exit backup's list of its own files, refused by a full disk, stays
    // as it was: the files it names are still the exit backups'.
    void autoBackupListOnAFullDisk()
    {
        TestSupport::ProgramDir dir;
        TestSupport::MessageRecorder boxes;
        const auto realTime = qScopeGuard([] { Clock::reset(); });
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(23, 0)));
        QVERIFY(DbBackup::BackupDB());
        const QString list = DbBackup::autoBackupListFile();
        const QByteArray before = readBytes(list);
        QCOMPARE(before, QByteArray("202405062300.db\n"));
        Clock::set(QDateTime(QDate(2024, 5, 6), QTime(23, 1)));
        SafeFile::failWriteAt(1);
        QVERIFY(DbBackup::BackupDB());
        SafeFile::failWriteAt(0);
        QCOMPARE(readBytes(list), before);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(namesIn(dir.file("DBBackup")), (QStringList{"202405062300.db", "202405062301.db", "autobackup.lst"}));
    }
};

QEL_TEST_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
