#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
               const QString &userHome = {}, const Vars &vars = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QINGHE_HOME"));
        if (!home.isNull())
            env.insert(QStringLiteral("QINGHE_HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("share")));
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
        p.start(QStringLiteral("bash"),
                QStringList{TestSupport::sourceDir() + QStringLiteral("/scripts/") + name} + args);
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
        QTest::newRow("percent") << "50%"
                                 << "\"%1/50%%/qinghe\"";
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
        QVERIFY2(run.err.contains(QStringLiteral("choose a folder outside")), qPrintable(run.err));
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
        QVERIFY2(run.err.contains(QStringLiteral("default program folder")), qPrintable(run.err));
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
        QVERIFY2(run.err.contains(QStringLiteral("cannot be made")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("install-deps")) && !run.out.contains(QStringLiteral("ninja")),
                 qPrintable(run.err + run.out));
        QVERIFY(!QFileInfo::exists(cwd + QStringLiteral("/a-file/ktv")));

        run = script(QStringLiteral("run.sh"), TestSupport::sourceDir() + QStringLiteral("/venue-data"), {}, cwd);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("choose a folder outside")), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("ninja")));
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
        QCOMPARE(run.err.contains(QStringLiteral("NOTE")), told);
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
        QVERIFY2(!run.err.contains(QStringLiteral("NOTE")), qPrintable(run.err));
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
        QVERIFY2(run.err.contains(QStringLiteral("takes no arguments")), qPrintable(run.err));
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
