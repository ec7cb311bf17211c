/*
 * Data-driven Qt tests for the PeriodRules helpers and the ReportCells formatters. They cover the
 * SQL fragments that filter bills by voucher state, how GuestTotal rounds as it accumulates, the
 * text and bound values of a period condition and which stored rows it selects, and the report
 * cells for times, numbers, voucher states, money and padding. Each `_data` slot fills a table
 * whose named columns its partner slot reads with QFETCH or QTEST. The stored-rows slot inserts
 * rows into Shouyininfo while a TestSupport::ProgramDir is in scope, then runs a query built from
 * the condition's text and parameters.
 */
#include "DbAccess.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Money.h"
#include "PeriodRules.h"
#include "RecordSet.h"
#include "ReportCells.h"
#include "ReportFormat.h"

#include <QTest>

using namespace PeriodRules;

class TestPeriodRules : public QObject
{
    Q_OBJECT

private slots:
    // Each flag stands for one VoucherState value: paid is 0, free is 1 and on account is 2. One
    // ticked flag yields an equality, and two yield an inequality against the value left out.
    void billStateCondition_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("free");
        QTest::addColumn<bool>("onAccount");
        QTest::addColumn<QString>("condition");
        // All three ticked and none ticked both give an empty string, so the query is not narrowed
        // at all.
        QTest::newRow("all three") << true << true << true << QString();
        QTest::newRow("none") << false << false << false << QString();
        QTest::newRow("paid") << true << false << false << " And VoucherState=0 ";
        QTest::newRow("free") << false << true << false << " And VoucherState=1 ";
        QTest::newRow("on account") << false << false << true << " And VoucherState=2 ";
        // Paid and free together leave out only state 2, giving "<>2" rather than two ORed
        // equalities.
        QTest::newRow("paid+free") << true << true << false << " And VoucherState<>2 ";
        QTest::newRow("paid+account") << true << false << true << " And VoucherState<>1 ";
        QTest::newRow("free+account") << false << true << true << " And VoucherState<>0 ";
    }
    // The fragment keeps its leading " And " and surrounding spaces, so the expected strings must
    // match them exactly.
    void billStateCondition()
    {
        QFETCH(bool, paid);
        QFETCH(bool, free);
        QFETCH(bool, onAccount);
        QFETCH(QString, condition);
        QCOMPARE(PeriodRules::billStateCondition(paid, free, onAccount), condition);
    }

    void chartStateCondition_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("condition");
        QTest::newRow("both") << true << true << QString();
        QTest::newRow("paid") << true << false << " And VoucherState=0 ";
        QTest::newRow("free") << false << true << " And VoucherState=1 ";
        // Neither ticked counts the free bills, as free alone does.
        QTest::newRow("neither") << false << false << " And VoucherState=1 ";
    }
    void chartStateCondition()
    {
        QFETCH(bool, paid);
        QFETCH(bool, free);
        QFETCH(QString, condition);
        QCOMPARE(PeriodRules::chartStateCondition(paid, free), condition);
    }

    // GuestTotal rounds each guest count before adding it and reports a qint64.
    void guestTotalRoundsAtEachStep_data()
    {
        QTest::addColumn<QList<double>>("guests");
        QTest::addColumn<qint64>("total");
        // 1.5 rounds to 2 and then 2 is added, giving 4. The other order rounds the same 1.5 and
        // also gives 4.
        QTest::newRow("1.5 + 2") << QList<double>{1.5, 2} << qint64(4);
        QTest::newRow("2 + 1.5") << QList<double>{2, 1.5} << qint64(4);
        // A lone 2.5 gives 2, so halves go to the even neighbour rather than up.
        QTest::newRow("2.5 to even") << QList<double>{2.5} << qint64(2);
        // Each half is rounded away before the next is added.
        QTest::newRow("halves vanish") << QList<double>{0.5, 0.5, 0.5} << qint64(0);
        QTest::newRow("none") << QList<double>{} << qint64(0);
        // A negative count is subtracted: 3 plus -1 gives 2.
        QTest::newRow("negative") << QList<double>{3, -1} << qint64(2);
    }
    void guestTotalRoundsAtEachStep()
    {
        QFETCH(QList<double>, guests);
        QFETCH(qint64, total);
        GuestTotal t;
        for (double g : guests)
            t.add(g);
        QCOMPARE(t.value(), total);
    }

    // periodCondition returns the column name placed in the text with `?` placeholders, plus the
    // bounds as "yyyy-MM-dd HH:mm:ss" strings with the seconds set to zero.
    void periodConditionText_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("equality");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("params");
        const QDate d(2026, 3, 5);
        // From one midnight to the next is the half-open form: start included, end excluded.
        QTest::newRow("half-open") << QDateTime(d, QTime(0, 0)) << QDateTime(d.addDays(1), QTime(0, 0)) << true
                                   << "(Expense.CloseTime>=? and Expense.CloseTime<?)"
                                   << QVariantList{"2026-03-05 00:00:00", "2026-03-06 00:00:00"};
        // The pickers' seconds never reach the query: same minute is equality.
        QTest::newRow("same minute") << QDateTime(d, QTime(10, 30, 15)) << QDateTime(d, QTime(10, 30, 45)) << true
                                     << "(Expense.CloseTime=?)" << QVariantList{"2026-03-05 10:30:00"};
        // With the equality rule off, equal bounds still produce the half-open pair, which no
        // value can satisfy.
        QTest::newRow("same minute, no equality rule") << QDateTime(d, QTime(10, 30)) << QDateTime(d, QTime(10, 30))
                                                       << false << "(Expense.CloseTime>=? and Expense.CloseTime<?)"
                                                       << QVariantList{"2026-03-05 10:30:00", "2026-03-05 10:30:00"};
    }
    void periodConditionText()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, equality);
        QFETCH(QString, text);
        QFETCH(QVariantList, params);
        // The column name goes into the text verbatim, while the dates go only into params.
        const SqlCondition c = periodCondition(QStringLiteral("Expense.CloseTime"), start, end, equality);
        QCOMPARE(c.text, text);
        QCOMPARE(c.params, params);
    }

    // The rule against rows as they are stored, seconds included.
    void periodConditionMatchesStoredRows_data()
    {
        // The four stored rows are a at 10:30:00, b at 10:30:20, c at 10:31:00 and d at the next
        // midnight.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("equality");
        QTest::addColumn<QStringList>("found");
        const QDate d(2026, 3, 5);
        // The equality matches the bound text "…10:30:00" exactly, so b, stored with 20 seconds,
        // is missed.
        QTest::newRow("equal minute: only seconds 00")
            << QDateTime(d, QTime(10, 30)) << QDateTime(d, QTime(10, 30)) << true << QStringList{"a"};
        // 10:30 to 10:31 takes a and b; c sits on the excluded end.
        QTest::newRow("minute to next: start kept, end left out")
            << QDateTime(d, QTime(10, 30)) << QDateTime(d, QTime(10, 31)) << true << QStringList{"a", "b"};
        QTest::newRow("equal without the rule finds nothing")
            << QDateTime(d, QTime(10, 30)) << QDateTime(d, QTime(10, 30)) << false << QStringList{};
        // Reversed bounds are not swapped, so the range is empty.
        QTest::newRow("end before start finds nothing")
            << QDateTime(d, QTime(11, 0)) << QDateTime(d, QTime(10, 0)) << true << QStringList{};
        // d falls on the next midnight, the excluded end, so only a, b and c are found.
        QTest::newRow("whole day") << QDateTime(d, QTime(0, 0)) << QDateTime(d.addDays(1), QTime(0, 0)) << true
                                   << QStringList{"a", "b", "c"};
    }
    void periodConditionMatchesStoredRows()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, equality);
        QFETCH(QStringList, found);
        TestSupport::ProgramDir dir;
        using DbAccess::ExecuteSQL;
        // The times are stored in the same text shape the parameters use, seconds included.
        const QList<QPair<QString, QString>> rows{{"a", "2026-03-05 10:30:00"},
                                                  {"b", "2026-03-05 10:30:20"},
                                                  {"c", "2026-03-05 10:31:00"},
                                                  {"d", "2026-03-06 00:00:00"}};
        for (const auto &r : rows)
            ExecuteSQL(QStringLiteral("INSERT INTO Shouyininfo (theid, theDate) VALUES (?, ?)"), {r.first, r.second});
        const SqlCondition c = periodCondition(QStringLiteral("theDate"), start, end, equality);
        // ORDER BY theid fixes the row order so the list can be compared directly with found.
        RecordSet rs = DbAccess::query(QStringLiteral("SELECT theid FROM Shouyininfo WHERE ") + c.text
                                           + QStringLiteral(" ORDER BY theid"),
                                       c.params);
        QStringList got;
        // Column 0 is theid, the only selected column.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            got << rs.text(0);
        QCOMPARE(got, found);
    }

    // minuteCell gives "MM-dd HH:mm" and clockCell gives "HH:mm". Both accept stored text with or
    // without seconds as well as a QDateTime, and give an empty string for null or empty values.
    void timeCells_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("clock");
        QTest::newRow("afternoon") << QVariant("2026-03-05 14:07:33") << "03-05 14:07"
                                   << "14:07";
        QTest::newRow("midnight") << QVariant("2026-12-31 00:00:00") << "12-31 00:00"
                                  << "00:00";
        QTest::newRow("without seconds") << QVariant("2026-03-05 09:05") << "03-05 09:05"
                                         << "09:05";
        QTest::newRow("null") << QVariant() << ""
                              << "";
        QTest::newRow("empty") << QVariant(QString()) << ""
                               << "";
        QTest::newRow("date-time value") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(23, 59))) << "01-02 23:59"
                                         << "23:59";
    }
    void timeCells()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, minute);
        QFETCH(QString, clock);
        QCOMPARE(ReportCells::minuteCell(stored), minute);
        QCOMPARE(ReportCells::clockCell(stored), clock);
    }

    // numberCell drops a whole real's ".0", shows null as "0" and keeps other fractions.
    // voucherStateText gives its own text for 1 and 2, and the same text for 3 and null.
    void numberAndStateCells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("state");
        QTest::newRow("whole") << QVariant(qlonglong(3)) << "3"
                               << "现结";
        QTest::newRow("real whole") << QVariant(3.0) << "3"
                                    << "现结";
        QTest::newRow("half") << QVariant(12.5) << "12.5"
                              << "现结";
        QTest::newRow("one") << QVariant(qlonglong(1)) << "1"
                             << "免单";
        QTest::newRow("two") << QVariant(qlonglong(2)) << "2"
                             << "挂帐";
        QTest::newRow("three") << QVariant(qlonglong(3)) << "3"
                               << "现结";
        QTest::newRow("null") << QVariant() << "0"
                              << "现结";
        // Text "2" is read as the number 2.
        QTest::newRow("text 2") << QVariant("2") << "2"
                                << "挂帐";
        // The state rounds 1.4 to 1 while the number cell still shows 1.4.
        QTest::newRow("1.4 rounds to 1") << QVariant(1.4) << "1.4"
                                         << "免单";
    }
    void numberAndStateCells()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, number);
        QFETCH(QString, state);
        QCOMPARE(ReportCells::numberCell(value), number);
        QCOMPARE(ReportCells::voucherStateText(value), state);
    }

    // Money is parsed from text here, so each row states its value exactly as written.
    void moneyCells_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("groupedCurrency");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("hash");
        QTest::newRow("zero") << "0"
                              << "0.00"
                              << "0.00"
                              << "￥0.00"
                              << "￥0.00"
                              << "0"
                              << "0.";
        // Whole rounds 1234.5 up to 1235; hashDecimals keeps at most two decimals and drops
        // trailing zeros.
        QTest::newRow("1234.5") << "1234.5"
                                << "1234.50"
                                << "1,234.50"
                                << "￥1234.50"
                                << "￥1,234.50"
                                << "1235"
                                << "1234.5";
        // The half cent in 2.675 goes up to 2.68 in every two-decimal cell.
        QTest::newRow("half cent up") << "2.675"
                                      << "2.68"
                                      << "2.68"
                                      << "￥2.68"
                                      << "￥2.68"
                                      << "3"
                                      << "2.68";
        // A whole value shows "12." in the hash cell: the point stays even with no decimals after
        // it.
        QTest::newRow("whole quantity keeps its point") << "12"
                                                        << "12.00"
                                                        << "12.00"
                                                        << "￥12.00"
                                                        << "￥12.00"
                                                        << "12"
                                                        << "12.";
        QTest::newRow("3.456") << "3.456"
                               << "3.46"
                               << "3.46"
                               << "￥3.46"
                               << "￥3.46"
                               << "3"
                               << "3.46";
        // The minus sign comes before the currency sign, and grouping applies to the integer part
        // only.
        QTest::newRow("negative") << "-1234567.891"
                                  << "-1234567.89"
                                  << "-1,234,567.89"
                                  << "-￥1234567.89"
                                  << "-￥1,234,567.89"
                                  << "-1234568"
                                  << "-1234567.89";
        // -0.001 rounds to zero and shows without a minus sign in every cell.
        QTest::newRow("tiny negative is zero") << "-0.001"
                                               << "0.00"
                                               << "0.00"
                                               << "￥0.00"
                                               << "￥0.00"
                                               << "0"
                                               << "0.";
        QTest::newRow("chart 1234.4") << "1234.4"
                                      << "1234.40"
                                      << "1,234.40"
                                      << "￥1234.40"
                                      << "￥1,234.40"
                                      << "1234"
                                      << "1234.4";
        QTest::newRow("chart 1200.6") << "1200.6"
                                      << "1200.60"
                                      << "1,200.60"
                                      << "￥1200.60"
                                      << "￥1,200.60"
                                      << "1201"
                                      << "1200.6";
        QTest::newRow("chart 300.2") << "300.2"
                                     << "300.20"
                                     << "300.20"
                                     << "￥300.20"
                                     << "￥300.20"
                                     << "300"
                                     << "300.2";
    }
    // QTEST reads the expected value from the named column of the current row, so only value needs
    // QFETCH.
    void moneyCells()
    {
        QFETCH(QString, value);
        const Money m = Money::fromText(value);
        QTEST(ReportCells::fixed2(m), "fixed");
        QTEST(ReportCells::grouped2(m), "grouped");
        QTEST(ReportCells::currency2(m), "currency");
        QTEST(ReportCells::groupedCurrency2(m), "groupedCurrency");
        QTEST(ReportCells::Whole(m), "whole");
        QTEST(ReportCells::hashDecimals(m), "hash");
    }

    // The direct formatters give what the report layer's general formatter
    // gives for the same display format.
    void moneyCellsAgreeWithGeneralFormat()
    {
        // The list holds half-cent cases (0.005, 0.015, 9.995, 999.995) and negative halves, where
        // the two formatting paths must round alike. Here Money is built with fromDouble, not
        // fromText.
        const QList<double> values{0, 0.005, 0.015, 1, 9.995, 12.345, 999.995, 1000, 123456.7, -0.5, -88.125};
        for (double v : values) {
            const Money m = Money::fromDouble(v);
            QCOMPARE(ReportCells::fixed2(m), ReportFormat::apply(v, QStringLiteral("0.00")));
            QCOMPARE(ReportCells::grouped2(m), ReportFormat::apply(v, QStringLiteral("#,##0.00")));
            QCOMPARE(ReportCells::Whole(m), ReportFormat::apply(v, QStringLiteral("0")));
        }
    }

    // Text is right-aligned to eight characters with spaces; longer text is returned uncut, and
    // empty text becomes eight spaces.
    void padded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rank") << "1"
                              << "       1";
        QTest::newRow("eight") << "12345678"
                               << "12345678";
        QTest::newRow("longer whole") << "123456789"
                                      << "123456789";
        QTest::newRow("empty") << ""
                               << "        ";
    }
    void padded()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ReportCells::padded(text), shown);
    }
};

// The class is declared in this .cpp, so its moc output is included after the main macro.
QEL_ENGINE_TEST_MAIN(TestPeriodRules)
#include "tst_periodrules.moc"
