/*
 * Tests the goods queries: goods types, goods, lookup by mnemonic, import of sheet rows and
 * discount plans. Each case starts with a TestSupport::ProgramDir, and the counts it checks (one
 * type, one or two goods rows) assume it starts with no rows. Rows are seeded through the
 * TestSupport builders or plain SQL, then the WareQueries functions are called and their records
 * or the stored columns are checked. An update takes the EditedRow::Loaded built from the row as
 * read and answers Saved, Unchanged or Gone.
 */
#include "DbAccess.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Failure.h"
#include "RowBuilders.h"
#include "WareQueries.h"

#include <QTest>

using namespace WareQueries;
using DbAccess::queryValue;

namespace {

// Shorthand for DbAccess::queryValue; the tests compare its text, e.g. "1" for a COUNT(*).
QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

// A valid import row under the key id, every cell as text as a sheet gives it. importRefusals
// overwrites one cell of it, so any refusal comes from that cell alone.
ImportRow importRow(const QString &id)
{
    ImportRow r;
    r.id = id;
    r.name = "啤酒";
    r.unit = "瓶";
    r.mnemonics = "pj";
    r.price = "12.5";
    r.typeID = "T1";
    r.nowNum = "24";
    r.minNum = "6";
    r.procurePrice = "4.5";
    return r;
}

// The refusal of an import row: its number and description, or "" when it went in.
QString imported(const ImportRow &r)
{
    try {
        insertImportedWare(r);
        return QString();
    } catch (const Failure::Raised &e) {
        // Number and description joined by a space, e.g. "5 商品编号为空".
        return QStringLiteral("%1 %2").arg(e.failure().number()).arg(e.failure().description());
    }
}

} // namespace

// A slot with a _data twin runs once per row of that table, with the columns fetched by name.
class tst_WareData : public QObject
{
    Q_OBJECT
private slots:
    void typesWrittenAndRead();
    void goodsReadToTheFen();
    void goodsUpdateKeepsWhatItDoesNotOwn_data();
    void goodsUpdateKeepsWhatItDoesNotOwn();
    void findByMnemonics_data();
    void findByMnemonics();
    void importRefusals_data();
    void importRefusals();
    void importedRow();
    void discountPlanAddedThenReplaced();
};

void tst_WareData::typesWrittenAndRead()
{
    TestSupport::ProgramDir dir;
    WareTypeRecord t;
    // The quote in the key and the percent sign in the name check that both go through as data,
    // not as SQL text or a pattern.
    t.id = "T'1";
    t.name = "酒水 100%";
    t.isDoDiscount = true;
    t.stations = {true, false, true, false, true};
    QVERIFY(insertWareType(t));
    // The key is taken: refused as a failure, nothing thrown.
    const Result<void> again = insertWareType(t);
    QVERIFY(!again);
    QVERIFY(again.failure().isError());

    WareTypeRecord read;
    QVERIFY(readWareType("t'1", &read)); // keys match in any case
    QCOMPARE(read.name, t.name);
    QVERIFY(read.isDoDiscount);
    QVERIFY(!read.isNomember);
    QCOMPARE(read.stations, t.stations);

    // Keeping the stations: only the name and the two flags change.
    const EditedRow::Loaded loaded{read.stored, wareTypeValues(read)};
    WareTypeRecord changed = read;
    changed.name = "饮料";
    changed.isNomember = true;
    changed.stations = {false, true, false, true, false};
    // With true the stations are kept, so the stored ones stay those of t although changed holds
    // others.
    const Result<EditedRow::Outcome> kept = updateWareType(changed, true, loaded);
    QVERIFY2(kept, qPrintable(TestSupport::whyFailed(kept)));
    QCOMPARE(*kept, EditedRow::Outcome::Saved);
    QVERIFY(readWareType("T'1", &read));
    QCOMPARE(read.name, QStringLiteral("饮料"));
    QVERIFY(read.isNomember);
    QCOMPARE(read.stations, t.stations);
    // A new Loaded from the row just read; this time false lets the changed stations be written
    // too.
    const EditedRow::Loaded reread{read.stored, wareTypeValues(read)};
    QVERIFY(updateWareType(changed, false, reread));
    QVERIFY(readWareType("T'1", &read));
    QCOMPARE(read.stations, changed.stations);

    // A key with no row is reported as the outcome Gone, not as a failure, and adds no row: the
    // table still holds one type.
    changed.id = "GONE";
    const Result<EditedRow::Outcome> gone = updateWareType(changed, false, reread);
    QVERIFY2(gone, qPrintable(TestSupport::whyFailed(gone)));
    QCOMPARE(*gone, EditedRow::Outcome::Gone);
    QVERIFY(!readWareType("GONE", &read));
    QCOMPARE(wareTypes().recordCount(), 1);
}

// Figures stored with more decimals (an older program, an import) read to
// the fen, halves away from zero.
void tst_WareData::goodsReadToTheFen()
{
    TestSupport::ProgramDir dir;
    // Price 12.345 and cost 4.455 are stored with three decimals, past the fen.
    TestSupport::newGoods("W1").name("啤酒").price(12.345).cost(4.455).stock(2.5).make();
    // -0.125 checks the negative half: away from zero it reads -0.13, not -0.12.
    DbAccess::ExecuteSQL("UPDATE Ware SET tiCheng = -0.125, minnum = 0.25 WHERE WareID = 'W1'");
    WareRecord w;
    QVERIFY(readWare("W1", &w));
    // 12.345 reads 12.35 and 4.455 reads 4.46; toString(4) shows no digits are kept past the fen.
    QCOMPARE(w.price.toString(4), QStringLiteral("12.3500"));
    QCOMPARE(w.procurePrice.toString(4), QStringLiteral("4.4600"));
    QCOMPARE(w.tiCheng.toString(4), QStringLiteral("-0.1300"));
    // Quantities are not rounded to the fen: 2.5 and 0.25 read back as stored.
    QCOMPARE(w.nowNum.toString(), QStringLiteral("2.5"));
    QCOMPARE(w.minNum.toString(), QStringLiteral("0.25"));
    QVERIFY(!readWare("W2", &w));
}

void tst_WareData::goodsUpdateKeepsWhatItDoesNotOwn_data()
{
    // keepCost true keeps the stored 4.5 although the edit holds 5.25; false writes 5.25.
    QTest::addColumn<bool>("keepCost");
    QTest::addColumn<double>("cost");
    QTest::newRow("the cost kept") << true << 4.5;
    QTest::newRow("the cost written") << false << 5.25;
}

// The editor never writes the stock or the code, and the cost only when asked.
void tst_WareData::goodsUpdateKeepsWhatItDoesNotOwn()
{
    QFETCH(bool, keepCost);
    QFETCH(double, cost);
    TestSupport::ProgramDir dir;
    WareRecord w;
    w.id = "W1";
    w.name = "啤酒";
    w.mnemonics = "pj";
    w.unit = "瓶";
    w.price = Money::fromText("12");
    w.procurePrice = Money::fromText("4.5");
    w.minNum = Quantity::fromText("6");
    w.nowNum = Quantity::fromText("99"); // never written
    w.typeID = "T1";
    insertWare(w);
    // insertWare stores a stock of 0 whatever nowNum holds.
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 0.0);
    // Stock and code are changed outside the editor; the update must leave 7 and C7 as they are.
    DbAccess::ExecuteSQL("UPDATE Ware SET nownum = 7, WareCode = 'C7' WHERE WareID = 'W1'");
    QVERIFY(readWare("W1", &w));
    // The values the update compares with, taken from the row as read, with stock 7 and code C7.
    const EditedRow::Loaded loaded = wareLoadedFrom(w);

    w.name = "O'Doul's 啤酒";
    w.price = Money::fromText("13.5");
    w.procurePrice = Money::fromText("5.25");
    const Result<EditedRow::Outcome> updated = updateWare(w, keepCost, loaded);
    QVERIFY2(updated, qPrintable(TestSupport::whyFailed(updated)));
    QCOMPARE(*updated, EditedRow::Outcome::Saved);
    QCOMPARE(value("SELECT WareName FROM Ware WHERE WareID = 'W1'"), QStringLiteral("O'Doul's 啤酒"));
    QCOMPARE(value("SELECT Price FROM Ware WHERE WareID = 'W1'").toDouble(), 13.5);
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = 'W1'").toDouble(), cost);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = 'W1'").toDouble(), 7.0);
    QCOMPARE(value("SELECT WareCode FROM Ware WHERE WareID = 'W1'"), QStringLiteral("C7"));
    // Saved again as read: nothing of it is a change.
    QVERIFY(readWare("W1", &w));
    // Updated with the Loaded of the row as just read, every field compares equal: Unchanged,
    // nothing written.
    const Result<EditedRow::Outcome> again = updateWare(w, keepCost, wareLoadedFrom(w));
    QVERIFY2(again, qPrintable(TestSupport::whyFailed(again)));
    QCOMPARE(*again, EditedRow::Outcome::Unchanged);
    w.id = "GONE";
    // A missing key answers Gone, not a failure.
    const Result<EditedRow::Outcome> gone = updateWare(w, keepCost, loaded);
    QVERIFY2(gone, qPrintable(TestSupport::whyFailed(gone)));
    QCOMPARE(*gone, EditedRow::Outcome::Gone);
}

// The first goods, in the order they were added, whose mnemonic is the
// text in any case; a goods item without a type still found.
void tst_WareData::findByMnemonics_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // the key, "" none
    QTest::newRow("exact") << "pj"
                           << "W1";
    QTest::newRow("in capitals") << "PJ"
                                 << "W1";
    QTest::newRow("a part is not enough") << "p"
                                          << "";
    // The % is matched as plain text, so "p%" finds nothing although "pj" starts with p.
    QTest::newRow("a pattern is plain text") << "p%"
                                             << "";
    // "o'd" matches the stored "O'D" in any case; the quote passes as data.
    QTest::newRow("a quote") << "o'd"
                             << "W3";
    QTest::newRow("without a type") << "gz"
                                    << "W4";
}

void tst_WareData::findByMnemonics()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    TestSupport::ProgramDir dir;
    TestSupport::newGoodsType("T1").name("酒水").make();
    // W0 also has PJ but is added after W1, so the earlier row wins although W0's key sorts first.
    TestSupport::newGoods("W1").name("啤酒").type("T1").price(12.355).set("Mnemonics", "pj").make();
    TestSupport::newGoods("W0").name("啤酒二").type("T1").set("Mnemonics", "PJ").make(); // added later
    TestSupport::newGoods("W3").name("O'Doul's").type("T1").set("Mnemonics", "O'D").make();
    // Type GONE has no row; the lookup still finds W4.
    TestSupport::newGoods("W4").name("瓜子").type("GONE").set("Mnemonics", "gz").make();
    WareLookup w;
    // True exactly when a key is expected.
    QCOMPARE(FindWareByMnemonics(typed, &w), !found.isEmpty());
    if (found.isEmpty())
        return;
    QCOMPARE(w.id, found);
    if (found == "W1") {
        QCOMPARE(w.name, QStringLiteral("啤酒"));
        // The stored 12.355 reads as 12.36, rounded to the fen on read.
        QCOMPARE(w.price.toString(2), QStringLiteral("12.36"));
    }
}

void tst_WareData::importRefusals_data()
{
    // told is the text imported() returns: the refusal, or "" for a row that goes in.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("told");
    QTest::newRow("no key") << "id"
                            << "  "
                            << "5 商品编号为空";
    // w1 clashes with the seeded W1 because keys compare in any case; the message quotes the cell
    // as typed.
    QTest::newRow("a key that exists, in another case") << "id"
                                                        << "w1"
                                                        << "5 商品编号 w1 已存在";
    // A comma passes only in full thousands groups: 1,5 and 1,00 are refused, 1,234.5 goes in.
    QTest::newRow("a price misgrouped") << "price"
                                        << "1,5"
                                        << "5 单价 1,5：数字有误";
    QTest::newRow("a stock misgrouped") << "nowNum"
                                        << "1,00"
                                        << "5 当前库存 1,00：数字有误";
    // 100000000 is past the maximum 99999999.99; the message shows the figure to two decimals.
    QTest::newRow("a price past the range") << "price"
                                            << "100000000"
                                            << "5 单价 100000000.00：金额超出范围，最大为99999999.99！";
    // To the fen first: 99,999,999.994 is 99,999,999.99, within.
    QTest::newRow("a price just within once to the fen") << "price"
                                                         << "99999999.994"
                                                         << "";
    // -99999999.995 rounds away from zero to -100000000.00 before the range check, so it is
    // refused while 99999999.994 is not.
    QTest::newRow("a cost past the range below 0") << "procurePrice"
                                                   << "-99999999.995"
                                                   << "5 成本价 -100000000.00：金额超出范围，最大为99999999.99！";
    QTest::newRow("grouped right") << "price"
                                   << "1,234.5"
                                   << "";
}

void tst_WareData::importRefusals()
{
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, told);
    TestSupport::ProgramDir dir;
    TestSupport::newGoods("W1").make();
    ImportRow r = importRow("W2");
    // Pointers to the four cells in the order of names, so the index of the data row's column
    // picks the cell to overwrite.
    QString *cells[] = {&r.id, &r.price, &r.nowNum, &r.procurePrice};
    const QStringList names{"id", "price", "nowNum", "procurePrice"};
    *cells[names.indexOf(column)] = cell;
    QCOMPARE(imported(r), told);
    // A refused row adds nothing, leaving only the seeded W1; an accepted one makes two rows.
    QCOMPARE(value("SELECT COUNT(*) FROM Ware"), told.isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
}

void tst_WareData::importedRow()
{
    TestSupport::ProgramDir dir;
    ImportRow r = importRow("W'1");
    r.price = "12.345";
    r.name = QString(); // an empty cell
    QCOMPARE(imported(r), QString());
    // The price is rounded to the fen on import, 12.345 to 12.35; the other figures go in as
    // given.
    QCOMPARE(value("SELECT Price FROM Ware WHERE WareID = ?", {"W'1"}).toDouble(), 12.35);
    QCOMPARE(value("SELECT ProcurePrice FROM Ware WHERE WareID = ?", {"W'1"}).toDouble(), 4.5);
    QCOMPARE(value("SELECT nownum FROM Ware WHERE WareID = ?", {"W'1"}).toDouble(), 24.0);
    QCOMPARE(value("SELECT minnum FROM Ware WHERE WareID = ?", {"W'1"}).toDouble(), 6.0);
    // The empty name cell is stored as text, not as NULL.
    QCOMPARE(value("SELECT typeof(WareName) FROM Ware WHERE WareID = ?", {"W'1"}), QStringLiteral("text"));
    QCOMPARE(value("SELECT WareName FROM Ware WHERE WareID = ?", {"W'1"}), QString());
}

// A type's one plan row: added, then replaced in place.
void tst_WareData::discountPlanAddedThenReplaced()
{
    TestSupport::ProgramDir dir;
    WareLevelRecord l;
    // No plan exists yet for T1.
    QVERIFY(!readWareLevel("T1", &l));
    l.id = "T1";
    l.name = "午场 8折";
    // Four periods, each with a start, an end and a discount; the last two are 0 to 0 at 1.
    l.starts = {10, 14, 0, 0};
    l.ends = {14, 18, 0, 0};
    l.discounts = {0.8, 0.9, 1, 1};
    l.description = "O'Neil's 50%";
    // With an empty Loaded the save adds the row.
    const Result<EditedRow::Outcome> added = saveWareLevel(l, {});
    QVERIFY2(added, qPrintable(TestSupport::whyFailed(added)));
    QCOMPARE(*added, EditedRow::Outcome::Saved);
    WareLevelRecord first;
    QVERIFY(readWareLevel("T1", &first));
    const EditedRow::Loaded loaded{first.stored, wareLevelValues(first)};
    l.name = "夜场";
    l.discounts = {0.7, 0.9, 1, 1};
    // With the Loaded of the row as read, the same key is saved over in place; the count of one
    // shows no second row.
    const Result<EditedRow::Outcome> replaced = saveWareLevel(l, loaded);
    QVERIFY2(replaced, qPrintable(TestSupport::whyFailed(replaced)));
    QCOMPARE(*replaced, EditedRow::Outcome::Saved);
    QCOMPARE(value("SELECT COUNT(*) FROM WareLevel"), QStringLiteral("1"));
    WareLevelRecord read;
    // The key is found in lower case too.
    QVERIFY(readWareLevel("t1", &read));
    QCOMPARE(read.name, QStringLiteral("夜场"));
    QCOMPARE(read.starts, l.starts);
    QCOMPARE(read.ends, l.ends);
    QCOMPARE(read.discounts[0], 0.7);
    QCOMPARE(read.discounts[1], 0.9);
    QCOMPARE(read.description, QStringLiteral("O'Neil's 50%"));
}

// Builds main for the test class; the moc include supplies the Q_OBJECT code for a class declared
// in this .cpp.
QEL_ENGINE_TEST_MAIN(tst_WareData)
#include "tst_waredata.moc"
