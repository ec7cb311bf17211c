#include "EngineMain.h"
#include "EngineSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// scripts/check-format.sh and check-names.sh on a small git tree of their
// own: each ends with one line saying what it found and what to run, and
// fails with 1 (check-format once ended with xargs's bare 123 and no word).
class TestCheckLines : public QObject
{
    Q_OBJECT

    // A git tree with the script and what it reads, plus the files given
    // (name|text pairs), all in the index.
    static bool makeTree(const QString &root, const QString &script, const QStringList &files)
    {
        // The real scripts and config are copied from the source tree, so each test tree checks
        // against the same rules as the repository itself.
        const QString src = TestSupport::sourceDir();
        if (!QDir().mkpath(root + QStringLiteral("/scripts")))
            return false;
        // If any copy fails, the whole tree fails, so a script never runs on a partial tree.
        for (const QString &own : {QStringLiteral("scripts/") + script, QStringLiteral(".clang-format"),
                                   QStringLiteral("scripts/kept-names.txt")})
            if (!QFile::copy(src + QLatin1Char('/') + own, root + QLatin1Char('/') + own))
                return false;
        for (const QString &pair : files) {
            // Splits at the first bar only, so a file's text may itself contain bars.
            const int bar = pair.indexOf(QLatin1Char('|'));
            if (!TestSupport::writeTreeFile(root, pair.left(bar), pair.mid(bar + 1)))
                return false;
        }
        // init runs before add because add needs a repository; "add ." then puts every written and
        // copied file in the index.
        for (const QStringList &args : {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
                                        QStringList{QStringLiteral("add"), QStringLiteral(".")}}) {
            QProcess git;
            git.setWorkingDirectory(root);
            git.start(QStringLiteral("git"), args);
            // A git that runs past 30 seconds or exits nonzero fails the tree, and the QVERIFY on
            // makeTree then fails the row.
            if (!git.waitForFinished(30000) || git.exitCode() != 0)
                return false;
        }
        return true;
    }

    // Trimming first drops the trailing newline, so section(-1) gives the last line with text
    // rather than an empty one; "a\nb\n" gives "b".
    static QString lastLine(const QString &output) { return output.trimmed().section(QLatin1Char('\n'), -1); }

private slots:
    void lastLineSaysWhatToDo_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("tool"); // what the check needs installed
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // tidy is expected to pass both checks, so it serves as the clean file in every row and
        // shows that clean files are not counted.
        const QString tidy = QStringLiteral("low/A.cpp|int answer()\n{\n    return 42;\n}\n");
        QTest::newRow("format: all formatted")
            << "check-format.sh"
            << "clang-format-14" << QStringList{tidy} << 0 << "check-format: every C++ file follows .clang-format";
        // B.cpp and C.h both break the layout and tidy does not, so the expected count is 2.
        QTest::newRow("format: two files differ")
            << "check-format.sh"
            << "clang-format-14"
            << QStringList{tidy, QStringLiteral("low/B.cpp|int  b( ) { return 1; }\n"),
                           QStringLiteral("low/C.h|int   c ;\n")}
            << 1 << "check-format: 2 C++ file(s) differ from .clang-format; format them with: git ls-files";
        QTest::newRow("names: camelCase")
            << "check-names.sh"
            << "ctags" << QStringList{tidy} << 0 << "check-names: every function of our own is camelCase";
        // LoadAll is the only function whose name starts with a capital, so exactly one is
        // counted.
        QTest::newRow("names: a capitalised function")
            << "check-names.sh"
            << "ctags" << QStringList{tidy, QStringLiteral("low/B.cpp|int LoadAll()\n{\n    return 1;\n}\n")} << 1
            << "check-names: 1 function(s) named in capitalised words; rename them in camelCase";
    }
    void lastLineSaysWhatToDo()
    {
        QFETCH(QString, script);
        QFETCH(QString, tool);
        QFETCH(QStringList, files);
        QFETCH(int, code);
        QFETCH(QString, says);
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP("the check's tool is not installed here");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTree(dir.path(), script, files));
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // The script runs from the tree root, so any relative paths it uses resolve inside this
        // tree.
        p.start(QStringLiteral("bash"), {dir.filePath(QStringLiteral("scripts/") + script)});
        QVERIFY(p.waitForFinished(60000));
        // Both streams are joined, so the verdict is found whichever stream the script writes it
        // to; the whole output is printed when the check fails.
        const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), code);
        // Only a prefix is compared, so the rest of the line, such as the command to run, can
        // vary.
        QVERIFY2(lastLine(output).startsWith(says), qPrintable(output));
    }
};

QEL_ENGINE_TEST_MAIN(TestCheckLines)
#include "tst_checklines.moc"
