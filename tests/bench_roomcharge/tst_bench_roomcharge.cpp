/*
 * Benchmarks one call of RoomCharge::GetHouseMoney with a three-slot PricePlan over three data
 * rows. The rows vary the stay length (1 or 30 days) and the last argument, the mode. Each row
 * checks that the result is a positive Money.
 */
#include "Money.h"
#include "RoomCharge.h"

#include <QTest>

using namespace RoomCharge;

// Reports the cost of one room-charge calculation; never fails on time.
class tst_BenchRoomCharge : public QObject
{
    Q_OBJECT
private slots:
    void dayByTheMinute_data();
    void dayByTheMinute();
};

void tst_BenchRoomCharge::dayByTheMinute_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("mode");
    QTest::newRow("24 hours by time") << 1 << 1;
    QTest::newRow("24 hours after a buy-out block") << 1 << 0;
    QTest::newRow("30 days by time") << 30 << 1;
}

void tst_BenchRoomCharge::dayByTheMinute()
{
    QFETCH(int, days);
    QFETCH(int, mode);
    PricePlan plan;
    plan.slot[0] = {8, 18, 60, 100, 3, 150};
    plan.slot[1] = {18, 24, 90, 200, 4, 300};
    plan.slot[2] = {0, 8, 40, 0, 0, 0};
    // A UTC start keeps the stay free of local daylight-saving shifts.
    const QDateTime start(QDate(2024, 3, 1), QTime(17, 10, 20), Qt::UTC);
    const QDateTime end = start.addDays(days);
    std::optional<Money> charge;
    QBENCHMARK
    {
        charge = GetHouseMoney(start, end, 1, 2, 10, 5, Money(), Money(), plan, true, qint16(mode));
    }
    // An empty optional means no charge was worked out; the check needs a value above zero.
    QVERIFY(charge && *charge > Money());
}

QTEST_APPLESS_MAIN(tst_BenchRoomCharge)
#include "tst_bench_roomcharge.moc"
