/*
 * Runs the Bills operations against a fresh database for each test. The operations covered are
 * opening a bill, adding and deleting lines, line remarks, marking the list printed, checkout and
 * settling on account, moving and merging rooms, and renaming a member. Most tests build their
 * rows with the TestSupport builders, usually through the shared fixture of three rooms and two
 * goods. Each then calls one Bills operation and reads the tables back with DbAccess, comparing
 * cells as text, as stored figures or as Quantity values. Refusals pass through told(), which
 * flattens a Result's failure into one string, so each expected text carries the message, its
 * caption and its focus box together. Several tests hold the all-or-nothing rule: a refused or
 * faulted operation leaves rooms, bills, lines and stock as they were, even inside a caller's own
 * transaction.
 */
#include "Bills.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Money.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "RoomStates.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>
#include <functional>

using DbAccess::ExecuteSQL;
using DbAccess::query;
using DbAccess::queryValue;

namespace {

// Fixed clock for lines, closings and merges. Its seconds never reach the tables: stored times
// come back as 18:20:00.
const QDateTime At(QDate(2024, 5, 1), QTime(18, 20, 45));

// Two goods (W1 with a type sending it to kitchen station 1), three rooms:
// R1 in use with bill E1, R2 in use with bill E2 (both opened an hour
// before At), R3 idle; bill C closed.
void fixture()
{
    using namespace TestSupport;
    // Station 1 on this type is why W1 lines get isPrint1 set once kitchen printing is switched
    // on, as addLineKitchenStations checks.
    newGoodsType("T1").station(1).make();
    // W1's figures drive most arithmetic below. Price 12 less cost 4.5 leaves 7.5 profit per unit,
    // and every stock check starts from 10.
    newGoods("W1").name("啤酒").price(12).cost(4.5).stock(10).type("T1").make();
    newGoods("W2").name("果盘").price(30).cost(10).stock(5).make();
    // R1 and R2 are in use with E1 and E2, so a merge by room codes 101 and 102 finds those bills.
    // R3 is idle and is where moves go.
    newRoom("R1").code("101").inUse("E1").make();
    newRoom("R2").code("102").inUse("E2").make();
    newRoom("R3").code("103").make();
    // E1's description and opening operator are the columns a move overwrites. The move tests
    // snapshot them to prove a refused move leaves them alone.
    newBill("E1")
        .room("R1")
        .openedAt(At.addSecs(-3600))
        .set("PayLevelID", "P1")
        .description("旧备注")
        .openOperator("甲")
        .make();
    newBill("E2").room("R2").openedAt(At.addSecs(-3600)).set("PayLevelID", "P1").make();
    // C is closed (state 0) on R3, which stands for a bill another station already checked out.
    newBill("C").room("R3").state(0).settlement(0).make();
}

// Reads one cell back as text, so callers compare against strings such as "10". The parameter list
// defaults to empty for SQL that carries its own literals.
QString value(const QString &sql, const DbAccess::Params &params = {})
{
    return queryValue(sql, params);
}

QString stock(const QString &wareID)
{
    // The stock comes back as text. Tests that can produce fractions, such as 9.5, parse it with
    // Quantity before comparing.
    return value("SELECT nownum FROM Ware WHERE WareID = ?", {wareID});
}

int count(const QString &table)
{
    // The table name is pasted into the SQL, so only the fixed table names used in these tests may
    // be passed.
    return value("SELECT COUNT(*) FROM " + table).toInt();
}

Bills::NewLine line(const QString &bill, const QString &ware, const QString &num)
{
    // Every line built here sells at 12, at time At, in room code 101. Individual tests override
    // price, isFree, the steward or the batch code as their case needs.
    Bills::NewLine l;
    l.expenseID = bill;
    l.wareID = ware;
    // The quantity is parsed from text, so "0.5" makes a half unit and "-1" a return.
    l.num = Quantity::fromText(num);
    l.price = Money::fromText("12");
    l.operatorName = "收银甲";
    l.time = At;
    l.theCode = "101";
    return l;
}

// An answer as the desk tells it: empty when done, else the refusal's text,
// its caption after " / " when it has one, and after " → " the box it puts
// the focus in.
template<typename T>
QString told(const Result<T> &answer)
{
    // Success flattens to the empty string, which the data columns use to mean "done".
    if (answer)
        return QString();
    const Failure &f = answer.failure();
    QString text = f.text();
    // The caption and focus are appended only when present. A refusal with just a focus therefore
    // reads as PastRange + " → txtNum".
    if (!f.caption().isEmpty())
        text += " / " + f.caption();
    if (!f.focusName().isEmpty())
        text += " → " + f.focusName();
    return text;
}

// Expected whenever the target bill is missing or no longer open. The add, delete, closed-bill and
// foreign-batch cases all compare against it.
const QString GoneBill = "此消费单号没找到，请检查此单据是否被其它用户删除！建议关闭本窗口，刷新主窗口中的数据后再试！";
// Expected when a bill's total would pass 99,999,999.99. Adding a line adds " → txtNum" to it,
// while a merge shows it with no focus.
const QString PastRange = "金额超出范围，最大为99999999.99！";

// A line added where no read is meant to fail.
Result<Bills::AddedLine> addQuietly(const Bills::NewLine &l)
{
    // Collects any read failure noted during the call, so pending() can be checked right after
    // AddLine returns.
    NotedFailures::Collector reads;
    const Result<Bills::AddedLine> added = Bills::AddLine(l);
    // QTest::qVerify is called directly because QVERIFY returns from the enclosing function, and
    // this one must return a Result. The failure is still recorded against this file and line.
    QTest::qVerify(NotedFailures::pending() == 0, "NotedFailures::pending() == 0", "a read failed", __FILE__, __LINE__);
    return added;
}

// Every row of the rooms, bills and lines, each as its cells joined by '|'.
QStringList storedRows()
{
    // Each table is ordered by its key, so two calls return comparable lists. Equal lists mean no
    // room, bill or line row was added, removed or changed.
    QStringList rows;
    for (const QString &sql :
         {QString("SELECT * FROM The ORDER BY theid"), QString("SELECT * FROM Expense ORDER BY ExpenseID"),
          QString("SELECT * FROM ExpenseDetail ORDER BY DetailID")}) {
        RecordSet rs = query(sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            // Every column is taken, so a change even in a column no test reads would show up.
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.text(c);
            rows << cells.join('|');
        }
    }
    return rows;
}

Bills::Closing closing(Bills::Settlement kind)
{
    // The figures are all different so close() can tell each written column apart. kind picks Paid
    // or OnAccount, which the tests show as VoucherState 0 or 2.
    Bills::Closing c;
    c.closeTime = At;
    c.customerCode = "M1";
    c.closeOperator = "收银乙";
    c.jzr = "张三";
    c.closeDesc = "备注";
    c.theMoney = Money::fromText("80");
    c.expenseMoney = Money::fromText("124.5");
    c.noMoney = Money::fromText("4.5");
    c.freePay = Money::fromText("20");
    c.factPay = Money::fromText("120");
    c.cashPay = Money::fromText("70");
    c.settlement = kind;
    c.income = Money::fromText("66.25");
    return c;
}

} // namespace

// One Qt test slot per behaviour. Each _data slot fills a table that QFETCH reads in the slot of
// the same name, and init runs before every slot.
class tst_Bills : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test slot to reset shared setup values.
    void init();
    void openWritesTheOpeningColumns();
    void openWithoutWaiterLeavesItUnset();
    void addLine_data();
    void addLine();
    void addLineStartsOrJoinsABatch();
    void addLineAtTheBillLimit_data();
    void addLineAtTheBillLimit();
    void addLineOntoABillNotOpen_data();
    void addLineOntoABillNotOpen();
    void addLineWithVanishedGoods();
    void addLineReadsGoodsPricesToTheFen();
    void addLineKitchenStations();
    void addLineWhenTheStationsCannotBeRead();
    void addLineRolledBackWithTheCaller();
    void deleteLine_data();
    void deleteLine();
    void lineRemark();
    void markListPrinted();
    void close_data();
    void close();
    void closeWritesCardColumnsOnlyForACardPart();
    void move_data();
    void move();
    void merge_data();
    void merge();
    void mergePastTheRange_data();
    void mergePastTheRange();
    void mergeCarriesTheStayWithoutItsMinimum_data();
    void mergeCarriesTheStayWithoutItsMinimum();
    void mergeRefusesADamagedFigure_data();
    void mergeRefusesADamagedFigure();
    void refusalInTheCallersTransactionUndoesItsWrites_data();
    void refusalInTheCallersTransactionUndoesItsWrites();
    void failureAtEachWriteLeavesNothing_data();
    void failureAtEachWriteLeavesNothing();
    void renameMember();
};

void tst_Bills::init()
{
    // Replaces the setup record with a default-built one, so a switch flipped by changeSettings in
    // one test does not reach the next.
    SystemInfo::setSetupValue({});
}

void tst_Bills::openWritesTheOpeningColumns()
{
    TestSupport::ProgramDir dir;
    Bills::Opening o;
    o.theID = "R3";
    // Opened at 14:05:59 but stored as 14:05:00, so the seconds are dropped, not rounded up to the
    // next minute.
    o.openTime = QDateTime(QDate(2024, 5, 1), QTime(14, 5, 59));
    o.description = "生日";
    o.openOperator = "收银甲";
    o.customerNum = 4;
    o.markerCode = "A-17";
    o.startMoney = Money::fromText("25.5");
    // false is stored as IsUseMinMoney 0. The next test shows an untouched Opening gives 1.
    o.useMinMoney = false;
    o.employeeName = "小王";
    o.employeeID = "EMP1";
    o.payLevelID = "P2";
    o.payLevelType = 1;
    // A non-empty id is the only sign of success open returns. The new row is then looked up by
    // that id.
    const QString id = Bills::open(o);
    QVERIFY(!id.isEmpty());
    const RecordSet rs = query("SELECT * FROM Expense WHERE ExpenseID = ?", {id});
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("theid"), QStringLiteral("R3"));
    QCOMPARE(rs.text("OpenTime"), QStringLiteral("2024-05-01 14:05:00"));
    QCOMPARE(rs.integer("State"), qint64(1));
    QCOMPARE(rs.text("Description"), QStringLiteral("生日"));
    QCOMPARE(rs.text("openOperator"), QStringLiteral("收银甲"));
    QCOMPARE(rs.integer("CustomerNum"), qint64(4));
    QCOMPARE(rs.text("markerCode"), QStringLiteral("A-17"));
    QCOMPARE(rs.figure("StartMoney").value, Money::fromText("25.5"));
    QCOMPARE(rs.integer("IsUseMinMoney"), qint64(0));
    QCOMPARE(rs.text("employeename"), QStringLiteral("小王"));
    QCOMPARE(rs.text("employeeID"), QStringLiteral("EMP1"));
    QCOMPARE(rs.text("PayLevelID"), QStringLiteral("P2"));
    QCOMPARE(rs.integer("payLevelType"), qint64(1));
    // A fresh bill has no close time and no voucher state, matching the open-bill rows of
    // close_data.
    QVERIFY(rs.isNull("CloseTime"));
    QVERIFY(rs.isNull("VoucherState"));
}

void tst_Bills::openWithoutWaiterLeavesItUnset()
{
    TestSupport::ProgramDir dir;
    Bills::Opening o;
    o.theID = "R3";
    o.openTime = At;
    o.customerNum = 1;
    // Only the room, time and guest count are set. The checks below show the defaults the rest of
    // the Opening leaves.
    const QString id = Bills::open(o);
    const RecordSet rs = query("SELECT * FROM Expense WHERE ExpenseID = ?", {id});
    // With no employee the id column stays NULL, while the name reads back as empty text. The
    // default useMinMoney is stored as 1 and the default payLevelType as 0.
    QVERIFY(rs.isNull("employeeID"));
    QCOMPARE(rs.text("employeename"), QString());
    QCOMPARE(rs.integer("IsUseMinMoney"), qint64(1));
    QCOMPARE(rs.integer("payLevelType"), qint64(0));
}

void tst_Bills::addLine_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<bool>("isFree");
    QTest::addColumn<QString>("steward");
    QTest::addColumn<bool>("keepStock");
    QTest::addColumn<QString>("expenseMoney");
    QTest::addColumn<QString>("oughtMoney");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("stockAfter");

    // Price 12, cost 4.5, commission 1.5 per unit, stock 10.
    QTest::newRow("plain sale") << "2" << false << "" << false << "24"
                                << "24"
                                << "0"
                                << "15"
                                << "10";
    // The plain sale above and this row are the same sale: 2 x 12 = 24 due and 2 x 7.5 = 15
    // income. Stock stays 10 without stock keeping and drops to 8 with it.
    QTest::newRow("sale with stock keeping") << "2" << false << "" << true << "24"
                                             << "24"
                                             << "0"
                                             << "15"
                                             << "8";
    // A half unit with a steward gives 0.5 x 12 = 6 due and commission 0.5 x 1.5 = 0.75. Income is
    // 0.5 x 7.5 = 3.75, so the commission is not taken out of it.
    QTest::newRow("half unit") << "0.5" << false << "小李" << true << "6"
                               << "6"
                               << "0.75"
                               << "3.75"
                               << "9.5";
    // For a gift, the 12 is still recorded as expense and the 7.5 as income, but oughtMoney is 0.
    // Stock still drops by one.
    QTest::newRow("gift") << "1" << true << "" << true << "12"
                          << "0"
                          << "0"
                          << "7.5"
                          << "9";
    // A return of one unit turns every figure negative, the commission included, and stock rises
    // to 11.
    QTest::newRow("return raises stock") << "-1" << false << "小李" << true << "-12"
                                         << "-12"
                                         << "-1.5"
                                         << "-7.5"
                                         << "11";
    // A gift return without stock keeping leaves stock at 10 even though the quantity is -2. The
    // due amount is still 0.
    QTest::newRow("gift return") << "-2" << true << "" << false << "-24"
                                 << "0"
                                 << "0"
                                 << "-15"
                                 << "10";
}

void tst_Bills::addLine()
{
    QFETCH(QString, num);
    QFETCH(bool, isFree);
    QFETCH(QString, steward);
    QFETCH(bool, keepStock);
    QFETCH(QString, expenseMoney);
    QFETCH(QString, oughtMoney);
    QFETCH(QString, commission);
    QFETCH(QString, income);
    QFETCH(QString, stockAfter);

    TestSupport::ProgramDir dir;
    fixture();
    // Stock keeping is set per row. The lambda edits the setup record in place.
    TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = keepStock; });
    Bills::NewLine l = line("E1", "W1", num);
    l.isFree = isFree;
    l.stewardName = steward;
    // Commission per unit is offered on every row. The rows show it lands on the line only when a
    // steward is named.
    l.commissionPerUnit = Money::fromText("1.5");
    const Result<Bills::AddedLine> added = addQuietly(l);
    QCOMPARE(told(added), QString());

    const RecordSet rs = query("SELECT * FROM ExpenseDetail WHERE DetailID = ?", {added->detailID});
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("ExpenseID"), QStringLiteral("E1"));
    QCOMPARE(rs.text("wareID"), QStringLiteral("W1"));
    // num is read as a stored figure and carried into a Quantity through its raw value. Halves and
    // negatives are therefore compared exactly, not as text.
    QCOMPARE(Quantity::fromRaw(StoredFigure::read(rs.value("num")).value.raw()), Quantity::fromText(num));
    QCOMPARE(rs.figure("Price").value, Money::fromText("12"));
    QCOMPARE(rs.figure("thePrice").value, Money::fromText("12"));
    QCOMPARE(rs.figure("ExpenseMoney").value, Money::fromText(expenseMoney));
    QCOMPARE(rs.figure("oughtMoney").value, Money::fromText(oughtMoney));
    QCOMPARE(rs.integer("isFree"), qint64(isFree ? 1 : 0));
    QCOMPARE(rs.figure("TiChengMoney").value, Money::fromText(commission));
    // Other1 holds the steward: NULL when none was given, otherwise the name.
    QCOMPARE(rs.isNull("Other1"), steward.isEmpty());
    QCOMPARE(rs.text("Other1"), steward);
    QCOMPARE(rs.figure("Income").value, Money::fromText(income));
    QCOMPARE(rs.text("operatorname"), QStringLiteral("收银甲"));
    // Stored to the minute: At's 45 seconds are gone.
    QCOMPARE(rs.text("ExpenseTime"), QStringLiteral("2024-05-01 18:20:00"));
    QCOMPARE(rs.text("theCode"), QStringLiteral("101"));
    QCOMPARE(Quantity::fromText(stock("W1")), Quantity::fromText(stockAfter));
    // W2 is untouched, so only the sold goods' stock moves.
    QCOMPARE(stock("W2"), QStringLiteral("5"));
}

void tst_Bills::addLineStartsOrJoinsABatch()
{
    TestSupport::ProgramDir dir;
    fixture();
    const Result<Bills::AddedLine> first = addQuietly(line("E1", "W1", "1"));
    // The first line of a batch uses its own detail id as the batch code.
    QCOMPARE(first->batchCode, first->detailID);
    Bills::NewLine next = line("E1", "W2", "1");
    // Passing that code on makes the second line join the batch instead of starting one.
    next.batchCode = first->batchCode;
    const Result<Bills::AddedLine> second = addQuietly(next);
    QVERIFY(second->detailID != first->detailID);
    QCOMPARE(second->batchCode, first->detailID);
    // thisCode is the column holding the batch code, so both lines count under the first line's
    // id.
    QCOMPARE(value("SELECT COUNT(*) FROM ExpenseDetail WHERE thisCode = ?", {first->detailID}), QStringLiteral("2"));
}

void tst_Bills::addLineAtTheBillLimit_data()
{
    QTest::addColumn<double>("onBill"); // a line already on E1, amount due
    QTest::addColumn<bool>("deleted"); // that line deleted
    QTest::addColumn<QString>("roomCharge"); // E1's room charge: what it carried (its plan is gone)
    QTest::addColumn<QString>("payMoneyFormat");
    QTest::addColumn<QString>("price"); // the new line: one unit at this price
    QTest::addColumn<double>("minimum"); // E1's minimum spend, on a plan whose time costs nothing
    QTest::addColumn<bool>("added");

    // 99,999,999.99 is the most a bill's goods take.
    QTest::newRow("up to the most exactly") << 99999999.0 << false << "0"
                                            << "0"
                                            << "0.99" << 0.0 << true;
    // 99,999,999 + 1 = 100,000,000, one fen past the most, so the line is refused.
    QTest::newRow("a fen past the most") << 99999999.0 << false << "0"
                                         << "0"
                                         << "1" << 0.0 << false;
    // With the bill already at the most, even 0.01 more is refused.
    QTest::newRow("at the most, a fen more") << 99999999.99 << false << "0"
                                             << "0"
                                             << "0.01" << 0.0 << false;
    // The deleted 99,999,999.99 line is left out, so 0 + 1 fits.
    QTest::newRow("a deleted line does not count") << 99999999.99 << true << "0"
                                                   << "0"
                                                   << "1" << 0.0 << true;
    // A return of 1 takes 99,999,999.99 down to 99,999,998.99, which is accepted.
    QTest::newRow("a return brings it down") << 99999999.99 << false << "0"
                                             << "0"
                                             << "-1" << 0.0 << true;
    // The room charge at that moment counts too: goods 99,999,000 + room 999.
    QTest::newRow("goods and room charge the most exactly") << 99999000.0 << false << "999"
                                                            << "0"
                                                            << "0.99" << 0.0 << true;
    // 99,999,000 + 999 + 1 = 100,000,000: the room charge pushes the sale one fen over.
    QTest::newRow("goods and room charge a fen past the most") << 99999000.0 << false << "999"
                                                               << "0"
                                                               << "1" << 0.0 << false;
    // 99,999,999.50 fits to the fen but rounds to 100,000,000.
    QTest::newRow("amount due rounded past the most") << 99999000.0 << false << "999.49"
                                                      << "2"
                                                      << "0.01" << 0.0 << false;
    // The room charge grew the bill to 100,000,500: a sale makes it worse, a
    // return brings it back towards what checkout takes.
    QTest::newRow("a sale on a bill past the most") << 99999000.0 << false << "1500"
                                                    << "0"
                                                    << "1" << 0.0 << false;
    // The bill stays past the most after the return (100,000,500 - 1), yet the return is let
    // through because it lowers the bill.
    QTest::newRow("a return on a bill past the most") << 99999000.0 << false << "1500"
                                                      << "0"
                                                      << "-1" << 0.0 << true;
    // Refused even though 100,000,000 - 1 = 99,999,999 would fit. The total after the line is
    // therefore not the only thing checked here.
    QTest::newRow("room charge alone past the most") << 0.0 << false << "100000000"
                                                     << "0"
                                                     << "-1" << 0.0 << false;
    // The minimum counts the new line with the goods: 1,000 of minimum on no
    // goods is 1,000 of room charge, but a line of 99,999,000 meets it, so the
    // room charge is 0 and the bill 99,999,000.
    QTest::newRow("a line that meets the minimum") << 0.0 << false << "0"
                                                   << "0"
                                                   << "99999000" << 1000.0 << true;
    // Goods 500 and a line of 99,999,000: the minimum is met, nothing of it is charged.
    QTest::newRow("a line that passes the minimum with goods") << 500.0 << false << "0"
                                                               << "0"
                                                               << "99999000" << 1000.0 << true;
}

void tst_Bills::addLineAtTheBillLimit()
{
    QFETCH(double, onBill);
    QFETCH(bool, deleted);
    QFETCH(QString, roomCharge);
    QFETCH(QString, payMoneyFormat);
    QFETCH(QString, price);
    QFETCH(double, minimum);
    QFETCH(bool, added);

    TestSupport::ProgramDir dir;
    fixture();
    // Saved through the settings store rather than changeSettings. Under "2", an amount due of
    // 99,999,999.50 counts as 100,000,000.
    QVERIFY(SettingsStore::SaveSetupValue("PayMoneyFormat", payMoneyFormat));
    // oldMoney is the room charge the bill carries. E1's plan P1 is not created in this test, so
    // this carried amount is its whole room charge.
    ExecuteSQL("UPDATE Expense SET oldMoney = ? WHERE ExpenseID = 'E1'", {Money::fromText(roomCharge).toVariant()});
    if (minimum != 0) {
        // The slot's time costs nothing, so the only room charge is whatever part of the 1,000
        // minimum the goods leave unmet.
        TestSupport::newPricePlan("PM").byTime().slot(1, 0, 24, 0).slotMinimum(1, minimum).make();
        // The opening time is exactly an hour before At, inside the plan's one slot.
        ExecuteSQL("UPDATE Expense SET PayLevelID = 'PM', payLevelType = 1, IsUseMinMoney = 1, "
                   "OpenTime = '2024-05-01 17:20:45' WHERE ExpenseID = 'E1'");
    }
    // D1 is the line already on E1, with onBill as its amount due. It may be marked deleted.
    TestSupport::newBillLine("E1", "W2", "D1").due(onBill).deleted(deleted).make();
    Bills::NewLine l = line("E1", "W1", "1");
    l.price = Money::fromText(price);
    const Result<Bills::AddedLine> result = addQuietly(l);
    // A refusal focuses the quantity box and writes nothing, so exactly one line remains.
    QCOMPARE(told(result), added ? QString() : PastRange + " → txtNum");
    QCOMPARE(count("ExpenseDetail"), added ? 2 : 1);
}

void tst_Bills::addLineOntoABillNotOpen_data()
{
    QTest::addColumn<QString>("bill");
    QTest::newRow("closed by another station") << "C";
    QTest::newRow("merged away or deleted") << "GONE";
}

void tst_Bills::addLineOntoABillNotOpen()
{
    QFETCH(QString, bill);
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    // The closed bill C and the missing GONE get the same text.
    QCOMPARE(told(addQuietly(line(bill, "W1", "3"))), GoneBill);
    QCOMPARE(count("ExpenseDetail"), 0);
    // Stock keeping is on, yet stock stays 10. A refused add leaves stock alone as well as the
    // lines.
    QCOMPARE(stock("W1"), QStringLiteral("10"));
}

void tst_Bills::addLineWithVanishedGoods()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    // A goods id with no Ware row is still saved as a line.
    const Result<Bills::AddedLine> added = addQuietly(line("E1", "NOPE", "2"));
    QCOMPARE(told(added), QString());
    const RecordSet rs = query("SELECT * FROM ExpenseDetail WHERE DetailID = ?", {added->detailID});
    // With no goods row there is no list price or cost, so thePrice and Income stay NULL.
    // oughtMoney still comes from the line's own price: 2 x 12 = 24.
    QVERIFY(rs.isNull("thePrice"));
    QVERIFY(rs.isNull("Income"));
    QCOMPARE(rs.figure("oughtMoney").value, Money::fromText("24"));
}

// Goods stored with prices below the fen (before they were kept to it): the
// line keeps the list price and the profit as the goods list shows them.
void tst_Bills::addLineReadsGoodsPricesToTheFen()
{
    TestSupport::ProgramDir dir;
    fixture();
    // Prices below the fen, written straight into Ware.
    ExecuteSQL("UPDATE Ware SET Price = 6.666, ProcurePrice = 4.444 WHERE WareID = 'W2'");
    Bills::NewLine l = line("E1", "W2", "3");
    l.price = Money::fromText("6.67");
    const Result<Bills::AddedLine> added = addQuietly(l);
    QCOMPARE(told(added), QString());
    const RecordSet rs = query("SELECT * FROM ExpenseDetail WHERE DetailID = ?", {added->detailID});
    // 6.666 is read as 6.67 and 4.444 as 4.44. The profit uses those fen values, 3 x 2.23 = 6.69,
    // not 3 x 2.222.
    QCOMPARE(rs.figure("thePrice").value, Money::fromText("6.67"));
    QCOMPARE(rs.figure("Income").value, Money::fromText("6.69")); // 3 x (6.67 - 4.44)
    // 3 x 6.67 = 20.01 due.
    QCOMPARE(rs.figure("oughtMoney").value, Money::fromText("20.01"));
}

void tst_Bills::addLineKitchenStations()
{
    TestSupport::ProgramDir dir;
    fixture();
    // Added while kitchen printing is off.
    const QString off = addQuietly(line("E1", "W1", "1"))->detailID;
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
    const QString on = addQuietly(line("E1", "W1", "1"))->detailID;
    // With printing off, isPrint1 is left NULL. With it on, W1's station 1 gets 1 and station 2
    // gets 0.
    QVERIFY(query("SELECT isPrint1 FROM ExpenseDetail WHERE DetailID = ?", {off}).isNull("isPrint1"));
    const RecordSet rs = query("SELECT isPrint1, isPrint2 FROM ExpenseDetail WHERE DetailID = ?", {on});
    QCOMPARE(rs.integer("isPrint1"), qint64(1));
    QCOMPARE(rs.integer("isPrint2"), qint64(0));
}

// The stations' read failing does not stop the line: it is saved without
// them, nothing is shown, and the failure comes back for the window.
void tst_Bills::addLineWhenTheStationsCannotBeRead()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
    TestSupport::MessageRecorder boxes;
    NotedFailures::Collector reads;
    // The first read is made to fail. AddLine is called without addQuietly, because here a noted
    // failure is expected rather than an error.
    DbAccess::failReadAt(1);
    const Result<Bills::AddedLine> added = Bills::AddLine(line("E1", "W1", "1"));
    // Set back to 0 before the checks below read the tables.
    DbAccess::failReadAt(0);
    const std::vector<Failure> failed = NotedFailures::take();
    QCOMPARE(told(added), QString());
    // The failed read shows no message box. If one was shown, its texts are printed with the
    // failure.
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
    // Exactly one failure comes back to the caller, naming the read procedure that failed.
    QCOMPARE(failed.size(), size_t(1));
    QCOMPARE(failed[0].readProcedure(), QStringLiteral("GetRecordSet"));
    const RecordSet rs = query("SELECT isPrint1 FROM ExpenseDetail WHERE DetailID = ?", {added->detailID});
    QCOMPARE(rs.recordCount(), 1);
    // The line exists but carries no station marks.
    QVERIFY(rs.isNull("isPrint1"));
}

void tst_Bills::addLineRolledBackWithTheCaller()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    {
        // Never committed, so leaving this block rolls back everything done inside it.
        DbConnection::Transaction transaction;
        QCOMPARE(told(addQuietly(line("E1", "W1", "3"))), QString());
        // AddLine works inside the caller's transaction and leaves it open.
        QVERIFY(DbConnection::inTransaction());
    }
    QVERIFY(!DbConnection::inTransaction());
    // Both the line and the stock change are gone, so AddLine wrote nothing outside the caller's
    // transaction.
    QCOMPARE(count("ExpenseDetail"), 0);
    QCOMPARE(stock("W1"), QStringLiteral("10"));
}

void tst_Bills::deleteLine_data()
{
    QTest::addColumn<QString>("closeBill"); // "1": the bill is closed before the delete
    QTest::addColumn<QString>("batch"); // batch code passed ("*" the line's own)
    QTest::addColumn<QString>("key"); // line key ("*" the line's own)
    QTest::addColumn<QString>("result"); // the refusal; empty: deleted
    QTest::addColumn<QString>("stockAfter");

    // The line sold 3 of stock 10 with stock keeping on.
    QTest::newRow("own batch") << ""
                               << "*"
                               << "*"
                               << ""
                               << "10";
    // An empty batch code is accepted, just like the line's own.
    QTest::newRow("no batch asked") << ""
                                    << ""
                                    << "*"
                                    << ""
                                    << "10";
    // A batch code that is not the line's is refused with the gone-bill text, and stock stays at
    // 7.
    QTest::newRow("line of another batch") << ""
                                           << "OTHER"
                                           << "*" << GoneBill << "7";
    // Closing E1 after the sale makes the delete refused.
    QTest::newRow("bill closed meanwhile") << "1"
                                           << "*"
                                           << "*" << GoneBill << "7";
    // A key with no line gets its own not-found text instead of the gone-bill one.
    QTest::newRow("line already gone") << ""
                                       << "*"
                                       << "NOPE"
                                       << "未找到您要删除的数据，可能已被删除！"
                                       << "7";
}

void tst_Bills::deleteLine()
{
    QFETCH(QString, closeBill);
    QFETCH(QString, batch);
    QFETCH(QString, key);
    QFETCH(QString, result);
    QFETCH(QString, stockAfter);

    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    const Result<Bills::AddedLine> added = addQuietly(line("E1", "W1", "3"));
    // Stock keeping took the sale of 3 off the 10.
    QCOMPARE(stock("W1"), QStringLiteral("7"));
    if (!closeBill.isEmpty())
        ExecuteSQL("UPDATE Expense SET State = 0 WHERE ExpenseID = 'E1'");
    // "*" stands for the added line's own id or batch code.
    const QString detailID = key == "*" ? added->detailID : key;
    const QString batchCode = batch == "*" ? added->batchCode : batch;
    QCOMPARE(told(Bills::DeleteLine(detailID, batchCode)), result);
    // A delete removes the only line, and stock returns to 10 only when the delete goes through.
    QCOMPARE(count("ExpenseDetail"), result.isEmpty() ? 0 : 1);
    QCOMPARE(stock("W1"), stockAfter);
}

void tst_Bills::lineRemark()
{
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::MessageRecorder rec;
    const Result<Bills::AddedLine> a = addQuietly(line("E1", "W1", "1"));
    const Result<Bills::AddedLine> b = addQuietly(line("E1", "W2", "1"));
    // The third argument is the remark the window showed. The write goes through while it matches
    // what is stored, here nothing.
    QVERIFY(Bills::setLineRemark(a->detailID, " 少冰 ", ""));
    // Spaces around the remark are kept as given.
    QCOMPARE(value("SELECT Description FROM ExpenseDetail WHERE DetailID = ?", {a->detailID}), QString(" 少冰 "));
    // Only line a is changed.
    QVERIFY(value("SELECT Description FROM ExpenseDetail WHERE DetailID = ?", {b->detailID}).isEmpty());
    // Shown empty, but 少冰 stored since: refused, naming it.
    const Result<Bills::RemarkWrite> refused = Bills::setLineRemark(a->detailID, "加辣", "");
    QVERIFY(!refused);
    // The refusal text is built by lineRemarkChangedText from the stored remark, so it names what
    // is actually stored.
    QCOMPARE(refused.failure().text(), Bills::lineRemarkChangedText(" 少冰 "));
    QCOMPARE(value("SELECT Description FROM ExpenseDetail WHERE DetailID = ?", {a->detailID}), QString(" 少冰 "));
    // Clearing works once the shown text matches the stored one, spaces included.
    QVERIFY(Bills::setLineRemark(a->detailID, "", " 少冰 "));
    QCOMPARE(value("SELECT Description FROM ExpenseDetail WHERE DetailID = ?", {a->detailID}), QString());
    // A missing line is not a failure: the call succeeds with RemarkWrite::Gone.
    const Result<Bills::RemarkWrite> gone = Bills::setLineRemark("GONE", "加辣", "");
    QVERIFY2(gone, qPrintable(TestSupport::whyFailed(gone)));
    QCOMPARE(*gone, Bills::RemarkWrite::Gone);
    // None of these calls shows a message box, the refusal included.
    QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
}

// Only an open bill is marked, and only that bill.
void tst_Bills::markListPrinted()
{
    TestSupport::ProgramDir dir;
    fixture();
    QVERIFY(Bills::markListPrinted("E1"));
    // The mark is stored as "1" in Other2.
    QCOMPARE(value("SELECT Other2 FROM Expense WHERE ExpenseID = 'E1'"), QString("1"));
    QVERIFY(value("SELECT Other2 FROM Expense WHERE ExpenseID = 'E2'").isEmpty());
    // C is closed, so the mark is refused and nothing is written.
    QVERIFY(!Bills::markListPrinted("C"));
    QVERIFY(value("SELECT Other2 FROM Expense WHERE ExpenseID = 'C'").isEmpty());
    // A missing bill is refused too.
    QVERIFY(!Bills::markListPrinted("GONE"));
}

void tst_Bills::close_data()
{
    QTest::addColumn<bool>("settlement"); // settle a bill on account instead of a checkout
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("voucherState");
    QTest::addColumn<bool>("changed");

    // A null VoucherState with State 1 is an open bill, the only state a checkout changes.
    QTest::newRow("checkout of an open bill") << false << 1 << QVariant() << true;
    QTest::newRow("checkout of a bill closed meanwhile") << false << 0 << QVariant(0) << false;
    // VoucherState 2 is a bill put on account. A checkout refuses it, while settling accepts it.
    QTest::newRow("checkout of a bill put on account") << false << 0 << QVariant(2) << false;
    QTest::newRow("settling a bill on account") << true << 0 << QVariant(2) << true;
    // Settling works only on State 0 with VoucherState 2. Voucher states 0 and 1, and an open
    // bill, are refused.
    QTest::newRow("settling a bill already settled") << true << 0 << QVariant(0) << false;
    QTest::newRow("settling a bill settled free") << true << 0 << QVariant(1) << false;
    QTest::newRow("settling an open bill") << true << 1 << QVariant() << false;
}

void tst_Bills::close()
{
    QFETCH(bool, settlement);
    QFETCH(int, state);
    QFETCH(QVariant, voucherState);
    QFETCH(bool, changed);

    TestSupport::ProgramDir dir;
    // "早" in CloseOperator is a marker: a refused call must leave it in place.
    TestSupport::newBill("E1").state(state).set("VoucherState", voucherState).set("CloseOperator", "早").make();
    const Bills::Closing c = closing(Bills::Paid);
    // Both calls return true only when they changed the bill.
    QCOMPARE(settlement ? Bills::settleOnAccount("E1", c) : Bills::close("E1", c), changed);
    const RecordSet rs = query("SELECT * FROM Expense WHERE ExpenseID = 'E1'");
    if (!changed) {
        QCOMPARE(rs.integer("State"), qint64(state));
        QCOMPARE(rs.text("CloseOperator"), QStringLiteral("早"));
        return;
    }
    QCOMPARE(rs.text("CloseTime"), QStringLiteral("2024-05-01 18:20:00"));
    QCOMPARE(rs.text("CustomerCode"), QStringLiteral("M1"));
    QCOMPARE(rs.text("CloseOperator"), QStringLiteral("收银乙"));
    QCOMPARE(rs.text("jzr"), QStringLiteral("张三"));
    QCOMPARE(rs.integer("State"), qint64(0));
    QCOMPARE(rs.text("CloseDesc"), QStringLiteral("备注"));
    QCOMPARE(rs.figure("theMoney").value, Money::fromText("80"));
    QCOMPARE(rs.figure("ExpenseMoney").value, Money::fromText("124.5"));
    // oughtMoney receives the same 124.5 as ExpenseMoney, since Closing has no separate figure for
    // it.
    QCOMPARE(rs.figure("oughtMoney").value, Money::fromText("124.5"));
    QCOMPARE(rs.figure("NoMoney").value, Money::fromText("4.5"));
    QCOMPARE(rs.figure("freepay").value, Money::fromText("20"));
    QCOMPARE(rs.figure("factpay").value, Money::fromText("120"));
    QCOMPARE(rs.figure("CashPay").value, Money::fromText("70"));
    // A Paid closing writes VoucherState 0, also when it settles a bill that was on account.
    QCOMPARE(rs.integer("VoucherState"), qint64(0));
    QCOMPARE(rs.figure("Income").value, Money::fromText("66.25"));
}

void tst_Bills::closeWritesCardColumnsOnlyForACardPart()
{
    TestSupport::ProgramDir dir;
    TestSupport::newBill("E1").make();
    TestSupport::newBill("E2").make();
    Bills::Closing withCard = closing(Bills::Paid);
    // A card part of 30 paid with card M1.
    withCard.cardPay = Money::fromText("30");
    withCard.cardCode = "M1";
    QVERIFY(Bills::close("E1", withCard));
    QVERIFY(Bills::close("E2", closing(Bills::OnAccount)));
    const RecordSet e1 = query("SELECT * FROM Expense WHERE ExpenseID = 'E1'");
    QCOMPARE(e1.figure("chongzhipay").value, Money::fromText("30"));
    QCOMPARE(e1.text("chongzhiIDCare"), QStringLiteral("M1"));
    const RecordSet e2 = query("SELECT * FROM Expense WHERE ExpenseID = 'E2'");
    // Without a card part the card columns stay NULL. The OnAccount closing writes VoucherState 2.
    QVERIFY(e2.isNull("chongzhipay"));
    QVERIFY(e2.isNull("chongzhiIDCare"));
    QCOMPARE(e2.integer("VoucherState"), qint64(2));
}

void tst_Bills::move_data()
{
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result"); // the refusal; empty: moved
    // Refused when the target room is taken, with the focus on the new room code box.
    const QString taken = "您要更换的包厢已被占用或暂停使用，请重新输入！ → txtNewHouseCode";
    const QString movedAway = "此消费单已被其他用户结帐或换台，请关闭本窗口，刷新主窗口中的数据后再试！";

    QTest::newRow("to an idle room") << "E1"
                                     << "R1"
                                     << "R3"
                                     << "";
    // R2 holds E2.
    QTest::newRow("to a room in use") << "E1"
                                      << "R1"
                                      << "R2" << taken;
    // Moving to the room the bill is already in counts as taken.
    QTest::newRow("to its own room") << "E1"
                                     << "R1"
                                     << "R1" << taken;
    // E1 is in R1, so a move that names R2 as its current room is refused.
    QTest::newRow("bill no longer in the old room") << "E1"
                                                    << "R2"
                                                    << "R3" << movedAway;
    // A closed bill cannot be moved.
    QTest::newRow("closed bill") << "C"
                                 << "R3"
                                 << "R3" << movedAway;
}

void tst_Bills::move()
{
    QFETCH(QString, bill);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, result);
    const bool moved = result.isEmpty();

    TestSupport::ProgramDir dir;
    fixture();
    // Adds a room type on plan P2, the plan passed in the Move.
    TestSupport::newRoomType("A2").plan("P2").make();
    // Captures room states plus the bill columns a move writes, so a refusal can be shown to
    // change none of them.
    const auto snapshot = [] {
        QStringList rows;
        for (const QString &sql : {QString("SELECT theid, State, ExpenseID FROM The ORDER BY theid"),
                                   QString("SELECT ExpenseID, theid, PayLevelID, Description, openOperator, State "
                                           "FROM Expense ORDER BY ExpenseID")}) {
            RecordSet rs = query(sql);
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QStringList cells;
                for (int c = 0; c < rs.fieldCount(); ++c)
                    cells << rs.text(c);
                rows << cells.join('|');
            }
        }
        return rows;
    };
    const QStringList before = snapshot();
    // The last field equals E1's description as the fixture stored it.
    Bills::Move m{bill, from, to, "P2", "新备注\r\n", "收银乙", "旧备注"};
    QCOMPARE(told(Bills::moveTo(m)), result);
    if (!moved) {
        QCOMPARE(snapshot(), before);
        return;
    }
    // The old room is freed with no bill, and the new one becomes in use with E1.
    QCOMPARE(RoomStates::read("R1").state.toInt(), 0);
    QCOMPARE(RoomStates::read("R1").expenseID, QString());
    QCOMPARE(RoomStates::read("R3").state.toInt(), 1);
    QCOMPARE(RoomStates::read("R3").expenseID, QStringLiteral("E1"));
    const RecordSet rs = query("SELECT * FROM Expense WHERE ExpenseID = 'E1'");
    QCOMPARE(rs.text("theid"), QStringLiteral("R3"));
    QCOMPARE(rs.text("PayLevelID"), QStringLiteral("P2"));
    // The description is stored exactly, line break included.
    QCOMPARE(rs.text("Description"), QStringLiteral("新备注\r\n"));
    QCOMPARE(rs.text("openOperator"), QStringLiteral("收银乙"));
    QCOMPARE(rs.integer("State"), qint64(1));
}

void tst_Bills::merge_data()
{
    QTest::addColumn<QString>("merged");
    QTest::addColumn<QString>("receiving");
    QTest::addColumn<QString>("result"); // the refusal; empty: merged
    QTest::addColumn<QString>("chargedBill"); // the bill whose room charge was worked out
    QTest::addColumn<QString>("chargedReceiving"); // the receiving bill whose room charge was worked out

    // Refusal on the merged side, with caption and focus on the first box.
    const QString mergedNotInUse = "请检查要并台的包厢号是否正确，或者是此包厢并没有开台消费！ / 错误的包厢号 → txt1";
    const QString receivingNotInUse
        = "请检查要并入的包厢号是否正确，或者是此包厢并没有开台消费！ / 错误的包厢号 → txt2";
    QTest::newRow("two rooms in use") << "101"
                                      << "102"
                                      << ""
                                      << "E1"
                                      << "E2";
    // E9 is not the bill in 101, so the merge is refused as if that room were not in use.
    QTest::newRow("merged room's bill changed meanwhile") << "101"
                                                          << "102" << mergedNotInUse << "E9"
                                                          << "E2";
    QTest::newRow("receiving room's bill changed meanwhile") << "101"
                                                             << "102" << receivingNotInUse << "E1"
                                                             << "E9";
    // The same room on both sides fails on the receiving side.
    QTest::newRow("same room twice") << "101"
                                     << "101" << receivingNotInUse << "E1"
                                     << "E2";
    QTest::newRow("receiving room idle") << "101"
                                         << "103" << receivingNotInUse << "E1"
                                         << "E2";
    QTest::newRow("merged room idle") << "103"
                                      << "102" << mergedNotInUse << "E1"
                                      << "E2";
    // A leading blank is not trimmed: " 101" finds no room.
    QTest::newRow("number with a blank") << " 101"
                                         << "102" << mergedNotInUse << "E1"
                                         << "E2";
    // An empty code finds no room.
    QTest::newRow("empty number") << ""
                                  << "102" << mergedNotInUse << "E1"
                                  << "E2";
}

void tst_Bills::merge()
{
    QFETCH(QString, merged);
    QFETCH(QString, receiving);
    QFETCH(QString, result);
    QFETCH(QString, chargedBill);
    QFETCH(QString, chargedReceiving);

    TestSupport::ProgramDir dir;
    fixture();
    // Admission, guests and carried charge differ between the two bills so the sums after a merge
    // can be checked.
    ExecuteSQL("UPDATE Expense SET StartMoney = 30, CustomerNum = 3, oldMoney = 7 WHERE ExpenseID = 'E1'");
    ExecuteSQL("UPDATE Expense SET StartMoney = 20, CustomerNum = 2, oldMoney = 5 WHERE ExpenseID = 'E2'");
    // E1 gets two W1 at 12 and E2 one W2, each line in its own bill.
    const QString l1 = addQuietly(line("E1", "W1", "2"))->detailID;
    const QString l2 = addQuietly(line("E2", "W2", "1"))->detailID;
    // E1 by time at 1 yuan a minute since 17:40: 40 of time at 18:20:45.
    TestSupport::newPricePlan("P1").byTime().slot(1, 0, 24, 60).make();
    // Opened at 17:40 by time, so at At there are 40 whole minutes: 40 of time at the rate the
    // comment gives.
    ExecuteSQL("UPDATE Expense SET OpenTime = '2024-05-01 17:40:00', payLevelType = 1 WHERE ExpenseID = 'E1'");
    // The fields are the merged room code, the receiving room code, the bills whose charges were
    // worked out for each, and the time.
    const Bills::Merging m{merged, receiving, chargedBill, chargedReceiving, At};
    QCOMPARE(told(Bills::merge(m)), result);
    const bool done = result.isEmpty();
    // The merged bill's room charge (40, and 7 it carried itself), admission
    // and guests stay on the receiving bill.
    RecordSet into = query("SELECT oldMoney, StartMoney, CustomerNum FROM Expense WHERE ExpenseID = 'E2'");
    // After a merge: 5 + 7 + 40 = 52 carried, 20 + 30 = 50 admission and 2 + 3 = 5 guests. After a
    // refusal E2 keeps 5, 20 and 2.
    QCOMPARE(into.figure("oldMoney").value, Money::fromYuan(done ? 52 : 5));
    QCOMPARE(into.figure("StartMoney").value, Money::fromYuan(done ? 50 : 20));
    QCOMPARE(into.integer("CustomerNum"), qint64(done ? 5 : 2));
    // E1's line moves to E2, and E1's row is deleted.
    QCOMPARE(value("SELECT ExpenseID FROM ExpenseDetail WHERE DetailID = ?", {l1}),
             done ? QStringLiteral("E2") : QStringLiteral("E1"));
    QCOMPARE(value("SELECT ExpenseID FROM ExpenseDetail WHERE DetailID = ?", {l2}), QStringLiteral("E2"));
    QCOMPARE(value("SELECT COUNT(*) FROM Expense WHERE ExpenseID = 'E1'"),
             done ? QStringLiteral("0") : QStringLiteral("1"));
    // Room 101 is freed, while 102 keeps E2.
    QCOMPARE(RoomStates::read("R1").state.toInt(), done ? 0 : 1);
    QCOMPARE(RoomStates::read("R1").expenseID, done ? QString() : QStringLiteral("E1"));
    QCOMPARE(RoomStates::read("R2").state.toInt(), 1);
    QCOMPARE(RoomStates::read("R2").expenseID, QStringLiteral("E2"));
}

// The receiving bill as merged, with both carried charges as its room
// charge (the bills' plan is gone), must stay within what a box takes.
void tst_Bills::mergePastTheRange_data()
{
    QTest::addColumn<double>("mergedGoods");
    QTest::addColumn<bool>("mergedDeleted"); // the merged bill's goods line is deleted
    QTest::addColumn<double>("receivingGoods");
    QTest::addColumn<QString>("mergedCharge");
    QTest::addColumn<QString>("receivingCharge");
    QTest::addColumn<QString>("payMoneyFormat");
    QTest::addColumn<QString>("result"); // the refusal; empty: merged
    const QString merged;
    const QString refused = PastRange;

    // 50,000,010 + 50,000,030 = 100,000,040 of goods.
    QTest::newRow("goods past the most") << 50000010.0 << false << 50000030.0 << "0"
                                         << "0"
                                         << "0" << refused;
    // 50,000,000 + 49,999,999.99 = 99,999,999.99, exactly the most.
    QTest::newRow("goods the most exactly") << 50000000.0 << false << 49999999.99 << "0"
                                            << "0"
                                            << "0" << merged;
    // The merged bill's deleted line is left out, leaving 50,000,030.
    QTest::newRow("a deleted line does not count") << 50000010.0 << true << 50000030.0 << "0"
                                                   << "0"
                                                   << "0" << merged;
    // 60,000,000 + 40,000,000 = 100,000,000 of carried charge alone.
    QTest::newRow("room charge past the most") << 0.0 << false << 0.0 << "60000000"
                                               << "40000000"
                                               << "0" << refused;
    // 50,000,000 of goods plus 49,999,999.99 of carried charge = 99,999,999.99.
    QTest::newRow("amount due the most exactly") << 30000000.0 << false << 20000000.0 << "29999999.99"
                                                 << "20000000"
                                                 << "0" << merged;
    // One fen more in the charge makes 100,000,000.
    QTest::newRow("amount due a fen past the most") << 30000000.0 << false << 20000000.0 << "30000000"
                                                    << "20000000"
                                                    << "0" << refused;
    // 99,999,999.50 fits to the fen but rounds to 100,000,000.
    QTest::newRow("amount due rounded past the most") << 30000000.0 << false << 20000000.0 << "29999999.5"
                                                      << "20000000"
                                                      << "2" << refused;
}

void tst_Bills::mergePastTheRange()
{
    QFETCH(double, mergedGoods);
    QFETCH(bool, mergedDeleted);
    QFETCH(double, receivingGoods);
    QFETCH(QString, mergedCharge);
    QFETCH(QString, receivingCharge);
    QFETCH(QString, payMoneyFormat);
    QFETCH(QString, result);

    TestSupport::ProgramDir dir;
    fixture();
    QVERIFY(SettingsStore::SaveSetupValue("PayMoneyFormat", payMoneyFormat));
    ExecuteSQL("UPDATE Expense SET oldMoney = ? WHERE ExpenseID = 'E1'", {Money::fromText(mergedCharge).toVariant()});
    ExecuteSQL("UPDATE Expense SET oldMoney = ? WHERE ExpenseID = 'E2'",
               {Money::fromText(receivingCharge).toVariant()});
    TestSupport::newBillLine("E1", "W2", "D1").due(mergedGoods).deleted(mergedDeleted).make();
    TestSupport::newBillLine("E2", "W2", "D2").due(receivingGoods).make();
    // Full snapshot of the three tables taken before the merge. A refusal must leave them
    // identical.
    const TestSupport::TableSnapshot before({"The", "Expense", "ExpenseDetail"});
    const Bills::Merging m{"101", "102", "E1", "E2", At};
    QCOMPARE(told(Bills::merge(m)), result);
    // Whether or not it is refused, the merge leaves no transaction open.
    QVERIFY(!DbConnection::inTransaction());
    const TestSupport::TableSnapshot after({"The", "Expense", "ExpenseDetail"});
    // On success, the merged bill's line D1 belongs to E2.
    if (!result.isEmpty())
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    else
        QCOMPARE(value("SELECT ExpenseID FROM ExpenseDetail WHERE DetailID = 'D1'"), QStringLiteral("E2"));
}

// One bill, one minimum. E2 (a room opened at 18:00, 3 yuan a minute,
// minimum 200 ticked, goods 30) has 60 of time at 18:20:45. E1 merged into it
// carries its room charge without its own minimum; E2's minimum then counts
// all goods, its time and what it carries.
void tst_Bills::mergeCarriesTheStayWithoutItsMinimum_data()
{
    QTest::addColumn<QString>("mergedPlan");
    QTest::addColumn<int>("mergedMode");
    QTest::addColumn<bool>("mergedMinimum"); // E1's minimum (200) ticked
    QTest::addColumn<QString>("mergedOpened");
    QTest::addColumn<double>("mergedCarried"); // what E1 carried itself
    QTest::addColumn<double>("mergedGoods");
    QTest::addColumn<QString>("oldMoney"); // E2's after the merge
    QTest::addColumn<QString>("roomCharge"); // E2's at 18:20:45
    QTest::addColumn<QString>("goods");

    // 40 minutes at 1 yuan: 30 + 60 + 40 short of 200, so 200 - 30.
    QTest::newRow("no minimum") << "P60" << 1 << false << "17:40" << 0.0 << 0.0 << "40"
                                << "170"
                                << "30";
    // E1's ticked minimum of 200 does not travel: it still carries only its 40 of time.
    QTest::newRow("its minimum ticked carries its time only") << "P60" << 1 << true << "17:40" << 0.0 << 0.0 << "40"
                                                              << "170"
                                                              << "30";
    // 30 + 50 goods, 60 + 65 carried: 205, past the minimum.
    QTest::newRow("its own carried charge and goods") << "P60" << 1 << true << "17:40" << 25.0 << 50.0 << "65"
                                                      << "125"
                                                      << "80";
    // Opened at 18:17, three minutes in, inside the free start, so nothing is carried. E2 again
    // charges 200 - 30.
    QTest::newRow("within its free start") << "P60" << 1 << true << "18:17" << 0.0 << 0.0 << "0"
                                           << "170"
                                           << "30";
    // The 2-hour buy-out at 150: 30 + 60 + 150.
    QTest::newRow("buy-out") << "PB" << 0 << true << "17:40" << 0.0 << 0.0 << "150"
                             << "210"
                             << "30";
    // Two 20-minute units at 100 an hour, 33.3333 each: 66.6666 carried as
    // billed, 66.67; 30 + 60 + 66.67 short of 200, so 200 - 30.
    QTest::newRow("a charge of thirds carried to the fen") << "P20" << 1 << false << "17:40" << 0.0 << 0.0 << "66.67"
                                                           << "170"
                                                           << "30";
}

void tst_Bills::mergeCarriesTheStayWithoutItsMinimum()
{
    QFETCH(QString, mergedPlan);
    QFETCH(int, mergedMode);
    QFETCH(bool, mergedMinimum);
    QFETCH(QString, mergedOpened);
    QFETCH(double, mergedCarried);
    QFETCH(double, mergedGoods);
    QFETCH(QString, oldMoney);
    QFETCH(QString, roomCharge);
    QFETCH(QString, goods);

    TestSupport::ProgramDir dir;
    fixture();
    using TestSupport::newPricePlan;
    // E2's plan: rate 180 (3 yuan a minute) with a 200 minimum.
    newPricePlan("P180").byTime().slot(1, 0, 24, 180).slotMinimum(1, 200).make();
    newPricePlan("P60").byTime().slot(1, 0, 24, 60).slotMinimum(1, 200).make();
    // Buy-out plan: 2 hours for 150.
    newPricePlan("PB").buyOut().slot(1, 0, 24, 60).slotBuyOut(1, 2, 150).make();
    // 100 an hour, charged in 20-minute units.
    newPricePlan("P20").byTime().slot(1, 0, 24, 100).unit(20).make();
    // E1's plan, mode, minimum flag, opening time and its own carried charge all come from the
    // row.
    ExecuteSQL("UPDATE Expense SET PayLevelID = ?, payLevelType = ?, IsUseMinMoney = ?, OpenTime = ?, oldMoney = ? "
               "WHERE ExpenseID = 'E1'",
               {mergedPlan, mergedMode, mergedMinimum ? 1 : 0, "2024-05-01 " + mergedOpened + ":00", mergedCarried});
    // E2 opened at 18:00: 20 minutes at 3 yuan a minute is the 60 of time.
    ExecuteSQL("UPDATE Expense SET PayLevelID = 'P180', payLevelType = 1, IsUseMinMoney = 1, "
               "OpenTime = '2024-05-01 18:00:00' WHERE ExpenseID = 'E2'");
    TestSupport::newBillLine("E2", "W2", "D2").due(30).make();
    if (mergedGoods != 0)
        TestSupport::newBillLine("E1", "W2", "D1").due(mergedGoods).make();

    QCOMPARE(told(Bills::merge({"101", "102", "E1", "E2", At})), QString());
    // Compared as stored text, e.g. "40" or "66.67".
    QCOMPARE(value("SELECT oldMoney FROM Expense WHERE ExpenseID = 'E2'"), oldMoney);
    // charge() works out E2's charge at At. roomCharge is optional and must be set here.
    const Bills::BillCharge c = Bills::charge("E2", At);
    QVERIFY(c.roomCharge);
    // Both sides are formatted to two decimals, so 170 and 170.00 match.
    QCOMPARE(c.roomCharge->toString(2), Money::fromText(roomCharge).toString(2));
    QCOMPARE(c.goodsMoney.toString(2), Money::fromText(goods).toString(2));
}

// E1 (room 101) merged into E2 (room 102), each with a line, while one figure
// of either is stored as no number: refused naming the bill and the field,
// nothing changed.
void tst_Bills::mergeRefusesADamagedFigure_data()
{
    QTest::addColumn<QString>("damage"); // the statement that damages the figure
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("field");

    // Each row pairs one damaged column with the bill or line the refusal names and the field
    // label it uses. The damaged value is text that is not a valid number.
    QTest::newRow("merged bill's admission") << "UPDATE Expense SET StartMoney = '１００' WHERE ExpenseID = 'E1'"
                                             << "消费单 E1"
                                             << "门票";
    QTest::newRow("receiving bill's admission") << "UPDATE Expense SET StartMoney = '１００' WHERE ExpenseID = 'E2'"
                                                << "消费单 E2"
                                                << "门票";
    QTest::newRow("merged bill's carried charge") << "UPDATE Expense SET oldMoney = '１００' WHERE ExpenseID = 'E1'"
                                                  << "消费单 E1"
                                                  << "并台转入的包厢费";
    QTest::newRow("receiving bill's carried charge") << "UPDATE Expense SET oldMoney = '１００' WHERE ExpenseID = 'E2'"
                                                     << "消费单 E2"
                                                     << "并台转入的包厢费";
    QTest::newRow("merged bill's room charge") << "UPDATE Expense SET theMoney = '１００' WHERE ExpenseID = 'E1'"
                                               << "消费单 E1"
                                               << "包厢费";
    QTest::newRow("receiving bill's room charge") << "UPDATE Expense SET theMoney = '１００' WHERE ExpenseID = 'E2'"
                                                  << "消费单 E2"
                                                  << "包厢费";
    QTest::newRow("a line of the merged bill") << "UPDATE ExpenseDetail SET oughtMoney = '１００' WHERE DetailID = 'D1'"
                                               << "消费单 E1 的消费明细 D1"
                                               << "金额";
    QTest::newRow("a line of the receiving bill")
        << "UPDATE ExpenseDetail SET oughtMoney = '１００' WHERE DetailID = 'D2'"
        << "消费单 E2 的消费明细 D2"
        << "金额";
}

void tst_Bills::mergeRefusesADamagedFigure()
{
    QFETCH(QString, damage);
    QFETCH(QString, row);
    QFETCH(QString, field);

    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::newPricePlan("P1").byTime().slot(1, 0, 24, 60).make();
    TestSupport::newBillLine("E1", "W1", "D1").due(24).make();
    TestSupport::newBillLine("E2", "W2", "D2").due(30).make();
    // Exactly one row must be damaged, or the case would test nothing.
    QCOMPARE(ExecuteSQL(damage), qint64(1));
    // Rows are read after the damage, so the check is that the merge adds no change of its own.
    const QStringList before = storedRows();
    // The refusal names the row, then the quoted field label.
    QCOMPARE(told(Bills::merge({"101", "102", "E1", "E2", At})),
             row + "的“" + field + "”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。");
    QCOMPARE(storedRows(), before);
}

// A move or merge refused after some of its writes, inside a transaction of
// the caller's: the caller's own write commits, nothing of the refused one.
void tst_Bills::refusalInTheCallersTransactionUndoesItsWrites_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("result");
    const QString movedAway = "此消费单已被其他用户结帐或换台，请关闭本窗口，刷新主窗口中的数据后再试！";
    // The new room 103 is taken first, then E1 is not found in room 102.
    QTest::newRow("move from a room the bill left") << "move" << movedAway;
    // Room 101 is freed first, then room 103 is found idle.
    QTest::newRow("merge into an idle room")
        << "merge idle"
        << "请检查要并入的包厢号是否正确，或者是此包厢并没有开台消费！ / 错误的包厢号 → txt2";
    // The lines and the carried charge move first, then the receiving bill
    // is read with its damaged line.
    QTest::newRow("merge onto a damaged line")
        << "merge damaged"
        << "消费单 E2 的消费明细 D2的“金额”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。";
}

void tst_Bills::refusalInTheCallersTransactionUndoesItsWrites()
{
    QFETCH(QString, op);
    QFETCH(QString, result);

    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::newPricePlan("P1").byTime().slot(1, 0, 24, 60).make();
    TestSupport::newBillLine("E1", "W1", "D1").due(24).make();
    if (op == "merge damaged")
        TestSupport::newBillLine("E2", "W2", "D2").set("oughtMoney", "１００").make();
    const QStringList before = storedRows();
    {
        // The caller's transaction. Its own first write must survive the refused operation.
        DbConnection::Transaction transaction;
        QCOMPARE(ExecuteSQL("UPDATE Expense SET Description = '调用者的' WHERE ExpenseID = 'C'"), qint64(1));
        // E1 is in R1, so a move that says R2 is refused after it has taken room 103. The merges
        // target idle 103 or damaged 102.
        const Result<void> answer = op == "move"
            ? Bills::moveTo({"E1", "R2", "R3", "P2", "", "乙"})
            : Bills::merge({"101", op == "merge idle" ? "103" : "102", "E1", "E2", At});
        QCOMPARE(told(answer), result);
        // The refusal leaves the caller's transaction open, for the caller to commit.
        QVERIFY(DbConnection::inTransaction());
        transaction.commit();
    }
    // The caller's own write is kept.
    QCOMPARE(value("SELECT Description FROM Expense WHERE ExpenseID = 'C'"), QStringLiteral("调用者的"));
    // With the caller's write taken back, everything is as it was.
    ExecuteSQL("UPDATE Expense SET Description = NULL WHERE ExpenseID = 'C'");
    QCOMPARE(storedRows(), before);
}

void tst_Bills::failureAtEachWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("writes");
    // Each count is how many writes the operation makes here, and the fault sweep must reach all
    // of them.
    QTest::newRow("add a line with stock") << "addLine" << 2;
    QTest::newRow("delete a line with stock") << "deleteLine" << 2;
    // A move writes 3 times and a merge 4.
    QTest::newRow("move") << "move" << 3;
    QTest::newRow("merge") << "merge" << 4;
}

void tst_Bills::failureAtEachWriteLeavesNothing()
{
    QFETCH(QString, op);
    QFETCH(int, writes);
    TestSupport::ProgramDir dir;
    fixture();
    TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = true; });
    // A sale of 2 first, so there is a line to delete and stock to restore.
    const Result<Bills::AddedLine> sold = addQuietly(line("E1", "W1", "2"));
    // Each save ignores its answer. The sweep judges by what the tables hold afterwards.
    std::function<void()> save;
    if (op == "addLine")
        save = [] { (void)addQuietly(line("E1", "W1", "3")); };
    else if (op == "deleteLine")
        save = [&] { (void)Bills::DeleteLine(sold->detailID, sold->batchCode); };
    else if (op == "move")
        save = [] { (void)Bills::moveTo({"E1", "R1", "R3", "P2", "", "乙"}); };
    else
        save = [] { (void)Bills::merge({"101", "102", "E1", "E2", At}); };
    // The sweep covers the listed tables. problems must be empty, and faults must equal the
    // expected number of writes.
    const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"The", "Expense", "ExpenseDetail", "Ware"},
                                                                        save);
    QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
    QCOMPARE(sweep.faults, writes);
}

void tst_Bills::renameMember()
{
    TestSupport::ProgramDir dir;
    // B1 uses OLD in both columns, B2 only as customer, B3 only as card.
    TestSupport::newBill("B1").member("OLD").set("chongzhiIDCare", "OLD").make();
    TestSupport::newBill("B2").member("OLD").make();
    TestSupport::newBill("B3").member("OTHER").set("chongzhiIDCare", "OLD").make();
    Bills::renameMember("OLD", "NEW");
    RecordSet rs = query("SELECT ExpenseID, CustomerCode, chongzhiIDCare FROM Expense ORDER BY ExpenseID");
    QStringList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << rs.text(0) + "|" + rs.text(1) + "|" + rs.text(2);
    // Each column is renamed on its own: B3 keeps its customer OTHER but its card becomes NEW, and
    // B2's empty card stays empty.
    QCOMPARE(rows, QStringList({"B1|NEW|NEW", "B2|NEW|", "B3|OTHER|NEW"}));
}

// The moc output included after this supplies the Q_OBJECT code for tst_Bills, which is declared
// in this .cpp instead of a header.
QEL_TEST_MAIN(tst_Bills)
#include "tst_bills.moc"
