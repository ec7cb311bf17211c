#include "AppState.h"
#include "BillLineLists.h"
#include "Bills.h"
#include "Board.h"
#include "ConfigIni.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "MainCommands.h"
#include "Money.h"
#include "PrintCapture.h"
#include "RecordSet.h"
#include "Report.h"
#include "Rights.h"
#include "RowBuilders.h"
#include "SalePrice.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmCloseHouse.h"
#include "frmDetailInfo.h"
#include "frmExpenseAmalgamate.h"
#include "frmExpenseDetail.h"
#include "frmExpenseDetailInfo.h"
#include "frmMain.h"
#include "frmOpenHouse.h"
#include "frmPrintHC.h"
#include "frmWare.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QStringList BillTables = {"Expense", "ExpenseDetail", "The", "Ware"};

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

double number(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params).toDouble();
}

// Rooms of every state in two types with their plans, staff, goods in three
// types (beer to kitchen station 1, snacks to station 2, fruit asking for an
// hour-slot plan it does not have), one bill open in A102.
void fixture()
{
    using namespace TestSupport;
    newPricePlan("P0").name("包段").buyOut().slot(1, 0, 24, 300).make();
    newPricePlan("P1").name("计时").byTime().slot(1, 0, 24, 60).make();
    newRoomType("A1").name("大包厢").plan("P0").make();
    newRoomType("A2").name("小包厢").plan("P1").make();
    newRoom("t1").code("A101").type("A1").waiter("e1").make();
    newRoom("t2").code("A102").type("A1").waiter("").inUse("E2").make();
    newRoom("t3").code("A103").type("A1").waiter("").lockedUntil("2024-05-31 13:00").make();
    newRoom("t4").code("B201").type("A2").waiter("e3").make();
    ExecuteSQL("insert into Employee (EmployeeID, Employeecode, EmployeeName, state) values "
               "('e1', '01', '小王', 0), ('e2', '02', '小李', 0), ('e3', '03', '老张', 1)");
    newBill("E2").room("t2").openedAt(QDateTime(QDate(2024, 5, 31), QTime(12, 0))).waiter("小王").plan("P1", 1).make();
    newGoodsType("T1").name("酒水").station(1).make();
    newGoodsType("T2").name("小吃").station(2).make();
    newGoodsType("T3").name("果盘").discounted().make();
    newGoods("W1").name("啤酒").mnemonic("pj").price(12).cost(4).commission(1).type("T1").code("001").stock(100).make();
    newGoods("W2").name("花生").mnemonic("hs").price(8).cost(2).type("T2").code("002").stock(50).make();
    newGoods("W3").name("水果拼盘").mnemonic("sg").price(38).cost(10).type("T3").code("003").make();
    newGoods("W4").name("西瓜").mnemonic("xg").price(20).cost(5).type("T3").code("004").make();
    newBillLine("E2", "W2", "OLD1")
        .goods(1, 8)
        .at(QDateTime(QDate(2024, 5, 31), QTime(12, 30)))
        .operatorName("收银甲")
        .make();
}

int rowOf(ListView *list, int column, const QString &text)
{
    for (int i = 0; i < list->itemCount(); ++i)
        if (list->text(i, column) == text)
            return i;
    return -1;
}

void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class TestRoomRoad : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    std::unique_ptr<TestSupport::PrintCapture> m_print;
    frmMain *m = nullptr;

    // The detail window on bill E2, driven by action.
    void withDetail(const std::function<void(frmExpenseDetail *)> &action)
    {
        TestSupport::ModalDriver driver;
        driver.on("frmExpenseDetail", [&](QDialog *d) { action(qobject_cast<frmExpenseDetail *>(d)); });
        frmExpenseDetail::Add("E2");
        QCOMPARE(driver.shown, QStringList{"frmExpenseDetail"});
    }

    // What bill E2's goods list shows for a mnemonic (sale and list price,
    // the whole-venue banner) and the boxes after input is typed with Enter,
    // lines added at once.
    struct SaleTry
    {
        QString sale, list, banner;
        QStringList boxes;
    };
    SaleTry trySelling(const QString &mnemonic, const QString &input)
    {
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        TestSupport::MessageRecorder rec;
        SaleTry t;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear(); // what the opening told
            w->chkPrintThis->setChecked(false);
            t.banner = w->lblAllDiscount->text();
            const int row = rowOf(w->lvwWare, 0, mnemonic);
            t.sale = w->lvwWare->text(row, GoodsPicker::Column::SalePrice);
            t.list = w->lvwWare->text(row, GoodsPicker::Column::Price);
            QTest::keyClicks(w->txtInput, input);
            pressEnter(w->txtInput);
            w->cmdClose->click();
        });
        t.boxes = rec.texts();
        return t;
    }

    // Quick entry on bill E2 as a cashier types it, each input then Enter;
    // answers the boxes shown after the opening, and the lines listed at the end.
    QStringList typeLines(const QStringList &inputs, int *listed = nullptr)
    {
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear(); // the fruit plate's missing plan, told at opening
            w->chkPrintThis->setChecked(false);
            for (const QString &input : inputs) {
                w->txtInput->selectAll();
                QTest::keyClicks(w->txtInput, input);
                pressEnter(w->txtInput);
            }
            if (listed)
                *listed = w->lvwDetail->itemCount();
            w->cmdClose->click();
        });
        return rec.texts();
    }

private slots:
    void init()
    {
        m_board = std::make_unique<TestSupport::Board>(Now0);
        m_print = std::make_unique<TestSupport::PrintCapture>();
        fixture();
        m = m_board->show();
        QVERIFY(m);
        // The first-start load has read the settings; the tests set their own.
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseWareHouse = true;
            s.IsUseHC = true;
            s.station(1).enabled = true;
            s.station(2).enabled = true;
            s.station(1).copies = 1;
            s.station(2).copies = 1;
            s.station(1).printer = QStringLiteral("Kitchen");
            s.station(2).printer = QStringLiteral("Bar");
        });
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV");
        SettingsStore::SaveSetupValue("Printer", "Receipt");
        m_print->jobs.clear();
    }

    void cleanup()
    {
        m = nullptr;
        m_board.reset();
        SystemInfo::setSetupValue({});
        m_print.reset();
    }

    // ---- opening -------------------------------------------------------------

    // F2 on an idle room, as a cashier: the window shows the room, its plan's
    // charge mode and its waiter; the bill and room rows as stored, the ticket
    // printed, the board item in use with the new bill.
    void openIdleRoomFromTheBoard()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintStartBill = true; });
        driver.on("frmOpenHouse", [](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            QCOMPARE(w->windowTitle(), QStringLiteral("开单"));
            QCOMPARE(w->txtHouseCode->text(), QStringLiteral("A101"));
            QCOMPARE(w->txtHouseAssortName->text(), QStringLiteral("大包厢"));
            QVERIFY(w->optPayType0->isChecked());
            QVERIFY(w->chkUseMinMoney->isChecked());
            QVERIFY(w->chkPrint->isChecked());
            QCOMPARE(w->txtNum->text(), QStringLiteral("1"));
            QCOMPARE(w->txtStartMoney->text(), QStringLiteral("0"));
            QStringList staff;
            for (int i = 0; i < w->imgcmbEmployee->count(); ++i)
                staff << w->imgcmbEmployee->itemText(i);
            QCOMPARE(staff, QStringList({"", "小李", "小王"})); // active only, by name
            QCOMPARE(w->imgcmbEmployee->currentText(), QStringLiteral("小王"));
            w->txtMarkerCode->setText(" M-7 ");
            w->txtNum->setText("3");
            w->txtStartMoney->setText("30");
            w->txtDesc->setPlainText("生日");
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w->txtDesc, Qt::Key_F2);
        });
        QVERIFY(m_board->select("A101"));
        m->action("mnuOpOpen")->trigger();
        QCOMPARE(driver.shown, QStringList{"frmOpenHouse"});
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));

        const QString id = value("select ExpenseID from Expense where theid='t1'");
        QVERIFY(!id.isEmpty());
        RecordSet b = DbAccess::query("select * from Expense where ExpenseID=?", {id});
        b.moveFirst();
        QCOMPARE(b.value("OpenTime").toString(), QStringLiteral("2024-05-31 14:05:00"));
        QCOMPARE(b.integer("State"), 1);
        QCOMPARE(b.text("openOperator"), QStringLiteral("管理员"));
        QCOMPARE(b.integer("CustomerNum"), 3);
        QCOMPARE(b.text("markerCode"), QStringLiteral("M-7"));
        QCOMPARE(b.figure("StartMoney").value, Money::fromYuan(30));
        QCOMPARE(b.integer("IsUseMinMoney"), 1);
        QCOMPARE(b.text("employeename"), QStringLiteral("小王"));
        QCOMPARE(b.text("employeeID"), QStringLiteral("e1"));
        QCOMPARE(b.text("PayLevelID"), QStringLiteral("P0"));
        QCOMPARE(b.integer("payLevelType"), 0);
        QCOMPARE(b.text("Description"), QStringLiteral("生日"));
        QCOMPARE(value("select State from The where theid='t1'"), QStringLiteral("1"));
        QCOMPARE(value("select ExpenseID from The where theid='t1'"), id);

        const BoardItem item = m_board->item("A101");
        QCOMPARE(item.iconKey, QStringLiteral("Use"));
        QCOMPARE(item.stateText, QStringLiteral("使用"));
        QCOMPARE(item.idText, id);
        QCOMPARE(item.tag, id);
        QVERIFY(m->action("mnuOpExpense")->isEnabled());

        QCOMPARE(m_print->reports(), QStringList{"DRStartExpense@Receipt"});
        const QString text = TestSupport::squeezed(TestSupport::pdfText(m_print->jobs.first().pdfFile));
        QVERIFY2(text.contains(QStringLiteral("包厢号A101")) && text.contains(QStringLiteral("门票30"))
                     && text.contains(id),
                 qPrintable(text));
    }

    // Another station opened or stopped the room meanwhile: refused, rolled
    // back, nothing printed, the window still open. Idle, held and locked
    // rooms (a lock past its time shows idle) open.
    void openGuardedByTheRoomsState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("opens");
        QTest::newRow("in use elsewhere") << 1 << false;
        QTest::newRow("stopped elsewhere") << 2 << false;
        QTest::newRow("idle") << 0 << true;
        QTest::newRow("held") << 3 << true;
        QTest::newRow("locked") << 4 << true;
    }

    void openGuardedByTheRoomsState()
    {
        QFETCH(int, state);
        QFETCH(bool, opens);
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintStartBill = true; });
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        bool stillOpen = false;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            ExecuteSQL("update The set State=?, ExpenseID='X9' where theid='t1'", {state});
            const TestSupport::TableSnapshot before(BillTables);
            w->OKButton->click();
            stillOpen = w->isVisible();
            if (!opens)
                QVERIFY(TestSupport::TableSnapshot(BillTables) == before);
        });
        QVERIFY(m_board->select("A101"));
        QVERIFY(MainCommands::run("DoOpenHouse"));
        const BoardItem item = m_board->item("A101");
        if (opens) {
            QVERIFY(!stillOpen);
            QVERIFY(rec.shown.isEmpty());
            QCOMPARE(value("select count(*) from Expense where theid='t1'"), QStringLiteral("1"));
            QCOMPARE(item.iconKey, QStringLiteral("Use"));
            QCOMPARE(m_print->reports().size(), 1);
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(rec.texts(), QStringList{frmOpenHouse::RoomTakenText});
            QCOMPARE(value("select count(*) from Expense where theid='t1'"), QStringLiteral("0"));
            QCOMPARE(value("select ExpenseID from The where theid='t1'"), QStringLiteral("X9"));
            QCOMPARE(item.iconKey, QStringLiteral("Common")); // cancelled: the board as it was
            QVERIFY(m_print->jobs.isEmpty());
        }
    }

    // A room deleted at another station: the warning after the rollback, the
    // window still open, nothing written.
    void openRoomDeletedMeanwhile()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            ExecuteSQL("delete from The where theid='t1'");
            w->OKButton->click();
            QVERIFY(w->isVisible());
            QVERIFY(!DbConnection::inTransaction());
        });
        QCOMPARE(frmOpenHouse::Add("t1"), QString());
        QCOMPARE(rec.texts(), QStringList{frmOpenHouse::RoomGoneText});
        QCOMPARE(value("select count(*) from Expense"), QStringLiteral("1"));
    }

    // A lock whose time has passed shows idle and opens from the board.
    void openLockedRoomPastItsTime()
    {
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [](QDialog *d) { qobject_cast<frmOpenHouse *>(d)->OKButton->click(); });
        QVERIFY(m_board->select("A103"));
        QCOMPARE(m_board->item("A103").iconKey, QStringLiteral("Common"));
        m->board->DoHouseDefault();
        QCOMPARE(driver.shown, QStringList{"frmOpenHouse"});
        QCOMPARE(value("select State from The where theid='t3'"), QStringLiteral("1"));
        QCOMPARE(m_board->item("A103").iconKey, QStringLiteral("Use"));
    }

    // No waiter chosen, or the room's default waiter no longer active (the
    // list then has no selection): the bill's waiter name is an empty text.
    void openWithoutAWaiter_data()
    {
        QTest::addColumn<QString>("room");
        QTest::newRow("room without a default waiter") << "t3";
        QTest::newRow("default waiter no longer active") << "t4";
    }

    void openWithoutAWaiter()
    {
        QFETCH(QString, room);
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            QCOMPARE(w->imgcmbEmployee->currentText(), QString());
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        QVERIFY(!frmOpenHouse::Add(room).isEmpty());
        QCOMPARE(
            value("select count(*) from Expense where theid=? and employeename = '' and employeeID is null", {room}),
            QStringLiteral("1"));
    }

    void openChecks_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("message");
        QTest::newRow("guests not a number") << "abc"
                                             << "0"
                                             << "请输入顾客人数！";
        QTest::newRow("admission empty") << "2"
                                         << ""
                                         << "请输入门票金额！";
        QTest::newRow("admission partly a number") << "2"
                                                   << "3x"
                                                   << "请输入门票金额！";
        QTest::newRow("guests 20 digits") << "99999999999999999999"
                                          << "0"
                                          << "顾客人数超出范围，最多99999人！";
        QTest::newRow("admission 1e14") << "2"
                                        << "1e14"
                                        << "金额超出范围，最大为99999999.99！";
        QTest::newRow("admission inf") << "2"
                                       << "inf"
                                       << "请输入门票金额！";
    }

    void openChecks()
    {
        QFETCH(QString, num);
        QFETCH(QString, money);
        QFETCH(QString, message);
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            w->txtNum->setText(num);
            w->txtStartMoney->setText(money);
            w->OKButton->click();
            QVERIFY(w->isVisible());
        });
        QCOMPARE(frmOpenHouse::Add("t1"), QString());
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(value("select count(*) from Expense"), QStringLiteral("1"));
    }

    // The plan only preselects; no waiter leaves employeeID unset; no ticket
    // without the print button down.
    void openByTimeWithoutWaiter()
    {
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            QVERIFY(w->optPayType1->isChecked()); // plan P1 charges by time
            // The room's waiter is no longer active: no selection.
            QCOMPARE(w->imgcmbEmployee->currentIndex(), -1);
            w->optPayType0->setChecked(true);
            w->chkUseMinMoney->setChecked(false);
            w->OKButton->click();
        });
        const QString id = frmOpenHouse::Add("t4");
        QVERIFY(!id.isEmpty());
        RecordSet b = DbAccess::query("select * from Expense where ExpenseID=?", {id});
        b.moveFirst();
        QCOMPARE(b.integer("payLevelType"), 0);
        QCOMPARE(b.integer("IsUseMinMoney"), 0);
        QCOMPARE(b.text("PayLevelID"), QStringLiteral("P1"));
        QVERIFY(b.isNull("employeeID"));
        QCOMPARE(b.text("employeename"), QString());
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A failure at each write of the opening leaves the database as it was;
    // the window stays open and the next try goes through.
    void openingFailsAtEachWrite()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintStartBill = true; });
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        TestSupport::FaultSweep sweep;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            sweep = TestSupport::sweepWriteFaults(BillTables, [w] { w->SaveData(); });
        });
        QVERIFY(!frmOpenHouse::Add("t1").isEmpty());
        QVERIFY(sweep.faults >= 2);
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QCOMPARE(rec.shown.size(), sweep.faults);
        QVERIFY(rec.shown.first().text.contains("in procedure SaveData of Form frmOpenHouse"));
        QCOMPARE(value("select count(*) from Expense where theid='t1'"), QStringLiteral("1"));
        // Only the opening that went through printed.
        QCOMPARE(m_print->jobs.size(), 1);
    }

    // A ticket that fails to print: the bill is committed without it and the
    // failure is said afterwards, outside the transaction.
    void ticketFailureAfterCommit()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.PrintStartBill = true; });
        QVERIFY(m_print->breakOutput());
        bool inTransactionAtBox = true;
        TestSupport::MessageRecorder rec;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            rec.shown << s;
            inTransactionAtBox = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [](QDialog *d) { qobject_cast<frmOpenHouse *>(d)->OKButton->click(); });
        QVERIFY(!frmOpenHouse::Add("t1").isEmpty());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().icon, QMessageBox::NoIcon);
        // The cashier reads that the room is open, so does not open it twice.
        QVERIFY2(rec.shown.first().text.startsWith(QStringLiteral("开台已完成，但单据没有打印：开单单据：")),
                 qPrintable(rec.shown.first().text));
        QVERIFY(!inTransactionAtBox);
        QCOMPARE(value("select State from The where theid='t1'"), QStringLiteral("1"));
    }

    // Another station holds the write lock: the opening waits under the wait
    // cursor, says in Chinese that another station is saving, and keeps the
    // window with what was typed; once the lock is gone 确定 opens the room.
    void busyDatabaseKeepsWhatWasTyped()
    {
        QSqlDatabase db = DbConnection::DbConnection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_station"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        QList<Qt::CursorShape> whileWaiting;
        DbConnection::setBusyWaitObserver([&] {
            const QCursor *c = QGuiApplication::overrideCursor();
            whileWaiting << (c ? c->shape() : Qt::ArrowCursor);
        });
        TestSupport::MessageRecorder rec;
        QString descAfterFailure;
        QString numAfterFailure;
        bool openAfterFailure = false;
        TestSupport::ModalDriver driver;
        driver.on("frmOpenHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmOpenHouse *>(d);
            w->txtDesc->setFocus();
            QTest::keyClicks(w->txtDesc, QStringLiteral("birthday, 2 cakes"));
            w->txtNum->selectAll();
            QTest::keyClicks(w->txtNum, QStringLiteral("6"));
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            openAfterFailure = w->isVisible();
            descAfterFailure = w->txtDesc->toPlainText();
            numAfterFailure = w->txtNum->text();
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        const QString opened = frmOpenHouse::Add("t1");
        DbConnection::setBusyWaitObserver({});
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_station"));
        QCOMPARE(whileWaiting, QList<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral("Error 5 (另一个站点正在保存数据，请稍后重试) "
                                            "in procedure SaveData of Form frmOpenHouse")});
        QVERIFY(openAfterFailure);
        QCOMPARE(descAfterFailure, QStringLiteral("birthday, 2 cakes"));
        QCOMPARE(numAfterFailure, QStringLiteral("6"));
        QVERIFY(!opened.isEmpty());
        QCOMPARE(value("select Description from Expense where ExpenseID=?", {opened}),
                 QStringLiteral("birthday, 2 cakes"));
        QCOMPARE(value("select State from The where theid='t1'"), QStringLiteral("1"));
    }

    // F3 saves, then opens consumption entry on the new bill when the operator holds Rights::ConsumptionEntry
    // is held; without it the bill stays open and two boxes say why.
    void consumptionFromTheOpening_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with the right") << true;
        QTest::newRow("without the right") << false;
    }

    void consumptionFromTheOpening()
    {
        QFETCH(bool, right);
        if (!right)
            ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {Rights::ConsumptionEntry});
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        QString billOfDetail;
        driver.on("frmOpenHouse", [](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(qobject_cast<frmOpenHouse *>(d)->txtNum, Qt::Key_F3);
        });
        driver.on("frmExpenseDetail",
                  [&](QDialog *d) { billOfDetail = qobject_cast<frmExpenseDetail *>(d)->expenseID(); });
        const QString id = frmOpenHouse::Add("t1");
        QVERIFY2(!id.isEmpty(), qPrintable(driver.shown.join(',') + '|' + rec.texts().join('|')));
        QCOMPARE(value("select State from The where theid='t1'"), QStringLiteral("1"));
        if (right) {
            QCOMPARE(driver.shown, QStringList({"frmOpenHouse", "frmExpenseDetail"}));
            QCOMPARE(billOfDetail, id);
        } else {
            QCOMPARE(driver.shown, QStringList{"frmOpenHouse"});
            QCOMPARE(rec.texts(), QStringList({"您没有操作此项业务的权限！", "您没有增加顾客消费权限！"}));
            QCOMPARE(rec.shown.last().icon, QMessageBox::Information);
        }
    }

    // ---- consumption entry ----------------------------------------------------

    // F3 on a room in use: lines by click, by mnemonic with a quantity and in
    // auto-add mode; the batch shares one code; the stock goes down; closing
    // prints the consumption ticket and one kitchen ticket per station.
    void addLinesFromTheBoard()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "0");
        SettingsStore::SaveSetupValue("IsPrintThis", "1");
        QString batch;
        driver.on("frmExpenseDetail", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            QCOMPARE(w->windowTitle(), QStringLiteral("消费明细"));
            QCOMPARE(w->lblTheCode->text(), QStringLiteral("包厢号: A102"));
            QCOMPARE(w->lblEmployee->text(), QStringLiteral("小王"));
            QVERIFY(w->chkPrintThis->isChecked());
            QVERIFY(!w->chkAdd->isChecked());
            // The fruit type asks for a plan it lacks: one warning for its two goods.
            QCOMPARE(rec.texts(), QStringList{SalePrice::missingPlanWarning("果盘")});
            rec.clear();
            QCOMPARE(w->lvwDetail->itemCount(), 1);

            // By click, with a commission employee.
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->txtNum->setText("2");
            w->cmbSteward->setCurrentText("小李");
            w->cmdAdd->click();
            batch = w->batchCode();
            QVERIFY(!batch.isEmpty());
            QCOMPARE(w->txtNum->text(), QStringLiteral("1"));
            QCOMPARE(w->cmbSteward->currentIndex(), 0);

            // By mnemonic (letter case ignored) with a quantity: the
            // quantity waits for the employee list, whose Enter adds.
            w->txtInput->setText("HS 3");
            pressEnter(w->txtInput);
            QCOMPARE(w->txtNum->text(), QStringLiteral("3"));
            QCOMPARE(value("select count(*) from ExpenseDetail where thisCode=?", {batch}), QStringLiteral("1"));
            pressEnter(w->cmbSteward);

            // Auto-add: the code alone adds one unit; the toggle is remembered.
            w->chkAdd->click();
            QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsAutoAddMode), QStringLiteral("1"));
            w->txtInput->setText("pj");
            pressEnter(w->txtInput);
            // A double-click on a node of the type tree adds it too.
            w->ctabThis->setCurrentIndex(1);
            QTreeWidgetItem *fruit = nullptr;
            for (int i = 0; i < w->tvWare->topLevelItemCount(); ++i)
                if (w->tvWare->topLevelItem(i)->text(0) == QStringLiteral("果盘"))
                    fruit = w->tvWare->topLevelItem(i)->child(0);
            QVERIFY(fruit);
            QCOMPARE(fruit->text(0), QStringLiteral("水果拼盘   38.00   提 0.00"));
            w->tvWare->setCurrentItem(fruit);
            w->SaveData();
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: ￥98.00"));
            QCOMPARE(w->lvwDetail->itemCount(), 5);
            QVERIFY(w->result());
            w->cmdClose->click();
        });
        QVERIFY(m_board->select("A102"));
        m->action("mnuOpExpense")->trigger();
        QCOMPARE(driver.shown, QStringList{"frmExpenseDetail"});

        RecordSet beer = DbAccess::query(
            "select * from ExpenseDetail where thisCode=? and wareID='W1' order by num desc", {batch});
        QCOMPARE(beer.recordCount(), 2);
        beer.moveFirst();
        QCOMPARE(beer.text("DetailID"), batch);
        QCOMPARE(beer.number("num"), 2.0);
        QCOMPARE(beer.figure("Price").value, Money::fromYuan(12));
        QCOMPARE(beer.figure("ExpenseMoney").value, Money::fromYuan(24));
        QCOMPARE(beer.figure("oughtMoney").value, Money::fromYuan(24));
        QCOMPARE(beer.figure("TiChengMoney").value, Money::fromYuan(2));
        QCOMPARE(beer.text("Other1"), QStringLiteral("小李"));
        QCOMPARE(beer.figure("thePrice").value, Money::fromYuan(12));
        QCOMPARE(beer.figure("Income").value, Money::fromYuan(16));
        QCOMPARE(beer.integer("isFree"), 0);
        QCOMPARE(beer.integer("isPrint1"), 1);
        QCOMPARE(beer.text("theCode"), QStringLiteral("A102"));
        QCOMPARE(beer.text("operatorname"), QStringLiteral("管理员"));
        QCOMPARE(beer.value("ExpenseTime").toString(), QStringLiteral("2024-05-31 14:05:00"));
        beer.moveNext();
        QVERIFY(beer.isNull("Other1"));
        QCOMPARE(beer.figure("TiChengMoney").value, Money());
        QCOMPARE(number("select num from ExpenseDetail where thisCode=? and wareID='W2'", {batch}), 3.0);
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 97.0);
        QCOMPARE(number("select nownum from Ware where WareID='W2'"), 47.0);
        // The board item is left as it was; the panel shows the lines from its next refresh.
        QCOMPARE(m_board->item("A102").tag, QStringLiteral("E2"));
        QCOMPARE(m_print->reports(),
                 QStringList({"DRExpenseThis@Receipt", "DRExpenseThisHC@Kitchen", "DRExpenseThisHC@Bar"}));
        QCOMPARE(m_print->jobs.first().caption, QStringLiteral("mvr_q0") + batch);
    }

    // The keys of the window: F2 to F4 move the focus, Enter in the
    // quantity goes on to the employee list, F5 adds, Escape closes through
    // the same steps as 关闭 (tickets included).
    void keysOfTheDetailWindow()
    {
        SettingsStore::SaveSetupValue("IsPrintThis", "1");
        TestSupport::MessageRecorder rec;
        withDetail([](frmExpenseDetail *w) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "hs"));
            QTest::keyClick(w->lvwWare, Qt::Key_F4);
            QCOMPARE(QApplication::focusWidget(), w->txtNum);
            QTest::keyClicks(w->txtNum, "4");
            pressEnter(w->txtNum);
            QCOMPARE(QApplication::focusWidget(), w->cmbSteward);
            QTest::keyClick(w->cmbSteward, Qt::Key_F2);
            QCOMPARE(QApplication::focusWidget(), w->txtInput);
            QTest::keyClick(w->txtInput, Qt::Key_F5);
            QCOMPARE(w->lvwDetail->itemCount(), 2);
            QTest::keyClick(w->txtInput, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(number("select num from ExpenseDetail where DetailID<>'OLD1'"), 4.0);
        QCOMPARE(m_print->reports(), QStringList({"DRExpenseThis@Receipt", "DRExpenseThisHC@Bar"}));
    }

    // Closing prints the batch's tickets, and the window tells afterwards
    // what did not print: the station without its printer first, then the
    // ticket that failed, in the error box with the print context.
    void closingTellsWhatDidNotPrint()
    {
        SettingsStore::SaveSetupValue("IsPrintThis", "0");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.station(2).printer = QString(); });
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear(); // the fruit type's missing plan
            for (const char *input : {"pj 1", "hs 1"}) {
                w->txtInput->setText(input);
                pressEnter(w->txtInput);
            }
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QVERIFY(m_print->breakOutput());
            w->cmdClose->click();
        });
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].text, QStringLiteral("未找到后厨打印机2，请在“营业设置”中重新设置后厨打印机2！"));
        QCOMPARE(rec.shown[1].icon, QMessageBox::Critical);
        QVERIFY2(rec.shown[1].text.startsWith(
                     QStringLiteral("错误信息: 消费已保存，但单据没有打印：后厨单 H1_20240531-00001（后厨打印机1）：")),
                 qPrintable(rec.shown[1].text));
        QVERIFY(rec.shown[1].text.endsWith(QStringLiteral("\n错误描述: 打印时发生错误！")));
    }

    // Goods entered while another station holds the write lock past the
    // wait: the close says they are on the bill and how to send them, not to
    // enter them again; reopening and closing the window sends the kitchen
    // its ticket, once, and the reprint window lists it.
    void kitchenTicketHeldByTheWriteLockGoesOutAtTheNextClose()
    {
        SettingsStore::SaveSetupValue("IsPrintThis", "0");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        QSqlDatabase db = DbConnection::DbConnection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_station"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear(); // the fruit type's missing plan
            QTest::keyClicks(w->txtInput, QStringLiteral("pj 2"));
            pressEnter(w->txtInput);
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_station"));
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY2(
            rec.shown[0].text.startsWith(QStringLiteral("错误信息: 消费已保存，但单据没有打印：后厨单：另一个站点正在"
                                                        "保存数据，请稍后重试")),
            qPrintable(rec.shown[0].text));
        QVERIFY2(rec.shown[0].text.contains(
                     QStringLiteral("请不要重新录入：稍后再打开这个包厢的“消费明细”，关闭时后厨单就会送出；"
                                    "结帐时也会先送出它们。")),
                 qPrintable(rec.shown[0].text));
        QVERIFY(m_print->jobs.isEmpty());
        QCOMPARE(value("select printNo from ExpenseDetail where wareID='W1'"), QString());

        for (int close = 1; close <= 2; ++close) {
            rec.clear();
            withDetail([&](frmExpenseDetail *w) {
                rec.clear();
                QTest::mouseClick(w->cmdClose, Qt::LeftButton);
            });
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            // Sent at the first close, not again at the second.
            QCOMPARE(m_print->reports(), QStringList{"DRExpenseThisHC@Kitchen"});
        }
        const QString number = value("select printNo from ExpenseDetail where wareID='W1'");
        QVERIFY2(number.startsWith(QStringLiteral("H1_")), qPrintable(number));
        QCOMPARE(m_print->jobs.first().caption, number);
        QVERIFY(TestSupport::squeezed(TestSupport::pdfText(m_print->jobs.first().pdfFile))
                    .contains(QStringLiteral("啤酒2")));
    }

    // Goods whose kitchen ticket the write lock held elsewhere kept back,
    // then the room checked out at once: the checkout sends the kitchen its
    // ticket, once, before the bill closes. With the lock still held at the
    // checkout the bill stays open and the box says so; F4 again, the lock
    // gone, sends the ticket and closes the bill. A kitchen printer refusing
    // at the checkout leaves the ticket numbered for the reprint window, told
    // after the bill closed. Merged (并台) into A101 first, the lines go with
    // the bill they moved to and go out at its checkout.
    void checkoutSendsTheKitchenLinesTheLockKeptBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("lockedAtCheckout");
        QTest::addColumn<bool>("kitchenFails");
        QTest::addColumn<bool>("mergedFirst");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("F4, lock gone before") << int(Bills::Paid) << false << false << false << QStringList();
        QTest::newRow("免单, lock gone before")
            << int(Bills::Free) << false << false << false << QStringList{QStringLiteral("您确认要进行免单处理吗？")};
        QTest::newRow("挂帐, lock gone before") << int(Bills::OnAccount) << false << false << false
                                                << QStringList{QStringLiteral("您确认要进行挂帐处理吗？")};
        QTest::newRow("F4, lock held across the first") << int(Bills::Paid) << true << false << false << QStringList();
        QTest::newRow("F4 after 并台 into A101") << int(Bills::Paid) << false << false << true << QStringList();
        QTest::newRow("F4, kitchen printer refuses")
            << int(Bills::Paid) << false << true << false
            << QStringList{
                   QStringLiteral("错误信息: 后厨单 H1_20240531-00001（后厨打印机1）：打印机“Kitchen”没有响应。\n"
                                  "没有打印的后厨单保留了单号，可在“补打后厨单据”中补打。\n"
                                  "错误描述: 打印时发生错误！")};
    }
    void checkoutSendsTheKitchenLinesTheLockKeptBack()
    {
        QFETCH(int, kind);
        QFETCH(bool, lockedAtCheckout);
        QFETCH(bool, kitchenFails);
        QFETCH(bool, mergedFirst);
        QFETCH(QStringList, boxes);
        SettingsStore::SaveSetupValue("IsPrintThis", "0");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        QSqlDatabase db = DbConnection::DbConnection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_station"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        const auto hold = [&](bool on) {
            QVERIFY(QSqlQuery(other).exec(on ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("ROLLBACK")));
        };
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear(); // the fruit type's missing plan
            QTest::keyClicks(w->txtInput, QStringLiteral("pj 2"));
            pressEnter(w->txtInput);
            hold(true);
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY2(rec.shown[0].text.contains(QStringLiteral(
                     "请不要重新录入：稍后再打开这个包厢的“消费明细”，关闭时后厨单就会送出；结帐时也会先送出它们。")),
                 qPrintable(rec.shown[0].text));
        QVERIFY(m_print->jobs.isEmpty());
        if (!lockedAtCheckout)
            hold(false);

        m_board->setNow(QDateTime(Now0.date(), QTime(22, 40, 5)));
        const QString bill = mergedFirst ? QStringLiteral("E1") : QStringLiteral("E2");
        if (mergedFirst) {
            TestSupport::newBill("E1").room("t1").openedAt(QDateTime(Now0.date(), QTime(12, 0))).plan("P1", 1).make();
            ExecuteSQL("update The set State = 1, ExpenseID = 'E1' where theid = 't1'");
            TestSupport::ModalDriver merging;
            merging.on("frmExpenseAmalgamate", [&](QDialog *d) {
                auto *w = qobject_cast<frmExpenseAmalgamate *>(d);
                QTest::keyClicks(w->txt1, QStringLiteral("A102"));
                QTest::keyClicks(w->txt2, QStringLiteral("A101"));
                QTest::mouseClick(w->OKButton, Qt::LeftButton);
            });
            MainCommands::run("DoExpenseAmalgamate");
            QCOMPARE(value("select ExpenseID from ExpenseDetail where wareID='W1'"), QStringLiteral("E1"));
            QVERIFY(m_print->jobs.isEmpty());
        }
        QVERIFY(m_board->select(mergedFirst ? "A101" : "A102"));
        if (kitchenFails)
            m_print->failOn({QStringLiteral("Kitchen")});
        rec.clear();
        QStringList firstF4;
        QString stateAfterFirstF4;
        TestSupport::ModalDriver driver;
        driver.on("frmCloseHouse", [&](QDialog *d) {
            auto *w = qobject_cast<frmCloseHouse *>(d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->chkPrint->setChecked(false);
            if (kind == Bills::Paid) {
                QTest::mouseClick(w->txtFactPay, Qt::LeftButton);
                w->txtFactPay->selectAll();
                QTest::keyClicks(w->txtFactPay, w->txtOughtMoney->text());
                QTest::keyClick(w, Qt::Key_F4);
            } else {
                if (kind == Bills::OnAccount)
                    QTest::keyClicks(w->txtjzr, QStringLiteral("Li"));
                rec.answers << QMessageBox::Yes;
                QTest::mouseClick(kind == Bills::Free ? w->cmdFreeMoney : w->cmdPayAfter, Qt::LeftButton);
            }
            if (!lockedAtCheckout)
                return;
            QVERIFY(w->isVisible());
            firstF4 = rec.texts();
            stateAfterFirstF4 = value("select State from Expense where ExpenseID = 'E2'");
            QVERIFY(m_print->jobs.isEmpty());
            rec.clear();
            hold(false);
            QTest::keyClick(w, Qt::Key_F4);
        });
        m->action("mnuOpEnd")->trigger();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_station"));
        if (lockedAtCheckout) {
            QCOMPARE(firstF4.size(), 1);
            QVERIFY2(firstF4[0].startsWith(QStringLiteral("结帐没有完成：后厨单：另一个站点正在保存数据，请稍后重试")),
                     qPrintable(firstF4[0]));
            QVERIFY2(firstF4[0].endsWith(QStringLiteral("关闭时后厨单就会送出；结帐时也会先送出它们。")),
                     qPrintable(firstF4[0]));
            QCOMPARE(stateAfterFirstF4, QStringLiteral("1"));
        }
        QCOMPARE(rec.texts(), boxes);
        QCOMPARE(value("select State || '|' || VoucherState from Expense where ExpenseID = ?", {bill}),
                 QStringLiteral("0|%1").arg(kind));
        const QString number = value("select printNo from ExpenseDetail where wareID='W1'");
        QCOMPARE(number, QStringLiteral("H1_20240531-00001"));
        if (kitchenFails) {
            QVERIFY(m_print->jobs.isEmpty());
            return;
        }
        QCOMPARE(m_print->reports(), QStringList{"DRExpenseThisHC@Kitchen"});
        QCOMPARE(m_print->jobs.first().caption, number);
        QVERIFY(TestSupport::squeezed(TestSupport::pdfText(m_print->jobs.first().pdfFile))
                    .contains(QStringLiteral("啤酒2")));
    }

    // A printer that fails at closing never costs the kitchen its order: the
    // consumption ticket failing, the kitchen and bar tickets still print
    // with their numbers; a kitchen ticket failing keeps its number for the
    // reprint window, which prints it again. The box names every document
    // that did not print.
    void closingWithAFailingPrinter_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QString>("told");
        QTest::newRow("receipt printer") << "Receipt" << QStringList{"DRExpenseThisHC@Kitchen", "DRExpenseThisHC@Bar"}
                                         << QStringLiteral("消费单：打印机“Receipt”没有响应。");
        QTest::newRow("kitchen station 1")
            << "Kitchen" << QStringList{"DRExpenseThis@Receipt", "DRExpenseThisHC@Bar"}
            << QStringLiteral("后厨单 H1_20240531-00001（后厨打印机1）：打印机“Kitchen”没有响应。\n"
                              "没有打印的后厨单保留了单号，可在“补打后厨单据”中补打。");
    }
    void closingWithAFailingPrinter()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, printed);
        QFETCH(QString, told);
        SettingsStore::SaveSetupValue("IsPrintThis", "1");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "0");
        m_print->failOn({failing});
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QVERIFY(w->chkPrintThis->isChecked());
            rec.clear(); // the fruit type's missing plan
            // As the cashier does: code and quantity, Enter, F5 adds; twice.
            for (const char *input : {"PJ 1", "hs 1"}) {
                w->txtInput->setFocus();
                QTest::keyClicks(w->txtInput, QString::fromLatin1(input));
                pressEnter(w->txtInput);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            }
            QCOMPARE(w->lvwDetail->itemCount(), 3);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(m_print->reports(), printed);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("错误信息: 消费已保存，但单据没有打印：") + told
                     + QStringLiteral("\n错误描述: 打印时发生错误！"));
        // Every kitchen ticket took its number, printed or not.
        QCOMPARE(value("select printNo from ExpenseDetail where wareID='W1'"), QStringLiteral("H1_20240531-00001"));
        QCOMPARE(value("select printNo from ExpenseDetail where wareID='W2' and DetailID<>'OLD1'"),
                 QStringLiteral("H2_20240531-00001"));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), QStringLiteral("20240531-00001"));
        QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr2"), QStringLiteral("20240531-00001"));

        // The reprint window lists both tickets; once the printer works
        // again the failed one prints there, with its own number.
        m_print->failOn({});
        m_print->jobs.clear();
        frmPrintHC *reprint = frmPrintHC::ShowMe();
        QVERIFY(reprint);
        QStringList listed = TestSupport::listColumn(reprint->lvwThis, frmPrintHC::Column::PrintNo);
        listed.sort();
        QCOMPARE(listed, (QStringList{"H1_20240531-00001", "H2_20240531-00001"}));
        const int row = rowOf(reprint->lvwThis, int(frmPrintHC::Column::PrintNo), "H1_20240531-00001");
        TestSupport::clickRow(reprint->lvwThis, row);
        QTest::mouseClick(reprint->OKButton, Qt::LeftButton);
        QCOMPARE(m_print->reports(), (QStringList{"DRExpenseThisHC@Kitchen", "DRExpenseThisHC@Bar"}));
        QCOMPARE(m_print->jobs[0].caption, QStringLiteral("H1_20240531-00001"));
        QCOMPARE(rec.shown.size(), 1);
        reprint->close();
    }

    void quickEntryMessages_data()
    {
        QTest::addColumn<bool>("autoAdd");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown code") << true << "zz 2"
                                      << "没找到助记符为“zz”的商品或服务！";
        QTest::newRow("part of a mnemonic") << false << "p"
                                            << "没找到助记符为“p”的商品或服务！";
        QTest::newRow("two quantities") << true << "pj 2 3"
                                        << "您输入pj数量有误，请重新输入！";
        QTest::newRow("zero quantity, auto-add") << true << "pj 0"
                                                 << "消费数量不能输入0，请重新输入！";
        // Once stored as -344674407370970.2 yuan and stock -1e14.
        QTest::newRow("14 nines, auto-add") << true << "pj 99999999999999"
                                            << "数量超出范围，每行最多99999！";
        QTest::newRow("1e400, auto-add") << true << "pj 1e400"
                                         << "数量超出范围，每行最多99999！";
        QTest::newRow("full-width quantity past a line") << true << "pj １２３４５６"
                                                         << "数量超出范围，每行最多99999！";
    }

    void quickEntryMessages()
    {
        QFETCH(bool, autoAdd);
        QFETCH(QString, input);
        QFETCH(QString, message);
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, autoAdd ? "1" : "0");
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->txtInput->setText(input);
            pressEnter(w->txtInput);
            QCOMPARE(rec.texts(), QStringList{message});
            w->cmdClose->click();
        });
        QCOMPARE(value("select count(*) from ExpenseDetail"), QStringLiteral("1"));
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A goods price stored as no number SQLite reads shows as damaged in
    // the goods list and sells nothing: the box names the goods and the
    // field, and the bill and the stock stay as they were. A good price
    // sells as ever.
    void damagedPriceSellsNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full-width digit") << QVariant("５") << "数据已损坏";
        QTest::newRow("thousands comma") << QVariant("1,000") << "数据已损坏";
        QTest::newRow("letters") << QVariant("abc") << "数据已损坏";
        QTest::newRow("infinity") << QVariant(qInf()) << "数据已损坏";
        QTest::newRow("a good price") << QVariant(1000) << "1000.00";
    }
    void damagedPriceSellsNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ExecuteSQL("update Ware set Price=? where WareID='W2'", {stored});
        const SaleTry tried = trySelling("hs", "hs 2");
        QCOMPARE((QStringList{tried.sale, tried.list}), (QStringList{shown, shown}));
        if (shown == "数据已损坏") {
            QCOMPARE(tried.boxes,
                     QStringList{"商品 W2（花生）的“单价”数据已损坏，不是有效的数字，本次操作没有保存！"
                                 "请先修正这个数据。"});
            QCOMPARE(value("select count(*) from ExpenseDetail"), QStringLiteral("1"));
            QCOMPARE(number("select nownum from Ware where WareID='W2'"), 50.0);
        } else {
            QVERIFY(tried.boxes.isEmpty());
            QCOMPARE(value("select count(*) from ExpenseDetail where wareID='W2' and Price=1000"), QStringLiteral("1"));
            QCOMPARE(number("select nownum from Ware where WareID='W2'"), 48.0);
        }
    }

    // The discount of the hour's slot stored as no number SQLite reads:
    // the sale price shows as damaged and the goods sell nothing (a lenient
    // reader once priced them at 0), the box naming the plan and the slot.
    void damagedSlotDiscountSellsNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma") << QVariant("0,8") << "数据已损坏";
        QTest::newRow("full-width") << QVariant("０.８") << "数据已损坏";
        QTest::newRow("a good factor") << QVariant(0.8) << "30.40";
    }
    void damagedSlotDiscountSellsNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ExecuteSQL("insert into WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, end2, "
                   "Discount2, start3, end3, Discount3, start4, end4, Discount4) "
                   "values ('T3', '果盘时段', 0, 24, ?, 0, 0, 1, 0, 0, 1, 0, 0, 1)",
                   {stored});
        const SaleTry tried = trySelling("sg", "sg 1");
        QCOMPARE((QStringList{tried.sale, tried.list}), (QStringList{shown, "38.00"}));
        if (shown == "数据已损坏") {
            QCOMPARE(tried.boxes,
                     QStringList{"商品折扣时段 果盘时段的“时段1折扣”数据已损坏，不是有效的数字，"
                                 "本次操作没有保存！请先修正这个数据。"});
            QCOMPARE(value("select count(*) from ExpenseDetail where wareID='W3'"), QStringLiteral("0"));
        } else {
            QVERIFY(tried.boxes.isEmpty());
            QCOMPARE(value("select count(*) from ExpenseDetail where wareID='W3' and Price=30.4"), QStringLiteral("1"));
        }
    }

    // The quantity box takes what a line can hold; anything else leaves the
    // bill and the stock as they were.
    void quantityBoxRefusesWhatALineCannotHold_data()
    {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("数量超出范围，每行最多99999！");
        const QString notNumber = QStringLiteral("请输入消费数量！");
        QTest::newRow("13-digit barcode") << "6901234567892" << range;
        QTest::newRow("a hair over the most") << "99999.0001" << range;
        QTest::newRow("returning too many") << "-100000" << range;
        QTest::newRow("20 digits") << "99999999999999999999" << range;
        QTest::newRow("inf") << "inf" << notNumber;
        // "1,000" is a thousand: past a line grouped as well, and a comma
        // that groups nothing is no number.
        QTest::newRow("thousands past the most") << "100,000" << range;
        QTest::newRow("separator not by thousands") << "1,00" << notNumber;
    }

    void quantityBoxRefusesWhatALineCannotHold()
    {
        QFETCH(QString, num);
        QFETCH(QString, message);
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "sg"));
            w->txtNum->setText(num);
            w->cmdAdd->click();
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            // The most a line takes goes through.
            rec.clear();
            w->txtNum->setText("99999");
            w->cmdAdd->click();
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            w->cmdClose->click();
        });
        QCOMPARE(value("select count(*) from ExpenseDetail"), QStringLiteral("2"));
        QCOMPARE(number("select ExpenseMoney from ExpenseDetail where DetailID<>'OLD1'"), 3799962.0);
    }

    // A line, or a bill's goods, past what an amount box takes is refused
    // when the line is added, typed in as a cashier types it: 洋酒 at
    // 99,999,991.99 with the bill's 8 of peanuts makes 99,999,999.99, the most.
    // "yj 99999" 93 times once wrapped the bill round to a negative total.
    void linesPastTheBoxRefused_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("refused");
        QTest::addColumn<double>("goods");
        QTest::newRow("a line past the box") << QStringList{"yj 99999", "yj 99999", "yj 99999"} << 0 << 3 << 8.0;
        QTest::newRow("the most a bill takes") << QStringList{"yj 1"} << 1 << 0 << 99999999.99;
        QTest::newRow("peanuts past the most") << QStringList{"yj 1", "hs 1"} << 1 << 1 << 99999999.99;
        QTest::newRow("peanuts back make room") << QStringList{"yj 1", "hs -1", "hs 1"} << 3 << 0 << 99999999.99;
        QTest::newRow("taken back past the most") << QStringList{"yj -1", "hs -3"} << 1 << 1 << -99999983.99;
    }

    void linesPastTheBoxRefused()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, added);
        QFETCH(int, refused);
        QFETCH(double, goods);
        TestSupport::newGoods("W9")
            .name("洋酒")
            .mnemonic("yj")
            .price(99999991.99)
            .cost(1)
            .type("T2")
            .code("009")
            .make();
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        // Opened 2 minutes ago, within the free start: no room charge, the goods alone meet the most.
        ExecuteSQL("update Expense set OpenTime = '2024-05-31 14:04:00' where ExpenseID = 'E2'");
        int listed = 0;
        QCOMPARE(typeLines(inputs, &listed), QStringList(refused, QStringLiteral("金额超出范围，最大为99999999.99！")));
        QCOMPARE(listed, 1 + added);
        QCOMPARE(value("select count(*) from ExpenseDetail"), QString::number(1 + added));
        QCOMPARE(number("select sum(oughtMoney) from ExpenseDetail where ExpenseID = 'E2'"), goods);
        QCOMPARE(Bills::goodsCharge("E2").goodsMoney, Money::fromDouble(goods));
    }

    // The room charge counts as well, typed as a cashier types. E2 by time
    // since 13:20: 45 of room charge at 14:05:59. Goods 8 + 99,999,368 + 洋酒
    // 500 make 99,999,876; 爆米花 x 9 (112.50) would make the bill
    // 100,000,033.50 and is refused, x 1 (12.50) fits. By 22:40 the room
    // charge is 560 and the bill 100,000,448.50: F4 says so once, naming it,
    // and closes nothing; 洋酒 taken back in 消费明细 brings it to
    // 99,999,948.50, and F4 then closes it for cash.
    void roomChargeCountsAgainstTheMost()
    {
        using TestSupport::newGoods;
        newGoods("W9").name("洋酒").mnemonic("yj").price(500).cost(1).type("T2").code("009").make();
        newGoods("W8").name("爆米花").mnemonic("bmh").price(12.5).cost(1).type("T2").code("008").make();
        TestSupport::newBillLine("E2", "W2", "BIG").due(99999368).make();
        ExecuteSQL("update Expense set OpenTime = '2024-05-31 13:20:00' where ExpenseID = 'E2'");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        QCOMPARE(typeLines({"yj 1", "bmh 9", "bmh 1"}), QStringList{"金额超出范围，最大为99999999.99！"});
        QCOMPARE(number("select sum(oughtMoney) from ExpenseDetail where ExpenseID = 'E2'"), 99999888.5);

        m_board->setNow(QDateTime(Now0.date(), QTime(22, 40, 5)));
        QVERIFY(m_board->select("A102"));
        const auto checkout = [&](bool pay) {
            TestSupport::MessageRecorder rec;
            TestSupport::ModalDriver driver;
            driver.on("frmCloseHouse", [&](QDialog *d) {
                auto *w = qobject_cast<frmCloseHouse *>(d);
                w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(w));
                w->chkPrint->setChecked(false);
                QTest::mouseClick(w->txtFactPay, Qt::LeftButton);
                w->txtFactPay->selectAll();
                QTest::keyClicks(w->txtFactPay, pay ? "99999948.5" : "100000448.5");
                QTest::keyClick(w, Qt::Key_F4);
                if (pay)
                    return;
                for (QPushButton *b : {w->cmdFreeMoney, w->cmdPayAfter})
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            m->action("mnuOpEnd")->trigger();
            return rec.texts();
        };
        QCOMPARE(checkout(false),
                 QStringList{"这个帐单的应收金额为100000448.50元，超出了最大金额99999999.99元，不能结帐！\n"
                             "请先在“消费明细”中退回部分商品，再来结帐。"});
        QCOMPARE(value("select State from Expense where ExpenseID = 'E2'"), QStringLiteral("1"));

        QCOMPARE(typeLines({"yj -1"}), QStringList());
        const QStringList closing = checkout(true);
        QVERIFY2(closing.isEmpty(), qPrintable(closing.join("|")));
        QCOMPARE(value("select State || '|' || ExpenseMoney || '|' || theMoney from Expense where ExpenseID = 'E2'"),
                 QStringLiteral("0|99999948.5|560"));
    }

    // A gift asks its question per line and needs Rights::GiftGoods to be ticked.
    void gifts()
    {
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->chkFree->click();
            QVERIFY(w->chkFree->isChecked());
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "hs"));
            w->cmdAdd->click();
            rec.answers << QMessageBox::Cancel; // the second gift is called off
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->cmdAdd->click();
            QCOMPARE(rec.texts(), QStringList({"请确认是否赠送商品？", "请确认是否赠送商品？"}));
            QVERIFY(w->chkFree->isChecked()); // kept for the next line
            QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: ￥0.00"));
            w->cmdClose->click();
        });
        RecordSet g = DbAccess::query("select * from ExpenseDetail where DetailID<>'OLD1'");
        QCOMPARE(g.recordCount(), 1);
        g.moveFirst();
        QCOMPARE(g.integer("isFree"), 1);
        QCOMPARE(g.figure("oughtMoney").value, Money());
        QCOMPARE(g.figure("ExpenseMoney").value, Money::fromYuan(8));

        ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {Rights::GiftGoods});
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->chkFree->click();
            QVERIFY(!w->chkFree->isChecked());
            QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
            w->cmdClose->click();
        });
    }

    // Returns are refused only when the interim list was printed and the
    // setting bars it; otherwise the stock goes back up.
    void returns_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("printed and barred") << "1"
                                            << "1" << true;
        QTest::newRow("printed, not barred") << "0"
                                             << "1" << false;
        QTest::newRow("barred, not printed") << "1"
                                             << "" << false;
    }

    void returns()
    {
        QFETCH(QString, setting);
        QFETCH(QString, printed);
        QFETCH(bool, refused);
        SettingsStore::SaveSetupValue("PrintExpenseEndBill", setting);
        ExecuteSQL("update Expense set Other2=? where ExpenseID='E2'", {printed});
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->txtNum->setText("-1");
            w->cmdAdd->click();
            w->cmdClose->click();
        });
        if (refused) {
            QCOMPARE(rec.texts(),
                     QStringList{"此单已打印过消费明细，系统不允许删除！\n"
                                 "如果需要进行删除，请在“营业设置”中进行设置！"});
            QCOMPARE(number("select nownum from Ware where WareID='W1'"), 100.0);
        } else {
            QVERIFY(rec.shown.isEmpty());
            QCOMPARE(number("select nownum from Ware where WareID='W1'"), 101.0);
            QCOMPARE(number("select oughtMoney from ExpenseDetail where num<0"), -12.0);
        }
    }

    // Another station prints the interim list while the return waits for
    // the write lock: the return is refused as if the list had been printed
    // before it was typed.
    void returnAfterTheListWasPrintedElsewhere()
    {
        SettingsStore::SaveSetupValue("PrintExpenseEndBill", "1");
        QSqlDatabase db = DbConnection::DbConnection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 2000")));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("list_printer"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        TestSupport::MessageRecorder rec;
        bool printed = false;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->txtNum->selectAll();
            QTest::keyClicks(w->txtNum, "-1");
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            DbConnection::setBusyWaitObserver([&] {
                printed = q.exec(QStringLiteral("UPDATE Expense SET Other2 = '1' WHERE ExpenseID = 'E2'"))
                    && q.exec(QStringLiteral("COMMIT"));
            });
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            DbConnection::setBusyWaitObserver({});
            q.finish();
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("list_printer"));
        QVERIFY(printed);
        QCOMPARE(rec.texts(),
                 QStringList{"此单已打印过消费明细，系统不允许删除！\n"
                             "如果需要进行删除，请在“营业设置”中进行设置！"});
        QCOMPARE(number("select count(*) from ExpenseDetail where num<0"), 0.0);
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 100.0);
    }

    // Another station merges A102 into A101 while its consumption window is
    // open: the batch's line now belongs to A101's bill and stays there.
    void deleteAfterTheBillWasMergedAway()
    {
        TestSupport::MessageRecorder rec;
        QString detailID;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->txtNum->selectAll();
            QTest::keyClicks(w->txtNum, "2");
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
            detailID = w->batchCode();
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("merger"));
                other.setDatabaseName(DbConnection::DbConnection().databaseName());
                QVERIFY(other.open());
                QSqlQuery q(other);
                for (const char *sql : {"INSERT INTO Expense (ExpenseID, theid, State, OpenTime) VALUES ('E1', 't1', "
                                        "1, '2024-05-31 13:00')",
                                        "UPDATE The SET State = 1, ExpenseID = 'E1' WHERE theid = 't1'",
                                        "UPDATE ExpenseDetail SET ExpenseID = 'E1' WHERE ExpenseID = 'E2'",
                                        "UPDATE The SET State = 0, ExpenseID = '' WHERE theid = 't2'",
                                        "DELETE FROM Expense WHERE ExpenseID = 'E2'"})
                    QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
                q.finish();
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("merger"));
            w->lvwDetail->selectRow(w->lvwDetail->findKey("K" + detailID));
            QVERIFY(w->cmdDel->isEnabled());
            rec.clear();
            QTest::mouseClick(w->cmdDel, Qt::LeftButton);
            QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        });
        QCOMPARE(rec.texts(),
                 (QStringList{
                     "您真要删除这个数据吗？",
                     "此消费单号没找到，请检查此单据是否被其它用户删除！建议关闭本窗口，刷新主窗口中的数据后再试！"}));
        QCOMPARE(value("select ExpenseID from ExpenseDetail where DetailID=?", {detailID}), QStringLiteral("E1"));
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 98.0);
    }

    // Only lines of this batch can be deleted; the stock goes back.
    void deleteWithinTheBatch()
    {
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->txtNum->setText("2");
            w->cmdAdd->click();
            QCOMPARE(number("select nownum from Ware where WareID='W1'"), 98.0);

            const int old = w->lvwDetail->findKey("KOLD1");
            w->lvwDetail->selectRow(old);
            QVERIFY(!w->cmdDel->isEnabled());
            emit w->lvwDetail->itemDoubleClicked(old); // asks, then leaves it
            QCOMPARE(rec.texts(), QStringList{"您真要删除这个数据吗？"});
            QCOMPARE(w->lvwDetail->itemCount(), 2);

            rec.clear();
            const int mine = w->lvwDetail->findKey("K" + w->batchCode());
            w->lvwDetail->selectRow(mine);
            QVERIFY(w->cmdDel->isEnabled());
            rec.answers << QMessageBox::Cancel;
            w->cmdDel->click();
            QCOMPARE(w->lvwDetail->itemCount(), 2);
            QTest::keyClick(w->lvwDetail, Qt::Key_Delete);
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: ￥0.00"));
            w->cmdClose->click();
        });
        QCOMPARE(value("select count(*) from ExpenseDetail"), QStringLiteral("1"));
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 100.0);
        // All of the batch deleted: no ticket at all.
        QVERIFY(m_print->jobs.isEmpty());
    }

    // A goods item stored to four decimals (from before prices were kept to
    // the fen) sells at its price to the cent (2.35; 3 x 2.35 = 7.05), read
    // from the list's values and not its text; its commission counts at the
    // fen figure the list shows too (3 x 1.23 = 3.69, not 3 x 1.2345), so
    // the line agrees with the list. The batch total knows the lines by what
    // they are, not by their colour.
    void fourDecimalGoodsOnTheBill()
    {
        TestSupport::newGoods("W5")
            .name("果汁")
            .mnemonic("gz")
            .price(2.3456)
            .cost(1)
            .commission(1.2345)
            .type("T2")
            .code("005")
            .stock(10)
            .make();
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "0");
        TestSupport::MessageRecorder rec;
        QString batch;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            const int shown = rowOf(w->lvwWare, 0, "gz");
            QCOMPARE(w->lvwWare->text(shown, GoodsPicker::Column::SalePrice), QStringLiteral("2.35"));
            QCOMPARE(w->lvwWare->text(shown, GoodsPicker::Column::Commission), QStringLiteral("1.23"));
            for (const QString &steward : {QStringLiteral("小李"), QString()}) {
                QTest::keyClicks(w->txtInput, "gz 3");
                pressEnter(w->txtInput);
                w->cmbSteward->setCurrentIndex(w->cmbSteward->findText(steward));
                pressEnter(w->cmbSteward);
            }
            batch = w->batchCode();
            QCOMPARE(w->lvwDetail->text(0, BillLineLists::LineField::Price) + '|'
                         + w->lvwDetail->text(0, BillLineLists::LineField::Due),
                     QStringLiteral("2.35|7.05"));
            QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: ￥14.10"));

            // A line that only looks deleted still counts.
            w->lvwDetail->setCellForeground(1, BillLineLists::LineField::Name, BillLineLists::DeletedLineColor);
            TestSupport::clickRow(w->lvwDetail, 0);
            QTest::keyClick(w->lvwDetail, Qt::Key_Delete);
            QCOMPARE(w->lvwDetail->itemCount(), 2);
            QCOMPARE(w->lblThisSum->text(), QStringLiteral("本次消费: ￥7.05"));
            w->cmdClose->click();
        });
        QCOMPARE(rec.texts(), QStringList{"您真要删除这个数据吗？"});
        RecordSet line = DbAccess::query("select * from ExpenseDetail where wareID='W5'");
        QCOMPARE(line.recordCount(), 1);
        line.moveFirst();
        QCOMPARE(line.text("DetailID"), batch);
        QCOMPARE(line.figure("Price").value.toString(4), QStringLiteral("2.3500"));
        QCOMPARE(line.figure("ExpenseMoney").value.toString(4), QStringLiteral("7.0500"));
        QCOMPARE(line.figure("oughtMoney").value.toString(4), QStringLiteral("7.0500"));
        QCOMPARE(line.figure("TiChengMoney").value.toString(4), QStringLiteral("3.6900"));
    }

    // A bill settled or merged away meanwhile takes no line.
    void lineRefusedOnABillNoLongerOpen()
    {
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            rec.clear();
            ExecuteSQL("update Expense set State=0 where ExpenseID='E2'");
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            w->cmdAdd->click();
            QCOMPARE(
                rec.texts(),
                QStringList{QStringLiteral(
                    "此消费单号没找到，请检查此单据是否被其它用户删除！建议关闭本窗口，刷新主窗口中的数据后再试！")});
            QVERIFY(!w->result());
            QCOMPARE(w->lvwDetail->itemCount(), 1);
            w->cmdClose->click();
        });
        QCOMPARE(value("select count(*) from ExpenseDetail"), QStringLiteral("1"));
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 100.0);
    }

    // A failure at each write of a line (its insert, its stock) leaves both out.
    // The kitchen lines' read failing on closing: its box, then the print's,
    // which says how to send the lines that did not go out.
    void closingTellsAFailedReadBeforeThePrintError()
    {
        SettingsStore::SaveSetupValue("IsPrintThis", "0");
        ConfigIni::write(ConfigIni::Id::IsAutoAddMode, "1");
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            w->txtInput->setText("pj 1");
            pressEnter(w->txtInput);
            rec.clear();
            DbAccess::failReadAt(1);
            w->cmdClose->click();
            DbAccess::failReadAt(0);
        });
        QCOMPARE(rec.shown.size(), 2);
        QVERIFY2(rec.shown[0].text.contains(QStringLiteral("in procedure GetRecordSet of Module ZRmdDbAccess")),
                 qPrintable(rec.shown[0].text));
        QCOMPARE(rec.shown[1].icon, QMessageBox::Critical);
        QCOMPARE(rec.shown[1].text,
                 QStringLiteral("错误信息: 消费已保存，但单据没有打印：后厨单：无法读取后厨打印的消费项目。\n"
                                "这些商品已记在帐上，但后厨还没有收到，请不要重新录入：稍后再打开这个包厢的“消费明细”，"
                                "关闭时后厨单就会送出；结帐时也会先送出它们。\n错误描述: 打印时发生错误！"));
        QVERIFY(m_print->jobs.isEmpty());
    }

    void lineFailsAtEachWrite()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::FaultSweep sweep;
        withDetail([&](frmExpenseDetail *w) {
            w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
            sweep = TestSupport::sweepWriteFaults(BillTables, [w] {
                w->lvwWare->selectRow(rowOf(w->lvwWare, 0, "pj"));
                w->SaveData();
            });
            QCOMPARE(w->lvwDetail->itemCount(), 2); // only the line that went through
            w->cmdClose->click();
        });
        QVERIFY(sweep.faults >= 2);
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QVERIFY(rec.shown.at(1).text.contains("in procedure SaveData of Form frmExpenseDetail"));
        QCOMPARE(number("select nownum from Ware where WareID='W1'"), 99.0);
    }

    // The whole-venue discount prices everything and shows its banner.
    void wholeVenueDiscount()
    {
        // As the options' save leaves it: stored, and in the settings copy.
        QVERIFY(Settings::store(Settings::Id::AllDiscount, "0.8"));
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsAllDiscount = true;
            s.AllDiscount = 0.8;
        });
        TestSupport::MessageRecorder rec;
        withDetail([&](frmExpenseDetail *w) {
            QCOMPARE(w->lblAllDiscount->text(), QStringLiteral("当前全场商品折扣: 0.80"));
            const int beer = rowOf(w->lvwWare, 0, "pj");
            QCOMPARE(w->lvwWare->text(beer, GoodsPicker::Column::SalePrice), QStringLiteral("9.60"));
            QCOMPARE(w->lvwWare->text(beer, GoodsPicker::Column::Price), QStringLiteral("12.00"));
            w->lvwWare->selectRow(beer);
            w->cmdAdd->click();
            w->cmdClose->click();
        });
        QVERIFY(rec.shown.isEmpty()); // no plan warning under the whole-venue discount
        QCOMPARE(number("select Price from ExpenseDetail where wareID='W1'"), 9.6);
    }

    void damagedWholeVenueDiscountSellsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("box");
        QTest::newRow("no number") << "0,8"
                                   << "营业设置的“全场折扣”数据已损坏，不是有效的数字，本次操作没有保存！"
                                      "请先修正这个数据。";
        // Stored before the settings page refused it: 12.00 sold at 108.00.
        QTest::newRow("9 for 9折") << "9"
                                   << "营业设置的“全场折扣”存为“9”，不在允许的范围内：折扣比率必须大于0且不大于1，"
                                      "例如9折应为0.9。本次操作没有保存！请先在营业设置中修正这个数据。";
    }

    // A whole-venue factor stored as no number SQLite reads (it was read as
    // 0 and every goods item sold at 0.00) or outside (0, 1] prices nothing.
    void damagedWholeVenueDiscountSellsNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QString, box);
        QVERIFY(SettingsStore::SaveSetupValue("IsAllDiscount", "1"));
        QVERIFY(SettingsStore::SaveSetupValue("AllDiscount", stored));
        QVERIFY(SystemInfo::LoadSetupValue());
        const SaleTry tried = trySelling("pj", "pj 1");
        QCOMPARE(tried.banner, QStringLiteral("当前全场商品折扣: 数据已损坏"));
        QCOMPARE(tried.sale, QStringLiteral("数据已损坏"));
        QCOMPARE(tried.list, QStringLiteral("12.00"));
        QCOMPARE(tried.boxes, QStringList{box});
        QCOMPARE(value("select count(*) from ExpenseDetail where wareID='W1'"), QStringLiteral("0"));
    }

    // "+" needs Rights::Goods; goods saved in the goods editor are listed at once.
    void newGoodsFromTheWindow()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        driver.on("frmWare", [](QDialog *d) {
            auto *w = qobject_cast<frmWare *>(d);
            w->txtWareName->setText("可乐");
            w->txtMnemonics->setText("kl");
            w->txtPrice->setText("6");
            w->imgcmbWareType->setCurrentIndex(w->imgcmbWareType->findText("酒水"));
            w->OKButton->click();
        });
        driver.on("frmExpenseDetail", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            ExecuteSQL("update Puissance set isHave=0 where SysPuissanceID=?", {Rights::Goods});
            rec.clear();
            w->cmdWareAdd->click();
            QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
            ExecuteSQL("update Puissance set isHave=1 where SysPuissanceID=?", {Rights::Goods});
            rec.clear();
            w->cmdWareAdd->click();
            const int row = rowOf(w->lvwWare, 0, "kl");
            QVERIFY(row >= 0);
            QCOMPARE(w->lvwWare->text(row, GoodsPicker::Column::SalePrice), QStringLiteral("6.00"));
            w->txtInput->setText("kl 2");
            w->chkAdd->setChecked(true);
            pressEnter(w->txtInput);
            w->cmdClose->click();
        });
        frmExpenseDetail::Add("E2");
        QCOMPARE(driver.shown, QStringList({"frmExpenseDetail", "frmWare"}));
        QCOMPARE(number("select count(*) from ExpenseDetail e join Ware w on e.wareID=w.WareID "
                        "where w.Mnemonics='kl' and e.num=2"),
                 1.0);
    }

    // ---- remarks ----------------------------------------------------------------

    void lineRemark()
    {
        ExecuteSQL("update ExpenseDetail set Description='少冰' where DetailID='OLD1'");
        ExecuteSQL("insert into sys_AutoInput (autoinputID, autoInputType, thisValue) values "
                   "('a1', 'DetailDescription', '加辣'), ('a2', 'DetailDescription', '去冰'), "
                   "('a3', 'Other', '别的')");
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        // The box starts with the line's remark; OK unchanged keeps it.
        driver.on("frmExpenseDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            QCOMPARE(w->windowTitle(), QStringLiteral("备注信息"));
            QCOMPARE(w->cmbInfo->currentText(), QStringLiteral("少冰"));
            QStringList items;
            for (int i = 0; i < w->cmbInfo->count(); ++i)
                items << w->cmbInfo->itemText(i);
            QCOMPARE(items, QStringList({"加辣", "去冰"}));
            w->OKButton->click();
        });
        // A remembered remark picked; X on a blank box does nothing, on a
        // picked one forgets it.
        driver.on("frmExpenseDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            w->cmbInfo->setEditText("  ");
            w->cmdDel->click();
            QCOMPARE(w->cmbInfo->count(), 3);
            w->cmbInfo->setCurrentIndex(w->cmbInfo->findText("去冰"));
            w->cmdDel->click();
            QCOMPARE(w->cmbInfo->findText("去冰"), -1);
            w->cmbInfo->setCurrentIndex(w->cmbInfo->findText("加辣"));
            w->OKButton->click();
        });
        // Empty clears the remark.
        driver.on("frmExpenseDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            QCOMPARE(w->cmbInfo->currentText(), QStringLiteral("加辣"));
            w->cmbInfo->setEditText("");
            w->OKButton->click();
        });
        driver.on("frmExpenseDetail", [](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetail *>(d);
            w->lvwDetail->selectRow(-1);
            w->cmdDescription->click();
            w->lvwDetail->selectRow(0);
            w->cmdDescription->click();
            QCOMPARE(value("select Description from ExpenseDetail where DetailID='OLD1'"), QStringLiteral("少冰"));
            w->cmdDescription->click();
            QCOMPARE(value("select Description from ExpenseDetail where DetailID='OLD1'"), QStringLiteral("加辣"));
            w->cmdDescription->click();
            w->cmdClose->click();
        });
        frmExpenseDetail::Add("E2");
        QCOMPARE(driver.unanswered, QStringList());
        QCOMPARE(rec.texts(), QStringList({SalePrice::missingPlanWarning("果盘"), "请先选择消费项目！"}));
        QCOMPARE(value("select Description from ExpenseDetail where DetailID='OLD1'"), QString());
        QCOMPARE(value("select count(*) from sys_AutoInput where autoInputType='DetailDescription'"),
                 QStringLiteral("3")); // 加辣, 少冰, the empty remark; 去冰 forgotten
        QCOMPARE(value("select count(*) from sys_AutoInput where thisValue='去冰'"), QStringLiteral("0"));
    }

    // A line deleted at another station: the dialog closes, nothing written.
    void lineRemarkOnAVanishedLine()
    {
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        driver.on("frmExpenseDetailInfo", [](QDialog *d) {
            ExecuteSQL("delete from ExpenseDetail where DetailID='OLD1'");
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            w->cmbInfo->setEditText("加辣");
            w->OKButton->click();
            QVERIFY(!w->isVisible());
        });
        frmExpenseDetailInfo::ShowThis("OLD1");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(value("select count(*) from sys_AutoInput"), QStringLiteral("0"));
    }

    // Another station changes the line's remark while it is open here:
    // left as shown here, the other station's remark stays; typed here too,
    // the save is refused naming what the line holds, the box shows it and
    // the dialog stays open; the same remark typed at both is saved.
    void lineRemarkChangedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere"); // the remark stored there
        QTest::addColumn<QString>("typed"); // empty: nothing typed here
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored"); // after the last OK
        QTest::newRow("changed there, left here") << "no ice"
                                                  << ""
                                                  << ""
                                                  << "no ice";
        QTest::newRow("changed there and here") << "no ice"
                                                << "spicy" << Bills::lineRemarkChangedText("no ice") << "no ice";
        QTest::newRow("the same typed at both") << "spicy"
                                                << "spicy"
                                                << ""
                                                << "spicy";
    }
    void lineRemarkChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        ExecuteSQL("update ExpenseDetail set Description='ice' where DetailID='OLD1'");
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        QStringList boxes;
        QString shownAfter, focused;
        bool openAfter = false;
        driver.on("frmExpenseDetailInfo", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            QVERIFY(TestSupport::atAnotherStation(
                {QStringLiteral("update ExpenseDetail set Description='%1' where DetailID='OLD1'").arg(elsewhere)}));
            if (!typed.isEmpty())
                TestSupport::clickAndType(w->cmbInfo->lineEdit(), typed);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            openAfter = w->isVisible();
            boxes = rec.texts();
            shownAfter = w->cmbInfo->currentText();
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            if (openAfter)
                QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        frmExpenseDetailInfo::ShowThis("OLD1");
        QCOMPARE(openAfter, !refusal.isEmpty());
        QCOMPARE(boxes, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (openAfter) {
            QCOMPARE(shownAfter, elsewhere);
            QCOMPARE(focused, QStringLiteral("cmbInfo"));
        }
        QCOMPARE(value("select Description from ExpenseDetail where DetailID='OLD1'"), stored);
    }

    // The counter sale's picker answers the remark; Cancel the one given.
    void remarkPicker()
    {
        ExecuteSQL("insert into sys_AutoInput (autoinputID, autoInputType, thisValue) values "
                   "('a1', 'DetailDescription', '加辣')");
        TestSupport::ModalDriver driver;
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmDetailInfo *>(d);
            QCOMPARE(w->cmbInfo->currentText(), QStringLiteral("少冰"));
            QCOMPARE(w->cmbInfo->count(), 1);
            w->cmbInfo->setEditText(" 去冰 ");
            w->OKButton->click();
        });
        QCOMPARE(frmDetailInfo::ShowThis("少冰"), QStringLiteral("去冰"));
        QCOMPARE(value("select count(*) from sys_AutoInput where thisValue=' 去冰 '"), QStringLiteral("1"));

        driver.on("frmDetailInfo", [](QDialog *d) {
            qobject_cast<frmDetailInfo *>(d)->cmbInfo->setEditText("改了");
            qobject_cast<frmDetailInfo *>(d)->CancelButton->click();
        });
        QCOMPARE(frmDetailInfo::ShowThis("少冰"), QStringLiteral("少冰"));

        // Picking a remembered remark remembers nothing new.
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmDetailInfo *>(d);
            w->cmbInfo->setCurrentIndex(w->cmbInfo->findText("加辣"));
            w->OKButton->click();
        });
        QCOMPARE(frmDetailInfo::ShowThis(""), QStringLiteral("加辣"));
        QCOMPARE(value("select count(*) from sys_AutoInput"), QStringLiteral("2"));
    }

    // X with the box showing the line's own remark forgets that remark in
    // the table and in the drop-down alike.
    void forgetTheLinesOwnRemark()
    {
        ExecuteSQL("update ExpenseDetail set Description='Less Sugar' where DetailID='OLD1'");
        ExecuteSQL("insert into sys_AutoInput (autoinputID, autoInputType, thisValue) values "
                   "('a1', 'DetailDescription', 'Less Sugar'), ('a2', 'DetailDescription', '加辣')");
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        QStringList items;
        driver.on("frmExpenseDetailInfo", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            QCOMPARE(w->cmbInfo->currentText(), QStringLiteral("Less Sugar"));
            QTest::mouseClick(w->cmdDel, Qt::LeftButton);
            for (int i = 0; i < w->cmbInfo->count(); ++i)
                items << w->cmbInfo->itemText(i);
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        });
        frmExpenseDetailInfo::ShowThis("OLD1");
        QCOMPARE(items, QStringList{"加辣"});
        QCOMPARE(value("select group_concat(thisValue) from sys_AutoInput"), QStringLiteral("加辣"));
        QVERIFY(rec.shown.isEmpty());
    }

    // Remembered remarks differ by letter case: typing "less sugar" next to
    // a remembered "Less Sugar" remembers it too, and forgetting it leaves
    // "Less Sugar" alone.
    void rememberedRemarksCompareExactly()
    {
        ExecuteSQL("insert into sys_AutoInput (autoinputID, autoInputType, thisValue) values "
                   "('a1', 'DetailDescription', 'Less Sugar')");
        const auto remembered = [] {
            return value("select group_concat(thisValue, '|') from "
                         "(select thisValue from sys_AutoInput order by thisValue collate binary)");
        };
        TestSupport::ModalDriver driver;
        driver.on("frmDetailInfo", [](QDialog *d) {
            auto *w = qobject_cast<frmDetailInfo *>(d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClicks(w->cmbInfo->lineEdit(), "less sugar");
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        });
        QCOMPARE(frmDetailInfo::ShowThis(""), QStringLiteral("less sugar"));
        QCOMPARE(remembered(), QStringLiteral("Less Sugar|less sugar"));

        QStringList items;
        driver.on("frmDetailInfo", [&](QDialog *d) {
            auto *w = qobject_cast<frmDetailInfo *>(d);
            QTest::mouseClick(w->cmdDel, Qt::LeftButton);
            for (int i = 0; i < w->cmbInfo->count(); ++i)
                items << w->cmbInfo->itemText(i);
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        });
        QCOMPARE(frmDetailInfo::ShowThis("less sugar"), QStringLiteral("less sugar"));
        QCOMPARE(items, QStringList{"Less Sugar"});
        QCOMPARE(remembered(), QStringLiteral("Less Sugar"));
    }

    // A remark that cannot be remembered still goes where it belongs, with
    // no box: the picker answers it, the line keeps it.
    void failureToRememberIsIgnored()
    {
        ExecuteSQL("create temp trigger no_inputs before insert on sys_AutoInput "
                   "begin select raise(abort, 'locked'); end");
        TestSupport::MessageRecorder rec;
        TestSupport::ModalDriver driver;
        bool pickerOpen = true, lineOpen = true;
        driver.on("frmDetailInfo", [&](QDialog *d) {
            auto *w = qobject_cast<frmDetailInfo *>(d);
            w->cmbInfo->setEditText("常温");
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            pickerOpen = w->isVisible();
        });
        QCOMPARE(frmDetailInfo::ShowThis("少冰"), QStringLiteral("常温"));
        driver.on("frmExpenseDetailInfo", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseDetailInfo *>(d);
            w->cmbInfo->setEditText("常温");
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            lineOpen = w->isVisible();
        });
        frmExpenseDetailInfo::ShowThis("OLD1");
        ExecuteSQL("drop trigger no_inputs");
        QVERIFY(!pickerOpen);
        QVERIFY(!lineOpen);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(value("select Description from ExpenseDetail where DetailID='OLD1'"), QStringLiteral("常温"));
        QCOMPARE(value("select count(*) from sys_AutoInput"), QStringLiteral("0"));
    }
};

QEL_TEST_MAIN(TestRoomRoad)
#include "tst_roomroad.moc"
