/*
 * Tests the shared helpers: error texts and how ErrorTrap shows failures, a number reader that
 * stops at the first character it cannot use, and two rounding modes that raise failure 6 on
 * overflow. It also covers a range-checked reader for settings boxes, plain number text, week
 * starts, splitting at the first blank and pinyin initials. Boxes go to a
 * TestSupport::MessageRecorder, so tests read text, icon, buttons and caption from rec.shown. Each
 * data-driven slot takes its rows from the matching _data slot.
 */
#include "AppState.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Utils.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Utils;
using namespace ErrorText;

class tst_Utils : public QObject
{
    Q_OBJECT
private slots:
    void showError_data();
    void showError();
    void showErrorFromExceptions();
    void unexpectedError_data();
    void unexpectedError();
    void val_data();
    void val();
    void valIgnoresLocale();
    void isNumeric_data();
    void isNumeric();
    void cLng_data();
    void cLng();
    void roundInt_data();
    void roundInt();
    void wholeNumberOverflow_data();
    void wholeNumberOverflow();
    void settingNumbers_data();
    void settingNumbers();
    void plainNumberText_data();
    void plainNumberText();
    void weekStart_data();
    void weekStart();
    void splitText_data();
    void splitText();
    void splitTextIntoItsOwnInput();
    void pinyin_data();
    void pinyin();
    void pinyinChar();
};

void tst_Utils::showError_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    // With a context the text has two lines: the description after 错误信息 and the context after
    // 错误描述.
    QTest::newRow("with context") << "文件不存在"
                                  << "系统初始化错误！"
                                  << "错误信息: 文件不存在\n错误描述: 系统初始化错误！";
    // An empty context drops the second line entirely.
    QTest::newRow("without context") << "Printer not found"
                                     << ""
                                     << "错误信息: Printer not found";
    // An empty description keeps its label; only an empty context removes a line.
    QTest::newRow("empty description") << ""
                                       << "没有找到初始的数据！"
                                       << "错误信息: \n错误描述: 没有找到初始的数据！";
}

void tst_Utils::showError()
{
    QFETCH(QString, description);
    QFETCH(QString, context);
    QFETCH(QString, text);
    // rec is created before show(), so the box lands in rec.shown.
    TestSupport::MessageRecorder rec;
    ErrorTrap::show(Failure::errorBox(description, context));
    QCOMPARE(rec.shown.size(), 1);
    QCOMPARE(rec.shown.at(0).text, text);
    QCOMPARE(rec.shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(rec.shown.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(rec.shown.at(0).caption, AppState::AppTitle);
    // showErrorText must give the same string the box shows.
    QCOMPARE(showErrorText(description, context), text);
}

void tst_Utils::showErrorFromExceptions()
{
    TestSupport::MessageRecorder rec;
    // A caught std::runtime_error gives its message as the description; inContext adds the second
    // line.
    ErrorTrap::show(
        Failure::caught(std::make_exception_ptr(std::runtime_error("disk full"))).inContext("系统初始化错误！"));
    // The DbError's message is used without its number 19, and the empty context leaves one line.
    ErrorTrap::show(
        Failure::caught(std::make_exception_ptr(DbError::failed(19, "UNIQUE constraint failed"))).inContext(""));
    QCOMPARE(rec.texts(),
             QStringList({"错误信息: disk full\n错误描述: 系统初始化错误！", "错误信息: UNIQUE constraint failed"}));

    rec.clear();
    // failure() turns the DbError into a Failure carrying number 1 and its description, reused
    // here to build a procedure error.
    const Failure noTable = DbError::failed(1, "no such table: Ware").failure();
    ErrorTrap::show(
        Failure::error(noTable.number(), noTable.description(), "GetRecordSet", "ZRmdDbAccess", ErrorPlace::Module));
    QCOMPARE(rec.shown.size(), 1);
    // Procedure errors read "Error N (description) in procedure P of Module|Form H" and show no
    // icon, unlike errorBox's critical one.
    QCOMPARE(rec.shown.at(0).text,
             QString("Error 1 (no such table: Ware) in procedure GetRecordSet of Module ZRmdDbAccess"));
    QCOMPARE(rec.shown.at(0).icon, QMessageBox::NoIcon);
    QCOMPARE(rec.shown.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(rec.shown.at(0).caption, AppState::AppTitle);
}

void tst_Utils::unexpectedError_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("text");
    QTest::newRow("form") << qint64(13) << "Type mismatch"
                          << "cmdOK_Click"
                          << "frmCloseHouse" << true
                          << "Error 13 (Type mismatch) in procedure cmdOK_Click of Form frmCloseHouse";
    QTest::newRow("module") << qint64(6) << "数值溢出"
                            << "RoundInt"
                            << "ZRmdCommon" << false << "Error 6 (数值溢出) in procedure RoundInt of Module ZRmdCommon";
    // The number keeps its sign; a qint64 column lets values beyond 32 bits through unchanged.
    QTest::newRow("negative number, Chinese")
        << qint64(-2147467259) << "未指定的错误"
        << "LoadData"
        << "frmMain" << true << "Error -2147467259 (未指定的错误) in procedure LoadData of Form frmMain";
}

void tst_Utils::unexpectedError()
{
    QFETCH(qint64, number);
    QFETCH(QString, description);
    QFETCH(QString, procedure);
    QFETCH(QString, holder);
    QFETCH(bool, form);
    QFETCH(QString, text);
    // The place-taking text must agree with the form and module wrappers for the same arguments.
    const ErrorPlace place = form ? ErrorPlace::Form : ErrorPlace::Module;
    QCOMPARE(unexpectedErrorText(number, description, procedure, holder, place), text);
    QCOMPARE(form ? formErrorText(number, description, procedure, holder)
                  : moduleErrorText(number, description, procedure, holder),
             text);
    TestSupport::MessageRecorder rec;
    ErrorTrap::show(Failure::error(number, description, procedure, holder, place));
    QCOMPARE(rec.texts(), QStringList{text});
    QCOMPARE(rec.shown.at(0).icon, QMessageBox::NoIcon);
}

void tst_Utils::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // val reads the longest leading number and ignores the rest: empty or junk gives 0, and a
    // second point, an inner blank or a dangling exponent stops reading before it.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("whole") << "12" << 12.0;
    QTest::newRow("1.0") << "1.0" << 1.0;
    QTest::newRow("leading blanks, trailing junk") << "  12.5abc" << 12.5;
    QTest::newRow("tab and line break first") << "\t\n 8" << 8.0;
    QTest::newRow("negative") << "-3.25" << -3.25;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("no leading digit") << ".5" << 0.5;
    QTest::newRow("negative no leading digit") << "-.5" << -0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    // Neither a decimal point nor a thousands separator: no number at all.
    QTest::newRow("comma is not a decimal point") << "1,5" << 0.0;
    // Commas count only as thousands separators; 1,5 is no group of three, so the row above reads
    // nothing and gives 0.
    QTest::newRow("thousands separator") << "12,345.5" << 12345.5;
    QTest::newRow("separator, then junk") << "1,100元" << 1100.0;
    QTest::newRow("second point ends") << "3.4.5" << 3.4;
    QTest::newRow("blank inside ends") << "12 34" << 12.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative exponent") << "2E-2" << 0.02;
    QTest::newRow("dangling exponent") << "1e" << 1.0;
    QTest::newRow("dangling exponent sign") << "1e+x" << 1.0;
    QTest::newRow("junk") << "abc" << 0.0;
    QTest::newRow("yes") << "yes" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("sign then blank") << "- 5" << 0.0;
    QTest::newRow("hex is not read") << "0x1A" << 0.0;
    // Full-width digits read like ASCII ones, but full-width letters or a currency sign in front
    // stop reading at once.
    QTest::newRow("full-width digits") << "１２" << 12.0;
    QTest::newRow("full-width letters") << "ａｂ" << 0.0;
    QTest::newRow("money text") << "￥12" << 0.0;
    QTest::newRow("large") << "12345678901234" << 12345678901234.0;
    QTest::newRow("many decimals") << "0.1234567" << 0.1234567;
    // Exponents past the double range give infinity or 0 rather than a failure.
    QTest::newRow("huge exponent") << "1e400" << std::numeric_limits<double>::infinity();
    QTest::newRow("tiny exponent") << "1e-400" << 0.0;
}

void tst_Utils::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Utils::val(text), value);
}

void tst_Utils::valIgnoresLocale()
{
    // The default locale is restored before comparing, so a failed QCOMPARE, which returns from
    // the slot, cannot leave German in force for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double v = Utils::val("1.5");
    const double w = Utils::val("1,5");
    QLocale::setDefault(saved);
    QCOMPARE(v, 1.5);
    QCOMPARE(w, 0.0);
}

void tst_Utils::isNumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<int>("length");
    QTest::newRow("whole") << "12" << true << 2;
    // valLength counts what is read, leading blanks included but not trailing ones: " 12 " gives
    // 3, yet the text is numeric.
    QTest::newRow("blanks around") << " 12 " << true << 3;
    QTest::newRow("decimal") << "-1.5" << true << 4;
    QTest::newRow("exponent") << "1e3" << true << 3;
    // Only blanks may follow the number; 12a reads two characters and is not numeric.
    QTest::newRow("trailing letters") << "12a" << false << 2;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("point") << "." << false << 0;
    QTest::newRow("sign") << "-" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("thousands separator") << "1,100" << true << 5;
    QTest::newRow("separator, then letters") << "1,100a" << false << 5;
    // 1,10 is not a thousands group, so nothing is read, unlike 1,100a, which reads 5.
    QTest::newRow("separator not by thousands") << "1,10" << false << 0;
}

void tst_Utils::isNumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(int, length);
    QCOMPARE(Utils::isNumeric(text), numeric);
    QCOMPARE(valLength(text), length);
}

void tst_Utils::cLng_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("whole");
    // cLng rounds halves to the even neighbour, 12.5 to 12 and 13.5 to 14, and may return values
    // beyond 32 bits.
    QTest::newRow("12.5 to even") << 12.5 << qint64(12);
    QTest::newRow("13.5 to even") << 13.5 << qint64(14);
    QTest::newRow("-12.5 to even") << -12.5 << qint64(-12);
    QTest::newRow("-13.5 to even") << -13.5 << qint64(-14);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("2.4") << 2.4 << qint64(2);
    QTest::newRow("2.6") << 2.6 << qint64(3);
    QTest::newRow("-2.6") << -2.6 << qint64(-3);
    QTest::newRow("beyond 16 bits") << 40000.5 << qint64(40000);
    QTest::newRow("beyond 32 bits") << 3e9 << qint64(3000000000);
    QTest::newRow("large half") << 1e15 + 0.5 << qint64(1000000000000000);
    // -2^63 is the lowest qint64 and converts exactly, while 2^63 overflows in
    // wholeNumberOverflow_data.
    QTest::newRow("lowest") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
}

void tst_Utils::cLng()
{
    QFETCH(double, number);
    QFETCH(qint64, whole);
    QCOMPARE(Utils::cLng(number), whole);
}

void tst_Utils::roundInt_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("0") << 0.0 << qint64(0);
    QTest::newRow("-0") << -0.0 << qint64(0);
    QTest::newRow("0.3") << 0.3 << qint64(0);
    QTest::newRow("-0.3") << -0.3 << qint64(0);
    QTest::newRow("0.4") << 0.4 << qint64(0);
    // RoundInt instead rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("0.5") << 0.5 << qint64(1);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("2.5") << 2.5 << qint64(3);
    QTest::newRow("-0.5") << -0.5 << qint64(-1);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-2.5") << -2.5 << qint64(-3);
    // This is the largest double below 0.5; adding 0.5 to it in doubles gives exactly 1.0, so the
    // expected 0 rules out that way of rounding.
    QTest::newRow("just below half") << 0.49999999999999994 << qint64(0);
    QTest::newRow("32767.4") << 32767.4 << qint64(32767);
    // Results beyond 32767 are returned, not refused.
    QTest::newRow("32767.5 fits now") << 32767.5 << qint64(32768);
    QTest::newRow("-32768.5") << -32768.5 << qint64(-32769);
    QTest::newRow("40000.5") << 40000.5 << qint64(40001);
    QTest::newRow("-40000.5") << -40000.5 << qint64(-40001);
    QTest::newRow("beyond 32 bits") << 5000000000.5 << qint64(5000000001);
    // The sum carries binary rounding from 0.1 and 0.2; the row checks it still rounds to 100.
    QTest::newRow("money sum float noise") << 0.1 + 0.2 + 99.2 << qint64(100);
}

void tst_Utils::roundInt()
{
    QFETCH(double, number);
    QFETCH(qint64, whole);
    QCOMPARE(RoundInt(number), whole);
    // out starts at -99, so the comparison shows tryRoundInt wrote the result.
    qint64 out = -99;
    QVERIFY(tryRoundInt(number, out));
    QCOMPARE(out, whole);
}

void tst_Utils::wholeNumberOverflow_data()
{
    QTest::addColumn<double>("number");
    // 2^63 is one past the largest qint64, so it overflows while -2^63 does not.
    QTest::newRow("2^63") << 9223372036854775808.0;
    QTest::newRow("1e19") << 1e19;
    QTest::newRow("-1e19") << -1e19;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    // Infinity and NaN count as overflow too.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void tst_Utils::wholeNumberOverflow()
{
    QFETCH(double, number);
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, RoundInt(number));
    QVERIFY_THROWS_EXCEPTION(Failure::Raised, Utils::cLng(number));
    // On failure tryRoundInt returns false and leaves out as it was, which the 7 checks.
    qint64 out = 7;
    QVERIFY(!tryRoundInt(number, out));
    QCOMPARE(out, qint64(7));
    // The thrown Failure carries number 6 and the message 数值溢出.
    try {
        RoundInt(number);
    } catch (const Failure::Raised &e) {
        QCOMPARE(e.failure().number(), 6);
        QCOMPARE(QString::fromUtf8(e.what()), QString("数值溢出"));
    }
}

// What a settings window reads from a box it saves; here between 0 and 32767.
void tst_Utils::settingNumbers_data()
{
    using Utils::RangeRead;
    // Ok stores the value in out; OutOfRange and NotNumber leave out unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("read");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "3" << int(RangeRead::Ok) << 3.0;
    QTest::newRow("blanks and a fraction") << " 2.5 " << int(RangeRead::Ok) << 2.5;
    QTest::newRow("-0") << "-0" << int(RangeRead::Ok) << 0.0;
    QTest::newRow("top of the range") << "32767" << int(RangeRead::Ok) << 32767.0;
    // 40000 reads as a number but lies above 32767, so it is OutOfRange, not NotNumber.
    QTest::newRow("kitchen copies 40000") << "40000" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("below the range") << "-1" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("1e14") << "1e14" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("12345e13") << "12345e13" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("14 nines") << "99999999999999" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("20 digits") << "99999999999999999999" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("1e400") << "1e400" << int(RangeRead::OutOfRange) << 0.0;
    // inf and nan are refused as numbers, not reported out of range.
    QTest::newRow("inf") << "inf" << int(RangeRead::NotNumber) << 0.0;
    QTest::newRow("nan") << "nan" << int(RangeRead::NotNumber) << 0.0;
    QTest::newRow("1,000") << "1,000" << int(RangeRead::Ok) << 1000.0;
    // 1,00 breaks the thousands grouping, while 1,000 above reads as 1000.
    QTest::newRow("1,00") << "1,00" << int(RangeRead::NotNumber) << 0.0;
    QTest::newRow("grouped past the range") << "40,000" << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("full-width digits") << QStringLiteral("３") << int(RangeRead::Ok) << 3.0;
    QTest::newRow("full-width past the range") << QStringLiteral("４００００") << int(RangeRead::OutOfRange) << 0.0;
    QTest::newRow("empty") << "" << int(RangeRead::NotNumber) << 0.0;
}

void tst_Utils::settingNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, read);
    QFETCH(double, value);
    // -7 marks an untouched out; the comparison expects it kept unless the read is Ok.
    double out = -7;
    QCOMPARE(int(Utils::readNumberInRange(text, 0, 32767, out)), read);
    QCOMPARE(out, read == int(Utils::RangeRead::Ok) ? value : -7.0);
}

void tst_Utils::plainNumberText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    // plainNumberText never uses exponent notation: 1e20 prints all 21 digits, 1.5e-5 prints as
    // 0.000015, and -0 prints as 0.
    QTest::newRow("whole") << 30.0 << "30";
    QTest::newRow("fraction") << 3.5 << "3.5";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    QTest::newRow("1.5e17") << 1.5e17 << "150000000000000000";
    QTest::newRow("small") << 1.5e-5 << "0.000015";
    QTest::newRow("negative small") << -2e-7 << "-0.0000002";
    // Fifteen significant digits come back unchanged.
    QTest::newRow("fifteen digits") << 123456.789012345 << "123456.789012345";
}

void tst_Utils::plainNumberText()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(Utils::plainNumberText(number), text);
}

void tst_Utils::weekStart_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<QDateTime>("start");
    // Times parse without milliseconds; the fractions row builds its input with them to show
    // GetWeekStart drops them.
    const auto dt = [](const char *s) { return QDateTime::fromString(s, "yyyy-MM-dd HH:mm:ss"); };
    // firstDay 1 starts the week on Sunday: a Wednesday goes back three days and keeps its time of
    // day.
    QTest::newRow("wednesday") << dt("2005-03-02 14:30:00") << 1 << dt("2005-02-27 14:30:00");
    QTest::newRow("sunday starts") << dt("2005-02-27 08:00:00") << 1 << dt("2005-02-27 08:00:00");
    QTest::newRow("saturday ends") << dt("2005-03-05 23:59:59") << 1 << dt("2005-02-27 23:59:59");
    // The start may fall in the previous year.
    QTest::newRow("across the year") << dt("2005-01-01 10:00:00") << 1 << dt("2004-12-26 10:00:00");
    // firstDay 2 starts the week on Monday.
    QTest::newRow("monday first") << dt("2005-03-02 14:30:00") << 2 << dt("2005-02-28 14:30:00");
    QTest::newRow("fractions dropped") << QDateTime::fromString("2005-03-02 14:30:15.750", "yyyy-MM-dd HH:mm:ss.zzz")
                                       << 1 << dt("2005-02-27 14:30:15");
}

void tst_Utils::weekStart()
{
    QFETCH(QDateTime, date);
    QFETCH(int, firstDay);
    QFETCH(QDateTime, start);
    QCOMPARE(GetWeekStart(date, firstDay), start);
}

void tst_Utils::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rest");
    // SplitText cuts at the first blank only: everything after it, further blanks included, is the
    // rest, and text without a blank is all first.
    QTest::newRow("code and quantity") << "A01 2"
                                       << "A01"
                                       << "2";
    QTest::newRow("code alone") << "A01"
                                << "A01"
                                << "";
    QTest::newRow("two blanks") << "A01  2"
                                << "A01"
                                << " 2";
    // A leading blank gives an empty first.
    QTest::newRow("blank first") << " 2"
                                 << ""
                                 << "2";
    QTest::newRow("more words") << "A01 2 3"
                                << "A01"
                                << "2 3";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("Chinese") << "可乐 3"
                             << "可乐"
                             << "3";
}

void tst_Utils::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, rest);
    // Both outputs start as "old" to show each is overwritten, even by an empty result.
    QString f = "old", r = "old";
    SplitText(text, f, r);
    QCOMPARE(f, first);
    QCOMPARE(r, rest);
}

void tst_Utils::splitTextIntoItsOwnInput()
{
    QString text = "A01 2";
    QString rest;
    // With text as both input and first output, the rest must still come out right, so the whole
    // input has to be read before first is written.
    SplitText(text, text, rest);
    QCOMPARE(text, QString("A01"));
    QCOMPARE(rest, QString("2"));
}

void tst_Utils::pinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    // GetPinyin keeps ASCII letters and digits as given, turns each covered Chinese character into
    // its lowercase initial and drops everything else.
    QTest::newRow("可口可乐") << "可口可乐"
                              << "kkkl";
    QTest::newRow("Latin, hyphen, blank, digit") << "Coca-Cola 2"
                                                 << "CocaCola2";
    QTest::newRow("mixed") << "青岛啤酒500ml"
                           << "qdpj500ml";
    QTest::newRow("empty") << ""
                           << "";
    // 啊 and the next row's 座 are the first and last characters covered.
    QTest::newRow("啊 first code") << "啊"
                                   << "a";
    QTest::newRow("座 last code") << "座"
                                  << "z";
    // Each initial appears twice because the string pairs the first and last character of its
    // range; no range gives i, u or v.
    QTest::newRow("range bounds")
        << "啊澳芭怖擦错搭堕蛾贰发咐噶过哈祸击骏喀阔垃络妈穆拿诺哦沤啪瀑期群然弱撒所塌唾挖误昔迅压孕匝座"
        << "aabbccddeeffgghhjjkkllmmnnooppqqrrssttwwxxyyzz";
    // The syllables xuan, xue and xun all give x.
    QTest::newRow("xuan and xun are x") << "选学雪寻迅"
                                        << "xxxxx";
    // Characters outside the covered range give nothing, as do full-width letters and traditional
    // forms below.
    QTest::newRow("level-2 character") << "亍吖"
                                       << "";
    QTest::newRow("punctuation and blanks") << "，。！ 、（）"
                                            << "";
    QTest::newRow("full-width letter") << "Ａ"
                                       << "";
    QTest::newRow("traditional outside GB2312") << "車"
                                                << "";
    QTest::newRow("GBK-only character") << "盄"
                                        << "";
    // A character beyond the BMP is dropped whole and the x after it kept.
    QTest::newRow("outside the BMP") << "😀x"
                                     << "x";
    QTest::newRow("typical goods") << "王老吉 310ml"
                                   << "wlj310ml";
}

void tst_Utils::pinyin()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(Utils::GetPinyin(text), initials);
}

void tst_Utils::pinyinChar()
{
    // GetPinyinChar gives the initial of the first character only; a Latin letter keeps its case,
    // and punctuation or empty text gives an empty string.
    QCOMPARE(Utils::GetPinyinChar(QString("可口")), QString("k"));
    QCOMPARE(Utils::GetPinyinChar(QString("Z")), QString("Z"));
    QCOMPARE(Utils::GetPinyinChar(QString("-")), QString());
    QCOMPARE(Utils::GetPinyinChar(QString()), QString());
}

QEL_TEST_MAIN(tst_Utils)
#include "tst_utils.moc"
