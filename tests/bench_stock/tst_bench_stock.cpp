#include "BusyYear.h"
#include "DbAccess.h"
#include "ListView.h"
#include "Money.h"
#include "RecordSet.h"
#include "StockCost.h"
#include "StockDocQueries.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmWarehouseNum.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;

// Figures of the stock work on a busy year (2,000 goods, 500,000 bill lines):
// a recount of every goods item, the stock list's recount of one type, and a
// stock-in document of 100 lines with stock keeping on.
class BenchStock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::installBusyYear(m_dir->path());
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    }

    void recountOfEveryGoodsItem()
    {
        QStringList ids;
        RecordSet rs = query(QStringLiteral("SELECT WareID FROM Ware"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(QStringLiteral("WareID"));
        QVERIFY(ids.size() >= 2000);
        QElapsedTimer t;
        t.start();
        const int written = StockCost::recount(ids);
        const qint64 first = t.elapsed();
        t.restart();
        const int again = StockCost::recount(ids);
        qDebug("recount of %lld goods: %lld ms (%d rows written); again: %lld ms (%d written)", qint64(ids.size()),
               first, written, qint64(t.elapsed()), again);
        QCOMPARE(again, 0);
    }

    void stockListRecountOfOneType()
    {
        frmWarehouseNum *w = frmWarehouseNum::ShowMe();
        QElapsedTimer t;
        t.start();
        w->cmdCalc->click();
        qDebug("stock list: recount of one type (%d goods) and reload: %lld ms", w->lvwThis->itemCount(),
               qint64(t.elapsed()));
        w->close();
    }

    void stockInOfHundredLines()
    {
        StockDocQueries::Header h;
        h.date = QDate::currentDate();
        h.supplierID = QStringLiteral("S-bench");
        QVector<StockDocQueries::Line> lines;
        RecordSet rs = query(QStringLiteral("SELECT WareID FROM Ware LIMIT 100"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            StockDocQueries::Line l;
            // Made apart from the key counter: in the window each line gets its
            // key when it is entered, long before the save.
            l.id = QStringLiteral("bench-line-%1").arg(lines.size());
            l.wareID = rs.text(QStringLiteral("WareID"));
            l.num = Quantity::fromWhole(12);
            l.money = Money::fromYuan(60);
            l.supplierID = h.supplierID;
            lines << l;
        }
        QCOMPARE(lines.size(), 100);
        QElapsedTimer t;
        t.start();
        const bool saved = StockDocQueries::saveWareIn(h, lines, true).ok();
        qDebug("stock-in of 100 lines: %lld ms", qint64(t.elapsed()));
        QVERIFY(saved);
    }

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

QEL_TEST_MAIN(BenchStock)
#include "tst_bench_stock.moc"
