#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Money.h"
#include "NotedFailures.h"
#include "OutSaleQueries.h"
#include "PrintCapture.h"
#include "Printers.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"

#include <QHash>
#include <QTest>

using DbAccess::queryValue;

namespace {

const QDateTime Now(QDate(2024, 5, 31), QTime(14, 5, 33));

// 啤酒 (W1, kitchen station 1) at 12, cost 4.5, 10 in stock; 果盘 (W2, no
// station) at 30, cost 10, 5 in stock. Stock keeping on, kitchen printing
// off, the receipt printer "Receipt" and station 1 "Kitchen".
void fixture()
{
    using namespace TestSupport;
    newGoodsType("T1").station(1).make();
    newGoodsType("T2").make();
    newGoods("W1").name("啤酒").type("T1").price(12).cost(4.5).stock(10).make();
    newGoods("W2").name("果盘").type("T2").price(30).cost(10).stock(5).make();
    SystemInfo::setSetupValue({});
    changeSettings([](SystemInfo::SetupValueRecord &s) {
        s.IsUseWareHouse = true;
        s.station(1).enabled = true;
        s.station(1).copies = 1;
        s.station(1).printer = QStringLiteral("Kitchen");
    });
    QVERIFY(SettingsStore::SaveSetupValue("Printer", "Receipt"));
}

CounterSales::Line saleLine(const QString &id, const QString &ware, const QString &num, const QString &price,
                            bool gift = false)
{
    CounterSales::Line l;
    l.detailID = id;
    l.wareID = ware;
    l.num = Quantity::fromText(num);
    l.price = Money::fromText(price);
    l.amount = gift ? Money() : l.num.times(l.price);
    l.isFree = gift;
    return l;
}

// Two 啤酒 (24) and a 果盘 given away: due 24, settled at 20 in cash, the
// goods cost 2 x 4.5 + 10 = 19, so 1 of profit.
OutSaleQueries::SaveRequest request(const QDateTime &at = Now)
{
    OutSaleQueries::SaveRequest r;
    CounterSales::Sale &s = r.sale;
    s.time = at;
    s.description = QStringLiteral("O'Brien 打九折 10%_");
    s.operatorName = QStringLiteral("收银甲");
    s.due = Money::fromText("24");
    s.discount = Money::fromText("4");
    s.settle = Money::fromText("20");
    s.cashPay = Money::fromText("20");
    s.income = Money::fromText("1");
    // Each sale's lines their own keys, as the window makes them.
    static int sales = 0;
    const QString n = sales++ == 0 ? QString() : QString::number(sales);
    s.lines << saleLine("D1" + n, "W1", "2", "12") << saleLine("D2" + n, "W2", "1", "30", true);
    return r;
}

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// A save with no read meant to fail.
Result<OutSaleQueries::Sold> sell(const OutSaleQueries::SaveRequest &r)
{
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(r);
    QTest::qVerify(NotedFailures::pending() == 0, "NotedFailures::pending() == 0", "a read failed", __FILE__, __LINE__);
    return sold;
}

const QStringList SaleTables{"Outsale", "OutsaleDetail", "Ware"};

// Kitchen printing on, three stations: 薯条 (W3) and 鸡翅 (W5) go to the
// kitchen (station 1, "Kitchen"), 水果拼盘 (W4) to the kitchen and the fruit
// bar (station 3, "Fruit"); the bar (station 2, "Bar") is in use and gets
// 果盘 (W2).
void kitchenFixture()
{
    using namespace TestSupport;
    fixture();
    // Ticket numbers are dated by the clock.
    Clock::set(Now);
    newGoodsType("T3").station(1).station(3).make();
    newGoodsType("T4").station(2).make();
    newGoods("W3").name("薯条").type("T1").price(15).make();
    newGoods("W4").name("水果拼盘").type("T3").price(38).make();
    newGoods("W5").name("鸡翅").type("T1").price(20).make();
    newGoods("W6").name("鲜榨橙汁").type("T4").price(18).make();
    changeSettings([](SystemInfo::SetupValueRecord &s) {
        s.IsUseHC = true;
        s.station(2) = SystemInfo::KitchenStation{true, QStringLiteral("Bar"), 1};
        s.station(3) = SystemInfo::KitchenStation{true, QStringLiteral("Fruit"), 1};
    });
}

// A sale of "detail:ware:num:remark" lines, each at its goods' price, settled at
// what it costs.
OutSaleQueries::SaveRequest kitchenSale(const QStringList &lines)
{
    static const QHash<QString, QString> prices{{"W1", "12"}, {"W2", "30"}, {"W3", "15"},
                                                {"W4", "38"}, {"W5", "20"}, {"W6", "18"}};
    OutSaleQueries::SaveRequest r;
    CounterSales::Sale &s = r.sale;
    s.time = Now;
    s.operatorName = QStringLiteral("收银甲");
    for (const QString &l : lines) {
        const QStringList f = l.split(':');
        s.lines << saleLine(f[0], f[1], f.value(2, "1"), prices.value(f[1]));
        s.lines.last().remark = f.value(3);
        s.due += s.lines.last().amount;
    }
    s.settle = s.due;
    s.cashPay = s.due;
    r.printReceipt = true;
    return r;
}

// A printed kitchen ticket or receipt: "caption@printer".
QStringList printed(const QList<ReportJob> &jobs)
{
    QStringList out;
    for (const ReportJob &j : jobs)
        out << j.caption + QLatin1Char('@') + j.printer;
    return out;
}

// The text of a printed job, without blanks.
QString paper(const ReportJob &job)
{
    return TestSupport::squeezed(TestSupport::pdfText(job.pdfFile));
}

QString ticket(int station, int n)
{
    return QStringLiteral("H%1_20240531-%2").arg(station).arg(n, 5, 10, QLatin1Char('0'));
}

// "detail:printNo" of the sale's lines in detail order.
QString numbers(const QString &saleID)
{
    return queryValue("SELECT group_concat(DetailID || ':' || printNo, ' ') FROM "
                      "(SELECT * FROM OutsaleDetail WHERE ExpenseID = ? ORDER BY DetailID)",
                      {saleID});
}

// The sale of 薯条 and 水果拼盘 whose fruit-bar ticket fails: the receipt
// and the kitchen's H1 00001 (both lines) went out, nothing is saved.
bool failedAtTheFruitBar(TestSupport::PrintCapture &print, OutSaleQueries::Sent &sent)
{
    print.failOn({QStringLiteral("Fruit")});
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent);
    print.failOn({});
    const bool ok = !sold && printed(print.jobs) == QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen"}
        && sent.any() && queryValue("SELECT COUNT(*) FROM Outsale") == QLatin1String("0");
    if (!ok)
        qWarning("%s / %s", qPrintable(sold ? QStringLiteral("saved") : sold.failure().text()),
                 qPrintable(printed(print.jobs).join(' ')));
    print.jobs.clear();
    return ok;
}

} // namespace

class tst_OutSaleData : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void saleWrittenWhole();
    void numberedByTheSaleDay();
    void stockKeepingOffLeavesTheGoods();
    void receiptFailureKeepsTheSale();
    void kitchenTicketFailureUndoesTheSale();
    void retryPrintsWhatEachKitchenLacks_data();
    void retryPrintsWhatEachKitchenLacks();
    void copyAskedForKeepsTheKitchensNumber();
    void reprintIsOneTicketPerNumber();
    void stationWithoutItsQueueStopsTheSale_data();
    void stationWithoutItsQueueStopsTheSale();
    void retryAsksOnlyTheQueuesItPrintsOn();
    void retryTellsWhatTheKitchensHave_data();
    void retryTellsWhatTheKitchensHave();
    void copyIsThePaperAsItWentOut();
    void copyOnTheSecondOfThreeTries();
    void missingCopyIsToldOnce();
    void receiptSecondCopyRefusedIsAMissingCopy();
    void queueCheckPassesOverAStationSwitchedOff_data();
    void queueCheckPassesOverAStationSwitchedOff();
};

void tst_OutSaleData::cleanup()
{
    DbAccess::failWriteAt(0);
    SystemInfo::setSetupValue({});
    Clock::reset();
}

void tst_OutSaleData::saleWrittenWhole()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    fixture();
    OutSaleQueries::SaveRequest r = request();
    r.printReceipt = true;
    const Result<OutSaleQueries::Sold> sold = sell(r);
    QVERIFY(sold);
    QCOMPARE(sold->saleID, QStringLiteral("20240531-00001"));
    QCOMPARE(sold->receiptError, QString());
    QCOMPARE(print.reports().size(), 1);

    const QString header = "SELECT %1 FROM Outsale WHERE ExpenseID = '20240531-00001'";
    // The header to the minute; the description as typed, quote and percent sign kept.
    QCOMPARE(value(header.arg("OpenTime")), QStringLiteral("2024-05-31 14:05:00"));
    QCOMPARE(value(header.arg("CloseTime")), QStringLiteral("2024-05-31 14:05:00"));
    QCOMPARE(value(header.arg("Description")), QStringLiteral("O'Brien 打九折 10%_"));
    QCOMPARE(value(header.arg("oughtMoney")).toDouble(), 24.0);
    QCOMPARE(value(header.arg("NoMoney")).toDouble(), 4.0);
    QCOMPARE(value(header.arg("factpay")).toDouble(), 20.0);
    QCOMPARE(value(header.arg("CashPay")).toDouble(), 20.0);
    QCOMPARE(value(header.arg("Income")).toDouble(), 1.0);
    QCOMPARE(value(header.arg("CloseOperator")), QStringLiteral("收银甲"));

    QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE ExpenseID = '20240531-00001'"), QStringLiteral("2"));
    QCOMPARE(value("SELECT oughtMoney FROM OutsaleDetail WHERE DetailID = 'D1'").toDouble(), 24.0);
    QCOMPARE(value("SELECT isFree FROM OutsaleDetail WHERE DetailID = 'D2'"), QStringLiteral("1"));
    QCOMPARE(value("SELECT oughtMoney FROM OutsaleDetail WHERE DetailID = 'D2'").toDouble(), 0.0);
    // The lines to the second.
    QCOMPARE(value("SELECT ExpenseTime FROM OutsaleDetail WHERE DetailID = 'D1'"),
             QStringLiteral("2024-05-31 14:05:33"));
    // A gift leaves the stock too.
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 8.0);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W2'").toDouble(), 4.0);
    // The log names the sale and the settled figure as 结算 shows it.
    QCOMPARE(value("SELECT theContent FROM s_log WHERE theModel = '外卖'"),
             QStringLiteral("单号：20240531-00001 结算金额：20"));
}

// Numbers run on within the sale's own day and start again the next day,
// whatever the clock says.
void tst_OutSaleData::numberedByTheSaleDay()
{
    TestSupport::ProgramDir dir;
    fixture();
    QStringList numbers;
    for (const QDateTime &at :
         {QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)), Now, QDateTime(QDate(2024, 6, 1), QTime(0, 0, 0))}) {
        const Result<OutSaleQueries::Sold> sold = sell(request(at));
        QVERIFY2(sold, sold ? "" : qPrintable(sold.failure().text()));
        numbers << sold->saleID;
    }
    QCOMPARE(numbers, (QStringList{"20240531-00001", "20240531-00002", "20240601-00001"}));
    QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("3"));
    QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail"), QStringLiteral("6"));
}

void tst_OutSaleData::stockKeepingOffLeavesTheGoods()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
    QVERIFY(sell(request()));
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 10.0);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W2'").toDouble(), 5.0);
    QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail"), QStringLiteral("2"));
}

// The receipt is told afterwards: the sale is in the books.
void tst_OutSaleData::receiptFailureKeepsTheSale()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    fixture();
    print.failOn({QStringLiteral("Receipt")});
    OutSaleQueries::SaveRequest r = request();
    r.printReceipt = true;
    const Result<OutSaleQueries::Sold> sold = sell(r);
    QVERIFY(sold);
    QVERIFY(!sold->receiptError.isEmpty());
    QCOMPARE(value("SELECT COUNT(*) FROM Outsale"), QStringLiteral("1"));
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 8.0);
    QVERIFY(!DbConnection::inTransaction());
}

// A kitchen ticket that cannot print undoes the sale: nothing of it stays,
// and the error says the sale is still in the window.
void tst_OutSaleData::kitchenTicketFailureUndoesTheSale()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
    print.failOn({QStringLiteral("Kitchen")});
    const TestSupport::TableSnapshot before(SaleTables);
    const Result<OutSaleQueries::Sold> sold = sell(request());
    QVERIFY(!sold);
    QVERIFY(sold.failure().isError());
    QVERIFY2(sold.failure().text().endsWith("\n" + OutSaleQueries::NotSavedText), qPrintable(sold.failure().text()));
    QVERIFY2(before == TestSupport::TableSnapshot(SaleTables),
             qPrintable(before.differences(TestSupport::TableSnapshot(SaleTables))));
    QCOMPARE(value("SELECT COUNT(*) FROM s_log WHERE theModel = '外卖'"), QStringLiteral("0"));
    QVERIFY(!DbConnection::inTransaction());

    // Printing again, the same sale goes through with a ticket on the station.
    print.failOn({});
    QVERIFY(sell(request()));
    QCOMPARE(print.reports(), QStringList{"DRExpenseThisHC@Kitchen"});
    QCOMPARE(value("SELECT COUNT(*) FROM OutsaleDetail WHERE printNo LIKE 'H1_%'"), QStringLiteral("1"));
}

// A retry after a failed station prints, per station, only what the
// papers that went out do not list, under a new number; a line taken off
// such a paper is told; the receipt prints again when the sale changed.
void tst_OutSaleData::retryPrintsWhatEachKitchenLacks_data()
{
    QTest::addColumn<QStringList>("lines"); // the retry's lines
    QTest::addColumn<QString>("settle"); // empty: what the lines cost
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QString>("kitchenTicket"); // what the new H1 ticket lists, squeezed
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("takenOff"); // what the cashier is told, or empty
    const QString receipt = "外卖结帐单@Receipt";
    QTest::newRow("unchanged") << QStringList{"D1:W3", "D2:W4"} << QString() << QStringList{ticket(3, 1) + "@Fruit"}
                               << QString() << "D1:" + ticket(1, 1) + " D2:" + ticket(3, 1) << QString();
    QTest::newRow("a line added") << QStringList{"D1:W3", "D2:W4", "D3:W5"} << QString()
                                  << QStringList{receipt, ticket(1, 2) + "@Kitchen", ticket(3, 1) + "@Fruit"} << "鸡翅1"
                                  << "D1:" + ticket(1, 1) + " D2:" + ticket(3, 1) + " D3:" + ticket(1, 2) << QString();
    QTest::newRow("one taken off, one added")
        << QStringList{"D2:W4", "D3:W5:2"} << QString()
        << QStringList{receipt, ticket(1, 2) + "@Kitchen", ticket(3, 1) + "@Fruit"} << "鸡翅2"
        << "D2:" + ticket(3, 1) + " D3:" + ticket(1, 2) << "后厨单 " + ticket(1, 1) + "：薯条 1";
    QTest::newRow("total changed") << QStringList{"D1:W3", "D2:W4"} << "50"
                                   << QStringList{receipt, ticket(3, 1) + "@Fruit"} << QString()
                                   << "D1:" + ticket(1, 1) + " D2:" + ticket(3, 1) << QString();
}

void tst_OutSaleData::retryPrintsWhatEachKitchenLacks()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, settle);
    QFETCH(QStringList, jobs);
    QFETCH(QString, kitchenTicket);
    QFETCH(QString, numbers);
    QFETCH(QString, takenOff);
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));

    OutSaleQueries::SaveRequest retry = kitchenSale(lines);
    if (!settle.isEmpty())
        retry.sale.settle = retry.sale.cashPay = Money::fromText(settle);
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(retry, sent);
    QVERIFY2(sold, sold ? "" : qPrintable(sold.failure().text()));
    QCOMPARE(sold->saleID, QStringLiteral("20240531-00001"));
    QCOMPARE(printed(print.jobs), jobs);
    for (const ReportJob &job : print.jobs) {
        const QString text = paper(job);
        if (job.caption == ticket(1, 2)) {
            QVERIFY2(text.contains(kitchenTicket) && !text.contains("薯条") && !text.contains("水果拼盘"),
                     qPrintable(text));
        } else if (job.caption == ticket(3, 1)) {
            QVERIFY2(text.contains("水果拼盘1") && !text.contains("鸡翅"), qPrintable(text));
        } else if (job.report == QLatin1String("DROutSale")) {
            // The receipt printed again shows the sale as saved.
            QVERIFY2(text.contains(retry.sale.settle.toString(2)), qPrintable(text));
            if (lines.contains("D3:W5:2"))
                QVERIFY2(text.contains("鸡翅") && !text.contains("薯条"), qPrintable(text));
        }
    }
    QCOMPARE(::numbers(sold->saleID), numbers);
    QStringList told;
    for (const Failure &w : sold->kitchenWarnings)
        told << w.text();
    if (takenOff.isEmpty())
        QCOMPARE(told, QStringList());
    else
        QVERIFY2(told.size() == 1 && told[0].contains(takenOff), qPrintable(told.join('|')));
    QVERIFY(!sent.any());
}

// A copy the cashier asks for carries the number the kitchen has, marked 补,
// and takes no new one.
void tst_OutSaleData::copyAskedForKeepsTheKitchensNumber()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));

    OutSaleQueries::SaveRequest retry = kitchenSale({"D1:W3", "D2:W4"});
    retry.reprintSent = true;
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(retry, sent);
    QVERIFY(sold);
    QCOMPARE(printed(print.jobs),
             (QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen", ticket(3, 1) + "@Fruit"}));
    const QString copy = paper(print.jobs[1]);
    QVERIFY2(copy.contains("补") && copy.contains("薯条1") && copy.contains("水果拼盘1"), qPrintable(copy));
    QVERIFY2(!paper(print.jobs[2]).contains("补"), qPrintable(paper(print.jobs[2])));
    QCOMPARE(numbers(sold->saleID), "D1:" + ticket(1, 1) + " D2:" + ticket(3, 1));
    QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), QStringLiteral("20240531-00001"));
}

// After a retry the kitchen holds two papers; the reprint window's reprint
// gives each number its own paper's lines.
void tst_OutSaleData::reprintIsOneTicketPerNumber()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));
    {
        NotedFailures::Collector reads;
        QVERIFY(OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4", "D3:W5"}), sent));
    }
    print.jobs.clear();
    std::vector<Failure> warnings;
    mdThisPrint::PrintHC(mdThisPrint::Batch::counterSale(QStringLiteral("20240531-00001")), true, warnings);
    QCOMPARE(printed(print.jobs),
             (QStringList{ticket(1, 1) + "@Kitchen", ticket(1, 2) + "@Kitchen", ticket(3, 1) + "@Fruit"}));
    const QString first = paper(print.jobs[0]);
    QVERIFY2(first.contains("薯条1") && first.contains("水果拼盘1") && !first.contains("鸡翅"), qPrintable(first));
    const QString second = paper(print.jobs[1]);
    QVERIFY2(second.contains("鸡翅1") && !second.contains("薯条"), qPrintable(second));
}

// A station whose printer is not installed is never printed elsewhere: the
// sale stops before any paper, naming the station and its queue.
void tst_OutSaleData::stationWithoutItsQueueStopsTheSale_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("told");
    QTest::newRow("the fruit bar's") << QStringList{"D1:W3", "D2:W4"} << "Fruit"
                                     << "后厨单（后厨打印机3）：找不到打印机“Fruit”，请检查打印机是否已安装。";
    // The kitchen in use without lines of the sale is passed over.
    QTest::newRow("bar goods only, the bar's") << QStringList{"D1:W6"} << "Bar"
                                               << "后厨单（后厨打印机2）：找不到打印机“Bar”，请检查打印机是否已安装。";
    QTest::newRow("the receipt's") << QStringList{"D1:W6"} << "Receipt"
                                   << "外卖结帐单：找不到打印机“Receipt”，请检查打印机是否已安装。";
}

void tst_OutSaleData::stationWithoutItsQueueStopsTheSale()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, missing);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    QStringList installed{"Receipt", "Kitchen", "Bar", "Fruit", "Office"};
    installed.removeAll(missing);
    Printers::setInstalledPrintersForTesting(installed);
    const TestSupport::TableSnapshot before(SaleTables);
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale(lines));
    Printers::setInstalledPrintersForTesting(std::nullopt);
    QVERIFY(!sold);
    QVERIFY2(sold.failure().text().contains("还没有打印任何单据：\n" + told), qPrintable(sold.failure().text()));
    QCOMPARE(print.jobs.size(), 0);
    QVERIFY2(before == TestSupport::TableSnapshot(SaleTables),
             qPrintable(before.differences(TestSupport::TableSnapshot(SaleTables))));
}

// A retry asks only the queues it prints on: the kitchen, which has its
// ticket, may have gone meanwhile.
void tst_OutSaleData::retryAsksOnlyTheQueuesItPrintsOn()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));
    Printers::setInstalledPrintersForTesting(QStringList{"Receipt", "Fruit"});
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent);
    Printers::setInstalledPrintersForTesting(std::nullopt);
    QVERIFY2(sold, sold ? "" : qPrintable(sold.failure().text()));
    QCOMPARE(printed(print.jobs), QStringList{ticket(3, 1) + "@Fruit"});
}

// The cashier's boxes after a saved retry, one text each.
QStringList toldTexts(const OutSaleQueries::Sold &sold)
{
    QStringList told;
    for (const Failure &w : sold.kitchenWarnings)
        told << w.text();
    return told;
}

const QString TakenOffHead = QStringLiteral(
    "以下商品已经从这笔外卖中去掉，但厨房已收到列有它们的后厨单，请告诉厨房不要再做：\n");
const QString ChangedHead = QStringLiteral(
    "以下商品在后厨单打印出去以后改过，请告诉厨房按新的后厨单做，不要按旧单做：\n");

// A retry tells every line of a paper that went out which the sale no
// longer sells, whatever is left for its station, and a line sold
// otherwise now as changed, naming its old and its new ticket.
void tst_OutSaleData::retryTellsWhatTheKitchensHave_data()
{
    QTest::addColumn<QStringList>("first"); // the first try, which fails at the fruit bar
    QTest::addColumn<QStringList>("retry");
    QTest::addColumn<QStringList>("jobs"); // the retry's
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("told");
    const QString receipt = "外卖结帐单@Receipt";
    // The kitchen's H1 00001 (水果拼盘) and the bar's H2 00001 (鲜榨橙汁) went out.
    QTest::newRow("the bar's only line taken off")
        << QStringList{"D1:W6", "D2:W4"} << QStringList{"D2:W4"} << QStringList{receipt, ticket(3, 1) + "@Fruit"}
        << "D2:" + ticket(3, 1) << QStringList{TakenOffHead + "后厨单 " + ticket(2, 1) + "：鲜榨橙汁 1"};
    // The kitchen's H1 00001 (薯条, 水果拼盘) went out.
    QTest::newRow("no kitchen line left in the sale")
        << QStringList{"D1:W3", "D2:W4"} << QStringList{"D3:W2"} << QStringList{receipt} << QString()
        << QStringList{TakenOffHead + "后厨单 " + ticket(1, 1) + "：薯条 1\n后厨单 " + ticket(1, 1) + "：水果拼盘 1"};
    QTest::newRow("taken off at two stations, the bar left with nothing")
        << QStringList{"D1:W6", "D2:W4", "D3:W3"} << QStringList{"D2:W4"}
        << QStringList{receipt, ticket(3, 1) + "@Fruit"} << "D2:" + ticket(3, 1)
        << QStringList{TakenOffHead + "后厨单 " + ticket(1, 1) + "：薯条 1\n后厨单 " + ticket(2, 1) + "：鲜榨橙汁 1"};
    QTest::newRow("remark changed: told as changed, not taken off")
        << QStringList{"D1:W3", "D2:W4"} << QStringList{"D1:W3:1:少放盐", "D2:W4"}
        << QStringList{ticket(1, 2) + "@Kitchen", ticket(3, 1) + "@Fruit"}
        << "D1:" + ticket(1, 2) + " D2:" + ticket(3, 1)
        << QStringList{ChangedHead + "后厨单 " + ticket(1, 1) + "：薯条 1 改为 薯条 1 少放盐（后厨单 " + ticket(1, 2)
                       + "）"};
    QTest::newRow("quantity changed") << QStringList{"D1:W3", "D2:W4"} << QStringList{"D1:W3:2", "D2:W4"}
                                      << QStringList{receipt, ticket(1, 2) + "@Kitchen", ticket(3, 1) + "@Fruit"}
                                      << "D1:" + ticket(1, 2) + " D2:" + ticket(3, 1)
                                      << QStringList{ChangedHead + "后厨单 " + ticket(1, 1)
                                                     + "：薯条 1 改为 薯条 2（后厨单 " + ticket(1, 2) + "）"};
    QTest::newRow("goods changed to the bar's")
        << QStringList{"D1:W3", "D2:W4"} << QStringList{"D1:W6", "D2:W4"}
        << QStringList{receipt, ticket(2, 1) + "@Bar", ticket(3, 1) + "@Fruit"}
        << "D1:" + ticket(2, 1) + " D2:" + ticket(3, 1)
        << QStringList{ChangedHead + "后厨单 " + ticket(1, 1) + "：薯条 1 改为 鲜榨橙汁 1（后厨单 " + ticket(2, 1)
                       + "）"};
    QTest::newRow("goods changed to goods for no station")
        << QStringList{"D1:W3", "D2:W4"} << QStringList{"D1:W2", "D2:W4"}
        << QStringList{receipt, ticket(3, 1) + "@Fruit"} << "D2:" + ticket(3, 1)
        << QStringList{ChangedHead + "后厨单 " + ticket(1, 1) + "：薯条 1 改为 果盘 1（没有新的后厨单）"};
}

void tst_OutSaleData::retryTellsWhatTheKitchensHave()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, retry);
    QFETCH(QStringList, jobs);
    QFETCH(QString, numbers);
    QFETCH(QStringList, told);
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    {
        print.failOn({QStringLiteral("Fruit")});
        NotedFailures::Collector reads;
        QVERIFY(!OutSaleQueries::save(kitchenSale(first), sent));
        print.failOn({});
        QVERIFY(!sent.tickets.empty());
        print.jobs.clear();
    }
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale(retry), sent);
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs), jobs);
    QCOMPARE(::numbers(sold->saleID), numbers);
    QCOMPARE(toldTexts(*sold), told);
    for (const ReportJob &job : print.jobs)
        if (job.caption == ticket(1, 2))
            QVERIFY2(paper(job).contains(retry[0].contains("少放盐") ? "薯条1少放盐" : "薯条2"),
                     qPrintable(paper(job)));
}

// A copy asked for is the paper as it went out: its number, every line it
// listed, 补; what changed since is told.
void tst_OutSaleData::copyIsThePaperAsItWentOut()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));

    OutSaleQueries::SaveRequest retry = kitchenSale({"D2:W4:1:去皮"});
    retry.reprintSent = true;
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(retry, sent);
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs),
             (QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen", ticket(1, 2) + "@Kitchen",
                          ticket(3, 1) + "@Fruit"}));
    const QString copy = paper(print.jobs[1]);
    QVERIFY2(copy.contains("补") && copy.contains("薯条1") && copy.contains("水果拼盘1") && !copy.contains("去皮")
                 && copy.contains("收银员收银甲"),
             qPrintable(copy));
    const QString fresh = paper(print.jobs[2]);
    QVERIFY2(!fresh.contains("补") && fresh.contains("水果拼盘1去皮") && !fresh.contains("薯条"), qPrintable(fresh));
    QCOMPARE(toldTexts(*sold),
             (QStringList{TakenOffHead + "后厨单 " + ticket(1, 1) + "：薯条 1",
                          ChangedHead + "后厨单 " + ticket(1, 1) + "：水果拼盘 1 改为 水果拼盘 1 去皮（后厨单 "
                              + ticket(1, 2) + "、" + ticket(3, 1) + "）"}));
    QCOMPARE(SettingsStore::GetSetupValue("NextNo_Pr1"), QStringLiteral("20240531-00002"));
}

// Three tries, a copy asked for on the second: the copy is no new paper
// (the kitchen still holds one), and the third try tells nothing as taken off.
void tst_OutSaleData::copyOnTheSecondOfThreeTries()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    QVERIFY(failedAtTheFruitBar(print, sent));
    {
        OutSaleQueries::SaveRequest second = kitchenSale({"D1:W3", "D2:W4"});
        second.reprintSent = true;
        print.failOn({QStringLiteral("Fruit")});
        NotedFailures::Collector reads;
        QVERIFY(!OutSaleQueries::save(second, sent));
        print.failOn({});
    }
    QCOMPARE(printed(print.jobs), (QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen"}));
    QCOMPARE(sent.tickets.size(), std::size_t(1));
    QCOMPARE(OutSaleQueries::sentLines(sent),
             "外卖结帐单 20240531-00001\n后厨单 " + ticket(1, 1) + "（后厨打印机1已收到这笔外卖）");
    print.jobs.clear();
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent);
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs), QStringList{ticket(3, 1) + "@Fruit"});
    QCOMPARE(toldTexts(*sold), QStringList());
    QCOMPARE(numbers(sold->saleID), "D1:" + ticket(1, 1) + " D2:" + ticket(3, 1));
}

// Two copies, the second refused: the ticket reached the kitchen, so the
// sale is saved and the station has it; the missing copy is told once.
void tst_OutSaleData::missingCopyIsToldOnce()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.station(1).copies = 2; });
    print.afterJob = [&](const ReportJob &job) {
        if (job.printer == QLatin1String("Kitchen"))
            print.failOn({QStringLiteral("Kitchen")});
    };
    OutSaleQueries::Sent sent;
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W6"}), sent);
    print.afterJob = {};
    print.failOn({});
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs),
             (QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen", ticket(2, 1) + "@Bar"}));
    QCOMPARE(numbers(sold->saleID), "D1:" + ticket(1, 1) + " D2:" + ticket(2, 1));
    const QStringList told = toldTexts(*sold);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0],
             "后厨单 " + ticket(1, 1)
                 + "（后厨打印机1）已经送到厨房，但只打印了 1 份，少了 1 份：打印机“Kitchen”没有响应。");
    QVERIFY(!sent.any());
}

// The receipt's second copy refused: the receipt printed, so nothing failed
// and a retry would not print it again; the missing copy is told once.
void tst_OutSaleData::receiptSecondCopyRefusedIsAMissingCopy()
{
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    QVERIFY(SettingsStore::SaveSetupValue("OutSaleNum", "2"));
    print.afterJob = [&](const ReportJob &job) {
        if (job.printer == QLatin1String("Receipt"))
            print.failOn({QStringLiteral("Receipt"), QStringLiteral("Fruit")});
    };
    OutSaleQueries::Sent sent;
    {
        NotedFailures::Collector reads;
        QVERIFY(!OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent));
    }
    print.afterJob = {};
    print.failOn({});
    QCOMPARE(printed(print.jobs), (QStringList{"外卖结帐单@Receipt", ticket(1, 1) + "@Kitchen"}));
    QVERIFY(sent.receipt.has_value());
    print.jobs.clear();
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent);
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs), QStringList{ticket(3, 1) + "@Fruit"});

    // Saved on the first try, the missing copy is told after the commit.
    print.jobs.clear();
    print.afterJob = [&](const ReportJob &job) {
        if (job.printer == QLatin1String("Receipt"))
            print.failOn({QStringLiteral("Receipt")});
    };
    const Result<OutSaleQueries::Sold> next = OutSaleQueries::save(kitchenSale({"D5:W6"}));
    print.afterJob = {};
    print.failOn({});
    QVERIFY2(next, qPrintable(TestSupport::whyFailed(next)));
    QCOMPARE(next->receiptError, QString());
    QCOMPARE(next->receiptWarnings.size(), std::size_t(1));
    QCOMPARE(
        next->receiptWarnings[0].text(),
        QStringLiteral("外卖结帐单 20240531-00002已经打印，但只打印了 1 份，少了 1 份：打印机“Receipt”没有响应。"));
    QCOMPARE(printed(print.jobs), (QStringList{"外卖结帐单@Receipt", ticket(2, 1) + "@Bar"}));
}

// The queue check passes over a station switched off, even when its old
// printer is gone: nothing prints there.
void tst_OutSaleData::queueCheckPassesOverAStationSwitchedOff_data()
{
    QTest::addColumn<bool>("paperWentOut"); // the kitchen had a paper of the sale
    QTest::addColumn<QStringList>("jobs");
    QTest::newRow("never printed there") << false << QStringList{"外卖结帐单@Receipt", ticket(3, 1) + "@Fruit"};
    QTest::newRow("its paper went out before") << true << QStringList{ticket(3, 1) + "@Fruit"};
}

void tst_OutSaleData::queueCheckPassesOverAStationSwitchedOff()
{
    QFETCH(bool, paperWentOut);
    QFETCH(QStringList, jobs);
    TestSupport::ProgramDir dir;
    TestSupport::PrintCapture print;
    kitchenFixture();
    OutSaleQueries::Sent sent;
    if (paperWentOut)
        QVERIFY(failedAtTheFruitBar(print, sent));
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.station(1).enabled = false; });
    Printers::setInstalledPrintersForTesting(QStringList{"Receipt", "Bar", "Fruit"});
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(kitchenSale({"D1:W3", "D2:W4"}), sent);
    Printers::setInstalledPrintersForTesting(std::nullopt);
    QVERIFY2(sold, qPrintable(TestSupport::whyFailed(sold)));
    QCOMPARE(printed(print.jobs), jobs);
}

QEL_PAINTING_TEST_MAIN(tst_OutSaleData)
#include "tst_outsaledata.moc"
