/*
 * Benchmarks list filling, sorting and filtering over a 10,000-row table tBench, then the
 * busy-year lists of the bill query, settings and log windows. initTestCase fills tBench and keeps
 * the same rows in memory in m_rows. directFillAndSort then feeds those rows straight into a
 * ListView, while configuredFill loads them through a RecordSet and FormControl::LoadListView,
 * with formats stored in XK_FormControl. busyYearLists must run last, because it replaces the
 * program folder. cleanupTestCase closes every top-level window before the folder is dropped.
 * Timings are only logged; the checks cover row counts and success.
 */
#include "AppState.h"
#include "BusyYear.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListView.h"
#include "Money.h"
#include "PeriodRules.h"
#include "RecordSet.h"
#include "ReportQueries.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmFind.h"
#include "frmLog.h"
#include "frmOption.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// Reports how long 10,000-row lists take to fill, sort and filter (aims:
// fill under 300 ms, sort under 100 ms), then the big lists of a venue's
// busy year; never fails on time.
class TestBenchLists : public QObject
{
    Q_OBJECT

private:
    // Used for the table rows, for m_rows and for every item count compared below.
    static constexpr int Rows = 10000;
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Holds the very strings written to tBench, so the direct fill can use the same data without a
    // query.
    QVector<QStringList> m_rows;

    // Prints a fixed-width line, with the label padded to 44 characters and the milliseconds to 6,
    // so the results line up in the log.
    static void report(const char *what, qint64 ms, int aim)
    {
        qInfo("%-44s %6lld ms  (aim %d ms)", what, static_cast<long long>(ms), aim);
    }

    // The process's resident set, in KB (0 where /proc is not there).
    static qint64 residentKb()
    {
        // The second field of statm is the resident page count, taken here as 4 KB pages. For
        // example, "9000 2500 ..." gives 2500 × 4 = 10000 KB. The result is 0 when the file cannot
        // be opened or has fewer than two fields.
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * 4 : 0;
    }

    // Adds eight 100-pixel columns, keyed and titled by the tBench field names. The list is
    // parented to window, which owns it.
    static ListView *newShownList(QWidget *window)
    {
        auto *list = new ListView(window);
        list->resize(900, 600);
        const char *keys[] = {"ExpenseID", "HouseName", "Customer", "StartTime", "Money", "Operator", "State", "Memo"};
        for (const char *k : keys)
            list->addColumn(QString::fromLatin1(k), QString::fromLatin1(k), 100);
        return list;
    }

private slots:
    void initTestCase()
    {
        AppState::pinLocalTimeZone(); // as the program does at start
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        const QStringList names{"张三", "李四", "王五", "赵六", "Smith", "alice", "Bob", "钱七"};
        // The fixed seed gives the same rows on every run, so sorts and filters do the same work
        // each time.
        QRandomGenerator rng(42);
        DbAccess::ExecuteSQL(
            QStringLiteral("create table tBench (ExpenseID TEXT, HouseName TEXT, Customer TEXT, StartTime DATETIME, "
                           "Money CURRENCY, Operator TEXT, State INTEGER, Memo TEXT)"));
        // A single transaction covers all 10,000 inserts.
        DbConnection::Transaction trans;
        for (int i = 0; i < Rows; ++i) {
            // ExpenseID is "20240301-1200" followed by i padded to five digits: i = 123 gives
            // "20240301-120000123". Only i from 0 to 999 yields the substring "20240301-120000",
            // which is why the later filter leaves 1000 rows. Money is a random value from 0.00 to
            // 999.99, held as two-decimal text.
            const QStringList row{
                QStringLiteral("20240301-1200%1").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("包厢%1").arg(rng.bounded(300)),
                names.at(rng.bounded(names.size())) + QString::number(rng.bounded(1000)),
                QStringLiteral("2024-03-%1 %2:%3:00")
                    .arg(rng.bounded(1, 29), 2, 10, QLatin1Char('0'))
                    .arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                    .arg(rng.bounded(60), 2, 10, QLatin1Char('0')),
                QString::number(rng.bounded(100000) / 100.0, 'f', 2),
                names.at(rng.bounded(names.size())),
                QString::number(rng.bounded(5)),
                QStringLiteral("备注 %1").arg(rng.bounded(50000)),
            };
            m_rows.append(row);
            // The bound values are typed: Money as a double and State as an int, while the other
            // columns stay text.
            DbAccess::ExecuteSQL(QStringLiteral("insert into tBench values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {row[0], row[1], row[2], row[3], row[4].toDouble(), row[5], row[6].toInt(), row[7]});
        }
        trans.commit();
    }
    void cleanupTestCase()
    {
        // Closes the bill query, options and log windows that busyYearLists opened, before the
        // program folder is released.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        m_dir.reset();
    }

    void directFillAndSort()
    {
        QWidget window;
        window.resize(900, 600);
        ListView *list = newShownList(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer t;
        t.start();
        // All 10,000 adds sit between beginUpdate and endUpdate. The key of each item is "K" plus
        // its ExpenseID. The processEvents call after the adds brings the pending work inside the
        // timing.
        list->beginUpdate();
        for (int i = 0; i < Rows; ++i)
            list->addItem(m_rows.at(i), QStringLiteral("K") + m_rows.at(i).at(0));
        list->endUpdate();
        QCoreApplication::processEvents();
        report("fill 10,000 rows x 8 columns", t.elapsed(), 300);
        QCOMPARE(list->itemCount(), Rows);

        t.restart();
        ListExport::SortListView(list, 1);
        QCoreApplication::processEvents();
        report("sort by a Chinese text column (ascending)", t.elapsed(), 100);
        t.restart();
        // The second sort on column 1 is reported as descending: a repeated sort on the same
        // column turns the order around.
        ListExport::SortListView(list, 1);
        QCoreApplication::processEvents();
        report("same column again (descending)", t.elapsed(), 100);
        t.restart();
        // Column 4 is Money. The list holds it as text, so this sort compares strings.
        ListExport::SortListView(list, 4);
        QCoreApplication::processEvents();
        report("sort by an amount column (as text)", t.elapsed(), 100);

        t.restart();
        ListExport::FilterListView(list, QStringLiteral("20240301-120000"));
        QCoreApplication::processEvents();
        report("filter down to 1,000 rows", t.elapsed(), 100);
        QCOMPARE(list->itemCount(), 1000);
    }

    void configuredFill()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmBench"));
        window.resize(900, 600);
        auto *list = new ListView(&window);
        list->setObjectName(QStringLiteral("lvwThis"));
        list->resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This update touches StartTime rows for every form. The form-specific update comes after
        // the first LoadListView, once rows exist for "frmBench-lvwThis", which is the window and
        // list object names joined by a dash.
        DbAccess::ExecuteSQL(QStringLiteral("update XK_FormControl set ShowValue = '2,H' where colname = 'StartTime'"));

        QElapsedTimer t;
        t.start();
        // The query is timed apart from the fill, so the two costs show separately.
        RecordSet rs = DbAccess::query(QStringLiteral("select * from tBench"));
        report("query 10,000 rows into a record set", t.elapsed(), 300);
        QCOMPARE(rs.recordCount(), Rows);

        t.restart();
        QVERIFY(FormControl::LoadListView(rs, list, &window, true)); // first fill makes the configuration
        QCoreApplication::processEvents();
        report("configured fill, first time", t.elapsed(), 300);

        DbAccess::ExecuteSQL(QStringLiteral("update XK_FormControl set ShowValue = '2,H' where colname = "
                                            "'StartTime' and FormControlName = 'frmBench-lvwThis'"));
        // Gives the State column a code format for this list alone, next to the date format on
        // StartTime, so the next fill pays for both.
        DbAccess::ExecuteSQL(QStringLiteral(
            "update XK_FormControl set ShowValue = '1,0空闲|1使用|2停用|3预定|4锁定' where colname = 'State' "
            "and FormControlName = 'frmBench-lvwThis'"));
        t.restart();
        QVERIFY(FormControl::LoadListView(rs, list, &window, true));
        QCoreApplication::processEvents();
        report("configured fill with date and code formats", t.elapsed(), 300);
        QCOMPARE(list->itemCount(), Rows);

        t.restart();
        // Returns the sum as text; the check only asks that it is not empty.
        const QString sum = FormControl::SumColumn(QStringLiteral("Money"), list);
        report("sum of the amount column", t.elapsed(), 100);
        QVERIFY(!sum.isEmpty());

        // Sorted outside the timing, so the timed fill starts from an already sorted list.
        ListExport::SortListView(list, 2);
        t.restart();
        QVERIFY(FormControl::LoadListView(rs, list, &window, true));
        QCoreApplication::processEvents();
        report("configured fill of a sorted list", t.elapsed(), 300);
    }

    // Runs last: it replaces the program folder with the busy year.
    void busyYearLists()
    {
        // The old folder is released before the new one is made, so the two never exist at once.
        m_dir.reset();
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::installBusyYear(m_dir->path());
        const QString first = DbAccess::queryValue(QStringLiteral("select min(CloseTime) from Expense"));
        const QString last = DbAccess::queryValue(QStringLiteral("select max(CloseTime) from Expense"));
        // Spans from midnight of the first close day to midnight after the last. A last close at
        // 23:10 on some day thus gives an end at 00:00 of the next day, which includes that whole
        // day.
        const QDateTime start(fromDbText(first).date(), QTime(0, 0));
        const QDateTime end(fromDbText(last).date().addDays(1), QTime(0, 0));
        QElapsedTimer t;

        // The bill query over the whole year.
        frmFind *find = frmFind::ShowMe(0);
        QVERIFY(find);
        find->dtpStart->setDateTime(start);
        find->dtpEnd->setDateTime(end);
        t.start();
        find->LoadExpense();
        QCoreApplication::processEvents();
        qInfo("busy year: bill query list, %d bills over the year: %lld ms", find->lvwExpense->itemCount(),
              static_cast<long long>(t.elapsed()));
        QVERIFY(find->lvwExpense->itemCount() >= 50000);
        // Beside the bare query of the same rows (every value read), warm:
        // the aim is within 1.3x of it.
        QList<qint64> bare, filled;
        // Each round runs the bare query, then the list fill. After sorting, index 1 of the three
        // timings is the median.
        for (int i = 0; i < 3; ++i) {
            t.restart();
            int rows = 0;
            // The column count is read once, from the first row's record, and used for all rows.
            int columns = -1;
            ReportQueries::findBills(PeriodRules::periodCondition(QStringLiteral("Expense.CloseTime"), start, end),
                                     PeriodRules::billStateCondition(true, true, true), [&](const QSqlQuery &q) {
                                         if (columns < 0)
                                             columns = q.record().count();
                                         for (int c = 0; c < columns; ++c)
                                             q.value(c);
                                         ++rows;
                                     });
            bare << t.elapsed();
            QVERIFY(rows >= 50000);
            t.restart();
            find->LoadExpense();
            QCoreApplication::processEvents();
            filled << t.elapsed();
        }
        std::sort(bare.begin(), bare.end());
        std::sort(filled.begin(), filled.end());
        qInfo(
            "busy year: bill query list again, median of 3: %lld ms, the bare query %lld ms = %.2fx (aim within 1.3x)",
            static_cast<long long>(filled[1]), static_cast<long long>(bare[1]),
            bare[1] > 0 ? double(filled[1]) / double(bare[1]) : 0.0);

        // The same year's bills through the configured fill, every column.
        QWidget window;
        window.setObjectName(QStringLiteral("frmBenchYear"));
        window.resize(900, 600);
        auto *list = new ListView(&window);
        list->setObjectName(QStringLiteral("lvwThis"));
        list->resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        t.restart();
        // Only State 0 bills, in CloseTime order. The query time is kept to log next to the fill.
        RecordSet bills = DbAccess::query(QStringLiteral("select * from Expense where State = 0 order by CloseTime"));
        const qint64 query = t.elapsed();
        // This untimed fill creates the list's configuration rows, so the update below has rows
        // for "frmBenchYear-lvwThis" to change.
        QVERIFY(FormControl::LoadListView(bills, list, &window, true)); // makes the configuration
        DbAccess::ExecuteSQL(
            QStringLiteral("update XK_FormControl set ShowValue = '2,H' where FormControlName = 'frmBenchYear-lvwThis' "
                           "and colname in ('OpenTime', 'CloseTime')"));
        t.restart();
        QVERIFY(FormControl::LoadListView(bills, list, &window, true));
        QCoreApplication::processEvents();
        qInfo("busy year: configured fill of %d bills x %d columns with two date formats: %lld ms (query %lld ms; "
              "aim 150 ms)",
              list->itemCount(), list->columnCount(), static_cast<long long>(t.elapsed()),
              static_cast<long long>(query));
        // Filling the same list again must not grow the process.
        const qint64 afterFirst = residentKb();
        QVERIFY(FormControl::LoadListView(bills, list, &window, true));
        QCoreApplication::processEvents();
        qInfo("busy year: resident memory after one more fill %lld KB, after the fill before %lld KB (aim: no larger)",
              static_cast<long long>(residentKb()), static_cast<long long>(afterFirst));

        // The goods list of the settings window.
        frmOption *option = frmOption::ShowMe(0);
        QVERIFY(option);
        auto *goods = option->findChild<ListView *>(QStringLiteral("lvwWare"));
        QVERIFY(goods);
        t.restart();
        // An empty string is passed; the check below expects at least 2000 goods in the list.
        option->LoadWareList(QString());
        QCoreApplication::processEvents();
        qInfo("busy year: goods list, %d goods: %lld ms", goods->itemCount(), static_cast<long long>(t.elapsed()));
        QVERIFY(goods->itemCount() >= 2000);

        // The operation log, a configured list.
        frmLog *log = frmLog::ShowMe();
        QVERIFY(log);
        auto *logList = log->findChild<ListView *>(QStringLiteral("lvwThis"));
        QVERIFY(logList);
        t.restart();
        // The list is found by its object name before loading, and its rows are counted after
        // events are handled.
        log->LoadList();
        QCoreApplication::processEvents();
        qInfo("busy year: operation log list, %d rows: %lld ms", logList->itemCount(),
              static_cast<long long>(t.elapsed()));
        QVERIFY(logList->itemCount() >= 20000);
    }
};

QEL_TEST_MAIN(TestBenchLists)
#include "tst_bench_lists.moc"
