/*
 * Tests two Period helpers. preset turns a code and a moment into an interval. condition builds an
 * SQL fragment with bound parameters for a column and two times. presets compares the interval
 * bounds directly. conditionsSelectTheRightRows creates a scratch TstBill table, inserts five
 * bills stamped around one hour, runs the fragment in a select and compares the IDs it finds.
 */
#include "DbAccess.h"
#include "Period.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using namespace DbAccess;

namespace {

QDateTime at(const char *text)
{
    // Parses local time in a fixed format. Text in any other format gives an invalid QDateTime,
    // and the row's comparisons then fail.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestPeriod : public QObject
{
    Q_OBJECT

private slots:
    // Code 0 is the day, 1 the week starting Sunday and 2 the calendar month. Any other code,
    // including a negative one, falls back to the day. Each end is the start of the next period.
    void presets_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("today") << 0 << at("2026-12-15 14:30:59") << at("2026-12-15 00:00:00")
                               << at("2026-12-16 00:00:00");
        QTest::newRow("today at the year's end")
            << 0 << at("2026-12-31 23:59:59") << at("2026-12-31 00:00:00") << at("2027-01-01 00:00:00");
        QTest::newRow("unknown code is today")
            << 7 << at("2026-12-15 08:00:00") << at("2026-12-15 00:00:00") << at("2026-12-16 00:00:00");
        QTest::newRow("negative code is today")
            << -1 << at("2026-12-15 08:00:00") << at("2026-12-15 00:00:00") << at("2026-12-16 00:00:00");
        // 2026-12-13 is a Sunday.
        QTest::newRow("week on a Sunday")
            << 1 << at("2026-12-13 09:00:00") << at("2026-12-13 00:00:00") << at("2026-12-20 00:00:00");
        QTest::newRow("week on a Saturday")
            << 1 << at("2026-12-19 23:00:00") << at("2026-12-13 00:00:00") << at("2026-12-20 00:00:00");
        // 31 December 2026 is a Thursday, so its week runs from Sunday 27 December into January.
        QTest::newRow("week across the year")
            << 1 << at("2026-12-31 10:00:00") << at("2026-12-27 00:00:00") << at("2027-01-03 00:00:00");
        QTest::newRow("month in December")
            << 2 << at("2026-12-15 10:00:00") << at("2026-12-01 00:00:00") << at("2027-01-01 00:00:00");
        QTest::newRow("month on 31 January")
            << 2 << at("2027-01-31 10:00:00") << at("2027-01-01 00:00:00") << at("2027-02-01 00:00:00");
        QTest::newRow("month of February in a leap year")
            << 2 << at("2028-02-29 10:00:00") << at("2028-02-01 00:00:00") << at("2028-03-01 00:00:00");
    }
    void presets()
    {
        QFETCH(int, code);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const Period::Interval i = Period::preset(code, now);
        QCOMPARE(i.start, start);
        QCOMPARE(i.end, end);
    }

    // With halfOpenOnly, equal start and end keep the half-open form and match nothing. Without
    // it, they match the single minute.
    void conditionsSelectTheRightRows_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("halfOpenOnly");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("half open: start in, end out")
            << at("2026-12-15 10:00:00") << at("2026-12-15 11:00:00") << false << QStringList{"B2", "B3", "B4"};
        // The pickers' seconds are cut to the minute, so 10:00:45 to 11:00:30 selects the same
        // rows as 10:00 to 11:00.
        QTest::newRow("seconds of the pickers are dropped")
            << at("2026-12-15 10:00:45") << at("2026-12-15 11:00:30") << false << QStringList{"B2", "B3", "B4"};
        // The stored times carry seconds: only the row stamped at the minute itself.
        QTest::newRow("equal start and end: that minute with seconds 00")
            << at("2026-12-15 10:00:00") << at("2026-12-15 10:00:00") << false << QStringList{"B2"};
        QTest::newRow("equal to the minute, pickers' seconds dropped")
            << at("2026-12-15 10:00:10") << at("2026-12-15 10:00:50") << false << QStringList{"B2"};
        QTest::newRow("equal, half-open only: nothing")
            << at("2026-12-15 10:00:00") << at("2026-12-15 10:00:00") << true << QStringList{};
        QTest::newRow("end before start: nothing")
            << at("2026-12-15 11:00:00") << at("2026-12-15 10:00:00") << false << QStringList{};
    }
    void conditionsSelectTheRightRows()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, halfOpenOnly);
        QFETCH(QStringList, found);
        // A ProgramDir is made for each row before any SQL runs, and the table is created after
        // it.
        TestSupport::ProgramDir dir;
        ExecuteSQL(QStringLiteral("create table TstBill (ID TEXT, CloseTime TEXT)"));
        // Five bills bracket the hour from 10:00 to 11:00: one second before it, at its start,
        // inside its first minute, one second before its end, and at its end.
        const char *rows[][2] = {{"B1", "2026-12-15 09:59:59"},
                                 {"B2", "2026-12-15 10:00:00"},
                                 {"B3", "2026-12-15 10:00:59"},
                                 {"B4", "2026-12-15 10:59:59"},
                                 {"B5", "2026-12-15 11:00:00"}};
        for (const auto &r : rows)
            ExecuteSQL(QStringLiteral("insert into TstBill values (?, ?)"),
                       {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
        const Period::Condition c = Period::condition(QStringLiteral("CloseTime"), start, end, halfOpenOnly);
        // The condition's text is spliced into the query, while its values go through bound
        // parameters. Ordering by ID makes the result comparable with the expected list.
        RecordSet rs = query(QStringLiteral("select ID from TstBill where ") + c.sql + QStringLiteral(" order by ID"),
                             c.params);
        QStringList ids;
        for (; !rs.eof(); rs.moveNext())
            ids << rs.text(0);
        QCOMPARE(ids, found);
    }
};

QEL_TEST_MAIN(TestPeriod)
#include "tst_period.moc"
