#include "AutoRun.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// scripts/program-folder.sh lays out the venue's program folder and its menu
// entry. A second run refreshes the program and its delivered files and
// leaves every file of the venue's own as it was.
class TestProgramFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    struct Run
    {
        int code = -1;
        QString err;
        QString out;
    };

    // A built program folder of its own: the step copies whatever program
    // the build made.
    QString builtDir() const { return m_tmp.filePath(QStringLiteral("build/program")); }

    // Variables set for a script, or unset where the value is null.
    using Vars = QList<QPair<QString, QString>>;

    // Runs a script of the source tree as a user would: QINGHE_HOME as given
    // (unset when null), started in the folder `cwd` (the tests' own when empty).
    Run script(const QString &name, const QString &home, const QStringList &args = {}, const QString &cwd = {},
               const QString &userHome = {}, const Vars &vars = {}, bool asUser = false)
    {
        return command(
            QStringList{QStringLiteral("bash"), TestSupport::sourceDir() + QStringLiteral("/scripts/") + name} + args,
            home, cwd, userHome, vars, asUser);
    }
    // A command line as a user types it in the source tree.
    Run typed(const QString &line)
    {
        return command({QStringLiteral("bash"), QStringLiteral("-c"), line}, QString(), TestSupport::sourceDir());
    }
    Run command(const QStringList &command, const QString &home, const QString &cwd = {}, const QString &userHome = {},
                const Vars &vars = {}, bool asUser = false)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QINGHE_HOME"));
        if (!home.isNull())
            env.insert(QStringLiteral("QINGHE_HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("HOME"), userHome.isEmpty() ? m_tmp.path() : userHome);
        env.insert(QStringLiteral("QEL_PROGRAM_DIR"), builtDir());
        for (const auto &var : vars) {
            if (var.second.isNull())
                env.remove(var.first);
            else
                env.insert(var.first, var.second);
        }
        p.setProcessEnvironment(env);
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        // Permissions do not bind root: where the tests run as root, a check
        // of them runs as the user nobody.
        if (asUser && ::geteuid() == 0)
            p.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--")}
                        + command);
        else
            p.start(command.first(), command.mid(1));
        Run run;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(2000);
            return run;
        }
        run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.err = QString::fromUtf8(p.readAllStandardError());
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        return run;
    }
    Run layOut(const QString &home) { return script(QStringLiteral("program-folder.sh"), home); }
    QString configHome() const { return m_tmp.filePath(QStringLiteral("config")); }
    // The program an entry starts: its Exec value with the entry's and the
    // quoting's escapes undone as the desktop does (the rows' paths hold
    // blanks, "$" and "%", no other escape).
    static QString startedBy(const QString &entry)
    {
        QString exec = IniFile::ReadIniFile(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"), entry)
                           .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (exec.startsWith(QLatin1Char('"')) && exec.endsWith(QLatin1Char('"')))
            exec = exec.mid(1, exec.size() - 2).replace(QStringLiteral("\\$"), QStringLiteral("$"));
        return exec.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }

    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString &file, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    QString entryLine(const QString &key)
    {
        const QString text = QString::fromUtf8(
            bytes(m_tmp.filePath(QStringLiteral("share/applications/qinghe.desktop"))));
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.startsWith(key + QLatin1Char('=')))
                return line;
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        const QString program = builtDir() + QStringLiteral("/qinghe");
        write(program, "#!/bin/sh\necho built\n");
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    }

    void keepsTheVenuesFiles()
    {
        const QString home = m_tmp.filePath(QStringLiteral("venue"));
        const QString src = TestSupport::sourceDir();
        Run run = layOut(home);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        for (const char *dir : {"Data", "DBBackup", "Export", "Other", "Image", "webface", "help", "layouts"})
            QVERIFY2(QFileInfo(home + QLatin1Char('/') + QLatin1String(dir)).isDir(), dir);
        QCOMPARE(bytes(home + QStringLiteral("/qinghe")), bytes(builtDir() + QStringLiteral("/qinghe")));
        QVERIFY(QFileInfo(home + QStringLiteral("/qinghe")).isExecutable());
        QCOMPARE(bytes(home + QStringLiteral("/config.ini")), bytes(src + QStringLiteral("/resources/config.ini")));
        QCOMPARE(bytes(home + QStringLiteral("/layouts/DROutSale.json")),
                 bytes(src + QStringLiteral("/layouts/DROutSale.json")));
        QVERIFY(QFileInfo::exists(m_tmp.filePath(QStringLiteral("share/icons/hicolor/48x48/apps/qinghe.png"))));
        QVERIFY(QFileInfo::exists(m_tmp.filePath(QStringLiteral("share/icons/hicolor/16x16/apps/qinghe.png"))));
        QCOMPARE(entryLine(QStringLiteral("Name")), QStringLiteral("Name=青禾 KTV"));
        QCOMPARE(entryLine(QStringLiteral("Icon")), QStringLiteral("Icon=qinghe"));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + home);

        // The venue at work: its own files, and delivered ones gone stale.
        const QList<QPair<QString, QByteArray>> own = {
            {QStringLiteral("Data/dat.db"), "the venue's bills"},
            {QStringLiteral("Data/dat.db-wal"), "pending writes"},
            {QStringLiteral("DBBackup/dat_202403012300.bak"), "a backup"},
            {QStringLiteral("Export/Temp.txt"), "an exported list"},
            {QStringLiteral("Other/goods.xls"), "goods to import"},
            {QStringLiteral("config.ini"), "[JMVR]\nIsTopRun=1\n"},
            {QStringLiteral("Image/softname.jpg"), "the venue's picture"},
        };
        for (const auto &f : own)
            write(home + QLatin1Char('/') + f.first, f.second);
        write(home + QStringLiteral("/layouts/DROutSale.json"), "{}");
        write(home + QStringLiteral("/qinghe"), "an older program");

        run = layOut(home);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        for (const auto &f : own)
            QCOMPARE(bytes(home + QLatin1Char('/') + f.first), f.second);
        QCOMPARE(bytes(home + QStringLiteral("/qinghe")), bytes(builtDir() + QStringLiteral("/qinghe")));
        QVERIFY(QFileInfo(home + QStringLiteral("/qinghe")).isExecutable());
        QCOMPARE(bytes(home + QStringLiteral("/layouts/DROutSale.json")),
                 bytes(src + QStringLiteral("/layouts/DROutSale.json")));
    }

    // The path is one quoted argument in Exec, whatever it holds; Path is a
    // plain string.
    void menuEntryStartsTheProgramFromItsFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "ktv"
                               << "\"%1/ktv/qinghe\"";
        QTest::newRow("blank") << "my ktv"
                               << "\"%1/my ktv/qinghe\"";
        QTest::newRow("dollar") << "ktv$1"
                                << "\"%1/ktv\\\\$1/qinghe\"";
        QTest::newRow("quote") << "k\"tv"
                               << "\"%1/k\\\\\"tv/qinghe\"";
        QTest::newRow("semicolon") << "a;b"
                                   << "\"%1/a;b/qinghe\"";
    }
    void menuEntryStartsTheProgramFromItsFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, exec);
        const Run run = layOut(m_tmp.filePath(folder));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(entryLine(QStringLiteral("Exec")), QStringLiteral("Exec=") + exec.arg(m_tmp.path()));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + m_tmp.filePath(folder));
    }

    // Inside the source or the build tree the venue's data would go with it.
    void refusesAFolderInsideTheTrees_data()
    {
        QTest::addColumn<QString>("home");
        QTest::newRow("source") << TestSupport::sourceDir() + QStringLiteral("/venue-data");
        QTest::newRow("build") << QFileInfo(builtDir()).path() + QStringLiteral("/venue-data");
        QTest::newRow("program of the tests") << builtDir();
    }
    void refusesAFolderInsideTheTrees()
    {
        QFETCH(QString, home);
        const bool existed = QFileInfo::exists(home);
        const Run run = layOut(home);
        QVERIFY(run.code > 0);
        QVERIFY2(run.err.contains(QStringLiteral("请选择源代码和编译目录之外的文件夹")), qPrintable(run.err));
        QCOMPARE(QFileInfo::exists(home), existed);
    }

    // A relative folder is the one the command was started in, as for any
    // shell tool, not one next to the source tree.
    void relativeFolderFromWhereTheCommandStarted()
    {
        const QString today = m_tmp.filePath(QStringLiteral("work/today"));
        QVERIFY(QDir().mkpath(today));
        const Run run = script(QStringLiteral("program-folder.sh"), QStringLiteral("../venue"), {}, today);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed(), m_tmp.filePath(QStringLiteral("work/venue")));
        QVERIFY(QFileInfo(m_tmp.filePath(QStringLiteral("work/venue/Data"))).isDir());
        QVERIFY(!QFileInfo::exists(QFileInfo(TestSupport::sourceDir()).path() + QStringLiteral("/venue")));
    }

    // A clone lying where the default program folder would be is told before
    // any build, with how to choose another folder.
    void defaultFolderThatIsTheClone()
    {
        const QString userHome = m_tmp.filePath(QStringLiteral("clonehome"));
        QVERIFY(QDir().mkpath(userHome));
        QVERIFY(QFile::link(TestSupport::sourceDir(), userHome + QStringLiteral("/qinghe")));
        const Run run = script(QStringLiteral("program-folder.sh"), QString(), {QStringLiteral("--check")}, {},
                               userHome);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("默认的程序文件夹")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("QINGHE_HOME=")), qPrintable(run.err));
    }

    // A folder that cannot be made is refused by the run command before it
    // installs or builds anything, with the reason.
    void runRefusesAFolderItCannotMakeBeforeBuilding()
    {
        const QString file = m_tmp.filePath(QStringLiteral("a-file"));
        write(file, "not a folder");
        const QString cwd = m_tmp.path();
        Run run = script(QStringLiteral("run.sh"), QStringLiteral("a-file/ktv"), {}, cwd);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("无法创建")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("install-deps")) && !run.out.contains(QStringLiteral("ninja")),
                 qPrintable(run.err + run.out));
        QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/a-file/ktv")));

        run = script(QStringLiteral("run.sh"), TestSupport::sourceDir() + QStringLiteral("/venue-data"), {}, cwd);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("请选择源代码和编译目录之外的文件夹")), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("ninja")));

        // The desktop's launcher opens no entry whose path holds "%".
        run = script(QStringLiteral("run.sh"), QStringLiteral("10%off/ktv"), {}, cwd);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("请选择路径里没有 % 的文件夹")), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("ninja")));
        QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/10%off")));
    }

    // A "~" kept by quotes would name a folder "~" where the command
    // started, never what was meant: it is refused before anything is made,
    // with the value meant ("$HOME" as the shell reads it, or that user's
    // home folder).
    void quotedTildeIsRefused_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("folder"); // the folder the value would name under the current one
        QTest::newRow("home alone") << "~"
                                    << "QINGHE_HOME=\"$HOME\" bash scripts/run.sh"
                                    << "名为 ~ 的文件夹";
        QTest::newRow("under home") << "~/ktv"
                                    << "QINGHE_HOME=\"$HOME/ktv\" bash scripts/run.sh"
                                    << "名为 ~ 的文件夹";
        QTest::newRow("another user's home") << "~root/ktv"
                                             << "QINGHE_HOME=\"/root/ktv\" bash scripts/run.sh"
                                             << "名为 ~root 的文件夹";
        QTest::newRow("no such user") << "~qel-nobody-here/ktv"
                                      << "没有名为 qel-nobody-here 的用户"
                                      << "名为 ~qel-nobody-here 的文件夹";
    }
    void quotedTildeIsRefused()
    {
        QFETCH(QString, home);
        QFETCH(QString, told);
        QFETCH(QString, folder);
        const QString cwd = m_tmp.filePath(QStringLiteral("tilde"));
        QVERIFY(QDir().mkpath(cwd));
        for (const QStringList &args : {QStringList{QStringLiteral("--check")}, QStringList{}}) {
            const Run run = script(QStringLiteral("program-folder.sh"), home, args, cwd);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            QVERIFY2(run.err.contains(QStringLiteral("引号里的 ~ 不代表主目录")) && run.err.contains(told)
                         && run.err.contains(folder),
                     qPrintable(run.err));
            QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/~")));
        }
    }

    // A folder that holds the source or the build tree (the clone at
    // ~/qinghe/qinghe with the default folder, or QINGHE_HOME=$HOME with the
    // clone at ~/qinghe) would strew the venue's folders among the user's
    // own: refused before any build, and by the step alone, making nothing.
    void refusesAFolderThatHoldsTheTree_data()
    {
        QTest::addColumn<QString>("clone"); // where the clone lies, under the user's home
        QTest::addColumn<QString>("home"); // QINGHE_HOME under the user's home; null: unset
        QTest::addColumn<QString>("told");
        QTest::newRow("clone in the default folder") << "qinghe/qinghe" << QString() << "默认的程序文件夹";
        QTest::newRow("clone at ~/qinghe, the home folder chosen") << "qinghe"
                                                                   << ""
                                                                   << "QINGHE_HOME（";
        QTest::newRow("a folder two levels above the clone") << "work/src/qinghe"
                                                             << "work"
                                                             << "QINGHE_HOME（";
    }
    void refusesAFolderThatHoldsTheTree()
    {
        QFETCH(QString, clone);
        QFETCH(QString, home);
        QFETCH(QString, told);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString userHome = m_tmp.filePath(QStringLiteral("holds/") + tag);
        const QString src = userHome + QLatin1Char('/') + clone;
        // A clone of the tree: the step finds its source tree from where it lies.
        QVERIFY(QDir().mkpath(src + QStringLiteral("/scripts")));
        for (const char *file : {"scripts/program-folder.sh", "cmake/StageProgram.cmake", "resources/config.ini"}) {
            QVERIFY(QDir().mkpath(QFileInfo(src + QLatin1Char('/') + QLatin1String(file)).path()));
            QVERIFY(QFile::copy(TestSupport::sourceDir() + QLatin1Char('/') + QLatin1String(file),
                                src + QLatin1Char('/') + QLatin1String(file)));
        }
        const QString chosen = home.isNull() ? QString() : QDir::cleanPath(userHome + QLatin1Char('/') + home);
        const QString entry = m_tmp.filePath(QStringLiteral("share/applications/qinghe.desktop"));
        const QByteArray entryBefore = bytes(entry);
        for (const QStringList &args : {QStringList{QStringLiteral("--check")}, QStringList{}}) {
            const Run run = command(
                QStringList{QStringLiteral("bash"), src + QStringLiteral("/scripts/program-folder.sh")} + args, chosen,
                {}, userHome);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            QVERIFY2(run.err.contains(told) && run.err.contains(QStringLiteral("里面有")) && run.err.contains(src)
                         && run.err.contains(QStringLiteral("QINGHE_HOME=\"$HOME/qinghe-venue\"")),
                     qPrintable(run.err));
        }
        // Nothing laid out anywhere: no venue folder, no program, no entry.
        const QString folder = chosen.isNull() ? userHome + QStringLiteral("/qinghe") : chosen;
        for (const char *made : {"Data", "Image", "config.ini", ".qinghe.new"})
            QVERIFY2(!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(made)), made);
        QCOMPARE(bytes(entry), entryBefore);
    }

    // The program goes in as the file "qinghe": a folder or another thing of
    // that name is refused before any build, and left as it was.
    void refusesAQingheThatIsNoProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a named pipe") << "pipe";
    }
    void refusesAQingheThatIsNoProgram()
    {
        QFETCH(QString, kind);
        const QString home = m_tmp.filePath(QStringLiteral("noprogram-") + kind);
        const QString name = home + QStringLiteral("/qinghe");
        QVERIFY(QDir().mkpath(home));
        if (kind == QLatin1String("folder")) {
            write(name + QStringLiteral("/README.md"), "a clone's file");
        } else if (kind == QLatin1String("link")) {
            write(home + QStringLiteral("/elsewhere/README.md"), "a clone's file");
            QVERIFY(QFile::link(home + QStringLiteral("/elsewhere"), name));
        } else {
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {name}), 0);
        }
        const QString entry = m_tmp.filePath(QStringLiteral("share/applications/qinghe.desktop"));
        const QByteArray entryBefore = bytes(entry);
        for (const QStringList &args : {QStringList{QStringLiteral("--check")}, QStringList{}}) {
            const Run run = script(QStringLiteral("program-folder.sh"), home, args);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            QVERIFY2(run.err.contains(name + QStringLiteral("，但它不是程序")), qPrintable(run.err));
        }
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Data")));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.qinghe.new")));
        if (kind != QLatin1String("pipe"))
            QCOMPARE(bytes(name + QStringLiteral("/README.md")), QByteArray("a clone's file"));
        QCOMPARE(bytes(entry), entryBefore);
    }

    // "%" (the desktop opens no entry whose path holds it) and "\" (CMake,
    // which lays the files out, reads it as "/") are refused by the step
    // itself, not only by the run command, before anything is made or the
    // menu entry moved.
    void refusesOddCharactersInThePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("told");
        QTest::newRow("percent") << "odd/50%"
                                 << "请选择路径里没有 % 的文件夹";
        QTest::newRow("backslash") << "odd/a\\b"
                                   << "请选择路径里没有 \\ 的文件夹";
        QTest::newRow("percent in a parent") << "odd/10%off/ktv"
                                             << "请选择路径里没有 % 的文件夹";
    }
    void refusesOddCharactersInThePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, told);
        const QString venue = m_tmp.filePath(QStringLiteral("odd/venue"));
        Run run = layOut(venue);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QString entry = m_tmp.filePath(QStringLiteral("share/applications/qinghe.desktop"));
        const QByteArray entryBefore = bytes(entry);
        for (const QStringList &args : {QStringList{QStringLiteral("--check")}, QStringList{}}) {
            run = script(QStringLiteral("program-folder.sh"), m_tmp.filePath(folder), args);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            QVERIFY2(run.err.contains(told), qPrintable(run.err));
        }
        QVERIFY(!QFileInfo::exists(m_tmp.filePath(folder)));
        QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("odd/a"))));
        QCOMPARE(bytes(entry), entryBefore);
    }

    // The menu entry is the venue's way in: moved away from a folder that
    // holds a venue's database, the step says so, with both folders and the
    // command that points it back.
    void movingTheMenuEntryAwayFromAVenue_data()
    {
        QTest::addColumn<bool>("database"); // the first folder holds Data/dat.db
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("told");
        QTest::newRow("away from a venue") << true << false << true;
        QTest::newRow("away from a folder without data") << false << false << false;
        QTest::newRow("the same folder again") << true << true << false;
    }
    void movingTheMenuEntryAwayFromAVenue()
    {
        QFETCH(bool, database);
        QFETCH(bool, sameFolder);
        QFETCH(bool, told);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString venue = m_tmp.filePath(QStringLiteral("menu-") + tag + QStringLiteral("/qinghe"));
        const QString other = sameFolder ? venue
                                         : m_tmp.filePath(QStringLiteral("menu-") + tag + QStringLiteral("/ktv-rel"));
        Run run = layOut(venue);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        if (database)
            write(venue + QStringLiteral("/Data/dat.db"), "the venue's bills");

        run = layOut(other);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + other);
        QCOMPARE(run.err.contains(QStringLiteral("注意")), told);
        if (!told)
            return;
        const QString pointBack = QStringLiteral("QINGHE_HOME=\"%1\" bash scripts/program-folder.sh").arg(venue);
        QVERIFY2(run.err.contains(venue + QStringLiteral("/Data/dat.db")) && run.err.contains(other)
                     && run.err.contains(pointBack),
                 qPrintable(run.err));
        // What it says to run does point it back.
        run = layOut(venue);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + venue);
        QVERIFY2(!run.err.contains(QStringLiteral("注意")), qPrintable(run.err));
    }

    // The start-with-the-desktop entry (written by the options window) starts
    // the program by its path: a move points it at the new folder as it does
    // the menu entry, says so with both folders and the way back, and makes
    // none where there was none.
    void autostartEntryFollowsTheMove_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("entry"); // the option is on: the entry is there
        QTest::newRow("moved") << "auto/qinghe"
                               << "auto/ktv" << true;
        QTest::newRow("moved, blanks and a dollar") << "auto/my venue$1"
                                                    << "auto/new place" << true;
        QTest::newRow("the same folder again") << "auto/same"
                                               << "auto/same" << true;
        QTest::newRow("the same folder again, with a semicolon") << "auto/a;b"
                                                                 << "auto/a;b" << true;
        QTest::newRow("option off") << "auto/off"
                                    << "auto/off-new" << false;
    }
    void autostartEntryFollowsTheMove()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, entry);
        const QString venue = m_tmp.filePath(from);
        const QString other = m_tmp.filePath(to);
        const QString file = configHome() + QStringLiteral("/autostart/qinghe.desktop");
        QFile::remove(file);
        Run run = layOut(venue);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // The entry as the options window writes it.
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
        if (entry)
            QVERIFY(AutoRun::setProgramAutoRun(venue + QStringLiteral("/qinghe"), true));
        qputenv("XDG_CONFIG_HOME", config);
        const QByteArray before = bytes(file);

        run = layOut(other);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + other);
        if (!entry) {
            QVERIFY(!QFileInfo::exists(file));
            QVERIFY2(!run.err.contains(QStringLiteral("开机自动运行")), qPrintable(run.err));
            return;
        }
        QCOMPARE(startedBy(file), other + QStringLiteral("/qinghe"));
        if (venue == other) {
            QCOMPARE(bytes(file), before);
            QVERIFY2(!run.err.contains(QStringLiteral("开机自动运行")), qPrintable(run.err));
            return;
        }
        // Only Exec changed; the entry is still on.
        QStringList lines = QString::fromUtf8(bytes(file)).split(QLatin1Char('\n'));
        QStringList old = QString::fromUtf8(before).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), old.size());
        for (int i = 0; i < lines.size(); ++i)
            if (!old.at(i).startsWith(QStringLiteral("Exec=")))
                QCOMPARE(lines.at(i), old.at(i));
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
        QVERIFY(AutoRun::isProgramAutoRun());
        qputenv("XDG_CONFIG_HOME", config);
        const QString told = run.err.section(QStringLiteral("开机自动运行项 "), 1);
        QVERIFY2(told.startsWith(file) && told.contains(venue) && told.contains(other), qPrintable(run.err));
        const QString pointBack = told.section(QStringLiteral("要改回去，请运行："), 1)
                                      .section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(pointBack.startsWith(QStringLiteral("QINGHE_HOME=")), qPrintable(run.err));

        // What it says to run, typed as it stands, points both entries back.
        run = typed(pointBack);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(entryLine(QStringLiteral("Path")), QStringLiteral("Path=") + venue);
        QCOMPARE(startedBy(file), venue + QStringLiteral("/qinghe"));
    }

    // A folder that cannot be used is refused with advice that fits it: the
    // user's own folder is opened with chmod, a place only root can make is
    // made by root once, and another user's folder is never handed over.
    void refusedFolderAdvice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QStringList>("never");
        QTest::newRow("own folder that refuses writes")
            << "own"
            << "chmod u+rwx" << QStringList{QStringLiteral("sudo"), QStringLiteral("别人")};
        QTest::newRow("inside an own folder that refuses writes")
            << "own parent"
            << "chmod u+rwx" << QStringList{QStringLiteral("sudo"), QStringLiteral("别人")};
        QTest::newRow("behind another user's private folder")
            << "other"
            << "请选择您自己能写的文件夹" << QStringList{QStringLiteral("sudo"), QStringLiteral("chmod")};
        QTest::newRow("a place only root can make")
            << "root"
            << "sudo mkdir -p" << QStringList{QStringLiteral("chmod"), QStringLiteral("别人")};
        QTest::newRow("own folder whose contents are root's")
            << "root contents"
            << "sudo chown -R" << QStringList{QStringLiteral("chmod"), QStringLiteral("别人")};
        QTest::newRow("a folder of root's that holds files")
            << "root full"
            << "sudo chown -R" << QStringList{QStringLiteral("chmod"), QStringLiteral("别人"), QStringLiteral("mkdir")};
        QTest::newRow("an empty folder of root's") << "root empty"
                                                   << "sudo chown \""
                                                   << QStringList{QStringLiteral("chmod"), QStringLiteral("别人"),
                                                                  QStringLiteral("mkdir"), QStringLiteral("-R")};
    }
    void refusedFolderAdvice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, advice);
        QFETCH(QStringList, never);
        const bool root = ::geteuid() == 0;
        if (root && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root without setpriv: no user here is refused");
        // The user the check runs as: this one, or nobody under root.
        const QString owner = root ? QStringLiteral("65534:65534") : QString();
        const QString base = m_tmp.filePath(QStringLiteral("advice-") + kind)
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(QDir().mkpath(base));
        QFile::setPermissions(m_tmp.path(),
                              QFile::permissions(m_tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        const auto own = [&](const QString &folder) {
            if (root)
                QCOMPARE(QProcess::execute(QStringLiteral("chown"), {owner, folder}), 0);
            QVERIFY(QFile::setPermissions(folder,
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
        };
        QString home;
        if (kind == QLatin1String("own")) {
            home = base + QStringLiteral("/venue");
            QVERIFY(QDir().mkpath(home));
            own(home);
        } else if (kind == QLatin1String("own parent")) {
            own(base);
            home = base + QStringLiteral("/venue");
        } else if (kind == QLatin1String("other")) {
            if (root) {
                // Another user's venue behind that user's private folder.
                QVERIFY(QDir().mkpath(base + QStringLiteral("/venue/Data")));
                QCOMPARE(QProcess::execute(QStringLiteral("chown"),
                                           {QStringLiteral("-R"), QStringLiteral("12345:12345"), base}),
                         0);
                QVERIFY(QFile::setPermissions(
                    base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
                home = base + QStringLiteral("/venue");
            } else {
                if (::access("/root", X_OK) == 0)
                    QSKIP("no other user's private folder to try here");
                home = QStringLiteral("/root/qinghe");
            }
        } else if (kind == QLatin1String("root contents")) {
            // The venue copied in by root with "sudo cp -a".
            if (!root)
                QSKIP("only root can leave files of root's here");
            home = base + QStringLiteral("/venue");
            QVERIFY(QDir().mkpath(home + QStringLiteral("/Image")));
            QCOMPARE(QProcess::execute(QStringLiteral("chown"), {owner, home}), 0);
        } else if (kind.startsWith(QLatin1String("root "))) {
            // A folder root made (and, when full, filled), which this user
            // can read but not write.
            if (!root)
                QSKIP("only root can make a folder of root's here");
            QVERIFY(
                QFile::setPermissions(base, QFile::permissions(base) | QFileDevice::ReadOther | QFileDevice::ExeOther));
            home = base + QStringLiteral("/ktv");
            QVERIFY(QDir().mkpath(home));
            if (kind == QLatin1String("root full"))
                write(home + QStringLiteral("/Data/dat.db"), "the venue's bills");
        } else {
            if (root) {
                QVERIFY(QFile::setPermissions(
                    base, QFile::permissions(base) | QFileDevice::ReadOther | QFileDevice::ExeOther));
                home = base + QStringLiteral("/ktv");
            } else {
                if (::access("/", W_OK) == 0)
                    QSKIP("this user can write the root folder");
                home = QStringLiteral("/qinghe-venue-%1").arg(QCoreApplication::applicationPid());
            }
        }
        const Run run = script(QStringLiteral("program-folder.sh"), home, {QStringLiteral("--check")}, {}, {}, {},
                               true);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(advice), qPrintable(run.err));
        for (const QString &word : never)
            QVERIFY2(!run.err.contains(word), qPrintable(run.err));
        QVERIFY2(run.err.contains(home), qPrintable(run.err));
        if (root) {
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("0:0"), base});
            QFile::setPermissions(base, QFile::permissions(base) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // Without a display the program could only stop with Qt's message after
    // a long build: the run command says what is missing, in Chinese, and
    // builds nothing.
    void runWithoutADisplay_data()
    {
        QTest::addColumn<Vars>("display");
        QTest::addColumn<QString>("missing");
        const Vars none = {{QStringLiteral("DISPLAY"), QString()},
                           {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                           {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
        QTest::newRow("none") << none << QStringLiteral("DISPLAY 和 WAYLAND_DISPLAY 都没有设置");
        Vars x = none;
        x << qMakePair(QStringLiteral("DISPLAY"), QStringLiteral(":917"));
        QTest::newRow("X display not answering") << x << QStringLiteral("图形显示 :917 没有响应");
        Vars wayland = none;
        wayland << qMakePair(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-917"))
                << qMakePair(QStringLiteral("XDG_RUNTIME_DIR"), m_tmp.path());
        QTest::newRow("Wayland display missing") << wayland << QStringLiteral("Wayland 显示 wayland-917 不存在");
    }
    void runWithoutADisplay()
    {
        QFETCH(Vars, display);
        QFETCH(QString, missing);
        const Run run = script(QStringLiteral("run.sh"), m_tmp.filePath(QStringLiteral("no-display")), {}, {}, {},
                               display);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(missing) && run.err.contains(QStringLiteral("程序没有编译")), qPrintable(run.err));
        QVERIFY2(!run.out.contains(QStringLiteral("install-deps")) && !run.out.contains(QStringLiteral("ninja")),
                 qPrintable(run.out));
    }

    // The program takes no arguments, so the run command passes none on and
    // refuses them before building.
    void runTakesNoArguments()
    {
        const Run run = script(QStringLiteral("run.sh"), m_tmp.filePath(QStringLiteral("args")),
                               {QStringLiteral("--help")});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("不接受参数")), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("ninja")));
    }

    // cupsd and lpadmin live in /usr/sbin, which a normal user's PATH lacks:
    // CUPS installed there is found.
    void cupsFoundOutsideTheUsersPath()
    {
        if (!QFileInfo(QStringLiteral("/usr/sbin/cupsd")).isExecutable())
            QSKIP("CUPS is not installed here");
        const Run run = script(QStringLiteral("cups-setup.sh"), QString(), {QStringLiteral("--check")}, {}, {},
                               {{QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin")}});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("CUPS is installed"))
                     && !run.out.contains(QStringLiteral("not installed")),
                 qPrintable(run.out));
    }
};

QEL_TEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
