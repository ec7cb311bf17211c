#include "DbAccess.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListView.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

// Reports how long 10,000-row lists take to fill, sort and filter (aims:
// fill under 300 ms, sort under 100 ms); never fails on time.
class TestBenchLists : public QObject
{
    Q_OBJECT

private:
    static constexpr int Rows = 10000;
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    QVector<QStringList> m_rows;

    static void report(const char *what, qint64 ms, int aim)
    {
        qInfo("%-44s %6lld ms  (aim %d ms)", what, static_cast<long long>(ms), aim);
    }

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
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        const QStringList names{"张三", "李四", "王五", "赵六", "Smith", "alice", "Bob", "钱七"};
        QRandomGenerator rng(42);
        ZRmdDbAccess::ExecuteSQL(QStringLiteral(
            "create table tBench (ExpenseID TEXT, HouseName TEXT, Customer TEXT, StartTime DATETIME, "
            "Money CURRENCY, Operator TEXT, State INTEGER, Memo TEXT)"));
        ZRmdDbAccess::Transaction trans;
        for (int i = 0; i < Rows; ++i) {
            const QStringList row{
                QStringLiteral("20240301-1200%1").arg(i, 5, 10, QLatin1Char('0')),
                QStringLiteral("包厢%1").arg(rng.bounded(300)),
                names.at(rng.bounded(names.size())) + QString::number(rng.bounded(1000)),
                QStringLiteral("2024-03-%1 %2:%3:00").arg(rng.bounded(1, 29), 2, 10, QLatin1Char('0'))
                    .arg(rng.bounded(24), 2, 10, QLatin1Char('0')).arg(rng.bounded(60), 2, 10, QLatin1Char('0')),
                QString::number(rng.bounded(100000) / 100.0, 'f', 2),
                names.at(rng.bounded(names.size())),
                QString::number(rng.bounded(5)),
                QStringLiteral("备注 %1").arg(rng.bounded(50000)),
            };
            m_rows.append(row);
            ZRmdDbAccess::ExecuteSQL(QStringLiteral("insert into tBench values (?, ?, ?, ?, ?, ?, ?, ?)"),
                                     {row[0], row[1], row[2], row[3], row[4].toDouble(), row[5], row[6].toInt(),
                                      row[7]});
        }
        trans.commit();
    }
    void cleanupTestCase() { m_dir.reset(); }

    void directFillAndSort()
    {
        QWidget window;
        window.resize(900, 600);
        ListView *list = newShownList(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer t;
        t.start();
        list->beginUpdate();
        for (int i = 0; i < Rows; ++i)
            list->addItem(m_rows.at(i), QStringLiteral("K") + m_rows.at(i).at(0));
        list->endUpdate();
        QCoreApplication::processEvents();
        report("fill 10,000 rows x 8 columns", t.elapsed(), 300);
        QCOMPARE(list->itemCount(), Rows);

        t.restart();
        ZRmdForm::SortListView(list, 1);
        QCoreApplication::processEvents();
        report("sort by a Chinese text column (ascending)", t.elapsed(), 100);
        t.restart();
        ZRmdForm::SortListView(list, 1);
        QCoreApplication::processEvents();
        report("same column again (descending)", t.elapsed(), 100);
        t.restart();
        ZRmdForm::SortListView(list, 4);
        QCoreApplication::processEvents();
        report("sort by an amount column (as text)", t.elapsed(), 100);

        t.restart();
        ZRmdForm::FilterListView(list, QStringLiteral("20240301-120000"));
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
        ZRmdDbAccess::ExecuteSQL(QStringLiteral("update XK_FormControl set ShowValue = '2,H' where colname = 'StartTime'"));

        QElapsedTimer t;
        t.start();
        RecordSet rs = ZRmdDbAccess::GetRecordSet(QStringLiteral("select * from tBench"));
        report("query 10,000 rows into a record set", t.elapsed(), 300);
        QCOMPARE(rs.recordCount(), Rows);

        t.restart();
        QVERIFY(ZRmdDB::LoadListView(rs, list, &window, true)); // first fill makes the configuration
        QCoreApplication::processEvents();
        report("configured fill, first time", t.elapsed(), 300);

        ZRmdDbAccess::ExecuteSQL(QStringLiteral(
            "update XK_FormControl set ShowValue = '2,H' where colname = 'StartTime' and FormControlName = 'frmBench-lvwThis'"));
        ZRmdDbAccess::ExecuteSQL(QStringLiteral(
            "update XK_FormControl set ShowValue = '1,0空闲|1使用|2停用|3预定|4锁定' where colname = 'State' "
            "and FormControlName = 'frmBench-lvwThis'"));
        t.restart();
        QVERIFY(ZRmdDB::LoadListView(rs, list, &window, true));
        QCoreApplication::processEvents();
        report("configured fill with date and code formats", t.elapsed(), 300);
        QCOMPARE(list->itemCount(), Rows);

        t.restart();
        const QString sum = ZRmdDB::SumColumn(QStringLiteral("Money"), list);
        report("sum of the amount column", t.elapsed(), 100);
        QVERIFY(!sum.isEmpty());

        ZRmdForm::SortListView(list, 2);
        t.restart();
        QVERIFY(ZRmdDB::LoadListView(rs, list, &window, true));
        QCoreApplication::processEvents();
        report("configured fill of a sorted list", t.elapsed(), 300);
    }
};

QTEST_MAIN(TestBenchLists)
#include "tst_bench_lists.moc"
