/*
 * Compares each report window's fill time with its bare ReportQueries statements on the busy year
 * installed once in initTestCase. initTestCase derives the period from Expense's first and last
 * CloseTime, widened to whole days, and setYear copies it into a window's date pickers. Each slot
 * takes the best of three runs for the window and for the bare statements, reading bare rows
 * through drop() so every column is fetched. It then checks that the window shows as many rows and
 * prints one line through report(). cleanupTestCase closes the top-level windows before removing
 * the folder.
 */
#include "AppState.h"
#include "BusyYear.h"
#include "DbAccess.h"
#include "ListView.h"
#include "Period.h"
#include "ReportQueries.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmBusReorder.h"
#include "frmChart.h"
#include "frmCheckForm.h"
#include "frmFind.h"
#include "frmFindIncome.h"

#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

using namespace DbAccess;

namespace {

// A statement's rows stepped through and dropped, every column read.
ReportQueries::RowFn drop(qint64 &rows)
{
    // rows is captured by reference, so the caller must keep it alive while the function is used
    // and reset it before each run.
    return [&rows](const QSqlQuery &q) {
        const int n = q.record().count();
        for (int i = 0; i < n; ++i)
            (void)q.value(i);
        ++rows;
    };
}

// The best of three runs, in milliseconds.
double best(const std::function<void()> &run)
{
    // 1e9 ms starts above any real run, so the first qMin takes the first time.
    double out = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        out = qMin(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

void report(const char *what, qint64 rows, double window, double bare)
{
    // The ratio is window over bare; a bare time of 0 prints ratio 0 instead of dividing.
    qInfo("%-40s %7lld rows  window %7.1f ms  bare query %7.1f ms  ratio %4.2f  (aim < 300 ms, < 1.5x)", what,
          static_cast<long long>(rows), window, bare, bare > 0 ? window / bare : 0.0);
}

} // namespace

// The report windows on a busy year (50,000 bills, 500,000 lines, 5,000
// counter sales): the time to query and fill each window for the whole year,
// next to its bare statement. Reports figures; never fails on time.
class BenchReports : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    QDateTime m_start;
    QDateTime m_end;

    // W must have dtpStart and dtpEnd members; the one template serves four window types.
    template<class W>
    void setYear(W *w)
    {
        w->dtpStart->setDateTime(m_start);
        w->dtpEnd->setDateTime(m_end);
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::installBusyYear(m_dir->path());
        const QString first = queryValue(QStringLiteral("SELECT min(CloseTime) FROM Expense"));
        const QString last = queryValue(QStringLiteral("SELECT max(CloseTime) FROM Expense"));
        // Start is midnight of the first closing day, and end is midnight after the last, so a
        // last bill closed at 23:50 on day D gives an end of 00:00 on day D+1.
        m_start = QDateTime(fromDbText(first).date(), QTime(0, 0));
        m_end = QDateTime(fromDbText(last).date().addDays(1), QTime(0, 0));
        qInfo("year: %s to %s", qPrintable(m_start.toString()), qPrintable(m_end.toString()));
    }
    void cleanupTestCase()
    {
        // Closes every top-level window, including those the slots opened with ShowMe, before the
        // folder is removed.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        m_dir.reset();
    }

    void businessQuery()
    {
        frmFind *w = frmFind::ShowMe(0);
        setYear(w);
        const double window = best([w] { w->FindData(); });
        const Period::Condition bills = Period::condition(QStringLiteral("Expense.CloseTime"), m_start, m_end);
        const Period::Condition sales = Period::condition(QStringLiteral("OutSale.OpenTime"), m_start, m_end);
        qint64 rows = 0;
        const double bare = best([&] {
            // rows is zeroed on each of best's three runs so it ends holding one run's count,
            // bills and sales together.
            rows = 0;
            ReportQueries::findBills({bills.sql, bills.params}, QString(), drop(rows));
            ReportQueries::findSales({sales.sql, sales.params}, drop(rows));
        });
        // The two lists together must hold exactly the rows the bare statements returned.
        QCOMPARE(qint64(w->lvwExpense->itemCount() + w->lvwOutSale->itemCount()), rows);
        report("business query (bills + counter sales)", rows, window, bare);
    }

    void profit()
    {
        frmFindIncome *w = frmFindIncome::ShowMe(0);
        setYear(w);
        const double window = best([w] { w->FindData(); });
        const Period::Condition bills = Period::condition(QStringLiteral("Expense.CloseTime"), m_start, m_end);
        // Here counter sales are limited by close time, unlike the business query, which uses
        // their open time.
        const Period::Condition sales = Period::condition(QStringLiteral("Outsale.CloseTime"), m_start, m_end);
        qint64 rows = 0;
        const double bare = best([&] {
            rows = 0;
            ReportQueries::incomeBills({bills.sql, bills.params}, QString(), drop(rows));
            ReportQueries::incomeSales({sales.sql, sales.params}, drop(rows));
        });
        QCOMPARE(qint64(w->lvwExpense->itemCount() + w->lvwOutSale->itemCount()), rows);
        report("profit statistics", rows, window, bare);
    }

    void ranking()
    {
        frmBusReorder *w = frmBusReorder::ShowMe(0);
        setYear(w);
        QVector<ReportQueries::RankRow> rows;
        // Tab 0 ranks room-bill goods, tab 1 counter-sale goods and tab 2 commission; the bare
        // call mirrors that choice, passing tab == 1 to rankGoods.
        for (int tab : {0, 1, 2}) {
            w->tabThis->setCurrentIndex(tab);
            const double window = best([w] { w->FindData(); });
            const double bare = best([&] {
                if (tab == 2)
                    ReportQueries::rankCommission(m_start, m_end, QString(), rows);
                else
                    ReportQueries::rankGoods(tab == 1, false, m_start, m_end, rows);
            });
            const char *names[] = {"ranking: room-bill goods", "ranking: counter-sale goods", "ranking: commission"};
            report(names[tab], rows.size(), window, bare);
        }
    }

    void chart()
    {
        frmChart *w = frmChart::ShowMe(2);
        setYear(w);
        const double window = best([w] { w->LoadExpense(); });
        const Period::Condition c = Period::condition(QStringLiteral("Expense.CloseTime"), m_start, m_end);
        QVector<ReportQueries::ChartGroup> groups;
        const double bare = best([&] {
            ReportQueries::chartGroups(false, ReportQueries::ChartGrouping::Day, {c.sql, c.params}, QString(), groups);
        });
        // One list item per day group.
        QCOMPARE(w->lvwExpense->itemCount(), groups.size());
        report("chart by day", groups.size(), window, bare);
    }

    void reconciliation()
    {
        // The cashier with the most rows to reconcile.
        const QString cashier = queryValue(QStringLiteral(
            "SELECT CloseOperator FROM Expense WHERE (CheckForm='' OR CheckForm IS NULL) AND VoucherState<>2 "
            "GROUP BY CloseOperator ORDER BY count(*) DESC LIMIT 1"));
        // Set before the window is built; the bare statements below take the same name.
        AppState::ThisOperatorName = cashier;
        frmCheckForm w;
        const double window = best([&w] { w.LoadData(); });
        qint64 rows = 0;
        const double bare = best([&] {
            rows = 0;
            ReportQueries::uncheckedBills(cashier, drop(rows));
            ReportQueries::uncheckedSales(cashier, drop(rows));
        });
        QCOMPARE(qint64(w.lvwExpense->itemCount() + w.lvwOutsale->itemCount()), rows);
        report("cashier reconciliation: list", rows, window, bare);
        // The recorder stays in scope around cmdOK_Click, which may raise message boxes.
        TestSupport::MessageRecorder boxes;
        QElapsedTimer t;
        t.start();
        // Timed once outside best(), since the click marks the listed rows.
        w.cmdOK_Click();
        qInfo("cashier reconciliation: marking %lld rows and the record: %lld ms", static_cast<long long>(rows),
              static_cast<long long>(t.elapsed()));
        QVERIFY(w.result());
    }
};

QEL_TEST_MAIN(BenchReports)
#include "tst_bench_reports.moc"
