/*
 * Checks how Failure values chain together and word their boxes. after places other failures'
 * boxes ahead of a failure's own box. within fills in the procedure and holder of an error that is
 * not placed yet. toldAs, withOutcome and under change the wording while the number and
 * description stay. Each test takes its case from its _data table, row by row.
 */
#include "EngineMain.h"
#include "Failure.h"

#include <QTest>
#include <map>

namespace {

// Every test box is a refusal, whose text is shown just as given.
Failure box(const char *text)
{
    return Failure::refusal(QString::fromUtf8(text));
}

// The boxes a failure shows, in the order the user sees them.
QStringList boxes(const Failure &f)
{
    QStringList texts;
    for (const Failure &first : f.before())
        texts << first.text();
    return texts << f.text();
}

} // namespace

class tst_Failure : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs each slot with the one named with _data and runs it once per row.
    void afterKeepsTheOrderOfTheBoxes_data();
    void afterKeepsTheOrderOfTheBoxes();
    void withinPlacesOnlyAnErrorNotPlacedYet_data();
    void withinPlacesOnlyAnErrorNotPlacedYet();
    void toldErrorKeepsItsWords_data();
    void toldErrorKeepsItsWords();
};

void tst_Failure::afterKeepsTheOrderOfTheBoxes_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QStringList>("shown");
    // Each chain string is the key looked up in the map built in the test.
    QTest::newRow("one before") << "b after a" << QStringList{"a", "b"};
    QTest::newRow("the first's own boxes come first") << "c after (b after a)" << QStringList{"a", "b", "c"};
    QTest::newRow("an earlier box goes before those already there")
        << "(c after b) after a" << QStringList{"a", "b", "c"};
    QTest::newRow("both carrying boxes") << "(d after c) after (b after a)" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("a list, in its order") << "c after [a, b]" << QStringList{"a", "b", "c"};
    QTest::newRow("a list of chains") << "d after [b after a, c]" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("an empty list") << "a after []" << QStringList{"a"};
}

void tst_Failure::afterKeepsTheOrderOfTheBoxes()
{
    QFETCH(QString, chain);
    QFETCH(QStringList, shown);
    const Failure a = box("a"), b = box("b"), c = box("c"), d = box("d");
    // All chains are built on every run, but only the one named by the row is compared.
    const std::map<QString, Failure> chains{
        {"b after a", b.after(a)},
        {"c after (b after a)", c.after(b.after(a))},
        {"(c after b) after a", c.after(b).after(a)},
        {"(d after c) after (b after a)", d.after(c).after(b.after(a))},
        {"c after [a, b]", c.after(std::vector<Failure>{a, b})},
        {"d after [b after a, c]", d.after(std::vector<Failure>{b.after(a), c})},
        {"a after []", a.after(std::vector<Failure>{})},
    };
    // Guards against a row whose chain text has no entry, where at() would throw.
    QVERIFY(chains.count(chain) == 1);
    // For (c after b) after a: c.after(b) already shows b then c, and after(a) puts a ahead of
    // both, giving a, b, c.
    QCOMPARE(boxes(chains.at(chain)), shown);
}

void tst_Failure::withinPlacesOnlyAnErrorNotPlacedYet_data()
{
    QTest::addColumn<QString>("placedIn"); // the procedure the error names before `within`; "" none
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("shown");
    // With placedIn empty the error also gets no holder, so the first within supplies both the
    // procedure and the holder.
    QTest::newRow("not placed yet takes the window's") << ""
                                                       << "SaveData"
                                                       << "frmOutSale"
                                                       << "Error 5 (磁盘已满) in procedure SaveData of Form frmOutSale";
    QTest::newRow("a procedure already placed stays")
        << "CheckPay"
        << "CheckPay"
        << "frmCloseHouse"
        << "Error 5 (磁盘已满) in procedure CheckPay of Form frmCloseHouse";
}

void tst_Failure::withinPlacesOnlyAnErrorNotPlacedYet()
{
    QFETCH(QString, placedIn);
    QFETCH(QString, procedure);
    QFETCH(QString, holder);
    QFETCH(QString, shown);
    // The holder is frmCloseHouse only when a procedure is named.
    const Failure error = Failure::error(5, QStringLiteral("磁盘已满"), placedIn,
                                         placedIn.isEmpty() ? QString() : QStringLiteral("frmCloseHouse"));
    // The procedure is placed once, by the innermost that knows it; the outer ones pass it on.
    const Failure placed = error.within(QStringLiteral("SaveData"), QStringLiteral("frmOutSale"))
                               .within(QStringLiteral("cmdOK_Click"), QStringLiteral("frmMain"));
    QCOMPARE(placed.procedure(), procedure);
    QCOMPARE(placed.holder(), holder);
    QCOMPARE(placed.text(), shown);

    // A refusal names no procedure, wherever it is placed.
    const Failure refusal = box("不能保存").within(QStringLiteral("SaveData"), QStringLiteral("frmOutSale"));
    QCOMPARE(refusal.procedure(), QString());
    QCOMPARE(refusal.text(), QStringLiteral("不能保存"));
}

void tst_Failure::toldErrorKeepsItsWords_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("shown");
    const QString told = QStringLiteral("数据恢复时出错！\n错误描述：磁盘已满");
    QTest::newRow("as it is") << "" << told;
    QTest::newRow("placed in a window") << "within" << told;
    // withOutcome adds the outcome on a new line after the told text.
    QTest::newRow("with its outcome") << "outcome" << told + QStringLiteral("\n数据没有改动");
    // under drops the told wording. The window's message comes first, then the standard error
    // line, with its place given as a Module.
    QTest::newRow("told under a window's message")
        << "under" << QStringLiteral("恢复失败！\nError 5 (磁盘已满) in procedure RestoreDB of Module ZRmdDBBackup");
}

void tst_Failure::toldErrorKeepsItsWords()
{
    QFETCH(QString, then);
    QFETCH(QString, shown);
    Failure f = Failure::error(5, QStringLiteral("磁盘已满"), QStringLiteral("RestoreDB"),
                               QStringLiteral("ZRmdDBBackup"), ErrorText::ErrorPlace::Module)
                    .toldAs(QStringLiteral("数据恢复时出错！\n错误描述：磁盘已满"), Failure::Icon::Critical);
    if (then == "within")
        f = f.within(QStringLiteral("cmdResume_Click"), QStringLiteral("frmSetup"));
    else if (then == "outcome")
        f = f.withOutcome(QStringLiteral("数据没有改动"));
    else if (then == "under")
        f = f.under(QStringLiteral("恢复失败！\n"), Failure::Icon::Warning);
    // Whatever was applied, the failure stays an error and keeps its number and description.
    QVERIFY(f.isError());
    QCOMPARE(f.number(), 5);
    QCOMPARE(f.description(), QStringLiteral("磁盘已满"));
    QCOMPARE(f.text(), shown);

    // A refusal is told by its own text already.
    const Failure refusal = box("不能恢复").toldAs(QStringLiteral("别的话"), Failure::Icon::Critical);
    QVERIFY(refusal.isRefusal());
    QCOMPARE(refusal.text(), QStringLiteral("不能恢复"));
}

QEL_ENGINE_TEST_MAIN(tst_Failure)
#include "tst_failure.moc"
