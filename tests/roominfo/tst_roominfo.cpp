#include "Bills.h"
#include "NotedFailures.h"
#include "RoomInfo.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using namespace TestSupport;

namespace {

const QDateTime Now(QDate(2024, 5, 31), QTime(18, 0, 20));

// One plan by time: 60 an hour before noon, 90 after (minimum spend 300
// after noon), 15-minute units, a part unit over 5 minutes is a whole one,
// the first 5 minutes free; 3 hours for 200 as a buy-out after noon.
void fixture()
{
    newPricePlan("P1")
        .name("标准计时")
        .byTime()
        .slot(1, 0, 12, 60)
        .slot(2, 12, 24, 90)
        .slotMinimum(2, 300)
        .slotBuyOut(2, 3, 200)
        .unit(15)
        .wholeUnitsAfter(5)
        .freeMinutes(5)
        .make();
    newRoomType("A1").name("大包厢").plan("P1").make();
    newRoom("t1").code("A101").type("A1").make();
    const char *inUse[][2] = {{"t2", "A102"}, {"t3", "A103"}, {"t4", "A104"}, {"t5", "A105"}, {"t6", "A106"}};
    for (int i = 0; i < 5; ++i)
        newRoom(inUse[i][0]).code(inUse[i][1]).type("A1").inUse(QStringLiteral("E%1").arg(i + 1)).make();
    newRoom("t7").code("A107").type("A1").held("R1").make();
    auto bill = [](const char *id, const char *room, const QTime &opened, const char *plan, int payLevelType,
                   bool useMin, int oldMoney) {
        newBill(id)
            .room(room)
            .openedAt(QDateTime(Now.date(), opened))
            .description("生日聚会")
            .guests(6)
            .waiter("小王")
            .plan(plan, payLevelType)
            .useMinimum(useMin)
            .carried(oldMoney)
            .make();
    };
    bill("E1", "t2", QTime(15, 50), "P1", 1, false, 0);
    bill("E2", "t3", QTime(17, 0), "P1", 1, true, 0);
    bill("E3", "t4", QTime(14, 0), "P1", 0, false, 0);
    bill("E4", "t5", QTime(17, 0), "PX", 1, false, 50); // its plan was deleted
    bill("E5", "t6", QTime(17, 0), "P1", 70000, false, 0); // a mode no plan field can hold
    for (const char *b : {"E1", "E2"}) {
        newBillLine(b, "W1", b + QStringLiteral("a")).goods(2, 12).make();
        newBillLine(b, "W1", b + QStringLiteral("b")).goods(1, 38).make();
        newBillLine(b, "W1", b + QStringLiteral("c")).goods(1, 38).deleted().make(); // deleted: not counted
    }
}

} // namespace

class tst_RoomInfo : public QObject
{
    Q_OBJECT
private slots:
    void forRoom_data();
    void forRoom();
};

void tst_RoomInfo::forRoom_data()
{
    QTest::addColumn<QString>("theID");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("billID");
    QTest::addColumn<QString>("title"); // "" when the room is not found
    QTest::addColumn<bool>("hasBill");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<bool>("useMin");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("charge"); // "" when it cannot be computed
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("warnings"); // the missing-plan warning asked for

    QTest::newRow("idle: name and plan only") << "t1" << false << ""
                                              << "大包厢 A101" << false << "" << false << false << ""
                                              << ""
                                              << "" << 0;
    QTest::newRow("held: the reservation key is no bill") << "t7" << false << "R1"
                                                          << "大包厢 A107" << false << "" << false << false << ""
                                                          << ""
                                                          << "" << 0;
    QTest::newRow("room gone") << "tX" << false << ""
                               << "" << false << "" << false << false << ""
                               << ""
                               << "" << 0;
    // 15:50 to 18:00: eight 15-minute units at 90 an hour (22.50 each), the
    // last 10 minutes pass the free 5 and count as a ninth unit: 202.50.
    // Goods 2 x 12 + 38 = 62.
    QTest::newRow("in use by time") << "t2" << true << "E1"
                                    << "大包厢 A102" << true << "15:50" << true << false << "62.00"
                                    << "202.50"
                                    << "264.50" << 0;
    // 17:00 to 18:00 is 4 units, 90; with goods 62 that is 152, short of the
    // minimum 300 of the afternoon slot: the room charge makes up 238.
    QTest::newRow("in use, minimum spend") << "t3" << true << "E2"
                                           << "大包厢 A103" << true << "17:00" << true << true << "62.00"
                                           << "238.00"
                                           << "300.00" << 0;
    // 14:00 to 18:00 as a buy-out: 3 hours for 200, then 17:00 to 18:00 by
    // time, 4 units of 22.50: 290.
    QTest::newRow("in use, buy-out") << "t4" << true << "E3"
                                     << "大包厢 A104" << true << "14:00" << false << false << "0.00"
                                     << "290.00"
                                     << "290.00" << 0;
    // Without its plan the bill warns and is charged what it carried.
    QTest::newRow("in use, plan deleted") << "t5" << true << "E4"
                                          << "大包厢 A105" << true << "17:00" << true << false << "0.00"
                                          << "50.00"
                                          << "50.00" << 1;
    QTest::newRow("in use, charge cannot be computed") << "t6" << true << "E5"
                                                       << "大包厢 A106" << true << "17:00" << true << false << "0.00"
                                                       << ""
                                                       << "" << 0;
    // Its plan is unknown, not missing: no warning about it.
    QTest::newRow("in use, bill gone") << "t2" << true << "EX"
                                       << "大包厢 A102" << false << "" << false << false << ""
                                       << ""
                                       << "" << 0;
}

void tst_RoomInfo::forRoom()
{
    QFETCH(QString, theID);
    QFETCH(bool, inUse);
    QFETCH(QString, billID);
    QFETCH(QString, title);
    QFETCH(bool, hasBill);
    QFETCH(QString, opened);
    QFETCH(bool, byTime);
    QFETCH(bool, useMin);
    QFETCH(QString, goods);
    QFETCH(QString, charge);
    QFETCH(QString, total);
    QFETCH(int, warnings);

    TestSupport::ProgramDir dir;
    fixture();
    Bills::forgetWarnedBills();
    TestSupport::MessageRecorder rec;

    NotedFailures::Collector reads;
    const RoomInfo::Info info = RoomInfo::forRoom(theID, inUse, billID, Now);
    QCOMPARE(info.roomFound, !title.isEmpty());
    QCOMPARE(info.title, title);
    QCOMPARE(info.planName, title.isEmpty() ? QString() : QStringLiteral("标准计时"));
    // The warning is asked for, never shown here: the panel shows it.
    QCOMPARE(int(info.warnMissingPlan), warnings);
    QVERIFY(rec.shown.isEmpty());
    QCOMPARE(NotedFailures::pending(), 0);
    QCOMPARE(info.bill.has_value(), hasBill);
    if (!hasBill)
        return;
    const RoomInfo::OpenBill &b = *info.bill;
    QCOMPARE(b.openTime, QDateTime(Now.date(), QTime::fromString(opened, "HH:mm")));
    QCOMPARE(b.employeeName, QStringLiteral("小王"));
    QCOMPARE(b.customerNum, QStringLiteral("6"));
    QCOMPARE(b.description, QStringLiteral("生日聚会"));
    QCOMPARE(b.byTime, byTime);
    QCOMPARE(b.useMinMoney, useMin);
    QCOMPARE(b.goodsMoney.toString(), goods);
    QCOMPARE(b.roomCharge ? b.roomCharge->toString() : QString(), charge);
    QCOMPARE(b.total() ? b.total()->toString() : QString(), total);
}

QEL_TEST_MAIN(tst_RoomInfo)
#include "tst_roominfo.moc"
