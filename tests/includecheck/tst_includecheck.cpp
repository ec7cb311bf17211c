/*
 * Runs scripts/check-includes.sh on a small tree of two libraries and checks its verdict, one data
 * row per case. The CMake files declare "high" as linking to "low", so high may include low's
 * headers but not the reverse. Each row adds files to the same six-file base tree.
 * verifyScriptVerdict builds the tree and runs the script on it. Rows cover an include from low up
 * into high and a circle between units A and C of high, reported as new, known or no longer there.
 */
#include "EngineMain.h"
#include "EngineSupport.h"

#include <QTest>

// scripts/check-includes.sh on small trees of two libraries, "low" below
// "high": what it lets pass and what it stops.
class TestIncludeCheck : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        // Each entry is "path|contents"; the path is relative to the tree's root, as the
        // scripts/include-circles.known rows show.
        QTest::addColumn<QStringList>("extra"); // file|text pairs added to the clean tree
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");

        // Adding C.cpp, which includes A.h, closes a loop: A.cpp already includes C.h, so units A
        // and C reach each other.
        const QString circle = QStringLiteral("high/C.cpp|#include \"A.h\"\n");
        // In the base tree, high/A.h includes low's B.h, which is the allowed direction, so
        // nothing is reported and the exit code is 0.
        QTest::newRow("clean tree") << QStringList() << 0 << QStringLiteral("0 include(s) up");
        QTest::newRow("include up the order")
            << QStringList{QStringLiteral("low/B.cpp|#include \"B.h\"\n#include \"A.h\"\n")} << 1
            << QStringLiteral("low/B.cpp:2: includes high/A.h, but high is not below low");
        QTest::newRow("new circle") << QStringList{circle} << 1 << QStringLiteral("new circle in high (2 units: A, C)");
        // The "# old" line shows that comment lines in the known-circles file are skipped, and
        // "high: A C" names the circle by its library and units.
        QTest::newRow("known circle") << QStringList{circle,
                                                     QStringLiteral("scripts/include-circles.known|# old\nhigh: A C\n")}
                                      << 0 << QStringLiteral("known circle in high");
        // A listed set that contains more units than the actual circle (A C D against A C) still
        // covers it.
        QTest::newRow("what is left of a known circle")
            << QStringList{circle, QStringLiteral("scripts/include-circles.known|high: A C D\n")} << 0
            << QStringLiteral("known circle in high");
        // The known entry must name the same library; an A C circle listed under low does not
        // excuse one in high.
        QTest::newRow("known elsewhere is no excuse")
            << QStringList{circle, QStringLiteral("scripts/include-circles.known|low: A C\n")} << 1
            << QStringLiteral("new circle in high");
        // The known line with no circle behind it is accepted (code 0), but the message asks for
        // the line to be removed.
        QTest::newRow("known circle gone") << QStringList{QStringLiteral("scripts/include-circles.known|high: A C\n")}
                                           << 0 << QStringLiteral("no longer a circle, delete its line");
    }
    void verdicts()
    {
        // Only the extra files are fetched here; the code and says columns are not read in this
        // function.
        QFETCH(QStringList, extra);
        QList<TestSupport::TreeFile> files{
            {QStringLiteral("low/CMakeLists.txt"), QStringLiteral("qel_add_library(low ENGINE PUBLIC Qt6::Core)\n")},
            {QStringLiteral("low/B.h"), QStringLiteral("#pragma once\n")},
            {QStringLiteral("high/CMakeLists.txt"), QStringLiteral("qel_add_library(high PUBLIC low)\n")},
            {QStringLiteral("high/A.h"), QStringLiteral("#pragma once\n#include \"B.h\"\n")},
            {QStringLiteral("high/A.cpp"), QStringLiteral("#include \"A.h\"\n#include \"C.h\"\n")},
            {QStringLiteral("high/C.h"), QStringLiteral("#pragma once\n")}};
        for (const QString &pair : extra) {
            // The split is at the first '|', so contents may hold further bars. For example,
            // "high/C.cpp|#include \"A.h\"\n" yields the path "high/C.cpp" and the text after the
            // bar as contents.
            const int bar = pair.indexOf(QLatin1Char('|'));
            files.append({pair.left(bar), pair.mid(bar + 1)});
        }
        TestSupport::verifyScriptVerdict(QStringLiteral("check-includes.sh"), files);
    }
};

QEL_ENGINE_TEST_MAIN(TestIncludeCheck)
#include "tst_includecheck.moc"
