/*
 * Feeds small source trees to the check-failpath.sh script and compares its verdict with each data
 * row. A verdicts row gives a file path, the file's text, an expected count and an expected report
 * text: either the clean summary or a path:line: entry naming the call. refusalWords builds one
 * such row per refusal word. theProgramPasses runs the script over the program's own sources.
 */
#include "EngineMain.h"
#include "EngineSupport.h"

#include <QTest>

// scripts/check-failpath.sh on small trees and on the program's own: a
// failure box shown past the error trap fails (through Dialogs, a refusal
// told as information, or a box of its own), questions, news and the trap
// itself pass.
class TestFailPathCheck : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        TestSupport::addOneFileVerdictColumns();
        // The report text expected when no box is found.
        const QString clean = QStringLiteral("0 failure box(es)");
        // The permitted path: a failure shown through ErrorTrap::show is not counted.
        QTest::newRow("through the trap") << "desk/frmRoom.cpp"
                                          << "void f() { ErrorTrap::show(Failure::refusal(tr(\"x\")), this); }\n"
                                          << 0 << clean;
        QTest::newRow("warning") << "desk/frmRoom.cpp"
                                 << "void f()\n{\n    Dialogs::warning(tr(\"x\"));\n}\n"
                                 << 1 << "desk/frmRoom.cpp:3: Dialogs::warning shows a failure";
        // Headers are scanned as well as sources.
        QTest::newRow("critical with a caption") << "desk/frmRoom.h"
                                                 << "inline void f() { Dialogs::critical(a, b); }\n"
                                                 << 1 << "desk/frmRoom.h:1: Dialogs::critical";
        QTest::newRow("plain box over two lines")
            << "desk/frmRoom.cpp"
            << "void f() {\n    Dialogs::message(\n        QMessageBox::NoIcon, text);\n}\n"
            << 1 << "desk/frmRoom.cpp:2: Dialogs::message";
        // A warning icon with only an OK button is a failure box.
        QTest::newRow("warning icon, OK only")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Warning, g(a, b), QMessageBox::Ok); }\n"
            << 1 << "desk/frmRoom.cpp:1: Dialogs::message";
        QTest::newRow("box with details") << "desk/frmRoom.cpp"
                                          << "void f() { Dialogs::messageWithDetails(QMessageBox::Critical, a, b); }\n"
                                          << 1 << "desk/frmRoom.cpp:1: Dialogs::messageWithDetails";
        // Yes and No buttons make this a question, which passes even with a warning icon. The "("
        // inside the text must not upset the reading of the arguments.
        QTest::newRow("a question with a warning icon")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Warning, tr(\"(\"),\n"
               "                            QMessageBox::Yes | QMessageBox::No); }\n"
            << 0 << clean;
        // Information texts that hold no refusal word pass, whether written with tr or joined from
        // strings.
        QTest::newRow("news of work done")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Information, tr(\"备份数据成功！\")); "
               "Dialogs::information(QStringLiteral(\"共删除\") + QString::number(n) + QStringLiteral(\"条！\")); }\n"
            << 0 << clean;
        QTest::newRow("a question of its own icon")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Question, tr(\"继续吗？\")); }\n"
            << 0 << clean;
        // An information box counts as a refusal when its text holds one of the refusal words, and
        // the report quotes the word it found.
        QTest::newRow("a refusal told as information")
            << "desk/frmRoom.cpp"
            << "void f()\n{\n    Dialogs::information(QStringLiteral(\"没有找到这个会员！\"));\n}\n"
            << 1
            << "desk/frmRoom.cpp:3: Dialogs::information shows a refusal past the error trap "
               "(ErrorTrap::show): its text reads \u201c没有\u201d";
        QTest::newRow("a refusal in an information message")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::message(QMessageBox::Information, tr(\"不能删除\")); }\n"
            << 1 << "desk/frmRoom.cpp:1: Dialogs::message shows a refusal";
        // When the text is handed in as a variable the script cannot read it, so the box is
        // counted.
        QTest::newRow("information handed a text whole")
            << "desk/frmRoom.cpp"
            << "void f() { Dialogs::information(problem); }\n"
            << 1
            << "desk/frmRoom.cpp:1: Dialogs::information shows a refusal past the error trap "
               "(ErrorTrap::show): its text is handed in whole";
        // An icon held in a variable is likewise counted as a failure box.
        QTest::newRow("an icon held in a variable") << "desk/frmRoom.cpp"
                                                    << "void f() { Dialogs::message(icon, text); }\n"
                                                    << 1 << "desk/frmRoom.cpp:1: Dialogs::message shows a failure";
        // Direct QMessageBox calls are counted whatever their kind, information and question
        // included.
        QTest::newRow("QMessageBox::critical") << "desk/frmRoom.cpp"
                                               << "void f() { QMessageBox::critical(this, tr(\"x\"), t); }\n"
                                               << 1 << "desk/frmRoom.cpp:1: QMessageBox::critical makes a box";
        QTest::newRow("QMessageBox::warning over two lines")
            << "desk/frmRoom.cpp"
            << "void f() {\n    QMessageBox::warning (\n        this, a, b);\n}\n"
            << 1 << "desk/frmRoom.cpp:2: QMessageBox::warning makes a box";
        QTest::newRow("QMessageBox::information")
            << "desk/frmRoom.cpp"
            << "void f() { QMessageBox::information(this, a, tr(\"保存成功\")); }\n"
            << 1 << "desk/frmRoom.cpp:1: QMessageBox::information makes a box";
        QTest::newRow("QMessageBox::question") << "desk/frmRoom.cpp"
                                               << "void f() { QMessageBox::question(this, a, b); }\n"
                                               << 1 << "desk/frmRoom.cpp:1: QMessageBox::question makes a box";
        // Constructing a QMessageBox is counted too, whether by new, as a variable or as a
        // temporary.
        QTest::newRow("new QMessageBox") << "desk/frmRoom.cpp"
                                         << "void f() { auto *box = new QMessageBox(this); box->open(); }\n"
                                         << 1 << "desk/frmRoom.cpp:1: new QMessageBox makes a box";
        QTest::newRow("a QMessageBox of its own")
            << "desk/frmRoom.cpp"
            << "void f()\n{\n    QMessageBox box;\n    box.setText(t);\n    box.exec();\n}\n"
            << 1 << "desk/frmRoom.cpp:3: QMessageBox box makes a box";
        QTest::newRow("a QMessageBox made with its icon")
            << "desk/frmRoom.cpp"
            << "void f() { QMessageBox(QMessageBox::Critical, a, b).exec(); }\n"
            << 1 << "desk/frmRoom.cpp:1: QMessageBox makes a box";
        QTest::newRow("QErrorMessage") << "desk/frmRoom.cpp"
                                       << "void f() { QErrorMessage::qtHandler()->showMessage(t); }\n"
                                       << 1 << "desk/frmRoom.cpp:1: QErrorMessage makes a box";
        // Naming the type in a return type, an enum value or a cast does not make a box.
        QTest::newRow("a box's buttons and a cast are no box")
            << "desk/frmRoom.cpp"
            << "QMessageBox::StandardButton f(QWidget *w) { if (qobject_cast<QMessageBox *>(w)) "
               "return QMessageBox::Yes; return QMessageBox::No; }\n"
            << 0 << clean;
        // Calls that appear inside comments or string literals are ignored.
        QTest::newRow("named in a comment and a text")
            << "desk/frmRoom.cpp"
            << "// not Dialogs::warning(x)\n/* Dialogs::critical(y) */\nconst char *s = \"Dialogs::warning(z)\";\n"
            << 0 << clean;
        // Files under widgets/Dialogs and under tests/ are exempt, even when they call the boxes
        // directly.
        QTest::newRow("the boxes themselves") << "widgets/Dialogs.h"
                                              << "inline void warning() { message(QMessageBox::Warning, t); }\n"
                                                 "void g() { Dialogs::warning(t); }\n"
                                              << 0 << clean;
        QTest::newRow("the boxes made by the boxes") << "widgets/Dialogs.cpp"
                                                     << "void g() { QMessageBox box; box.exec(); }\n"
                                                     << 0 << clean;
        QTest::newRow("tests") << "tests/box/tst_box.cpp"
                               << "void f() { Dialogs::warning(t); }\n"
                               << 0 << clean;
    }
    void verdicts()
    {
        // Runs the script on each row's file, with a desk/frmOther.cpp holding only an empty
        // function also handed in.
        TestSupport::verifyOneFileVerdict(QStringLiteral("check-failpath.sh"),
                                          {{QStringLiteral("desk/frmOther.cpp"), QStringLiteral("void g() {}\n")}});
    }

    // Each word that makes an information box a refusal, alone in its text:
    // one dropped from the script would let its boxes past the trap.
    void refusalWords_data()
    {
        TestSupport::addOneFileVerdictColumns();
        // Each word is placed inside a longer text, 会员…。, so the script must find the word within
        // the string and not only as the whole text.
        const char *words[] = {"没有", "没找到", "未找到", "找不到", "不能", "不可", "无法",   "失败",
                               "错误", "不存在", "不正确", "有误",   "已被", "请先", "请输入", "请选择"};
        for (const char *word : words) {
            const QString w = QString::fromUtf8(word);
            // Rows are named by the word itself, passed to newRow as UTF-8 bytes. The report
            // quotes the word between curly quotation marks.
            QTest::newRow(word) << "desk/frmRoom.cpp"
                                << QStringLiteral("void f() { Dialogs::information(tr(\"会员%1。\")); }\n").arg(w) << 1
                                << QStringLiteral("desk/frmRoom.cpp:1: Dialogs::information shows a refusal past the "
                                                  "error trap (ErrorTrap::show): its text reads \u201c%1\u201d")
                                       .arg(w);
        }
    }
    // Uses the rows from refusalWords_data and hands in no extra files.
    void refusalWords() { TestSupport::verifyOneFileVerdict(QStringLiteral("check-failpath.sh")); }

    // Every window of the program shows its failures through the trap.
    void theProgramPasses() { TestSupport::verifyProgramPasses(QStringLiteral("check-failpath.sh")); }
};

QEL_ENGINE_TEST_MAIN(TestFailPathCheck)
#include "tst_failpathcheck.moc"
