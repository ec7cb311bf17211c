/*
 * Tests the free functions of RoomCharge: minute counting, choosing a price slot, the room charge,
 * the charge before a minimum, the minimum itself, and rounding plan values to 16- and 32-bit
 * integers. Plans are four PriceSlot rows built by slot. Times are parsed as UTC, so minute
 * arithmetic meets no daylight-saving jumps. A seeded random test checks GetTimeMoney against
 * referenceTimeMoney, a slow walk of one unit after another. Money is compared as four-decimal
 * text, so rounding at the fourth place is part of each expectation.
 */
#include "Money.h"
#include "RoomCharge.h"

#include <QRandomGenerator>
#include <QTest>
#include <limits>

using namespace RoomCharge;

namespace {

// Narrows every argument to qint16 to match the fields. The all-zero defaults give a slot that, as
// the tests show, covers no hour.
PriceSlot slot(int start = 0, int end = 0, int price = 0, int minMoney = 0, int pricea = 0, int minMoneyA = 0)
{
    PriceSlot s;
    s.start = qint16(start);
    s.end = qint16(end);
    s.price = qint16(price);
    s.minMoney = qint16(minMoney);
    s.pricea = qint16(pricea);
    s.minMoneyA = qint16(minMoneyA);
    return s;
}

// Day 8-18 at 60 (minimum 100, 3 hours for 150), evening 18-24 at 90
// (minimum 200, 4 hours for 300), night 0-8 at 40, fourth slot covers nothing.
PricePlan examplePlan()
{
    PricePlan p;
    // In each slot, the last two values are the buy-out block's hours and its price, as the
    // comment above reads them. So slot 1 sells 4 hours for 300, and slot 2 has neither minimum
    // nor buy-out.
    p.slot = {slot(8, 18, 60, 100, 3, 150), slot(18, 24, 90, 200, 4, 300), slot(0, 8, 40), slot(0, 0, 0)};
    return p;
}

// Named plans for the data rows. Any name not matched here, "zero" included, returns a plan whose
// four slots are all defaults.
PricePlan plan(const QString &name)
{
    PricePlan p;
    if (name == QLatin1String("example"))
        return examplePlan();
    if (name == QLatin1String("flat100"))
        p.slot[0] = slot(0, 24, 100);
    else if (name == QLatin1String("gap")) // 12-14 and the night belong to no slot
        p.slot = {slot(8, 12, 60, 0, 2, 100), slot(14, 18, 120), slot(), slot()};
    else if (name == QLatin1String("overlap"))
        p.slot = {slot(10, 20, 60), slot(8, 22, 120), slot(), slot()};
    // "zero": what the bill query passes for a missing plan
    return p;
}

QDateTime at(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Without UTC, a local daylight-saving change could make addSecs and minute counts disagree
    // with the expected sums.
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

// The charge worked out the slow way, one unit after another, to check
// that the faster loop gives the same sums.
Money referenceTimeMoney(const QDateTime &start, const QDateTime &end, int unit, int rule, int grace,
                         const PricePlan &p)
{
    auto unitCost = [&](const QDateTime &t) {
        // A unit is priced from the hourly price of the slot where it begins: price 60 with a
        // 30-minute unit costs 30. A moment outside every slot gives section 4, which these tests
        // expect to cost nothing.
        return Money::fromDouble(double(p.row(GetTimeSection(t, p)).price) / 60.0 * unit);
    };
    QDateTime t = start;
    Money total;
    // s keeps the starting section when no full unit fits, so rule 0 then charges an hour at the
    // opening slot's price.
    int s = GetTimeSection(start, p);
    // Counts only whole units that end by end; whatever is left over is handled by the rule below.
    while (t.addSecs(qint64(unit) * 60) <= end) {
        s = GetTimeSection(t, p);
        total += unitCost(t);
        t = t.addSecs(qint64(unit) * 60);
    }
    // An end on a unit boundary leaves no last stretch, so every rule returns the same sum.
    if (t == end)
        return total;
    const qint64 rest = minutesBetween(t, end);
    // Rule 0: the last stretch is free, unless there is no full unit at all. For 17:10-17:30 at
    // unit 30 the total is 0, so an hour at 60 is charged.
    if (rule == 0)
        return total > Money() ? total : Money::fromYuan(p.row(s).price);
    // Rule 1: the stretch costs one more unit, priced where it starts, only when it is longer than
    // grace minutes.
    if (rule == 1)
        return rest > grace ? total + unitCost(t) : total;
    // Rule 2, and any other rule: the stretch is charged by the minute at the slot of t. For
    // 17:10-17:30 that is 20 minutes at 1 a minute, or 20.
    return Money::fromDouble(total.toDouble() + double(rest) * (double(p.row(GetTimeSection(t, p)).price) / 60.0));
}

} // namespace

class tst_RoomCharge : public QObject
{
    Q_OBJECT
private slots:
    void minuteMarks_data();
    void minuteMarks();
    void timeSection_data();
    void timeSection();
    void houseMoney_data();
    void houseMoney();
    void chargeBeforeTheMinimum_data();
    void chargeBeforeTheMinimum();
    void minimumPastTheTypeFails();
    void invalidTimesFail();
    void timeMoneyMatchesUnitByUnit();
    void planWhole_data();
    void planWhole();
    void planWhole32();
};

void tst_RoomCharge::minuteMarks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("minutes");
    // Counts the minute marks crossed, not the elapsed seconds: one second over a mark counts as
    // 1, while 59 seconds inside one minute count as 0.
    QTest::newRow("mark crossed by one second") << "2024-03-01 10:00:59"
                                                << "2024-03-01 10:01:00" << qint64(1);
    QTest::newRow("same minute") << "2024-03-01 10:00:00"
                                 << "2024-03-01 10:00:59" << qint64(0);
    QTest::newRow("backwards") << "2024-03-01 10:05:00"
                               << "2024-03-01 10:00:30" << qint64(-5);
    // 2024 is a leap year, so Feb 29 lies between these times: 1 minute up to midnight plus 1440
    // minutes for the day is 1441.
    QTest::newRow("across midnight") << "2024-02-28 23:59:30"
                                     << "2024-03-01 00:00:00" << qint64(1441);
}

void tst_RoomCharge::minuteMarks()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, minutes);
    QCOMPARE(minutesBetween(at(from), at(to)), minutes);
}

void tst_RoomCharge::timeSection_data()
{
    QTest::addColumn<QString>("planName");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("row");
    // A slot includes its start hour and excludes its end hour. Overlapping slots go to the lower
    // row, and 4 means no slot applies.
    QTest::newRow("start hour included") << "example"
                                         << "2024-03-01 08:00:00" << 0;
    QTest::newRow("end hour excluded") << "example"
                                       << "2024-03-01 18:00:00" << 1;
    QTest::newRow("last minute of the day") << "example"
                                            << "2024-03-01 23:59:59" << 1;
    QTest::newRow("early hours") << "example"
                                 << "2024-03-01 00:00:00" << 2;
    QTest::newRow("gap") << "gap"
                         << "2024-03-01 12:30:00" << 4;
    QTest::newRow("overlap: lower slot wins") << "overlap"
                                              << "2024-03-01 12:00:00" << 0;
    QTest::newRow("overlap: only the wider slot") << "overlap"
                                                  << "2024-03-01 21:00:00" << 1;
    QTest::newRow("zero plan") << "zero"
                               << "2024-03-01 12:00:00" << 4;
}

void tst_RoomCharge::timeSection()
{
    QFETCH(QString, planName);
    QFETCH(QString, moment);
    QFETCH(int, row);
    const PricePlan p = plan(planName);
    QCOMPARE(GetTimeSection(at(moment), p), row);
}

void tst_RoomCharge::houseMoney_data()
{
    QTest::addColumn<QString>("planName");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("grace");
    QTest::addColumn<int>("freeStart");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("minimumOn");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("charge");

    const QString d = QStringLiteral("2024-03-01 ");
    const QString n = QStringLiteral("2024-03-02 ");
    // Defaults for the trailing columns: no goods, minimum off, nothing carried, a free start of 5
    // minutes and a grace of 10. The newRow order must follow the addColumn order above.
    auto row = [&](const char *name, const QString &planName, int unit, int rule, int mode, const QString &start,
                   const QString &end, const QString &charge, const QString &goods = QStringLiteral("0"),
                   bool minimumOn = false, const QString &carried = QStringLiteral("0"), int freeStart = 5,
                   int grace = 10) {
        QTest::newRow(name) << planName << unit << rule << grace << freeStart << mode << minimumOn << carried << goods
                            << start << end << charge;
    };
    const QString ex = QStringLiteral("example");

    // The worked examples of the pricing rules.
    row("within the free start", ex, 30, 1, 1, d + "17:10:00", d + "17:15:00", "0");
    row("rule 1: part unit within the grace", ex, 30, 1, 1, d + "17:10:00", d + "17:16:00", "0");
    row("rule 0: nothing accumulated costs an hour", ex, 30, 0, 1, d + "17:10:00", d + "17:30:00", "60");
    row("rule 1: part unit past the grace", ex, 30, 1, 1, d + "17:10:00", d + "17:30:00", "30");
    row("rule 2: by minutes", ex, 30, 2, 1, d + "17:10:00", d + "17:30:00", "20");
    // Units start at 17:10 (30), 17:40 (30) and 18:10 (45, the 90 slot), making 105. The 25
    // minutes left are free under rule 0, cost one more 45 unit under rule 1 (150), and cost 25 ×
    // 1.5 = 37.5 under rule 2 (142.5).
    row("rule 0 across slots", ex, 30, 0, 1, d + "17:10:00", d + "19:05:00", "105");
    row("rule 1 across slots", ex, 30, 1, 1, d + "17:10:00", d + "19:05:00", "150");
    row("rule 2 across slots", ex, 30, 2, 1, d + "17:10:00", d + "19:05:00", "142.5");
    // Units at 23:40 (45) and 00:10 (20 in the night slot) make 65. The 10 minutes left equal the
    // grace, so they are free.
    row("rule 1 across midnight", ex, 30, 1, 1, d + "23:40:00", n + "00:50:00", "65");
    // The time charge is 30; with goods 20 the bill falls short of slot 0's minimum of 100, so the
    // charge becomes 100 - 20 = 80.
    row("minimum spend raises the charge", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "80", "20", true);
    row("minimum spend off", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "30", "20", false);
    row("buy-out within its block", ex, 30, 1, 0, d + "19:00:00", d + "23:00:00", "300");
    // After the 19:00-23:00 block (300), 23:00-23:50 runs by time: one unit of 45, and 20 minutes
    // past the grace add another 45, for 390.
    row("buy-out then by time", ex, 30, 1, 0, d + "19:00:00", d + "23:50:00", "390");
    // The block ends at 02:00 in the night slot: one unit of 20, and a 10-minute stretch within
    // the grace, for 320.
    row("buy-out then by time past midnight", ex, 30, 1, 0, d + "22:00:00", n + "02:40:00", "320");
    row("buy-out in a slot without buy-out", ex, 30, 1, 0, d + "03:00:00", d + "05:00:00", "0");
    // Each unit costs 100/60 × 25 = 41.66666…, rounded to 41.6667 before adding, and six units
    // give 250.0002.
    row("each unit rounded on its own", "flat100", 25, 0, 1, d + "10:00:00", d + "12:30:00", "250.0002");

    // Free start.
    row("exactly the free start costs the carried charge", ex, 30, 2, 1, d + "17:10:00", d + "17:15:59", "7", "0",
        false, "7");
    // Six marks is past the free start, so the whole stay from opening is charged: 6 minutes at 1
    // a minute under rule 2.
    row("one minute past the free start counts from opening", ex, 30, 2, 1, d + "17:10:00", d + "17:16:00", "6");

    // Whole units leave no last stretch, whatever the rule.
    row("whole units, rule 0", ex, 30, 0, 1, d + "17:10:00", d + "18:10:00", "60");
    row("whole units, rule 1", ex, 30, 1, 1, d + "17:10:00", d + "18:10:00", "60");
    row("whole units, rule 2", ex, 30, 2, 1, d + "17:10:00", d + "18:10:00", "60");

    // Last stretch rules.
    row("rule 0: a unit and a free stretch", ex, 30, 0, 1, d + "17:10:00", d + "17:50:00", "30");
    row("rule 0: only seconds past the free start", ex, 30, 0, 1, d + "17:10:00", d + "17:16:30", "60");
    row("rule 1: stretch of exactly the grace is free", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "30");
    row("rule 1: one minute past the grace", ex, 30, 1, 1, d + "17:10:00", d + "17:51:00", "60");
    // Two units of 30, then 11 minutes past the grace, priced at 18:10 in the 90 slot (45), for
    // 105.
    row("rule 1: stretch priced where it begins", ex, 30, 1, 1, d + "17:10:00", d + "18:21:00", "105");
    // 17:40:00 to 17:40:40 crosses no minute mark, so the stretch adds nothing by the minute.
    row("rule 2: only seconds remain", ex, 30, 2, 1, d + "17:10:00", d + "17:40:40", "30");
    // 65 as under rule 1, plus 10 minutes at 40/60 a minute (6.6667), for 71.6667.
    row("rule 2 across midnight", ex, 30, 2, 1, d + "23:40:00", n + "00:50:00", "71.6667");
    row("rule 9 charges by minutes", ex, 30, 9, 1, d + "17:10:00", d + "17:30:00", "20");

    // Slots.
    row("unit priced at the slot it begins in", ex, 30, 0, 1, d + "17:50:00", d + "18:20:00", "30", "0", false, "0", 0);
    // 11:00-12:00 costs 60, the four units in the gap cost 0, and 14:00-15:00 at 120 costs 120,
    // for 180.
    row("hours of a gap are free", "gap", 30, 1, 1, d + "11:00:00", d + "15:00:00", "180");
    // Every unit costs 0, and rule 0's fallback hour is priced at the gap's 0.
    row("stay inside a gap", "gap", 30, 0, 1, d + "12:00:00", d + "13:40:00", "0");
    row("buy-out opened in a gap", "gap", 30, 1, 0, d + "12:10:00", d + "17:00:00", "0");
    row("overlap: lower slot wins", "overlap", 60, 0, 1, d + "12:00:00", d + "13:00:00", "60");
    row("overlap: wider slot alone", "overlap", 60, 0, 1, d + "09:00:00", d + "10:00:00", "120");

    // Minimum spend.
    row("minimum reached exactly stays", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "30", "70", true);
    row("minimum missed by one yuan", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "31", "69", true);
    // One bill, one minimum: goods 20 + time 30 + carried 10 fall short of
    // 100, so the charge is 100 - 20, the carried charge inside it.
    row("minimum replaces time and carried charge", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "80", "20", true,
        "10");
    // Goods 60 + time 30 + carried 20 reach 100: time and carried charge stand.
    row("carried charge counts towards the minimum", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "50", "60", true,
        "20");
    row("carried charge past the minimum", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "90", "20", true, "60");
    row("carried charge without minimum", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "40", "20", false, "10");
    // Units of 30 and 45 make 75; the minimum is the opening slot's 100, not the evening's 200.
    row("minimum of the opening slot", ex, 30, 1, 1, d + "17:50:00", d + "18:50:00", "100", "0", true);
    row("buy-out ignores the minimum", ex, 30, 1, 0, d + "19:00:00", d + "20:00:00", "300", "0", true);
    // The night slot has no minimum, so two units of 20 stand, whatever goods were returned.
    row("returns against a slot without minimum", ex, 30, 1, 1, d + "03:00:00", d + "04:00:00", "40", "-100", true);
    // Goods of -10 plus time 30 fall short of 100, so the charge is 100 - (-10) = 110.
    row("returns against a minimum", ex, 30, 1, 1, d + "17:10:00", d + "17:50:00", "110", "-10", true);

    // Buy-out.
    row("mode 2 is buy-out", ex, 30, 1, 2, d + "19:00:00", d + "23:00:00", "300");
    row("mode -1 is buy-out", ex, 30, 1, -1, d + "19:00:00", d + "23:00:00", "300");
    row("buy-out ending in the block's last minute", ex, 30, 0, 0, d + "19:00:00", d + "23:00:59", "300");
    // 23:01 is one minute past the block; rule 0 with no full unit charges an hour at 90.
    row("buy-out one minute past, rule 0", ex, 30, 0, 0, d + "19:00:00", d + "23:01:00", "390");
    row("buy-out carried charge added", ex, 30, 1, 0, d + "19:00:00", d + "22:00:00", "305.5", "0", false, "5.5");

    // No stay, long stays.
    row("end before start, by time", ex, 30, 0, 1, d + "17:10:00", d + "17:00:00", "3", "0", false, "3");
    row("end before start, buy-out", ex, 30, 0, 0, d + "17:10:00", d + "16:00:00", "3", "0", false, "3");
    // A stay that ends before it starts charges only the carried amount, here 0, even with a
    // negative free start.
    row("end before start, negative free start", ex, 30, 0, 1, d + "17:10:00", d + "17:00:00", "0", "0", false, "0",
        -100);
    // A day costs 10 h × 60 + 6 h × 90 + 8 h × 40 = 1460, and 30 days make 43800.
    row("30 days by time", ex, 30, 1, 1, d + "00:00:00", "2024-03-31 00:00:00", "43800");
    // Each minute rounds to 1.6667, and 43200 minutes make 72001.44.
    row("30 days by the minute", "flat100", 1, 0, 1, d + "00:00:00", "2024-03-31 00:00:00", "72001.44");
    // The block sells the four evening hours worth 360 for 300: 43800 - 360 + 300 = 43740.
    row("30 days past a buy-out block", ex, 30, 1, 0, d + "19:00:00", "2024-03-31 19:00:00", "43740");

    // Plans without a usable unit.
    row("zero plan by time", "zero", 0, 0, 1, d + "17:10:00", n + "17:10:00", "12.5", "0", true, "12.5", 0, 0);
    row("zero plan buy-out", "zero", 0, 0, 0, d + "17:10:00", n + "17:10:00", "12.5", "0", false, "12.5", 0, 0);
    row("zero plan, minimum on, goods returned", "zero", 0, 0, 1, d + "17:10:00", n + "17:10:00", "12.5", "-30", true,
        "12.5", 0, 0);
    row("unit 0, rule 2: the span by minutes", ex, 0, 2, 1, d + "17:10:00", d + "17:30:00", "20");
    // With unit 0, rule 0 charges one hour at the opening slot's price, however long the stay.
    row("unit 0, rule 0: one hour", ex, 0, 0, 1, d + "17:10:00", n + "17:30:00", "60");
    row("negative unit, rule 1: no unit to charge", ex, -30, 1, 1, d + "17:10:00", d + "19:30:00", "0");
}

void tst_RoomCharge::houseMoney()
{
    QFETCH(QString, planName);
    QFETCH(int, unit);
    QFETCH(int, rule);
    QFETCH(int, grace);
    QFETCH(int, freeStart);
    QFETCH(int, mode);
    QFETCH(bool, minimumOn);
    QFETCH(QString, carried);
    QFETCH(QString, goods);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, charge);

    const PricePlan p = plan(planName);
    const std::optional<Money> result = GetHouseMoney(at(start), at(end), qint16(unit), qint16(rule), qint16(grace),
                                                      freeStart, Money::fromText(carried), Money::fromText(goods), p,
                                                      minimumOn, qint16(mode));
    QVERIFY(result.has_value());
    // Comparing four-decimal text means a difference in the fourth decimal fails the row.
    QCOMPARE(result->toString(4), Money::fromText(charge).toString(4));
}

// What a stay costs before its minimum, which a merge carries to another
// bill, and the minimum that then applies. Example plan, unit 30, rule 1.
void tst_RoomCharge::chargeBeforeTheMinimum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("minimumOn");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("stay");
    QTest::addColumn<QString>("minimum");
    const QString d = QStringLiteral("2024-03-01 ");
    // 17:10-17:50: one unit of 30 and a 10-minute stretch within the grace; carried 10 in every row.
    QTest::newRow("by time, minimum on") << 1 << true << d + "17:10:00" << d + "17:50:00"
                                         << "40"
                                         << "100";
    QTest::newRow("by time, minimum off") << 1 << false << d + "17:10:00" << d + "17:50:00"
                                          << "40"
                                          << "0";
    QTest::newRow("opening slot without minimum") << 1 << true << d + "03:00:00" << d + "04:00:00"
                                                  << "50"
                                                  << "0";
    QTest::newRow("within the free start") << 1 << true << d + "17:10:00" << d + "17:15:00"
                                           << "10"
                                           << "0";
    QTest::newRow("buy-out has no minimum") << 0 << true << d + "19:00:00" << d + "20:00:00"
                                            << "310"
                                            << "0";
}

void tst_RoomCharge::chargeBeforeTheMinimum()
{
    QFETCH(int, mode);
    QFETCH(bool, minimumOn);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, stay);
    QFETCH(QString, minimum);
    // Unit 30, rule 1, grace 10, free start 5 and a carried 10 throughout. stay is the time charge
    // plus the carried amount, and minimum is the opening slot's minimum, or 0 when it does not
    // apply.
    const std::optional<StayCharge> c = stayCharge(at(start), at(end), 30, 1, 10, 5, Money::fromYuan(10), examplePlan(),
                                                   minimumOn, qint16(mode));
    QVERIFY(c.has_value());
    QCOMPARE(c->stay.toString(4), Money::fromText(stay).toString(4));
    QCOMPARE(c->minimum.toString(4), Money::fromText(minimum).toString(4));
}

// Goods returned past what the money type holds leave no room charge, never a wrapped one.
void tst_RoomCharge::minimumPastTheTypeFails()
{
    // 100 less a goods value near the bottom of the type's range overflows, so the call returns no
    // value.
    QVERIFY(!withMinimum({Money(), Money::fromYuan(100)}, Money::fromRaw(std::numeric_limits<qint64>::min() + 1)));
    // Goods of -50 against a minimum of 100 give 100 - (-50) = 150.
    QCOMPARE(withMinimum({Money(), Money::fromYuan(100)}, Money::fromYuan(-50)).value_or(Money()),
             Money::fromYuan(150));
}

void tst_RoomCharge::invalidTimesFail()
{
    const PricePlan p = examplePlan();
    const QDateTime good = at("2024-03-01 17:10:00");
    // An invalid start or end makes GetHouseMoney return no value, in both by-time and buy-out
    // modes; GetTimeMoney reports the failure through ok.
    QVERIFY(!GetHouseMoney(QDateTime(), good, 30, 1, 10, 5, Money(), Money(), p, false, 1));
    QVERIFY(!GetHouseMoney(good, QDateTime(), 30, 1, 10, 5, Money(), Money(), p, false, 0));
    bool ok = true;
    GetTimeMoney(good, QDateTime(), 30, 1, 10, p, &ok);
    QVERIFY(!ok);
}

void tst_RoomCharge::timeMoneyMatchesUnitByUnit()
{
    // The fixed seed makes every run draw the same 3000 cases, so a failure can be replayed.
    QRandomGenerator rng(20240301);
    const QDateTime base = at("2024-03-01 00:00:00");
    for (int i = 0; i < 3000; ++i) {
        PricePlan p;
        // Between 0 and 4 slots are filled, with hours 0-24 that may be reversed or empty, and
        // prices from -20 to 399.
        const int used = rng.bounded(5);
        for (int r = 0; r < used; ++r)
            p.slot[size_t(r)] = slot(rng.bounded(25), rng.bounded(25), rng.bounded(-20, 400));
        const int unit = 1 + rng.bounded(90);
        const int rule = rng.bounded(3);
        const int grace = rng.bounded(30);
        const QDateTime start = base.addSecs(rng.bounded(86400 * 2));
        // The end is never before the start, and a stay lasts up to three days.
        const QDateTime end = start.addSecs(rng.bounded(86400 * 3));
        const Money expected = referenceTimeMoney(start, end, unit, rule, grace, p);
        bool ok = false;
        const Money got = GetTimeMoney(start, end, qint16(unit), qint16(rule), qint16(grace), p, &ok);
        QVERIFY(ok);
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("unit %1 rule %2 %3..%4: %5, expected %6")
                                 .arg(unit)
                                 .arg(rule)
                                 .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate), got.toString(4),
                                      expected.toString(4))));
    }
}

void tst_RoomCharge::planWhole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("whole");
    // Halves round to the even neighbour: 12.5 gives 12, 13.5 gives 14, and -2.5 gives -2.
    QTest::newRow("12.5 to even") << 12.5 << true << 12;
    QTest::newRow("13.5 to even") << 13.5 << true << 14;
    QTest::newRow("25.5") << 25.5 << true << 26;
    QTest::newRow("24.5") << 24.5 << true << 24;
    QTest::newRow("-2.5") << -2.5 << true << -2;
    QTest::newRow("top of range") << 32767.4 << true << 32767;
    // 32767.5 rounds to 32768, which qint16 cannot hold, so the call reports false.
    QTest::newRow("rounds past the top") << 32767.5 << false << 0;
    // -32768.5 rounds to the even -32768, which still fits.
    QTest::newRow("bottom of range") << -32768.5 << true << -32768;
    QTest::newRow("not a number") << std::nan("") << false << 0;
}

void tst_RoomCharge::planWhole()
{
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, whole);
    qint16 out = 0;
    QCOMPARE(planWhole16(value, &out), fits);
    // out is checked only on success; on failure only the return value counts.
    if (fits)
        QCOMPARE(int(out), whole);
}

void tst_RoomCharge::planWhole32()
{
    qint32 out = 0;
    // 100000.5 rounds to the even 100000. 2147483647.4 is the largest value that fits, and
    // 2147483648 is one past qint32's top.
    QVERIFY(RoomCharge::planWhole32(100000.5, &out));
    QCOMPARE(out, 100000);
    QVERIFY(RoomCharge::planWhole32(2147483647.4, &out));
    QCOMPARE(out, 2147483647);
    QVERIFY(!RoomCharge::planWhole32(2147483648.0, &out));
}

// Creates no application object, since these tests need no widgets or event loop.
QTEST_APPLESS_MAIN(tst_RoomCharge)
#include "tst_roomcharge.moc"
