/*
 * Checks Quantity, a fixed-point count held as a 64-bit raw value in ten-thousandths of a unit, so
 * "3" reads as 30000 and "0.5" as 5000. Each _data slot fills a QTest table, and the slot of the
 * same name without the suffix fetches its columns by name and runs once per row. Two readers are
 * covered: fromText, which tolerates leading blanks and trailing text and gives zero for junk, and
 * readLine, which returns a Money::Read status and rejects text outside a quantity box's limits.
 * Products with Money must round half to even at the fourth decimal and throw Failure::Raised when
 * they do not fit.
 */
#include "Failure.h"
#include "Money.h"
#include "Quantity.h"
#include "Utils.h"

#include <QTest>

class tst_Quantity : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void typedLineQuantities_data();
    void typedLineQuantities();
    void productsThatDoNotFitRaise();
    void fromBoxValue_data();
    void fromBoxValue();
    void timesMoney_data();
    void timesMoney();
    void text_data();
    void text();
    void sumsAreExact();
};

void tst_Quantity::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("whole") << "3" << qint64(30000);
    QTest::newRow("half") << "0.5" << qint64(5000);
    QTest::newRow("negative fraction") << "-0.25" << qint64(-2500);
    QTest::newRow("four decimals") << "1.2345" << qint64(12345);
    // 0.00005 is half a raw step (0.5), and it rounds to the even neighbour, 0.
    QTest::newRow("fifth decimal half to even") << "0.00005" << qint64(0);
    // fromText skips the leading blanks and stops at the unit character, unlike readLine's "unit
    // after" row, which fails.
    QTest::newRow("blanks and junk") << "  2件" << qint64(20000);
    QTest::newRow("junk") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void tst_Quantity::reading()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(Quantity::fromText(text).raw(), raw);
}

// A quantity box takes at most 99,999 units a line, either way.
void tst_Quantity::typedLineQuantities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<qint64>("raw"); // when Ok
    // The status column holds the enum as an int, so rows can be built and compared with plain
    // ints.
    const int ok = int(Money::Read::Ok);
    const int bad = int(Money::Read::NotNumber);
    const int range = int(Money::Read::OutOfRange);
    QTest::newRow("whole") << "3" << ok << qint64(30000);
    QTest::newRow("return") << "-2" << ok << qint64(-20000);
    QTest::newRow("-0") << "-0" << ok << qint64(0);
    QTest::newRow("most a line takes") << "99999" << ok << qint64(999990000);
    QTest::newRow("most returned") << "-99999" << ok << qint64(-999990000);
    // Any fraction past 99999 counts as out of range, not rounded back in.
    QTest::newRow("a hair over") << "99999.0001" << range << qint64(0);
    QTest::newRow("14 nines") << "99999999999999" << range << qint64(0);
    QTest::newRow("13-digit barcode") << "6901234567892" << range << qint64(0);
    QTest::newRow("1e14") << "1e14" << range << qint64(0);
    QTest::newRow("12345e13") << "12345e13" << range << qint64(0);
    QTest::newRow("1e400") << "1e400" << range << qint64(0);
    QTest::newRow("20 digits") << "99999999999999999999" << range << qint64(0);
    QTest::newRow("inf") << "inf" << bad << qint64(0);
    QTest::newRow("nan") << "nan" << bad << qint64(0);
    QTest::newRow("1,000") << "1,000" << ok << qint64(10000000);
    // Commas are taken only as thousands grouping, so "1,000" reads as 1000, while "1,5" fits
    // neither grouping nor a decimal point.
    QTest::newRow("1,5 is neither 1 nor 1.5") << "1,5" << bad << qint64(0);
    QTest::newRow("grouped past a line") << "100,000" << range << qint64(0);
    QTest::newRow("full-width digits") << QStringLiteral("１２") << ok << qint64(120000);
    QTest::newRow("full-width barcode") << QStringLiteral("６９０１２３４５６７８９２") << range << qint64(0);
    QTest::newRow("unit after") << "2件" << bad << qint64(0);
}

void tst_Quantity::typedLineQuantities()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(qint64, raw);
    // The raw value -1 cannot come from any row, so it shows whether readLine left q untouched.
    Quantity q = Quantity::fromRaw(-1);
    QCOMPARE(int(Quantity::readLine(text, q)), line);
    // On any status but Ok, q must still hold the -1 it started with.
    QCOMPARE(q.raw(), line == int(Money::Read::Ok) ? raw : qint64(-1));
}

void tst_Quantity::productsThatDoNotFitRaise()
{
    const Quantity huge = Quantity::fromText("99999999999999");
    // 99999999999999 units is 999999999999990000 raw, still within qint64, so fromText accepts it;
    // only the product overflows.
    QCOMPARE(huge.raw(), qint64(999999999999990000));
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, huge.times(Money::fromYuan(15)));
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, Money::fromYuan(200) * Quantity::fromText("6901234567892"));
    // The largest line at the largest typed price still fits, with room to add.
    const Money line = Quantity::fromWhole(Quantity::MaxLineUnits) * Money::fromRaw(Money::MaxEntryRaw);
    // 99999 × 999999999900 is about 1.0e17, well under the qint64 limit of about 9.2e18.
    QCOMPARE(line.raw(), qint64(99999) * qint64(999999999900));
}

void tst_Quantity::fromBoxValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("null") << QVariant() << qint64(0);
    QTest::newRow("integer") << QVariant(qlonglong(7)) << qint64(70000);
    // 0.1 + 0.2 is slightly above 0.3 as a double, and it must still land on exactly 3000.
    QTest::newRow("double noise") << QVariant(0.1 + 0.2) << qint64(3000);
    QTest::newRow("text") << QVariant(QStringLiteral("1.5")) << qint64(15000);
    // A Quantity already in the variant keeps its raw value unchanged.
    QTest::newRow("quantity") << QVariant::fromValue(Quantity::fromRaw(-12)) << qint64(-12);
}

void tst_Quantity::fromBoxValue()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, raw);
    QCOMPARE(Quantity::fromBoxValue(value).raw(), raw);
}

void tst_Quantity::timesMoney_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("whole units") << "3"
                                 << "12.5" << qint64(375000);
    QTest::newRow("half unit") << "0.5"
                               << "15" << qint64(75000);
    QTest::newRow("return") << "-2"
                            << "8.8" << qint64(-176000);
    // 0.3333 x 0.01 = 0.003333: beyond four decimals, rounded
    QTest::newRow("rounded to a ten-thousandth") << "0.3333"
                                                 << "0.01" << qint64(33);
    // 0.0005 x 0.1 = 0.00005: a half, to even (0)
    QTest::newRow("half to even") << "0.0005"
                                  << "0.1" << qint64(0);
    // 0.0015 × 0.1 = 0.00015, which is 1.5 raw steps, so it rounds to even, 2.
    QTest::newRow("half to even up") << "0.0015"
                                     << "0.1" << qint64(2);
    QTest::newRow("large") << "100000"
                           << "99999.99" << qint64(99999990000000);
}

void tst_Quantity::timesMoney()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(qint64, raw);
    const Quantity q = Quantity::fromText(quantity);
    const Money m = Money::fromText(price);
    // The product must be the same whichever operand comes first.
    QCOMPARE(q.times(m).raw(), raw);
    QCOMPARE((m * q).raw(), raw);
    // The same product as Money::times with the quantity as a factor.
    QCOMPARE(m.times(q.toDouble()).raw(), raw);
}

void tst_Quantity::text_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("whole") << qint64(20000) << "2";
    QTest::newRow("half") << qint64(15000) << "1.5";
    QTest::newRow("small negative") << qint64(-2500) << "-0.25";
    QTest::newRow("four decimals") << qint64(12345) << "1.2345";
    // One raw step prints with all four decimals, while the "whole" and "half" rows drop trailing
    // zeros.
    QTest::newRow("tiny") << qint64(1) << "0.0001";
}

void tst_Quantity::text()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Quantity::fromRaw(raw).toString(), text);
    // Reading the printed text back must give the same raw value.
    QCOMPARE(Quantity::fromText(text).raw(), raw);
}

void tst_Quantity::sumsAreExact()
{
    // Ten sales of 0.1 leave exactly one unit less, where doubles drift.
    Quantity stock = Quantity::fromWhole(1);
    double drifting = 1;
    for (int i = 0; i < 10; ++i) {
        stock -= Quantity::fromText("0.1");
        drifting -= 0.1;
    }
    // This confirms that the double really drifts, so the exact result below is not trivially
    // true.
    QVERIFY(drifting != 0);
    QVERIFY(stock.isZero());
    QVERIFY(Quantity::fromText("-1").isNegative());
    QVERIFY(Quantity::fromText("1.5") > Quantity::fromWhole(1));
}

// No QApplication is created, since Quantity needs no event loop; the moc include is required
// because Q_OBJECT is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_Quantity)
#include "tst_quantity.moc"
