#include "BusyYear.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Failure.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WriteLock.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace DbAccess;

// The generated year must hang together as the program's own writes do, or
// benchmarks and report tests built on it measure nonsense.
class TestBusyYear : public QObject
{
    Q_OBJECT

    static qint64 count(const QString &sql) { return queryValue(sql).toLongLong(); }
    static qint64 cents(const QString &sql) { return qRound64(queryValue(sql).toDouble() * 100); }

private slots:
    void smallYearHangsTogether()
    {
        TestSupport::ProgramDir dir;
        TestSupport::BusyYearSize size = TestSupport::BusyYearSize::small();
        size.lastDay = QDate(2025, 3, 9);
        const TestSupport::BusyYearFigures fig = TestSupport::fillBusyYear(size);

        QCOMPARE(fig.firstDay, QDate(2025, 3, 3));
        QCOMPARE(count("select count(*) from Expense where State = 0"), qint64(size.bills));
        QCOMPARE(fig.closedBills, qint64(size.bills));
        QCOMPARE(fig.paidBills + fig.freeBills + fig.onAccountBills, qint64(size.bills));
        QVERIFY(fig.freeBills > 0);
        QVERIFY(fig.onAccountBills > 0);
        QVERIFY(fig.deletedLines > 0);
        QCOMPARE(count("select count(*) from ExpenseDetail d join Expense e on e.ExpenseID = d.ExpenseID "
                       "where e.State = 0"),
                 qint64(size.billLines));
        QCOMPARE(count("select count(*) from ExpenseDetail where isDel = 1 and ExpenseID in "
                       "(select ExpenseID from Expense where State = 0)"),
                 fig.deletedLines);
        QCOMPARE(count("select count(*) from Outsale"), qint64(size.counterSales));
        QCOMPARE(count("select count(*) from OutsaleDetail"), qint64(size.counterLines));
        QCOMPARE(count("select count(*) from The"), qint64(size.rooms));
        QCOMPARE(count("select count(*) from Ware"), qint64(size.goods));
        QCOMPARE(count("select count(*) from WareType"), qint64(size.goodsTypes));
        QCOMPARE(count("select count(*) from Member"), qint64(size.members));
        QCOMPARE(count("select count(*) from chongzhi"), qint64(size.topUps));

        // Every closed bill is due its room charge plus its kept lines.
        QCOMPARE(count("select count(*) from Expense e where State = 0 and abs(e.oughtMoney - e.theMoney - "
                       "(select coalesce(sum(oughtMoney), 0) from ExpenseDetail d where d.ExpenseID = e.ExpenseID "
                       "and d.isDel <> 1)) > 0.001"),
                 qint64(0));
        // Free and on-account bills settle nothing; paid ones settle what is due less discounts.
        QCOMPARE(count("select count(*) from Expense where State = 0 and VoucherState <> 0 and factpay <> 0"),
                 qint64(0));
        QCOMPARE(count("select count(*) from Expense where State = 0 and VoucherState = 0 and "
                       "abs(oughtMoney - NoMoney - freepay - factpay) > 0.001"),
                 qint64(0));
        QCOMPARE(cents("select sum(factpay) from Expense where State = 0"), fig.factpayCents);
        QCOMPARE(cents("select sum(factpay) from Outsale"), fig.counterFactpayCents);
        // Card payments only with a card, never more than the card holds.
        QCOMPARE(count("select count(*) from Expense where chongzhipay is not null and chongzhiIDCare is null"),
                 qint64(0));
        QCOMPARE(count("select count(*) from Member where chongzhi < 0"), qint64(0));

        // Rooms in use hold exactly their open bill; every bill runs in a known room.
        QCOMPARE(count("select count(*) from The where State = 1"), qint64(size.openBills));
        QCOMPARE(count("select count(*) from The t join Expense e on e.ExpenseID = t.ExpenseID and e.State = 1 "
                       "and e.theid = t.theid where t.State = 1"),
                 qint64(size.openBills));
        QCOMPARE(count("select count(*) from Expense where theid not in (select theid from The)"), qint64(0));
        QCOMPARE(count("select count(*) from ExpenseDetail where wareID not in (select WareID from Ware)"), qint64(0));

        // Dates stay within the year and in the stored format.
        QCOMPARE(queryValue("select min(substr(OpenTime, 1, 10)) from Expense"), QStringLiteral("2025-03-03"));
        QVERIFY(queryValue("select max(substr(OpenTime, 1, 10)) from Expense where State = 0")
                <= QStringLiteral("2025-03-10"));
        QCOMPARE(count("select count(*) from ExpenseDetail where ExpenseTime not glob "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
                 qint64(0));
        // A batch code is the key of the batch's first line.
        QCOMPARE(count("select count(*) from ExpenseDetail d where not exists (select 1 from ExpenseDetail f "
                       "where f.DetailID = d.thisCode and f.ExpenseID = d.ExpenseID)"),
                 qint64(0));

        // The next counter sale of the last day follows the generated ones.
        QCOMPARE(queryValue("select setupvalue from pSetup where setupname = 'NextNo_Out'"),
                 queryValue("select max(ExpenseID) from Outsale"));
    }

    void sameSeedSameRows()
    {
        QStringList sums;
        for (int run = 0; run < 2; ++run) {
            TestSupport::ProgramDir dir;
            TestSupport::BusyYearSize size = TestSupport::BusyYearSize::small();
            size.lastDay = QDate(2025, 3, 9);
            TestSupport::fillBusyYear(size);
            sums << queryValue("select group_concat(ExpenseID || oughtMoney, ',') from Expense where State = 0");
        }
        QCOMPARE(sums[0], sums[1]);
    }

    // A cached year is built once, then copied into each program folder.
    void cachedYearInstallsIntoAProgramFolder()
    {
        TestSupport::BusyYearSize size = TestSupport::BusyYearSize::small();
        size.seed = QRandomGenerator::global()->generate(); // a year no earlier run has cached
        const QString file = TestSupport::busyYearFile(size);
        QVERIFY(QFile::exists(file));
        const QDateTime built = QFileInfo(file).lastModified();
        QCOMPARE(TestSupport::busyYearFile(size), file);
        QCOMPARE(QFileInfo(file).lastModified(), built);

        TestSupport::ProgramDir dir;
        insertRow("s_log", {{"logid", "mine"}});
        TestSupport::installBusyYear(dir.path(), size);
        QVERIFY(DbConnection::isOpen());
        QCOMPARE(count("select count(*) from Expense where State = 0"), qint64(size.bills));
        QCOMPARE(count("select count(*) from s_log where logid = 'mine'"), qint64(0));
        // Writes go to the program folder's copy, never to the cache.
        ExecuteSQL("delete from ExpenseDetail");
        DbConnection::closeDB();
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("select count(*) from ExpenseDetail") && q.next());
        QVERIFY(q.value(0).toInt() >= size.billLines);
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("peek");
        QFile::remove(file);
    }

    // A folder named as the cache that another user of the machine left in
    // the temporary folder is no matter: each build tree keeps its own years.
    void cachedYearBesideAnotherUsersFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString theirs = tmp.filePath(QStringLiteral("qel-busyyear"));
        QVERIFY(QDir().mkpath(theirs));
        TestSupport::WriteLock lock(theirs);
        if (!lock.held())
            QSKIP("no folder here refuses this user's writes");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QString oldCurrent = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTmp);
            QDir::setCurrent(oldCurrent);
        });
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        QVERIFY(QDir::setCurrent(tmp.path()));

        TestSupport::BusyYearSize size = TestSupport::BusyYearSize::small();
        size.seed = QRandomGenerator::global()->generate();
        const QString file = TestSupport::busyYearFile(size);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("Data"))));
        QFile::remove(file);
    }

    // A cache folder that cannot be written stops the build of the year with
    // its name, and leaves nothing in the current folder that a later run
    // would trip over.
    void unwritableCacheFolder_data()
    {
        QTest::addColumn<bool>("locked"); // else the folder would lie below a plain file
        QTest::newRow("folder refuses writes") << true;
        QTest::newRow("folder cannot be made") << false;
    }
    void unwritableCacheFolder()
    {
        QFETCH(bool, locked);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QString folder = tmp.filePath(QStringLiteral("years"));
        std::unique_ptr<TestSupport::WriteLock> lock;
        if (locked) {
            QVERIFY(QDir().mkpath(folder));
            lock = std::make_unique<TestSupport::WriteLock>(folder);
            if (!lock->held())
                QSKIP("no folder here refuses this user's writes");
        } else {
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            folder += QStringLiteral("/below");
        }
        const QString oldCurrent = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
        const QString work = tmp.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work) && QDir::setCurrent(work));

        TestSupport::BusyYearSize size = TestSupport::BusyYearSize::small();
        size.seed = QRandomGenerator::global()->generate();
        QString told;
        try {
            TestSupport::busyYearFile(size, folder);
        } catch (const Failure::Raised &e) {
            told = e.failure().description();
        }
        QVERIFY2(told.contains(folder), qPrintable(told));
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

QEL_TEST_MAIN(TestBusyYear)
#include "tst_busyyear.moc"
