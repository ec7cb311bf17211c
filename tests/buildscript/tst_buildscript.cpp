#include "EngineMain.h"
#include "EngineSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// scripts/build.sh on a small project of its own: a build folder left
// half-configured is configured again, and two commands building at once
// take turns instead of writing into one build folder together.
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
};

QEL_ENGINE_TEST_MAIN(TestBuildScript)
#include "tst_buildscript.moc"
