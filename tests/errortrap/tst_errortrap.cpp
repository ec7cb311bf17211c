/*
 * Qt Test cases that throw failures through ErrorTrap, NotedFailures and attempt, then compare the
 * message boxes a MessageRecorder captured: their texts, icons and captions. A body goes to
 * ErrorTrap::run, runRead, NotedFailures::tolerate or a widget's signal, and the test checks both
 * the return value or rethrow and the expected wording. Failed reads noted with NotedFailures::add
 * wait under Collector or Gathering scopes. They are shown when the scope ends, when
 * showNotedFailures is called, or at once when no scope is open. Because of that, several tests
 * check the box list both inside and after a scope. Each test builds its recorder before the
 * trapped call, and calls clear between phases so that texts() holds only the next phase's boxes.
 */
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "NotedFailures.h"
#include "Result.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using TestSupport::MessageRecorder;

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TestErrorTrap : public QObject
{
    Q_OBJECT

private slots:
    void trappedErrorsShowTheUnexpectedErrorBox_data()
    {
        // kind picks which branch of the switch below throws; text is the one box expected for
        // that row.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("database error")
            << 0 << QStringLiteral("Error 19 (UNIQUE constraint failed) in procedure SaveData of Form frmHouse");
        QTest::newRow("numbered failure")
            << 1 << QStringLiteral("Error 91 (包厢数据读取失败) in procedure SaveData of Form frmHouse");
        QTest::newRow("overflow") << 2 << QStringLiteral("Error 6 (数值溢出) in procedure SaveData of Form frmHouse");
        QTest::newRow("any other error") << 3
                                         << QStringLiteral("Error 5 (坏了) in procedure SaveData of Form frmHouse");
        // The last row throws an int, which is no exception class at all, yet still yields a
        // numbered box with the same procedure and Form.
        QTest::newRow("not an exception class")
            << 4 << QStringLiteral("Error 5 (未知错误) in procedure SaveData of Form frmHouse");
    }
    void trappedErrorsShowTheUnexpectedErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        MessageRecorder boxes;
        bool after = false;
        // The procedure and holder names passed here become "in procedure SaveData of Form
        // frmHouse" in every expected text.
        const bool ok = ErrorTrap::run(QStringLiteral("SaveData"), QStringLiteral("frmHouse"), [&] {
            switch (kind) {
            case 0:
                throw DbError::failed(19, QStringLiteral("UNIQUE constraint failed"));
            case 1:
                throw Failure::Raised(Failure::error(91, QStringLiteral("包厢数据读取失败")));
            case 2:
                throw Utils::overflowError();
            case 3:
                throw std::runtime_error("坏了");
            default:
                throw 42;
            }
            // Every branch of the switch throws, so this assignment never runs; the check on after
            // confirms run did not resume the body.
            after = true;
        });
        // run returns false when the body threw.
        QVERIFY(!ok);
        QVERIFY(!after);
        // Exactly one box is expected, so the trap shows the error once and adds nothing more.
        QCOMPARE(boxes.texts(), QStringList{text});
        // The unexpected-error box has no icon in any row.
        QCOMPARE(boxes.shown[0].icon, QMessageBox::NoIcon);
    }

    // A read that raised has shown nothing: at a window's own read it shows
    // the read's box alone and the window goes on; reaching a procedure's
    // trap, the read's box comes first, then the procedure's.
    void failedReadShowsItsOwnBoxFirst()
    {
        MessageRecorder boxes;
        // The third argument names the read's procedure; its box says GetRecordSet of Module
        // ZRmdDbAccess, a holder this call never names.
        const Failure::Raised read = DbError::failed(9999, QStringLiteral("injected fault at read 1"),
                                                     QStringLiteral("GetRecordSet"));
        const QString readBox = QStringLiteral(
            "Error 9999 (injected fault at read 1) in procedure GetRecordSet of Module ZRmdDbAccess");
        // runRead returns false, having already shown the read's own box.
        QVERIFY(!ErrorTrap::runRead([&] { throw read; }));
        QCOMPARE(boxes.texts(), QStringList{readBox});
        boxes.clear();
        // The same read thrown under run gives two boxes: the read's first, then one naming Init
        // of Form frmHouse with the read's number and text.
        QVERIFY(!ErrorTrap::run(QStringLiteral("Init"), QStringLiteral("frmHouse"), [&] { throw read; }));
        QCOMPARE(
            boxes.texts(),
            (QStringList{readBox,
                         QStringLiteral("Error 9999 (injected fault at read 1) in procedure Init of Form frmHouse")}));
        // A failed statement is no read: it passes through the read's trap.
        boxes.clear();
        // A failure built without a procedure name is not taken as a read, so runRead rethrows it
        // and shows nothing.
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, ErrorTrap::runRead([] {
                                     throw DbError::failed(19, QStringLiteral("UNIQUE constraint failed"));
                                 }));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A service's own error over a failed read: the read's box first, then
    // the service's wording, at either trap that reports it.
    void serviceErrorOverAFailedRead()
    {
        MessageRecorder boxes;
        const Failure::Raised read = DbError::failed(9999, QStringLiteral("injected fault at read 1"),
                                                     QStringLiteral("GetRecordSet"));
        const QString readBox = QStringLiteral(
            "Error 9999 (injected fault at read 1) in procedure GetRecordSet of Module ZRmdDbAccess");
        // The service notes the read and then throws its own error, so the read is pending when a
        // trap catches the error.
        const auto service = [&] {
            NotedFailures::add(read);
            throw DbError::failed(-1, QStringLiteral("读取商品资料失败"));
        };
        QVERIFY(!ErrorTrap::run(QStringLiteral("SaveData"), QStringLiteral("frmOutSale"), service));
        QCOMPARE(boxes.texts(),
                 (QStringList{readBox,
                              QStringLiteral("Error -1 (读取商品资料失败) in procedure SaveData of Form frmOutSale")}));
        boxes.clear();
        // This run overload takes a context description instead of procedure and holder; its box
        // has two lines, the error's text after 错误信息 and the context after 错误描述.
        QVERIFY(!ErrorTrap::run(QStringLiteral("打印时发生错误！"), service));
        QCOMPARE(boxes.texts(),
                 (QStringList{readBox, QStringLiteral("错误信息: 读取商品资料失败\n错误描述: 打印时发生错误！")}));
        // Not a read: it passes through the read's trap, and the read stays
        // with the collector for the trap that reports the error.
        boxes.clear();
        {
            // While this collector is open, the noted read waits in it rather than showing.
            NotedFailures::Collector reads;
            QVERIFY_THROWS_EXCEPTION(Failure::Raised, ErrorTrap::runRead(service));
            QVERIFY(boxes.shown.isEmpty());
            QCOMPARE(NotedFailures::pending(), 1);
        }
        // Closing the collector shows the read that stayed pending.
        QCOMPARE(boxes.texts(), QStringList{readBox});
    }

    // Reads noted under nested collectors: an inner one's leftovers join the
    // outer one after what it already holds; the outermost shows them when
    // it ends; with none open a read shows at once. A body that finishes
    // under run shows its reads after it, in order.
    void failedReadsKeepTheirOrderUpTheCollectors()
    {
        MessageRecorder boxes;
        // read(n) and box(n) build a numbered read and its expected box text, so the order of
        // boxes can be checked by number.
        const auto read = [](int n) {
            return DbError::failed(9999, QStringLiteral("injected fault at read %1").arg(n),
                                   QStringLiteral("GetRecordSet"));
        };
        const auto box = [](int n) {
            return QStringLiteral("Error 9999 (injected fault at read %1) in procedure GetRecordSet of Module "
                                  "ZRmdDbAccess")
                .arg(n);
        };
        {
            NotedFailures::Collector outer;
            NotedFailures::add(read(1));
            {
                NotedFailures::Collector inner;
                // tolerate returns false when the body throws a read and notes it under the
                // innermost collector; it returns true for a body that finishes.
                QVERIFY(!NotedFailures::tolerate([&] { throw read(2); }));
                QVERIFY(NotedFailures::tolerate([] {}));
                // The inner collector holds only read 2; read 1 stays with the outer one.
                QCOMPARE(NotedFailures::pending(), 1);
            }
            // When the inner collector closed, its read joined the outer one after read 1: two
            // pending, still no box.
            QCOMPARE(NotedFailures::pending(), 2);
            QVERIFY(boxes.shown.isEmpty());
        }
        QCOMPARE(boxes.texts(), (QStringList{box(1), box(2)}));

        boxes.clear();
        // No collector is open here, so the read shows at once.
        NotedFailures::add(read(3));
        QCOMPARE(boxes.texts(), QStringList{box(3)});

        boxes.clear();
        // Inside run the reads wait: no box appears until the body returns, then boxes 4 and 5
        // follow in the order noted.
        QVERIFY(ErrorTrap::run(QStringLiteral("Init"), QStringLiteral("frmHouse"), [&] {
            NotedFailures::add(read(4));
            NotedFailures::add(read(5));
            QVERIFY(boxes.shown.isEmpty());
        }));
        QCOMPARE(boxes.texts(), (QStringList{box(4), box(5)}));

        // A modal dialog opened inside an operation tells its own reads as
        // it meets them, not when the operation ends.
        boxes.clear();
        // The driver calls the registered handler when a dialog with object name dlgApart is run
        // through Dialogs::execModal.
        TestSupport::ModalDriver driver;
        QStringList shownInside;
        driver.on("dlgApart", [&](QDialog *) {
            NotedFailures::add(read(6));
            shownInside = boxes.texts();
        });
        // Read 7 is noted before the dialog opens but shows after run ends, while read 6, noted
        // inside the dialog, shows before the dialog closes.
        QVERIFY(ErrorTrap::run(QStringLiteral("Init"), QStringLiteral("frmHouse"), [&] {
            NotedFailures::add(read(7));
            QDialog d;
            d.setObjectName("dlgApart");
            Dialogs::execModal(&d);
        }));
        QCOMPARE(shownInside, QStringList{box(6)});
        QCOMPARE(boxes.texts(), (QStringList{box(6), box(7)}));

        // Other errors pass through tolerate and note nothing.
        NotedFailures::Collector reads;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, NotedFailures::tolerate([] { throw std::runtime_error("x"); }));
        // The runtime_error escaped tolerate, and the open collector gained nothing.
        QCOMPARE(NotedFailures::pending(), 0);
    }

    // A step's failure noted as its text takes its place among the failed
    // reads: a box each in the order noted, or under a Gathering one box,
    // each text once, joined by line breaks. With no collector open it
    // shows at once.
    void stepTextsTakeTheirPlaceAmongTheReads()
    {
        const QString read = QStringLiteral("Error 1 (no such table: s_log) in procedure GetRecordSet of Module "
                                            "ZRmdDbAccess");
        // remind appears twice in the expected list because note adds remindFailed twice.
        const QString remind = QStringLiteral(
            "Error 75 (config.ini 写入失败：Remind（磁盘空间不足）) in procedure SaveInfo of Form frmMain");
        const QString refurbish = QStringLiteral(
            "Error 5 (设置保存失败：RefurbishTime) in procedure SaveInfo of Form frmMain");
        // Given a procedure and a holder, Failure::error yields text in the same "Error n (...) in
        // procedure ... of Form ..." shape as a read's box.
        const Failure remindFailed = Failure::error(75, QStringLiteral("config.ini 写入失败：Remind（磁盘空间不足）"),
                                                    QStringLiteral("SaveInfo"), QStringLiteral("frmMain"));
        const Failure refurbishFailed = Failure::error(5, QStringLiteral("设置保存失败：RefurbishTime"),
                                                       QStringLiteral("SaveInfo"), QStringLiteral("frmMain"));
        // Four failures in a fixed order: remind, one read, refurbish, remind again.
        auto note = [&] {
            NotedFailures::add(remindFailed);
            NotedFailures::add(
                DbError::failed(1, QStringLiteral("no such table: s_log"), QStringLiteral("GetRecordSet")));
            NotedFailures::add(refurbishFailed);
            NotedFailures::add(remindFailed);
        };
        MessageRecorder boxes;
        {
            NotedFailures::Collector apart;
            note();
            QCOMPARE(NotedFailures::pending(), 4);
            // showNotedFailures empties the open collector at once, one box per failure, duplicate
            // included, in the order noted.
            ErrorTrap::showNotedFailures();
            QCOMPARE(NotedFailures::pending(), 0);
        }
        QCOMPARE(boxes.texts(), (QStringList{remind, read, refurbish, remind}));

        boxes.clear();
        {
            // Under Gathering the same four notes give one box: the repeated remind appears once,
            // and the texts are joined by line breaks in first-seen order.
            NotedFailures::Gathering together;
            note();
            ErrorTrap::showNotedFailures();
        }
        QCOMPARE(boxes.texts(), QStringList{remind + "\n" + read + "\n" + refurbish});
        // The gathered box has no icon.
        QCOMPARE(boxes.shown.at(0).icon, QMessageBox::NoIcon);

        boxes.clear();
        // No collector is open, so a step's failure also shows at once and without an icon.
        NotedFailures::add(refurbishFailed);
        QCOMPARE(boxes.texts(), QStringList{refurbish});
        QCOMPARE(boxes.shown.at(0).icon, QMessageBox::NoIcon);
    }

    void moduleHoldersAreNamedAsModules()
    {
        MessageRecorder boxes;
        // ErrorText::ErrorPlace::Module changes the holder's word from Form to Module; the return
        // value is not checked here.
        ErrorTrap::run(
            QStringLiteral("PruneLog"), QStringLiteral("mdThis"), [] { throw DbError::failed(1, QStringLiteral("x")); },
            ErrorText::ErrorPlace::Module);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Error 1 (x) in procedure PruneLog of Module mdThis")});
    }

    void aBodyThatFinishesShowsNothing()
    {
        MessageRecorder boxes;
        int runs = 0;
        // A finishing body runs exactly once, run returns true, and no box appears.
        QVERIFY(ErrorTrap::run(QStringLiteral("Init"), QStringLiteral("frmMain"), [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(boxes.shown.isEmpty());
    }

    // An error no handler caught reaches the application's guard: its box
    // names the window and the control's procedure, and the window goes on.
    void escapedErrorsAreCaughtByTheApplication_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("click") << "click"
                               << "Error 19 (UNIQUE constraint failed) in procedure cmdGo_Click of Form frmProbe";
        QTest::newRow("Enter") << "enter"
                               << "Error 19 (UNIQUE constraint failed) in procedure txtCode_KeyPress of Form frmProbe";
        QTest::newRow("timer") << "timer"
                               << "Error 19 (UNIQUE constraint failed) in procedure tmrPoll_Timer of Form frmProbe";
    }
    // The box text joins each control's object name with its event, as cmdGo_Click,
    // txtCode_KeyPress or tmrPoll_Timer, and takes the form's object name as the holder.
    void escapedErrorsAreCaughtByTheApplication()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QDialog form;
        form.setObjectName("frmProbe");
        auto *go = new QPushButton("go", &form);
        go->setObjectName("cmdGo");
        auto *code = new QLineEdit(&form);
        code->setObjectName("txtCode");
        code->move(0, 40);
        auto *poll = new QTimer(&form);
        poll->setObjectName("tmrPoll");
        // Single-shot, so each start(0) in act fires the timeout once.
        poll->setSingleShot(true);
        int ran = 0;
        const auto fail = [&] {
            ++ran;
            throw DbError::failed(19, QStringLiteral("UNIQUE constraint failed"));
        };
        // Each signal calls fail, which throws out of the slot, so only the application's guard
        // can catch it.
        connect(go, &QPushButton::clicked, &form, fail);
        connect(code, &QLineEdit::returnPressed, &form, fail);
        connect(poll, &QTimer::timeout, &form, fail);
        form.show();
        // Waits for the form to be exposed so the simulated click and key press reach a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        MessageRecorder boxes;
        // escapedCount is checked relative to its value here, since earlier escapes may already
        // have raised it.
        const int before = ErrorTrap::escapedCount();
        const auto act = [&] {
            if (how == "click")
                QTest::mouseClick(go, Qt::LeftButton);
            else if (how == "enter")
                QTest::keyClick(code, Qt::Key_Return);
            else
                poll->start(0);
        };
        act();
        // QTRY_COMPARE spins the event loop until the slot has run; the timer case fires only from
        // the loop.
        QTRY_COMPARE(ran, 1);
        QCOMPARE(boxes.texts(), QStringList{text});
        QCOMPARE(ErrorTrap::escapedCount(), before + 1);
        // The same control works (and fails the same way) again.
        boxes.clear();
        // A second act shows the guard left the control, its connection and the form working.
        act();
        QTRY_COMPARE(ran, 2);
        QCOMPARE(boxes.texts(), QStringList{text});
        QVERIFY(form.isVisible());
    }

    // A failure raised below a service comes back out of attempt as it was
    // built, refusals too: the box shows its text, icon and caption, then
    // the focus lands on the input to mend.
    void raisedFailuresComeBackWhole()
    {
        QDialog form;
        auto *code = new QLineEdit(&form);
        code->setObjectName(QStringLiteral("txtCode"));
        code->setText(QStringLiteral("M1"));
        auto *other = new QLineEdit(&form);
        form.show();
        // Focus starts on the other edit, so the later check proves show moved it to txtCode.
        other->setFocus();
        MessageRecorder boxes;
        // attempt catches the thrown Failure::Raised and returns a Result that tests false and
        // carries the failure as built.
        const Result<int> refused = attempt([]() -> int {
            throw Failure::Raised(Failure::refusal(QStringLiteral("请先输入会员编号！"), Failure::Icon::Information)
                                      .titled(QStringLiteral("会员充值"))
                                      .focusOn(QStringLiteral("txtCode")));
        });
        QVERIFY(!refused);
        // Given the form, show sets focus on the child named by the failure's focusOn, besides
        // showing the box.
        ErrorTrap::show(refused.failure(), &form);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请先输入会员编号！")});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Information);
        QCOMPARE(boxes.shown[0].caption, QStringLiteral("会员充值"));
        // QTRY_VERIFY waits, since the focus change may only land after events are processed.
        QTRY_VERIFY(code->hasFocus());

        boxes.clear();
        const Result<void> damaged = attempt(
            [] { throw DbError::damagedFigure(QStringLiteral("会员 M1（张三）"), QStringLiteral("储值")); });
        QVERIFY(!damaged);
        QVERIFY(damaged.failure().isRefusal());
        ErrorTrap::show(damaged.failure(), &form);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("会员 M1（张三）的“储值”数据已损坏，不是有效的数字，"
                                            "本次操作没有保存！请先修正这个数据。")});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
    }

    void contextTrapShowsTheErrorBoxWithItsContext()
    {
        MessageRecorder boxes;
        QVERIFY(!ErrorTrap::run(QStringLiteral("打印时发生错误！"),
                                [] { throw DbError::failed(1, QStringLiteral("打印机不在")); }));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("错误信息: 打印机不在\n错误描述: 打印时发生错误！")});
        // The context trap's box uses the Critical icon, unlike the icon-less unexpected-error
        // box.
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    }
};

// QEL_TEST_MAIN supplies main for this test class; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QEL_TEST_MAIN(TestErrorTrap)
#include "tst_errortrap.moc"
