#include "AppState.h"
#include "DbValues.h"
#include "TestMain.h"

#include <QFile>
#include <QTest>
#include <ctime>

namespace {

// Sets TZ (a null value unsets it) and makes the C library read it.
void setZone(const QByteArray &tz)
{
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    tzset();
}

struct Reading
{
    bool valid = false;
    qint64 msecs = 0;
    int offset = 0;
    bool daylight = false;
    QDate date;
    QTime time;
};

Reading readingOf(const QDateTime &dt)
{
    Reading r;
    r.valid = dt.isValid();
    if (r.valid) {
        r.msecs = dt.toMSecsSinceEpoch();
        r.offset = dt.offsetFromUtc();
        r.daylight = dt.isDaylightTime();
        r.date = dt.date();
        r.time = dt.time();
    }
    return r;
}

// A time repeated when clocks go back names two instants; which one a
// reading gives depends on the C library's earlier conversions, so either
// counts when both show the same clock time.
bool otherInstantOfRepeatedTime(const Reading &got, const Reading &want)
{
    if (!got.valid || !want.valid || got.date != want.date || got.time != want.time || got.msecs == want.msecs)
        return false;
    for (qint64 msecs : {got.msecs, want.msecs}) {
        const QDateTime back = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        if (back.date() != got.date || back.time() != got.time)
            return false;
    }
    return true;
}

QString differs(const QString &text, const Reading &got, const Reading &want)
{
    if (otherInstantOfRepeatedTime(got, want))
        return QString();
    if (got.valid != want.valid)
        return QStringLiteral("%1: valid %2, expected %3").arg(text).arg(got.valid).arg(want.valid);
    if (got.valid
        && (got.msecs != want.msecs || got.offset != want.offset || got.daylight != want.daylight
            || got.date != want.date || got.time != want.time))
        return QStringLiteral("%1: %2 %3 UTC%4s, expected %5 %6 UTC%7s")
            .arg(text, got.date.toString(Qt::ISODate), got.time.toString(Qt::ISODate))
            .arg(got.offset)
            .arg(want.date.toString(Qt::ISODate), want.time.toString(Qt::ISODate))
            .arg(want.offset);
    return QString();
}

// Stored texts around every change of the zone's offset in the years: each
// minute of the day of the change and of the days either side (in both
// stored shapes), each second of the hours around it, and a time every 37
// minutes through the years.
QStringList textsAroundChanges(int firstYear, int lastYear)
{
    QStringList texts;
    const auto add = [&texts](const QDate &d, int second, bool withSeconds) {
        const QString time = QTime(0, 0).addSecs(second).toString(withSeconds ? QStringLiteral("HH:mm:ss")
                                                                              : QStringLiteral("HH:mm"));
        texts << d.toString(QStringLiteral("yyyy-MM-dd ")) + time;
    };
    for (QDate d(firstYear, 1, 1); d.year() <= lastYear; d = d.addDays(1)) {
        const QDateTime before(d, QTime(0, 0));
        const QDateTime after(d.addDays(1), QTime(0, 0));
        if (before.offsetFromUtc() == after.offsetFromUtc())
            continue;
        for (const QDate &day : {d.addDays(-1), d, d.addDays(1)})
            for (int minute = 0; minute < 24 * 60; ++minute) {
                add(day, minute * 60, false);
                add(day, minute * 60, true);
            }
        // Offsets change between 00:00 and 04:00 in the zones tried here.
        for (int second = 3600; second < 4 * 3600; ++second)
            if (second % 60 != 0)
                add(d, second, true);
    }
    for (QDateTime t(QDate(firstYear, 1, 1), QTime(0, 0, 13)); t.date().year() <= lastYear; t = t.addSecs(37 * 60))
        add(t.date(), t.time().msecsSinceStartOfDay() / 1000, true);
    return texts;
}

} // namespace

class TestLocalZone : public QObject
{
    Q_OBJECT
    QByteArray m_savedZone;

private slots:
    void initTestCase() { m_savedZone = qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ") : QByteArray(); }
    void cleanup() { setZone(m_savedZone); }

    void pinLeavesASetZoneAlone_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: unset
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unset") << QByteArray() << QByteArray(":/etc/localtime");
        QTest::newRow("named zone") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("empty is UTC") << QByteArray("") << QByteArray("");
        QTest::newRow("zone file") << QByteArray(":/usr/share/zoneinfo/Asia/Shanghai")
                                   << QByteArray(":/usr/share/zoneinfo/Asia/Shanghai");
    }
    void pinLeavesASetZoneAlone()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        setZone(before);
        AppState::pinLocalTimeZone();
        QVERIFY(qEnvironmentVariableIsSet("TZ"));
        QCOMPARE(qgetenv("TZ"), after);
    }

    // The system's own zone read through the pinned name gives the same times.
    void pinnedSystemZoneReadsTheSame()
    {
        setZone(QByteArray());
        QVector<Reading> unpinned;
        QStringList texts;
        for (QDateTime t(QDate(2024, 1, 1), QTime(0, 30, 15)); t.date().year() == 2024; t = t.addSecs(3 * 3600 + 7))
            texts << t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const QString &text : texts)
            unpinned << readingOf(fromDbText(text));
        AppState::pinLocalTimeZone();
        for (int i = 0; i < texts.size(); ++i) {
            const QString diff = differs(texts[i], readingOf(fromDbText(texts[i])), unpinned[i]);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }

    // A zone changed while running: the same stored text now names another
    // instant, whatever was read before.
    void zoneChangedMeanwhile()
    {
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"))
            || !QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/New_York")))
            QSKIP("no time-zone data on this system");
        const QString text = QStringLiteral("2024-07-01 12:00:00");
        for (const QByteArray &zone :
             {QByteArray("Europe/Berlin"), QByteArray("America/New_York"), QByteArray("Europe/Berlin")}) {
            setZone(zone);
            fromDbText(QStringLiteral("2024-07-01 08:00:00")); // the same day read first
            const QDateTime got = fromDbText(text);
            QCOMPARE(got, QDateTime(QDate(2024, 7, 1), QTime(12, 0)));
            QCOMPARE(got.offsetFromUtc(), zone.startsWith("Europe") ? 7200 : -4 * 3600);
        }
    }

    // Stored times read as the general parser reads them, in zones with
    // daylight saving (a time skipped in spring is no time; one repeated in
    // autumn is one of its two instants), whether the zone is named
    // or given as its file, as a pinned zone is.
    void storedTimesAcrossOffsetChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("lastYear");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << 2023 << 2025;
        QTest::newRow("New York") << QByteArray("America/New_York") << 2023 << 2025;
        QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe") << 2024 << 2024;
        QTest::newRow("Shanghai, 1991") << QByteArray("Asia/Shanghai") << 1991 << 1991;
    }
    void storedTimesAcrossOffsetChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, firstYear);
        QFETCH(int, lastYear);
        const QByteArray file = "/usr/share/zoneinfo/" + zone;
        if (!QFile::exists(QString::fromLatin1(file)))
            QSKIP("no time-zone data on this system");

        setZone(zone);
        const QStringList texts = textsAroundChanges(firstYear, lastYear);
        QVERIFY2(texts.size() > 1000, "no change of offset found in the years");
        QVector<Reading> general;
        int skipped = 0;
        for (const QString &text : texts) {
            const QDateTime dt = QDateTime::fromString(
                text, text.size() == 16 ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            general << readingOf(dt);
            skipped += dt.isValid() ? 0 : 1;
        }
        QVERIFY(skipped > 0); // the spring hours were among them

        for (const QByteArray &form : {zone, ":" + file}) {
            setZone(form);
            for (int i = 0; i < texts.size(); ++i) {
                const QDateTime got = fromDbText(texts[i]);
                const QString diff = differs(texts[i], readingOf(got), general[i]);
                QVERIFY2(diff.isEmpty(), qPrintable(QString::fromLatin1(form) + QStringLiteral(": ") + diff));
                if (got.isValid()) {
                    QCOMPARE(got.timeSpec(), Qt::LocalTime);
                    QCOMPARE(fromDbText(texts[i]), got); // a second reading agrees
                }
            }
        }
        QVERIFY(!fromDbText(QString()).isValid());
        QVERIFY(!fromDbText(QStringLiteral("2024-13-01 10:00:00")).isValid());
    }
};

QEL_TEST_MAIN(TestLocalZone)
#include "tst_localzone.moc"
