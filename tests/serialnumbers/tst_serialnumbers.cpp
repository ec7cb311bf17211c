#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "Failure.h"
#include "SerialNumbers.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

using SerialNumbers::GetNextNo;
using SerialNumbers::Place;

namespace {

const QDate Day(2024, 5, 1);
const QList<Place> Sales{{QStringLiteral("Outsale"), QStringLiteral("ExpenseID")}};

QString stored(const QString &key)
{
    return DbAccess::queryValue(QStringLiteral("select setupvalue from pSetup where setupname=?"), {key});
}

void sale(const QString &number)
{
    DbAccess::ExecuteSQL(QStringLiteral("insert into Outsale (ExpenseID) values (?)"), {number});
}

// A line of a counter sale or a room bill with a kitchen ticket number.
void ticketLine(const QString &table, const QString &id, const QString &printNo, const QString &time)
{
    DbAccess::ExecuteSQL(QStringLiteral("insert into %1 (DetailID, printNo, ExpenseTime) values (?, ?, ?)").arg(table),
                         {id, printNo, time});
}

} // namespace

class TestSerialNumbers : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        SettingsStore::InitSetup();
    }
    void cleanup() { m_dir.reset(); }

    void nextNo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("last"); // "" = nothing stored
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        const QDate d = Day;
        QTest::newRow("first ever") << "Out"
                                    << "-"
                                    << "" << d << "20240501-00001";
        QTest::newRow("same day continues") << "Out"
                                            << "-"
                                            << "20240501-00041" << d << "20240501-00042";
        QTest::newRow("next day restarts") << "Out"
                                           << "-"
                                           << "20240501-00041" << d.addDays(1) << "20240502-00001";
        QTest::newRow("counter 0 restarts") << "Out"
                                            << "-"
                                            << "20240501-00000" << d << "20240501-00001";
        QTest::newRow("after 99999 grows") << "Out"
                                           << "-"
                                           << "20240501-99999" << d << "20240501-100000";
        QTest::newRow("six digits go on") << "Out"
                                          << "-"
                                          << "20240501-100000" << d << "20240501-100001";
        QTest::newRow("long separator") << "Pr1"
                                        << "--"
                                        << "20240501--00007" << d << "20240501--00008";
        QTest::newRow("no separator") << "Pr2"
                                      << ""
                                      << "2024050100007" << d << "2024050100008";
        QTest::newRow("separator changed") << "Pr3"
                                           << "-"
                                           << "20240501_00007" << d << "20240501-00008";
        QTest::newRow("junk restarts") << "Pr4"
                                       << "-"
                                       << "garbage" << d << "20240501-00001";
        QTest::newRow("junk counter restarts") << "Pr5"
                                               << "-"
                                               << "20240501-12a45" << d << "20240501-00001";
        QTest::newRow("new year") << "Out"
                                  << "-"
                                  << "20231231-00300" << QDate(2024, 1, 1) << "20240101-00001";
    }

    void nextNo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, separator);
        QFETCH(QString, last);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        if (!last.isEmpty())
            QVERIFY(SettingsStore::SaveSetupValue("NextNo_" + kind, last));
        QCOMPARE(GetNextNo(kind, separator, today, {}), expected);
        QCOMPARE(stored("NextNo_" + kind), expected);
        QVERIFY(!DbConnection::inTransaction());
    }

    void kindsCountApart()
    {
        const QDate d = Day;
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00001"));
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00002"));
        QCOMPARE(GetNextNo("Pr1", "-", d, {}), QStringLiteral("20240501-00001"));
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00003"));
        QCOMPARE(GetNextNo("Pr1", "-", d, {}), QStringLiteral("20240501-00002"));
        QCOMPARE(stored("NextNo_Out"), QStringLiteral("20240501-00003"));
    }

    void todayIsDefault()
    {
        const QString no = GetNextNo("Out", "-", {});
        QCOMPARE(no, QDate::currentDate().toString("yyyyMMdd") + "-00001");
    }

    void joinsCallersTransaction()
    {
        const QDate d = Day;
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00001"));
        {
            DbConnection::Transaction t;
            QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00002"));
            QVERIFY(DbConnection::inTransaction()); // the caller's stays open
            // rolled back with the sale
        }
        QCOMPARE(stored("NextNo_Out"), QStringLiteral("20240501-00001"));
        {
            DbConnection::Transaction t;
            QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00002"));
            t.commit();
        }
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00003"));
    }

    // A number that reached paper while its save was undone is kept: the
    // next one given passes over it, and a counter already past it (later
    // that day, or a later day) is never set back.
    void keepGiven_data()
    {
        QTest::addColumn<QString>("last"); // "" = nothing stored
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("next");
        QTest::newRow("nothing stored") << ""
                                        << "20240501-00007"
                                        << "20240501-00008";
        QTest::newRow("counter behind") << "20240501-00006"
                                        << "20240501-00007"
                                        << "20240501-00008";
        QTest::newRow("counter at it") << "20240501-00007"
                                       << "20240501-00007"
                                       << "20240501-00008";
        QTest::newRow("counter past it") << "20240501-00009"
                                         << "20240501-00007"
                                         << "20240501-00010";
        QTest::newRow("counter of the day before") << "20240430-00050"
                                                   << "20240501-00007"
                                                   << "20240501-00008";
        QTest::newRow("counter of the next day") << "20240502-00002"
                                                 << "20240501-00007"
                                                 << "20240501-00001";
        QTest::newRow("damaged counter") << "garbage"
                                         << "20240501-00007"
                                         << "20240501-00008";
        QTest::newRow("not a number of ours") << "20240501-00003"
                                              << "garbage"
                                              << "20240501-00004";
    }
    void keepGiven()
    {
        QFETCH(QString, last);
        QFETCH(QString, kept);
        QFETCH(QString, next);
        if (!last.isEmpty())
            QVERIFY(SettingsStore::SaveSetupValue("NextNo_Pr1", last));
        SerialNumbers::keepGiven("Pr1", "-", kept);
        QVERIFY(!DbConnection::inTransaction());
        QCOMPARE(GetNextNo("Pr1", "-", Day, {}), next);
    }

    // Kept inside a transaction whose sale was rolled back to a savepoint,
    // the number outlives the sale.
    void keepGivenSurvivesTheUndoneSale()
    {
        {
            DbConnection::Transaction t;
            DbAccess::ExecuteSQL("SAVEPOINT sale");
            const QString number = GetNextNo("Out", "-", Day, Sales);
            sale(number);
            DbAccess::ExecuteSQL("ROLLBACK TO sale");
            SerialNumbers::keepGiven("Out", "-", number);
            t.commit();
        }
        QCOMPARE(DbAccess::queryValue("select count(*) from Outsale"), QStringLiteral("0"));
        QCOMPARE(GetNextNo("Out", "-", Day, Sales), QStringLiteral("20240501-00002"));
    }

    void workOnNewConnectionAfterReopen()
    {
        const QDate d = Day;
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00001"));
        QVERIFY(DbLinkComponent::OpenDB()); // as a re-login does
        DbConnection::Transaction t;
        QCOMPARE(GetNextNo("Out", "-", d, {}), QStringLiteral("20240501-00002"));
        t.commit();
        QCOMPARE(stored("NextNo_Out"), QStringLiteral("20240501-00002"));
    }

    // The numbers a table already holds for the day are never given again,
    // whatever became of the counter.
    void passesOverNumbersInUse_data()
    {
        QTest::addColumn<QString>("counter"); // "<none>": the row is gone
        QTest::addColumn<QStringList>("sales"); // Outsale keys already there
        QTest::addColumn<QString>("expected");
        const QStringList one{"20240501-00001"};
        QTest::newRow("counter row deleted") << "<none>" << one << "20240501-00002";
        QTest::newRow("counter garbage") << "garbage" << one << "20240501-00002";
        QTest::newRow("counter damaged") << "20240501-0000x" << one << "20240501-00002";
        QTest::newRow("counter empty") << "" << one << "20240501-00002";
        QTest::newRow("counter of yesterday") << "20240430-00041" << one << "20240501-00002";
        QTest::newRow("counter behind the table")
            << "20240501-00003" << QStringList{"20240501-00002", "20240501-00007", "20240501-00005"}
            << "20240501-00008";
        // Sales deleted since: their numbers stay used.
        QTest::newRow("counter ahead of the table") << "20240501-00009" << one << "20240501-00010";
        QTest::newRow("only yesterday's sales") << "<none>" << QStringList{"20240430-00050"} << "20240501-00001";
        QTest::newRow("past 99999") << "<none>" << QStringList{"20240501-99999", "20240501-100000"}
                                    << "20240501-100001";
        // A record key of that day, left by an older version that answered
        // one when no number could be made, is no counter.
        QTest::newRow("record key beside")
            << "<none>" << QStringList{"20240501-00004", "20240501-10203001"} << "20240501-00005";
    }

    void passesOverNumbersInUse()
    {
        QFETCH(QString, counter);
        QFETCH(QStringList, sales);
        QFETCH(QString, expected);
        for (const QString &s : sales)
            sale(s);
        if (counter != QLatin1String("<none>"))
            QVERIFY(SettingsStore::SaveSetupValue("NextNo_Out", counter));
        QCOMPARE(GetNextNo("Out", "-", Day, Sales), expected);
        QCOMPARE(stored("NextNo_Out"), expected);
        QVERIFY(!DbConnection::inTransaction());
    }

    // A station's kitchen numbers land on the lines of room bills and of
    // counter sales alike; another station's numbers do not count, nor the
    // lines older than the day before.
    void kitchenNumbersPassOverBothLineTables()
    {
        const QList<Place> station1{{"ExpenseDetail", "printNo", "H1_", "ExpenseTime"},
                                    {"OutsaleDetail", "printNo", "H1_", "ExpenseTime"}};
        ticketLine("ExpenseDetail", "D1", "H1_20240501-00004", "2024-05-01 10:00:00");
        ticketLine("OutsaleDetail", "D2", "H1_20240501-00006", "2024-05-01 10:05:00");
        ticketLine("ExpenseDetail", "D3", "H2_20240501-00030", "2024-05-01 10:06:00");
        // Saved just before midnight, printed just after it.
        ticketLine("ExpenseDetail", "D4", "H1_20240501-00007", "2024-04-30 23:59:59");
        QVERIFY(SettingsStore::SaveSetupValue("NextNo_Pr1", "garbage"));
        QCOMPARE(GetNextNo("Pr1", "-", Day, station1), QStringLiteral("20240501-00008"));
    }

    // A counter that cannot be read starts from the highest number in use
    // that day, in the same form; inside a sale as well as on its own.
    void unreadableCounterStartsFromTheTable()
    {
        sale("20240501-00004");
        DbAccess::ExecuteSQL("alter table pSetup rename to pSetupKept");
        QCOMPARE(GetNextNo("Out", "-", Day, Sales), QStringLiteral("20240501-00005"));
        QVERIFY(!DbConnection::inTransaction());
        {
            DbConnection::Transaction t;
            const QString no = GetNextNo("Out", "-", Day, Sales);
            QCOMPARE(no, QStringLiteral("20240501-00005"));
            sale(no);
            t.commit();
        }
        QCOMPARE(GetNextNo("Out", "-", Day, Sales), QStringLiteral("20240501-00006"));
        // With nowhere to look, no number can be made.
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, GetNextNo("Out", "-", Day, {}));
        QVERIFY(!DbConnection::inTransaction());
        DbAccess::ExecuteSQL("alter table pSetupKept rename to pSetup");
    }

    // A counter that can be read but not written: the number still follows
    // it, and the counter stays as it was.
    void unwritableCounterStillGivesTheNumber()
    {
        QVERIFY(SettingsStore::SaveSetupValue("NextNo_Out", "20240501-00041"));
        DbAccess::ExecuteSQL("alter table pSetup rename to pSetupKept");
        DbAccess::ExecuteSQL("create view pSetup as select * from pSetupKept");
        QCOMPARE(GetNextNo("Out", "-", Day, Sales), QStringLiteral("20240501-00042"));
        QCOMPARE(stored("NextNo_Out"), QStringLiteral("20240501-00041"));
        QVERIFY(!DbConnection::inTransaction());
        DbAccess::ExecuteSQL("drop view pSetup");
        DbAccess::ExecuteSQL("alter table pSetupKept rename to pSetup");
    }

    // A table that cannot be read leaves the number unknown: the caller's
    // save fails, and the counter is not raised.
    void unreadablePlaceFails()
    {
        QVERIFY(SettingsStore::SaveSetupValue("NextNo_Out", "20240501-00003"));
        DbAccess::ExecuteSQL("alter table Outsale rename to OutsaleKept");
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, GetNextNo("Out", "-", Day, Sales));
        QVERIFY(!DbConnection::inTransaction());
        QCOMPARE(stored("NextNo_Out"), QStringLiteral("20240501-00003"));
        DbAccess::ExecuteSQL("alter table OutsaleKept rename to Outsale");
    }
};

QEL_TEST_MAIN(TestSerialNumbers)
#include "tst_serialnumbers.moc"
