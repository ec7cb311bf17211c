/*
 * Exercises the stock document queries against a fresh database for each test: line figure
 * rounding, saving stock-in and loss documents with and without stock keeping, refusals that must
 * leave the tables untouched, and the period, document and goods-type browsers. Each data-driven
 * slot pairs a _data table with a test that fetches its columns by name. init resets the setup
 * values and turns the warehouse switch on before every slot. Each database slot then opens a
 * TestSupport::ProgramDir and seeds the same goods through goods() before saving its documents.
 * Keys and texts holding quotes and percent signs check that such a text matches only itself.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Money.h"
#include "Quantity.h"
#include "RowBuilders.h"
#include "StockDocQueries.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <QTest>

using namespace StockDocQueries;
using DbAccess::queryValue;

namespace {

// Figures in the data tables are written as decimal text and parsed here, so no double rounding
// enters the expected values.
Money m(const QString &text)
{
    return Money::fromText(text);
}

Quantity q(const QString &text)
{
    return Quantity::fromText(text);
}

// 啤酒 (W1): 10 in stock at a cost of 4; 果盘 (W2): none in stock, cost 10.
void goods()
{
    // The type key and W3's name hold a quote; later slots read them back and filter by them.
    TestSupport::newGoodsType("T'1").name("酒水").make();
    TestSupport::newGoods("W1").name("啤酒").type("T'1").price(12).cost(4).stock(10).make();
    TestSupport::newGoods("W2").name("果盘").type("T'1").price(30).cost(10).stock(0).make();
    TestSupport::newGoods("W3").name("爱尔兰 O'Neil 啤酒").type("T'1").price(20).cost(8).stock(3).make();
}

// desc holds a quote and a percent sign, and stockInSavedWhole checks that it is stored unchanged.
// An empty supplier is the case stockInRefusals expects to be refused.
Header header(const QDate &date, const QString &supplier = "S1")
{
    Header h;
    h.date = date;
    h.code = "JH-001";
    h.handler = "张三";
    h.desc = "O'Reilly 的 10% 折扣";
    h.createName = "管理员";
    h.supplierID = supplier;
    return h;
}

// The price comes from the amount over the quantity through stockInPrice. A line of 5 for 30 gets
// price 6, which stockInSavedWhole reads back for L1.
Line line(const QString &id, const QString &ware, const QString &num, const QString &money,
          const QString &supplier = "S1")
{
    Line l;
    l.id = id;
    l.wareID = ware;
    l.num = q(num);
    l.money = m(money);
    l.price = stockInPrice(l.num, l.money);
    l.supplierID = supplier;
    return l;
}

QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// Rewinds with moveFirst before reading, so a set that was already walked still yields every row,
// one named field each, in the set's order.
QStringList column(RecordSet rs, const QString &name)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(name);
    return out;
}

PeriodCondition period(const QDate &from, const QDate &to)
{
    // The %1 is left for the table name that periodOf fills in. The range is half-open, so a
    // period from the 14th to the 16th takes documents dated the 14th and 15th but not the 16th.
    return {QStringLiteral("%1.InTime >= ? AND %1.InTime < ?"), {docDateText(from), docDateText(to)}};
}

PeriodCondition periodOf(const QString &table, const QDate &from, const QDate &to)
{
    PeriodCondition p = period(from, to);
    p.sql = p.sql.arg(table);
    return p;
}

// Every document is dated on this day or one day either side of it.
const QDate Day(2026, 12, 15);

} // namespace

// QTest runs each private slot as one test, and runs a slot with a _data twin once for each row of
// that table.
class tst_StockDocData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lineFigures_data();
    void lineFigures();
    void stockInSavedWhole();
    void stockInRefusals();
    void lossSaved_data();
    void lossSaved();
    void browsersOfAPeriod_data();
    void browsersOfAPeriod();
    void linesOfADocument();
    void goodsOfAType();
};

// The stock writer keeps stock only while stock keeping is on; the saves'
// own switch decides per document.
void tst_StockDocData::init()
{
    // Clears whatever setup an earlier slot left before switching the warehouse on, so every slot
    // starts from the same settings.
    SystemInfo::setSetupValue({});
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
}

// A line's figures to the fen, halves away from zero, worked by hand.
void tst_StockDocData::lineFigures_data()
{
    QTest::addColumn<QString>("kind"); // "price": amount over quantity; "loss": quantity x price
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("figure"); // the amount, or the price
    QTest::addColumn<QString>("result");
    // 10 / 3 = 3.333..., which rounds to 3.33.
    QTest::newRow("a third") << "price"
                             << "3"
                             << "10"
                             << "3.33";
    QTest::newRow("two thirds up") << "price"
                                   << "3"
                                   << "20"
                                   << "6.67";
    // 0.1 / 4 = 0.025; the half fen rounds up to 0.03.
    QTest::newRow("a half fen up") << "price"
                                   << "4"
                                   << "0.1"
                                   << "0.03";
    QTest::newRow("a half fen of a return, away from zero") << "price"
                                                            << "-4"
                                                            << "0.1"
                                                            << "-0.03";
    // -5 / -2 = 2.5; two negatives give a positive price.
    QTest::newRow("a return paid back") << "price"
                                        << "-2"
                                        << "-5"
                                        << "2.50";
    // 1 / 0.3 = 3.333..., so a fractional quantity still divides.
    QTest::newRow("a part of a unit") << "price"
                                      << "0.3"
                                      << "1"
                                      << "3.33";
    // A zero quantity yields 0.00 instead of a division failure.
    QTest::newRow("nothing for no quantity") << "price"
                                             << "0"
                                             << "10"
                                             << "0.00";
    // 0.5 x 12.35 = 6.175, which rounds to 6.18.
    QTest::newRow("loss, a half fen up") << "loss"
                                         << "0.5"
                                         << "12.35"
                                         << "6.18";
    QTest::newRow("loss below 0, away from zero") << "loss"
                                                  << "-0.5"
                                                  << "12.35"
                                                  << "-6.18";
    // 3 x 0.3333 = 0.9999, which rounds to 1.00.
    QTest::newRow("loss of a cost to four places") << "loss"
                                                   << "3"
                                                   << "0.3333"
                                                   << "1.00";
    // 0.0001 x 49.99 = 0.004999. Rounding first to three places would give 0.005 and then 0.01;
    // rounding only the product gives 0.00.
    QTest::newRow("loss rounded once") << "loss"
                                       << "0.0001"
                                       << "49.99"
                                       << "0.00";
}

void tst_StockDocData::lineFigures()
{
    QFETCH(QString, kind);
    QFETCH(QString, num);
    QFETCH(QString, figure);
    QFETCH(QString, result);
    const Money got = kind == "price" ? stockInPrice(q(num), m(figure)) : lossAmount(q(num), m(figure));
    // Compared at four places, so a result such as 3.3333 against 3.33 fails.
    QCOMPARE(got.toString(4), m(result).toString(4));
}

// Header, lines, stock and the weighted cost in one; the header's texts and
// the period date as stored.
void tst_StockDocData::stockInSavedWhole()
{
    TestSupport::ProgramDir dir;
    goods();
    Header h = header(Day);
    // Matches the two lines, 30 + 10.
    h.sumMoney = m("40");
    Line long_ = line("L2", "W2", "1", "10");
    // Sixty characters; the read-back below expects the stored description cut to fifty.
    long_.desc = QString(60, QChar(u'长'));
    // 10 at 4 and 5 more for 30: (40 + 30) / 15 = 4.666..., 4.67.
    const Result<QString> saved = saveWareIn(h, {line("L1", "W1", "5", "30"), long_}, true);
    // The failure's text is built only when the save failed.
    QVERIFY2(saved, saved ? "" : qPrintable(saved.failure().text()));
    // The date is stored with a midnight time, which the half-open period conditions compare
    // against.
    QCOMPARE(value("SELECT InTime FROM WareIn WHERE WareInID = ?", {*saved}), QStringLiteral("2026-12-15 00:00:00"));
    QCOMPARE(value("SELECT theDesc FROM WareIn WHERE WareInID = ?", {*saved}), h.desc);
    QCOMPARE(value("SELECT SupplierID FROM WareIn WHERE WareInID = ?", {*saved}), QStringLiteral("S1"));
    QCOMPARE(value("SELECT sumMoney FROM WareIn WHERE WareInID = ?", {*saved}).toDouble(), 40.0);
    QCOMPARE(value("SELECT COUNT(*) FROM WareInList WHERE WareInID = ?", {*saved}), QStringLiteral("2"));
    // 30 / 5 = 6, worked by stockInPrice in line().
    QCOMPARE(value("SELECT Price FROM WareInList WHERE WareInListID = 'L1'").toDouble(), 6.0);
    QCOMPARE(value("SELECT wareDesc FROM WareInList WHERE WareInListID = 'L2'"), QString(50, QChar(u'长')));
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 15.0);
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = 'W1'").toDouble(), 4.67);
    // No stock before: the old stock is worth nothing, 10 / 1.
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W2'").toDouble(), 1.0);
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = 'W2'").toDouble(), 10.0);

    // Stock keeping off: the document only.
    const Result<QString> plain = saveWareIn(header(Day), {line("L3", "W1", "5", "100")}, false);
    QVERIFY(plain);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 15.0);
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = 'W1'").toDouble(), 4.67);
    // The second document still counts, so its header was written although stock and cost stayed
    // as they were.
    QCOMPARE(value("SELECT COUNT(*) FROM WareIn"), QStringLiteral("2"));
}

// Nothing of a refused stock-in stays: no supplier, or goods that are gone
// while the stock is kept.
void tst_StockDocData::stockInRefusals()
{
    TestSupport::ProgramDir dir;
    goods();
    // Ware is in the snapshot too, so a stock change left behind by a valid line would show.
    const QStringList tables{"WareIn", "WareInList", "Ware"};
    const TestSupport::TableSnapshot before(tables);

    // The refusal carries this exact text for the user.
    const Result<QString> noSupplier = saveWareIn(header(Day, ""), {line("L1", "W1", "5", "30")}, true);
    QVERIFY(!noSupplier);
    QCOMPARE(noSupplier.failure().description(), QStringLiteral("没有选择供应商，进货单不能保存。"));

    // L1 is valid and comes first, so the snapshot check proves its writes were undone when L2's
    // missing goods failed the save.
    const Result<QString> gone = saveWareIn(header(Day), {line("L1", "W1", "5", "30"), line("L2", "GONE", "1", "1")},
                                            true);
    QVERIFY(!gone);
    QVERIFY(gone.failure().isError());
    // The failure must not leave a transaction open.
    QVERIFY(!DbConnection::inTransaction());
    QVERIFY2(before == TestSupport::TableSnapshot(tables),
             qPrintable(before.differences(TestSupport::TableSnapshot(tables))));
}

void tst_StockDocData::lossSaved_data()
{
    QTest::addColumn<bool>("keepStock");
    QTest::addColumn<QString>("num");
    QTest::addColumn<double>("money"); // at the sale price 12
    QTest::addColumn<double>("stockAfter");
    // -2.5 x 12 = -30, and the stock goes from 10 to 7.5.
    QTest::newRow("a loss") << true << "-2.5" << -30.0 << 7.5;
    // 3 x 12 = 36, and the stock goes from 10 to 13.
    QTest::newRow("an overflow") << true << "3" << 36.0 << 13.0;
    // The amount is still worked, but the stock stays at 10.
    QTest::newRow("stock keeping off") << false << "-2.5" << -30.0 << 10.0;
}

void tst_StockDocData::lossSaved()
{
    QFETCH(bool, keepStock);
    QFETCH(QString, num);
    QFETCH(double, money);
    QFETCH(double, stockAfter);
    TestSupport::ProgramDir dir;
    goods();
    Header h = header(Day);
    h.supplierID.clear(); // a loss has none
    // The money given here is replaced below: the price is set to the sale price and the amount is
    // worked from quantity times price.
    Line l = line("L1", "W1", num, "0");
    l.price = m("12");
    l.money = lossAmount(l.num, l.price);
    const Result<QString> saved = saveWareLoss(h, {l}, keepStock);
    QVERIFY(saved);
    // A loss stores its date in the same form as a stock-in.
    QCOMPARE(value("SELECT InTime FROM WareLoss WHERE WareLossID = ?", {*saved}),
             QStringLiteral("2026-12-15 00:00:00"));
    QCOMPARE(value("SELECT theMoney FROM WareLossList WHERE WareLossListID = 'L1'").toDouble(), money);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), stockAfter);
    // The cost stays whatever the stock does.
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = 'W1'").toDouble(), 4.0);
}

// The browsers over a period of document dates, narrowed by a supplier whose
// key holds a quote: documents by date, their lines, and the sums per goods.
void tst_StockDocData::browsersOfAPeriod_data()
{
    // For every supplier, 啤酒 from a1, b1 and b2 comes to 1 + 2 + 0.3 = 3.3 for 10 + 10 + 0.1 =
    // 20.10, and 果盘 from a2 and c1 comes to 1.5 for 0.30, a total of 20.40.
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("documents"); // theCode by date
    QTest::addColumn<QStringList>("lines"); // line keys by date
    QTest::addColumn<QString>("sums"); // name num money per goods
    QTest::addColumn<QString>("total");
    // 14th: D14, D14b (S1). 15th: D15a (S1, with a line of S'2), D15b (S'2), D15c
    // (S1, no lines). 16th: D16 (S1), left out.
    QTest::newRow("every supplier") << "" << QStringList{"D14", "D14b", "D15a", "D15b", "D15c"}
                                    << QStringList{"a1", "a2", "b1", "b2", "c1"} << "果盘 1.5 0.30 | 啤酒 3.3 20.10"
                                    << "20.40";
    // The header's supplier picks the documents, each line's its lines.
    QTest::newRow("a supplier with a quote")
        << "S'2" << QStringList{"D15b"} << QStringList{"b2", "c1"} << "果盘 1 0.20 | 啤酒 0.3 0.10"
        << "0.30";
    // The percent sign is taken literally. No supplier key is S%, so nothing is found and the
    // total is 0.00.
    QTest::newRow("no such supplier") << "S%" << QStringList{} << QStringList{} << ""
                                      << "0.00";
}

void tst_StockDocData::browsersOfAPeriod()
{
    QFETCH(QString, supplier);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, lines);
    QFETCH(QString, sums);
    QFETCH(QString, total);
    TestSupport::ProgramDir dir;
    goods();
    // Saves without stock keeping, so stock never changes between documents. A QVERIFY inside the
    // lambda returns only from the lambda, so a failed save is reported while the slot goes on.
    const auto doc = [](const QDate &date, const QString &code, const QString &sup, const QVector<Line> &ls) {
        Header h = header(date, sup);
        h.code = code;
        QVERIFY(saveWareIn(h, ls, false));
    };
    doc(Day.addDays(-1), "D14", "S1", {line("a1", "W1", "1", "10")});
    doc(Day, "D15a", "S1", {line("b1", "W1", "2", "10"), line("b2", "W1", "0.3", "0.1", "S'2")});
    doc(Day, "D15b", "S'2", {line("c1", "W2", "1", "0.2", "S'2")});
    // D16 falls on the end day, which the half-open period leaves out.
    doc(Day.addDays(1), "D16", "S1", {line("d1", "W1", "9", "90")});
    doc(Day, "D15c", "S1", {}); // a document without lines
    // Saved after the later days, so the by-date check below cannot pass on save order alone.
    doc(Day.addDays(-1), "D14b", "S1", {line("a2", "W2", "0.5", "0.1")});

    // From the 14th up to, but not including, the 16th.
    const PeriodCondition from14 = periodOf("WareIn", Day.addDays(-1), Day.addDays(1));
    // By date; documents of one day in any order.
    QStringList codes = column(StockDocQueries::documents(DocKind::StockIn, from14, supplier), "theCode");
    // Compares only the day part of each code, such as D14 or D15, because documents of one day
    // may come in any order.
    for (int i = 1; i < codes.size(); ++i)
        QVERIFY(codes[i - 1].left(3) <= codes[i].left(3));
    codes.sort();
    QCOMPARE(codes, documents);

    RecordSet found = periodLines(DocKind::StockIn, from14, supplier);
    QCOMPARE(periodLinesTotal(found).value().toString(2), total);
    // The lines are left at the first, for the list to fill from.
    QCOMPARE(found.eof(), lines.isEmpty());
    QStringList keys = column(found, "WareInListID");
    keys.sort();
    QCOMPARE(keys, lines);

    RecordSet sum = periodSums(DocKind::StockIn, from14, supplier);
    QStringList rows;
    for (sum.moveFirst(); !sum.eof(); sum.moveNext())
        rows << sum.text("WareName") + " "
                + Quantity::fromRaw(StoredFigure::read(sum.value("Num")).value.raw()).toString() + " "
                + sum.figure("TheMoney").value.toString(2);
    QCOMPARE(rows.join(" | "), sums);
}

// A document's lines by goods name in pinyin order, with the goods' name and unit.
void tst_StockDocData::linesOfADocument()
{
    TestSupport::ProgramDir dir;
    goods();
    Header h = header(Day);
    h.supplierID.clear();
    // The lines are saved in W1, W3, W2 order, so the order checked below comes from the sort, not
    // from the save.
    const Result<QString> loss = saveWareLoss(
        h, {line("L1", "W1", "-1", "0"), line("L2", "W3", "-1", "0"), line("L3", "W2", "-1", "0")}, false);
    QVERIFY(loss);
    // ai'erlan, guopan, pijiu.
    QCOMPARE(column(documentLines(DocKind::OverflowLoss, *loss), "WareName"),
             (QStringList{"爱尔兰 O'Neil 啤酒", "果盘", "啤酒"}));
    // An unknown key holding a quote gives an empty list, not a failure.
    QCOMPARE(column(documentLines(DocKind::OverflowLoss, "O'GONE"), "WareName"), QStringList{});
    // A loss key asked for as a stock-in finds nothing, so the kind and not the key alone decides
    // what is found.
    QCOMPARE(column(documentLines(DocKind::StockIn, *loss), "WareName"), QStringList{});
}

void tst_StockDocData::goodsOfAType()
{
    TestSupport::ProgramDir dir;
    goods();
    // W9 has another type, so it must be left out of the T'1 list.
    TestSupport::newGoods("W9").name("可乐").type("T2").make();
    // Sorted by pinyin, as in linesOfADocument.
    QCOMPARE(column(waresOfType("T'1"), "WareName"), (QStringList{"爱尔兰 O'Neil 啤酒", "果盘", "啤酒"}));
    // Each row carries its type's name; only the first row is checked.
    QCOMPARE(column(waresOfType("T'1"), "wareTypeName").first(), QStringLiteral("酒水"));
    // The percent sign is taken literally, so the pattern matches neither type.
    QCOMPARE(column(waresOfType("T%"), "WareName"), QStringList{});
}

// Provides main for this test class; the moc include follows because the Q_OBJECT class is
// declared in this source file.
QEL_ENGINE_TEST_MAIN(tst_StockDocData)
#include "tst_stockdocdata.moc"
