#include "AppState.h"
#include "Board.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ErrorTrap.h"
#include "ListView.h"
#include "MainCommands.h"
#include "RecordSet.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmHouseChange.h"
#include "frmMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QStringList MoveTables = {"Expense", "ExpenseDetail", "The", "s_log"};

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// The small venue at Now0: 102 in use with E1 (time plan of 小包, a remark,
// minimum spend on), 101 idle beside it, 203 idle on 大包's buy-out plan,
// 202 locked until 13:00 (run out), 103 stopped, 201 held.
void fixture()
{
    TestSupport::fillVenue(Now0);
    ExecuteSQL("update Expense set Description='旧备注', IsUseMinMoney=1 where ExpenseID='E1'");
    ExecuteSQL("update The set Other1='2024-05-31 13:00' where theid='R5'");
}

} // namespace

class TestHouseChange : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    frmMain *m = nullptr;

    // Runs the board's 换台 on 102 with action driving the window.
    void moveFromBoard(const std::function<void(frmHouseChange *)> &action)
    {
        TestSupport::ModalDriver driver;
        driver.on("frmHouseChange", [&](QDialog *d) { action(qobject_cast<frmHouseChange *>(d)); });
        QVERIFY(m_board->select("102"));
        QVERIFY(MainCommands::run("DoHouseChange"));
        QCOMPARE(driver.shown, QStringList{"frmHouseChange"});
    }

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>(Now0);
        fixture();
        m = m_board->show();
        QVERIFY(m);
    }

    void cleanup()
    {
        m = nullptr;
        m_board.reset();
    }

    // From the board: the bill goes to 203 with the big room's plan, its
    // opening time and charge mode kept, the remark as typed, one log row,
    // and the tab's list shows both rooms' new states.
    void moveToAnIdleRoom()
    {
        TestSupport::MessageRecorder rec;
        bool closed = false;
        moveFromBoard([&](frmHouseChange *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("换台"));
            QCOMPARE(w->txtOldHouseCode->text(), QStringLiteral("102"));
            QVERIFY(w->txtOldHouseCode->isReadOnly());
            QCOMPARE(w->txtDesc->toPlainText(), QStringLiteral("旧备注"));
            w->txtNewHouseCode->setText("203");
            w->txtDesc->setPlainText("换大包");
            w->OKButton->click();
            closed = !w->isVisible();
        });
        QVERIFY(closed);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));

        QCOMPARE(value("select State || '|' || ExpenseID from The where theid='R2'"), QStringLiteral("0|"));
        QCOMPARE(value("select State || '|' || ExpenseID from The where theid='R6'"), QStringLiteral("1|E1"));
        RecordSet b = DbAccess::query("select * from Expense where ExpenseID='E1'");
        b.moveFirst();
        QCOMPARE(b.text("theid"), QStringLiteral("R6"));
        QCOMPARE(b.text("PayLevelID"), QStringLiteral("P2"));
        QCOMPARE(b.integer("payLevelType"), 1);
        QCOMPARE(b.integer("IsUseMinMoney"), 1);
        QCOMPARE(b.value("OpenTime").toString(), QStringLiteral("2024-05-31 12:05:59"));
        QCOMPARE(b.text("Description"), QStringLiteral("换大包"));
        QCOMPARE(b.text("openOperator"), QStringLiteral("管理员"));
        QCOMPARE(b.integer("State"), 1);
        QCOMPARE(value("select count(*) from ExpenseDetail where ExpenseID='E1'"), QStringLiteral("3"));

        RecordSet log = DbAccess::query("select * from s_log");
        QCOMPARE(log.recordCount(), 1);
        log.moveFirst();
        QCOMPARE(log.text("theOperator"), QStringLiteral("管理员"));
        QCOMPARE(log.text("theModel"), QStringLiteral("日常营业"));
        QCOMPARE(log.text("theDoName"), QStringLiteral("更换包厢"));
        QCOMPARE(log.text("Dotype"), QStringLiteral("其它"));
        QCOMPARE(log.text("theContent"), QStringLiteral("消费单(E1)由包厢102换台为203"));

        // The tab's list was reloaded: the old room shows idle, the new one (when on this tab) in use.
        QCOMPARE(m_board->item("102").iconKey, QStringLiteral("Common"));
        if (const int row = m_board->row("203"); row >= 0) {
            QCOMPARE(m->board->lvwThis->item(row).iconKey, QStringLiteral("Use"));
            QCOMPARE(m->board->lvwThis->item(row).tag, QStringLiteral("E1"));
        }
    }

    // A blank remark box empties the remark; a typed one is kept without
    // anything added, however often the bill moves.
    void remarkAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank") << "  \n "
                               << "";
        QTest::newRow("kept") << "旧备注"
                              << "旧备注";
        QTest::newRow("two lines") << "甲\n乙"
                                   << "甲\n乙";
    }

    void remarkAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        moveFromBoard([&](frmHouseChange *w) {
            w->txtNewHouseCode->setText("101");
            w->txtDesc->setPlainText(typed);
            w->OKButton->click();
        });
        QCOMPARE(value("select Description from Expense where ExpenseID='E1'"), stored);
        QCOMPARE(value("select theid from Expense where ExpenseID='E1'"), QStringLiteral("R1"));
    }

    // The checks: nothing written, the window open, the focus back on the new
    // room's box.
    void refusedByTheChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QString taken = frmHouseChange::NewRoomTakenText;
        QTest::newRow("empty") << "  "
                               << "请输入更换的房间编号！";
        QTest::newRow("no such room") << "X99"
                                      << "对不起，您要更换的包厢不存在！";
        QTest::newRow("leading blank") << " 203"
                                       << "对不起，您要更换的包厢不存在！";
        QTest::newRow("its own room") << "102" << taken;
        QTest::newRow("locked, lock run out") << "202" << taken;
        QTest::newRow("stopped") << "103" << taken;
        QTest::newRow("held") << "201" << taken;
    }

    void refusedByTheChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MoveTables);
        bool open = false;
        QWidget *focus = nullptr;
        moveFromBoard([&](frmHouseChange *w) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->txtNewHouseCode->setText(code);
            w->OKButton->click();
            open = w->isVisible();
            focus = QApplication::focusWidget() == w->txtNewHouseCode ? w->txtNewHouseCode : nullptr;
        });
        QVERIFY(open);
        QVERIFY(focus);
        QCOMPARE(rec.texts(), QStringList{text});
        const TestSupport::TableSnapshot after(MoveTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // Another station changed a row between the check and the save: rolled
    // back, then the refusal; the window stays open and the move answers no.
    void changedMeanwhile_data()
    {
        QTest::addColumn<QString>("otherStation"); // statements, one a line
        QTest::addColumn<QString>("text");
        // The new room's update finds it no longer idle.
        QTest::newRow("new room opened") << "create temp trigger taken before update on The when old.theid = 'R6' "
                                            "begin select raise(ignore); end"
                                         << frmHouseChange::NewRoomTakenText;
        // The bill was checked out: its room no longer holds it.
        QTest::newRow("bill checked out")
            << "update The set State = 0, ExpenseID = '' where theid = 'R2'" << frmHouseChange::BillMovedAwayText;
        // The bill was moved to 101 at another station.
        QTest::newRow("bill moved elsewhere") << "update The set State = 0, ExpenseID = '' where theid = 'R2'\n"
                                                 "update The set State = 1, ExpenseID = 'E1' where theid = 'R1'\n"
                                                 "update Expense set theid = 'R1' where ExpenseID = 'E1'"
                                              << frmHouseChange::BillMovedAwayText;
    }

    void changedMeanwhile()
    {
        QFETCH(QString, otherStation);
        QFETCH(QString, text);
        TestSupport::MessageRecorder rec;
        bool open = false;
        TestSupport::TableSnapshot before(MoveTables);
        moveFromBoard([&](frmHouseChange *w) {
            for (const QString &sql : otherStation.split('\n'))
                ExecuteSQL(sql);
            before = TestSupport::TableSnapshot(MoveTables);
            w->txtNewHouseCode->setText("203");
            w->OKButton->click();
            open = w->isVisible();
        });
        ExecuteSQL("drop trigger if exists taken");
        QVERIFY(open);
        QCOMPARE(rec.texts(), QStringList{text});
        const TestSupport::TableSnapshot after(MoveTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QCOMPARE(value("select State from The where theid='R6'"), QStringLiteral("0"));
        QVERIFY(!DbConnection::inTransaction());
        // The board was left as it was: 102 still shows its bill.
        QCOMPARE(m_board->item("102").iconKey, QStringLiteral("Use"));
    }

    // Another station changed the remark while the window was open: a remark
    // left as shown keeps theirs; one typed here is not written over theirs,
    // and nothing moves until the cashier has seen it.
    void remarkChangedElsewhere_data()
    {
        QTest::addColumn<QString>("typed"); // "" : the box left as shown
        QTest::addColumn<QString>("refusal"); // "" : moved
        QTest::addColumn<QString>("stored");
        QTest::newRow("left as shown") << ""
                                       << ""
                                       << "客人要求加冰";
        QTest::newRow("typed here") << "换大包"
                                    << "这个帐单的备注在本窗口打开后已被其他站点改为“客人要求加冰”，本次没有换台！"
                                       "请核对备注后再换台。"
                                    << "客人要求加冰";
    }
    void remarkChangedElsewhere()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        TestSupport::MessageRecorder rec;
        bool open = false;
        moveFromBoard([&](frmHouseChange *w) {
            QVERIFY(TestSupport::atAnotherStation(
                {"update Expense set Description = '客人要求加冰' where ExpenseID = 'E1'"}));
            w->txtNewHouseCode->setText("203");
            if (!typed.isEmpty()) {
                w->txtDesc->setFocus();
                w->txtDesc->selectAll();
                TestSupport::typeCommitted(w->txtDesc, typed);
            }
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            open = w->isVisible();
        });
        QCOMPARE(value("select Description from Expense where ExpenseID='E1'"), stored);
        if (refusal.isEmpty()) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(value("select theid from Expense where ExpenseID='E1'"), QStringLiteral("R6"));
            return;
        }
        QVERIFY(open);
        QCOMPARE(rec.texts(), QStringList{refusal});
        QCOMPARE(value("select theid from Expense where ExpenseID='E1'"), QStringLiteral("R2"));
        QCOMPARE(value("select State from The where theid='R6'"), QStringLiteral("0"));
        QVERIFY(!DbConnection::inTransaction());
    }

    // A failure at each row of the move leaves everything as it was and says
    // so after the rollback; a failed log row does not stop the move.
    void faultAtEachWrite_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("new room") << 1;
        QTest::newRow("old room") << 2;
        QTest::newRow("bill") << 3;
        QTest::newRow("log row") << 4;
    }

    void faultAtEachWrite()
    {
        QFETCH(int, fault);
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MoveTables);
        bool open = false;
        bool inTransactionAtBox = false;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            rec.shown << s;
            inTransactionAtBox = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        moveFromBoard([&](frmHouseChange *w) {
            w->txtNewHouseCode->setText("203");
            DbAccess::failWriteAt(fault);
            w->OKButton->click();
            DbAccess::failWriteAt(0);
            open = w->isVisible();
        });
        if (fault == 4) {
            QVERIFY(!open);
            QVERIFY(rec.shown.isEmpty());
            QCOMPARE(value("select theid from Expense where ExpenseID='E1'"), QStringLiteral("R6"));
            QCOMPARE(value("select count(*) from s_log"), QStringLiteral("0"));
            return;
        }
        QVERIFY(open);
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(!inTransactionAtBox);
        QCOMPARE(rec.shown.first().icon, QMessageBox::Critical);
        QVERIFY2(rec.shown.first().text.startsWith(QStringLiteral("换台失败！\nError 9999 (")),
                 qPrintable(rec.shown.first().text));
        QVERIFY(rec.shown.first().text.endsWith(QStringLiteral(") in procedure SaveData of Form frmHouseChange")));
        const TestSupport::TableSnapshot after(MoveTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // The bill that cannot be read as the window opens (its plan table is
    // gone): the read's own box once, then the window opens with its boxes
    // empty; nothing escapes.
    void billUnreadableAtOpening()
    {
        QVERIFY(m_board->select("102"));
        ExecuteSQL("ALTER TABLE PayLevel RENAME TO PayLevelGone");
        TestSupport::MessageRecorder rec;
        const int escaped = ErrorTrap::escapedCount();
        bool opened = false;
        TestSupport::ModalDriver driver;
        driver.on("frmHouseChange", [&](QDialog *d) {
            auto *w = qobject_cast<frmHouseChange *>(d);
            opened = w->isVisible();
            QVERIFY(w->txtOldHouseCode->text().isEmpty());
            QVERIFY(w->txtDesc->toPlainText().isEmpty());
        });
        MainCommands::run("DoHouseChange");
        QVERIFY2(opened, qPrintable(rec.texts().join("|")));
        QCOMPARE(rec.texts(),
                 QStringList{"Error 1 (数据库语句执行出错：no such table: PayLevel) in procedure GetRecordSet of "
                             "Module ZRmdDbAccess"});
        QCOMPARE(ErrorTrap::escapedCount(), escaped);
    }

    // Only a room in use moves its bill; on an idle room the command does nothing.
    void idleRoomHasNothingToMove()
    {
        TestSupport::ModalDriver driver;
        QVERIFY(m_board->select("101"));
        MainCommands::run("DoHouseChange");
        QVERIFY(driver.shown.isEmpty());
    }
};

QEL_TEST_MAIN(TestHouseChange)
#include "tst_housechange.moc"
