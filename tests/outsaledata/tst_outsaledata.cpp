#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "FailedReads.h"
#include "Money.h"
#include "OutSaleQueries.h"
#include "PrintCapture.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"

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
    FailedReads::Collector reads;
    const Result<OutSaleQueries::Sold> sold = OutSaleQueries::save(r);
    QTest::qVerify(FailedReads::pending() == 0, "FailedReads::pending() == 0", "a read failed", __FILE__, __LINE__);
    return sold;
}

const QStringList SaleTables{"Outsale", "OutsaleDetail", "Ware"};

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
};

void tst_OutSaleData::cleanup()
{
    DbAccess::failWriteAt(0);
    SystemInfo::setSetupValue({});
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

QEL_PAINTING_TEST_MAIN(tst_OutSaleData)
#include "tst_outsaledata.moc"
