#include "DbAccess.h"
#include "DbValues.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Money.h"
#include "PeriodRules.h"
#include "ReportQueries.h"
#include "RowBuilders.h"

#include <QSqlQuery>
#include <QTest>

using namespace ReportQueries;
using PeriodRules::billStateCondition;
using PeriodRules::periodCondition;

namespace {

QDateTime at(int month, int day, int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(h, m, s));
}

void bill(const QString &id, const QDateTime &closed, const QString &cashier, int voucherState, double due,
          double paid = 0)
{
    TestSupport::newBill(id)
        .openedAt(closed.addSecs(-3600))
        .closedAt(closed, cashier)
        .settlement(voucherState)
        .goodsMoney(due)
        .due(due)
        .paid(paid)
        .cash(paid)
        .income(paid / 2)
        .make();
}

void sale(const QString &id, const QDateTime &time, const QString &cashier, int voucherState, double due)
{
    DbAccess::insertRow("Outsale",
                        {{"ExpenseID", id},
                         {"OpenTime", toDbText(time)},
                         {"CloseTime", toDbText(time)},
                         {"openOperator", cashier},
                         {"CloseOperator", cashier},
                         {"State", 0},
                         {"VoucherState", voucherState},
                         {"ExpenseMoney", due},
                         {"oughtMoney", due},
                         {"factpay", due},
                         {"CashPay", due},
                         {"Income", 0}});
}

// The first column of every row a query hands back.
template<typename Query>
QStringList keys(Query run)
{
    QStringList out;
    run([&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

QString described(const QVector<ChartGroup> &groups)
{
    QStringList out;
    for (const ChartGroup &g : groups)
        out << g.key + ":" + g.expenseMoney.toString(4) + "/" + g.factPay.toString(4) + "/" + g.income.toString(4);
    return out.join(' ');
}

QString described(const QVector<RankRow> &rows)
{
    QStringList out;
    for (const RankRow &r : rows) {
        QString row = r.name + " " + r.num.toCompactString(4) + " " + r.oughtMoney.toString(2);
        if (!r.employee.isEmpty())
            row += " " + r.employee + " " + r.tiCheng.toString(2);
        out << row;
    }
    return out.join(" | ");
}

} // namespace

class tst_ReportData : public QObject
{
    Q_OBJECT
private slots:
    void billsOfAPeriod_data();
    void billsOfAPeriod();
    void salesOfAPeriod();
    void chartSums_data();
    void chartSums();
    void chartOfAnEmptyPeriod();
    void goodsRanking_data();
    void goodsRanking();
    void commissionRanking_data();
    void commissionRanking();
    void reconciliationMarksOnce();
    void reconciliationHistory_data();
    void reconciliationHistory();
};

// The period is half open on whole minutes: the start's minute counts, the
// end's does not; the same minute at both ends holds the rows stamped at
// exactly that minute.
void tst_ReportData::billsOfAPeriod_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("states"); // paid, free, on account ticked: "pfa"
    QTest::addColumn<QStringList>("bills"); // by closing time
    const QDateTime day = at(12, 15, 0), next = at(12, 16, 0);
    QTest::newRow("the day, every state") << day << next << "pfa" << QStringList{"B00", "B12", "F", "A", "B23"};
    QTest::newRow("paid only") << day << next << "p" << QStringList{"B00", "B12", "B23"};
    QTest::newRow("free and on account") << day << next << "fa" << QStringList{"F", "A"};
    QTest::newRow("none ticked: every state") << day << next << "" << QStringList{"B00", "B12", "F", "A", "B23"};
    // 12:30 to 12:31 holds 12:30:00 and 12:30:20, not 12:31.
    QTest::newRow("one minute") << at(12, 15, 12, 30) << at(12, 15, 12, 31) << "pfa" << QStringList{"B12", "F"};
    QTest::newRow("the same minute: stamped at :00 only")
        << at(12, 15, 12, 30) << at(12, 15, 12, 30) << "pfa" << QStringList{"B12"};
    // Seconds of the ends do not count: 12:30:59 starts at 12:30.
    QTest::newRow("ends cut to the minute")
        << at(12, 15, 12, 30, 59) << at(12, 15, 12, 31, 59) << "pfa" << QStringList{"B12", "F"};
    QTest::newRow("nothing in it") << at(12, 17, 0) << at(12, 18, 0) << "pfa" << QStringList{};
}

void tst_ReportData::billsOfAPeriod()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, states);
    QFETCH(QStringList, bills);
    TestSupport::ProgramDir dir;
    bill("B00", at(12, 15, 0, 0, 0), "甲", 0, 10);
    bill("B12", at(12, 15, 12, 30, 0), "甲", 0, 10);
    bill("F", at(12, 15, 12, 30, 20), "甲", 1, 10);
    bill("A", at(12, 15, 18, 0), "乙", 2, 10);
    bill("B23", at(12, 15, 23, 59, 59), "甲", 0, 10);
    bill("BEFORE", at(12, 14, 23, 59, 59), "甲", 0, 10);
    bill("AFTER", at(12, 16, 0, 0, 0), "甲", 0, 10);
    TestSupport::newBill("OPEN").openedAt(at(12, 15, 12)).make();
    const SqlCondition period = periodCondition("Expense.CloseTime", start, end);
    const QString state = billStateCondition(states.contains('p'), states.contains('f'), states.contains('a'));
    QStringList found = keys([&](const RowFn &row) { findBills(period, state, row); });
    found.sort();
    QStringList expected = bills;
    expected.sort();
    QCOMPARE(found, expected);
    // Profit lists the same bills by opening time, here their closing order.
    QCOMPARE(keys([&](const RowFn &row) { incomeBills(periodCondition("CloseTime", start, end), state, row); }), bills);
}

// Counter sales of the business query by their opening, whatever their state.
void tst_ReportData::salesOfAPeriod()
{
    TestSupport::ProgramDir dir;
    sale("S1", at(12, 15, 0), "甲", 0, 5);
    sale("S2", at(12, 15, 19), "甲", 2, 5);
    sale("S3", at(12, 16, 0), "甲", 0, 5);
    sale("S0", at(12, 14, 23, 59, 59), "甲", 0, 5);
    QStringList found = keys(
        [](const RowFn &row) { findSales(periodCondition("OpenTime", at(12, 15, 0), at(12, 16, 0)), row); });
    found.sort();
    QCOMPARE(found, (QStringList{"S1", "S2"}));
    QStringList closed = keys(
        [](const RowFn &row) { incomeSales(periodCondition("CloseTime", at(12, 15, 0), at(12, 16, 0)), row); });
    closed.sort();
    QCOMPARE(closed, (QStringList{"S1", "S2"}));
}

// The chart's groups summed exactly (0.1 + 0.2 + 0.7 is 1, not a hair off),
// free bills left out, a period's last second in and its end out,
// keyed by day, week (from Sunday, week 1 holding 1 January) or month.
void tst_ReportData::chartSums_data()
{
    QTest::addColumn<int>("grouping"); // ChartGrouping
    QTest::addColumn<bool>("counterSales");
    QTest::addColumn<QString>("groups");
    // 1 January 2026 is a Thursday: 1-3 January week 1, Sunday the 4th week 2,
    // 1 February week 6, 8 March week 11 (after 6, as a number).
    QTest::newRow("by day") << int(ChartGrouping::Day) << false
                            << "2026-01-01:0.3000/0.3000/0.1500 2026-01-03:0.7000/0.3000/0.1500 "
                               "2026-01-04:0.0000/0.0000/0.0000 2026-02-01:2.5000/2.5000/1.2500 "
                               "2026-03-08:4.0000/4.0000/2.0000";
    QTest::newRow("by week")
        << int(ChartGrouping::Week) << false
        << "1:1.0000/0.6000/0.3000 2:0.0000/0.0000/0.0000 6:2.5000/2.5000/1.2500 11:4.0000/4.0000/2.0000";
    QTest::newRow("by month") << int(ChartGrouping::Month) << false
                              << "1:1.0000/0.6000/0.3000 2:2.5000/2.5000/1.2500 3:4.0000/4.0000/2.0000";
    // Counter sales: every state, no state condition.
    QTest::newRow("counter sales by month") << int(ChartGrouping::Month) << true << "1:0.3000/0.3000/0.0000";
}

void tst_ReportData::chartSums()
{
    QFETCH(int, grouping);
    QFETCH(bool, counterSales);
    QFETCH(QString, groups);
    TestSupport::ProgramDir dir;
    bill("J1", at(1, 1, 10), "甲", 0, 0.1, 0.1);
    bill("J2", at(1, 1, 11), "甲", 0, 0.2, 0.2);
    bill("J3", at(1, 3, 23, 59, 59), "甲", 0, 0.7, 0.3);
    bill("Z", at(1, 4, 0), "甲", 0, 0, 0); // a bill of 0 still makes its group
    bill("FREE", at(1, 5, 0), "甲", 1, 99, 0); // free: left out below
    bill("F1", at(2, 1, 12), "甲", 0, 2.5, 2.5);
    bill("M1", at(3, 8, 9), "甲", 0, 4, 4);
    bill("LATE", at(4, 1, 0), "甲", 0, 7, 7); // the end's minute
    sale("S1", at(1, 2, 12), "甲", 0, 0.1);
    sale("S2", at(1, 9, 12), "甲", 2, 0.2);
    QVector<ChartGroup> out;
    chartGroups(counterSales, ChartGrouping(grouping), periodCondition("CloseTime", at(1, 1, 0), at(4, 1, 0)),
                PeriodRules::chartStateCondition(true, false), out);
    QCOMPARE(described(out), groups);
}

void tst_ReportData::chartOfAnEmptyPeriod()
{
    TestSupport::ProgramDir dir;
    bill("J1", at(1, 1, 10), "甲", 0, 5, 5);
    QVector<ChartGroup> out{ChartGroup{"stale", Money(), Money(), Money()}};
    chartGroups(false, ChartGrouping::Day, periodCondition("CloseTime", at(6, 1, 0), at(7, 1, 0)), QString(), out);
    QVERIFY(out.isEmpty());
}

// Goods ranked by quantity, then amount, over lines entered in the period and
// not deleted; by goods or by type, room bills or counter sales.
void tst_ReportData::goodsRanking_data()
{
    QTest::addColumn<bool>("counterSales");
    QTest::addColumn<bool>("byType");
    QTest::addColumn<QString>("ranking");
    // 啤酒 0.1 x 3 lines (0.3, 3 yuan) beats 果盘's 0.25 by quantity; 瓜子 and
    // 果盘 tie on 0.25 and go by amount. The deleted 果盘 and the line at the
    // period's end do not count; a line whose deletion mark is empty counts,
    // as every bill sum counts it: 花生 0.25 for 2.50 and 9 for 9.
    QTest::newRow("room bills by goods") << false << false
                                         << "花生 9.25 11.50 | 啤酒 0.3 3.00 | 瓜子 0.25 7.50 | O'Brien 果盘 0.25 1.25";
    // 小吃: 果盘 0.25 + 瓜子 0.25 + 花生 9.25, for 1.25 + 7.50 + 11.50.
    QTest::newRow("room bills by type") << false << true << "小吃 9.75 20.25 | 酒水 0.3 3.00";
    QTest::newRow("counter sales by goods") << true << false << "啤酒 -1 -10.00";
}

void tst_ReportData::goodsRanking()
{
    QFETCH(bool, counterSales);
    QFETCH(bool, byType);
    QFETCH(QString, ranking);
    TestSupport::ProgramDir dir;
    using TestSupport::newBillLine;
    TestSupport::newGoodsType("T1").name("酒水").make();
    TestSupport::newGoodsType("T2").name("小吃").make();
    TestSupport::newGoods("W1").name("啤酒").type("T1").make();
    TestSupport::newGoods("W2").name("O'Brien 果盘").type("T2").make();
    TestSupport::newGoods("W3").name("瓜子").type("T2").make();
    TestSupport::newGoods("W4").name("花生").type("T2").make();
    for (const char *id : {"D1", "D2", "D3"})
        newBillLine("E1", "W1", id).goods(0.1, 10).at(at(12, 15, 10)).make();
    newBillLine("E1", "W2", "D4").goods(0.25, 5).at(at(12, 15, 0)).make();
    newBillLine("E1", "W2", "D5").goods(3, 5).at(at(12, 15, 11)).deleted().make();
    newBillLine("E1", "W2", "D6").goods(5, 5).at(at(12, 16, 0)).make();
    newBillLine("E1", "W3", "D7").goods(0.25, 30).at(at(12, 15, 12)).make();
    newBillLine("E1", "W4", "D8").goods(0.25, 10).at(at(12, 15, 23, 59, 59)).make();
    // A line whose deletion mark is empty is no deleted line.
    newBillLine("E1", "W4", "D9").goods(9, 1).at(at(12, 15, 13)).set("isDel", QVariant()).make();
    newBillLine("S1", "W1", "O1").goods(1, 10).at(at(12, 15, 12)).counterSale().make();
    newBillLine("S1", "W1", "O2").goods(-2, 10).at(at(12, 15, 13)).counterSale().make();
    QVector<RankRow> out;
    rankGoods(counterSales, byType, at(12, 15, 0), at(12, 16, 0), out);
    QCOMPARE(described(out), ranking);
}

// Commission per goods and employee over the lines of bills closed in the
// period; an employee's name is a bound value, quote and all.
void tst_ReportData::commissionRanking_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("ranking");
    QTest::newRow("everyone") << ""
                              << "啤酒 3 30.00 小王 3.00 | 啤酒 1 10.00 O'Neil 1.50";
    QTest::newRow("one, with a quote") << "O'Neil"
                                       << "啤酒 1 10.00 O'Neil 1.50";
    QTest::newRow("a name matched whole, not as a pattern") << "%"
                                                            << "";
}

void tst_ReportData::commissionRanking()
{
    QFETCH(QString, employee);
    QFETCH(QString, ranking);
    TestSupport::ProgramDir dir;
    using TestSupport::newBillLine;
    TestSupport::newGoods("W1").name("啤酒").make();
    bill("E1", at(12, 15, 12), "甲", 0, 40);
    bill("E2", at(12, 16, 0), "甲", 0, 10); // closed at the end: left out
    TestSupport::newBill("OPEN").openedAt(at(12, 15, 12)).make();
    newBillLine("E1", "W1", "D1").goods(2, 10).steward("小王", 2).make();
    newBillLine("E1", "W1", "D2").goods(1, 10).steward("小王", 1).make();
    newBillLine("E1", "W1", "D3").goods(1, 10).steward("O'Neil", 1.5).make();
    newBillLine("E1", "W1", "D4").goods(5, 10).steward("小王", 5).deleted().make();
    newBillLine("E2", "W1", "D5").goods(7, 10).steward("小王", 7).make();
    newBillLine("OPEN", "W1", "D6").goods(9, 10).steward("小王", 9).make();
    QVector<RankRow> out;
    rankCommission(at(12, 15, 0), at(12, 16, 0), employee, out);
    QCOMPARE(described(out), ranking);
}

// The cashier's unreconciled bills and sales (on account never), each marked
// once; a quote in the cashier's name is a bound value.
void tst_ReportData::reconciliationMarksOnce()
{
    TestSupport::ProgramDir dir;
    const QString cashier = "O'Hara";
    bill("E1", at(12, 15, 10), cashier, 0, 10, 10);
    bill("E2", at(12, 15, 9), cashier, 1, 10, 0);
    bill("E3", at(12, 15, 11), cashier, 2, 10, 0); // on account
    bill("E4", at(12, 15, 8), "甲", 0, 10, 10); // another cashier
    bill("E5", at(12, 15, 7), cashier, 0, 10, 10);
    DbAccess::ExecuteSQL("UPDATE Expense SET CheckForm = 'Y' WHERE ExpenseID = 'E5'");
    DbAccess::ExecuteSQL("UPDATE Expense SET CheckForm = '' WHERE ExpenseID = 'E1'");
    // Any mark but an empty one counts as reconciled; a bill without a state is neither kind.
    bill("E6", at(12, 15, 6), cashier, 0, 10, 10);
    DbAccess::ExecuteSQL("UPDATE Expense SET CheckForm = 'N' WHERE ExpenseID = 'E6'");
    bill("E7", at(12, 15, 5), cashier, 0, 10, 10);
    DbAccess::ExecuteSQL("UPDATE Expense SET VoucherState = NULL WHERE ExpenseID = 'E7'");
    sale("S1", at(12, 15, 12), cashier, 0, 5);
    sale("S2", at(12, 15, 13), cashier, 2, 5);

    QCOMPARE(keys([&](const RowFn &row) { uncheckedBills(cashier, row); }), (QStringList{"E2", "E1"}));
    QCOMPARE(keys([&](const RowFn &row) { uncheckedSales(cashier, row); }), QStringList{"S1"});
    QVERIFY(markChecked(false, "E1", cashier));
    QVERIFY(!markChecked(false, "E1", cashier)); // another station marked it first
    QVERIFY(!markChecked(false, "E3", cashier));
    QVERIFY(!markChecked(false, "E4", cashier));
    QVERIFY(!markChecked(false, "E6", cashier));
    QVERIFY(!markChecked(false, "E7", cashier));
    QVERIFY(!markChecked(true, "E2", cashier)); // a bill is no sale
    QVERIFY(markChecked(true, "S1", cashier));
    QCOMPARE(keys([&](const RowFn &row) { uncheckedBills(cashier, row); }), QStringList{"E2"});
    QCOMPARE(keys([&](const RowFn &row) { uncheckedSales(cashier, row); }), QStringList{});
    QCOMPARE(DbAccess::queryValue("SELECT CheckForm FROM Outsale WHERE ExpenseID = 'S1'"), QStringLiteral("Y"));

    addReconciliation(cashier, Money::fromText("12.35"), at(12, 15, 20, 5, 30));
    QCOMPARE(DbAccess::queryValue("SELECT ShouyinName FROM Shouyininfo"), cashier);
    QCOMPARE(DbAccess::queryValue("SELECT theMoney FROM Shouyininfo").toDouble(), 12.35);
    QCOMPARE(DbAccess::queryValue("SELECT theDate FROM Shouyininfo"), QStringLiteral("2026-12-15 20:05:30"));
}

// Reconciliations of the period by a part of the cashier's name: a quote is
// plain text; "%" and "_" act as wildcards.
void tst_ReportData::reconciliationHistory_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("every cashier") << "" << QStringList{"李收银", "王收银", "O'Hara"};
    QTest::newRow("a part") << "收银" << QStringList{"李收银", "王收银"};
    QTest::newRow("a quote") << "O'" << QStringList{"O'Hara"};
    QTest::newRow("no match") << "赵" << QStringList{};
    QTest::newRow("a wildcard") << "_" << QStringList{"李收银", "王收银", "O'Hara"};
}

void tst_ReportData::reconciliationHistory()
{
    QFETCH(QString, part);
    QFETCH(QStringList, found);
    TestSupport::ProgramDir dir;
    addReconciliation("李收银", Money::fromText("10"), at(12, 15, 0));
    addReconciliation("王收银", Money::fromText("20"), at(12, 15, 23, 59, 59));
    addReconciliation("O'Hara", Money::fromText("30"), at(12, 15, 12));
    addReconciliation("李收银", Money::fromText("40"), at(12, 16, 0)); // the end's minute
    QStringList names;
    reconciliations(periodCondition("theDate", at(12, 15, 0), at(12, 16, 0)), part,
                    [&names](const QSqlQuery &q) { names << q.value(HiShouyinName).toString(); });
    names.sort();
    found.sort();
    QCOMPARE(names, found);
}

QEL_ENGINE_TEST_MAIN(tst_ReportData)
#include "tst_reportdata.moc"
