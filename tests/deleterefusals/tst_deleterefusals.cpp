// Deletes of rows other rows name: refused with the in-use box while named,
// done otherwise, and a row already gone counts as deleted.
#include "DbAccess.h"
#include "DbConnection.h"
#include "EmployeeQueries.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Result.h"
#include "RowBuilders.h"
#include "SettingsQueries.h"

#include <QTest>
#include <memory>

using namespace TestSupport;

namespace {

// Pairs a delete function with the table and key column that the test counts rows in. This lets
// one data-driven test drive every kind of delete.
struct Deleter
{
    Result<void> (*remove)(const QString &);
    const char *table;
    const char *keyColumn;
};

// Indexes into Deleters. The order must match the array's entries, because deletes() picks its
// entry with Deleters[which].
enum Which { PayLevel, RoomType, Room, GoodsType, Goods, Operator, Employee };

// Entries follow the order of Which. The two remove functions have the same signature but come
// from different query classes.
const Deleter Deleters[] = {
    {SettingsQueries::deletePayLevel, "PayLevel", "PayLevelID"},
    {SettingsQueries::deleteHouseAssort, "TheAssort", "AssortID"},
    {SettingsQueries::deleteHouse, "The", "TheID"},
    {SettingsQueries::deleteWareType, "WareType", "WareTypeID"},
    {SettingsQueries::deleteWare, "Ware", "WareID"},
    {SettingsQueries::deleteOperator, "Operator", "OperatorID"},
    {EmployeeQueries::deleteEmployee, "Employee", "EmployeeID"},
};

// Counts the rows that carry the key, so the result is 0 for an absent key. Table and column names
// are spliced into the SQL from the Deleter, while the id is bound as a parameter.
int rowsWithKey(const Deleter &d, const QString &id)
{
    return DbAccess::queryValue(QStringLiteral("select count(*) from %1 where %2=?").arg(d.table, d.keyColumn),
                                DbAccess::Params{id})
        .toInt();
}

} // namespace

class TestDeleteRefusals : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    // Builds a fresh program directory for each data row. P1 is named by room types T1 and T2, P2
    // by bill E1, and nothing names P3. T1 has rooms R1 to R3; R1 is in use with waiter EM1 and R2
    // is held. G1 has goods W1 and W2, and W1 is on E1's bill line. Nothing names G2, W2, EM2 or
    // O1.
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        newPricePlan("P1").make(); // a room type's plan
        newPricePlan("P2").make(); // an open bill's plan
        newPricePlan("P3").make();
        newRoomType("T1").plan("P1").make();
        newRoomType("T2").plan("P1").make();
        newRoom("R1").type("T1").inUse("E1").waiter("EM1").make();
        newRoom("R2").type("T1").held("RES1").make();
        newRoom("R3").type("T1").make();
        newBill("E1").room("R1").plan("P2", 1).make();
        newGoodsType("G1").make();
        newGoodsType("G2").make();
        newGoods("W1").type("G1").make();
        newGoods("W2").type("G1").make();
        newBillLine("E1", "W1").make();
        DbAccess::insertRow("Employee", {{"EmployeeID", "EM1"}, {"EmployeeName", "小王"}});
        DbAccess::insertRow("Employee", {{"EmployeeID", "EM2"}, {"EmployeeName", "小张"}});
        DbAccess::insertRow("Operator", {{"OperatorID", "O1"}, {"LoginName", "cashier"}});
    }
    void cleanup() { m_dir.reset(); }

    // The column holds an int because QTest columns are typed, so each enum value is cast. The
    // "NONE" rows check that deleting an absent row is not refused.
    void deletes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("refused");

        QTest::newRow("price plan a room type names") << int(PayLevel) << "P1" << true;
        QTest::newRow("price plan an open bill names") << int(PayLevel) << "P2" << true;
        QTest::newRow("price plan unused") << int(PayLevel) << "P3" << false;
        QTest::newRow("room type with rooms") << int(RoomType) << "T1" << true;
        QTest::newRow("room type without rooms") << int(RoomType) << "T2" << false;
        QTest::newRow("room in use") << int(Room) << "R1" << true;
        QTest::newRow("room held") << int(Room) << "R2" << true;
        QTest::newRow("idle room") << int(Room) << "R3" << false;
        QTest::newRow("room already gone") << int(Room) << "NONE" << false;
        QTest::newRow("goods type with goods") << int(GoodsType) << "G1" << true;
        QTest::newRow("goods type without goods") << int(GoodsType) << "G2" << false;
        QTest::newRow("goods on a bill line") << int(Goods) << "W1" << true;
        QTest::newRow("goods never sold") << int(Goods) << "W2" << false;
        QTest::newRow("operator") << int(Operator) << "O1" << false;
        QTest::newRow("waiter of a room") << int(Employee) << "EM1" << true;
        QTest::newRow("employee nobody names") << int(Employee) << "EM2" << false;
        QTest::newRow("employee already gone") << int(Employee) << "NONE" << false;
    }

    // Records whether the row existed before the delete, so the final count can tell a refused
    // delete of a real row (1 left) from any other outcome (0 left).
    void deletes()
    {
        QFETCH(int, which);
        QFETCH(QString, id);
        QFETCH(bool, refused);
        const Deleter &d = Deleters[which];
        const bool existed = rowsWithKey(d, id) == 1;
        const Result<void> deleted = d.remove(id);
        // The delete must leave no transaction open, whether it was refused or not.
        QVERIFY(!DbConnection::inTransaction());
        QCOMPARE(deleted.ok(), !refused);
        if (refused) {
            // A refusal must be the in-use refusal, with the fixed text, the information icon and
            // no field to focus.
            QVERIFY(deleted.failure().isRefusal());
            QCOMPARE(deleted.failure().text(), QStringLiteral("不能删除此数据，因为它已经使用！"));
            QCOMPARE(int(deleted.failure().icon()), int(Failure::Icon::Information));
            QVERIFY(deleted.failure().focusName().isEmpty());
        }
        // Worked example: "room in use" is refused and R1 existed, so 1 row is expected. "room
        // already gone" is not refused, so 0 rows are expected, as for every delete that went
        // through.
        QCOMPARE(rowsWithKey(d, id), refused && existed ? 1 : 0);
    }
};

QEL_ENGINE_TEST_MAIN(TestDeleteRefusals)
#include "tst_deleterefusals.moc"
