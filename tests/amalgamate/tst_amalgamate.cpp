#include "AppState.h"
#include "Bills.h"
#include "Board.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "MainCommands.h"
#include "Money.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "ShownCharge.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmExpenseAmalgamate.h"
#include "frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;

namespace {

const QDateTime Now0(QDate(2024, 5, 31), QTime(14, 5, 59));
const QStringList MergeTables = {"Expense", "ExpenseDetail", "The", "s_log"};

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// Two rooms in use on an hourly plan (A101 since 12:00 with 3 guests and 30
// admission, A102 since 13:00 with 2 guests and 20), one idle, one stopped.
void fixture()
{
    using namespace TestSupport;
    newPricePlan("P1").name("计时").byTime().slot(1, 0, 24, 60).make();
    newRoomType("A1").name("大包厢").plan("P1").make();
    newRoom("t1").code("A101").type("A1").inUse("E1").make();
    newRoom("t2").code("A102").type("A1").inUse("E2").make();
    newRoom("t3").code("A103").type("A1").make();
    newRoom("t4").code("A104").type("A1").stopped().make();
    const QDate day(2024, 5, 31);
    newBill("E1").room("t1").openedAt(QDateTime(day, QTime(12, 0))).plan("P1", 1).startMoney(30).guests(3).make();
    newBill("E2").room("t2").openedAt(QDateTime(day, QTime(13, 0))).plan("P1", 1).startMoney(20).guests(2).make();
    newBillLine("E1", "W1", "D1").goods(2, 12).batch("B1").at(QDateTime(day, QTime(12, 30))).operatorName("甲").make();
    newBillLine("E2", "W1", "D2").goods(1, 12).batch("B2").at(QDateTime(day, QTime(13, 30))).operatorName("乙").make();
}

// A bill's goods and room charge up to `at`, as shown.
QStringList owedAt(const QString &bill, const QDateTime &at)
{
    Money goods;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes(bill, at, goods, charge);
    return QStringList{goods.toString(2), charge ? charge->toString(2) : QStringLiteral("none")};
}

Money roomCharge(const QString &bill)
{
    Money goods;
    std::optional<Money> charge;
    TestSupport::chargeShowingNotes(bill, Now0, goods, charge);
    return charge.value();
}

} // namespace

class TestAmalgamate : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::Board> m_board;
    frmMain *m = nullptr;

    // Runs the board's 并台 with the two numbers typed; answers whether the
    // window was still open after 确定.
    bool mergeFromBoard(const QString &merged, const QString &receiving, int failWrite = 0)
    {
        TestSupport::ModalDriver driver;
        bool open = false;
        driver.on("frmExpenseAmalgamate", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseAmalgamate *>(d);
            w->txt1->setText(merged);
            w->txt2->setText(receiving);
            DbAccess::failWriteAt(failWrite);
            w->OKButton->click();
            DbAccess::failWriteAt(0);
            open = w->isVisible();
        });
        MainCommands::run("DoExpenseAmalgamate");
        return driver.shown == QStringList{"frmExpenseAmalgamate"} && open;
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

    // A101 into A102: its lines move over, its room is freed and its bill
    // deleted; its room charge so far, admission and guests stay on E2, so
    // E2's room charge now holds both stays. The board is rebuilt.
    void mergeCarriesChargeAdmissionAndGuests()
    {
        TestSupport::MessageRecorder rec;
        // One yuan a minute: A101 has run 125 minutes, A102 65.
        QCOMPARE(roomCharge("E1"), Money::fromYuan(125));
        QCOMPARE(roomCharge("E2"), Money::fromYuan(65));
        QVERIFY(!mergeFromBoard("A101", "A102"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));

        QCOMPARE(value("select State || '|' || ExpenseID from The where theid='t1'"), QStringLiteral("0|"));
        QCOMPARE(value("select State || '|' || ExpenseID from The where theid='t2'"), QStringLiteral("1|E2"));
        QCOMPARE(value("select count(*) from Expense where ExpenseID='E1'"), QStringLiteral("0"));
        QCOMPARE(value("select group_concat(DetailID || ':' || ExpenseID || ':' || thisCode || ':' || operatorname) "
                       "from (select * from ExpenseDetail order by DetailID)"),
                 QStringLiteral("D1:E2:B1:甲,D2:E2:B2:乙"));
        RecordSet b = DbAccess::query("select * from Expense where ExpenseID='E2'");
        b.moveFirst();
        QCOMPARE(b.figure("oldMoney").value, Money::fromYuan(125));
        QCOMPARE(b.figure("StartMoney").value, Money::fromYuan(50));
        QCOMPARE(b.integer("CustomerNum"), qint64(5));
        QCOMPARE(b.value("OpenTime").toString(), QStringLiteral("2024-05-31 13:00:00"));
        QCOMPARE(roomCharge("E2"), Money::fromYuan(190));
        QCOMPARE(value("select count(*) from s_log"), QStringLiteral("0"));
        QCOMPARE(m_board->item("A101").iconKey, QStringLiteral("Common"));
    }

    // Refused numbers: the warning titled 错误的包厢号 after the rollback,
    // the focus on the box at fault, nothing changed, the window open.
    void refusals_data()
    {
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("receiving");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const QString first = frmExpenseAmalgamate::MergedNotInUseText;
        const QString second = frmExpenseAmalgamate::ReceivingNotInUseText;
        QTest::newRow("same room") << "A101"
                                   << "A101" << frmExpenseAmalgamate::SameRoomText << "txt2";
        QTest::newRow("merged idle") << "A103"
                                     << "A102" << first << "txt1";
        QTest::newRow("merged stopped") << "A104"
                                        << "A102" << first << "txt1";
        QTest::newRow("merged with a blank") << " A101"
                                             << "A102" << first << "txt1";
        QTest::newRow("merged empty") << ""
                                      << "A102" << first << "txt1";
        QTest::newRow("receiving idle") << "A101"
                                        << "A103" << second << "txt2";
        QTest::newRow("receiving stopped") << "A101"
                                           << "A104" << second << "txt2";
        QTest::newRow("receiving empty") << "A101"
                                         << "" << second << "txt2";
        QTest::newRow("same room in another letter case") << "a101"
                                                          << "A101" << frmExpenseAmalgamate::SameRoomText << "txt2";
        QTest::newRow("both empty") << ""
                                    << "" << first << "txt1";
    }

    void refusals()
    {
        QFETCH(QString, merged);
        QFETCH(QString, receiving);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MergeTables);
        TestSupport::ModalDriver driver;
        bool open = false;
        QString focused;
        driver.on("frmExpenseAmalgamate", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseAmalgamate *>(d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->txt1->setText(merged);
            w->txt2->setText(receiving);
            w->OKButton->click();
            open = w->isVisible();
            if (QApplication::focusWidget())
                focused = QApplication::focusWidget()->objectName();
        });
        MainCommands::run("DoExpenseAmalgamate");
        QVERIFY(open);
        QCOMPARE(focused, focus);
        QCOMPARE(rec.texts(), QStringList{text});
        QCOMPARE(rec.shown.first().caption, QStringLiteral("错误的包厢号"));
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        const TestSupport::TableSnapshot after(MergeTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QVERIFY(!DbConnection::inTransaction());
    }

    void mergeBeforeTheMergedOpening_data()
    {
        QTest::addColumn<QString>("openTime");
        QTest::addColumn<QString>("timeShown");
        QTest::addColumn<QString>("chargeShown"); // 包厢金额
        QTest::addColumn<bool>("refused");
        // Opened on a station whose clock runs an hour and a half ahead:
        // its stay and its charge are unknown.
        QTest::newRow("89 minutes ahead") << "2024-05-31 15:35"
                                          << "未知"
                                          << "未知" << true;
        QTest::newRow("the same minute") << "2024-05-31 14:05"
                                         << "0小时0分钟"
                                         << "￥0.00" << false;
    }

    // A101's bill opens after the merge's moment: its stay cannot be charged
    // up to it, so nothing is merged (it would carry 0) and both times are
    // told. The board shows such a stay's time as unknown, not negative.
    void mergeBeforeTheMergedOpening()
    {
        QFETCH(QString, openTime);
        QFETCH(QString, timeShown);
        QFETCH(QString, chargeShown);
        QFETCH(bool, refused);
        ExecuteSQL("update Expense set OpenTime = ? where ExpenseID = 'E1'", {openTime});
        m->board->RefreshNow();
        QVERIFY(m_board->select("A101"));
        QCOMPARE(m->board->lblExpendtime->text(), timeShown);
        QCOMPARE(m->board->lblHouseMoney->text(), chargeShown);
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MergeTables);
        const bool open = mergeFromBoard("A101", "A102");
        QCOMPARE(open, refused);
        if (!refused) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(value("select count(*) from Expense where ExpenseID='E1'"), QStringLiteral("0"));
            return;
        }
        QCOMPARE(rec.texts(),
                 QStringList{"并台时间 2024-05-31 14:05:59 早于要并台的包厢 A101 的开台时间 2024-05-31 15:35:00，"
                             "不能并台！\n可能是开台或并台的站点电脑时钟不准，请先核对各站点的时钟。"});
        const TestSupport::TableSnapshot after(MergeTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QVERIFY(!DbConnection::inTransaction());
    }

    // One bill, one minimum. Plan P2: 1 yuan a minute, minimum 400. At
    // 14:05:59 A101 has run 125 minutes (125) with goods 24, A102 65 minutes
    // with goods 12: 12 + 65 short of 400 gives 388. A101 carries its 125 of
    // time, never its own top-up (400 - 24 = 376 with its minimum ticked):
    // goods 36 + time 65 + carried 125 fall short of 400, so A102's room
    // charge is 364 and the bill is 400, the one minimum.
    void mergeIntoARoomWithMinimumSpend_data()
    {
        QTest::addColumn<bool>("mergedMinimum");
        QTest::addColumn<QString>("mergedCharge");
        QTest::newRow("merged room without minimum") << false << "125.00";
        QTest::newRow("merged room with its minimum ticked") << true << "376.00";
    }

    void mergeIntoARoomWithMinimumSpend()
    {
        QFETCH(bool, mergedMinimum);
        QFETCH(QString, mergedCharge);
        TestSupport::newPricePlan("P2").name("低消").byTime().slot(1, 0, 24, 60).slotMinimum(1, 400).make();
        ExecuteSQL("update Expense set PayLevelID = 'P2', IsUseMinMoney = 1 where ExpenseID = 'E2'");
        if (mergedMinimum)
            ExecuteSQL("update Expense set PayLevelID = 'P2', IsUseMinMoney = 1 where ExpenseID = 'E1'");
        QCOMPARE(owedAt("E1", Now0), (QStringList{"24.00", mergedCharge}));
        QCOMPARE(owedAt("E2", Now0), (QStringList{"12.00", "388.00"}));
        TestSupport::MessageRecorder rec;
        QVERIFY(!mergeFromBoard("A101", "A102"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(value("select oldMoney from Expense where ExpenseID='E2'"), QStringLiteral("125"));
        QCOMPARE(owedAt("E2", Now0), (QStringList{"36.00", "364.00"}));
    }

    // Two rooms on 晚场标准 (18-24 at 90 an hour in units of 15 minutes, a
    // part unit counting whole; minimum 200 ticked on both), settled 保留取整.
    // V003 opened 21:23 with 果盘 58.34, V004 at 21:23 with 啤酒 2 x 15.
    // Merged at 21:31, V003 carries its 8 minutes: one unit, 22.50 (its
    // top-up, 200 - 58.34 - 22.50, stays behind). F4 on V004 at 21:33: goods
    // 88.34, time 22.50 + carried 22.50 fall short of 200, so 包厢 111.66 and
    // 应收 200: one minimum for the one bill.
    void mergedRoomsCheckOutWithOneMinimum()
    {
        using namespace TestSupport;
        const QDate day = Now0.date();
        newPricePlan("PN")
            .name("晚场标准")
            .byTime()
            .slot(1, 18, 24, 90)
            .slotMinimum(1, 200)
            .unit(15)
            .wholeUnitsAfter(5)
            .make();
        newRoomType("V").name("豪华包").plan("PN").make();
        newRoom("t5").code("V003").type("V").inUse("E3").make();
        newRoom("t6").code("V004").type("V").inUse("E4").make();
        for (const char *bill : {"E3", "E4"})
            newBill(bill)
                .room(bill == QLatin1String("E3") ? "t5" : "t6")
                .openedAt(QDateTime(day, QTime(21, 23)))
                .plan("PN", 1)
                .useMinimum()
                .make();
        newBillLine("E3", "W1", "D5").goods(1, 58.34).make();
        newBillLine("E4", "W1", "D6").goods(2, 15).make();
        QVERIFY(SettingsStore::SaveSetupValue("PayMoneyFormat", "2"));

        m_board->setNow(QDateTime(day, QTime(21, 31, 10)));
        QCOMPARE(owedAt("E3", QDateTime(day, QTime(21, 31, 10))), (QStringList{"58.34", "141.66"}));
        TestSupport::MessageRecorder rec;
        QVERIFY(!mergeFromBoard("V003", "V004"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(value("select oldMoney from Expense where ExpenseID='E4'"), QStringLiteral("22.5"));

        m_board->setNow(QDateTime(day, QTime(21, 33, 20)));
        QVERIFY(m_board->select("V004"));
        TestSupport::ModalDriver driver;
        QStringList shown;
        driver.on("frmCloseHouse", [&](QDialog *d) {
            shown = QStringList{d->findChild<QLabel *>("lblExpenseMoney")->text(),
                                d->findChild<QLabel *>("lblHouseMoney")->text(),
                                d->findChild<QLineEdit *>("txtExpenseMoney")->text()};
            d->findChild<QPushButton *>("CancelButton")->click();
        });
        m->action("mnuOpEnd")->trigger();
        QCOMPARE(driver.shown, QStringList{"frmCloseHouse"});
        QCOMPARE(shown, (QStringList{"88.34", "111.66", "200"}));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }

    // A merge that would take the receiving bill past what an amount box
    // takes is refused with the range message after its rollback: the
    // numbers typed, Enter to the next box, a click on 确定. Room charges
    // 125 and 65 come on top of the goods.
    void pastTheRange_data()
    {
        QTest::addColumn<double>("mergedGoods"); // added to A101's 24
        QTest::addColumn<double>("receivingGoods"); // added to A102's 12
        QTest::addColumn<QString>("payMoneyFormat");
        QTest::addColumn<bool>("refused");
        QTest::newRow("goods past the most") << 50000006.0 << 49999998.0 << "0" << true;
        // 99,999,999.50 due: kept to the fen it fits, rounded to whole yuan it does not.
        QTest::newRow("due to the fen") << 50000000.0 << 49999773.5 << "0" << false;
        QTest::newRow("due rounded to whole yuan") << 50000000.0 << 49999773.5 << "2" << true;
    }

    void pastTheRange()
    {
        QFETCH(double, mergedGoods);
        QFETCH(double, receivingGoods);
        QFETCH(QString, payMoneyFormat);
        QFETCH(bool, refused);
        TestSupport::newBillLine("E1", "W1", "D3").due(mergedGoods).make();
        TestSupport::newBillLine("E2", "W1", "D4").due(receivingGoods).make();
        QVERIFY(SettingsStore::SaveSetupValue("PayMoneyFormat", payMoneyFormat));
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MergeTables);
        TestSupport::ModalDriver driver;
        bool open = false;
        driver.on("frmExpenseAmalgamate", [&](QDialog *d) {
            auto *w = qobject_cast<frmExpenseAmalgamate *>(d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::mouseClick(w->txt1, Qt::LeftButton);
            QTest::keyClicks(w->txt1, "A101");
            QTest::keyClick(w->txt1, Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "A102");
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
            open = w->isVisible();
        });
        MainCommands::run("DoExpenseAmalgamate");
        QCOMPARE(open, refused);
        const TestSupport::TableSnapshot after(MergeTables);
        if (!refused) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(value("select ExpenseID from ExpenseDetail where DetailID = 'D3'"), QStringLiteral("E2"));
            return;
        }
        QCOMPARE(rec.texts(), QStringList{"金额超出范围，最大为99999999.99！"});
        QVERIFY2(after == before, qPrintable(before.differences(after)));
        QVERIFY(!DbConnection::inTransaction());
    }

    // A merged bill whose room charge cannot be worked out is refused with
    // checkout's box before anything is written.
    void mergedChargeFailing()
    {
        ExecuteSQL("update Expense set payLevelType = 100000 where ExpenseID = 'E1'");
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MergeTables);
        QVERIFY(mergeFromBoard("A101", "A102"));
        QCOMPARE(
            rec.texts(),
            QStringList{QStringLiteral("无法计算这个帐单的包厢费：计费标准的数值超出范围或已损坏，或读取帐单时出错。"
                                       "请检查这个包厢的计费标准后再结帐。")});
        const TestSupport::TableSnapshot after(MergeTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // A failure at each write (room, lines, receiving bill, delete), or a
    // delete that removes nothing, rolls everything back and shows the common
    // error box once the transaction is over; the window stays open.
    void faultAtEachWrite_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("merged room") << 1 << "";
        QTest::newRow("lines") << 2 << "";
        QTest::newRow("receiving bill") << 3 << "";
        QTest::newRow("delete") << 4 << "";
        QTest::newRow("delete removing nothing")
            << 0 << "create temp trigger keep before delete on Expense begin select raise(ignore); end";
    }

    void faultAtEachWrite()
    {
        QFETCH(int, fault);
        QFETCH(QString, trigger);
        if (!trigger.isEmpty())
            ExecuteSQL(trigger);
        TestSupport::MessageRecorder rec;
        const TestSupport::TableSnapshot before(MergeTables);
        bool inTransactionAtBox = false;
        Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
            rec.shown << s;
            inTransactionAtBox = DbConnection::inTransaction();
            return QMessageBox::Ok;
        });
        QVERIFY(mergeFromBoard("A101", "A102", fault));
        ExecuteSQL("drop trigger if exists keep");
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(!inTransactionAtBox);
        QVERIFY2(rec.shown.first().text.endsWith(
                     QStringLiteral(") in procedure OKButton_Click of Form frmExpenseAmalgamate")),
                 qPrintable(rec.shown.first().text));
        const TestSupport::TableSnapshot after(MergeTables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }
};

QEL_TEST_MAIN(TestAmalgamate)
#include "tst_amalgamate.moc"
