// The price-plan, room-type, room and batch-room editors driven through
// their windows.
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "EditedElsewhere.h"
#include "ListView.h"
#include "RealBoxes.h"
#include "RowBuilders.h"
#include "SettingsQueries.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmHouse.h"
#include "frmHouseAddBat.h"
#include "frmHouseAssort.h"
#include "frmPayLevel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::clickAndType;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;
using TestSupport::setText;
using TestSupport::textOf;

namespace {

// Chooses hour in an end list as a click does.
void chooseHour(QWidget *w, int slot, int hour)
{
    // The slot number picks the end list by name, cmbEnd1 to cmbEnd4, and the hour is found by its
    // text. If the hour is not offered, QVERIFY2 records the failure and returns from this helper
    // only, so the calling test goes on but is marked failed.
    auto *c = child<QComboBox>(w, QStringLiteral("cmbEnd%1").arg(slot));
    const int i = c->findText(QString::number(hour));
    QVERIFY2(i >= 0, "hour not offered");
    c->setCurrentIndex(i);
    // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice.
    // Emitting it by hand is what makes the editor move the next slot's start and rebuild its end
    // list, as the checks after each call show.
    emit c->activated(i);
}

// Collects the text of every entry in list order, so a test can compare a whole list, its size or
// its first entry.
QStringList items(QComboBox *c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

// QPushButton::click() does not move focus the way a mouse click does. Tests that check focus
// afterwards click 确定 with QTest::mouseClick instead.
void ok(QWidget *w)
{
    child<QPushButton>(w, "OKButton")->click();
}

// Returns the first column of the first row as text. The tests join several columns with SQLite's
// || into one string so that a single call checks them together.
QString value(const QString &sql)
{
    return queryValue(sql);
}

} // namespace

// Each private slot is one QTest case. It registers a handler with ModalDriver under the window's
// object name and opens the editor through its static Add or Edit. The handler runs while that
// modal window is open, so its checks see the live widgets. Afterwards the case checks the rows in
// the tables and the texts the message recorder kept.
class TestSettingsEditors : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    // QTest calls init before every test function and before each data row, so each case and row
    // starts from a new ProgramDir. Tests such as counting exactly one PayLevel row after one Add
    // depend on that.
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        AppState::ThisOperatorName = QStringLiteral("admin");
    }
    // Releases this case's ProgramDir before the next init makes a new one.
    void cleanup() { m_dir.reset(); }

    // Adds a plan with values on both pages and checks every stored column. It then reopens the
    // plan and checks that each box, list and page is read back as saved.
    void payLevelAddAndReopen()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [](QDialog *d) {
            setText(d, "txtPayLevelName", " 夜场 ");
            setText(d, "txtDesc", "  周末  ");
            setText(d, "txtAfterTime", "10");
            // Ending slot 1 at 8 makes slot 2 start at 8 with its end defaulting to 24. Slot 3
            // then starts at 24, the end of the day.
            chooseHour(d, 1, 8);
            QCOMPARE(textOf(d, "txtStart2"), QStringLiteral("8"));
            QCOMPARE(child<QComboBox>(d, "cmbEnd2")->currentText(), QStringLiteral("24"));
            QCOMPARE(textOf(d, "txtStart3"), QStringLiteral("24"));
            // Ending slot 2 at 12 moves slot 3's start to 12. Slot 3's end list then begins one
            // hour later, at 13.
            chooseHour(d, 2, 12);
            QCOMPARE(textOf(d, "txtStart3"), QStringLiteral("12"));
            QCOMPARE(items(child<QComboBox>(d, "cmbEnd3")).first(), QStringLiteral("13"));
            setText(d, "txtMinMoneyA1", "100");
            setText(d, "txtPriceA1", "2");
            setText(d, "txtPrice2", "60");
            setText(d, "txtMinMoney3", "200");
            setText(d, "txtPrice4", "abc"); // a rate that is not a number is stored as 0
            // Reads back as 13 below: the unit is rounded to a whole number, so 12.6 becomes 13.
            setText(d, "txtUnit", "12.6");
            // The privilege-time box is checked as enabled right after this option is chosen and
            // before any text goes into it.
            child<QRadioButton>(d, "optNotOne_1")->click();
            QVERIFY(child<QLineEdit>(d, "txtPrivilegeTime")->isEnabled());
            setText(d, "txtPrivilegeTime", "3");
            // The by-time page is showing when 确定 is clicked, and payType is stored as 1. The page
            // left chosen by the user decides the way of charging.
            child<QTabWidget>(d, "ctbThis")->setCurrentIndex(1);
            ok(d);
        });
        // Add returns true because the first 确定 passed every check and saved. rec.shown being
        // empty proves that no message appeared on the way.
        QVERIFY(frmPayLevel::Add(nullptr));
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(value("select count(*) from PayLevel"), QStringLiteral("1"));
        const QString id = value("select PayLevelID from PayLevel");
        // The name keeps its surrounding spaces, while the description is trimmed from '  周末  ' to
        // '周末'.
        QCOMPARE(value("select PayLevelName||'|'||Description||'|'||payType||'|'||Unit||'|'||NotOne||'|'||AfterTime "
                       "from PayLevel"),
                 QStringLiteral(" 夜场 |周末|1|13|1|10"));
        // Slot 3 already ends at 24, so slot 4 is never used and end4 stays 0.
        QCOMPARE(
            value("select start1||','||end1||','||start2||','||end2||','||start3||','||end3||','||end4 from PayLevel"),
            QStringLiteral("0,8,8,12,12,24,0"));
        // Pricea1, typed as 2, reads back as 2.0, so that column holds a real. The other amounts
        // read as integers, and the non-number typed into Price4 became 0.
        QCOMPARE(value("select MinMoneyA1||','||Pricea1||','||Price2||','||MinMoney3||','||Price4 from PayLevel"),
                 QStringLiteral("100,2.0,60,200,0"));
        // The logged content appends the name untrimmed, spaces included. The entry uses Dotype 修改
        // and dook 成功 even though this save added the plan.
        QCOMPARE(value("select count(*) from s_log where theDoName='计费标准设置' and Dotype='修改' and "
                       "theContent='编辑计费标准  夜场 ' and dook='成功'"),
                 QStringLiteral("1"));

        // Reopened: the same slots, page, option and amounts.
        driver.on("frmPayLevel", [](QDialog *d) {
            QCOMPARE(textOf(d, "txtStart2"), QStringLiteral("8"));
            QCOMPARE(textOf(d, "txtStart3"), QStringLiteral("12"));
            QCOMPARE(textOf(d, "txtStart4"), QStringLiteral("24"));
            QCOMPARE(child<QComboBox>(d, "cmbEnd1")->currentText(), QStringLiteral("8"));
            QCOMPARE(child<QComboBox>(d, "cmbEnd2")->currentText(), QStringLiteral("12"));
            QCOMPARE(child<QComboBox>(d, "cmbEnd3")->currentText(), QStringLiteral("24"));
            // Slot 3 ends at 24, so no hour is left for slot 4 and its end list is empty.
            QCOMPARE(child<QComboBox>(d, "cmbEnd4")->count(), 0);
            // Slot 2 starts at 8, so its end list offers the hours after it, 9 through 24, which
            // is 16 entries.
            QCOMPARE(items(child<QComboBox>(d, "cmbEnd2")).size(), 16);
            // The page comes from the stored payType of 1, not from the page shown when the editor
            // last closed.
            QCOMPARE(child<QTabWidget>(d, "ctbThis")->currentIndex(), 1);
            QVERIFY(child<QRadioButton>(d, "optNotOne_1")->isChecked());
            QCOMPARE(textOf(d, "txtMinMoneyA1"), QStringLiteral("100"));
            QCOMPARE(textOf(d, "txtUnit"), QStringLiteral("13"));
            QCOMPARE(textOf(d, "txtPrivilegeTime"), QStringLiteral("3"));
            child<QPushButton>(d, "CancelButton")->click();
        });
        // Cancel writes nothing, and Edit returns false. driver.unanswered is expected to be empty
        // once both windows have been handled.
        QVERIFY(!frmPayLevel::Edit(id, nullptr));
        QVERIFY(driver.unanswered.isEmpty());
    }

    // A refused 确定 keeps the dialog open, so one window serves several checks in turn. Slot 1's
    // end is checked before any amount, as the first message shows.
    void payLevelCheckShowsItsPage()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [&](QDialog *d) {
            setText(d, "txtPayLevelName", "A");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("请选择时段1结束时间！"));
            chooseHour(d, 1, 24);
            // Slot 1 now ends at 24, so slot 3 is unused. A non-number in its buy-out amount is
            // still refused, even though page 1 is showing at 确定.
            setText(d, "txtMinMoneyA3", "abc");
            child<QTabWidget>(d, "ctbThis")->setCurrentIndex(1);
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("最低消费金额必须输入数字！输入0表示不计费。"));
            // The refusal brings page 0 forward, where the box lives, and selects its text so that
            // typing replaces it.
            QCOMPARE(child<QTabWidget>(d, "ctbThis")->currentIndex(), 0);
            QCOMPARE(child<QLineEdit>(d, "txtMinMoneyA3")->selectedText(), QStringLiteral("abc"));
            setText(d, "txtMinMoneyA3", "0");
            // 12.5 is a number but not a whole one, so this 确定 gets the integer-range message
            // instead, and page 1 comes forward.
            setText(d, "txtMinMoney2", "12.5");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("金额必须是0到32767之间的整数！"));
            QCOMPARE(child<QTabWidget>(d, "ctbThis")->currentIndex(), 1);
            QVERIFY(d->isVisible());
        });
        // The handler returns with the dialog still open after the refusal. Add still reports
        // false, and no PayLevel row has been written.
        QVERIFY(!frmPayLevel::Add(nullptr));
        QCOMPARE(value("select count(*) from PayLevel"), QStringLiteral("0"));
    }

    // A value out of range on the page not shown: its page comes forward
    // with the box focused and its text selected, typed and clicked as a
    // user does.
    void payLevelRangeCheckTurnsToItsPage_data()
    {
        // Each row names the box, the page it sits on, the text typed and the single message
        // expected. Amounts must be whole, so 2.5 and 12.5 fail the amount check. 40000 and 99999
        // lie above 32767 and get the unit and privilege messages instead.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("boxPage");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString amount = QStringLiteral("金额必须是0到32767之间的整数！");
        QTest::newRow("buy-out hours") << "txtPriceA1" << 0 << "2.5" << amount;
        QTest::newRow("minimum spend") << "txtMinMoney2" << 1 << "12.5" << amount;
        QTest::newRow("unit") << "txtUnit" << 1 << "40000" << QStringLiteral("请输入计费单位！");
        QTest::newRow("privilege") << "txtPrivilegeTime" << 1 << "99999" << QStringLiteral("请输入优惠时间！");
    }
    void payLevelRangeCheckTurnsToItsPage()
    {
        QFETCH(QString, box);
        QFETCH(int, boxPage);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [&](QDialog *d) {
            // The dialog is made the active window first, so real mouse clicks and key presses
            // reach it and QApplication::focusWidget reflects the editor.
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *pages = child<QTabWidget>(d, "ctbThis");
            // Clicks the centre of the tab's rectangle on the tab bar, as a user would, then
            // confirms the page really changed.
            auto clickTab = [&](int page) {
                QTabBar *bar = pages->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
                QCOMPARE(pages->currentIndex(), page);
            };
            clickAndType(child<QLineEdit>(d, "txtPayLevelName"), "Night");
            chooseHour(d, 1, 24);
            clickTab(boxPage);
            auto *target = child<QLineEdit>(d, box);
            if (box == "txtPrivilegeTime")
                QTest::mouseClick(child<QRadioButton>(d, "optNotOne_1"), Qt::LeftButton);
            clickAndType(target, typed);
            QCOMPARE(target->text(), typed);
            // boxPage is 0 or 1, so 1 - boxPage is the other page. The offending box is therefore
            // hidden when 确定 is clicked.
            clickTab(1 - boxPage);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            // Exactly one message is expected. The name and slot 1's end are valid, so the typed
            // box is the first and only failure.
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(pages->currentIndex(), boxPage);
            QCOMPARE(QApplication::focusWidget(), target);
            QCOMPARE(target->selectedText(), typed);
            child<QPushButton>(d, "CancelButton")->click();
        });
        QVERIFY(!frmPayLevel::Add(nullptr));
        QCOMPARE(value("select count(*) from PayLevel"), QStringLiteral("0"));
    }

    // A missing unit, refused while page A is shown: the box closed with the
    // mouse, the page stays; the unit on the page not shown cannot take the
    // focus, which stays on 确定, and only has its text selected.
    void payLevelMissingUnitLeavesThePage()
    {
        ModalDriver driver;
        // RealBoxes collects the text and icon of each box shown, and both are compared once Add
        // has returned.
        RealBoxes boxes;
        QString focused, selected;
        int page = -1;
        driver.on("frmPayLevel", [&](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *pages = child<QTabWidget>(d, "ctbThis");
            auto clickTab = [&](int index) {
                QTabBar *bar = pages->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                QCOMPARE(pages->currentIndex(), index);
            };
            clickAndType(child<QLineEdit>(d, "txtPayLevelName"), "Night");
            chooseHour(d, 1, 24);
            clickTab(1);
            auto *unit = child<QLineEdit>(d, "txtUnit");
            // A unit of 0 counts as missing. It gets the unit message, not the amount-range one.
            clickAndType(unit, "0");
            clickTab(0);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            // Gives the box time to close and focus time to settle before the page, the focused
            // widget and the selection are read.
            QTest::qWait(100);
            page = pages->currentIndex();
            // These values are only stored here and compared after Add. A failing QCOMPARE inside
            // the handler would return before Cancel is clicked.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            selected = unit->selectedText();
            child<QPushButton>(d, "CancelButton")->click();
        });
        QVERIFY(!frmPayLevel::Add(nullptr));
        QCOMPARE(boxes.texts, QStringList{"请输入计费单位！"});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(page, 0);
        QCOMPARE(focused, QStringLiteral("OKButton"));
        QCOMPARE(selected, QStringLiteral("0"));
    }

    // A plan entered on page A stays a buy-out plan whatever page a failed
    // check brought forward; only the user's own choice of page sets the mode.
    void payLevelChecksKeepTheMode()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [&](QDialog *d) {
            auto *pages = child<QTabWidget>(d, "ctbThis");
            // Moving to page 1 and back makes page 0 a choice the user actually made, which is
            // what sets the buy-out mode before any check runs.
            pages->setCurrentIndex(1);
            pages->setCurrentIndex(0);
            setText(d, "txtPayLevelName", "  ");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("请计费标准名称！"));
            QCOMPARE(child<QLineEdit>(d, "txtPayLevelName")->selectedText(), QString()); // focus, no selection
            setText(d, "txtPayLevelName", "白天");
            chooseHour(d, 1, 24);
            // A bad unit and a non-number privilege time sit on the hidden page 1. Each 确定 leaves
            // page 0 showing, and each box gets its earlier text back before the next try.
            const QList<QPair<QString, QString>> wrong{{"txtUnit", "0"}, {"txtPrivilegeTime", "x"}};
            for (const auto &[box, text] : wrong) {
                const QString good = textOf(d, box);
                setText(d, box, text);
                ok(d);
                QCOMPARE(pages->currentIndex(), 0);
                setText(d, box, good);
            }
            setText(d, "txtMinMoney2", "abc");
            ok(d);
            // The same kind of error on page 1 uses a different wording from page 0's
            // minimum-spend message seen in payLevelCheckShowsItsPage.
            QCOMPARE(rec.texts().last(), QStringLiteral("最低消费金额必须输入数字！输入0表示没有最低消费要求。"));
            QCOMPARE(pages->currentIndex(), 1);
            setText(d, "txtMinMoney2", "0");
            ok(d);
        });
        // Page 1 was last brought forward by a failed check, not chosen by the user, so payType is
        // still stored as 0.
        QVERIFY(frmPayLevel::Add(nullptr));
        QCOMPARE(value("select payType from PayLevel"), QStringLiteral("0"));
    }

    // In edit mode the page of the stored mode is shown first; the slot rows
    // still stand level with that page's rows.
    void payLevelSlotRowsLevelWithThePage_data()
    {
        // payType 0 opens on page 0, whose slot rows are txtMinMoneyA1 to A4. payType 1 opens on
        // page 1, whose rows are txtMinMoney1 to 4.
        QTest::addColumn<int>("payType");
        QTest::addColumn<QString>("rowBox");
        QTest::newRow("buy-out") << 0 << "txtMinMoneyA";
        QTest::newRow("by time") << 1 << "txtMinMoney";
    }
    void payLevelSlotRowsLevelWithThePage()
    {
        QFETCH(int, payType);
        QFETCH(QString, rowBox);
        // All four slots are set up, so every slot row on both pages has a start box to compare
        // against.
        TestSupport::newPricePlan("p1")
            .name("夜场")
            .set("payType", payType)
            .slot(1, 0, 6, 0)
            .slot(2, 6, 12, 0)
            .slot(3, 12, 18, 0)
            .slot(4, 18, 24, 0)
            .unit(10)
            .make();
        ModalDriver driver;
        driver.on("frmPayLevel", [&](QDialog *d) {
            // The dialog is shown and exposed before geometry is read, so positions come from a
            // real layout, not from unlaid widgets.
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QCOMPARE(child<QTabWidget>(d, "ctbThis")->currentIndex(), payType);
            for (int slot = 1; slot <= 4; ++slot) {
                QWidget *start = child<QWidget>(d, QStringLiteral("txtStart%1").arg(slot));
                QWidget *row = child<QWidget>(d, rowBox + QString::number(slot));
                // Vertical centres are mapped into the dialog's coordinates because the start
                // boxes and the page rows have different parents. A difference of up to 2 pixels
                // passes.
                const int startMid = start->mapTo(d, start->rect().center()).y();
                const int rowMid = row->mapTo(d, row->rect().center()).y();
                QVERIFY2(qAbs(startMid - rowMid) <= 2,
                         qPrintable(QStringLiteral("slot %1: %2 against %3").arg(slot).arg(startMid).arg(rowMid)));
            }
        });
        // Nothing is saved, so Edit reports false.
        QVERIFY(!frmPayLevel::Edit("p1", nullptr));
    }

    void payLevelStoredValuesShownAsStored()
    {
        // A plan kept by an older version: 23 then 24, an amount with decimals.
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, start1, end1, start2, end2, MinMoneyA1, Unit) "
                   "values ('p1', 'old', 0, 23, 23, 24, 12.5, 10)");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [&](QDialog *d) {
            // Slot 1 ends at 23, which leaves only 24 for slot 2. Slot 3 then starts at 24.
            QCOMPARE(items(child<QComboBox>(d, "cmbEnd2")), QStringList{"24"});
            QCOMPARE(textOf(d, "txtStart3"), QStringLiteral("24"));
            // The amount shows 12.5 as stored. It is not rounded the way a typed unit of 12.6
            // became 13.
            QCOMPARE(textOf(d, "txtMinMoneyA1"), QStringLiteral("12.5"));
            ok(d); // refused rather than silently rounded
            QCOMPARE(rec.texts(), QStringList{"金额必须是0到32767之间的整数！"});
        });
        QVERIFY(!frmPayLevel::Edit("p1", nullptr));
        // The refusal left the stored 12.5 untouched.
        QCOMPARE(value("select MinMoneyA1 from PayLevel"), QStringLiteral("12.5"));
    }

    // An amount stored as no number SQLite reads shows no number but says
    // it is damaged; 确定 without a figure typed refuses, naming the plan and
    // the field, on the box's page, and writes nothing; the plan keeps its
    // way of charging. A figure typed is saved; a good amount as ever.
    void payLevelDamagedAmountIsNotSavedOver_data()
    {
        // caption is the field's name as quoted in the refusal, and kept is the text a good figure
        // shows. Each listed form is read as damaged: full-width digits, a thousands comma,
        // letters, infinity, text past a double's range, and minutes written with a unit.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption"); // empty: a good figure
        QTest::addColumn<QString>("kept"); // a good figure as shown and saved
        QTest::newRow("full-width digit") << "MinMoneyA1" << QVariant("５") << "txtMinMoneyA1" << 0 << "时段1买断价格"
                                          << "";
        QTest::newRow("thousands comma") << "Price1" << QVariant("1,000") << "txtPrice1" << 1 << "时段1每小时价格"
                                         << "";
        QTest::newRow("letters") << "MinMoney1" << QVariant("abc") << "txtMinMoney1" << 1 << "时段1最低消费"
                                 << "";
        QTest::newRow("infinity") << "Pricea1" << QVariant(qInf()) << "txtPriceA1" << 0 << "时段1买断小时"
                                  << "";
        QTest::newRow("past a double, as text")
            << "MinMoneyA1" << QVariant("1e999") << "txtMinMoneyA1" << 0 << "时段1买断价格"
            << "";
        QTest::newRow("minutes before charging, letters")
            << "AfterTime" << QVariant("5分钟") << "txtAfterTime" << 1 << "开始计费时间"
            << "";
        // A plain 60 shows as 60, passes without a message and is saved unchanged.
        QTest::newRow("a good figure") << "Price1" << QVariant(60) << "txtPrice1" << 1 << ""
                                       << "60";
        // An unused slot's amount stored empty or blank is none, as NULL is.
        QTest::newRow("unused amount, empty") << "MinMoneyA3" << QVariant("") << "txtMinMoneyA3" << 0 << ""
                                              << "0";
        QTest::newRow("unused amount, blank") << "Price4" << QVariant("  ") << "txtPrice4" << 1 << ""
                                              << "0";
    }
    void payLevelDamagedAmountIsNotSavedOver()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        QFETCH(int, page);
        QFETCH(QString, caption);
        QFETCH(QString, kept);
        // Each row starts from a by-time plan with one slot from 0 to 24. payType 1 is checked at
        // the end to prove that neither a refusal nor a save changed the way of charging.
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, payType, start1, end1, Unit) "
                   "values ('p1', '计时', 1, 0, 24, 10)");
        // The value is bound as a parameter, so text stays text and qInf() is stored as a real, as
        // the row's QVariant holds it.
        ExecuteSQL("update PayLevel set " + column + "=? where PayLevelID='p1'", {stored});
        // quote() keeps the storage class visible: '', '  ', NULL, 60 and '60' all read
        // differently. Comparing before and after therefore catches a rewrite even when it keeps
        // the same digits.
        const QString before = value("select quote(" + column + ") from PayLevel");
        ModalDriver driver;
        MessageRecorder rec;
        QString shown, hint, focus, afterRefusal;
        int pageShown = -1;
        driver.on("frmPayLevel", [&](QDialog *d) {
            auto *amount = child<QLineEdit>(d, box);
            shown = amount->text();
            hint = amount->placeholderText();
            // For a good figure, this one 确定 saves and closes the window, and the handler stops
            // here.
            ok(d);
            if (caption.isEmpty())
                return;
            pageShown = child<QTabWidget>(d, "ctbThis")->currentIndex();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            afterRefusal = value("select quote(" + column + ") from PayLevel");
            // The damaged box showed nothing, so typing 7 gives it a figure, and the next 确定 saves
            // 7.
            QTest::keyClicks(amount, "7");
            ok(d);
        });
        // Edit returns true in every row, because the last 确定 saved in both branches.
        QVERIFY(frmPayLevel::Edit("p1", nullptr));
        if (caption.isEmpty()) {
            QCOMPARE(shown, kept);
            QVERIFY(rec.texts().isEmpty());
            // Saved without a change: the editor writes no field it did not change.
            QCOMPARE(value("select quote(" + column + ") from PayLevel"), before);
        } else {
            QCOMPARE(shown, QString());
            QVERIFY2(hint.startsWith(QStringLiteral("数据已损坏")), qPrintable(hint));
            QCOMPARE(
                rec.texts(),
                QStringList{QStringLiteral("计费标准 计时的“") + caption
                            + QStringLiteral("”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。")});
            QCOMPARE(pageShown, page);
            QCOMPARE(focus, box);
            QCOMPARE(afterRefusal, before);
            QCOMPARE(value("select " + column + " from PayLevel"), QStringLiteral("7"));
        }
        // The plan was inserted with payType 1, and it keeps that mode through the refusal and the
        // save.
        QCOMPARE(value("select payType from PayLevel"), QStringLiteral("1"));
    }

    // Another station changes plan p1 while its editor is open. A plan is
    // one whole: a save that changes anything while another station changed
    // any field is refused, naming the field and what it holds now, and the
    // editor shows the fields changed there as stored, the typing kept, so a
    // second 确定 saves it over the plan as stored now; a save that changes
    // nothing keeps the other station's plan.
    void payLevelChangedAtAnotherStation_data()
    {
        // refusal quotes the field's caption and the value the other station left. saved is a
        // condition that p1 must meet after the final 确定.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box"); // empty: nothing typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("shown"); // the focused box after the refusal
        QTest::addColumn<QString>("saved"); // a condition on p1 after the second 确定
        // Nothing is typed, so the save changes nothing. It is not refused, and both the other
        // station's 80 and the name stay as stored.
        QTest::newRow("price changed, nothing typed") << "update PayLevel set Price1=80 where PayLevelID='p1'"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "Price1=80 AND PayLevelName='计时'";
        // The name is typed here while the price changed there. The refusal names the price, and
        // the second 确定 saves Night together with 80.
        QTest::newRow("price changed, name typed")
            << "update PayLevel set Price1=80 where PayLevelID='p1'"
            << "txtPayLevelName"
            << "Night"
            << "计费标准 计时的“时段1每小时价格”在本窗口打开后已被其他站点改为“80”，本次没有保存！请核对后再保存。"
            << "txtPrice1"
            << "80"
            << "Price1=80 AND PayLevelName='Night'";
        QTest::newRow("name changed, price typed")
            << "update PayLevel set PayLevelName='夜场' where PayLevelID='p1'"
            << "txtPrice1"
            << "70"
            << "计费标准 计时的“计费名称”在本窗口打开后已被其他站点改为“夜场”，本次没有保存！请核对后再保存。"
            << "txtPayLevelName"
            << "夜场"
            << "Price1=70 AND PayLevelName='夜场'";
    }
    void payLevelChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, payType, start1, end1, Unit, Price1) "
                   "values ('p1', '计时', 1, 0, 24, 10, 60)");
        const QString row = "select quote(PayLevelName)||quote(Price1) from PayLevel where PayLevelID='p1'";
        ModalDriver driver;
        MessageRecorder rec;
        QString storedBefore, storedAfterRefusal, focused, shownAfter;
        QStringList refusals;
        driver.on("frmPayLevel", [&](QDialog *d) {
            // The other station's update runs only after this editor has read p1, which is what
            // makes the open editor's copy stale.
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            // storedBefore is read after that update. Matching it again after the refusal shows
            // that the refused save wrote nothing.
            storedBefore = value(row);
            if (!box.isEmpty())
                clickAndType(child<QLineEdit>(d, box), typed);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            refusals = rec.texts();
            storedAfterRefusal = value(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            // The field the other station changed takes the focus and shows the value it holds
            // now. It is read by the focus box's name.
            shownAfter = textOf(d, focus);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmPayLevel::Edit("p1", nullptr));
        if (!refusal.isEmpty()) {
            QCOMPARE(refusals, QStringList{refusal});
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, focus);
            QCOMPARE(shownAfter, shown);
        } else {
            QVERIFY2(rec.texts().isEmpty(), qPrintable(rec.texts().join('|')));
        }
        // On failure the message shows the stored name and price, so the row that missed the
        // condition can be seen.
        QVERIFY2(value("select count(*) from PayLevel where PayLevelID='p1' AND " + saved) == "1",
                 qPrintable(value(row)));
    }

    // A refused save keeps what was typed in the boxes the other station did
    // not change; the second 确定 saves it against the plan as stored now,
    // and the log tells one failure and one success. A 确定 with nothing
    // changed closes and logs no success.
    void payLevelRefusalKeepsTheTyping()
    {
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, payType, start1, end1, start2, end2, Unit, "
                   "Price1, MinMoney1, Price2) values ('p1', '计时', 1, 0, 12, 12, 24, 10, 60, 100, 90)");
        // Slot 1 runs from 0 to 12 and slot 2 from 12 to 24, so both minimum spends and prices are
        // in use.
        const QString row = "select quote(MinMoney1)||'|'||quote(Price2) from PayLevel where PayLevelID='p1'";
        // The outcomes are sorted by dook before they are joined. The check therefore sees one 失败
        // and one 成功 whatever order they were written in.
        const QString log
            = "select group_concat(dook) from (select dook from s_log where theDoName='计费标准设置' order by dook)";
        ModalDriver driver;
        MessageRecorder rec;
        QString afterRefusal, shownAfter;
        driver.on("frmPayLevel", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({"update PayLevel set Price2=120 where PayLevelID='p1'"}));
            // Slot 1's minimum spend is typed here, a field the other station left alone, while
            // the other station changed slot 2's price from 90 to 120.
            clickAndType(child<QLineEdit>(d, "txtMinMoney1"), "120");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            afterRefusal = value(row);
            shownAfter = textOf(d, "txtMinMoney1") + "|" + textOf(d, "txtPrice2");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmPayLevel::Edit("p1", nullptr));
        QCOMPARE(rec.texts(),
                 QStringList{"计费标准 计时的“时段2每小时价格”在本窗口打开后已被其他站点改为“120”，本次没有保存！"
                             "请核对后再保存。"});
        // After the refusal, MinMoney1 is still 100 in the table while Price2 already reads 120.
        // The boxes show the typed 120 and the stored 120.
        QCOMPARE(afterRefusal, QStringLiteral("100|120"));
        QCOMPARE(shownAfter, QStringLiteral("120|120"));
        QCOMPARE(value(row), QStringLiteral("120|120"));
        QCOMPARE(value(log), QStringLiteral("失败,成功"));

        // A fresh Edit with nothing changed: 确定 closes the window and Edit returns true. There is
        // no new message and no new log row.
        driver.on("frmPayLevel",
                  [](QDialog *d) { QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton); });
        QVERIFY(frmPayLevel::Edit("p1", nullptr));
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(value(log), QStringLiteral("失败,成功"));
    }

    // After a refusal the refused box shows what is stored; one's own figure
    // typed there again is saved by the next 确定.
    void payLevelRefusedFigureTypedAgainIsSaved()
    {
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, payType, start1, end1, Unit, Price1) "
                   "values ('p1', '计时', 1, 0, 24, 10, 60)");
        ModalDriver driver;
        MessageRecorder rec;
        QString shownAfter;
        driver.on("frmPayLevel", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({"update PayLevel set Price1=80 where PayLevelID='p1'"}));
            clickAndType(child<QLineEdit>(d, "txtPrice1"), "70");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            shownAfter = textOf(d, "txtPrice1");
            // The refused box showed the stored 80. Typing 70 again is therefore a change against
            // what is stored now, so the save is not refused a second time.
            clickAndType(child<QLineEdit>(d, "txtPrice1"), "70");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmPayLevel::Edit("p1", nullptr));
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(shownAfter, QStringLiteral("80"));
        QCOMPARE(value("select Price1 from PayLevel where PayLevelID='p1'"), QStringLiteral("70"));
    }

    void payLevelStoredEndOutsideItsListIsAnInitError()
    {
        // end2 of 5 is before end1 of 8, so it is not among slot 2's end choices. Init reports it
        // in one message, and the window still opens with the name shown.
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, end1, end2) values ('p1', 'bad', 8, 5)");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [](QDialog *d) { QCOMPARE(textOf(d, "txtPayLevelName"), QStringLiteral("bad")); });
        // The handler does nothing, so nothing is saved and Edit returns false.
        QVERIFY(!frmPayLevel::Edit("p1", nullptr));
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts().first().endsWith("in procedure Init of Form frmPayLevel"));
    }

    // The editor still opens after the Init box, its boxes not the plan as
    // stored: a save is refused as not loaded, never told as a change made at
    // another station, and nothing is written.
    void payLevelNotLoadedWholeSavesNothing()
    {
        ExecuteSQL(
            "insert into PayLevel (PayLevelID, PayLevelName, end1, end2, Price1) values ('p1', 'bad', 8, 5, 60)");
        const QString row = "select PayLevelName||'|'||Price1||'|'||end1||'|'||end2 from PayLevel";
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmPayLevel", [&](QDialog *d) {
            // Typing a new name makes this 确定 a real change, so it reaches the save path that
            // refuses an editor not fully loaded.
            clickAndType(child<QLineEdit>(d, "txtPayLevelName"), "good");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            QVERIFY(d->isVisible());
            d->reject();
        });
        QVERIFY(!frmPayLevel::Edit("p1", nullptr));
        // Exactly two messages are expected: the one from Init, then the refusal of the save.
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY(rec.texts().first().endsWith("in procedure Init of Form frmPayLevel"));
        QCOMPARE(rec.texts().last(),
                 QStringLiteral("这条记录在本窗口打开时没有读取完整，本次没有保存！请关闭本窗口后重新打开。"));
        // Every column reads as inserted, the new name included.
        QCOMPARE(value(row), QStringLiteral("bad|60|8|5"));
    }

    void roomType()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmHouseAssort", [&](QDialog *d) {
            setText(d, "txtAssortName", "  ");
            ok(d);
            setText(d, "txtAssortName", "大包");
            ok(d); // no plan exists
            QVERIFY(d->isVisible());
        });
        QVERIFY(!frmHouseAssort::Add(nullptr));
        // Both messages appear in order: the blank name is refused first, then the missing plan,
        // since no PayLevel row exists yet.
        QCOMPARE(rec.texts(), (QStringList{"请输入分类名称！", "请选择包厢所属分类！"}));

        TestSupport::newPricePlan("p1").name("白天").make();
        TestSupport::newPricePlan("p2").name("夜场").make();
        driver.on("frmHouseAssort", [](QDialog *d) {
            setText(d, "txtAssortName", " 大包");
            auto *c = child<QComboBox>(d, "imgcmbAssort");
            // No plan is preselected at index -1, so the user must choose one before 确定 can save.
            QCOMPARE(c->currentIndex(), -1);
            c->setCurrentIndex(c->findText("夜场"));
            ok(d);
        });
        QVERIFY(frmHouseAssort::Add(nullptr));
        // The name keeps its leading space, and 夜场 maps to p2.
        QCOMPARE(value("select AssortName||'|'||PayLevelID from TheAssort"), QStringLiteral(" 大包|p2"));

        // Its plan deleted: the Init box, the name shown, no plan; choosing one saves.
        ExecuteSQL("delete from PayLevel where PayLevelID='p2'");
        rec.clear();
        const QString id = value("select AssortID from TheAssort");
        driver.on("frmHouseAssort", [](QDialog *d) {
            QCOMPARE(textOf(d, "txtAssortName"), QStringLiteral(" 大包"));
            auto *c = child<QComboBox>(d, "imgcmbAssort");
            QCOMPARE(c->currentIndex(), -1);
            // With p2 gone, index 0 is 白天, the only plan left, and saving it stores p1.
            c->setCurrentIndex(0);
            ok(d);
        });
        QVERIFY(frmHouseAssort::Edit(id, nullptr));
        // The first message comes from Init and reports the type's missing plan.
        QVERIFY(rec.texts().first().endsWith("in procedure Init of Form frmHouseAssort"));
        QCOMPARE(value("select PayLevelID from TheAssort"), QStringLiteral("p1"));
    }

    // Another station changes the room type while it is open here (小包
    // switched from 每小时60 to 每小时120, renamed): what is left as shown here
    // keeps its change; a field changed at both is refused, naming the type
    // and the field, nothing written, the box showing what is stored and
    // the rest of the typing kept, so a second 确定 saves that.
    void roomTypeChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        // Each Case starts with the other station's statement, the box to change here and the
        // value to put in it. Rows with a refusal also give the message, the text the refused box
        // shows, and a second box and value that the second 确定 saves.
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on A1 after the last 确定
        const QString plan2 = "update TheAssort set PayLevelID='P2' where AssortID='A1'";
        const QString renamed = "update TheAssort set AssortName='中包' where AssortID='A1'";
        // Different fields at the two stations: both changes survive, P2 from there and Small from
        // here.
        QTest::newRow("plan switched there, renamed here")
            << Case{plan2, "txtAssortName", "Small"} << "AssortName='Small' AND PayLevelID='P2'";
        QTest::newRow("renamed there, plan chosen here")
            << Case{renamed, "imgcmbAssort", "包场"} << "AssortName='中包' AND PayLevelID='P3'";
        // Both stations chose a plan. The refusal shows 每小时120, the plan stored now. The name
        // Small typed next is then saved with P2.
        QTest::newRow("plan switched there and here") << Case{
            plan2,
            "imgcmbAssort",
            "包场",
            "包厢分类 小包的“计费标准”在本窗口打开后已被其他站点改为“每小时120”，本次没有保存！请核对后再保存。",
            "",
            "每小时120",
            "txtAssortName",
            "Small"} << "AssortName='Small' AND PayLevelID='P2'";
        QTest::newRow("renamed there and here")
            << Case{renamed,
                    "txtAssortName",
                    "Small",
                    "包厢分类 小包的“分类名称”在本窗口打开后已被其他站点改为“中包”，本次没有保存！请核对后再保存。",
                    "",
                    "中包",
                    "imgcmbAssort",
                    "包场"}
            << "AssortName='中包' AND PayLevelID='P3'";
    }
    void roomTypeChangedAtAnotherStation()
    {
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        // Three plans are named so that the combo text and the refusal can refer to them. Type A1,
        // 小包, starts on P1.
        TestSupport::newPricePlan("P1").name("每小时60").make();
        TestSupport::newPricePlan("P2").name("每小时120").make();
        TestSupport::newPricePlan("P3").name("包场").make();
        TestSupport::newRoomType("A1").name("小包").plan("P1").make();
        ModalDriver driver;
        MessageRecorder boxes;
        TestSupport::EditedElsewhereRun run;
        // The helper drives frmHouseAssort through OKButton while watching the quoted name and
        // plan of the row. verifyEditedElsewhere then compares what it recorded with the Case.
        TestSupport::runEditedElsewhere(driver, boxes, "frmHouseAssort", "OKButton",
                                        "select quote(AssortName)||quote(PayLevelID) from TheAssort", edit, run);
        QVERIFY(frmHouseAssort::Edit("A1", nullptr));
        TestSupport::verifyEditedElsewhere(edit, run, boxes);
        // On failure the message shows the type's name and plan as they are stored.
        QVERIFY2(value("select count(*) from TheAssort where AssortID='A1' and " + saved) == "1",
                 qPrintable(value("select AssortName||'|'||PayLevelID from TheAssort")));
    }

    // The same for a room: another station opens it, moves it to another
    // type, gives it another waiter or number.
    void roomChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on R1 after the last 确定
        const QString waiter = "update The set employeeID='E2' where theid='R1'";
        // Opening the room there sets State and ExpenseID. The remark typed here is saved
        // alongside them, and the number 101 is left as it was.
        QTest::newRow("opened there, remark typed here")
            << Case{"update The set State=1, ExpenseID='B1' where theid='R1'", "txtDesc", "door"}
            << "State=1 AND ExpenseID='B1' AND theDesc='door' AND theCode='101'";
        QTest::newRow("type changed there, remark typed here")
            << Case{"update The set AssortID='A2' where theid='R1'", "txtDesc", "door"}
            << "AssortID='A2' AND theDesc='door' AND employeeID='E1'";
        // Different fields again: the number typed here and the waiter chosen there are both kept,
        // with the type still A1.
        QTest::newRow("waiter changed there, number typed here")
            << Case{waiter, "txtHouseCode", "102"} << "theCode='102' AND employeeID='E2' AND AssortID='A1'";
        // Both stations changed the waiter. The refusal names 赵六, the waiter stored now, and the
        // remark typed next is saved with E2.
        QTest::newRow("waiter changed there and here")
            << Case{waiter,    "imgcmbEmployee",
                    "",        "包厢 101的“服务员”在本窗口打开后已被其他站点改为“赵六”，本次没有保存！请核对后再保存。",
                    "",        "赵六",
                    "txtDesc", "door"}
            << "employeeID='E2' AND theDesc='door'";
        // Both stations changed the number. 105 stays, and the type 大包 chosen after the refusal
        // saves as A2, with the waiter E1 untouched.
        QTest::newRow("number changed there and here")
            << Case{"update The set theCode='105' where theid='R1'",
                    "txtHouseCode",
                    "102",
                    "包厢 101的“包厢编号”在本窗口打开后已被其他站点改为“105”，本次没有保存！请核对后再保存。",
                    "",
                    "105",
                    "imgcmbAssort",
                    "大包"}
            << "theCode='105' AND AssortID='A2' AND employeeID='E1'";
    }
    void roomChangedAtAnotherStation()
    {
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        TestSupport::newRoomType("A1").name("小包").make();
        TestSupport::newRoomType("A2").name("大包").make();
        // Both employees are active and have a code equal to their ID, so either can be offered
        // and named in a refusal.
        for (const QStringList &e : {QStringList{"E1", "王五"}, QStringList{"E2", "赵六"}})
            ExecuteSQL("insert into Employee (employeeID, employeeCode, employeeName, state) values (?, ?, ?, 0)",
                       {e[0], e[0], e[1]});
        TestSupport::newRoom("R1").code("101").type("A1").waiter("E1").description("靠窗").make();
        ModalDriver driver;
        MessageRecorder boxes;
        TestSupport::EditedElsewhereRun run;
        TestSupport::runEditedElsewhere(
            driver, boxes, "frmHouse", "OKButton",
            "select quote(theCode)||quote(AssortID)||quote(employeeID)||quote(theDesc) from The where theid='R1'", edit,
            run);
        QVERIFY(frmHouse::Edit("R1", nullptr));
        TestSupport::verifyEditedElsewhere(edit, run, boxes);
        QVERIFY2(
            value("select count(*) from The where theid='R1' and " + saved) == "1",
            qPrintable(value("select theCode||'|'||AssortID||'|'||employeeID||'|'||theDesc||'|'||State from The")));
    }

    void roomAddLoop()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        TestSupport::newRoomType("a2").name("小包").make();
        // e2 has State 1 and is left out of the waiter list checked below.
        ExecuteSQL("insert into Employee (EmployeeID, EmployeeName, State) values ('e1', '张', 0), ('e2', '王', 1)");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmHouse", [&](QDialog *d) {
            auto *type = child<QComboBox>(d, "imgcmbAssort");
            auto *waiter = child<QComboBox>(d, "imgcmbEmployee");
            QCOMPARE(items(waiter), (QStringList{"", "张"})); // active employees only
            QVERIFY(child<QCheckBox>(d, "chkClear")->isChecked());
            setText(d, "txtHouseCode", " ");
            ok(d);
            QCOMPARE(rec.texts(), QStringList{"请输入手牌编号！"});
            // The leading space is kept, and the room is stored as ' A1'.
            setText(d, "txtHouseCode", " A1");
            type->setCurrentIndex(1);
            waiter->setCurrentIndex(1);
            child<QPlainTextEdit>(d, "txtDesc")->setPlainText("靠窗");
            ok(d);
            // Cleared for the next room, the type kept.
            QCOMPARE(textOf(d, "txtHouseCode"), QString());
            QCOMPARE(child<QPlainTextEdit>(d, "txtDesc")->toPlainText(), QString());
            // Index 0 is the empty entry, so the waiter is cleared to none.
            QCOMPARE(waiter->currentIndex(), 0);
            QCOMPARE(type->currentIndex(), 1);
            // The same code again: the duplicate message and a 失败 row.
            setText(d, "txtHouseCode", " A1");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("请检查您输入的手牌编号是否已存在，或输入其它编号。"));
            // A refused duplicate is not cleared, so the code can be corrected in place.
            QCOMPARE(textOf(d, "txtHouseCode"), QStringLiteral(" A1"));
            // With chkClear off, a successful save leaves the code in the box, as the check after
            // this 确定 shows.
            child<QCheckBox>(d, "chkClear")->setChecked(false);
            setText(d, "txtHouseCode", "A2");
            ok(d);
            QCOMPARE(textOf(d, "txtHouseCode"), QStringLiteral("A2"));
            child<QPushButton>(d, "CancelButton")->click();
        });
        // Cancel after saved rooms still reports them.
        QVERIFY(frmHouse::Add(nullptr));
        QCOMPARE(value("select theCode||'|'||AssortID||'|'||employeeID||'|'||theDesc||'|'||State from The where "
                       "theCode=' A1'"),
                 QStringLiteral(" A1|a2|e1|靠窗|0"));
        // The empty waiter entry saves no waiter, so employeeID reads as empty.
        QCOMPARE(value("select employeeID from The where theCode='A2'"), QString());
        // Ordered by rowid, this is the order of the saves: A1, the refused duplicate, then A2.
        // The log uses Dotype 修改 for adds as well.
        QCOMPARE(value("select group_concat(dook) from (select dook from s_log where theDoName='设置包厢' and "
                       "Dotype='修改' order by rowid)"),
                 QStringLiteral("成功,失败,成功"));

        // Editing: the row's type and waiter are shown; a save closes the window.
        const QString id = value("select theid from The where theCode=' A1'");
        driver.on("frmHouse", [](QDialog *d) {
            QCOMPARE(child<QComboBox>(d, "imgcmbAssort")->currentText(), QStringLiteral("小包"));
            QCOMPARE(child<QComboBox>(d, "imgcmbEmployee")->currentText(), QStringLiteral("张"));
            // Changing ' A1' to 'A1' meets no other row, since the second room is A2.
            setText(d, "txtHouseCode", "A1");
            ok(d);
        });
        QVERIFY(frmHouse::Edit(id, nullptr));
        QCOMPARE(value("select theCode from The where theid='" + id + "'"), QStringLiteral("A1"));
    }

    void roomEnterMovesOn()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        ModalDriver driver;
        driver.on("frmHouse", [](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *code = child<QLineEdit>(d, "txtHouseCode");
            auto *type = child<QComboBox>(d, "imgcmbAssort");
            code->setFocus();
            // Return on the code box moves the focus to the type list, and Return there moves it
            // to the waiter list.
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), type);
            QTest::keyClick(type, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child<QComboBox>(d, "imgcmbEmployee"));
            QVERIFY(d->isVisible()); // Enter never saves
        });
        // Enter saved nothing, so Add reports false and The stays empty.
        QVERIFY(!frmHouse::Add(nullptr));
        QCOMPARE(value("select count(*) from The"), QStringLiteral("0"));
    }

    void roomWriteFailureThatIsNoDuplicate()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmHouse", [](QDialog *d) {
            setText(d, "txtHouseCode", "C1");
            // The write fault is set only around the click and cleared before the handler returns,
            // so no later write in this case is affected.
            DbAccess::failWriteAt(1);
            ok(d);
            DbAccess::failWriteAt(0);
        });
        QVERIFY(!frmHouse::Add(nullptr));
        // The single message comes from SaveData, not the duplicate-code message, so a write
        // failure is not reported as a code already in use.
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts().first().endsWith("in procedure SaveData of Form frmHouse"));
    }

    void batchCodes()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmHouseAddBat", [&](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            // A refused number is selected for typing over.
            auto *first = child<QLineEdit>(d, "txtHouseCode");
            auto *last = child<QLineEdit>(d, "txtEndCode");
            // Letters in the start number are refused, and the box is focused with its text
            // selected.
            setText(d, "txtHouseCode", "A1");
            setText(d, "txtEndCode", "120");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("手牌编号只能输入数字！"));
            QCOMPARE(QApplication::focusWidget(), first);
            QCOMPARE(first->selectedText(), QStringLiteral("A1"));
            // Start 130 is past end 120, so the end box is the one refused and selected.
            setText(d, "txtHouseCode", "130");
            ok(d);
            QCOMPARE(rec.texts().last(), QStringLiteral("手牌的结束编号应大于开始编号！"));
            QCOMPARE(QApplication::focusWidget(), last);
            QCOMPARE(last->selectedText(), QStringLiteral("120"));
            rec.clear();
            // Start 1, end 120 and marker A pass, so the check now stops at the missing room type.
            setText(d, "txtHouseCode", "1");
            setText(d, "txtMarkerText", "A");
            ok(d);
            QCOMPARE(rec.texts(), QStringList{"请选择包厢的类型！"});
            QCOMPARE(QApplication::focusWidget(), child<QComboBox>(d, "imgcmbAssort"));
            child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
            child<QPlainTextEdit>(d, "txtDesc")->setPlainText("二楼");
            ok(d);
        });
        QVERIFY(frmHouseAddBat::Add(nullptr));
        // Every number from 1 to 120 makes one room with the chosen type, remark and State 0.
        QCOMPARE(value("select count(*) from The where AssortID='a1' and theDesc='二楼' and State=0"),
                 QStringLiteral("120"));
        QCOMPARE(value("select count(distinct theid) from The"), QStringLiteral("120"));
        // Numbers are padded to two digits and no further. 1 gives A01, 9 gives A09 and 100 gives
        // A100; an end of 120 does not widen them to three digits.
        for (const char *code : {"A01", "A09", "A10", "A99", "A100", "A120"})
            QCOMPARE(value(QStringLiteral("select count(*) from The where theCode='%1'").arg(code)),
                     QStringLiteral("1"));
        QCOMPARE(value("select count(*) from The where theCode='A1'"), QStringLiteral("0"));
    }

    // Rooms made by a range keep their whole code in the room editor, and the
    // editor takes by typing any code a range can make.
    void batchCodeKeptWholeByTheRoomEditor()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        ExecuteSQL("insert into Employee (EmployeeID, EmployeeName, State) values ('e1', '张', 0)");
        ModalDriver driver;
        MessageRecorder rec;
        auto type = [](QWidget *d, const char *name, const QString &text) {
            clickAndType(child<QLineEdit>(d, name), text);
        };
        driver.on("frmHouseAddBat", [&](QDialog *d) {
            type(d, "txtHouseCode", "1");
            type(d, "txtEndCode", "2");
            // Marker VIPROOM-XX with the range 1 to 2 makes VIPROOM-XX01 and VIPROOM-XX02.
            type(d, "txtMarkerText", "VIPROOM-XX");
            child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmHouseAddBat::Add(nullptr));
        const QString id = value("select theid from The where theCode='VIPROOM-XX01'");
        QVERIFY(!id.isEmpty());

        QString shown;
        driver.on("frmHouse", [&](QDialog *d) {
            shown = textOf(d, "txtHouseCode");
            // Index 1 is 张, after the empty entry. The save writes the waiter and keeps the whole
            // code.
            child<QComboBox>(d, "imgcmbEmployee")->setCurrentIndex(1);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmHouse::Edit(id, nullptr));
        QCOMPARE(shown, QStringLiteral("VIPROOM-XX01"));
        QCOMPARE(value("select theCode||'|'||employeeID from The where theid='" + id + "'"),
                 QStringLiteral("VIPROOM-XX01|e1"));

        // The longest number of a range after the longest prefix.
        driver.on("frmHouse", [&](QDialog *d) {
            type(d, "txtHouseCode", "VIPROOM-XX0-32768");
            // With chkClear checked, the Add window stays open after a save, so Cancel closes it.
            // Add still returns true because a room was saved.
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            child<QPushButton>(d, "CancelButton")->click();
        });
        QVERIFY(frmHouse::Add(nullptr));
        QCOMPARE(value("select count(*) from The where theCode='VIPROOM-XX0-32768'"), QStringLiteral("1"));
        // No message appeared, not even a refusal of the code's form or length.
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }

    // The code box takes a code of 20 characters whole, typed key by key,
    // and no 21st.
    void roomCodeOfTwentyCharacters()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        ModalDriver driver;
        MessageRecorder rec;
        const QString twenty = QStringLiteral("VIP-ROOM-2024-A01-XY");
        // Guards the fixture itself, so the check below really tests a 20-character code.
        QCOMPARE(twenty.size(), 20);
        driver.on("frmHouse", [&](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            // 21 characters are typed. The box keeps the first 20, and the trailing Z is dropped.
            clickAndType(child<QLineEdit>(d, "txtHouseCode"), twenty + QStringLiteral("Z"));
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            child<QPushButton>(d, "CancelButton")->click();
        });
        QVERIFY(frmHouse::Add(nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // Only one room exists, and its code is the 20 characters without the Z.
        QCOMPARE(value("select group_concat(theCode) from The"), twenty);
    }

    void batchIsAllOrNothing()
    {
        TestSupport::newRoomType("a1").name("大包").make();
        // The existing B05 falls inside the first range tried below.
        TestSupport::newRoom("x").code("B05").make();
        ModalDriver driver;
        MessageRecorder rec;
        // range registers a handler and runs one Add. [=] copies from and to into the handler.
        auto range = [&](const QString &from, const QString &to) {
            driver.on("frmHouseAddBat", [=](QDialog *d) {
                setText(d, "txtHouseCode", from);
                setText(d, "txtEndCode", to);
                setText(d, "txtMarkerText", "B");
                child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
                ok(d);
            });
            return frmHouseAddBat::Add(nullptr);
        };
        // A range meeting an existing code makes no room at all.
        QVERIFY(!range("1", "9"));
        QCOMPARE(rec.texts(), QStringList{"请检查您输入的手牌编号是否已存在，或输入其它编号。"});
        QCOMPARE(value("select count(*) from The"), QStringLiteral("1"));
        // A number the codes cannot hold stops before any room.
        rec.clear();
        // An end of 99999 is refused with the same message, and The still holds only B05.
        QVERIFY(!range("1", "99999"));
        QCOMPARE(rec.texts(), QStringList{"请检查您输入的手牌编号是否已存在，或输入其它编号。"});
        QCOMPARE(value("select count(*) from The"), QStringLiteral("1"));

        // A failure at any room leaves none of the batch.
        const auto sweep = TestSupport::sweepWriteFaults({"The"}, [&] { range("10", "21"); });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QCOMPARE(sweep.faults, 12);
        QCOMPARE(value("select count(*) from The"), QStringLiteral("13"));

        // Called on its own, the batch writer keeps its rows together too.
        const auto own = TestSupport::sweepWriteFaults({"The"}, [] {
            (void)SettingsQueries::addHouses({"C1", "C2", "C3"}, "a1", QString());
        });
        QVERIFY2(own.problems.isEmpty(), qPrintable(own.problems.join('\n')));
        QCOMPARE(own.faults, 3);
        QCOMPARE(value("select count(*) from The where theCode like 'C%'"), QStringLiteral("3"));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output included after this
// line is what gives QTest its slots.
QEL_TEST_MAIN(TestSettingsEditors)
#include "tst_settingseditors.moc"
