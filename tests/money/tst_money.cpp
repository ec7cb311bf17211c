/*
 * Checks a fixed-point money type that stores four decimals in a 64-bit raw count, so raw 120000
 * is 12 yuan, together with Quantity, which shares its range and overflow rule, and the text
 * helpers in Utils. Each table-driven slot pairs a _data method that adds QTest rows with a body
 * that fetches one row and compares every reader or operator against it. The text readers report
 * an Ok, NotNumber or OutOfRange result and leave their output untouched unless it is Ok. Sums,
 * differences, negation and products that do not fit the 64-bit raw count throw Failure::Raised.
 * The whole-value constructors fromDouble, fromText and fromBoxValue return 0 for junk or
 * out-of-range input, except that fromText throws for numbers past the type.
 */
#include "Failure.h"
#include "Money.h"
#include "Quantity.h"
#include "Utils.h"

#include <QTest>
#include <limits>

// Test object run by QTest: each private slot is one test, and a slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class tst_Money : public QObject
{
    Q_OBJECT
private slots:
    void fromDouble_data();
    void fromDouble();
    void fromDoubleAgreesWithItsPrintedText();
    void fromText_data();
    void fromText();
    void fromTextPastTheTypeRaises();
    void leadingAmounts_data();
    void leadingAmounts();
    void fullWidthReaders_data();
    void fullWidthReaders();
    void separatedFigures_data();
    void separatedFigures();
    void sumsThatDoNotFitRaise_data();
    void sumsThatDoNotFitRaise();
    void quantitySumsThatDoNotFitRaise();
    void typedAmounts_data();
    void typedAmounts();
    void productsThatDoNotFitRaise();
    void wholeNumbersFromTheDatabase();
    void rounding_data();
    void rounding();
    void times_data();
    void times();
    void sumsAreExact();
    void wholeNumbersBeyond16Bits();
    void grouped_data();
    void grouped();
};

void tst_Money::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    // Raw counts are ten-thousandths of a yuan: 12.0 times 10000 gives 120000.
    QTest::newRow("whole") << 12.0 << qint64(120000);
    QTest::newRow("cents") << 0.1 << qint64(1000);
    QTest::newRow("four decimals") << 250.0002 << qint64(2500002);
    // 0.00005 is half a raw unit; ties go to the even count, which is 0 here, and 0.00015 (1.5
    // units) goes up to 2.
    QTest::newRow("half to even down") << 0.00005 << qint64(0);
    QTest::newRow("half to even up") << 0.00015 << qint64(2);
    QTest::newRow("negative") << -3.25 << qint64(-32500);
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet it still lands on 3000 because the stray
    // digits lie far below a raw unit.
    QTest::newRow("float noise") << 0.1 + 0.2 << qint64(3000);
    // Stored amounts beyond a hundred billion yuan take the text path.
    QTest::newRow("1e14 yuan") << 1e14 << qint64(1000000000000000000);
    // 1e20 yuan would need 1e24 raw units, past the qint64 maximum of about 9.22e18, so the result
    // is 0 and no exception is thrown.
    QTest::newRow("beyond the type reads 0") << 1e20 << qint64(0);
}

void tst_Money::fromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(Money::fromDouble(value).raw(), raw);
}

// Amounts read from the database take a quick path; whatever path a value
// takes, it gives what its 15-digit text gives.
void tst_Money::fromDoubleAgreesWithItsPrintedText()
{
    // Seeds the list with ties, near-ties, values just past 1e11 and a repeating third, where a
    // shortcut would be most likely to round differently from the text.
    QList<double> values{0.00005,          0.00015,      0.000049999,    1.23455, 2.675,
                         1e11 + 0.5,       -1e11 - 0.25, 123456789.1234, -0.0001, 0.30000000000000004,
                         99999999999.9999, 1.0 / 3.0};
    // Fixed seed, so every run checks the same pseudo-random values.
    quint64 x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        // Xorshift step with shifts 13, 7 and 17, which gives a cheap, repeatable 64-bit sequence.
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // x modulo 2e9, less 1e9, lies in [-1e9, 1e9); dividing by 10000 gives yuan in [-100000,
        // 100000) with four decimals.
        const double yuan = double(qint64(x % 2000000000ull) - 1000000000) / 10000.0;
        // Each yuan also yields a tripled, a divided-by-seven and a just-past-a-tie neighbour, so
        // 20000 rounds add 80000 values.
        values << yuan << yuan * 3 << yuan / 7 << yuan + 0.00005;
    }
    for (double v : values) {
        // Printing to 15 significant digits drops the binary noise of the double; this text is the
        // reference every fromDouble result must match.
        const Money viaText = Money::fromText(QString::number(v, 'g', 15));
        if (Money::fromDouble(v) != viaText)
            QFAIL(qPrintable(QStringLiteral("%1: %2 against %3")
                                 .arg(QString::number(v, 'g', 17))
                                 .arg(Money::fromDouble(v).raw())
                                 .arg(viaText.raw())));
    }
}

void tst_Money::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "12.5" << qint64(125000);
    QTest::newRow("leading blanks") << "  7" << qint64(70000);
    // Reading stops at the first character that cannot continue a number, so the unit sign is
    // ignored.
    QTest::newRow("trailing junk") << "3.2元" << qint64(32000);
    QTest::newRow("junk") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("negative") << "-0.25" << qint64(-2500);
    // 1.00005 is 10000.5 raw units; half to even gives 10000.
    QTest::newRow("many decimals half even") << "1.00005" << qint64(10000);
    QTest::newRow("big") << "123456789.1234" << qint64(1234567891234);
}

void tst_Money::fromText()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(Money::fromText(text).raw(), raw);
}

// A number the type cannot hold is neither 0 nor its last digits.
void tst_Money::fromTextPastTheTypeRaises()
{
    // -922337203685477.5809 is one raw unit below the qint64 minimum; the other texts are far past
    // the maximum.
    for (const char *text : {"12345e13", "99999999999999999999", "1e15", "-922337203685477.5809"})
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, Money::fromText(QString::fromLatin1(text)));
    // The largest raw count the type holds still reads exactly, so the limit itself is inside the
    // range.
    QCOMPARE(Money::fromText("922337203685477.5807").raw(), std::numeric_limits<qint64>::max());
}

// An amount box counts the number its text begins with; one past what the
// box takes is out of range, never 0.
void tst_Money::leadingAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("read");
    QTest::addColumn<qint64>("raw"); // when Ok
    // The enum values are stored as int because QTest columns here hold plain ints.
    const int ok = int(Money::Read::Ok);
    const int bad = int(Money::Read::NotNumber);
    const int range = int(Money::Read::OutOfRange);
    QTest::newRow("plain") << "20.555" << ok << qint64(205550);
    QTest::newRow("trailing junk") << " 3.2元" << ok << qint64(32000);
    // 99999999.99 is the largest amount the box accepts; 100000000 in the next rows is one fen
    // past it.
    QTest::newRow("largest entry") << "99999999.99" << ok << qint64(999999999900);
    QTest::newRow("negative largest entry") << "-99999999.99x" << ok << qint64(-999999999900);
    QTest::newRow("a fen past the entry") << "100000000" << range << qint64(0);
    QTest::newRow("1e15") << "1e15" << range << qint64(0);
    QTest::newRow("12345e13") << "12345e13" << range << qint64(0);
    QTest::newRow("20 digits") << "99999999999999999999" << range << qint64(0);
    // An exponent too large for a double is still reported as out of range, not as no number.
    QTest::newRow("1e400 then junk") << "1e400abc" << range << qint64(0);
    QTest::newRow("junk") << "abc" << bad << qint64(0);
    QTest::newRow("empty") << "" << bad << qint64(0);
    // A Chinese input method in full-width mode types these: they are the number they spell.
    QTest::newRow("full-width digits") << QStringLiteral("１２３") << ok << qint64(1230000);
    QTest::newRow("full-width letters") << QStringLiteral("ａｂｃ") << bad << qint64(0);
}

void tst_Money::leadingAmounts()
{
    QFETCH(QString, text);
    QFETCH(int, read);
    QFETCH(qint64, raw);
    // Sentinel raw -1: on any result other than Ok the output must keep it, which proves the
    // reader did not write.
    const Money untouched = Money::fromRaw(-1);
    Money m = untouched;
    QCOMPARE(int(Money::readLeading(text, m)), read);
    // Compares with the table's raw only when the read is Ok; otherwise the sentinel must survive.
    QCOMPARE(m.raw(), read == int(Money::Read::Ok) ? raw : untouched.raw());
}

// A Chinese input method in full-width mode types ０-９, ．, － and ＋: every
// reader takes them as the ASCII number they spell, mixed with ASCII too;
// a text without a number still reads 0.
void tst_Money::fullWidthReaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leading"); // Money::readLeading: the amount, or "range" / "none"
    QTest::addColumn<QString>("whole"); // Money::read and Quantity::read: the number, or "none"
    QTest::addColumn<QString>("entry"); // Money::readEntry: the amount, or "range" / "none"
    QTest::addColumn<double>("val"); // Utils::val, and Money::fromText as money
    QTest::addColumn<bool>("numeric"); // Utils::isNumeric
    // Each row gives, in order, the expected answers of readLeading, of read and Quantity::read,
    // of readEntry, of Utils::val, and of Utils::isNumeric.
    QTest::newRow("５８.３４") << QStringLiteral("５８.３４") << "58.34"
                               << "58.34"
                               << "58.34" << 58.34 << true;
    QTest::newRow("full-width point") << QStringLiteral("５８．３４") << "58.34"
                                      << "58.34"
                                      << "58.34" << 58.34 << true;
    QTest::newRow("３０") << QStringLiteral("３０") << "30"
                          << "30"
                          << "30" << 30.0 << true;
    QTest::newRow("－５") << QStringLiteral("－５") << "-5"
                          << "-5"
                          << "-5" << -5.0 << true;
    QTest::newRow("＋７") << QStringLiteral("＋７") << "7"
                          << "7"
                          << "7" << 7.0 << true;
    // Nine digits are past the box's 99,999,999.99, so the leading and entry readers report range
    // while read still takes the whole number.
    QTest::newRow("１２３４５６７８９ past the box") << QStringLiteral("１２３４５６７８９") << "range"
                                                     << "123456789"
                                                     << "range" << 123456789.0 << true;
    QTest::newRow("mixed 5８") << QStringLiteral("5８") << "58"
                               << "58"
                               << "58" << 58.0 << true;
    QTest::newRow("blanks around") << QStringLiteral(" ３ ") << "3"
                                   << "3"
                                   << "3" << 3.0 << true;
    // read and readEntry need the whole text to be a number, so a trailing unit makes them answer
    // none while readLeading and val keep the 30.
    QTest::newRow("unit after") << QStringLiteral("３０元") << "30"
                                << "none"
                                << "none" << 30.0 << false;
    QTest::newRow("letters") << "abc"
                             << "none"
                             << "none"
                             << "none" << 0.0 << false;
    QTest::newRow("full-width letters") << QStringLiteral("ａｂｃ") << "none"
                                        << "none"
                                        << "none" << 0.0 << false;
    // The ideographic full stop is not a decimal point, so leading reading stops after the first
    // 5.
    QTest::newRow("ideographic point is no point") << QStringLiteral("５。５") << "5"
                                                   << "none"
                                                   << "none" << 5.0 << false;
}

namespace {

// Every reader of a typed number on one text: what each of them answers.
void compareEveryReader(const QString &text, const QString &leading, const QString &whole, const QString &entry,
                        double val, bool numeric)
{
    // Turns a reader's result into comparable text: range, none, or the amount printed with up to
    // four decimals and, as the expected strings show, no trailing zeros.
    const auto shown = [](Money::Read r, qint64 raw) {
        if (r == Money::Read::OutOfRange)
            return QStringLiteral("range");
        if (r == Money::Read::NotNumber)
            return QStringLiteral("none");
        return Money::fromRaw(raw).toCompactString(4);
    };
    // The same Money is reused across readers; each comparison only looks at the value when the
    // result is Ok.
    Money m;
    Money::Read r = Money::readLeading(text, m);
    QCOMPARE(shown(r, m.raw()), leading);
    r = Money::read(text, m);
    QCOMPARE(shown(r, m.raw()), whole);
    Quantity q;
    r = Quantity::read(text, q);
    QCOMPARE(shown(r, q.raw()), whole);
    r = Money::readEntry(text, m);
    QCOMPARE(shown(r, m.raw()), entry);
    QCOMPARE(Utils::val(text), val);
    // fromText must give the same amount as fromDouble of Utils::val's answer, so both read a
    // leading number the same way.
    QCOMPARE(Money::fromText(text), Money::fromDouble(val));
    QCOMPARE(Quantity::fromText(text).raw(), Money::fromDouble(val).raw());
    QCOMPARE(Utils::isNumeric(text), numeric);
    // A text has a nonzero valLength exactly when val reads a nonzero number from it in these
    // rows.
    QCOMPARE(Utils::valLength(text) > 0, val != 0);
}

} // namespace

void tst_Money::fullWidthReaders()
{
    QFETCH(QString, text);
    QFETCH(QString, leading);
    QFETCH(QString, whole);
    QFETCH(QString, entry);
    QFETCH(double, val);
    QFETCH(bool, numeric);
    compareEveryReader(text, leading, whole, entry, val, numeric);
    // None of the full-width rows holds a comma, so none may be flagged as misgrouped.
    QVERIFY(!Utils::isMisgrouped(text));
}

// "1,100" pasted into an amount box once read as 1 and was saved so. A
// figure grouped by thousands (the full-width comma too) is the whole figure
// to every reader; separators anywhere else read as no number at all, so
// each box refuses the text instead of taking the digits before the comma.
void tst_Money::separatedFigures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("val");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("misgrouped");
    // A correctly grouped figure reads as the same value in every reader, counts as numeric and is
    // not misgrouped.
    const auto figure = [](const char *name, const QString &text, const char *value) {
        QTest::newRow(name) << text << value << value << value << QString::fromLatin1(value).toDouble() << true
                            << false;
    };
    figure("1,100", "1,100", "1100");
    figure("12,345.60", "12,345.60", "12345.6");
    figure("millions", "1,234,567.891", "1234567.891");
    figure("negative", "-1,234.5", "-1234.5");
    figure("blanks around", " 1,100 ", "1100");
    figure("largest entry", "99,999,999.99", "99999999.99");
    figure("full-width comma", QStringLiteral("1，100"), "1100");
    figure("full-width digits and comma", QStringLiteral("１，２００．５"), "1200.5");
    // 100,000,000 is one fen past the box limit, so leading and entry report range while read
    // takes it.
    QTest::newRow("a fen past the entry") << "100,000,000"
                                          << "range"
                                          << "100000000"
                                          << "range" << 100000000.0 << true << false;
    QTest::newRow("unit after") << QStringLiteral("1,100元") << "1100"
                                << "none"
                                << "none" << 1100.0 << false << false;
    QTest::newRow("no separator") << "1100"
                                  << "1100"
                                  << "1100"
                                  << "1100" << 1100.0 << true << false;
    // A misplaced separator makes every reader answer none and val 0, and isMisgrouped flags it.
    const auto misgrouped = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << "none"
                            << "none"
                            << "none" << 0.0 << false << true;
    };
    misgrouped("two digits after", "1,10");
    misgrouped("two separators", "1,,100");
    misgrouped("decimal comma", "1,5");
    misgrouped("negative decimal comma", "-1,5");
    misgrouped("four digits after", "1,1000");
    misgrouped("four digits before", "1234,567");
    misgrouped("a group short", "12,345,67");
    misgrouped("leading zero", "0,100");
    misgrouped("separator at the end", "1,100,");
    misgrouped("separator after a digit and junk", "5,元");
    // A comma after the decimal point is never a thousands separator, even with three digits in
    // front.
    misgrouped("separator in the decimals", "1.500,25");
    misgrouped("separator first", ",5");
    misgrouped("full-width decimal comma", QStringLiteral("１，５"));
    misgrouped("full-width two digits after", QStringLiteral("1，10"));
}

void tst_Money::separatedFigures()
{
    QFETCH(QString, text);
    QFETCH(QString, leading);
    QFETCH(QString, whole);
    QFETCH(QString, entry);
    QFETCH(double, val);
    QFETCH(bool, numeric);
    QFETCH(bool, misgrouped);
    compareEveryReader(text, leading, whole, entry, val, numeric);
    QCOMPARE(Utils::isMisgrouped(text), misgrouped);
}

// 93 lines of 9,999,899,999,000.01 once added up to -914,683,707,463,954.23:
// the sum was cut to 64 bits. Sums and differences raise as products do.
void tst_Money::sumsThatDoNotFitRaise_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<qint64>("result"); // when it fits
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Ninety-two lines come to 9,199,907,999,080,009,200 raw, below the qint64 maximum of
    // 9,223,372,036,854,775,807; ninety-three lines, at 9,299,906,999,070,009,300, pass it.
    const qint64 line = 99998999990000100; // 9,999,899,999,000.01 yuan
    QTest::newRow("91 lines plus one") << line * 91 << line << "+" << false << line * 92;
    QTest::newRow("92 lines plus one") << line * 92 << line << "+" << true << qint64(0);
    QTest::newRow("largest plus a unit") << max << qint64(1) << "+" << true << qint64(0);
    QTest::newRow("largest plus nothing") << max << qint64(0) << "+" << false << max;
    QTest::newRow("smallest less a unit") << min << qint64(1) << "-" << true << qint64(0);
    // 0 minus the minimum would be the maximum plus one, so it throws as well.
    QTest::newRow("0 less the smallest") << qint64(0) << min << "-" << true << qint64(0);
    QTest::newRow("negative plus negative") << -max << qint64(-2) << "+" << true << qint64(0);
    // -max plus -1 is exactly the qint64 minimum, which still fits.
    QTest::newRow("takes back what fits") << -max << qint64(-1) << "+" << false << min;
    QTest::newRow("+= past the type") << max << qint64(1) << "+=" << true << qint64(0);
    QTest::newRow("-= past the type") << min << qint64(1) << "-=" << true << qint64(0);
    QTest::newRow("-= that fits") << qint64(5) << qint64(7) << "-=" << false << qint64(-2);
    // The qint64 minimum has no positive counterpart, so negating it throws; negating the maximum
    // fits.
    QTest::newRow("negating the smallest") << min << qint64(0) << "neg" << true << qint64(0);
    QTest::newRow("negating the largest") << max << qint64(0) << "neg" << false << -max;
}

void tst_Money::sumsThatDoNotFitRaise()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(QString, op);
    QFETCH(bool, raises);
    QFETCH(qint64, result);
    const Money x = Money::fromRaw(a);
    const Money y = Money::fromRaw(b);
    // Works on a copy of x so that each operator, compound ones included, starts from the same
    // value; the neg row ignores y.
    const auto apply = [&] {
        Money r = x;
        if (op == "+")
            r = x + y;
        else if (op == "-")
            r = x - y;
        else if (op == "+=")
            r += y;
        else if (op == "-=")
            r -= y;
        else
            r = -x;
        return r;
    };
    if (raises) {
        // A throwing row checks only the exception, since no result exists.
        QVERIFY_THROWS_EXCEPTION(Failure::Raised, apply());
        return;
    }
    QCOMPARE(apply().raw(), result);
    // Quantities share the type's range and its rule.
    const Quantity q = Quantity::fromRaw(a);
    // Only the + rows also run through Quantity, checking that it fits and rounds the same way as
    // Money.
    if (op == "+")
        QCOMPARE((q + Quantity::fromRaw(b)).raw(), result);
}

void tst_Money::quantitySumsThatDoNotFitRaise()
{
    const Quantity most = Quantity::fromRaw(std::numeric_limits<qint64>::max());
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, most + Quantity::fromRaw(1));
    // -most is -max; subtracting 2 more goes one below the minimum and throws.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, -most - Quantity::fromRaw(2));
    Quantity stock = most;
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, stock += Quantity::fromRaw(1));
    // A += that throws must leave the left operand as it was.
    QCOMPARE(stock, most);
}

// What an amount box gets typed into it: read is the type's own range,
// readEntry the box's (at most 99,999,999.99 either way).
void tst_Money::typedAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("entry");
    QTest::addColumn<qint64>("raw"); // when read is Ok
    const int ok = int(Money::Read::Ok);
    const int bad = int(Money::Read::NotNumber);
    const int range = int(Money::Read::OutOfRange);
    QTest::newRow("plain") << "12.5" << ok << ok << qint64(125000);
    QTest::newRow("blanks around") << " 7 " << ok << ok << qint64(70000);
    QTest::newRow("-0") << "-0" << ok << ok << qint64(0);
    QTest::newRow("exponent") << "1.5e2" << ok << ok << qint64(1500000);
    QTest::newRow("largest entry") << "99999999.99" << ok << ok << qint64(999999999900);
    // read accepts the type's whole range, so 99999999.991 reads Ok while readEntry reports range;
    // the raw value applies to read only.
    QTest::newRow("just past the entry") << "99999999.991" << ok << range << qint64(999999999910);
    QTest::newRow("negative past the entry") << "-100000000" << ok << range << qint64(-1000000000000);
    QTest::newRow("1e14") << "1e14" << ok << range << qint64(1000000000000000000);
    QTest::newRow("14 nines") << "99999999999999" << ok << range << qint64(999999999999990000);
    QTest::newRow("largest the type holds") << "922337203685477.5807" << ok << range << qint64(9223372036854775807);
    QTest::newRow("one past the type") << "922337203685477.5808" << range << range << qint64(0);
    // The fifth decimal makes this 9223372036854775807.5 raw units; half to even rounds it up to
    // 9223372036854775808, one past the type.
    QTest::newRow("rounds past the type") << "922337203685477.58075" << range << range << qint64(0);
    QTest::newRow("12345e13") << "12345e13" << range << range << qint64(0);
    QTest::newRow("1e400") << "1e400" << range << range << qint64(0);
    QTest::newRow("20 digits") << "99999999999999999999" << range << range << qint64(0);
    QTest::newRow("negative 20 digits") << "-12345678901234567890" << range << range << qint64(0);
    QTest::newRow("tiny exponent") << "1e-400" << ok << ok << qint64(0);
    // A zero mantissa stays 0 whatever the exponent, so it reads Ok, not out of range.
    QTest::newRow("zero with a huge exponent") << "0e999999999" << ok << ok << qint64(0);
    QTest::newRow("inf") << "inf" << bad << bad << qint64(0);
    QTest::newRow("nan") << "nan" << bad << bad << qint64(0);
    // A thousands separator is accepted by both readers: 1,000 yuan is 10000000 raw.
    QTest::newRow("thousands separator") << "1,000" << ok << ok << qint64(10000000);
    QTest::newRow("separator not by thousands") << "1,00" << bad << bad << qint64(0);
    QTest::newRow("full-width digits") << QStringLiteral("１２３") << ok << ok << qint64(1230000);
    QTest::newRow("full-width 20 digits")
        << QStringLiteral("９９９９９９９９９９９９９９９９９９９９") << range << range << qint64(0);
    // Unlike readLeading, read and readEntry refuse text with a trailing unit.
    QTest::newRow("trailing junk") << "3.2元" << bad << bad << qint64(0);
    QTest::newRow("bare exponent") << "1e" << bad << bad << qint64(0);
    QTest::newRow("empty") << "" << bad << bad << qint64(0);
    QTest::newRow("point only") << "." << bad << bad << qint64(0);
}

void tst_Money::typedAmounts()
{
    QFETCH(QString, text);
    QFETCH(int, read);
    QFETCH(int, entry);
    QFETCH(qint64, raw);
    const Money untouched = Money::fromRaw(-1);
    Money m = untouched;
    QCOMPARE(int(Money::read(text, m)), read);
    QCOMPARE(m.raw(), read == int(Money::Read::Ok) ? raw : untouched.raw());
    Money e = untouched;
    QCOMPARE(int(Money::readEntry(text, e)), entry);
    QCOMPARE(e.raw(), entry == int(Money::Read::Ok) ? raw : untouched.raw());
}

// 1e14 units at 15.00 once came out as -344674407370970.2: the product was
// cut to 64 bits.
void tst_Money::productsThatDoNotFitRaise()
{
    const Money price = Money::fromYuan(15);
    // 15 times 99999999999999 is about 1.5e15 yuan, or 1.5e19 raw, past the qint64 maximum, so
    // times throws instead of wrapping.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, price.times(99999999999999.0));
    // 2^60 units at 150000 raw each passes 2^63, so the integer path throws too.
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, price.timesInt(qint64(1) << 60));
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, price.times(1e300));
    // 15 times 99999 is 1499985 yuan, well within range.
    QCOMPARE(price.times(99999.0), Money::fromYuan(1499985));
    QCOMPARE(price.timesInt(-3), Money::fromYuan(-45));
}

// Whole numbers from the database past what the type holds read 0, not a wrapped amount.
void tst_Money::wholeNumbersFromTheDatabase()
{
    // Integer box values count whole yuan: 922337203685477 times 10000 fits, and one more yuan
    // would pass the qint64 maximum.
    QCOMPARE(Money::fromBoxValue(QVariant(qlonglong(922337203685477))).raw(), qint64(9223372036854770000));
    QCOMPARE(Money::fromBoxValue(QVariant(qlonglong(922337203685478))).raw(), qint64(0));
    QCOMPARE(Money::fromBoxValue(QVariant(qlonglong(-99999999999999999))).raw(), qint64(0));
    // The largest unsigned 64-bit value cannot be held either and also reads 0.
    QCOMPARE(Money::fromBoxValue(QVariant(qulonglong(18446744073709551615ull))).raw(), qint64(0));
    QCOMPARE(Money::fromBoxValue(QVariant(qlonglong(-3))).raw(), qint64(-30000));
}

void tst_Money::rounding_data()
{
    QTest::addColumn<qint64>("raw");
    // The string is cut to two decimals with halves away from zero, while the whole-number column
    // rounds halves to even.
    QTest::addColumn<QString>("twoDecimals"); // "0.00": halves away from zero
    QTest::addColumn<qint64>("wholeHalfEven");
    QTest::addColumn<qint64>("fen"); // toFen, as raw
    QTest::newRow("12.5") << qint64(125000) << "12.50" << qint64(12) << qint64(125000);
    QTest::newRow("13.5") << qint64(135000) << "13.50" << qint64(14) << qint64(135000);
    // 0.125 goes to 0.13 and -0.125 to -0.13, away from zero in both directions; toFen rounds the
    // same way and keeps the result as raw units in steps of 100.
    QTest::newRow("0.125") << qint64(1250) << "0.13" << qint64(0) << qint64(1300);
    QTest::newRow("-0.125") << qint64(-1250) << "-0.13" << qint64(0) << qint64(-1300);
    QTest::newRow("2.345") << qint64(23450) << "2.35" << qint64(2) << qint64(23500);
    QTest::newRow("600.555") << qint64(6005550) << "600.56" << qint64(601) << qint64(6005600);
    // -0.0049 rounds to zero, and the printed text carries no minus sign.
    QTest::newRow("-0.0049") << qint64(-49) << "0.00" << qint64(0) << qint64(0);
    QTest::newRow("zero") << qint64(0) << "0.00" << qint64(0) << qint64(0);
}

void tst_Money::rounding()
{
    QFETCH(qint64, raw);
    QFETCH(QString, twoDecimals);
    QFETCH(qint64, wholeHalfEven);
    QFETCH(qint64, fen);
    const Money m = Money::fromRaw(raw);
    QCOMPARE(m.toString(2), twoDecimals);
    QCOMPARE(m.toWholeHalfEven(), wholeHalfEven);
    QCOMPARE(m.toFen().raw(), fen);
}

void tst_Money::times_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("quantity") << qint64(125000) << 3.0 << qint64(375000);
    QTest::newRow("discount 0.85") << qint64(100000) << 0.85 << qint64(85000);
    // 1 raw times 0.5 is half a unit and goes to the even count 0; 3 times 0.5 is 1.5 and goes to
    // 2.
    QTest::newRow("tie to even") << qint64(1) << 0.5 << qint64(0);
    QTest::newRow("tie to even odd") << qint64(3) << 0.5 << qint64(2);
    QTest::newRow("decimal quantity") << qint64(99900) << 1.5 << qint64(149850);
    // The factor counts to its 15th digit, not to the 6 a short print keeps.
    QTest::newRow("eight-digit factor") << qint64(100000000) << 0.12345678 << qint64(12345678);
    QTest::newRow("quantity with four decimals") << qint64(10000) << 1234.5678 << qint64(12345678);
}

void tst_Money::times()
{
    QFETCH(qint64, raw);
    QFETCH(double, factor);
    QFETCH(qint64, expected);
    QCOMPARE(Money::fromRaw(raw).times(factor).raw(), expected);
}

void tst_Money::sumsAreExact()
{
    // A default Money starts at 0.
    Money sum;
    for (int i = 0; i < 1000; ++i)
        sum += Money::fromDouble(0.1);
    // Each 0.1 is exactly 1000 raw units, so 1000 additions give 1000000 raw, 100 yuan, with none
    // of the drift that adding doubles brings.
    QCOMPARE(sum, Money::fromYuan(100));
}

void tst_Money::wholeNumbersBeyond16Bits()
{
    // 40000.5 lies past the signed 16-bit range and sits on a half.
    const Money m = Money::fromText("40000.5");
    // Half to even keeps 40000, while half away from zero in the next line gives 40001.
    QCOMPARE(m.toWholeHalfEven(), qint64(40000));
    QCOMPARE(m.rounded(0, Money::Rounding::HalfAwayFromZero).toString(0), QString("40001"));
}

void tst_Money::grouped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a thousand") << "999.4" << 0 << "999";
    // Rounding comes before grouping: 999.5 becomes 1000 and only then gains its separator.
    QTest::newRow("half rounds away, gaining a group") << "999.5" << 0 << "1,000";
    QTest::newRow("1234.6") << "1234.6" << 0 << "1,235";
    QTest::newRow("millions with cents") << "1234567.891" << 2 << "1,234,567.89";
    QTest::newRow("negative") << "-1234.5" << 2 << "-1,234.50";
    // A negative amount under a thousand gets a minus sign but no separator.
    QTest::newRow("negative below a thousand") << "-20" << 0 << "-20";
    QTest::newRow("negative six digits") << "-123456" << 0 << "-123,456";
    QTest::newRow("zero") << "0" << 2 << "0.00";
}

void tst_Money::grouped()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromText(value).toGroupedString(decimals), text);
}

// Runs the tests without creating an application object, since the tests need no event loop or
// GUI.
QTEST_APPLESS_MAIN(tst_Money)
#include "tst_money.moc"
