#include "EngineMain.h"
#include "EngineSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// scripts/build.sh on a small project of its own: a build folder left
// half-configured is configured again, and two commands building at once
// take turns instead of writing into one build folder together.
// scripts/test.sh on a small set of tests of its own: one Ctrl-C ends the
// whole run.
class TestBuildScript : public QObject
{
    Q_OBJECT

    // A tree with the script and a project whose one target marks when it
    // starts and takes a while.
    static bool makeTree(const QString &root)
    {
        if (!QDir().mkpath(root + QStringLiteral("/scripts")))
            return false;
        if (!QFile::copy(TestSupport::sourceDir() + QStringLiteral("/scripts/build.sh"),
                         root + QStringLiteral("/scripts/build.sh")))
            return false;
        QFile project(root + QStringLiteral("/CMakeLists.txt"));
        if (!project.open(QIODevice::WriteOnly))
            return false;
        project.write("cmake_minimum_required(VERSION 3.16)\n"
                      "project(small NONE)\n"
                      "add_custom_target(slow ALL\n"
                      "    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/started\n"
                      "    COMMAND sleep 2\n"
                      "    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)\n");
        return true;
    }
    static void start(QProcess &p, const QString &root)
    {
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {root + QStringLiteral("/scripts/build.sh")});
    }
    static QString finish(QProcess &p, int *code)
    {
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(2000);
        }
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAll());
    }

    // A process that still runs (not gone, not a zombie).
    static bool running(const QString &pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
    }
    // The process group of a process, from /proc.
    static pid_t groupOf(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 2 ? pid_t(fields.at(2).toLongLong()) : 0;
    }

private slots:
    // Ctrl-C while CMake generates leaves its cache without the generator's
    // file; every later build then stopped at once.
    void configureCutShortIsDoneAgain()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(makeTree(tmp.path()));
        const QString build = tmp.filePath(QStringLiteral("build"));
        QProcess first;
        start(first, tmp.path());
        int code = -1;
        QString out = finish(first, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY(QFileInfo::exists(build + QStringLiteral("/CMakeCache.txt")));
        QFile::remove(build + QStringLiteral("/build.ninja"));
        QFile::remove(build + QStringLiteral("/Makefile"));
        QFile::remove(build + QStringLiteral("/built"));

        QProcess again;
        start(again, tmp.path());
        out = finish(again, &code);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY2(QFileInfo::exists(build + QStringLiteral("/built")), qPrintable(out));
    }

    // Two commands started at once in one clone: the second waits for the
    // first, says so, and then builds.
    void secondCommandWaitsItsTurn()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(makeTree(tmp.path()));
        const QString started = tmp.filePath(QStringLiteral("build/started"));
        QProcess first;
        start(first, tmp.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 60000);
        QProcess second;
        start(second, tmp.path());
        int firstCode = -1;
        const QString firstOut = finish(first, &firstCode);
        QVERIFY2(firstCode == 0, qPrintable(firstOut));
        // The first's build was over before the second could start its own.
        QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("build/built"))));
        int secondCode = -1;
        const QString secondOut = finish(second, &secondCode);
        QVERIFY2(secondCode == 0, qPrintable(secondOut));
        QVERIFY2(secondOut.contains(QStringLiteral("另一个命令正在编译")), qPrintable(secondOut));
    }

    // Ctrl-C reaches every process of the terminal's foreground group: CTest
    // ended the tests running then and went on with the rest, and the
    // folders those tests had made stayed in the temporary folder. One
    // Ctrl-C ends the whole run at once and removes them.
    void interruptEndsTheWholeTestRun()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString root = tmp.path();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/scripts")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/build")));
        QVERIFY(QFile::copy(TestSupport::sourceDir() + QStringLiteral("/scripts/test.sh"),
                            root + QStringLiteral("/scripts/test.sh")));
        const auto write = [](const QString &file, const QByteArray &text) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // The steps before the tests have nothing to do here.
        for (const char *step : {"install-deps.sh", "cups-setup.sh", "build.sh"})
            QVERIFY(write(root + QStringLiteral("/scripts/") + QLatin1String(step), "exit 0\n"));
        // The first test makes a folder in the temporary folder, as a test's
        // QTemporaryDir does, and runs until it is ended; the second runs
        // after it.
        QVERIFY(write(root + QStringLiteral("/first.sh"),
                      "d=\"$(mktemp -d)\"\necho \"$d $$\" >\"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\nexec sleep 60\n"));
        QVERIFY(write(root + QStringLiteral("/build/CTestTestfile.cmake"),
                      QStringLiteral("add_test(first /bin/sh \"%1/first.sh\" \"%1/first\")\n"
                                     "add_test(second /bin/sh -c \"touch '%1/second'\")\n"
                                     "set_tests_properties(second PROPERTIES DEPENDS first)\n")
                          .arg(root)
                          .toUtf8()));

        // The run in a process group of its own, as a terminal's foreground
        // command is.
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("setsid"), {QStringLiteral("bash"), root + QStringLiteral("/scripts/test.sh")});
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(root + QStringLiteral("/first")), 60000);
        const pid_t group = groupOf(run.processId());
        QVERIFY(group > 1 && group != ::getpgrp());
        QFile first(root + QStringLiteral("/first"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QStringList made = QString::fromUtf8(first.readAll()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(made.size(), 2);
        QVERIFY(QFileInfo(made.at(0)).isDir());

        QCOMPARE(::kill(-group, SIGINT), 0);
        int code = -1;
        const QString out = finish(run, &code);
        QCOMPARE(code, 130);
        QVERIFY2(out.contains(QStringLiteral("已中断")), qPrintable(out));
        QVERIFY2(!QFileInfo::exists(root + QStringLiteral("/second")), qPrintable(out));
        QVERIFY2(!QFileInfo::exists(made.at(0)), qPrintable(made.at(0)));
        QVERIFY2(!running(made.at(1)), qPrintable(made.at(1)));
    }
};

QEL_ENGINE_TEST_MAIN(TestBuildScript)
#include "tst_buildscript.moc"
