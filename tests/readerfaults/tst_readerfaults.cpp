// The readers of the data and service layers: a read that fails raises
// DbError naming the database module's procedure and shows no box, so the
// window that asked decides when its box appears.
#include "CounterSales.h"
#include "DbAccess.h"
#include "Failure.h"
#include "FormControl.h"
#include "MemberCards.h"
#include "Money.h"
#include "NotedFailures.h"
#include "OperationLog.h"
#include "PrintHCQueries.h"
#include "Puissance.h"
#include "SalePrice.h"
#include "SettingsQueries.h"
#include "StockCost.h"
#include "StockDocQueries.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WareQueries.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

using Reader = std::function<void()>;

} // namespace

// Registers Reader so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Reader)

class TestReaderFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    // Disarms the read fault before the program directory is dropped, so a fault left armed by one
    // row does not reach the next test.
    void cleanup()
    {
        DbAccess::failReadAt(0);
        m_dir.reset();
    }

    // Each row pairs a reader with the procedure its first read must name when it fails:
    // GetRecordSet for row-set reads and GetFirstValue for single-value reads.
    void failedReadRaisesWithoutBox_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QString>("procedure");
        const QString rs = QStringLiteral("GetRecordSet");
        const QString fv = QStringLiteral("GetFirstValue");
        // Pushes name, reader and procedure in the order the columns were added.
        auto row = [](const char *name, Reader r, const QString &procedure) { QTest::newRow(name) << r << procedure; };
        row(
            "settings: price plans", [] { SettingsQueries::payLevels(); }, rs);
        row(
            "settings: room types", [] { SettingsQueries::houseAssorts(); }, rs);
        row(
            "settings: goods types", [] { SettingsQueries::wareTypes(); }, rs);
        row(
            "settings: goods of all types", [] { SettingsQueries::wares(QString()); }, rs);
        row(
            "settings: goods of one type", [] { SettingsQueries::wares(QStringLiteral("T1")); }, rs);
        row(
            "settings: every room", [] { SettingsQueries::houses(QString()); }, rs);
        row(
            "settings: rooms of one type", [] { SettingsQueries::houses(QStringLiteral("A1")); }, rs);
        row(
            "settings: operators", [] { SettingsQueries::operators(); }, rs);
        row(
            "settings: one price plan", [] { SettingsQueries::payLevel(QStringLiteral("P1")); }, rs);
        row(
            "settings: one room type", [] { SettingsQueries::houseAssort(QStringLiteral("A1")); }, rs);
        row(
            "settings: room type choices", [] { SettingsQueries::assortChoices(); }, rs);
        row(
            "settings: waiters", [] { SettingsQueries::activeEmployees(); }, rs);
        // The room-code check reads one value, so its failure names GetFirstValue.
        row(
            "settings: room code taken", [] { SettingsQueries::houseCodeTaken(QStringLiteral("101")); }, fv);
        // The in-use check after a delete that took nothing.
        row(
            "settings: delete's in-use check", [] { (void)SettingsQueries::deleteWareType(QStringLiteral("none")); },
            fv);
        // saveOtherSettings reports failure through Result<void> instead of throwing, so the
        // lambda rethrows it as Failure::Raised for the test's catch.
        row(
            "settings: venue row of the other settings",
            [] {
                // The save answers the read's failure; raised again, it is checked as the readers' are.
                const Result<void> saved = SettingsQueries::saveOtherSettings({}, {}, {});
                if (!saved)
                    throw Failure::Raised(saved.failure());
            },
            rs);
        // The "1=1" condition matches every row, so the period does not narrow the documents.
        const StockDocQueries::PeriodCondition period{QStringLiteral("1=1"), {}};
        // Adds four rows for each document kind and names them by kind; the lambdas capture kind
        // and period by copy because they run after this loop has ended.
        for (StockDocQueries::DocKind kind :
             {StockDocQueries::DocKind::StockIn, StockDocQueries::DocKind::OverflowLoss}) {
            const bool in = kind == StockDocQueries::DocKind::StockIn;
            row(
                in ? "stock-in: documents" : "overflow/loss: documents",
                [=] { StockDocQueries::documents(kind, period, QStringLiteral("S1")); }, rs);
            row(
                in ? "stock-in: lines of a document" : "overflow/loss: lines of a document",
                [=] { StockDocQueries::documentLines(kind, QStringLiteral("D1")); }, rs);
            row(
                in ? "stock-in: period lines" : "overflow/loss: period lines",
                [=] { StockDocQueries::periodLines(kind, period, QString()); }, rs);
            row(
                in ? "stock-in: period sums" : "overflow/loss: period sums",
                [=] { StockDocQueries::periodSums(kind, period, QString()); }, rs);
        }
        row(
            "sale windows: goods types", [] { SalePrice::loadTypes(); }, rs);
        row(
            "sale windows: goods with prices", [] { SalePrice::loadGoods(QDateTime(), SalePrice::WholeVenue{}); }, rs);
        row(
            "stock: unit cost", [] { StockCost::unitCost(QStringLiteral("W1")); }, rs);
        row(
            "stock: sale columns",
            [] {
                QVariantMap line;
                StockCost::addSaleColumns(line, QStringLiteral("W1"), Quantity(), Money());
            },
            rs);
        row(
            "stock: stock-in",
            [] {
                // Turned on inside the lambda, so every attempt of the fault loop runs the
                // stock-in with the warehouse setting on.
                TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
                (void)StockCost::StockIn(QStringLiteral("W1"), Quantity(), Money());
            },
            rs);
        row(
            "stock: movement sums", [] { StockCost::movementStock(); }, rs);
        row(
            "member cards: one member", [] { MemberCards::read(QStringLiteral("M1")); }, rs);
        row(
            "counter sales: the stored sale", [] { CounterSales::saleRow(QStringLiteral("S1")); }, rs);
        row(
            "stock: goods of a type", [] { StockDocQueries::waresOfType(QStringLiteral("T1")); }, rs);
        row(
            "goods import: key look-up",
            [] {
                WareQueries::ImportRow r;
                r.id = QStringLiteral("W9");
                r.name = QStringLiteral("新品");
                WareQueries::insertImportedWare(r);
            },
            rs);
    }
    // Runs each reader repeatedly, failing read 1, then read 2 and so on, until an attempt makes
    // fewer reads than the armed number.
    void failedReadRaisesWithoutBox()
    {
        QFETCH(Reader, read);
        QFETCH(QString, procedure);
        TestSupport::MessageRecorder boxes;
        // The nth read of the call fails, for every n the call makes.
        int n = 1;
        for (;; ++n) {
            DbAccess::failReadAt(n);
            QString raised;
            // A new collector for each attempt, so take() returns only the failures noted during
            // this call.
            NotedFailures::Collector reads;
            try {
                read();
            } catch (const Failure::Raised &e) {
                // A service's own error leaves the read that failed under it
                // with the collector.
                const std::vector<Failure> failed = NotedFailures::take();
                // When a service throws its own error, the first noted failure is the read that
                // failed beneath it; otherwise the thrown failure names the read.
                raised = failed.empty() ? e.failure().readProcedure() : failed.front().readProcedure();
            }
            // If the call made fewer than n reads, the armed fault never fired and every read has
            // been covered. Example: a reader making 3 reads is checked at n = 1, 2 and 3 and
            // stops at n = 4.
            const bool reached = DbAccess::readCount() >= n;
            // Disarmed before the checks, so a failed QVERIFY returning early does not leave the
            // fault armed for the rest of the test.
            DbAccess::failReadAt(0);
            if (!reached)
                break;
            QVERIFY2(!raised.isEmpty(), qPrintable(QStringLiteral("read %1 raised nothing").arg(n)));
            // Only the first read's procedure is fixed by the row; later reads may go through
            // other procedures.
            if (n == 1)
                QCOMPARE(raised, procedure);
        }
        // n reaches 2 only if the first attempt reached its read, so a reader that makes no read
        // fails here.
        QVERIFY2(n > 1, "no read was made");
        // The recorder spans every attempt, so a box from any attempt fails the row.
        QCOMPARE(boxes.texts(), QStringList());
    }

private:
    // Created in init and reset in cleanup, so each test function runs in its own program
    // directory.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestReaderFaults)
#include "tst_readerfaults.moc"
