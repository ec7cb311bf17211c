#include "AppState.h"
#include "BusyYear.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "Money.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace DbAccess;

// Reports what reading records costs on a venue's busy year: a stored
// date-time, a field found by name, a year's bill list, and the database
// open a login does. Never fails on time.
class TestBenchRecords : public QObject
{
    Q_OBJECT

    static void report(const char *what, double value, const char *unit, const char *aim)
    {
        // Label left-aligned in 52 columns and value in 10 with three decimals, so lines from
        // every slot line up.
        qInfo("%-52s %10.3f %s  (%s)", what, value, unit, aim);
    }

private slots:
    void storedDateTime()
    {
        const QString text = QStringLiteral("2024-05-31 18:07:33");
        const int n = 200000;
        QElapsedTimer t;
        qint64 sum = 0;
        // The lambda restarts t itself so it can be called twice, and it returns microseconds per
        // parse.
        const auto parse = [&] {
            t.start();
            for (int i = 0; i < n; ++i)
                sum += fromDbText(text).time().second();
            return t.nsecsElapsed() / 1000.0 / n;
        };
        // The unpinned run only happens when TZ is not already set, and it must come before
        // pinLocalTimeZone to measure the unpinned state.
        if (!qEnvironmentVariableIsSet("TZ"))
            report("fromDbText, TZ unset (as before the pin)", parse(), "us", "-");
        AppState::pinLocalTimeZone(); // as the program does at start
        report("fromDbText, one stored date-time", parse(), "us", "aim under 0.3 us");
        // t is reset for the general parser, while sum keeps growing across all three loops.
        t.restart();
        for (int i = 0; i < n; ++i)
            sum += QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).time().second();
        report("general parser, for comparison", t.nsecsElapsed() / 1000.0 / n, "us", "-");
        QVERIFY(sum > 0);
    }

    void fieldByName()
    {
        TestSupport::ProgramDir dir;
        TestSupport::newBill(QStringLiteral("E1")).state(0).set("CloseOperator", QStringLiteral("x")).make();
        RecordSet rs = query(QStringLiteral("select * from Expense"));
        rs.moveFirst();
        const int n = 1000000;
        QElapsedTimer t;
        t.start();
        int found = 0;
        for (int i = 0; i < n; ++i)
            found += rs.fieldIndex(QStringLiteral("CheckForm")) > 0 ? 1 : 0; // the last of 33 columns
        report("fieldIndex, last of 33 columns", t.nsecsElapsed() / double(n), "ns", "-");
        QCOMPARE(found, n);
    }

    void busyYearBillList()
    {
        TestSupport::ProgramDir dir;
        TestSupport::installBusyYear(dir.path());
        QElapsedTimer t;
        t.start();
        RecordSet rs = query(QStringLiteral("select * from Expense where State = 0 order by OpenTime"));
        // The query time is read before the loop, so the walk's time is t.elapsed() minus it.
        const qint64 query = t.elapsed();
        qint64 minutes = 0;
        Money total;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Dividing by 60 truncates each stay to whole minutes; 3,659 seconds gives 60.
            minutes += rs.dateTime(QStringLiteral("OpenTime")).secsTo(rs.dateTime(QStringLiteral("CloseTime"))) / 60;
            total += rs.figure(QStringLiteral("factpay")).value;
            // The two text fields are read and dropped, only for the cost of a lookup by name.
            rs.text(QStringLiteral("ExpenseID"));
            rs.text(QStringLiteral("CloseOperator"));
        }
        report("busy year: 50,000 bills queried", query, "ms", "-");
        report("busy year: 50,000 bills read by name, two dates each", t.elapsed() - query, "ms", "-");
        QCOMPARE(rs.recordCount(), 50000);
        QVERIFY(minutes > 0 && total > Money());
    }

    void loginOpenOnTheBusyYear()
    {
        QElapsedTimer t;
        double empty = 0;
        {
            // The first OpenDB creates the database and stays out of the timing; the five timed
            // opens then use an existing empty file.
            TestSupport::ProgramDir dir(false);
            QVERIFY(DbLinkComponent::OpenDB()); // made here
            DbConnection::closeDB();
            t.start();
            for (int i = 0; i < 5; ++i) {
                QVERIFY(DbLinkComponent::OpenDB());
                DbConnection::closeDB();
            }
            empty = t.elapsed() / 5.0;
        }
        TestSupport::ProgramDir dir;
        TestSupport::installBusyYear(dir.path());
        // The busy-year file name is taken from the open connection before it is closed, for the
        // check connection below.
        const QString file = DbConnection::DbConnection().databaseName();
        DbConnection::closeDB();
        t.restart();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(DbLinkComponent::OpenDB());
            DbConnection::closeDB();
        }
        const double year = t.elapsed() / 5.0;
        report("database open at login, empty database", empty, "ms", "-");
        report("database open at login, busy year", year, "ms", "aim within 1.3x of empty");
        // What the full check every login used to run costs on this file.
        {
            // The named connection "check" leaves the default connection untouched.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            t.restart();
            QVERIFY(q.exec(QStringLiteral("PRAGMA quick_check")) && q.next());
            report("busy year: the full check (no longer at login)", t.elapsed(), "ms", "-");
            // The query is released and db closed, and the block ends so db is destroyed before
            // removeDatabase, since Qt warns when a connection is removed while still in use.
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
};

QEL_TEST_MAIN(TestBenchRecords)
#include "tst_bench_records.moc"
