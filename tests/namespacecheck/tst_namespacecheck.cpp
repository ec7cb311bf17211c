/*
 * Runs the namespace checker script on single-header trees and on the program's own tree through
 * Qt's data-driven tests. verdicts_data builds one row per case, each with a header path, its
 * text, an expected number and the report line expected from the script. verdicts runs the shared
 * TestSupport helper once per row. theProgramPasses runs the same script over the real program.
 */
#include "EngineMain.h"
#include "EngineSupport.h"

#include <QTest>

// scripts/check-namespaces.sh on one-header trees and on the program's own:
// a header opening a namespace it is not named after fails; its own
// namespace, a forward declaration and a namespace nested in its own pass.
class TestNamespaceCheck : public QObject
{
    Q_OBJECT

private slots:
    // The values in each row must follow the column order set by addOneFileVerdictColumns: path,
    // header text, expected number, then expected report.
    void verdicts_data()
    {
        TestSupport::addOneFileVerdictColumns();
        // This is the report for a tree where no header is flagged, and every passing row shares
        // it.
        const QString clean = QStringLiteral("0 header(s)");
        QTest::newRow("its own namespace") << "foundation/Money.h"
                                           << "#pragma once\nnamespace Money {\nint a();\n} // namespace Money\n"
                                           << 0 << clean;
        QTest::newRow("another namespace")
            << "foundation/Result.h"
            << "#pragma once\nnamespace ResultDetail {\ntemplate<typename T>\nstruct W;\n} // namespace ResultDetail\n"
            << 1 << "foundation/Result.h: namespace ResultDetail";
        QTest::newRow("another namespace after its own")
            << "rules/Rules.h"
            << "#pragma once\nnamespace Rules {\nint a();\n} // namespace Rules\n\nnamespace Other {\nint b();\n} // "
               "namespace Other\n"
            << 1 << "rules/Rules.h: namespace Other";
        // SystemInfo holds only a forward declaration, so Settings.h passes even though it opens a
        // namespace it is not named after.
        QTest::newRow("a forward declaration")
            << "foundation/Settings.h"
            << "#pragma once\nnamespace SystemInfo {\nstruct SetupValueRecord;\n}\nnamespace Settings {\n}\n"
            << 0 << clean;
        QTest::newRow("nested in its own")
            << "widgets/Lists.h"
            << "#pragma once\nnamespace Lists {\nnamespace Detail {\nint a();\n}\n} // namespace Lists\n"
            << 0 << clean;
        // A struct keyword inside the body must not hide the opened namespace, so Other is still
        // reported.
        QTest::newRow("closed after a function returning a struct")
            << "rules/Rules.h"
            << "#pragma once\nnamespace Other {\nstruct Totals sum(int a);\n}\n"
            << 1 << "rules/Rules.h: namespace Other";
        // Opening the namespace with its brace on the next line or on the same line makes no
        // difference, and both are flagged.
        QTest::newRow("its brace on the next line") << "rules/Rules.h"
                                                    << "#pragma once\nnamespace Other\n{\nint b();\n}\n"
                                                    << 1 << "rules/Rules.h: namespace Other";
        QTest::newRow("all on one line") << "rules/Rules.h"
                                         << "#pragma once\nnamespace Other { int b(); }\n"
                                         << 1 << "rules/Rules.h: namespace Other";
        // The report names the whole qualified name, Other::Detail, not just its first part.
        QTest::newRow("a nested name") << "rules/Rules.h"
                                       << "#pragma once\nnamespace Other::Detail {\nint b();\n}\n"
                                       << 1 << "rules/Rules.h: namespace Other::Detail";
        QTest::newRow("several forward declarations")
            << "foundation/Settings.h"
            << "#pragma once\nnamespace SystemInfo {\nclass A;\nstruct B;\nenum class C : int;\n}\n"
            << 0 << clean;
        // A namespace written inside a comment or a string literal does not count as opening one.
        QTest::newRow("named in a comment and a text")
            << "foundation/Settings.h"
            << "#pragma once\n// namespace Other {\nconst char *s = \"namespace Other { int b(); }\";\n"
            << 0 << clean;
        // Headers under tests/ are not program headers, so a foreign namespace there passes.
        QTest::newRow("tests are no program headers") << "tests/box/Box.h"
                                                      << "#pragma once\nnamespace TestSupport {\nint a();\n}\n"
                                                      << 0 << clean;
    }
    // QtTest feeds each row of verdicts_data to this slot by the _data naming rule.
    void verdicts() { TestSupport::verifyOneFileVerdict(QStringLiteral("check-namespaces.sh")); }

    // Every header of the program holds the namespace it is named after.
    void theProgramPasses() { TestSupport::verifyProgramPasses(QStringLiteral("check-namespaces.sh")); }
};

QEL_ENGINE_TEST_MAIN(TestNamespaceCheck)
#include "tst_namespacecheck.moc"
