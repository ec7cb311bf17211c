// How long a benchmark waits for its busy year when no stored copy is there
// yet, and that the full year holds the lines it promises.
#include "BusyYear.h"
#include "DbAccess.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

class TestBenchBusyYear : public QObject
{
    Q_OBJECT

private slots:
    void fullYearFillTime()
    {
        TestSupport::ProgramDir dir;
        QElapsedTimer t;
        t.start();
        const TestSupport::BusyYearFigures fig = TestSupport::fillBusyYear();
        qInfo("busy year: %lld bills, %lld lines, %lld counter sales in %lld ms",
              static_cast<long long>(fig.closedBills), static_cast<long long>(fig.billLines),
              static_cast<long long>(fig.counterSales), static_cast<long long>(t.elapsed()));
        QCOMPARE(DbAccess::queryValue("select count(*) from ExpenseDetail where ExpenseID in "
                                      "(select ExpenseID from Expense where State = 0)")
                     .toLongLong(),
                 qint64(500000));
    }
};

QEL_TEST_MAIN(TestBenchBusyYear)
#include "tst_bench_busyyear.moc"
