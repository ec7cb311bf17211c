#include "EngineMain.h"
#include "EngineSupport.h"

#include <QTemporaryDir>
#include <QTest>

// scripts/check-failpath.sh on small trees and on the program's own: a
// failure box shown past the error trap fails, questions, information and
// the trap itself pass.
class TestFailPathCheck : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");

        const QString clean = QStringLiteral("0 failure box(es)");
        QTest::newRow("through the trap") << "desk/frmRoom.cpp"
                                          << "void f() { ErrorTrap::show(Failure::refusal(tr(\"x\")), this); }\n"
                                          << 0 << clean;
        QTest::newRow("warning") << "desk/frmRoom.cpp"
                                 << "void f()\n{\n    Dialogs::warning(tr(\"x\"));\n}\n"
                                 << 1 << "desk/frmRoom.cpp:3: Dialogs::warning shows a failure";
        QTest::newRow("critical with a caption") << "desk/frmRoom.h"
                                                 << "inline void f() { Dialogs::critical(a, b); }\n"
                                                 << 1 << "desk/frmRoom.h:1: Dialogs::critical";
        QTest::newRow("plain box over two lines")
            << "desk/frmRoom.cpp"
            << "void f() {\n    Dialogs::message(\n        QMessageBox::NoIcon, text);\n}\n"
            << 1 << "desk/frmRoom.cpp:2: Dialogs::message";
        QTest::newRow("warning icon, OK only")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Warning, g(a, b), QMessageBox::Ok); }\n"
            << 1 << "desk/frmRoom.cpp:1: Dialogs::message";
        QTest::newRow("box with details") << "desk/frmRoom.cpp"
                                          << "void f() { Dialogs::messageWithDetails(QMessageBox::Critical, a, b); }\n"
                                          << 1 << "desk/frmRoom.cpp:1: Dialogs::messageWithDetails";
        QTest::newRow("a question with a warning icon")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Warning, tr(\"(\"),\n"
               "                            QMessageBox::Yes | QMessageBox::No); }\n"
            << 0 << clean;
        QTest::newRow("information") << "desk/frmRoom.cpp"
                                     << "void f() { Dialogs::message(QMessageBox::Information, a); "
                                        "Dialogs::information(b); }\n"
                                     << 0 << clean;
        QTest::newRow("named in a comment and a text")
            << "desk/frmRoom.cpp"
            << "// not Dialogs::warning(x)\n/* Dialogs::critical(y) */\nconst char *s = \"Dialogs::warning(z)\";\n"
            << 0 << clean;
        QTest::newRow("the boxes themselves") << "widgets/Dialogs.h"
                                              << "inline void warning() { message(QMessageBox::Warning, t); }\n"
                                                 "void g() { Dialogs::warning(t); }\n"
                                              << 0 << clean;
        QTest::newRow("tests") << "tests/box/tst_box.cpp"
                               << "void f() { Dialogs::warning(t); }\n"
                               << 0 << clean;
    }
    void verdicts()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(TestSupport::writeTreeFile(dir.path(), QStringLiteral("desk/frmOther.cpp"),
                                           QStringLiteral("void g() {}\n")));
        QVERIFY(TestSupport::writeTreeFile(dir.path(), file, text));
        const TestSupport::ScriptRun run = TestSupport::runCheckScript(QStringLiteral("check-failpath.sh"), dir.path());
        QVERIFY2(run.output.contains(says), qPrintable(run.output));
        QCOMPARE(run.code, code);
    }

    // Every window of the program shows its failures through the trap.
    void theProgramPasses()
    {
        const TestSupport::ScriptRun run = TestSupport::runCheckScript(QStringLiteral("check-failpath.sh"),
                                                                       TestSupport::sourceDir());
        QVERIFY2(run.code == 0, qPrintable(run.output));
    }
};

QEL_ENGINE_TEST_MAIN(TestFailPathCheck)
#include "tst_failpathcheck.moc"
