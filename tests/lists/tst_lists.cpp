/*
 * Covers ListView and the helpers around it: display formats read by GetShowValue and
 * GetListValue, column sums, sorting and filtering through ListExport and ListSort, selection,
 * twip widths, and lists filled from record sets by LoadListView under XK_FormControl column
 * setups. initTestCase makes a ProgramDir and a tSupplier table of three rows whose amounts 9, 10
 * and 100 total 119, read by the configured-list tests through suppliers(). Setup rows are keyed
 * by window and list name; the first fill of a key with none writes default rows, so tests that
 * need their own setup rename their window. The frmZRDisplayCase column editor is driven through
 * Dialogs::setModalHandler.
 */
#include "CellTable.h"
#include "Controls.h"
#include "DbAccess.h"
#include "FormControl.h"
#include "ListExport.h"
#include "ListSort.h"
#include "ListView.h"
#include "Money.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmZRDisplayCase.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace FormControl;

// The fields a window reads of the suppliers' configured list, by the names
// their column setup stores (in another case than the query's).
enum class SupplierField { Amount, Name };
// Amount maps to AMOUNT and every other field to suppliername; both differ in letter case from the
// query's column names Amount and SupplierName.
QString fieldKey(SupplierField field)
{
    return field == SupplierField::Amount ? QStringLiteral("AMOUNT") : QStringLiteral("suppliername");
}

// A window holding two configured lists, as the list windows do (a name with
// no delivered configuration).
class TestWindow : public QWidget
{
public:
    // Object names matter: setup rows are keyed frmTstList-lvwThis and frmTstList-lvwList, and a
    // test that needs rows of its own renames the window.
    TestWindow()
    {
        setObjectName(QStringLiteral("frmTstList"));
        lvwThis = new ListView(this);
        lvwThis->setObjectName(QStringLiteral("lvwThis"));
        lvwList = new ListView(this);
        lvwList->setObjectName(QStringLiteral("lvwList"));
        auto *l = new QVBoxLayout(this);
        l->addWidget(lvwThis);
        l->addWidget(lvwList);
    }
    ListView *lvwThis;
    ListView *lvwList;
};

class TestLists : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

    // Cell texts of column c in the list's current row order, as shown after any sort.
    static QStringList column(const ListView *list, int c)
    {
        QStringList out;
        for (int r = 0; r < list->itemCount(); ++r)
            out << list->text(r, c);
        return out;
    }
    // Each column as key=caption, so one compare checks column order, keys and titles together.
    static QStringList headers(const ListView *list)
    {
        QStringList out;
        for (int c = 0; c < list->columnCount(); ++c)
            out << list->columnKey(c) + QLatin1Char('=') + list->columnCaption(c);
        return out;
    }
    // Number of setup rows stored for a window-list key, showing whether a fill wrote rows.
    static int configRows(const QString &key)
    {
        return DbAccess::queryValue(QStringLiteral("select count(*) from XK_FormControl where FormControlName = ?"),
                                    {key})
            .toInt();
    }
    // Ordered by SupplierID, so an unsorted fill shows S01, S02, S03 although the inserts began
    // with S03.
    static RecordSet suppliers()
    {
        return DbAccess::query(
            QStringLiteral("select SupplierID, SupplierName, Amount, Since from tSupplier order by SupplierID"));
    }

private slots:
    void initTestCase()
    {
        // Made once for the case; tSupplier and every XK_FormControl row a test writes stay for
        // the later test functions.
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        DbAccess::ExecuteSQL(QStringLiteral(
            "create table tSupplier (SupplierID TEXT, SupplierName TEXT, Amount CURRENCY, Since DATETIME)"));
        // Amounts 9, 10 and 100 total 119, the sum several tests expect; S02 has no Since, which
        // the date formats show as a placeholder date.
        const QList<QVariantList> rows = {
            {"S03", "茶行", 9, "2012-07-07 14:05:00"},
            {"S01", "Abc 酒水", 10, "2013-01-02 08:00:00"},
            {"S02", "xab", 100, QVariant()},
        };
        for (const QVariantList &r : rows)
            DbAccess::ExecuteSQL(QStringLiteral("insert into tSupplier values (?, ?, ?, ?)"), r);
    }
    void cleanupTestCase() { m_dir.reset(); }

    // ---- display formats -------------------------------------------------

    void showValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // A format is a kind number, then a comma and its payload; kind 1's payload lists
        // code-and-text entries split by |, here code 0 showing off and code 1 showing on.
        const QString codes = QStringLiteral("1,0off|1on");
        // An empty format, kind 0 or a kind that is no number shows the text as it is; kinds 3 and
        // 9 show nothing.
        QTest::newRow("empty format") << "abc"
                                      << ""
                                      << "abc";
        QTest::newRow("kind 0") << "abc"
                                << "0"
                                << "abc";
        QTest::newRow("letter kind") << "abc"
                                     << "x,1on"
                                     << "abc";
        QTest::newRow("kind 3") << "abc"
                                << "3,x"
                                << "";
        QTest::newRow("kind 9") << "abc"
                                << "9"
                                << "";
        // Kind 1 rounds the text to a whole code before the lookup: 1.4 gives 1, and halves go to
        // the even code, so 1.5 gives 2, which has no entry, and 0.5 gives 0.
        QTest::newRow("code 1") << "1" << codes << "on";
        QTest::newRow("code 1.4") << "1.4" << codes << "on";
        QTest::newRow("code 0") << "0" << codes << "off";
        // Text that is no number counts as code 0.
        QTest::newRow("junk reads 0") << "abc" << codes << "off";
        QTest::newRow("code 2") << "2" << codes << "";
        QTest::newRow("1.5 rounds to 2") << "1.5" << codes << "";
        QTest::newRow("0.5 rounds to 0") << "0.5" << codes << "off";
        // A value beyond 16 bits shows nothing although the list has an entry for 0, so it is not
        // treated like text reading 0.
        QTest::newRow("beyond 16 bits") << "70000"
                                        << "1,0off"
                                        << "";
        // With two entries for one code, the first is shown.
        QTest::newRow("first match wins") << "1"
                                          << "1,1one|1uno"
                                          << "one";
        QTest::newRow("date A") << "2012-07-07 14:05:00"
                                << "2,A"
                                << "2012年07月07日";
        QTest::newRow("date a") << "2012-07-07 14:05:00"
                                << "2,a"
                                << "2012年07月07日";
        QTest::newRow("date B") << "2012-07-07 14:05:00"
                                << "2,B"
                                << "07月07日";
        QTest::newRow("date C") << "2012-07-07 14:05:00"
                                << "2,C"
                                << "07日";
        QTest::newRow("date H") << "2012-07-07 14:05:00"
                                << "2,H"
                                << "2012年07月07日 14:05";
        QTest::newRow("date I") << "2012-07-07 14:05:00"
                                << "2,I"
                                << "12年07月07日 14:05";
        QTest::newRow("date J") << "2012-07-07 14:05:00"
                                << "2,J"
                                << "07日 14:05";
        QTest::newRow("date Z") << "2012-07-07 14:05:00"
                                << "2,Z"
                                << "2012年07月07日";
        QTest::newRow("date no letter") << "2012-07-07 14:05:00"
                                        << "2"
                                        << "2012年07月07日";
        QTest::newRow("empty date field") << "1900-01-01 01:01"
                                          << "2,A"
                                          << "1900年01月01日";
        // Text that is no date, or a day its month does not have, shows nothing.
        QTest::newRow("not a date") << "soon"
                                    << "2,A"
                                    << "";
        QTest::newRow("no such day") << "2012-02-30 10:00:00"
                                     << "2,H"
                                     << "";
        // Years below 1000 keep four digits with a leading zero, and a two-digit year keeps its
        // leading zero too.
        QTest::newRow("early year") << "0999-03-04 05:06:07"
                                    << "2,H"
                                    << "0999年03月04日 05:06";
        QTest::newRow("short year") << "2005-11-30 23:59:59"
                                    << "2,I"
                                    << "05年11月30日 23:59";
        QTest::newRow("without seconds") << "2012-07-07 14:05"
                                         << "2,H"
                                         << "2012年07月07日 14:05";
    }
    void showValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(GetShowValue(text, format), shown);
    }

    void listValue_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty payload") << "" << 0 << "";
        QTest::newRow("match") << "0停用|1正常" << 1 << "正常";
        QTest::newRow("no match") << "0停用|1正常" << 5 << "";
        QTest::newRow("letter code counts 0") << "x甲|1乙" << 0 << "甲";
    }
    void listValue()
    {
        QFETCH(QString, payload);
        QFETCH(int, code);
        QFETCH(QString, shown);
        // GetListValue takes the payload alone, without kind and comma, and a whole code.
        QCOMPARE(GetListValue(payload, code), shown);
    }

    // ---- sums --------------------------------------------------------------

    // A sum reads the rows' typed values, never what their cells show; a
    // row without a value adds nothing, one stored as no number makes no total.
    void sumColumn_data()
    {
        // The values become the money column's typed values; every cell's text is 999, which no
        // expected sum contains.
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("sum");
        QTest::newRow("mixed") << QVariantList{10, 2.5, QVariant()} << "12.5";
        QTest::newRow("mixed with a text")
            << QVariantList{10, 2.5, QVariant(), QStringLiteral("abc")} << "数据已损坏（第 4 行的“金额”）";
        QTest::newRow("empty list") << QVariantList{} << "0";
        // Three tenths add to exactly 0.3, with no binary rounding showing in the total.
        QTest::newRow("exact tenths") << QVariantList{0.1, 0.1, 0.1} << "0.3";
        // fromRaw counts ten-thousandths: 10001 is 1.0001, and with 2.0002 and the text 0.0002 the
        // total is 3.0005, so text holding a plain number is read.
        QTest::newRow("four decimals") << QVariantList{QVariant::fromValue(Money::fromRaw(10001)), 2.0002,
                                                       QStringLiteral("0.0002")}
                                       << "3.0005";
        QTest::newRow("whole") << QVariantList{qlonglong(100), 200.0} << "300";
        QTest::newRow("negative") << QVariantList{-1.25, 1} << "-0.25";
        // A value stored as no number SQLite reads makes no total ('1,000' used to add 1000).
        QTest::newRow("stored 1,000") << QVariantList{1.5, QStringLiteral("1,000")} << "数据已损坏（第 2 行的“金额”）";
        QTest::newRow("stored 50abc") << QVariantList{QStringLiteral("50abc")} << "数据已损坏（第 1 行的“金额”）";
        QTest::newRow("stored null") << QVariantList{QVariant(), 2} << "2";
    }
    void sumColumn()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, sum);
        ListView list;
        list.addColumn(QStringLiteral("Name"), QStringLiteral("名称"));
        list.addColumn(QStringLiteral("TheMoney"), QStringLiteral("金额"));
        for (const QVariant &value : values) {
            // Each row's cell text is 999 while its value is set apart, so a sum that read texts
            // would show.
            const int row = list.addItem(QStringList{QStringLiteral("x"), QStringLiteral("999")});
            list.setValue(row, 1, value);
        }
        // This last row shows 50 but has no value, so it adds nothing: the mixed case totals 12.5,
        // not 62.5.
        list.addItem(QStringList{QStringLiteral("no value"), QStringLiteral("50")});
        // The key matches without regard to case, THEMONEY finding TheMoney; a key no column has
        // sums to 0.
        QCOMPARE(SumColumn(QStringLiteral("THEMONEY"), &list), sum);
        QCOMPARE(SumColumn(QStringLiteral("nothing"), &list), QStringLiteral("0"));
    }

    // ---- sorting and filtering ------------------------------------------------

    void sortIsByText()
    {
        ListView list;
        list.addColumn(QStringLiteral("n"), QStringLiteral("n"));
        for (const char *t : {"9", "10", "100"})
            list.addItem(QString::fromLatin1(t));
        ListExport::SortListView(&list, 0);
        // A fresh list's sort column is the first one, so the first click toggles to descending.
        QCOMPARE(column(&list, 0), (QStringList{"9", "100", "10"}));
        // The second call toggles to ascending, still by text: 10 before 100 before 9.
        ListExport::SortListView(&list, 0);
        QCOMPARE(column(&list, 0), (QStringList{"10", "100", "9"}));
    }

    // The typed values behind a row go where the row goes (a sort, a removal
    // of another row); a column's key names its field whatever its case.
    void valuesTravelWithTheirRow()
    {
        // Deleted is a field with no column: values can be kept beyond the columns.
        enum { Name, Price, Deleted };
        ListView list;
        list.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        list.addColumn(QStringLiteral("Price"), QStringLiteral("单价"));
        const QList<std::pair<const char *, const char *>> rows = {{"b", "2.3456"}, {"c", "0.005"}, {"a", "10"}};
        for (const auto &[name, price] : rows) {
            // fromText keeps four decimals: 2.3456 is raw 23456 and 0.005 raw 50, shown with two
            // decimals as 0.01.
            const Money m = Money::fromText(QString::fromLatin1(price));
            const int row = list.addItem({QString::fromLatin1(name), m.toString(2)});
            list.setValue(row, Price, QVariant::fromValue(m));
        }
        // Marks b, the first row added; the flag must follow b through the sort and the removal.
        list.setValue(0, Deleted, true);
        ListExport::SortListView(&list, 0);
        ListExport::SortListView(&list, 0); // ascending: a, b, c
        // Removes a, first after the ascending sort, moving b and c up a row together with their
        // values.
        list.removeItem(0);
        QCOMPARE(column(&list, 0), (QStringList{"b", "c"}));
        QCOMPARE(list.fieldOfKey(QStringLiteral("PRICE")), int(Price));
        QCOMPARE(list.value(0, Price).value<Money>(), Money::fromRaw(23456));
        QCOMPARE(list.value(1, Price).value<Money>(), Money::fromRaw(50));
        QCOMPARE(list.text(1, 1), QStringLiteral("0.01"));
        QVERIFY(list.value(0, Deleted).toBool());
        // Row 1 holds c, which never had Deleted set, so hasValue is false and value is invalid; a
        // row past the end gives an invalid value too.
        QVERIFY(!list.hasValue(1, Deleted));
        QVERIFY(!list.value(1, Deleted).isValid());
        QVERIFY(!list.value(5, Price).isValid());
    }

    // An amount column sorts by the amounts, however they are shown; an
    // item added while sorted goes to its amount's place.
    void amountsSortByValue_data()
    {
        QTest::addColumn<bool>("typedRows"); // cells formatted on show, or texts beside values
        QTest::addColumn<QStringList>("amounts"); // as added
        QTest::addColumn<QStringList>("ascending"); // as shown
        const QStringList fixed{"10.00", "9.00", "100.00"};
        const QStringList grouped{"1,234.00", "999.00", "12,000.50", "-5.00"};
        QTest::newRow("two decimals, texts") << false << fixed << QStringList{"9.00", "10.00", "99.00", "100.00"};
        QTest::newRow("two decimals, typed") << true << fixed << QStringList{"9.00", "10.00", "99.00", "100.00"};
        QTest::newRow("grouped, texts") << false << grouped
                                        << QStringList{"-5.00", "99.00", "999.00", "1,234.00", "12,000.50"};
        QTest::newRow("grouped, typed") << true << grouped
                                        << QStringList{"-5.00", "99.00", "999.00", "1,234.00", "12,000.50"};
    }
    void amountsSortByValue()
    {
        QFETCH(bool, typedRows);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, ascending);
        // Grouped rows are recognised by a comma in the first amount; their shown texts use
        // English grouping, the others plain two decimals.
        const bool grouping = amounts.first().contains(QLatin1Char(','));
        auto shown = [grouping](const QVariant &v) {
            const double d = Money::fromBoxValue(v).toDouble();
            return grouping ? QLocale(QLocale::English).toString(d, 'f', 2) : QString::number(d, 'f', 2);
        };
        QWidget window;
        ListView list(&window);
        list.resize(400, 300);
        list.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        list.addColumn(QStringLiteral("amount"), QStringLiteral("金额"));
        // Typed rows store doubles and get their cell text from shown at display; untyped rows
        // store the text and keep a Money value beside it.
        if (typedRows)
            list.setColumnFormat(1, 1, shown);
        auto add = [&](const QString &text) {
            // Commas are removed before reading, so Money::fromText is given plain digits.
            const Money m = Money::fromText(QString(text).remove(QLatin1Char(',')));
            if (typedRows) {
                list.addRow({QStringLiteral("x"), m.toDouble()});
            } else {
                const int row = list.addItem(QStringList{QStringLiteral("x"), text});
                list.setValue(row, 1, QVariant::fromValue(m));
            }
        };
        for (const QString &a : amounts)
            add(a);
        // The first click on a column other than the sort column sorts it ascending.
        TestSupport::clickHeader(&list, 1);
        // Added while sorted, 99.00 goes to its value's place between 10.00 and 100.00, though as
        // text it would follow 9.00.
        add(QStringLiteral("99.00"));
        QCOMPARE(column(&list, 1), ascending);
        // A second click on the same column reverses the whole order, the added row included.
        TestSupport::clickHeader(&list, 1);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(column(&list, 1), ascending);
    }

    // A query's rows handed over in one table behave as rows added one by
    // one: shown through the formats, keyed, read and sorted by value, and
    // the caller's table keeps its rows whatever the list does after.
    void tableOfRowsActsAsTypedRows()
    {
        QWidget window;
        ListView list(&window);
        list.resize(400, 300);
        list.addColumn(QStringLiteral("id"), QStringLiteral("单号"));
        list.addColumn(QStringLiteral("amount"), QStringLiteral("金额"));
        // Field 0 shows its own text and field 1 two decimals; rows from addRow and from addRows
        // both go through these formats.
        list.showFields({{}, [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); }});
        // Keys come from field 0 with the prefix K, so E1 keys KE1; findKey matches without regard
        // to case, as ke2 shows.
        list.setKeyField(0, QStringLiteral("K"));
        // memo is a hidden column over field 2, the third value of a table row; a row with no
        // third value has none for it.
        list.setHiddenColumns({QStringLiteral("memo")}, {2});
        window.show();
        list.addRow({QStringLiteral("E0"), 5.0});
        CellTable bills;
        bills.addRow(QVector<QVariant>{QStringLiteral("E1"), 10.0, QStringLiteral("甲")});
        bills.addRow(QVector<QVariant>{QStringLiteral("E2"), 9.5, QVariant()});
        // The table's rows join after E0 in their own order.
        list.addRows(bills);
        list.addRow({QStringLiteral("E3"), 100.0});
        QCOMPARE(column(&list, 0), (QStringList{"E0", "E1", "E2", "E3"}));
        QCOMPARE(column(&list, 1), (QStringList{"5.00", "10.00", "9.50", "100.00"}));
        QCOMPARE(list.itemKey(1), QStringLiteral("KE1"));
        QCOMPARE(list.findKey(QStringLiteral("ke2")), 2);
        QCOMPARE(list.value(1, 1), QVariant(10.0));
        const int memo = list.fieldOfKey(QStringLiteral("MEMO")); // a hidden column's field
        QCOMPARE(list.value(1, memo), QVariant(QStringLiteral("甲")));
        QVERIFY(!list.hasValue(3, memo));
        // Ascending by value, 5, 9.5, 10, 100, so E2 now comes before E1.
        TestSupport::clickHeader(&list, 1);
        QCOMPARE(column(&list, 0), (QStringList{"E0", "E2", "E1", "E3"}));
        // A changed text shows, but the row's key still comes from its value, KE2.
        list.setText(1, 0, QStringLiteral("改"));
        QCOMPARE(list.text(1, 0), QStringLiteral("改"));
        QCOMPARE(list.itemKey(1), QStringLiteral("KE2"));

        // An empty list holds the table itself; adding to either keeps the other's rows.
        list.clearItems();
        // Into the emptied list the table's rows are taken; the adds that follow prove neither
        // side sees the other's new row.
        list.addRows(bills);
        list.addRow({QStringLiteral("E4"), 1.0});
        QCOMPARE(bills.rowCount(), 2);
        bills.addRow(QVector<QVariant>{QStringLiteral("E5"), 2.0});
        QCOMPARE(list.itemCount(), 3);
        // The list stays sorted by amount after clearItems, so E4 at 1.0 comes first, then E2 at
        // 9.5 and E1 at 10.
        QCOMPARE(column(&list, 0), (QStringList{"E4", "E2", "E1"}));
    }

    // A configured amount column shows "9", "10", "100": it sorts by the
    // stored amounts, not by those texts.
    void configuredListSortsByValue()
    {
        TestWindow w;
        // A window name of its own, so setup rows left by other tests cannot shape this list.
        w.setObjectName(QStringLiteral("frmTstSorted"));
        RecordSet rs = suppliers();
        // With true, each row's key is its first field with a k prefix; with false, as for lvwList
        // elsewhere, rows get no key.
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        const int amount = w.lvwThis->columnIndex(QStringLiteral("Amount"));
        TestSupport::clickHeader(w.lvwThis, amount);
        // The amounts 9, 10, 100 belong to S03, S01, S02; as texts they would sort 10, 100, 9.
        QCOMPARE(column(w.lvwThis, amount), (QStringList{"9", "10", "100"}));
        QCOMPARE(TestSupport::listKeys(w.lvwThis), (QStringList{"kS03", "kS01", "kS02"}));
        // A click on a sorted row chooses that row's record.
        QSignalSpy chosen(w.lvwThis, &ListView::rowChosen);
        // Row 2 on screen after the sort is S02's; rowChosen gives that row, whose key is kS02.
        TestSupport::clickRow(w.lvwThis, 2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(w.lvwThis->itemKey(chosen.first().first().toInt()), QStringLiteral("kS02"));
    }

    // Rows kept by their values; the text filter matches what a cell shows,
    // formatted on show.
    void filterOnValues()
    {
        ListView list;
        list.addColumn(QStringLiteral("Since"), QStringLiteral("开始"));
        list.addColumn(QStringLiteral("Amount"), QStringLiteral("金额"));
        // Field 0 shows its date in the month-and-day form and field 1 as money with two decimals,
        // both applied at display.
        list.setColumnFormat(0, 0, [](const QVariant &v) { return GetShowValue(v.toString(), QStringLiteral("2,B")); });
        list.setColumnFormat(1, 1, [](const QVariant &v) { return Money::fromBoxValue(v).toString(2); });
        list.addRow({QStringLiteral("2024-03-01 10:00:00"), 9.0});
        list.addRow({QStringLiteral("2024-03-02 11:30:00"), 120.5});
        list.addRow({QStringLiteral("2024-04-02 09:00:00"), 100.0});
        // keepRows decides by values: amounts of at least 100 keep 120.5 and 100 and drop 9.
        list.keepRows([&](int row) { return Money::fromBoxValue(list.value(row, 1)) >= Money::fromYuan(100); });
        QCOMPARE(column(&list, 1), (QStringList{"120.50", "100.00"}));
        // The filter matches the shown text, not the stored full timestamp, and leaves the value
        // untouched.
        ListExport::FilterListView(&list, QStringLiteral("03月02"));
        QCOMPARE(column(&list, 0), QStringList{"03月02日"});
        QCOMPARE(list.value(0, 0).toString(), QStringLiteral("2024-03-02 11:30:00"));
    }

    // A cell is formatted when shown: a new display format shows at once,
    // without filling the list again, and changes no value.
    void newFormatShowsAtOnce()
    {
        ListView list;
        list.addColumn(QStringLiteral("Since"), QStringLiteral("开始"));
        list.addColumn(QStringLiteral("Amount"), QStringLiteral("金额"));
        // Builds a column format from a kind-2 date format string.
        auto dateAs = [](const QString &format) {
            return [format](const QVariant &v) { return GetShowValue(v.toString(), format); };
        };
        list.setColumnFormat(0, 0, dateAs(QStringLiteral("2,H")));
        // An empty format shows the value's own text, so 9.5 appears as 9.5.
        list.setColumnFormat(1, 1, {}); // the value's own text
        list.addRow({QStringLiteral("2013-01-02 08:00:00"), 10.0});
        list.addRow({QStringLiteral("2012-07-07 14:05:00"), 9.5});
        QCOMPARE(list.text(0, 0), QStringLiteral("2013年01月02日 08:00"));
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        list.setColumnFormat(0, 0, dateAs(QStringLiteral("2,B")));
        // Changing a format sends a single dataChanged and fills nothing again.
        QCOMPARE(changed.count(), 1);
        const QAbstractItemModel *model = list.model();
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("01月02日"));
        QCOMPARE(list.texts(1), (QStringList{"07月07日", "9.5"}));
        // A cell given a text shows it; its value stays what sums read.
        list.setText(0, 1, QString());
        QCOMPARE(list.text(0, 1), QString());
        // Amount still sums its values 10 and 9.5 to 19.5, though the first cell now shows
        // nothing.
        QCOMPARE(sumColumnMoney(QStringLiteral("Amount"), &list).value(), Money::fromText(QStringLiteral("19.5")));
    }

    // Chinese sorts by pinyin (ke, qing, xue), not by code point (可 U+53EF,
    // 雪 U+96EA, 青 U+9752).
    void sortChineseByPinyin_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("drinks") << QStringList{"雪碧", "青岛啤酒", "可乐"} << QStringList{"可乐", "青岛啤酒", "雪碧"};
        QTest::newRow("same first sound")
            << QStringList{"王五", "汪洋", "张三", "李四"} << QStringList{"李四", "汪洋", "王五", "张三"};
    }
    void sortChineseByPinyin()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ascending);
        ListView list;
        list.addColumn(QStringLiteral("x"), QStringLiteral("x"));
        // The first column stays empty, leaving the names to column 1, the one sorted.
        list.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        for (const QString &t : texts)
            list.addItem(QStringList{QString(), t});
        ListExport::SortListView(&list, 1);
        QCOMPARE(column(&list, 1), ascending);
        // An item added while sorted goes to its place by the same order.
        list.removeItem(0);
        list.addItem(QStringList{QString(), ascending.first()});
        QCOMPARE(column(&list, 1), ascending);
    }

    // Whoever hears of a new row finds the selection already on it, whether
    // the mouse or the keyboard moved it.
    void selectionNewsAfterTheSelectionMoved()
    {
        ListView list;
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        for (const char *t : {"x", "y", "z"})
            list.addItem(QString::fromLatin1(t));
        QList<QPair<int, int>> heard; // the row sent, the row selected then
        // Records each sent row with the selection at that moment; equal pairs prove the signal
        // comes after the move.
        connect(&list, &ListView::selectedRowChanged, &list, [&](int row) { heard.append({row, list.selectedRow()}); });
        TestSupport::clickRow(&list, 1);
        TestSupport::clickRow(&list, 2);
        QTest::keyClick(&list, Qt::Key_Up);
        // Clearing the selection sends -1.
        list.selectRow(-1);
        QCOMPARE(heard, (QList<QPair<int, int>>{{1, 1}, {2, 2}, {1, 1}, {-1, -1}}));
    }

    // A column of numbers with a unit sorts by the number, negatives first.
    void sortByNumberColumn()
    {
        ListView list;
        list.addColumn(QStringLiteral("h"), QStringLiteral("距离时间"));
        // A number-sorting column reads the leading number of each text, sign included, so 12小时
        // sorts after 5小时.
        list.setColumnSortsByNumber(0, true);
        for (const char *t : {"12小时", "-3小时", "1小时", "5小时"})
            list.addItem(QString::fromUtf8(t));
        // Sort column and order are set before sorting is turned on, which then sorts at once.
        list.setSortColumn(0, Qt::AscendingOrder);
        list.setSorted(true);
        QCOMPARE(column(&list, 0), (QStringList{"-3小时", "1小时", "5小时", "12小时"}));
        list.addItem(QStringLiteral("2小时")); // goes to its place
        QCOMPARE(column(&list, 0), (QStringList{"-3小时", "1小时", "2小时", "5小时", "12小时"}));
    }

    // Where a row added to a sorted list goes, straight from the order: after
    // every row alike (so rows alike keep their order of arrival), and an
    // empty cell of a number column counts as 0.
    void placeOfANewRow_data()
    {
        QTest::addColumn<QVariantList>("rows"); // sorted already
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QVariant>("added");
        QTest::addColumn<int>("place");
        const QVariant none;
        // rows are the sorted column's values; placeOf returns the index the added value goes to,
        // after equal ones, so 2 in 1, 2, 2, 3 goes to index 3.
        QTest::newRow("after amounts alike") << QVariantList{1.0, 2.0, 2.0, 3.0} << false << true << QVariant(2.0) << 3;
        QTest::newRow("after amounts alike, descending")
            << QVariantList{3.0, 2.0, 2.0, 1.0} << false << false << QVariant(2.0) << 3;
        QTest::newRow("after names alike")
            << QVariantList{"李四", "王五", "王五", "张三"} << false << true << QVariant(QStringLiteral("王五")) << 3;
        QTest::newRow("after units alike") << QVariantList{"1小时", "2小时", "2小时", "5小时"} << true << true
                                           << QVariant(QStringLiteral("2小时")) << 3;
        // In a number column an empty value counts as 0: between -3 and 5 it takes index 1, and
        // after an existing 0 index 2.
        QTest::newRow("empty in a number column as 0") << QVariantList{"-3小时", "5小时"} << true << true << none << 1;
        QTest::newRow("empty after a 0 of a number column")
            << QVariantList{"-3小时", "0小时", "5小时"} << true << true << none << 2;
        // In a text column an empty value sorts first ascending and last descending: index 0, or
        // index 2 past both names.
        QTest::newRow("empty first in a column of texts") << QVariantList{"李四", "张三"} << false << true << none << 0;
        QTest::newRow("empty last in a column of texts, descending")
            << QVariantList{"张三", "李四"} << false << false << none << 2;
    }
    void placeOfANewRow()
    {
        QFETCH(QVariantList, rows);
        QFETCH(bool, byNumber);
        QFETCH(bool, ascending);
        QFETCH(QVariant, added);
        QFETCH(int, place);
        ListSort sort;
        sort.setColumn(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // placeOf gets the value, the row count, a reader of each row's value and whether to
        // compare by number.
        QCOMPARE(sort.placeOf(
                     added, int(rows.size()), [&](int row) { return rows.at(row); }, byNumber),
                 place);
    }

    // A whole sort of a number column puts an empty cell where 0 goes, not
    // first with the texts' empty cells.
    void emptyCellsOfANumberColumnSortAsZero_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<int>>("order"); // old places in their new order
        // Rows: "5小时", empty, "-3小时", "2小时".
        QTest::newRow("ascending") << true << QList<int>{2, 1, 3, 0};
        QTest::newRow("descending") << false << QList<int>{0, 3, 1, 2};
    }
    void emptyCellsOfANumberColumnSortAsZero()
    {
        QFETCH(bool, ascending);
        QFETCH(QList<int>, order);
        const QVariantList rows{QStringLiteral("5小时"), QVariant(), QStringLiteral("-3小时"), QStringLiteral("2小时")};
        ListSort sort;
        sort.setColumn(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // sorted returns the rows' old indices in their new order and leaves the rows themselves
        // alone.
        const std::vector<int> sorted = sort.sorted(
            int(rows.size()), [&](int row) { return rows.at(row); }, true);
        QCOMPARE(QList<int>(sorted.begin(), sorted.end()), order);
    }

    // Rows alike in the sorted column keep the order they had before the
    // sort, in both directions. Forty rows: a sort that is not stable keeps a
    // handful of rows in order all the same.
    void sortKeepsOrderOfEqualRows_data()
    {
        QTest::addColumn<QString>("rowKind"); // "typed", "texts with values", "texts"
        QTest::addColumn<QStringList>("groups"); // as they sort ascending
        // By value 9 < 10 < 100 < 1000, not as their texts would sort.
        const QStringList amounts{"9.00", "10.00", "100.00", "1000.00"};
        QTest::newRow("amounts in typed rows") << QStringLiteral("typed") << amounts;
        QTest::newRow("amounts kept beside texts") << QStringLiteral("texts with values") << amounts;
        // By pinyin: li, wang (汪), wang (王), zhang.
        QTest::newRow("names in rows of texts")
            << QStringLiteral("texts") << QStringList{"李四", "汪洋", "王五", "张三"};
    }
    void sortKeepsOrderOfEqualRows()
    {
        QFETCH(QString, rowKind);
        QFETCH(QStringList, groups);
        const int rows = 40;
        // Spreads 40 rows over four groups in a scattered pattern: row 0 in group 0, row 1 in 3 (7
        // % 4), row 4 in 1 ((28 + 1) % 4).
        auto groupOf = [](int i) { return (i * 7 + i / 4) % 4; };
        QWidget window;
        ListView list(&window);
        list.resize(400, 300);
        list.addColumn(QStringLiteral("id"), QStringLiteral("单号"));
        list.addColumn(QStringLiteral("amount"), QStringLiteral("金额"));
        // Only typed rows format their amounts at display; the other kinds add the text as given.
        if (rowKind == QLatin1String("typed"))
            list.showFields({{}, [](const QVariant &v) { return Money::fromBoxValue(v).toString(2); }});
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString group = groups.at(groupOf(i));
            if (rowKind == QLatin1String("typed")) {
                list.addRow({id, QVariant::fromValue(Money::fromText(group))});
            } else {
                const int row = list.addItem(QStringList{id, group});
                if (rowKind == QLatin1String("texts with values"))
                    list.setValue(row, 1, QVariant::fromValue(Money::fromText(group)));
            }
        }
        // The rows as the group column sorts them, each group in the order
        // the rows had before: here by id, last first.
        auto expected = [&](bool ascending) {
            QStringList ids;
            for (int k = 0; k < groups.size(); ++k) {
                const int g = ascending ? k : int(groups.size()) - 1 - k;
                for (int i = rows - 1; i >= 0; --i)
                    if (groupOf(i) == g)
                        ids << QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
            }
            return ids;
        };
        // A fresh list sorts by its first column: the first click gives last first.
        TestSupport::clickHeader(&list, 0);
        // After the descending id sort each group's rows stand last id first, which a stable sort
        // must keep.
        QCOMPARE(column(&list, 0).first(), QStringLiteral("E39"));
        QCOMPARE(column(&list, 0).last(), QStringLiteral("E00"));
        TestSupport::clickHeader(&list, 1);
        // Ascending by group, each group still last id first.
        QCOMPARE(column(&list, 0), expected(true));
        TestSupport::clickHeader(&list, 1);
        // Descending reverses the groups but not the order within a group.
        QCOMPARE(column(&list, 0), expected(false));
    }

    void sortTogglesWithArrow()
    {
        ListView list;
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        list.addColumn(QStringLiteral("b"), QStringLiteral("B"));
        // Each item gets a key, which the selection check reads after the sort moves rows.
        list.addItem(QStringList{"1", "b"}, QStringLiteral("K1"));
        list.addItem(QStringList{"2", "c"}, QStringLiteral("K2"));
        list.addItem(QStringList{"3", "a"}, QStringLiteral("K3"));
        list.selectRow(0);

        // Column 1 is not the sort column, so the first call sorts it ascending and marks the list
        // sorted.
        ListExport::SortListView(&list, 1);
        QVERIFY(list.isSorted());
        QCOMPARE(column(&list, 1), (QStringList{"a", "b", "c"}));
        QCOMPARE(list.headerArrow(1), QStringLiteral("Ascending"));
        QCOMPARE(list.headerArrow(0), QString());
        // Row 0 was selected on K1; after the sort that item is second yet still selected.
        QCOMPARE(list.selectedKey(), QStringLiteral("K1")); // the selection follows its item

        ListExport::SortListView(&list, 1);
        QCOMPARE(column(&list, 1), (QStringList{"c", "b", "a"}));
        QCOMPARE(list.headerArrow(1), QStringLiteral("Descending"));

        ListExport::SortListView(&list, 1);
        QCOMPARE(column(&list, 1), (QStringList{"a", "b", "c"}));
        QCOMPARE(list.headerArrow(1), QStringLiteral("Ascending"));

        // A header click does the same by itself.
        emit list.header()->sectionClicked(0);
        QCOMPARE(column(&list, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(list.headerArrow(0), QStringLiteral("Ascending"));
        QCOMPARE(list.headerArrow(1), QString());

        // While sorted, a new item takes its place.
        list.addItem(QStringList{"15", "z"});
        // Sorted as text, 15 goes between 1 and 2.
        QCOMPARE(column(&list, 0), (QStringList{"1", "15", "2", "3"}));
    }

    void listWithoutArrowsShowsNone()
    {
        ListView list;
        // Arrows are turned off before any column exists; sorting later still shows none.
        list.clearSortArrows();
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        list.addItem(QStringLiteral("b"));
        list.addItem(QStringLiteral("a"));
        ListExport::SortListView(&list, 0);
        QCOMPARE(list.headerArrow(0), QString());
    }

    void filterKeepsMatchesOfFirstColumn()
    {
        ListView list;
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        list.addColumn(QStringLiteral("b"), QStringLiteral("B"));
        list.addItem(QStringList{"ABc", "x"});
        list.addItem(QStringList{"a-b", "ab"});
        list.addItem(QStringList{"xab", ""});
        list.addItem(QStringList{"", "ab"});
        // Only column 0 is searched, as a case-blind substring: ABc and xab match, a-b does not,
        // and ab in column 1 is not looked at.
        ListExport::FilterListView(&list, QStringLiteral("ab"));
        QCOMPARE(column(&list, 0), (QStringList{"ABc", "xab"}));
    }

    void removeSelected()
    {
        ListView list;
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        for (int i = 1; i <= 5; ++i)
            list.addItem(QString::number(i));
        list.selectRow(2);
        // Removing the selected 3 moves the selection to the row above, 2.
        QVERIFY(ListExport::RemoveSelected(&list));
        QCOMPARE(list.itemCount(), 4);
        QCOMPARE(list.text(list.selectedRow()), QStringLiteral("2"));
        list.selectRow(0);
        // Removing row 0 leaves no row above, so the selection moves to the new first row, again
        // 2.
        QVERIFY(ListExport::RemoveSelected(&list));
        QCOMPARE(list.text(list.selectedRow()), QStringLiteral("2"));

        ListView one;
        one.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        one.addItem(QStringLiteral("only"));
        one.selectRow(0);
        QVERIFY(ListExport::RemoveSelected(&one));
        QCOMPARE(one.itemCount(), 0);
        QCOMPARE(one.selectedRow(), -1);
        // With nothing selected, nothing is removed and the call returns false.
        QVERIFY(!ListExport::RemoveSelected(&one));
    }

    void checkAll()
    {
        ListView list;
        list.addColumn(QStringLiteral("a"), QStringLiteral("A"));
        list.addItem(QStringLiteral("1"));
        list.addItem(QStringLiteral("2"));
        ListExport::CheckAll(&list, true); // no check boxes: nothing
        QVERIFY(!list.isChecked(0));
        // Once the list has check boxes, CheckAll sets or clears every row.
        list.setCheckBoxes(true);
        ListExport::CheckAll(&list, true);
        QVERIFY(list.isChecked(0) && list.isChecked(1));
        ListExport::CheckAll(&list, false);
        QVERIFY(!list.isChecked(0) && !list.isChecked(1));
    }

    void fitLastColumn()
    {
        // 1500 and 2000 twips before the last column leave the list's width
        // less 3500 and 60 twips.
        ListView list;
        list.resize(Twips::twipsToPixels(5000), 200);
        list.addColumnTwips(QStringLiteral("a"), QStringLiteral("A"), 1500);
        list.addColumnTwips(QStringLiteral("b"), QStringLiteral("B"), 2000);
        list.addColumn(QStringLiteral("c"), QStringLiteral("C"), 10);
        ListExport::FitLastColumn(&list);
        const double expected = std::fabs(Twips::pixelsToTwips(list.width()) - 3500) - 60;
        QCOMPARE(list.columnWidthTwips(2), expected);
        // 1440 / screenDpi is one pixel in twips, the rounding allowed since the list's width was
        // set in pixels.
        QVERIFY(qAbs(list.columnWidthTwips(2) - 1440) < 1440 / Twips::screenDpi());
    }

    // Whole inches stay whole twips at any screen: columns of 1 and 2 inches
    // (1440 + 2880 twips); the last gets the distance to the list's width
    // less 60, whichever side of it the list's width lies.
    void fitLastColumnWorked_data()
    {
        QTest::addColumn<int>("inches");
        QTest::addColumn<double>("expected");
        QTest::newRow("wider than the columns") << 6 << 4260.0; // 8640 - 4320 - 60
        QTest::newRow("narrower than the columns") << 2 << 1380.0; // 4320 - 2880 - 60
    }
    void fitLastColumnWorked()
    {
        QFETCH(int, inches);
        QFETCH(double, expected);
        const int dpi = int(std::lround(Twips::screenDpi()));
        // The screen's DPI must be whole, so whole inches give whole pixels and exact twips.
        QCOMPARE(Twips::screenDpi(), double(dpi));
        ListView list;
        // The list is a whole number of inches wide: 6 inches are 8640 twips, 2 inches 2880.
        list.resize(inches * dpi, 200);
        list.addColumnTwips(QStringLiteral("a"), QStringLiteral("A"), 1440);
        list.addColumnTwips(QStringLiteral("b"), QStringLiteral("B"), 2880);
        list.addColumn(QStringLiteral("c"), QStringLiteral("C"), 10);
        ListExport::FitLastColumn(&list);
        QCOMPARE(list.columnWidthTwips(2), expected);
    }

    void twips()
    {
        // An inch is 1440 twips, so 1440 twips give the DPI in pixels; 1000 twips survive a round
        // trip within one pixel.
        QCOMPARE(Twips::twipsToPixels(1440), int(std::lround(Twips::screenDpi())));
        QCOMPARE(Twips::twipsToPixels(0), 0);
        QVERIFY(qAbs(Twips::pixelsToTwips(Twips::twipsToPixels(1000)) - 1000) < 1440 / Twips::screenDpi());
    }

    // ---- configured lists ----------------------------------------------------

    void firstFillMakesRowsFromFields()
    {
        TestWindow w;
        RecordSet rs = suppliers();
        // No setup rows exist for this key before the first fill.
        QCOMPARE(configRows(QStringLiteral("frmTstList-lvwThis")), 0);
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));

        const QVector<FormControlRow> rows = readFormControl(QStringLiteral("frmTstList-lvwThis"));
        // The first fill wrote one row per field, titled by the field name, 1000 twips wide,
        // ordered 1 to 4 and shown.
        QCOMPARE(rows.size(), 4);
        const QStringList names{"SupplierID", "SupplierName", "Amount", "Since"};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].colName, names[i]);
            QCOMPARE(rows[i].colTitle, names[i]);
            QCOMPARE(rows[i].colWidth, 1000.0);
            QCOMPARE(rows[i].colOrder, i + 1);
            QVERIFY(rows[i].shown());
        }
        QCOMPARE(headers(w.lvwThis),
                 (QStringList{"SupplierID=SupplierID", "SupplierName=SupplierName", "Amount=Amount", "Since=Since"}));
        QCOMPARE(w.lvwThis->columnWidth(0), Twips::twipsToPixels(1000));
        QCOMPARE(column(w.lvwThis, 0), (QStringList{"S01", "S02", "S03"})); // record-set order
        QCOMPARE(w.lvwThis->itemKey(0), QStringLiteral("kS01"));
        QCOMPARE(w.lvwThis->text(1, 2), QStringLiteral("100"));
        // The first column shows the ascending arrow although the rows are not sorted and keep
        // record-set order.
        QCOMPARE(w.lvwThis->headerArrow(0), QStringLiteral("Ascending"));
        QVERIFY(!w.lvwThis->isSorted());

        // A second fill finds the rows and makes no more; the other list has its own.
        rs = suppliers();
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        // Still 4: a second fill finds the rows and writes none.
        QCOMPARE(configRows(QStringLiteral("frmTstList-lvwThis")), 4);
        rs = DbAccess::query(QStringLiteral("select SupplierName, Amount from tSupplier"));
        // False gives rows no key; this list gets two setup rows of its own.
        QVERIFY(LoadListView(rs, w.lvwList, &w, false));
        QCOMPARE(configRows(QStringLiteral("frmTstList-lvwList")), 2);
        QCOMPARE(w.lvwList->itemKey(0), QString());
        // Amounts 10, 100 and 9 total 119; the key amount matches Amount in any case.
        QCOMPARE(SumColumn(QStringLiteral("amount"), w.lvwList), QStringLiteral("119"));
    }

    void configurationShapesTheList()
    {
        const QString key = QStringLiteral("frmTstShaped-lvwThis");
        // IsShow n hides SupplierID while empty, y and Y show; Amount lists codes 0 and 9, Since
        // uses the date format I, and ColOrder puts Amount second, SupplierName third, Since
        // fourth.
        const QList<QVariantList> rows = {
            {key, "SupplierID", "编号", 1000, 1, "n", ""},
            {key, "SupplierName", "名称", 1500, 3, "", ""},
            {key, "Amount", "金额", 800, 2, "y", "1,0零|9九"},
            {key, "Since", "开始", 1200, 4, "Y", "2,I"},
        };
        for (const QVariantList &r : rows)
            DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                                "ColWidth, ColOrder, IsShow, ShowValue) values (?,?,?,?,?,?,?)"),
                                 r);
        QWidget window;
        window.setObjectName(QStringLiteral("frmTstShaped"));
        ListView list(&window);
        list.setObjectName(QStringLiteral("lvwThis"));
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, &list, &window, true));
        // Hidden first row still gives the keys; columns by ColOrder.
        QCOMPARE(headers(&list), (QStringList{"Amount=金额", "SupplierName=名称", "Since=开始"}));
        QCOMPARE(list.columnWidth(1), Twips::twipsToPixels(1500));
        // Row 2 is S03, keyed from the hidden first field.
        QCOMPARE(list.itemKey(2), QStringLiteral("kS03"));
        // Only S03's amount 9 has a listed code; 10 and 100 show empty.
        QCOMPARE(column(&list, 0), (QStringList{"", "", "九"}));
        // S02's missing Since shows its placeholder date in the two-digit-year form.
        QCOMPARE(column(&list, 2), (QStringList{"13年01月02日 08:00", "00年01月01日 01:01", "12年07月07日 14:05"}));
        // The fill read the record set to its end.
        QVERIFY(rs.eof());
        // The column's format changes what it shows, not what it adds up to.
        QCOMPARE(SumColumn(QStringLiteral("amount"), &list), QStringLiteral("119"));
    }

    // A total over a column the user hid still adds up the list's rows.
    void sumOfHiddenColumn()
    {
        const QString key = QStringLiteral("frmStockInTotals-lvwThis");
        // Amount is configured with IsShow N, so the list has no Amount column.
        const QList<QVariantList> rows = {
            {key, "SupplierID", "编号", 1000, 1, "Y", ""},
            {key, "Amount", "金额", 800, 2, "N", ""},
            {key, "SupplierName", "名称", 1500, 3, "Y", ""},
        };
        for (const QVariantList &r : rows)
            DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                                "ColWidth, ColOrder, IsShow, ShowValue) values (?,?,?,?,?,?,?)"),
                                 r);
        QWidget window;
        window.setObjectName(QStringLiteral("frmStockInTotals"));
        ListView list(&window);
        list.setObjectName(QStringLiteral("lvwThis"));
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, &list, &window, true));
        QCOMPARE(list.columnIndex(QStringLiteral("Amount")), -1);
        QCOMPARE(SumColumn(QStringLiteral("amount"), &list), QStringLiteral("119"));
        QCOMPARE(sumColumnMoney(QStringLiteral("Amount"), &list).value(), Money::fromText(QStringLiteral("119")));
        // Fewer rows, smaller total; new columns forget the hidden ones.
        rs = DbAccess::query(QStringLiteral("select * from tSupplier where SupplierID = 'S02'"));
        // A refill with S02 alone totals its 100.
        QVERIFY(LoadListView(rs, &list, &window, true));
        QCOMPARE(SumColumn(QStringLiteral("amount"), &list), QStringLiteral("100"));
        list.clearColumns();
        // Clearing the columns drops the hidden ones too, so Amount is no longer found and sums to
        // 0.
        QCOMPARE(SumColumn(QStringLiteral("amount"), &list), QStringLiteral("0"));
    }

    // A typed field of a configured list is found wherever the column setup
    // put its column, shown or hidden; a setup without it gives no value.
    void configuredFieldFollowsTheSetup_data()
    {
        QTest::addColumn<QStringList>("setup"); // colname:IsShow, in column order
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QVariant>("amountOfS02");
        QTest::addColumn<QString>("nameOfS02");
        // Entries are colname:IsShow in column order; while the setup has Amount and SupplierName,
        // shown or hidden, S02 reads 100 and xab.
        QTest::newRow("as queried") << QStringList{"SupplierID:Y", "SupplierName:Y", "Amount:Y"} << "119"
                                    << QVariant(100) << "xab";
        QTest::newRow("moved first") << QStringList{"Amount:Y", "SupplierID:Y", "SupplierName:Y"} << "119"
                                     << QVariant(100) << "xab";
        QTest::newRow("hidden") << QStringList{"SupplierID:Y", "Amount:N", "SupplierName:N"} << "119" << QVariant(100)
                                << "xab";
        // Without Amount and SupplierName there is no value: the sum is 0 and Name reads empty.
        QTest::newRow("left out") << QStringList{"SupplierID:Y", "Since:Y"} << "0" << QVariant() << "";
    }
    void configuredFieldFollowsTheSetup()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, sum);
        QFETCH(QVariant, amountOfS02);
        QFETCH(QString, nameOfS02);
        const QString key = QStringLiteral("frmTypedSetup-lvwThis");
        // Every data row writes the same key, so the rows of the previous run are removed first.
        DbAccess::ExecuteSQL(QStringLiteral("delete from XK_FormControl where FormControlName = ?"), {key});
        for (int i = 0; i < setup.size(); ++i) {
            const QStringList parts = setup.at(i).split(QLatin1Char(':'));
            DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                                "ColWidth, ColOrder, IsShow) values (?,?,?,?,?,?)"),
                                 {key, parts.at(0), parts.at(0), 1000, i + 1, parts.at(1)});
        }
        QWidget window;
        window.setObjectName(QStringLiteral("frmTypedSetup"));
        ConfiguredList<SupplierField> list(&window);
        list.setObjectName(QStringLiteral("lvwThis"));
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, &list, &window, true));
        QCOMPARE(sumColumnMoney(SupplierField::Amount, &list).value(), Money::fromText(sum));
        const int row = list.findKey(QStringLiteral("kS02"));
        QVERIFY(row >= 0);
        // Read by field, not by column index, so the place the setup gave Amount does not matter.
        const QVariant amount = list.value(row, SupplierField::Amount);
        QCOMPARE(amount.isValid(), amountOfS02.isValid());
        if (amount.isValid())
            QCOMPARE(Money::fromBoxValue(amount), Money::fromBoxValue(amountOfS02));
        QCOMPARE(list.value(row, SupplierField::Name).toString(), nameOfS02);
    }

    void fillResetsSortToFirstColumn()
    {
        TestWindow w;
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        // Column 1 is not the sort column, so this sorts by name ascending.
        ListExport::SortListView(w.lvwThis, 1); // by name, ascending
        QCOMPARE(w.lvwThis->headerArrow(1), QStringLiteral("Ascending"));
        rs = suppliers();
        // A refill puts the sort back on column 0 ascending and moves the arrow there.
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        // Sorted lists come back sorted by their first column, ascending.
        QCOMPARE(column(w.lvwThis, 0), (QStringList{"S01", "S02", "S03"}));
        QCOMPARE(w.lvwThis->headerArrow(0), QStringLiteral("Ascending"));
        QCOMPARE(w.lvwThis->headerArrow(1), QString());
        // Column 0 is the sort column again, so the call toggles it to descending.
        ListExport::SortListView(w.lvwThis, 0);
        QCOMPARE(w.lvwThis->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(column(w.lvwThis, 0), (QStringList{"S03", "S02", "S01"}));
    }

    void emptyRecordSetGivesHeadersOnly()
    {
        TestWindow w;
        RecordSet rs = DbAccess::query(
            QStringLiteral("select SupplierID, SupplierName, Amount, Since from tSupplier where 1 = 0"));
        // Columns come from the record set's fields even with no rows, and the first column shows
        // the ascending arrow.
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        QCOMPARE(w.lvwThis->columnCount(), 4);
        QCOMPARE(w.lvwThis->itemCount(), 0);
        QCOMPARE(w.lvwThis->headerArrow(0), QStringLiteral("Ascending"));
    }

    void missingFieldShowsEmpty()
    {
        const QString key = QStringLiteral("frmTstGone-lvwThis");
        // Gone names a field the query lacks; no IsShow is given, and both columns are shown.
        DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                            "ColWidth, ColOrder) values (?, 'Gone', 'Gone', 1000, 1)"),
                             {key});
        DbAccess::ExecuteSQL(QStringLiteral("insert into XK_FormControl (FormControlName, colname, coltitle, "
                                            "ColWidth, ColOrder) values (?, 'SupplierName', 'N', 1000, 2)"),
                             {key});
        QWidget window;
        window.setObjectName(QStringLiteral("frmTstGone"));
        ListView list(&window);
        list.setObjectName(QStringLiteral("lvwThis"));
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, &list, &window, true));
        QCOMPARE(list.itemCount(), 3);
        // Gone's cells stay empty; S01's name fills column 1.
        QCOMPARE(list.text(0, 0), QString());
        QCOMPARE(list.text(0, 1), QStringLiteral("Abc 酒水"));
    }

    // The whole road of a window with two configured lists: first fill, the
    // column editor, a refill, header clicks and both exports.
    void windowWithTwoListsEndToEnd()
    {
        TestWindow w;
        w.setObjectName(QStringLiteral("frmTstTwoLists"));
        RecordSet rs = suppliers();
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        RecordSet lines = DbAccess::query(QStringLiteral("select SupplierName, Amount from tSupplier"));
        QVERIFY(LoadListView(lines, w.lvwList, &w, false));
        // Each list has its own key and rows: four fields and two.
        QCOMPARE(configRows(QStringLiteral("frmTstTwoLists-lvwThis")), 4);
        QCOMPARE(configRows(QStringLiteral("frmTstTwoLists-lvwList")), 2);

        // Hide the key column, put Amount first, widen it.
        Dialogs::setModalHandler([](QDialog *d) {
            auto *e = qobject_cast<frmZRDisplayCase *>(d);
            if (!e)
                return int(QDialog::Rejected);
            // The outcome, checked after the refill, is the key column hidden and Amount moved
            // first at 2000 twips.
            e->cmdHide->click();
            e->lvwThis->selectRow(2);
            e->txtWidth->setText(QStringLiteral("2000"));
            e->cmdUp->click();
            e->cmdUp->click();
            e->OKButton->click();
            return e->result();
        });
        // listKey gives the window-list key whose setup rows the editor works on.
        frmZRDisplayCase::editColumns(listKey(&w, w.lvwThis), &w);
        // Cleared so no later dialog is driven by this handler.
        Dialogs::setModalHandler({});

        rs = suppliers();
        QVERIFY(LoadListView(rs, w.lvwThis, &w, true));
        QCOMPARE(headers(w.lvwThis), (QStringList{"Amount=Amount", "SupplierName=SupplierName", "Since=Since"}));
        QCOMPARE(w.lvwThis->columnWidthTwips(0), 2000.0);
        // Keys still come from SupplierID though its column is hidden.
        QCOMPARE(w.lvwThis->itemKey(0), QStringLiteral("kS01")); // the hidden first row still keys
        QCOMPARE(headers(w.lvwList), (QStringList{"SupplierName=SupplierName", "Amount=Amount"}));
        QCOMPARE(SumColumn(QStringLiteral("AMOUNT"), w.lvwThis), QStringLiteral("119"));

        // Header clicks: new column ascending, again descending, arrow moved.
        emit w.lvwThis->header()->sectionClicked(2);
        QCOMPARE(w.lvwThis->headerArrow(2), QStringLiteral("Ascending"));
        QCOMPARE(w.lvwThis->headerArrow(0), QString());
        emit w.lvwThis->header()->sectionClicked(2);
        QCOMPARE(w.lvwThis->headerArrow(2), QStringLiteral("Descending"));
        // Descending by Since puts S01 then S03, and S02 with its placeholder date last.
        QCOMPARE(column(w.lvwThis, 1), (QStringList{"Abc 酒水", "茶行", "xab"})); // newest Since first, empty last

        // Both exports hold the list as shown, in its current order.
        ListExport::setFileOpener([](const QString &) { return true; });
        const QString text = ListExport::ExportText(w.lvwThis);
        const QString book = ListExport::ExportExcel(w.lvwThis);
        ListExport::setFileOpener({});
        QFile f(text);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The text export holds the shown columns only, SupplierID left out, in the current order;
        // Since has no format, so its stored text is written whole.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("Amount\tSupplierName\tSince\t\r\n"
                                "10\tAbc 酒水\t2013-01-02 08:00:00\r\n"
                                "9\t茶行\t2012-07-07 14:05:00\r\n"
                                "100\txab\t1900-01-01 01:01\r\n"));
        const QString sharedXml = TestSupport::zipMember(book, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY(!sharedXml.isEmpty());
        QStringList shared;
        const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
        for (auto it = t.globalMatch(sharedXml); it.hasNext();)
            shared << it.next().captured(1);
        // The amounts are numbers in the sheet, not shared strings.
        QCOMPARE(shared.mid(0, 5), (QStringList{"Amount", "SupplierName", "Since", "Abc 酒水", "2013-01-02 08:00:00"}));
    }
};

QEL_TEST_MAIN(TestLists)
#include "tst_lists.moc"
