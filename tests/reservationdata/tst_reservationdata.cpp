/*
 * Tests the reservation queries (insert, row, update, list, cancel and remove) against a database
 * in a fresh TestSupport::ProgramDir. Each test calls fixture for price plan P1, room type A1 and
 * room t1, builds reservations with booking, and reads the stored rows back. update takes an
 * EditedRow::Loaded pair and reports Saved or Gone. Cancelled rows stay in the table with state -1
 * but drop out of list.
 */
#include "DbAccess.h"
#include "EditedRow.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "RecordSet.h"
#include "ReservationQueries.h"
#include "RowBuilders.h"

#include <QTest>

using namespace ReservationQueries;

namespace {

// Builds a time in December 2026 from day, hour and minute: at(15, 20, 1) is 15 Dec 20:01, one
// minute after the 20:00 arrival used for 准时.
QDateTime at(int day, int h, int m = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(h, m));
}

// A room type A1 (大包厢) and its room t1 (A101).
void fixture()
{
    TestSupport::newPricePlan("P1").make();
    TestSupport::newRoomType("A1").name("大包厢").plan("P1").make();
    TestSupport::newRoom("t1").code("A101").type("A1").make();
}

Reservation booking(const QString &name, const QDateTime &start)
{
    Reservation r;
    r.customerName = name;
    r.customerPhone = "138 0000 0000";
    r.customerNum = 6;
    r.assortID = "A1";
    r.theID = "t1";
    r.startTime = start;
    // The end is three hours after the start, so a 20:00 start is read back as 23:00.
    r.endTime = start.addSecs(3 * 3600);
    r.description = "生日 20% 订金";
    // This save time is read back as ReservationTime, 2026-12-10 09:30:00.
    r.savedAt = at(10, 9, 30);
    r.operatorName = "收银甲";
    return r;
}

// Takes the record set by value and walks it from the first row to eof, collecting CustomerName in
// the set's own order, so callers compare order as well as membership.
QStringList names(RecordSet rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text("CustomerName");
    return out;
}

} // namespace

class tst_ReservationData : public QObject
{
    Q_OBJECT
private slots:
    void writtenAndReadBack();
    void updateWritesWhatChanged();
    void listOfActiveReservations_data();
    void listOfActiveReservations();
    void listNamesWhatIsGone();
    void cancelAndRemove();
};

// Texts as typed, quotes and percent signs included; times as stored.
void tst_ReservationData::writtenAndReadBack()
{
    TestSupport::ProgramDir dir;
    fixture();
    const QString key = insert(booking("O'Brien 王", at(15, 20)));
    QVERIFY(!key.isEmpty());
    RecordSet rs = row(key);
    QVERIFY(!rs.isEmpty());
    QCOMPARE(rs.text("CustomerName"), QStringLiteral("O'Brien 王"));
    QCOMPARE(rs.text("Description"), QStringLiteral("生日 20% 订金"));
    QCOMPARE(rs.value("startTime").toString(), QStringLiteral("2026-12-15 20:00:00"));
    QCOMPARE(rs.value("endtime").toString(), QStringLiteral("2026-12-15 23:00:00"));
    QCOMPARE(rs.value("ReservationTime").toString(), QStringLiteral("2026-12-10 09:30:00"));
    QCOMPARE(rs.integer("CustomerNum"), qint64(6));
    QCOMPARE(rs.integer("state"), qint64(0));
    // A key containing an apostrophe that matches no row gives an empty set rather than an error.
    QVERIFY(row("O'GONE").isEmpty());
    // Each insert its own key.
    QVERIFY(insert(booking("李", at(15, 20))) != key);
}

// The fields changed since the load are written, with the save's time and
// operator; the other row stays; a reservation gone or cancelled takes none.
void tst_ReservationData::updateWritesWhatChanged()
{
    TestSupport::ProgramDir dir;
    fixture();
    const QString key = insert(booking("张三", at(15, 20)));
    const QString other = insert(booking("李四", at(15, 21)));
    // Holds the row as read together with the values of the same booking; changed then differs in
    // name, start, guest count, operator and save time.
    const EditedRow::Loaded loaded{EditedRow::values(row(key)), reservationValues(booking("张三", at(15, 20)))};
    Reservation changed = booking("张三'", at(16, 19));
    changed.customerNum = 2;
    changed.operatorName = "收银乙";
    changed.savedAt = at(11, 8, 15);
    const Result<EditedRow::Outcome> done = update(key, changed, loaded);
    QVERIFY2(done, qPrintable(TestSupport::whyFailed(done)));
    QCOMPARE(*done, EditedRow::Outcome::Saved);
    RecordSet rs = row(key);
    QCOMPARE(rs.text("CustomerName"), QStringLiteral("张三'"));
    QCOMPARE(rs.value("startTime").toString(), QStringLiteral("2026-12-16 19:00:00"));
    QCOMPARE(rs.integer("CustomerNum"), qint64(2));
    QCOMPARE(rs.text("operatorname"), QStringLiteral("收银乙"));
    QCOMPARE(rs.value("ReservationTime").toString(), QStringLiteral("2026-12-11 08:15:00"));
    // The other row stays.
    QCOMPARE(row(other).text("CustomerName"), QStringLiteral("李四"));
    // A key with no row comes back as a successful Result holding Gone, not as a failure.
    const Result<EditedRow::Outcome> gone = update("GONE", changed, loaded);
    QVERIFY2(gone, qPrintable(TestSupport::whyFailed(gone)));
    QCOMPARE(*gone, EditedRow::Outcome::Gone);
    // A cancelled reservation takes no rewrite: it stays as it was cancelled.
    const EditedRow::Loaded otherLoaded{EditedRow::values(row(other)), reservationValues(booking("李四", at(15, 21)))};
    // cancel returns how many rows it changed: 1 for an existing key, 0 for an unknown one.
    QCOMPARE(cancel(other), qint64(1));
    const Result<EditedRow::Outcome> cancelled = update(other, changed, otherLoaded);
    QVERIFY2(cancelled, qPrintable(TestSupport::whyFailed(cancelled)));
    QCOMPARE(*cancelled, EditedRow::Outcome::Gone);
    QCOMPARE(row(other).text("CustomerName"), QStringLiteral("李四"));
}

// Active reservations by arrival, from a time on (that time included);
// cancelled ones never.
void tst_ReservationData::listOfActiveReservations_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QStringList>("shown");
    // A null QDateTime sets no lower bound. Arrival order is 早 (14 Dec 12:00), 准时 (15 Dec 20:00),
    // 晚 (16 Dec 18:00); from 17 Dec 00:00 nothing is left.
    QTest::newRow("every one, by arrival") << QDateTime() << QStringList{"早", "准时", "晚"};
    QTest::newRow("from an arrival on, that one included") << at(15, 20) << QStringList{"准时", "晚"};
    QTest::newRow("a minute later") << at(15, 20, 1) << QStringList{"晚"};
    QTest::newRow("after the last") << at(17, 0) << QStringList{};
}

void tst_ReservationData::listOfActiveReservations()
{
    QFETCH(QDateTime, from);
    QFETCH(QStringList, shown);
    TestSupport::ProgramDir dir;
    fixture();
    // The bookings are inserted out of arrival order, so the order the list returns must come from
    // the start times.
    insert(booking("晚", at(16, 18)));
    insert(booking("准时", at(15, 20)));
    insert(booking("早", at(14, 12)));
    // At 15 Dec 21:00, 取消 would sit between 准时 and 晚 if cancelled rows were listed.
    QVERIFY(cancel(insert(booking("取消", at(15, 21)))) == 1);
    QCOMPARE(names(list(from)), shown);
}

// The room type's and room's names come along; empty once either is gone.
void tst_ReservationData::listNamesWhatIsGone()
{
    TestSupport::ProgramDir dir;
    fixture();
    // Room and room type keys that match no row.
    Reservation noRoom = booking("无房", at(15, 21));
    noRoom.theID = "GONE";
    noRoom.assortID = "GONE";
    insert(booking("有房", at(15, 20)));
    insert(noRoom);
    // 有房 arrives at 20:00 and 无房 at 21:00, so the set starts on 有房 and moveNext reaches 无房.
    RecordSet rs = list(QDateTime());
    QCOMPARE(rs.text("AssortName"), QStringLiteral("大包厢"));
    QCOMPARE(rs.text("TheCode"), QStringLiteral("A101"));
    rs.moveNext();
    QCOMPARE(rs.text("CustomerName"), QStringLiteral("无房"));
    QCOMPARE(rs.text("AssortName"), QString());
    QCOMPARE(rs.text("TheCode"), QString());
}

void tst_ReservationData::cancelAndRemove()
{
    TestSupport::ProgramDir dir;
    fixture();
    const QString a = insert(booking("甲", at(15, 20)));
    const QString b = insert(booking("乙", at(15, 21)));
    QCOMPARE(cancel(a), qint64(1));
    QCOMPARE(row(a).integer("state"), qint64(-1));
    QCOMPARE(cancel("GONE"), qint64(0));
    QCOMPARE(remove(b), qint64(1));
    QVERIFY(row(b).isEmpty());
    // A second remove of the same key changes no row and returns 0.
    QCOMPARE(remove(b), qint64(0)); // gone already
    // The cancelled one stays, out of the list.
    QVERIFY(!row(a).isEmpty());
    // With a cancelled and b removed, the list has no rows at all.
    QCOMPARE(names(list(QDateTime())), QStringList{});
}

QEL_ENGINE_TEST_MAIN(tst_ReservationData)
#include "tst_reservationdata.moc"
