/*
 * Tests StockCost, which keeps each goods item's stock (nownum) and weighted cost (ProcurePrice)
 * in Ware. weightedCost checks the afterStockIn sum on its own arguments. The other tests each
 * build a ProgramDir and call StockIn, sale, returnToStock, overflowOrLoss, recount and the
 * sale-line writers against it. init clears the cached settings and turns stock keeping on before
 * every test, and single tests turn it off again. Refusals come back as a failed Result or a
 * thrown Failure::Raised; the tests check that no transaction is left open and that a refused
 * write leaves Ware unchanged. The toString overloads let QCOMPARE print Quantity and Money.
 */
#include "Bills.h"
#include "CounterSales.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Failure.h"
#include "Money.h"
#include "Result.h"
#include "RowBuilders.h"
#include "StockCost.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using DbAccess::ExecuteSQL;
using DbAccess::query;
using DbAccess::queryValue;

// Readable failures.
char *toString(const Quantity &value)
{
    // QTest prints a failed comparison through this overload and frees the qstrdup copy itself
    // with delete[].
    return qstrdup(value.toString().toUtf8().constData());
}
char *toString(const Money &value)
{
    // Four decimals show differences below a cent.
    return qstrdup(value.toString(4).toUtf8().constData());
}

namespace {

Quantity q(const char *text)
{
    // Test values are parsed from decimal text, never passed through a double, so 0.1 stays 0.1.
    return Quantity::fromText(QString::fromLatin1(text));
}

Money m(const char *text)
{
    return Money::fromText(QString::fromLatin1(text));
}

void addWare(const QString &id, const QVariant &stock, const QVariant &cost)
{
    // Either may be NULL, as rows from before the stock was kept can be.
    TestSupport::newGoods(id).set("nownum", stock).set("ProcurePrice", cost).make();
}

QString stock(const QString &id)
{
    // The value is read back as text, so the tests see the stored form, such as 6 or 2.17.
    return queryValue("SELECT nownum FROM Ware WHERE WareID = ?", {id});
}

QString cost(const QString &id)
{
    return queryValue("SELECT ProcurePrice FROM Ware WHERE WareID = ?", {id});
}

} // namespace

class tst_StockCost : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void weightedCost_data();
    void weightedCost();
    void stockInWritesStockAndCost();
    void secondLineStartsFromTheFirst();
    void saleAfterStockInBooksProfitOverTheNewCost();
    void stockInOnGoodsSoldBeforeAnyArrived();
    void stockInOfVanishedGoods();
    void nothingMovesWithoutStockKeeping_data();
    void nothingMovesWithoutStockKeeping();
    void relativeChanges_data();
    void relativeChanges();
    void relativeChangeOfVanishedGoods();
    void stockInRolledBackWithTheCaller();
    void damagedFigureRefusesTheWrite_data();
    void damagedFigureRefusesTheWrite();
    void blankStockCountsFromNothing_data();
    void blankStockCountsFromNothing();
    void damagedGoodsSellNothing_data();
    void damagedGoodsSellNothing();
    void recount();
    void recountWritesOnlyWhatDiffers();
    void recountOfNoGoods();
    void recountFailingAtEachWriteLeavesNothing();
    void recountCountsASaleMadeWhileItWaited();
    void recountMendsADamagedStock_data();
    void recountMendsADamagedStock();
    void failuresSaidInChinese_data();
    void failuresSaidInChinese();
};

void tst_StockCost::init()
{
    SystemInfo::setSetupValue({});
    // Each test starts with stock keeping on; nothingMovesWithoutStockKeeping and recount turn it
    // off themselves.
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
}

void tst_StockCost::weightedCost_data()
{
    // q0 and p0 are the stock and cost before, qty and amount are the stock-in line, and q1 and p1
    // are what afterStockIn must give.
    QTest::addColumn<Quantity>("q0");
    QTest::addColumn<Money>("p0");
    QTest::addColumn<Quantity>("qty");
    QTest::addColumn<Money>("amount");
    QTest::addColumn<Quantity>("q1");
    QTest::addColumn<Money>("p1");

    // (4 x 5 + 30) / 10 = 5. In the next two rows an empty stock or a cost of 0 adds nothing: 60 /
    // 10 = 6 and 30 / 10 = 3.
    QTest::newRow("purchase at the same cost") << q("4") << m("5") << q("6") << m("30") << q("10") << m("5");
    QTest::newRow("no stock: old value is 0") << q("0") << m("5") << q("10") << m("60") << q("10") << m("6");
    QTest::newRow("no cost: old value is 0") << q("4") << m("0") << q("6") << m("30") << q("10") << m("3");
    QTest::newRow("5 at no cost, 5 in for 50") << q("5") << m("0") << q("5") << m("50") << q("10") << m("5");
    QTest::newRow("none at 3, 10 in for 40") << q("0") << m("3") << q("10") << m("40") << q("10") << m("4");
    // Units sold before any arrived: nothing is in stock to weigh, the goods
    // cost what this line paid for each (30 / 6), never the owed units'
    // value taken off (it was 6, and -1.00 or 17.50 in the rows below).
    QTest::newRow("negative stock at a cost: the line's own cost")
        << q("-2") << m("3") << q("6") << m("30") << q("4") << m("5");
    QTest::newRow("-3 at no cost, 1 in for 2") << q("-3") << m("0") << q("1") << m("2") << q("-2") << m("2");
    QTest::newRow("-2 at 2, 1 more in for 2") << q("-2") << m("2") << q("1") << m("2") << q("-1") << m("2");
    // Owed units weigh nothing, whatever their cost: 150 / 10 = 15 in this row and the next.
    QTest::newRow("-2 at no cost, 10 in for 150") << q("-2") << m("0") << q("10") << m("150") << q("8") << m("15");
    QTest::newRow("-2 at 5, 10 in for 150") << q("-2") << m("5") << q("10") << m("150") << q("8") << m("15");
    QTest::newRow("-3 at 1, 3 in for 6: none left, each cost 2")
        << q("-3") << m("1") << q("3") << m("6") << q("0") << m("2");
    // 10 / 3 = 3.333.. to the cent.
    QTest::newRow("-1 at 4, 3 in for 10") << q("-1") << m("4") << q("3") << m("10") << q("2") << m("3.33");
    // With no quantity in the line, both the stock and the cost stay as they were.
    QTest::newRow("-2 at 3, a line without quantity") << q("-2") << m("3") << q("0") << m("10") << q("-2") << m("3");
    // A cost stored negative by older versions weighs nothing: (30 + 0) / 6.
    QTest::newRow("negative cost left from before") << q("4") << m("-1") << q("2") << m("30") << q("6") << m("5");
    QTest::newRow("negative cost, none in stock") << q("-2") << m("-1") << q("1") << m("2") << q("-1") << m("2");
    // Returns: 3 at 2, 5 sent back for 15 leaves -2; nothing is left to
    // average over, the cost stays 2 (it was (-15 + 6) / -2 = 4.50).
    QTest::newRow("return below zero keeps the cost") << q("3") << m("2") << q("-5") << m("-15") << q("-2") << m("2");
    // On owed units a return is priced by its own line: 9 / 3.
    QTest::newRow("return from a negative stock") << q("-1") << m("2") << q("-3") << m("-9") << q("-4") << m("3");
    // (-10 + 6) / 2 would be -2: a cost is never negative.
    QTest::newRow("return refunded above the stock's value")
        << q("3") << m("2") << q("-1") << m("-10") << q("2") << m("0");
    QTest::newRow("line paid below nothing") << q("0") << m("2") << q("2") << m("-4") << q("2") << m("0");
    // (3 x 1 + 10) / 6 = 2.1666.., rounded to 2.17.
    QTest::newRow("rounded to cents") << q("3") << m("1") << q("3") << m("10") << q("6") << m("2.17");
    QTest::newRow("everything sent back") << q("4") << m("5") << q("-4") << m("-18") << q("0") << m("0");
    // (3 x 2 - 2.5) / 2 = 1.75.
    QTest::newRow("part sent back") << q("3") << m("2") << q("-1") << m("-2.5") << q("2") << m("1.75");
    // An amount alone still adds value: (5 x 2 + 10) / 5 = 4.
    QTest::newRow("amount without quantity") << q("5") << m("2") << q("0") << m("10") << q("5") << m("4");
    // (0.1 x 3 + 0.6) / 0.3 = 3 exactly.
    QTest::newRow("fractions exact") << q("0.1") << m("3") << q("0.2") << m("0.6") << q("0.3") << m("3");
    // An empty stock's cost adds nothing: 1 / 1.
    QTest::newRow("no stock, cost of a half cent") << q("0") << m("0.005") << q("1") << m("1") << q("1") << m("1");
    // (1.51 + 1 x 0.5) / 2 = 1.005: a half cent, away from zero.
    QTest::newRow("half cent up") << q("1") << m("0.5") << q("1") << m("1.51") << q("2") << m("1.01");
    // A stock worth 99,999,999,990,000 in cents passes 64 bits: worked in 128.
    QTest::newRow("a stock worth more than 64 bits of cents")
        << q("1000000") << m("99999999.99") << q("1") << m("0") << q("1000001") << m("99999899.99");
}

void tst_StockCost::weightedCost()
{
    QFETCH(Quantity, q0);
    QFETCH(Money, p0);
    QFETCH(Quantity, qty);
    QFETCH(Money, amount);
    QFETCH(Quantity, q1);
    QFETCH(Money, p1);
    // Called without a ProgramDir: the sum needs only its four arguments.
    const StockCost::StockAndCost after = StockCost::afterStockIn(q0, p0, qty, amount);
    QCOMPARE(after.stock, q1);
    QCOMPARE(after.cost, p1);
}

void tst_StockCost::stockInWritesStockAndCost()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 3, 1);
    addWare("W2", 3, 1);
    // 3 at 1 plus 3 for 10 gives (3 + 10) / 6 = 2.1666.., stored as 2.17. W2 is left alone.
    QCOMPARE(StockCost::StockIn("W1", q("3"), m("10")).valueOr(false), true);
    QCOMPARE(stock("W1"), QStringLiteral("6"));
    QCOMPARE(cost("W1"), QStringLiteral("2.17"));
    QCOMPARE(stock("W2"), QStringLiteral("3"));
    QCOMPARE(cost("W2"), QStringLiteral("1"));
}

void tst_StockCost::secondLineStartsFromTheFirst()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 4, 5);
    // Both lines run in one transaction, and the second reads the stock and cost that the first
    // wrote in it.
    DbConnection::Transaction transaction;
    QVERIFY(StockCost::StockIn("W1", q("6"), m("30"))); // 10 at 5
    QVERIFY(StockCost::StockIn("W1", q("10"), m("70"))); // 20 at (70 + 50) / 20
    transaction.commit();
    QCOMPARE(stock("W1"), QStringLiteral("20"));
    QCOMPARE(cost("W1"), QStringLiteral("6"));
}

void tst_StockCost::saleAfterStockInBooksProfitOverTheNewCost()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 5, 0);
    QVERIFY(StockCost::StockIn("W1", q("5"), m("50")).valueOr(false));
    QCOMPARE(cost("W1"), QStringLiteral("5"));
    QVariantMap row;
    // With the cost now 5, 2 units and 12 give an Income of 2 x 12 - 2 x 5 = 14.
    StockCost::addSaleColumns(row, "W1", q("2"), m("12"));
    QCOMPARE(StoredFigure::read(row.value("Income")).value, m("14"));
}

// 3 sold before any delivery, then two deliveries of 1 for 2.00: each
// leaves the cost 2.00 (it was -1.00, then -2.50) and a sale at 4.50 books
// 2.50 of profit, not more than its price.
void tst_StockCost::stockInOnGoodsSoldBeforeAnyArrived()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 0, 0);
    // The sale takes W1 from 0 to -3 before anything has arrived.
    QVERIFY(StockCost::sale("W1", q("3")));
    QVERIFY(StockCost::StockIn("W1", q("1"), m("2")).valueOr(false));
    QCOMPARE(stock("W1"), QStringLiteral("-2"));
    QCOMPARE(cost("W1"), QStringLiteral("2"));
    QVariantMap row;
    StockCost::addSaleColumns(row, "W1", q("1"), m("4.5"));
    // 4.5 - 2 = 2.5 for the one unit sold.
    QCOMPARE(StoredFigure::read(row.value("Income")).value, m("2.5"));
    QVERIFY(StockCost::StockIn("W1", q("1"), m("2")).valueOr(false));
    QCOMPARE(stock("W1"), QStringLiteral("-1"));
    QCOMPARE(cost("W1"), QStringLiteral("2"));
}

void tst_StockCost::stockInOfVanishedGoods()
{
    TestSupport::ProgramDir dir;
    const Result<bool> stocked = StockCost::StockIn("GONE", q("1"), m("5"));
    // Goods missing from Ware give a failure rather than a value of false: an error numbered 5
    // with a Chinese description.
    QVERIFY(!stocked);
    QVERIFY(stocked.failure().isError());
    QCOMPARE(stocked.failure().number(), qint64(5));
    QCOMPARE(stocked.failure().description(), QStringLiteral("商品“GONE”已不存在，进货单没有保存。"));
}

void tst_StockCost::nothingMovesWithoutStockKeeping_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op : {"sale", "return", "stockIn", "overflow"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// With stock keeping off, every call reports no change, and StockIn gives a value of false rather
// than a failure. W1 stays at 4 with a cost of 5.
void tst_StockCost::nothingMovesWithoutStockKeeping()
{
    QFETCH(QString, op);
    TestSupport::ProgramDir dir;
    addWare("W1", 4, 5);
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
    if (op == "sale")
        QVERIFY(!StockCost::sale("W1", q("1")));
    else if (op == "return")
        QVERIFY(!StockCost::returnToStock("W1", q("1")));
    else if (op == "stockIn")
        QCOMPARE(StockCost::StockIn("W1", q("6"), m("60")).valueOr(true), false);
    else
        QVERIFY(!StockCost::overflowOrLoss("W1", q("2")));
    QCOMPARE(stock("W1"), QStringLiteral("4"));
    QCOMPARE(cost("W1"), QStringLiteral("5"));
}

void tst_StockCost::relativeChanges_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<Quantity>("num");
    QTest::addColumn<Quantity>("after");

    // A sale takes num off, a return puts it back, and an overflow or loss adds it signed: 10 - 3
    // = 7, and 10 - (-1) = 11.
    QTest::newRow("sale") << "sale" << QVariant(10) << q("3") << q("7");
    QTest::newRow("sale of a return") << "sale" << QVariant(10) << q("-1") << q("11");
    QTest::newRow("sale below zero") << "sale" << QVariant(1) << q("2") << q("-1");
    // 0.3 - 0.1 gives exactly 0.2, which double arithmetic would miss.
    QTest::newRow("tenths add up exactly") << "sale" << QVariant(0.3) << q("0.1") << q("0.2");
    QTest::newRow("deleted line back") << "return" << QVariant(7) << q("3") << q("10");
    QTest::newRow("overflow") << "overflow" << QVariant(10) << q("3") << q("13");
    QTest::newRow("loss") << "overflow" << QVariant(10) << q("-2") << q("8");
    QTest::newRow("zero") << "overflow" << QVariant(10) << q("0") << q("10");
    // A NULL stock counts as 0.
    QTest::newRow("no stock counts as 0") << "overflow" << QVariant() << q("5") << q("5");
}

void tst_StockCost::relativeChanges()
{
    QFETCH(QString, op);
    QFETCH(QVariant, before);
    QFETCH(Quantity, num);
    QFETCH(Quantity, after);
    TestSupport::ProgramDir dir;
    // W1 starts at the row's stock with a cost of 5. W2 is there to show that only the named goods
    // item moves.
    addWare("W1", before, 5);
    addWare("W2", 10, 5);
    bool changed = false;
    if (op == "sale")
        changed = StockCost::sale("W1", num);
    else if (op == "return")
        changed = StockCost::returnToStock("W1", num);
    else
        changed = StockCost::overflowOrLoss("W1", num);
    QVERIFY(changed);
    QCOMPARE(Quantity::fromText(stock("W1")), after);
    QCOMPARE(stock("W2"), QStringLiteral("10"));
    // No stock change touches the cost.
    QCOMPARE(cost("W1"), QStringLiteral("5"));
}

void tst_StockCost::relativeChangeOfVanishedGoods()
{
    TestSupport::ProgramDir dir;
    QVERIFY(!StockCost::sale("GONE", q("1")));
    QVERIFY(!StockCost::overflowOrLoss("GONE", q("1")));
}

void tst_StockCost::stockInRolledBackWithTheCaller()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 4, 5);
    {
        // The caller's transaction is still open after StockIn, so StockIn does not commit.
        // Leaving the block without commit takes its write back.
        DbConnection::Transaction transaction;
        QCOMPARE(StockCost::StockIn("W1", q("6"), m("60")).valueOr(false), true);
        QVERIFY(DbConnection::inTransaction());
    }
    QCOMPARE(stock("W1"), QStringLiteral("4"));
    QCOMPARE(cost("W1"), QStringLiteral("5"));
}

void tst_StockCost::damagedFigureRefusesTheWrite_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::addColumn<QString>("field"); // as the box names it; empty: the write goes through

    // The column's numeric affinity stores 1e999 as infinity.
    QTest::newRow("sale, stock 1e999") << "sale"
                                       << "nownum"
                                       << "'1e999'"
                                       << "当前库存";
    QTest::newRow("deleted line back, stock abc") << "return"
                                                  << "nownum"
                                                  << "'abc'"
                                                  << "当前库存";
    QTest::newRow("stock-in, stock inf") << "stockIn"
                                         << "nownum"
                                         << "'inf'"
                                         << "当前库存";
    QTest::newRow("stock-in, cost abc") << "stockIn"
                                        << "ProcurePrice"
                                        << "'abc'"
                                        << "成本价";
    QTest::newRow("stock-in, cost 1e999") << "stockIn"
                                          << "ProcurePrice"
                                          << "'1e999'"
                                          << "成本价";
    // SQLite's arithmetic reads these as 0 and 1, whatever our reader makes of them.
    QTest::newRow("sale, stock full-width 10") << "sale"
                                               << "nownum"
                                               << "'１０'"
                                               << "当前库存";
    QTest::newRow("stock-in, stock 1,100") << "stockIn"
                                           << "nownum"
                                           << "'1,100'"
                                           << "当前库存";
    QTest::newRow("stock-in, cost full-width 5") << "stockIn"
                                                 << "ProcurePrice"
                                                 << "'５'"
                                                 << "成本价";
    // A recount leaves the cost alone, whatever it holds.
    QTest::newRow("recount, cost abc") << "recount"
                                       << "ProcurePrice"
                                       << "'abc'"
                                       << "";
    // A sale leaves the cost alone, whatever it holds.
    QTest::newRow("sale, cost abc") << "sale"
                                    << "ProcurePrice"
                                    << "'abc'"
                                    << "";
}

void tst_StockCost::damagedFigureRefusesTheWrite()
{
    QFETCH(QString, op);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    TestSupport::ProgramDir dir;
    TestSupport::newGoods("W1").name("啤酒").stock(10).cost(5).make();
    // The damage is the point: written as SQL.
    ExecuteSQL("UPDATE Ware SET " + column + " = " + stored + " WHERE WareID = 'W1'");
    // The recount row needs a movement: one stock-in line of 8.
    if (op == "recount")
        TestSupport::newStockInLine("D", "W1", "I1").goods(8, 0).make();
    // Ware as it stood before the call, compared in full after a refusal.
    const TestSupport::TableSnapshot before({"Ware"});
    QString refusal;
    try {
        // A refusal arrives as a thrown Failure::Raised and is caught into refusal; the calls'
        // return values are ignored.
        if (op == "sale")
            StockCost::sale("W1", q("2"));
        else if (op == "return")
            StockCost::returnToStock("W1", q("2"));
        else if (op == "overflow")
            StockCost::overflowOrLoss("W1", q("-2"));
        else if (op == "recount")
            StockCost::recount({"W1"}); // the stock-in line above gives 8
        else
            (void)StockCost::StockIn("W1", q("2"), m("20")); // the damaged figure throws
    } catch (const Failure::Raised &e) {
        refusal = e.failure().description();
    }
    // No transaction is left open, whether the write was refused or not.
    QVERIFY(!DbConnection::inTransaction());
    if (field.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // Both rows that go through end at 8: the sale's 10 - 2, or the recount's single stock-in
        // line.
        QCOMPARE(stock("W1"), QStringLiteral("8"));
        return;
    }
    // The refusal names the goods id, its name, and the field as the window labels it.
    QCOMPARE(refusal,
             QStringLiteral("商品 W1（啤酒）的“%1”数据已损坏，不是有效的数字，本次操作没有保存！"
                            "请先修正这个数据。")
                 .arg(field));
    const TestSupport::TableSnapshot after({"Ware"});
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_StockCost::blankStockCountsFromNothing_data()
{
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::newRow("NULL") << "NULL";
    QTest::newRow("empty text") << "''";
    QTest::newRow("blank") << "'  '";
}

// A stock stored as an empty or blank text is none, as NULL is: a loss
// counts down from 0, and a stock-in's cost is its own amount.
void tst_StockCost::blankStockCountsFromNothing()
{
    QFETCH(QString, stored);
    TestSupport::ProgramDir dir;
    TestSupport::newGoods("W1").name("啤酒").stock(10).cost(5).make();
    TestSupport::newGoods("W2").name("果盘").stock(10).cost(5).make();
    // There is no WHERE, so both goods get the blank stock.
    ExecuteSQL("UPDATE Ware SET nownum = " + stored);
    QVERIFY(StockCost::overflowOrLoss("W1", q("-2")));
    QCOMPARE(stock("W1"), QStringLiteral("-2"));
    QVERIFY(StockCost::StockIn("W2", q("2"), m("20")).valueOr(false));
    QCOMPARE(stock("W2"), QStringLiteral("2"));
    // W2 starts from 0, so 0 + 2 = 2. The blank stock weighs nothing, so the cost is the line's
    // own 20 / 2 = 10, with no share of the old 5.
    QCOMPARE(cost("W2"), QStringLiteral("10"));
}

// A sale line, at a room or at the counter, of goods whose stock, cost or
// list price is stored as no number SQLite reads is refused whole, naming the
// goods and the field: no line, no header, the stored text left as it was.
void tst_StockCost::damagedGoodsSellNothing_data()
{
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("field"); // empty: a good figure, sold
    // Each damaged column, paired with the field name the refusal uses for it.
    const struct
    {
        const char *column, *field;
    } fields[] = {{"nownum", "当前库存"}, {"ProcurePrice", "成本价"}, {"Price", "单价"}};
    // Three columns times three damaged texts, for each of the two sale kinds, make 18 refusal
    // rows; each kind also adds one good row.
    for (const bool counter : {false, true}) {
        const char *sale = counter ? "counter sale" : "room line";
        for (const auto &f : fields) {
            for (const char *stored : {"５", "1,000", "12abc"})
                QTest::addRow("%s, %s %s", sale, f.column, stored)
                    << counter << QString(f.column) << QVariant(QString::fromUtf8(stored))
                    << QString::fromUtf8(f.field);
        }
        // Price stored as the number 12 leaves every figure good, so the line is sold.
        QTest::addRow("%s, good figures", sale) << counter << QString("Price") << QVariant(12) << QString();
    }
}

void tst_StockCost::damagedGoodsSellNothing()
{
    QFETCH(bool, counter);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, field);
    TestSupport::ProgramDir dir;
    TestSupport::newGoods("W1").name("啤酒").price(12).cost(4).stock(10).make();
    // Room 101 is in use with bill E1, so a room line can be added to it.
    TestSupport::newRoom("R1").code("101").inUse("E1").make();
    TestSupport::newBill("E1").room("R1").make();
    // Bound as text, the REAL column keeps it as text.
    ExecuteSQL("UPDATE Ware SET " + column + " = ? WHERE WareID = 'W1'", {stored});
    // Gives the type and the text, for instance text:12abc, to show that the stored value was not
    // rewritten.
    const QString storedNow = "SELECT typeof(" + column + ") || ':' || " + column + " FROM Ware WHERE WareID = 'W1'";
    const QStringList tables{"Ware", "Expense", "ExpenseDetail", "Outsale", "OutsaleDetail"};
    // The headers and lines of both sale kinds, and Ware, must match these snapshots after a
    // refusal.
    const TestSupport::TableSnapshot before(tables);
    const QDateTime at(QDate(2026, 3, 14), QTime(20, 15));
    Result<void> sold;
    if (counter) {
        CounterSales::Sale sale;
        sale.saleID = "S1";
        sale.time = at;
        sale.operatorName = "收银甲";
        // 2 at 12 is 24, which is due, settled and paid in cash.
        sale.due = sale.settle = sale.cashPay = m("24");
        CounterSales::Line line;
        line.detailID = "SD1";
        line.wareID = "W1";
        line.num = q("2");
        line.price = m("12");
        line.amount = m("24");
        sale.lines << line;
        sold = attempt([&] { CounterSales::write(sale); });
    } else {
        Bills::NewLine line;
        line.expenseID = "E1";
        line.wareID = "W1";
        line.num = q("2");
        line.price = m("12");
        line.operatorName = "收银甲";
        line.time = at;
        line.theCode = "101";
        // AddLine's failure is passed on as sold's; a success, with its added line, counts only as
        // done.
        sold = attempt([&]() -> Result<void> {
            const Result<Bills::AddedLine> added = Bills::AddLine(line);
            if (!added)
                return added.failure();
            return {};
        });
    }
    QVERIFY(!DbConnection::inTransaction());
    const QString lines = counter ? "OutsaleDetail" : "ExpenseDetail";
    if (field.isEmpty()) {
        QVERIFY2(sold, qPrintable(sold ? QString() : sold.failure().description()));
        QCOMPARE(queryValue("SELECT COUNT(*) FROM " + lines), QStringLiteral("1"));
        // The good sale takes 2 off the stock of 10.
        QCOMPARE(stock("W1"), QStringLiteral("8"));
        return;
    }
    QVERIFY(!sold);
    // The refusal names W1, its name and the field, as the stock writes above do.
    QCOMPARE(sold.failure().description(),
             QStringLiteral("商品 W1（啤酒）的“%1”数据已损坏，不是有效的数字，本次操作没有保存！"
                            "请先修正这个数据。")
                 .arg(field));
    QCOMPARE(queryValue(storedNow), "text:" + stored.toString());
    const TestSupport::TableSnapshot after(tables);
    QVERIFY2(after == before, qPrintable(before.differences(after)));
}

void tst_StockCost::recount()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 99, 5); // movements give 1
    addWare("W2", 7, 5); // no movements: 0
    addWare("W3", 50, 5); // movements, but not asked for
    for (const auto &[id, num] : {std::pair{"I1", 10}, {"I2", -2}})
        TestSupport::newStockInLine("D", "W1", id).goods(num, 0).make();
    for (const auto &[id, num] : {std::pair{"L1", 1}, {"L2", -3}})
        TestSupport::newStockLossLine("L", "W1", id).goods(num, 0).make();
    TestSupport::newBillLine("E", "W1", "D1").goods(4, 0).make();
    TestSupport::newBillLine("E", "W1", "D2").goods(2, 0).deleted().make();
    // Written under w1 in lower case, yet counted for W1.
    TestSupport::newBillLine("S", "w1", "O1").counterSale().goods(1, 0).make();
    TestSupport::newStockInLine("D", "W3", "I3").goods(2, 0).make();
    // 2.01 x 10000 is 20099.999... as a double: the sum rounds it, never cuts it.
    TestSupport::newStockInLine("D", "W3", "I4").goods(2.01, 0).make();

    // W1's movements: stock-in lines of 10 and -2, an overflow of 1 and a loss of 3, a room sale
    // of 4 and a counter sale of 1. The deleted room line of 2 is skipped. 10 - 2 + 1 - 3 - 4 - 1
    // = 1.
    const QHash<QString, Quantity> sums = StockCost::movementStock();
    // The sums are keyed by lower-case id.
    QCOMPARE(sums.value("w1"), q("1"));
    QCOMPARE(sums.value("w3"), q("4.01"));
    QVERIFY(!sums.contains("w2"));

    // Off or on, a recount sets the stock asked for.
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = false; });
    // The return value counts the goods written, here W1 and W2.
    QCOMPARE(StockCost::recount({"W1", "W2"}), 2);
    QCOMPARE(stock("W1"), QStringLiteral("1"));
    QCOMPARE(stock("W2"), QStringLiteral("0"));
    QCOMPARE(stock("W3"), QStringLiteral("50"));
}

void tst_StockCost::recountWritesOnlyWhatDiffers()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 2, 5); // already right
    addWare("W2", 2.5, 5); // shows 2 on the list, yet holds 2.5
    addWare("W3", QVariant(), 5);
    for (const char *w : {"W1", "W2", "W3"})
        TestSupport::newStockInLine("D", w, QString("I") + w).goods(2, 0).make();
    // W1 already holds 2 and is not written, so only W2 and W3 count.
    QCOMPARE(StockCost::recount({"W1", "W2", "W3"}), 2);
    QCOMPARE(stock("W2"), QStringLiteral("2"));
    QCOMPARE(stock("W3"), QStringLiteral("2"));
}

void tst_StockCost::recountOfNoGoods()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 9, 5);
    // An empty list writes nothing and returns 0.
    QCOMPARE(StockCost::recount({}), 0);
    QCOMPARE(stock("W1"), QStringLiteral("9"));
}

// The recount works the stock out from the movements alone, so a stock
// stored as no number is replaced by that figure, stored as a number. It used
// to stay where SQLite's arithmetic took the text for the figure ('５' as 0,
// '12abc' as 12).
void tst_StockCost::recountMendsADamagedStock_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("stockIn"); // 0: no movement
    QTest::addColumn<QString>("counted");
    // Full-width 5 with no movement counts as 0; the other rows count just their stock-in.
    QTest::newRow("full-width 5, no movement") << "５" << 0 << "0";
    QTest::newRow("12abc, 12 taken in") << "12abc" << 12 << "12";
    QTest::newRow("1,100, 8 taken in") << "1,100" << 8 << "8";
}

void tst_StockCost::recountMendsADamagedStock()
{
    QFETCH(QString, stored);
    QFETCH(int, stockIn);
    QFETCH(QString, counted);
    TestSupport::ProgramDir dir;
    TestSupport::newGoods("W1").name("啤酒").stock(10).cost(5).make();
    ExecuteSQL("UPDATE Ware SET nownum = ? WHERE WareID = 'W1'", {stored});
    if (stockIn != 0)
        TestSupport::newStockInLine("D", "W1", "I1").goods(stockIn, 0).make();
    // Each row is written once and stores a number, whatever the text was; the cost stays as it
    // was.
    QCOMPARE(StockCost::recount({"W1"}), 1);
    QCOMPARE(queryValue("SELECT typeof(nownum) IN ('integer', 'real') FROM Ware WHERE WareID = 'W1'"),
             QStringLiteral("1"));
    QCOMPARE(stock("W1"), counted);
    QCOMPARE(cost("W1"), QStringLiteral("5"));
}

void tst_StockCost::recountFailingAtEachWriteLeavesNothing()
{
    TestSupport::ProgramDir dir;
    for (const char *w : {"W1", "W2", "W3"}) {
        addWare(w, 9, 5);
        TestSupport::newStockInLine("D", w, QString("I") + w).goods(2, 0).make();
    }
    // The sweep makes Ware's writes fail in turn during the recount. problems must stay empty, and
    // three faults are counted, one for each goods item written.
    const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"Ware"}, [] {
        StockCost::recount({"W1", "W2", "W3"});
    });
    QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
    QCOMPARE(sweep.faults, 3);
    // After the sweep the recount has gone through: W3 holds 2, not 9.
    QCOMPARE(stock("W3"), QStringLiteral("2"));
}

// Another station saves a sale of 3 while the recount waits for its write
// lock: the stock it sets counts that sale.
void tst_StockCost::recountCountsASaleMadeWhileItWaited()
{
    TestSupport::ProgramDir dir;
    addWare("W1", 99, 5);
    TestSupport::newStockInLine("D", "W1", "I1").goods(10, 0).make();
    // The test's own connection, whose database file the other station opens too.
    QSqlDatabase db = DbConnection::DbConnection();
    // The busy timeout makes the recount's write wait for the lock rather than fail at once.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 2000")));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // BEGIN IMMEDIATE takes the write lock at once, so the recount has to wait.
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        bool saleSaved = false;
        // Called while the recount waits: the other station saves its sale of 3 and commits, which
        // frees the lock.
        DbConnection::setBusyWaitObserver([&] {
            saleSaved = q.exec(QStringLiteral("INSERT INTO ExpenseDetail (DetailID, ExpenseID, wareID, num, isDel) "
                                              "VALUES ('S1', 'E', 'W1', 3, 0)"))
                && q.exec(QStringLiteral("UPDATE Ware SET nownum = nownum - 3 WHERE WareID = 'W1'"))
                && q.exec(QStringLiteral("COMMIT"));
        });
        StockCost::recount({"W1"});
        // The observer is cleared before the checks, so no later busy wait runs it.
        DbConnection::setBusyWaitObserver({});
        QVERIFY2(saleSaved, qPrintable(q.lastError().text()));
        // The query and the connection are closed and go out of scope before removeDatabase, which
        // needs the connection unused.
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
    // 10 taken in, less the 3 sold, gives 7, so the recount counted the sale it waited for.
    QCOMPARE(stock("W1"), QStringLiteral("7"));
}

QEL_TEST_MAIN(tst_StockCost)

// These texts reach the save's error box: the venue reads Chinese.
void tst_StockCost::failuresSaidInChinese_data()
{
    // Each number picks one case of the switch below.
    QTest::addColumn<int>("operation");
    QTest::newRow("unit cost") << 0;
    QTest::newRow("sale columns") << 1;
    QTest::newRow("stock-in") << 2;
    QTest::newRow("movement sums") << 3;
}

void tst_StockCost::failuresSaidInChinese()
{
    QFETCH(int, operation);
    TestSupport::ProgramDir dir;
    addWare("W1", 1, 1);
    // Catches the box that the failed read shows, so that none waits on screen.
    TestSupport::MessageRecorder boxes; // the failed read's own box
    // The read after this call fails; failReadAt(0) below turns the fault off again.
    DbAccess::failReadAt(1); // the next read
    QString description;
    try {
        QVariantMap row;
        switch (operation) {
        case 0:
            StockCost::unitCost("W1");
            break;
        case 1:
            StockCost::addSaleColumns(row, "W1", q("1"), m("2"));
            break;
        case 2:
            (void)StockCost::StockIn("W1", q("1"), m("2")); // the failed read throws
            break;
        default:
            StockCost::movementStock();
        }
    } catch (const Failure::Raised &e) {
        description = e.failure().description();
    }
    DbAccess::failReadAt(0);
    // A thrown failure must have reached the catch.
    QVERIFY(!description.isEmpty());
    QVERIFY2(!description.contains(QRegularExpression("[A-Za-z]")), qPrintable(description));
}
#include "tst_stockcost.moc"
