/*
 * Drives the goods-type, goods and discount-slot editors (frmWareType, frmWare, frmWareLevel)
 * through their modal windows, each test against a fresh program directory and default settings. A
 * test seeds rows with the builders, then registers a ModalDriver handler, keyed by the window's
 * class name, that reads, fills and clicks widgets by object name while the dialog runs.
 * MessageRecorder captures every message box. After the editor's Add or Edit returns, the test
 * checks the return value, the widget state copied out by the handler, the box texts and the
 * stored rows fetched by SQL. Several cases change the row "at another station" while the window
 * is open and check the refusal and the second save.
 */
#include "Controls.h"
#include "DbAccess.h"
#include "EditedElsewhere.h"
#include "Money.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmWare.h"
#include "frmWareLevel.h"
#include "frmWareType.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace DbAccess;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;

namespace {

using TestSupport::child;
using TestSupport::click;
using TestSupport::setText;

// Every one of the five stations gets the same flag: any nonzero stationFlag ticks all of them,
// and 0 leaves all of them unticked.
void addType(const QString &id, const QString &name, int stationFlag = 0)
{
    auto type = TestSupport::newGoodsType(id).name(name);
    for (int station = 1; station <= 5; ++station)
        type.station(station, stationFlag != 0);
    type.make();
}

// The fixed values matter to later tests: price 10 is the Price=10 condition after a refused cost
// edit, and code C1 is checked to survive a save.
void addWare(const QString &id, const QString &name, const QString &typeID, double nownum = 0, double cost = 0)
{
    TestSupport::newGoods(id)
        .name(name)
        .mnemonic(QStringLiteral("m"))
        .unit(QStringLiteral("瓶"))
        .price(10)
        .cost(cost)
        .stock(nownum)
        .minStock(1)
        .commission(0)
        .type(typeID)
        .code(QStringLiteral("C1"))
        .make();
}

// Returns the single value as text, so tests compare against strings such as "0", "1" or a
// concatenated row.
QString field(const QString &sql, const Params &p = {})
{
    return queryValue(sql, p);
}

// Delivers a FocusIn event straight to the widget, which runs its focus-in handling without moving
// real focus and without the window being shown.
void focusIn(QWidget *w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. init and cleanup run
// around every test function and every data row, so no rows or settings carry over from one row to
// the next.
class TestGoodsEditors : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        // Resets the setup values to a default-constructed record before any test changes the
        // single setting it needs.
        SystemInfo::setSetupValue({});
    }
    // Dropping the ProgramDir after each test removes that test's files before init builds the
    // next one.
    void cleanup() { m_dir.reset(); }

    void wareTypeStationsFollowKitchenPrinting_data()
    {
        QTest::addColumn<int>("kitchen");
        QTest::newRow("kitchen printing on") << 1;
        QTest::newRow("kitchen printing off") << 0;
    }
    void wareTypeStationsFollowKitchenPrinting()
    {
        QFETCH(int, kitchen);
        // Only the kitchen-printing setting differs between the two rows; the type is seeded with
        // every station ticked.
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseHC = kitchen; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"), 1);
        MessageRecorder boxes;
        ModalDriver driver;
        bool enabled = false, ticked = false, keyEnabled = true;
        // Values are copied into locals inside the handler and compared only after Edit has
        // returned and the dialog is closed.
        driver.on(QStringLiteral("frmWareType"), [&](QDialog *d) {
            enabled = child<QCheckBox>(d, "chkhc3")->isEnabled();
            ticked = child<QCheckBox>(d, "chkhc3")->isChecked();
            keyEnabled = child<QLineEdit>(d, "txtWareTypeID")->isEnabled();
            // Only enabled boxes are unticked, as a user could not touch disabled ones; with
            // printing off, none of them change.
            for (const char *n : {"chkhc", "chkbt", "chkhc3", "chkhc4", "chkhc5"})
                if (child<QCheckBox>(d, n)->isEnabled())
                    child<QCheckBox>(d, n)->setChecked(false);
            setText(d, "txtWareTypeName", QStringLiteral("饮料"));
            click(d, "OKButton");
        });
        QVERIFY(frmWareType().Edit(QStringLiteral("T1")));
        // In Edit the key box is disabled, so a type's ID cannot be changed from this window.
        QVERIFY(!keyEnabled);
        QCOMPARE(enabled, kitchen == 1);
        QCOMPARE(ticked, kitchen == 1);
        QCOMPARE(field(QStringLiteral("SELECT wareTypeName FROM WareType WHERE WareTypeID='T1'")),
                 QStringLiteral("饮料"));
        // Unticked on screen with printing on; kept as stored with it off.
        const QString expected = kitchen == 1 ? QStringLiteral("0") : QStringLiteral("1");
        for (const char *c : {"isHC", "isBT", "isHC3", "isHC4", "isHC5"})
            QCOMPARE(field(QStringLiteral("SELECT %1 FROM WareType WHERE WareTypeID='T1'").arg(QLatin1String(c))),
                     expected);
        // No box at all: the rename and the station changes save on the first 确定.
        QVERIFY(boxes.shown.isEmpty());
    }

    // Another station sets the type's bar or kitchen flag, its member or
    // discount flag, or renames it, while it is open here: what is left as
    // shown here keeps its change (the bar still gets its tickets); the name
    // changed at both is refused, naming the type, the box showing what is
    // stored and the ticked flag kept, so a second 确定 saves that.
    void wareTypeChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        QTest::addColumn<int>("kitchen"); // kitchen printing on
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on T1 after the last 确定
        // Shared by three rows: setting the bar flag elsewhere is the change that must survive a
        // save made here.
        const QString bar = "update WareType set isBT=1 where WareTypeID='T1'";
        // The name typed here and the bar flag set there touch different fields, so both end up
        // stored; isHC stays 0 as seeded.
        QTest::newRow("bar flag set there, renamed here")
            << 1 << Case{bar, "txtWareTypeName", "Drinks"} << "wareTypeName='Drinks' AND isBT=1 AND isHC=0";
        QTest::newRow("kitchen flag set there, renamed here")
            << 1 << Case{"update WareType set isHC=1 where WareTypeID='T1'", "txtWareTypeName", "Drinks"}
            << "wareTypeName='Drinks' AND isHC=1 AND isBT=0";
        QTest::newRow("station 5 and member flag set there, discount ticked here")
            << 1 << Case{"update WareType set isHC5=1, isNomember=1 where WareTypeID='T1'", "chkisDoDiscount", "1"}
            << "isDoDiscount=1 AND isNomember=1 AND isHC5=1";
        // Both stations set the same flag to the same value, so the save goes through without a
        // refusal.
        QTest::newRow("bar flag set there and here") << 1 << Case{bar, "chkbt", "1"} << "isBT=1 AND isHC=0";
        // With printing off, the station boxes are disabled here, and the flag set there is still
        // kept.
        QTest::newRow("bar flag set there, renamed here, kitchen printing off")
            << 0 << Case{bar, "txtWareTypeName", "Drinks"} << "wareTypeName='Drinks' AND isBT=1";
        // The only row with a refusal: the name differs at both ends. The chkhc box ticked here is
        // kept through the refusal, so the second 确定 stores isHC=1 together with the other
        // station's name.
        QTest::newRow("renamed there and here")
            << 1
            << Case{"update WareType set wareTypeName='饮料' where WareTypeID='T1'",
                    "txtWareTypeName",
                    "Drinks",
                    "商品分类 "
                    "T1（酒水）的“分类名称”在本窗口打开后已被其他站点改为“饮料”，本次没有保存！请核对后再保存。",
                    "",
                    "饮料",
                    "chkhc",
                    "1"}
            << "wareTypeName='饮料' AND isHC=1 AND isBT=0";
    }
    void wareTypeChangedAtAnotherStation()
    {
        QFETCH(int, kitchen);
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseHC = kitchen; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        TestSupport::EditedElsewhereRun run;
        // The query gathers the quoted name and all seven flags into one string per row and is
        // handed to the helper together with the case and the run record.
        TestSupport::runEditedElsewhere(driver, boxes, "frmWareType", "OKButton",
                                        "SELECT quote(wareTypeName)||isDoDiscount||isNomember||isHC||isBT||isHC3||isHC4"
                                        "||isHC5 FROM WareType WHERE WareTypeID='T1'",
                                        edit, run);
        // Edit still returns true, because the last 确定 saves even in the refused case.
        QVERIFY(frmWareType().Edit(QStringLiteral("T1")));
        TestSupport::verifyEditedElsewhere(edit, run, boxes);
        // On failure, the message lists the name and flags of every type row as stored.
        QVERIFY2(field("SELECT COUNT(*) FROM WareType WHERE WareTypeID='T1' AND " + saved) == "1",
                 qPrintable(field("SELECT wareTypeName||isDoDiscount||isNomember||isHC||isBT||isHC3||isHC4||isHC5 "
                                  "FROM WareType")));
    }

    // Three OK clicks in one window: a blank key, an existing key, then a key padded with spaces
    // that is stored as typed.
    void wareTypeAddStoresAsTypedAndRefusesDuplicate()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsUseHC = true; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmWareType"), [&](QDialog *d) {
            // Three spaces count as no key at all, which gives the first refusal.
            setText(d, "txtWareTypeID", QStringLiteral("   "));
            setText(d, "txtWareTypeName", QStringLiteral("小吃"));
            click(d, "OKButton");
            setText(d, "txtWareTypeID", QStringLiteral("T1"));
            // After the refusal, the handler goes on with the same open window and its typing.
            click(d, "OKButton"); // the key exists: the window stays open
            QVERIFY(d->isVisible());
            setText(d, "txtWareTypeID", QStringLiteral(" T2 "));
            child<QCheckBox>(d, "chkbt")->setChecked(true);
            child<QCheckBox>(d, "chkisDoDiscount")->setChecked(true);
            click(d, "OKButton");
        });
        QVERIFY(frmWareType().Add());
        // Exactly two boxes, for the blank key and the duplicate key; the final save shows none.
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.texts().at(0), QStringLiteral("请输入分类编号！"));
        // In Chinese alone: the engine's English text once followed it.
        QCOMPARE(boxes.texts().at(1), QStringLiteral("您输入的分类编号已存在，请重新输入！"));
        // The stored value concatenates the name, isBT, isHC and isDoDiscount: 小吃, 1, 0 and 1 give
        // "小吃101". isHC is 0 because chkhc was not ticked, even with kitchen printing on.
        QCOMPARE(field(QStringLiteral(
                     "SELECT wareTypeName || isBT || isHC || isDoDiscount FROM WareType WHERE WareTypeID=' T2 '")),
                 QStringLiteral("小吃101"));
        // The duplicate attempt left the existing T1 row as it was.
        QCOMPARE(field(QStringLiteral("SELECT wareTypeName FROM WareType WHERE WareTypeID='T1'")),
                 QStringLiteral("酒水"));
    }

    void wareTypeEditOfDeletedRowSaysSo()
    {
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmWareType"), [&](QDialog *d) {
            // The row disappears after the window has loaded it, so 确定 finds nothing to update.
            ExecuteSQL(QStringLiteral("DELETE FROM WareType"));
            click(d, "OKButton");
        });
        // Edit reports failure with a single box, and the table stays empty: the deleted type is
        // not added back.
        QVERIFY(!frmWareType().Edit(QStringLiteral("T1")));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(field(QStringLiteral("SELECT count(*) FROM WareType")) == QStringLiteral("0"));
    }

    // Each row breaks one check while every other field holds a valid value, so the single box and
    // the widget left with focus identify which check fired.
    void wareChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<bool>("withType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank name") << "  "
                                    << "5"
                                    << "0"
                                    << "0" << true << "请输入品项名称！"
                                    << "txtWareName";
        QTest::newRow("price 0") << "茶"
                                 << "0"
                                 << "0"
                                 << "0" << true << "请输入品项单价！"
                                 << "txtPrice";
        QTest::newRow("price empty") << "茶"
                                     << ""
                                     << "0"
                                     << "0" << true << "请输入品项单价！"
                                     << "txtPrice";
        QTest::newRow("price letters") << "茶"
                                       << "abc"
                                       << "0"
                                       << "0" << true << "请输入品项单价！"
                                       << "txtPrice";
        // Stored to the fen it would be a price of 0.
        QTest::newRow("price under half a fen") << "茶"
                                                << "-0.0049"
                                                << "0"
                                                << "0" << true << "请输入品项单价！"
                                                << "txtPrice";
        QTest::newRow("cost letters") << "茶"
                                      << "5"
                                      << "x"
                                      << "0" << true << "品项成本只能输入数字！"
                                      << "txtProcurePrice";
        // An empty cost is refused with the numbers-only message rather than being read as 0.
        QTest::newRow("cost empty") << "茶"
                                    << "5"
                                    << ""
                                    << "0" << true << "品项成本只能输入数字！"
                                    << "txtProcurePrice";
        QTest::newRow("commission letters") << "茶"
                                            << "5"
                                            << "1"
                                            << "y" << true << "员工提成只能输入数字！"
                                            << "txtTicheng";
        // Past what an amount box takes: once read back as 0 or a cut-off number.
        QTest::newRow("price 1e14") << "茶"
                                    << "1e14"
                                    << "1"
                                    << "1" << true << "金额超出范围，最大为99999999.99！"
                                    << "txtPrice";
        QTest::newRow("cost 20 digits") << "茶"
                                        << "5"
                                        << "99999999999999999999"
                                        << "1" << true << "金额超出范围，最大为99999999.99！"
                                        << "txtProcurePrice";
        QTest::newRow("commission 1e400") << "茶"
                                          << "5"
                                          << "1"
                                          << "1e400" << true << "金额超出范围，最大为99999999.99！"
                                          << "txtTicheng";
        // With no type seeded, the type combo has nothing to choose from, and focus goes to the
        // combo.
        QTest::newRow("no type") << "茶"
                                 << "5"
                                 << "1"
                                 << "1" << false << "请选择品项所属分类！"
                                 << "imgcmbWareType";
    }
    void wareChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, commission);
        QFETCH(bool, withType);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        if (withType)
            addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        QString focused;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            // Activated, so the editor's move of focus to the offending box shows up in
            // focusWidget.
            d->activateWindow();
            setText(d, "txtWareName", name);
            setText(d, "txtPrice", price);
            setText(d, "txtProcurePrice", cost);
            setText(d, "txtTicheng", commission);
            click(d, "OKButton");
            // Read right after the refused OK and before Cancel, so it names the box the failed
            // check focused.
            if (QWidget *f = d->focusWidget())
                focused = f->objectName();
            click(d, "CancelButton");
        });
        // Cancel closes the window after the refusal, so Add returns false and no goods row
        // exists.
        QVERIFY(!frmWare().Add());
        // A single refused OK gives exactly one box.
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(focused, focus);
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Ware")), QStringLiteral("0"));
    }

    void wareAddLoopKeepsOrClearsInputs()
    {
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        addType(QStringLiteral("T2"), QStringLiteral("小吃"));
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList after;
        // Add("T2") preselects 小吃, even though 酒水 sits first in the combo.
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            QCOMPARE(child<QComboBox>(d, "imgcmbWareType")->currentText(), QStringLiteral("小吃"));
            setText(d, "txtWareName", QStringLiteral("青岛啤酒"));
            focusIn(child<QLineEdit>(d, "txtMnemonics"));
            // Entering the empty mnemonic box fills it from the name, here with qdpj.
            QCOMPARE(child<QLineEdit>(d, "txtMnemonics")->text(), QStringLiteral("qdpj"));
            setText(d, "txtWareUnit", QStringLiteral("瓶"));
            // "12abc" passes the price check and is stored as 12, whereas "abc" alone is refused
            // in wareChecksInOrder.
            setText(d, "txtPrice", QStringLiteral("12abc"));
            // A negative commission is accepted and stored as -1.
            setText(d, "txtTicheng", QStringLiteral("-1"));
            // Index 0 is T1, so this first item is stored under T1.
            child<QComboBox>(d, "imgcmbWareType")->setCurrentIndex(0);
            // With chkClear ticked as it opens, the save clears name and mnemonic, sets the figure
            // boxes to "0", and puts the combo back to 小吃, the type Add was given.
            click(d, "OKButton");
            for (const char *n :
                 {"txtWareName", "txtMnemonics", "txtPrice", "txtProcurePrice", "txtTicheng", "txtMinNum"})
                after << child<QLineEdit>(d, n)->text();
            after << child<QComboBox>(d, "imgcmbWareType")->currentText();
            // Unticked: name, mnemonic and unit stay for the next item.
            child<QCheckBox>(d, "chkClear")->setChecked(false);
            setText(d, "txtWareName", QStringLiteral("百威"));
            setText(d, "txtMnemonics", QString());
            setText(d, "txtMinNum", QStringLiteral("3"));
            // A price of -5 is accepted; only figures that round to 0 are refused as missing.
            setText(d, "txtPrice", QStringLiteral("-5"));
            click(d, "OKButton");
            after << child<QLineEdit>(d, "txtWareName")->text() << child<QLineEdit>(d, "txtPrice")->text();
            click(d, "CancelButton");
        });
        QVERIFY(frmWare().Add(QStringLiteral("T2")));
        QVERIFY(boxes.shown.isEmpty());
        // The first seven entries are the boxes after the first save (name, mnemonic, price, cost,
        // commission, minimum stock, type); the last two are the name and price after the second
        // save.
        QCOMPARE(after, (QStringList{"", "", "0", "0", "0", "0", "小吃", "百威", "0"}));
        // DESC ordering by code point puts 青 (U+9752) above 百 (U+767E), so the first item comes
        // first.
        RecordSet rs = query(QStringLiteral("SELECT * FROM Ware ORDER BY WareName DESC"));
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.text(QStringLiteral("WareName")), QStringLiteral("青岛啤酒"));
        QCOMPARE(rs.text(QStringLiteral("Mnemonics")), QStringLiteral("qdpj"));
        QCOMPARE(rs.figure(QStringLiteral("Price")).value, Money::fromYuan(12));
        QCOMPARE(rs.figure(QStringLiteral("tiCheng")).value, Money::fromYuan(-1));
        QCOMPARE(rs.text(QStringLiteral("WareTypeID")), QStringLiteral("T1"));
        rs.moveNext();
        // Never given the focus, the blank mnemonic stays blank.
        QCOMPARE(rs.text(QStringLiteral("Mnemonics")), QString());
        // The second item is under T2 because the combo was back on 小吃 when it was saved.
        QCOMPARE(rs.figure(QStringLiteral("Price")).value, Money::fromYuan(-5));
        QCOMPARE(rs.number(QStringLiteral("minnum")), 3.0);
        QCOMPARE(rs.text(QStringLiteral("WareTypeID")), QStringLiteral("T2"));
    }

    // The mnemonic box fills itself from the name on entry; entered by a
    // click as by Tab, the filled text is selected and typing replaces it.
    void wareMnemonicFilledOnEntryIsReplacedByTyping_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Tab") << false;
        QTest::newRow("mouse click") << true;
    }
    void wareMnemonicFilledOnEntryIsReplacedByTyping()
    {
        QFETCH(bool, byMouse);
        addType(QStringLiteral("T1"), QStringLiteral("茶水"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            d->activateWindow();
            // Real keyboard and mouse input needs the active window; without it, Tab and clicks
            // may not move focus.
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *name = child<QLineEdit>(d, "txtWareName");
            auto *mnemonic = child<QLineEdit>(d, "txtMnemonics");
            TestSupport::clickAndType(name, QStringLiteral("Tea"));
            if (byMouse) {
                // A real click at the box's centre, so entry by mouse goes through the same
                // fill-and-select path as entry by Tab.
                QTest::mouseClick(mnemonic, Qt::LeftButton, {}, mnemonic->rect().center());
            } else {
                QTest::keyClick(name, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), mnemonic);
            }
            // The filled text is selected, so the three typed characters replace it instead of
            // being appended to "Tea".
            QCOMPARE(mnemonic->selectedText(), QStringLiteral("Tea"));
            QTest::keyClicks(mnemonic, QStringLiteral("cha"));
            TestSupport::clickAndType(child<QLineEdit>(d, "txtPrice"), QStringLiteral("8"));
            // A real mouse click rather than the helper, so the save also takes the focus change
            // away from the price box.
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            click(d, "CancelButton");
        });
        QVERIFY(frmWare().Add(QStringLiteral("T1")));
        // On failure, the message joins the texts of any boxes shown.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
        QCOMPARE(field(QStringLiteral("SELECT Mnemonics FROM Ware WHERE WareName = 'Tea'")), QStringLiteral("cha"));
    }

    void wareStockControlsFollowStockKeeping_data()
    {
        QTest::addColumn<int>("stock");
        QTest::newRow("stock keeping on") << 1;
        QTest::newRow("stock keeping off") << 0;
    }
    // W1 has stock 7.5 and cost 2.5. The editor shows the stock read-only, and with stock keeping
    // on it hides nothing but disables the cost box.
    void wareStockControlsFollowStockKeeping()
    {
        QFETCH(int, stock);
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = stock; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        addWare(QStringLiteral("W1"), QStringLiteral("可乐"), QStringLiteral("T1"), 7.5, 2.5);
        MessageRecorder boxes;
        ModalDriver driver;
        bool costEnabled = false, stockShown = false, labelShown = false;
        QString shownStock;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            costEnabled = child<QLineEdit>(d, "txtProcurePrice")->isEnabled();
            // isHidden rather than isVisible, since it reflects the box's own state whether or not
            // the dialog is on screen.
            stockShown = !child<QLineEdit>(d, "txtNowNum")->isHidden();
            labelShown = !child<QLabel>(d, "lblNowNum")->isHidden();
            shownStock = child<QLineEdit>(d, "txtNowNum")->text();
            // Both rows expect the stock box disabled, so the editor never takes stock changes.
            QVERIFY(!child<QLineEdit>(d, "txtNowNum")->isEnabled());
            // The cost is typed in both rows; the stored figure shows whether the editor wrote it.
            setText(d, "txtProcurePrice", QStringLiteral("9"));
            click(d, "OKButton");
        });
        QVERIFY(frmWare().Edit(QStringLiteral("W1")));
        QCOMPARE(costEnabled, stock == 0);
        QCOMPARE(stockShown, stock == 1);
        QCOMPARE(labelShown, stock == 1);
        // The stock shows as 7.5 in both rows, even when the box itself is hidden.
        QCOMPARE(shownStock, QStringLiteral("7.5"));
        RecordSet rs = query(QStringLiteral("SELECT * FROM Ware"));
        QCOMPARE(rs.number(QStringLiteral("nownum")), 7.5);
        // The code set by addWare is still stored after the save.
        QCOMPARE(rs.text(QStringLiteral("WareCode")), QStringLiteral("C1"));
        // While stock keeping is on the cost belongs to the stock-in.
        QCOMPARE(rs.figure(QStringLiteral("ProcurePrice")).value, stock ? Money::fromText("2.5") : Money::fromYuan(9));
    }

    // Another station changes goods W1 while its editor is open: a stock-in
    // (the stock and the unit cost), another editor (the price, the minimum
    // stock). What the editor left as shown keeps the other station's value;
    // what it changed too is not written over: nothing saved, the box names
    // the goods, the field and what it holds now, the field shows it, and a
    // second 确定 saves the rest.
    void wareChangedAtAnotherStation_data()
    {
        QTest::addColumn<int>("stock");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // a condition on W1 after the second 确定
        // A stock-in elsewhere changes both the stock and the unit cost; three rows reuse it.
        const QString stockIn = "update Ware set nownum=17.5, ProcurePrice=3.25 where WareID='W1'";
        // The price typed here does not touch the stock-in's fields, so the first 确定 saves all
        // three changes together.
        QTest::newRow("stock-in, price typed, stock keeping on") << 1 << stockIn << "txtPrice"
                                                                 << "12"
                                                                 << ""
                                                                 << ""
                                                                 << "Price=12 AND nownum=17.5 AND ProcurePrice=3.25";
        // Stock keeping is off in this window, but the cost box is left as shown, so the other
        // station's 3.25 survives.
        QTest::newRow("stock-in, price typed, stock keeping off here")
            << 0 << stockIn << "txtPrice"
            << "12"
            << ""
            << ""
            << "Price=12 AND nownum=17.5 AND ProcurePrice=3.25";
        // The cost was typed here and changed there: refused, the box now shows 3.25, and the
        // second 确定 stores 3.25 with the price still 10.
        QTest::newRow("stock-in, cost typed, stock keeping off here")
            << 0 << stockIn << "txtProcurePrice"
            << "4"
            << "商品 W1（可乐）的“单位成本”在本窗口打开后已被其他站点改为“3.25”，本次没有保存！请核对后再保存。"
            << "3.25"
            << "Price=10 AND nownum=17.5 AND ProcurePrice=3.25";
        // Both stations changed the price; after the refusal the box holds 11, and the second 确定
        // saves 11, not the 12 typed.
        QTest::newRow("price changed, price typed")
            << 1 << "update Ware set Price=11 where WareID='W1'"
            << "txtPrice"
            << "12"
            << "商品 W1（可乐）的“单价”在本窗口打开后已被其他站点改为“11”，本次没有保存！请核对后再保存。"
            << "11"
            << "Price=11 AND ProcurePrice=2.5";
        // The minimum stock changed there and the name changed here are separate fields, so both
        // are kept.
        QTest::newRow("minimum stock changed, name typed") << 1 << "update Ware set minnum=5 where WareID='W1'"
                                                           << "txtWareName"
                                                           << "Cola"
                                                           << ""
                                                           << ""
                                                           << "minnum=5 AND WareName='Cola' AND Price=10";
    }
    void wareChangedAtAnotherStation()
    {
        QFETCH(int, stock);
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = stock; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        addWare(QStringLiteral("W1"), QStringLiteral("可乐"), QStringLiteral("T1"), 7.5, 2.5);
        // quote() keeps the stored type visible (text in quotes, numbers bare, NULL), so two
        // snapshots are equal only if nothing was rewritten.
        const QString row = "SELECT quote(WareName)||quote(Price)||quote(ProcurePrice)||quote(nownum)||quote(minnum) "
                            "FROM Ware WHERE WareID='W1'";
        MessageRecorder boxes;
        ModalDriver driver;
        QString storedBefore, storedAfterRefusal, focused, shownAfter;
        QStringList refusals;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            // The other station's update runs while the window is already open on the row it
            // loaded.
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            // The snapshot is taken after that update and before 确定, and it must match the one
            // taken after a refusal.
            storedBefore = field(row);
            TestSupport::clickAndType(child<QLineEdit>(d, box), typed);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            // When no refusal is expected, the one 确定 has saved and closed the window, and nothing
            // more is read from it.
            if (refusal.isEmpty())
                return;
            refusals = boxes.texts();
            storedAfterRefusal = field(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownAfter = child<QLineEdit>(d, box)->text();
            // The second 确定 compares against the value now shown and saves.
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmWare().Edit(QStringLiteral("W1")));
        if (!refusal.isEmpty()) {
            QCOMPARE(refusals, QStringList{refusal});
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, box);
            QCOMPARE(shownAfter, shown);
        } else {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
        }
        // On failure, the message shows W1's row as stored.
        QVERIFY2(field("SELECT COUNT(*) FROM Ware WHERE WareID='W1' AND " + saved) == "1", qPrintable(field(row)));
    }

    // Every price the goods row keeps is stored to the fen, halves away from
    // zero (a price once saved as 6.666 sold at 6.67 and booked at 6.666);
    // an item stored with more decimals before opens and saves at its fen.
    void warePricesToTheFen_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("stored"); // Price|ProcurePrice|tiCheng
        // 1.555 must become 1.56 even though its nearest double lies just below 1.555.
        QTest::newRow("6.666") << "6.666"
                               << "4.444"
                               << "1.555"
                               << "6.67|4.44|1.56";
        // Halves round away from zero in both directions: -0.005 to -0.01 and 0.125 to 0.13, not
        // to the even 0.12.
        QTest::newRow("halves away from zero") << "-0.005"
                                               << "-2.345"
                                               << "0.125"
                                               << "-0.01|-2.35|0.13";
        // Figures already at the fen are stored unchanged.
        QTest::newRow("fen kept") << "12.5"
                                  << "0.01"
                                  << "0"
                                  << "12.5|0.01|0";
    }
    void warePricesToTheFen()
    {
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, commission);
        QFETCH(QString, stored);
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            setText(d, "txtWareName", QStringLiteral("可乐"));
            for (const auto &[name, text] : {std::pair{"txtPrice", price}, std::pair{"txtProcurePrice", cost},
                                             std::pair{"txtTicheng", commission}}) {
                auto *box = child<QLineEdit>(d, name);
                // Selected first, so the typed text replaces whatever the box shows rather than
                // adding to it.
                box->selectAll();
                QTest::keyClicks(box, text);
            }
            click(d, "OKButton");
            click(d, "CancelButton");
        });
        QVERIFY(frmWare().Add());
        // None of these figures is refused, and none gives a message.
        QCOMPARE(boxes.texts(), QStringList());
        const QString row = QStringLiteral("SELECT Price || '|' || ProcurePrice || '|' || tiCheng FROM Ware");
        QCOMPARE(field(row), stored);

        // A row stored with more decimals shows and saves its fen figures.
        ExecuteSQL(QStringLiteral("UPDATE Ware SET Price = 15.555, ProcurePrice = 2.4449, tiCheng = -0.125"));
        const QString key = field(QStringLiteral("SELECT WareID FROM Ware"));
        QStringList shown;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            for (const char *name : {"txtPrice", "txtProcurePrice", "txtTicheng"})
                shown << child<QLineEdit>(d, name)->text();
            click(d, "OKButton");
        });
        QVERIFY(frmWare().Edit(key));
        // Each figure is rounded once from what is stored: 2.4449 gives 2.44 and is not first
        // taken to 2.445 and then rounded up; -0.125 gives -0.13.
        QCOMPARE(shown, (QStringList{"15.56", "2.44", "-0.13"}));
        QCOMPARE(field(row), QStringLiteral("15.56|2.44|-0.13"));
    }

    // A figure stored as no number SQLite reads shows no number but says it
    // is damaged; 确定 without a figure typed refuses, naming the goods and the
    // field, and writes nothing. A figure typed is saved. A figure the
    // editor never writes (the stock; the cost while stock keeping is on; the
    // minimum stock while its box is hidden) only shows so and stays.
    void wareDamagedFigureIsNotSavedOver_data()
    {
        QTest::addColumn<bool>("stockKeeping");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption"); // empty: saved without a word
        // Rows with a caption are figures the editor writes, so it must refuse them; rows with an
        // empty caption are figures it only shows, or the good price.
        QTest::newRow("price, full-width digit") << false << "Price" << QVariant("５") << "txtPrice"
                                                 << "单价";
        QTest::newRow("price, thousands comma") << false << "Price" << QVariant("1,000") << "txtPrice"
                                                << "单价";
        QTest::newRow("cost, letters") << false << "ProcurePrice" << QVariant("abc") << "txtProcurePrice"
                                       << "单位成本";
        QTest::newRow("commission, infinity") << false << "tiCheng" << QVariant(qInf()) << "txtTicheng"
                                              << "员工提成";
        // 1e999 lies past the largest double, so it counts as no number.
        QTest::newRow("minimum stock, past a double") << true << "minnum" << QVariant("1e999") << "txtMinNum"
                                                      << "最低库存";
        // With stock keeping on, the cost is left to the stock-in, so its damage is only shown.
        QTest::newRow("cost kept by the stock-in") << true << "ProcurePrice" << QVariant("1,000") << "txtProcurePrice"
                                                   << "";
        QTest::newRow("stock, never written here") << true << "nownum" << QVariant("５") << "txtNowNum"
                                                   << "";
        // With stock keeping off, the minimum stock box is hidden, so its damaged value is left
        // alone.
        QTest::newRow("hidden minimum stock") << false << "minnum" << QVariant("abc") << "txtMinNum"
                                              << "";
        QTest::newRow("a good price") << false << "Price" << QVariant(1000) << "txtPrice"
                                      << "";
    }
    void wareDamagedFigureIsNotSavedOver()
    {
        QFETCH(bool, stockKeeping);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        QFETCH(QString, caption);
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = stockKeeping; });
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        addWare(QStringLiteral("W1"), QStringLiteral("可乐"), QStringLiteral("T1"), 7.5, 2.5);
        // Bound as a parameter, so the figure is stored exactly as given rather than being parsed
        // out of SQL text.
        ExecuteSQL(QStringLiteral("UPDATE Ware SET %1 = ?").arg(column), {stored});
        // quote() exposes the exact stored form, so "before" can prove nothing was written over
        // the figure.
        const QString quoted = QStringLiteral("SELECT quote(%1) FROM Ware").arg(column);
        const QString before = field(quoted);
        MessageRecorder boxes;
        ModalDriver driver;
        QString shown, hint, focus, afterRefusal, afterBlank;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            auto *figure = child<QLineEdit>(d, box);
            shown = figure->text();
            hint = figure->placeholderText();
            // Every row also renames the goods, so each row has something to save; the final
            // WareName check shows the save went through.
            setText(d, "txtWareName", QStringLiteral("百事可乐"));
            click(d, "OKButton");
            // With no caption, the first 确定 saves and closes the window, and the handler stops.
            if (caption.isEmpty())
                return;
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            afterRefusal = field(quoted);
            // A blank is no figure: refused alike.
            QTest::keyClicks(figure, QStringLiteral(" "));
            click(d, "OKButton");
            afterBlank = field(quoted);
            // Appended after the space, so the box holds " 8", which is accepted.
            QTest::keyClicks(figure, QStringLiteral("8"));
            click(d, "OKButton");
        });
        QVERIFY(frmWare().Edit(QStringLiteral("W1")));
        QCOMPARE(field(QStringLiteral("SELECT WareName FROM Ware")), QStringLiteral("百事可乐"));
        // The good price is read and shown normally, and saving the rename leaves its stored form
        // exactly as it was.
        if (column == "Price" && caption.isEmpty()) { // the good figure
            QCOMPARE(shown, QStringLiteral("1000"));
            QVERIFY(boxes.texts().isEmpty());
            QCOMPARE(field(quoted), before);
            return;
        }
        QCOMPARE(shown, QString());
        // A damaged figure shows an empty box, and its placeholder says the data is damaged.
        QVERIFY2(hint.startsWith(QStringLiteral("数据已损坏")), qPrintable(hint));
        if (caption.isEmpty()) {
            QVERIFY(boxes.texts().isEmpty());
            QCOMPARE(field(quoted), before);
            return;
        }
        const QString refusal = QStringLiteral("商品 W1（可乐）的“") + caption
            + QStringLiteral("”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。");
        // The same refusal twice, once for the empty box and once for the blank one.
        QCOMPARE(boxes.texts(), (QStringList{refusal, refusal}));
        QCOMPARE(focus, box);
        // Neither refusal wrote the figure; the stored form is unchanged after both.
        QCOMPARE(afterRefusal, before);
        QCOMPARE(afterBlank, before);
        QCOMPARE(field(QStringLiteral("SELECT %1 FROM Ware").arg(column)), QStringLiteral("8"));
    }

    void wareWhoseTypeIsGoneKeepsIt()
    {
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        // The goods point at a type ID that no WareType row has.
        addWare(QStringLiteral("W1"), QStringLiteral("可乐"), QStringLiteral("GONE"));
        MessageRecorder boxes;
        ModalDriver driver;
        QString shown;
        driver.on(QStringLiteral("frmWare"), [&](QDialog *d) {
            shown = child<QComboBox>(d, "imgcmbWareType")->currentText();
            setText(d, "txtWareName", QStringLiteral("百事"));
            click(d, "OKButton");
        });
        QVERIFY(frmWare().Edit(QStringLiteral("W1")));
        // The combo shows the missing ID with a marker instead of falling back to an existing
        // type.
        QCOMPARE(shown, QStringLiteral("GONE（分类已不存在）"));
        // Saving the rename keeps the missing type ID rather than moving the goods to T1.
        QCOMPARE(field(QStringLiteral("SELECT WareTypeID || WareName FROM Ware")), QStringLiteral("GONE百事"));
    }

    void wareLevelCascade()
    {
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        MessageRecorder boxes;
        ModalDriver driver;
        QStringList steps;
        // Formats each of the four slots as start-end[first~last end option], with the brackets
        // empty when the slot offers no ends.
        auto state = [](frmWareLevel *w) {
            QStringList s;
            for (int k = 0; k < 4; ++k)
                s << QStringLiteral("%1-%2[%3]")
                         .arg(w->txtStart[k]->text(), w->cmbEnd[k]->currentText())
                         .arg(w->cmbEnd[k]->count() ? w->cmbEnd[k]->itemText(0) + QLatin1Char('~')
                                      + w->cmbEnd[k]->itemText(w->cmbEnd[k]->count() - 1)
                                                    : QString());
            return s.join(QLatin1Char(' '));
        };
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            steps << state(w);
            // Picking end 18 for slot 1 makes slot 2 start at 18, offer 19~24 and default to 24,
            // and parks slots 3 and 4 at 24 with nothing to choose.
            w->cmbEnd[0]->setCurrentText(QStringLiteral("18"));
            steps << state(w);
            // Ending slot 2 at 22 opens slot 3 as 22-24 with options 23~24.
            w->cmbEnd[1]->setCurrentText(QStringLiteral("22"));
            steps << state(w);
            // Moving slot 1 to 20 reshapes slot 2 to 20-24 and empties slots 3 and 4 again,
            // dropping the 22 chosen earlier.
            w->cmbEnd[0]->setCurrentText(QStringLiteral("20"));
            steps << state(w);
            w->txtWareLevelName->setText(QStringLiteral("夜场"));
            w->txtDiscount[0]->setText(QStringLiteral("0.8"));
            w->txtDiscount[1]->setText(QStringLiteral("1.2"));
            w->txtDesc->setPlainText(QStringLiteral("  晚上  "));
            click(d, "OKButton");
        });
        QVERIFY(frmWareLevel().Edit(QStringLiteral("T1")));
        QCOMPARE(steps.at(0), QStringLiteral("0-[1~24] 0-[] 0-[] 0-[]"));
        QCOMPARE(steps.at(1), QStringLiteral("0-18[1~24] 18-24[19~24] 24-[] 24-[]"));
        QCOMPARE(steps.at(2), QStringLiteral("0-18[1~24] 18-22[19~24] 22-24[23~24] 24-[]"));
        QCOMPARE(steps.at(3), QStringLiteral("0-20[1~24] 20-24[21~24] 24-[] 24-[]"));
        RecordSet rs = query(QStringLiteral("SELECT * FROM WareLevel"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text(QStringLiteral("WareLevelID")), QStringLiteral("T1"));
        QCOMPARE(rs.integer(QStringLiteral("end1")), 20);
        QCOMPARE(rs.integer(QStringLiteral("start2")), 20);
        QCOMPARE(rs.integer(QStringLiteral("end2")), 24);
        // An unused slot stores end 0.
        QCOMPARE(rs.integer(QStringLiteral("end3")), 0);
        QCOMPARE(rs.number(QStringLiteral("Discount2")), 1.2);
        // The remark is stored with its surrounding spaces trimmed.
        QCOMPARE(rs.text(QStringLiteral("Description")), QStringLiteral("晚上"));
        // One log row records the whole plan, slot by slot; the two unused slots appear as "24-"
        // with factor 1.
        QCOMPARE(
            field(QStringLiteral("SELECT theModel || '|' || theDoName || '|' || theContent FROM s_log")),
            QStringLiteral("营业设置|商品折扣时段设置|修改为：0-20折扣：0.8，20-24折扣：1.2，24-折扣：1，24-折扣：1"));

        // Opened again: the stored plan with factors to two decimals; a
        // second save updates the same row.
        QString loaded;
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            loaded = state(w) + QLatin1Char(' ') + w->txtDiscount[0]->text() + QLatin1Char(' ')
                + w->txtDiscount[2]->text() + QLatin1Char(' ') + w->txtWareLevelName->text();
            click(d, "OKButton");
        });
        QVERIFY(frmWareLevel().Edit(QStringLiteral("T1")));
        // Factors are shown to two decimals (0.8 as 0.80, slot 3's default as 1.00), along with
        // the stored name.
        QCOMPARE(loaded, QStringLiteral("0-20[1~24] 20-24[21~24] 24-[] 24-[] 0.80 1.00 夜场"));
        // Still one row: the second save updates the plan instead of adding another.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM WareLevel")), QStringLiteral("1"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A slot's discount stored as no number SQLite reads shows as damaged,
    // not as the 0.00 a lenient reader made of it and 确定 wrote back; the
    // save is refused naming the plan and the slot until a figure is typed.
    void wareLevelDamagedDiscountIsNotSavedOver_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // 1-based, matching both the refusal text and the box names txtDiscount1 to txtDiscount4.
        QTest::addColumn<int>("slot"); // 1..4
        QTest::newRow("slot 1, comma") << "Discount1"
                                       << "0,8" << 1;
        QTest::newRow("slot 2, full-width") << "Discount2"
                                            << "０.９" << 2;
        // Slot 4 is not in use in the seeded plan, yet its damaged factor is still refused.
        QTest::newRow("slot 4 not in use, letters") << "Discount4"
                                                    << "八折" << 4;
    }

    // A slot's discount stored empty or blank is none, as NULL is: the plan
    // saves without a refusal.
    void wareLevelEmptyDiscountIsNone_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("empty") << QVariant("");
        QTest::newRow("blank") << QVariant("  ");
    }
    void wareLevelEmptyDiscountIsNone()
    {
        QFETCH(QVariant, stored);
        // The plan is inserted directly, with no WareType row for T1, and Edit still opens it.
        ExecuteSQL(QStringLiteral("INSERT INTO WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, "
                                  "end2, Discount2, start3, end3, Discount3, start4, end4, Discount4) "
                                  "VALUES ('T1', '夜场', 0, 20, 0.8, 20, 24, 1.2, 0, 0, 1, 0, 0, 1)"));
        ExecuteSQL(QStringLiteral("UPDATE WareLevel SET Discount4 = ?"), {stored});
        MessageRecorder boxes;
        ModalDriver driver;
        QString hint;
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            // Index 3 is slot 4, the one made NULL, empty or blank.
            hint = static_cast<frmWareLevel *>(d)->txtDiscount[3]->placeholderText();
            click(d, "OKButton");
        });
        QVERIFY(frmWareLevel().Edit(QStringLiteral("T1")));
        // No damage hint: NULL, empty and blank are all read as no factor.
        QCOMPARE(hint, QString());
        QVERIFY(boxes.texts().isEmpty());
        // Slots 1 and 2 keep 0.8 and 1.2 through the save.
        QCOMPARE(field(QStringLiteral("SELECT Discount1 || '|' || Discount2 FROM WareLevel")),
                 QStringLiteral("0.8|1.2"));
    }
    void wareLevelDamagedDiscountIsNotSavedOver()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(int, slot);
        ExecuteSQL(QStringLiteral("INSERT INTO WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, "
                                  "end2, Discount2, start3, end3, Discount3, start4, end4, Discount4) "
                                  "VALUES ('T1', '夜场', 0, 20, 0.8, 20, 24, 1.2, 0, 0, 1, 0, 0, 1)"));
        // The damaged text goes into the one column this row names, bound as given.
        ExecuteSQL(QStringLiteral("UPDATE WareLevel SET %1 = ?").arg(column), {stored});
        const QString quoted = QStringLiteral("SELECT quote(%1) FROM WareLevel").arg(column);
        const QString before = field(quoted);
        MessageRecorder boxes;
        ModalDriver driver;
        QString shown, hint, focus, afterRefusal;
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            // slot is 1-based, while the array is 0-based.
            QLineEdit *box = w->txtDiscount[slot - 1];
            shown = box->text();
            hint = box->placeholderText();
            click(d, "OKButton");
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            afterRefusal = field(quoted);
            QTest::keyClicks(box, QStringLiteral("0.5"));
            click(d, "OKButton");
        });
        QVERIFY(frmWareLevel().Edit(QStringLiteral("T1")));
        QCOMPARE(shown, QString());
        // The hint quotes the text as stored, so the user sees what was there.
        QCOMPARE(hint, QStringLiteral("数据已损坏（存为“") + stored + QStringLiteral("”），请重新输入"));
        // value(0) yields an empty string when no box was shown, so a missing refusal fails the
        // comparison instead of reading past the end.
        QCOMPARE(boxes.texts().value(0),
                 QStringLiteral("商品折扣时段 夜场的“时段%1折扣”数据已损坏，不是有效的数字，本次操作没有保存！"
                                "请先修正这个数据。")
                     .arg(slot));
        QCOMPARE(focus, QStringLiteral("txtDiscount%1").arg(slot));
        QCOMPARE(afterRefusal, before);
        // Once "0.5" is typed into the damaged box, the second 确定 saves it.
        QCOMPARE(field(quoted), QStringLiteral("0.5"));
    }

    // Another station changes the type's hour-slot plan while it is open
    // here. The slots make one whole: a change here is refused while any
    // field was changed there, naming the plan and that field, its box
    // showing what is stored and the typing kept, so a second 确定 saves it
    // against the plan as now stored. A plan deleted there is added again.
    void wareLevelChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on the plan after the last 确定
        QTest::newRow("slot 1 factor changed there, remark typed here")
            << Case{"UPDATE WareLevel SET Discount1=0.7",
                    "txtDesc",
                    "late",
                    "商品折扣时段 夜场的“时段1折扣”在本窗口打开后已被其他站点改为“0.7”，本次没有保存！请核对后再保存。",
                    "txtDiscount1",
                    "0.70"}
            << "Discount1=0.7 AND Description='late' AND end1=20";
        // The end is moved there, together with slot 2's start. The refusal names slot 1's end,
        // and its combo now shows 18. The second 确定 saves the typed 0.9 against the moved
        // boundaries.
        QTest::newRow("slot 1 end moved there, slot 2 factor typed here") << Case{
            "UPDATE WareLevel SET end1=18, start2=18",
            "txtDiscount2",
            "0.9",
            "商品折扣时段 夜场的“时段1结束时间”在本窗口打开后已被其他站点改为“18”，本次没有保存！请核对后再保存。",
            "cmbEnd1",
            "18"} << "end1=18 AND start2=18 AND end2=24 AND Discount2=0.9 AND Discount1=0.8";
        // No refusal for a deleted plan: the save inserts it again with the values still in the
        // window plus the typed remark.
        QTest::newRow("plan deleted there, remark typed here")
            << Case{"DELETE FROM WareLevel", "txtDesc", "late"}
            << "Description='late' AND end1=20 AND end2=24 AND Discount1=0.8 AND Discount2=1.2";
    }
    void wareLevelChangedAtAnotherStation()
    {
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        addType(QStringLiteral("T1"), QStringLiteral("酒水"));
        ExecuteSQL(QStringLiteral("INSERT INTO WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, "
                                  "end2, Discount2, start3, end3, Discount3, start4, end4, Discount4, Description) "
                                  "VALUES ('T1', '夜场', 0, 20, 0.8, 20, 24, 1.2, 0, 0, 1, 0, 0, 1, '晚上')"));
        MessageRecorder boxes;
        ModalDriver driver;
        TestSupport::EditedElsewhereRun run;
        // The query gathers the slots, boundaries and remark that the cases touch into one quoted
        // string and hands it to the helper.
        TestSupport::runEditedElsewhere(driver, boxes, "frmWareLevel", "OKButton",
                                        "SELECT quote(Discount1)||quote(Discount2)||end1||start2||quote(Description) "
                                        "FROM WareLevel",
                                        edit, run);
        QVERIFY(frmWareLevel().Edit(QStringLiteral("T1")));
        TestSupport::verifyEditedElsewhere(edit, run, boxes);
        QVERIFY2(field("SELECT COUNT(*) FROM WareLevel WHERE WareLevelID='T1' AND " + saved) == "1",
                 qPrintable(field("SELECT Discount1||'|'||Discount2||'|'||end1||'|'||start2||'|'||Description "
                                  "FROM WareLevel")));
    }

    void wareLevelFailedSaveIsLoggedAndKeepsTheWindow()
    {
        // No type or plan is seeded, so the window opens empty and the save would insert a new
        // plan.
        MessageRecorder boxes;
        ModalDriver driver;
        bool open = false;
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            w->txtWareLevelName->setText(QStringLiteral("全天"));
            w->cmbEnd[0]->setCurrentText(QStringLiteral("24"));
            // The write failure is armed only around the OK click and cleared right after, so
            // later writes and checks run normally.
            failWriteAt(1);
            click(d, "OKButton");
            failWriteAt(0);
            // After the failed save the window is still open, with its input, so the user can try
            // again.
            open = d->isVisible();
            click(d, "CancelButton");
        });
        QVERIFY(!frmWareLevel().Edit(QStringLiteral("T1")));
        QVERIFY(open);
        // One box, whose text names SaveData, the failing step.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().at(0).contains(QStringLiteral("SaveData")));
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM WareLevel")), QStringLiteral("0"));
        // The log row is written anyway, marked as failed, with only the content's prefix.
        QCOMPARE(field(QStringLiteral("SELECT dook || '|' || theContent FROM s_log")), QStringLiteral("失败|修改为："));
    }

    void wareLevelChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ends");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("message");
        // The required name is blank after trimming.
        QTest::newRow("no name") << " " << QStringList{"24"} << "1"
                                 << "请时段名称！";
        QTest::newRow("no end for slot 1") << "A" << QStringList{} << "1"
                                           << "请选择时段1结束时间！";
        // All four slots are filled and none reaches 24, which a plan must cover.
        QTest::newRow("no slot ends at 24") << "A" << QStringList{"6", "12", "18", "20"} << "1"
                                            << "必须设置一个时段的结束时间为24点！";
        QTest::newRow("factor letters") << "A" << QStringList{"24"} << "abc"
                                        << "折扣只能输入大于0的数字！";
        QTest::newRow("factor 0") << "A" << QStringList{"24"} << "0"
                                  << "折扣只能输入大于0的数字！";
        // The factor is a multiplier: above 1 is accepted, and only 0 or less, non-numbers and
        // values past 10 are refused.
        QTest::newRow("factor above 1 passes") << "A" << QStringList{"24"} << "1.5"
                                               << "";
        // Once stored as infinity, after which the counter sale could not open.
        QTest::newRow("factor 1e400") << "A" << QStringList{"24"} << "1e400"
                                      << "折扣超出范围，最大为10！";
        QTest::newRow("factor past the most") << "A" << QStringList{"24"} << "10.5"
                                              << "折扣超出范围，最大为10！";
        // 10 itself is within range.
        QTest::newRow("the most passes") << "A" << QStringList{"24"} << "10"
                                         << "";
    }
    void wareLevelChecks()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ends);
        QFETCH(QString, factor);
        QFETCH(QString, message);
        MessageRecorder boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("frmWareLevel"), [&](QDialog *d) {
            auto *w = static_cast<frmWareLevel *>(d);
            w->txtWareLevelName->setText(name);
            // Ends are set slot by slot, so each slot's options exist once the slot before it has
            // its end.
            for (int k = 0; k < ends.size(); ++k)
                w->cmbEnd[k]->setCurrentText(ends.at(k));
            // Only slot 1 gets a factor; the other slots keep whatever the window shows.
            w->txtDiscount[0]->setText(factor);
            click(d, "OKButton");
        });
        // Edit returns true exactly when no refusal is expected, and then exactly one plan row
        // exists.
        QCOMPARE(frmWareLevel().Edit(QStringLiteral("T1")), message.isEmpty());
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM WareLevel")), message.isEmpty() ? "1" : "0");
    }

private:
    // Owned here so that init can create a fresh directory and cleanup can drop it for each test.
    std::unique_ptr<ProgramDir> m_dir;
};

QEL_TEST_MAIN(TestGoodsEditors)
#include "tst_goodseditors.moc"
