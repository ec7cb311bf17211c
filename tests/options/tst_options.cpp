// The options window driven as a user would: loading, the three saves, the
// lists and their deletes.
#include "AppState.h"
#include "AutoRun.h"
#include "ConfigIni.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "IniFile.h"
#include "ListView.h"
#include "RealBoxes.h"
#include "RowBuilders.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageRecorder;
using TestSupport::ProgramDir;
using TestSupport::TableSnapshot;

namespace {

// NoRight is the text every rights check shows, and InUse is the text for a delete refused while
// another row refers to the item. Tests compare whole message lists against these texts.
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");
const QString InUse = QStringLiteral("不能删除此数据，因为它已经使用！");

// Reads a key straight from the settings store, not from the running SystemInfo copy. Tests treat
// an empty result as a key that was never written.
QString setting(const QString &key)
{
    return SettingsStore::GetSetupValue(key);
}

void put(const QString &key, const QString &value)
{
    // QVERIFY returns only from put, so a failed save marks the test failed while the calling test
    // goes on.
    QVERIFY(SettingsStore::SaveSetupValue(key, value));
}

int count(const QString &sql)
{
    // Returns the first value of the query as an int. It is meant for select count(*) statements.
    return queryValue(sql).toInt();
}

// Selects the list row whose first column reads text.
int rowOf(ListView *l, const QString &text)
{
    // Compares text(r) in the list's default column and returns the index of the first match, or
    // -1 when no row matches. Callers use the index to click a row or to choose the arrow key that
    // moves off it.
    for (int r = 0; r < l->itemCount(); ++r)
        if (l->text(r) == text)
            return r;
    return -1;
}

// Selects the first row whose column 0 matches. On no match QFAIL returns only from selectText, so
// later checks in the test fail instead.
void selectText(ListView *l, const QString &text)
{
    for (int r = 0; r < l->itemCount(); ++r)
        if (l->text(r, 0) == text) {
            l->selectRow(r);
            return;
        }
    QFAIL(qPrintable("no row " + text));
}

QStringList column(ListView *l, int c)
{
    // Collects one column's texts from top to bottom, so comparisons with it depend on the list's
    // order.
    QStringList t;
    for (int r = 0; r < l->itemCount(); ++r)
        t << l->text(r, c);
    return t;
}

// A failed save must leave the settings copy (and whatever check looks at)
// as it was. A save with a closing log row written after the commit goes
// through when only that row fails.
TestSupport::FaultSweepOptions keeps(const SystemInfo::SetupValueRecord &mirror,
                                     const std::function<bool()> &check = {}, bool closingLogRow = false)
{
    // lastWriteMayFail lets the sweep accept a run where only the log row written after the commit
    // failed.
    TestSupport::FaultSweepOptions o;
    o.lastWriteMayFail = closingLogRow;
    // mirror and check are captured by value because the options outlive the arguments of keeps.
    // An empty string tells the sweep that the failed run left memory as it was.
    o.failedRunCheck = [mirror, check] {
        if (mirror != SystemInfo::SetupValue())
            return QStringLiteral("the settings copy changed without the database");
        if (check && !check())
            return QStringLiteral("memory changed without the database");
        return QString();
    };
    return o;
}

} // namespace

// Each test gets a fresh ProgramDir, and cleanup deletes the frmOption singleton, so the next
// ShowMe builds and loads a new window.
class TestOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramDir> m_dir;
    // A temporary folder serves as XDG_CONFIG_HOME for the whole run, so start-with-session files
    // land there. autoRunThatCannotBeWritten swaps the variable for one click and then restores
    // it.
    std::unique_ptr<QTemporaryDir> m_config;

private slots:
    void initTestCase()
    {
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        // The printer list is fixed to three names. cmbPrinter index 1 therefore means P2, cmbHC4
        // index 2 means 厨房, and a stored printer outside the list, such as "gone", loads with no
        // selection.
        frmOption::setPrinterSource([] { return QStringList{"P1", "P2", "厨房"}; });
    }

    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        // The running settings, the venue fields and the signed-in operator are globals that
        // outlive a test. The window reads them on load, so they are reset before every test.
        // ph158 passes every rights check these tests make.
        SystemInfo::setSetupValue({});
        SystemInfo::ThisCompanyName = SystemInfo::ThisCompanyAddress = SystemInfo::ThisCompanyPhone = QString();
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("admin");
    }

    void cleanup()
    {
        if (frmOption *w = frmOption::instance())
            delete w;
        m_dir.reset();
    }

private:
    // An operator holding no right at all.
    void signInWithoutRights()
    {
        // op2 gets an Operator row and no grants, so every button guarded by a right shows
        // NoRight.
        ExecuteSQL("insert into Operator (OperatorID, operatorname, LoginName, pw) values ('op2', '小王', 'wang', '')");
        AppState::ThisOperatorID = QStringLiteral("op2");
        AppState::ThisOperatorName = QStringLiteral("小王");
    }

private slots:

    void showsTabAndLoadsStoredSettings()
    {
        // Each stored value probes a load rule. PayMoneyFormat 1.6 selects option 2, and HClose 2
        // falls back to index 0. LockTime -5 shows as 0 and resets the running LockTime, while
        // EndBillNum 1.5 shows as 2. PrintExpenseEndBill "1.0" leaves its box unticked, and an
        // empty Printer shows the first printer, P1.
        put("PayMoneyFormat", "1.6");
        put("HClose", "2");
        put("LockTime", "-5");
        put("EndBillNum", "1.5");
        put("IndustryCategory", "1");
        put("PrintOutSale", "1");
        put("PrintExpenseEndBill", "1.0");
        put("PrinterYM", "欢迎光临");
        put("Printer", "");
        // changeSettings edits only the running copy, not pSetup. The kitchen stations, the
        // warehouse flag and the final-bill flag therefore load from memory, while the keys
        // written with put load from the store.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.PrintEndBill = true;
            s.IsUseHC = true;
            s.station(2).enabled = true;
            s.station(2).copies = 2;
            s.station(2).printer = QStringLiteral("厨房");
            s.station(1).printer = QStringLiteral("gone");
            s.IsUseWareHouse = true;
            s.LockTime = 9;
        });
        SystemInfo::ThisCompanyName = QStringLiteral("青禾KTV");
        // cmbTopWeb loads from the config file rather than from pSetup, so setting ThisTopWeb to 1
        // must select index 1.
        ConfigIni::write(ConfigIni::Id::ThisTopWeb, "1");

        MessageRecorder rec;
        // The argument picks the tab that is current on opening; 4 here, as the check on ctbThis
        // shows.
        frmOption *w = frmOption::ShowMe(4);
        QCOMPARE(w->windowTitle(), QStringLiteral("营业设置"));
        QCOMPARE(child<QTabWidget>(w, "ctbThis")->currentIndex(), 4);
        QVERIFY(child<QRadioButton>(w, "optPayMoneyFormat_2")->isChecked());
        QCOMPARE(child<QComboBox>(w, "cmbCloseHouseCur")->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(w, "txtLockTime")->text(), QStringLiteral("0"));
        QCOMPARE(SystemInfo::SetupValue().LockTime, 0);
        QCOMPARE(child<QLineEdit>(w, "txtEndBillNum")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(w, "txtOutSaleNum")->text(), QStringLiteral("0"));
        QCOMPARE(child<QComboBox>(w, "cmbPrinter")->currentText(), QStringLiteral("P1"));
        QCOMPARE(child<QComboBox>(w, "cmbIndustryCategory")->currentIndex(), 1);
        QVERIFY(child<QCheckBox>(w, "chkPrintOutSale")->isChecked());
        QVERIFY(!child<QCheckBox>(w, "chkPrintExpenseEndBill")->isChecked()); // only "1" ticks it
        QCOMPARE(child<QLineEdit>(w, "txtYM")->text(), QStringLiteral("欢迎光临"));
        QVERIFY(child<QLineEdit>(w, "txtYM")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "txtAllDiscount")->text(), QStringLiteral("0.00"));
        QVERIFY(child<QCheckBox>(w, "chkUseWarehouse")->isChecked());
        QCOMPARE(child<QLineEdit>(w, "txtCompanyName")->text(), QStringLiteral("青禾KTV"));
        QCOMPARE(child<QComboBox>(w, "cmbTopWeb")->currentIndex(), 1);
        // Kitchen: on, station 2 ticked with its printer, station 1's printer gone.
        QVERIFY(child<QWidget>(w, "fraHC")->isEnabled());
        QVERIFY(child<QCheckBox>(w, "chkbt")->isChecked());
        QVERIFY(child<QComboBox>(w, "cmbBT")->isEnabled());
        QVERIFY(!child<QComboBox>(w, "cmbHC")->isEnabled());
        QCOMPARE(child<QComboBox>(w, "cmbBT")->currentText(), QStringLiteral("厨房"));
        QCOMPARE(child<QComboBox>(w, "cmbHC")->currentIndex(), -1);
        QCOMPARE(child<QLineEdit>(w, "txtbtNum")->text(), QStringLiteral("2"));
        QVERIFY(rec.shown.isEmpty());

        // Shown again: same window, typed values kept.
        child<QLineEdit>(w, "txtCompanyName")->setText("typed");
        // A second ShowMe returns the same instance and only switches the tab. Nothing reloads, so
        // the typed venue name survives.
        QCOMPARE(frmOption::ShowMe(5), w);
        QCOMPARE(child<QTabWidget>(w, "ctbThis")->currentIndex(), 5);
        QCOMPARE(child<QLineEdit>(w, "txtCompanyName")->text(), QStringLiteral("typed"));
    }

    void failingStepsAreSkipped()
    {
        // Ware and pSetup are dropped so that two loads fail. Pay levels and operators must still
        // fill, with o1 joining the operator who was already there. The backup box follows the
        // running copy, and the rounding option falls back to option 0.
        TestSupport::newPricePlan("p1").name("白天").slot(1, 0, 24, 0).make();
        ExecuteSQL("insert into Operator (OperatorID, operatorname, LoginName) values ('o1', '李', 'li')");
        // The goods list and every stored setting fail; the rest still loads.
        ExecuteSQL("drop table Ware");
        ExecuteSQL("drop table pSetup");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.IsDBBackup = true; });
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        QCOMPARE(child<ListView>(w, "lvwPayLevel")->itemCount(), 1);
        QCOMPARE(child<ListView>(w, "lvwOperator")->itemCount(), 2);
        QCOMPARE(child<ListView>(w, "lvwWare")->itemCount(), 0);
        QVERIFY(child<QCheckBox>(w, "chkDBBackup")->isChecked());
        QVERIFY(child<QRadioButton>(w, "optPayMoneyFormat_0")->isChecked());
        // Only one box is recorded even though pSetup is unreadable here too. Compare
        // unreadableSettingsShowTheirBox, where pSetup alone is gone and its box does appear.
        QCOMPARE(rec.shown.size(), 1); // the goods query's own box only
    }

    // A settings store that cannot be read is told once, in one box, and the
    // window still opens with everything else loaded.
    void unreadableSettingsShowTheirBox()
    {
        // With only the settings table dropped, exactly one box appears, worded by the database
        // module and naming GetSetupValue. The operator list and tab 0 still load.
        ExecuteSQL("drop table pSetup");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        QVERIFY(w);
        QCOMPARE(rec.texts(),
                 QStringList{"Error -1 (设置数据不能读取) in procedure GetSetupValue of Module ZRmdDbAccess"});
        QCOMPARE(child<ListView>(w, "lvwOperator")->itemCount(), 1);
        QCOMPARE(child<QTabWidget>(w, "ctbThis")->currentIndex(), 0);
    }

    // In the row "on with a blank and an exponent", " 1e-1" is accepted and stored normalised as
    // "0.1". In the row with 0.00 and the discount off, no factor is written, so stored stays
    // empty and the running factor reads 0.
    void discountSave_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("content");
        QTest::newRow("on 0.8") << true << "0.8"
                                << "0.8"
                                << "启用全场折扣为：0.8";
        QTest::newRow("on with a blank and an exponent") << true << " 1e-1"
                                                         << "0.1"
                                                         << "启用全场折扣为：0.1";
        QTest::newRow("off keeps the factor") << false << "0.9"
                                              << "0.9"
                                              << "取消全场折扣";
        // The factor matters only while the discount is on: a new database's
        // "0.00" must not stop the rounding from being saved.
        QTest::newRow("off with the new database's 0.00") << false << "0.00"
                                                          << ""
                                                          << "取消全场折扣";
    }

    void discountSave()
    {
        QFETCH(bool, on);
        QFETCH(QString, factor);
        QFETCH(QString, stored);
        QFETCH(QString, content);
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        // Rounding option 1 is chosen in every row. PayMoneyFormat is then always written as "1",
        // which gives the save a change even when the discount stays off.
        child<QRadioButton>(w, "optPayMoneyFormat_1")->setChecked(true);
        child<QCheckBox>(w, "ChkAllDiscount")->setChecked(on);
        child<QLineEdit>(w, "txtAllDiscount")->setText(factor);
        click(w, "cmdAllDiscount");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(setting("PayMoneyFormat"), QStringLiteral("1"));
        // Left off as loaded, the flag is not written.
        QCOMPARE(setting("IsAllDiscount"), on ? QStringLiteral("1") : QString());
        QCOMPARE(setting("AllDiscount"), stored);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, on);
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, stored.toDouble());
        // Exactly one success row must exist under 营业设置 / 商品及服务设置 / 修改. Its content depends on
        // whether the discount is on. The content is pasted into the SQL text, which works because
        // the fixed texts hold no quotes.
        QCOMPARE(count("select count(*) from s_log where theModel='营业设置' and theDoName='商品及服务设置' and "
                       "Dotype='修改' and dook='成功' and theContent='"
                       + content + "'"),
                 1);
    }

    // Another station saves the discount panel while this window is open.
    // Saving here writes only what was changed here, so a key changed
    // elsewhere and not here stays; a key changed in both places refuses the
    // save, nothing written, and the panel then shows what is stored.
    void discountChangedAtAnotherStation_data()
    {
        // elsewhere is a statement another station runs after the window has loaded. typeFactor
        // decides whether this station types 0.7 as the factor or clicks rounding option 1. stored
        // joins the three keys afterwards; for example "1|1|0.5" means the rounding was saved here
        // and the other station's factor was left alone.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("typeFactor"); // else the rounding is changed here
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("stored"); // PayMoneyFormat|IsAllDiscount|AllDiscount afterwards
        QTest::newRow("factor elsewhere, rounding here")
            << "update pSetup set setupvalue='0.5' where setupname='AllDiscount'" << false << ""
            << "1|1|0.5";
        QTest::newRow("switched off elsewhere, rounding here")
            << "update pSetup set setupvalue='0' where setupname='IsAllDiscount'" << false << ""
            << "1|0|0.8";
        QTest::newRow("factor elsewhere and here")
            << "update pSetup set setupvalue='0.5' where setupname='AllDiscount'" << true
            << "营业设置的“折扣比率”在本窗口打开后已被其他站点改为“0.5”，本次没有保存！请核对后再保存。"
            << "0|1|0.5";
    }

    void discountChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, typeFactor);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        // The store and the running copy both start at 0|1|0.8, so the window loads the values the
        // expected strings assume.
        put("PayMoneyFormat", "0");
        put("IsAllDiscount", "1");
        put("AllDiscount", "0.8");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsAllDiscount = true;
            s.AllDiscount = 0.8;
        });
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        // Runs the change as another station after the window has read its values, so the window's
        // view of that key is now out of date.
        QVERIFY(TestSupport::atAnotherStation({elsewhere}));
        // The snapshot is taken after the other station's change. An equal snapshot later means
        // this station wrote nothing, not even a log row.
        const TableSnapshot before({"pSetup", "s_log"});
        if (typeFactor)
            TestSupport::clickAndType(child<QLineEdit>(w, "txtAllDiscount"), "0.7");
        else
            QTest::mouseClick(child<QRadioButton>(w, "optPayMoneyFormat_1"), Qt::LeftButton);
        // The first save either merges its change, leaving the other key as the other station set
        // it, or refuses because the factor changed in both places.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(setting("PayMoneyFormat") + "|" + setting("IsAllDiscount") + "|" + setting("AllDiscount"), stored);
        if (refusal.isEmpty()) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            return;
        }
        QCOMPARE(rec.texts(), QStringList{refusal});
        QVERIFY(TableSnapshot({"pSetup", "s_log"}) == before);
        // After the refusal the factor box shows the stored 0.5 in the window's two-decimal form,
        // "0.50".
        QCOMPARE(child<QLineEdit>(w, "txtAllDiscount")->text(), QStringLiteral("0.50"));
        // Saved again as now shown, the other station's factor stays.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{refusal});
        QCOMPARE(setting("AllDiscount"), QStringLiteral("0.5"));
    }

    // The panel kept open across two saves: after the first, each key starts
    // from what its box shows, so the factor another station changed before
    // the first save and typed here before the second is refused naming what
    // is stored; the running settings take the factor the first save read.
    // Typed again after the refusal, it is saved.
    void discountKeptOpenAcrossTwoSaves()
    {
        // The store and the running copy start at 0|1|0.8 before the window opens. The other
        // station then sets the factor to 0.5 before the first save.
        put("PayMoneyFormat", "0");
        put("IsAllDiscount", "1");
        put("AllDiscount", "0.8");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsAllDiscount = true;
            s.AllDiscount = 0.8;
        });
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        QVERIFY(TestSupport::atAnotherStation({"update pSetup set setupvalue='0.5' where setupname='AllDiscount'"}));
        QTest::mouseClick(child<QRadioButton>(w, "optPayMoneyFormat_1"), Qt::LeftButton);
        // The first save changes only the rounding. It succeeds, and the running factor becomes
        // the 0.5 this save read from the store.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("PayMoneyFormat") + "|" + setting("AllDiscount"), QStringLiteral("1|0.5"));
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.5);
        auto *factor = child<QLineEdit>(w, "txtAllDiscount");
        // The factor box was not refreshed by the first save. Its base is still the opening value,
        // so typing 0.7 counts as a change made in both places, and the save is refused.
        TestSupport::clickAndType(factor, "0.7");
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        const QString refusal
            = "营业设置的“折扣比率”在本窗口打开后已被其他站点改为“0.5”，本次没有保存！请核对后再保存。";
        QCOMPARE(rec.texts(), QStringList{refusal});
        QCOMPARE(setting("AllDiscount"), QStringLiteral("0.5"));
        QCOMPARE(factor->text(), QStringLiteral("0.50"));
        TestSupport::clickAndType(factor, "0.7");
        // The box now starts from the 0.50 shown after the refusal. Only this station has changed
        // the factor, so 0.7 is stored and taken into the running copy with no second box.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{refusal});
        QCOMPARE(setting("PayMoneyFormat") + "|" + setting("AllDiscount"), QStringLiteral("1|0.7"));
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.7);
    }

    // A refused save keeps what was chosen on the panel: only the key changed
    // at both stations shows as stored, and the next 确认 saves the rest.
    void discountRefusalKeepsTheTyping()
    {
        put("PayMoneyFormat", "0");
        put("IsAllDiscount", "1");
        put("AllDiscount", "0.8");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsAllDiscount = true;
            s.AllDiscount = 0.8;
        });
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        QVERIFY(TestSupport::atAnotherStation({"update pSetup set setupvalue='0.5' where setupname='AllDiscount'"}));
        // The rounding and the factor are both changed here, and the factor conflicts. The whole
        // save is refused, so PayMoneyFormat stays 0 even though it had no conflict.
        QTest::mouseClick(child<QRadioButton>(w, "optPayMoneyFormat_2"), Qt::LeftButton);
        TestSupport::clickAndType(child<QLineEdit>(w, "txtAllDiscount"), "0.7");
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(setting("PayMoneyFormat") + "|" + setting("AllDiscount"), QStringLiteral("0|0.5"));
        // The refusal resets only the conflicting factor box. The rounding choice stays on option
        // 2, so the next click saves it as 2 while the factor stays 0.5.
        QVERIFY(child<QRadioButton>(w, "optPayMoneyFormat_2")->isChecked());
        QCOMPARE(child<QLineEdit>(w, "txtAllDiscount")->text(), QStringLiteral("0.50"));
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(setting("PayMoneyFormat") + "|" + setting("AllDiscount"), QStringLiteral("2|0.5"));
    }

    // 确认 on the panel with nothing changed writes nothing, and the log says
    // no 成功 either; one change is logged once.
    void discountUnchangedIsNotLogged()
    {
        put("PayMoneyFormat", "0");
        put("IsAllDiscount", "1");
        put("AllDiscount", "0.8");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsAllDiscount = true;
            s.AllDiscount = 0.8;
        });
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        const QString logged = "select count(*) from s_log where theDoName='商品及服务设置'";
        // Nothing differs from the loaded values, so no key and no log row are written.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(count(logged), 0);
        QTest::mouseClick(child<QRadioButton>(w, "optPayMoneyFormat_1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(count(logged + " and dook='成功'"), 1);
        // Clicking again right after a save finds nothing new, so the count of log rows stays at
        // one.
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        QCOMPARE(count(logged), 1);
        QCOMPARE(setting("PayMoneyFormat"), QStringLiteral("1"));
    }

    void discountRefusals_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<bool>("withRight");
        QTest::addColumn<QString>("message");
        // The number text appears for anything that is not a whole number, whether the discount is
        // ticked or not: text after the digits, a comma, letters or an empty box.
        const QString number = QStringLiteral("折扣比率只能输入数字，请输入正确的折扣比率！");
        QTest::newRow("text after the number") << true << "0.8abc" << true << number;
        QTest::newRow("empty") << true << "" << true << number;
        // Unticked, a factor that is no number is refused all the same.
        QTest::newRow("off, text after the number") << false << "0.8abc" << true << number;
        QTest::newRow("off, a comma") << false << "1,10" << true << number;
        QTest::newRow("off, empty") << false << "" << true << number;
        QTest::newRow("off, letters") << false << "abc" << true << number;
        // The range text appears only for numbers at or below zero while the discount is on. The
        // no-right row uses a valid 0.8, so only the right is missing.
        const QString range = QStringLiteral("折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！");
        QTest::newRow("zero") << true << "0" << true << range;
        QTest::newRow("the new database's 0.00") << true << "0.00" << true << range;
        QTest::newRow("negative") << true << "-1" << true << range;
        QTest::newRow("no right") << true << "0.8" << false << NoRight;
    }

    void discountRefusals()
    {
        QFETCH(bool, on);
        QFETCH(QString, factor);
        QFETCH(bool, withRight);
        QFETCH(QString, message);
        if (!withRight)
            signInWithoutRights();
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        child<QCheckBox>(w, "ChkAllDiscount")->setChecked(on);
        child<QLineEdit>(w, "txtAllDiscount")->setText(factor);
        const TableSnapshot before({"pSetup", "s_log"});
        click(w, "cmdAllDiscount");
        QCOMPARE(rec.texts(), QStringList{message});
        // Whatever the refusal, pSetup and s_log match the snapshot, and the running IsAllDiscount
        // stays false as reset in init.
        QVERIFY(TableSnapshot({"pSetup", "s_log"}) == before);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, false);
    }

    // A cashier types the discount as said ("9折" as 9): it used to be saved
    // and every price multiplied by 9. Outside (0, 1] the box says the range
    // and how 9折 is typed, nothing is stored and the typing stays.
    void discountFactorTypedAtThePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("9 for 9折") << "9"
                                   << "";
        QTest::newRow("1.5") << "1.5"
                             << "";
        QTest::newRow("10") << "10"
                            << "";
        QTest::newRow("1.01") << "1.01"
                              << "";
        QTest::newRow("0.9") << "0.9"
                             << "0.9";
        QTest::newRow("1, no discount") << "1"
                                        << "1";
    }
    void discountFactorTypedAtThePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // RealBoxes lets the real message boxes show, so the window must be active for mouse and
        // key events to reach it.
        RealBoxes boxes;
        frmOption *w = frmOption::ShowMe(0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *tick = child<QCheckBox>(w, "ChkAllDiscount");
        // The tick is clicked near its left edge, at half its height, where the check indicator
        // sits.
        QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(5, tick->height() / 2));
        QVERIFY(tick->isChecked());
        auto *box = child<QLineEdit>(w, "txtAllDiscount");
        TestSupport::clickAndType(box, typed);
        const TableSnapshot before({"pSetup", "s_log"});
        QTest::mouseClick(child<QPushButton>(w, "cmdAllDiscount"), Qt::LeftButton);
        // qWait lets the event loop handle the real message box before its text is read.
        QTest::qWait(100);
        if (!stored.isEmpty()) {
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
            QCOMPARE(setting("AllDiscount"), stored);
            QCOMPARE(SystemInfo::SetupValue().AllDiscount, stored.toDouble());
            return;
        }
        // Values above 1 (9, 1.5, 10, 1.01) get the range text, which also shows how 9折 is typed.
        // Nothing is stored, and the box keeps what was typed.
        QCOMPARE(boxes.texts, QStringList{"折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！"});
        QVERIFY(TableSnapshot({"pSetup", "s_log"}) == before);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, false);
        QCOMPARE(box->text(), typed);
    }

    // Whichever read of a tab fails, the window shows that read's box first,
    // as the database module words it, handles it itself (nothing reaches
    // the application's guard) and the program goes on.
    void everyReadOfATabFails_data()
    {
        QTest::addColumn<int>("tab");
        // One row per tab index from 0 to 5, so the window is opened on every tab in turn.
        for (int t = 0; t < 6; ++t)
            QTest::newRow(qPrintable(QStringLiteral("tab %1").arg(t))) << t;
    }
    void everyReadOfATabFails()
    {
        QFETCH(int, tab);
        // Round n fails the nth database read while the window opens. reached records whether that
        // many reads happened. Once n passes the last read the window makes, the loop stops.
        int n = 1;
        for (;; ++n) {
            MessageRecorder rec;
            const int escaped = ErrorTrap::escapedCount();
            DbAccess::failReadAt(n);
            frmOption::ShowMe(tab);
            const bool reached = DbAccess::readCount() >= n;
            // The fault is switched off before the window is deleted, so nothing done during
            // teardown counts as an injected failure.
            DbAccess::failReadAt(0);
            delete frmOption::instance();
            const QString at = QStringLiteral("read %1: ").arg(n) + rec.texts().join(" | ");
            // ErrorTrap counts errors that escaped to the application's guard. The count must not
            // grow in any round.
            QVERIFY2(ErrorTrap::escapedCount() == escaped, qPrintable(at));
            if (!reached)
                break;
            if (rec.shown.isEmpty())
                continue; // a read whose failure the window takes as empty
            // When a box appears, the first one must name the injected fault at read n, with the
            // procedure and the ZRmdDbAccess module in the database module's wording.
            QVERIFY2(QRegularExpression(QStringLiteral("^Error 9999 \\(injected fault at read %1\\) in procedure "
                                                       "\\w+ of Module ZRmdDbAccess$")
                                            .arg(n))
                         .match(rec.texts().first())
                         .hasMatch(),
                     qPrintable(at));
        }
        // n is still 1 only if opening the window made no read at all.
        QVERIFY2(n > 1, "no read was made");
    }

    // The venue row that cannot be read inside the save: its box and then
    // the save's own, both after the rollback, and nothing stored.
    void otherSettingsVenueReadFails()
    {
        // The reads before the save's own (the right) are passed over.
        for (int n = 1; n < 10; ++n) {
            // Rounds fail read 1, then read 2, and so on during the save until one hits the
            // venue-row read, which is recognised by its own 单位信息不能读取 box. Earlier rounds fail
            // other reads, such as the rights check, and are skipped.
            MessageRecorder rec;
            bool inTransactionAtBox = false;
            // The handler records boxes like the recorder does and also notes whether any box
            // appeared while a transaction was open. Both boxes must appear only after the
            // rollback.
            Dialogs::setMessageHandler([&](const Dialogs::Shown &s) {
                rec.shown << s;
                inTransactionAtBox = inTransactionAtBox || DbConnection::inTransaction();
                return QMessageBox::Ok;
            });
            frmOption *w = frmOption::ShowMe(5);
            child<QLineEdit>(w, "txtCompanyName")->setText("新店名");
            DbAccess::failReadAt(n);
            click(w, "cmdSave");
            DbAccess::failReadAt(0);
            // Restoring the default handler ends the capture before the window is deleted.
            Dialogs::setMessageHandler({});
            delete frmOption::instance();
            if (!rec.texts().contains(QStringLiteral("单位信息不能读取")))
                continue;
            // Exactly two boxes: first the GetRecordSet error from the database module, then the
            // save's own venue text. The venue name must not have been stored.
            QCOMPARE(rec.texts().size(), 2);
            QVERIFY2(rec.texts()[0].endsWith("in procedure GetRecordSet of Module ZRmdDbAccess"),
                     qPrintable(rec.texts()[0]));
            QCOMPARE(rec.texts()[1], QStringLiteral("单位信息不能读取"));
            QVERIFY(!inTransactionAtBox);
            QCOMPARE(count("select count(*) from CompanyInfo where CompanyName='新店名'"), 0);
            return;
        }
        QFAIL("the venue row was never read");
    }

    void discountFailureLeavesNothing()
    {
        put("PayMoneyFormat", "2");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        // From stored format 2 the window is switched to format 0, the discount is ticked and 0.7
        // is typed, so three keys change.
        child<QRadioButton>(w, "optPayMoneyFormat_0")->setChecked(true);
        child<QCheckBox>(w, "ChkAllDiscount")->setChecked(true);
        child<QLineEdit>(w, "txtAllDiscount")->setText("0.7");
        const SystemInfo::SetupValueRecord mirror = SystemInfo::SetupValue();
        // The sweep fails each write to pSetup in turn and reruns the click. keeps(mirror)
        // requires the running copy to be unchanged after every failed run.
        const auto s = TestSupport::sweepWriteFaults(
            {"pSetup"}, [w] { click(w, "cmdAllDiscount"); }, keeps(mirror));
        QVERIFY2(s.problems.isEmpty(), qPrintable(s.problems.join('\n')));
        QVERIFY(s.faults >= 4); // three keys and the log row
        // Each failure: the error box, then a 失败 row written after the rollback.
        QVERIFY(rec.texts().first().startsWith("Error 0 ("));
        QVERIFY(rec.texts().first().endsWith("in procedure cmdAllDiscount_Click of Form frmOption"));
        // Each faulted run adds one 失败 row written after its rollback, so the 失败 rows equal the
        // fault count. The final unfaulted run stores 0.7 and takes it into the running copy.
        QCOMPARE(count("select count(*) from s_log where theDoName='商品及服务设置' and dook='失败' and "
                       "theContent='启用全场折扣为：0.7'"),
                 s.faults);
        QCOMPARE(setting("AllDiscount"), QStringLiteral("0.7"));
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.7);
    }

    void checkoutDefaults()
    {
        // LockTime 2.7 loads into the running copy rounded to 3. The page never changes it, so the
        // save writes only HClose and leaves the stored 2.7.
        put("LockTime", "2.7");
        put("HClose", "1");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        QCOMPARE(child<QComboBox>(w, "cmbCloseHouseCur")->currentIndex(), 1);
        child<QComboBox>(w, "cmbCloseHouseCur")->setCurrentIndex(0);
        click(w, "cmdSaveCZ");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(setting("HClose"), QStringLiteral("0"));
        QCOMPARE(setting("LockTime"), QStringLiteral("2.7")); // not changed here, not written
        QCOMPARE(SystemInfo::SetupValue().LockTime, 3); // rounded

        // Without the right of the settings saves nothing changes.
        signInWithoutRights();
        child<QComboBox>(w, "cmbCloseHouseCur")->setCurrentIndex(1);
        click(w, "cmdSaveCZ");
        QCOMPARE(rec.texts(), QStringList{NoRight});
        QCOMPARE(setting("HClose"), QStringLiteral("0"));
    }

    // The lock time is never changed on the page, so one changed at another
    // station while the window is open stays when the input position is saved.
    void checkoutKeepsTheLockTimeChangedElsewhere()
    {
        put("LockTime", "2");
        put("HClose", "0");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        // The other station sets LockTime to 7 while the page still holds 2. Only the input
        // position is changed here.
        QVERIFY(TestSupport::atAnotherStation({"update pSetup set setupvalue='7' where setupname='LockTime'"}));
        auto *position = child<QComboBox>(w, "cmbCloseHouseCur");
        position->setFocus();
        // Down moves the combo from index 0 to 1, a change made as a user would make it.
        QTest::keyClick(position, Qt::Key_Down);
        QCOMPARE(position->currentIndex(), 1);
        QTest::mouseClick(child<QPushButton>(w, "cmdSaveCZ"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("HClose"), QStringLiteral("1"));
        QCOMPARE(setting("LockTime"), QStringLiteral("7"));
    }

    // The lock time another station changed while the page was open: the
    // save of the input position reads it, and the running settings lock by
    // it from then on.
    void checkoutSaveTakesTheLockTimeRead()
    {
        // The running copy starts at 2. The save of the input position reads the stored 7 and
        // takes it into the running copy.
        put("LockTime", "2");
        put("HClose", "0");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        QCOMPARE(SystemInfo::SetupValue().LockTime, 2);
        QVERIFY(TestSupport::atAnotherStation({"update pSetup set setupvalue='7' where setupname='LockTime'"}));
        auto *position = child<QComboBox>(w, "cmbCloseHouseCur");
        position->setFocus();
        QTest::keyClick(position, Qt::Key_Down);
        QTest::mouseClick(child<QPushButton>(w, "cmdSaveCZ"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("HClose") + "|" + setting("LockTime"), QStringLiteral("1|7"));
        QCOMPARE(SystemInfo::SetupValue().LockTime, 7);
        // Saved again, the input position chosen back: the lock time stays.
        QTest::keyClick(position, Qt::Key_Up);
        QTest::mouseClick(child<QPushButton>(w, "cmdSaveCZ"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("HClose") + "|" + setting("LockTime"), QStringLiteral("0|7"));
    }

    // A lock time stored as no number SQLite reads is not written over: the
    // window cannot change it, so 确认 saves the input position and leaves it.
    void damagedLockTimeIsKept_data()
    {
        // Each stored text is no number SQLite reads: a full-width digit, a comma-grouped figure,
        // letters, and letters after digits.
        QTest::addColumn<QString>("stored");
        QTest::newRow("full-width digit") << "５";
        QTest::newRow("thousands comma") << "1,000";
        QTest::newRow("letters") << "abc";
        QTest::newRow("letters after") << "12abc";
    }
    void damagedLockTimeIsKept()
    {
        QFETCH(QString, stored);
        put("LockTime", stored);
        put("HClose", "0");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        // The save writes HClose 1 and leaves the damaged text as stored.
        child<QComboBox>(w, "cmbCloseHouseCur")->setCurrentIndex(1);
        click(w, "cmdSaveCZ");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(setting("HClose"), QStringLiteral("1"));
        QCOMPARE(setting("LockTime"), stored);
        // Read again by the page: it locks nothing.
        QCOMPARE(SystemInfo::SetupValue().LockTime, 0);
        QVERIFY(SystemInfo::SetupValue().damaged(Settings::Id::LockTime));
    }

    // A whole-venue factor stored as no number SQLite reads shows as
    // damaged, not as the 0.00 the settings read it as; 确认 asks for a
    // figure, discount on or off, and leaves the stored one until it is typed.
    void damagedWholeVenueFactorShowsNoFigure()
    {
        // "0,8" is stored as the factor with the discount off. LoadSetupValue reloads the running
        // copy so that the window sees the damage.
        put("AllDiscount", "0,8");
        put("IsAllDiscount", "0");
        QVERIFY(SystemInfo::LoadSetupValue());
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(0);
        auto *box = child<QLineEdit>(w, "txtAllDiscount");
        // The damaged factor shows as an empty box with a placeholder quoting the stored text,
        // rather than as 0.00.
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->placeholderText(), QStringLiteral("数据已损坏（存为“0,8”），请重新输入"));
        // Even with the discount off, the empty box is refused with the number text, and "0,8"
        // stays stored until a figure is typed.
        click(w, "cmdAllDiscount");
        QCOMPARE(rec.texts(), QStringList{"折扣比率只能输入数字，请输入正确的折扣比率！"});
        QCOMPARE(setting("AllDiscount"), QStringLiteral("0,8"));
        rec.clear();
        QTest::keyClicks(box, "0.9");
        click(w, "cmdAllDiscount");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("AllDiscount"), QStringLiteral("0.9"));
    }

    // A lock time the next start cannot load is not saved.
    void lockTimeThatDoesNotLoadIsRefused()
    {
        // The running LockTime is 15, and txtLockTime is hidden, so the text is set directly.
        put("LockTime", "15");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        child<QLineEdit>(w, "txtLockTime")->setText("1e20"); // the hidden box, as if loaded so
        const TableSnapshot before({"pSetup"});
        click(w, "cmdSaveCZ");
        // 1e20 is above the 32767 limit, so the save is refused, pSetup is unchanged and the
        // running LockTime stays 15.
        QCOMPARE(rec.texts(), QStringList{"锁定时间超出范围，最多32767分钟！"});
        QVERIFY(TableSnapshot({"pSetup"}) == before);
        QCOMPARE(SystemInfo::SetupValue().LockTime, 15);
    }

    // The box of a refused print setting, closed with the mouse, hands the
    // focus to what to mend: a count with its text selected, a station's
    // printer list as it is.
    void printRefusalFocusesWhatToMend_data()
    {
        // ticks are clicked first, and message is the only box expected. focus is the object name
        // holding the focus once the box closes, and selected is the text a focused line edit must
        // have selected. For example, with the kitchen and station 2 ticked and no printer, the
        // focus goes to cmbBT with nothing selected.
        QTest::addColumn<QStringList>("ticks"); // tick boxes clicked on first
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("selected");
        QTest::newRow("final bill copies misgrouped") << QStringList{"chkPrintEndBill"} << "txtEndBillNum"
                                                      << "1,5"
                                                      << "打印份数只能输入数字！"
                                                      << "txtEndBillNum"
                                                      << "1,5";
        QTest::newRow("station 2 with no printer") << QStringList{"chkIsUseHC", "chkbt"} << "txtbtNum"
                                                   << "2"
                                                   << "请选择后厨打印机2！"
                                                   << "cmbBT"
                                                   << "";
        QTest::newRow("receipt copies past the most") << QStringList() << "txtOutSaleNum"
                                                      << "40000"
                                                      << "打印份数超出范围，最多32767份！"
                                                      << "txtOutSaleNum"
                                                      << "40000";
    }
    void printRefusalFocusesWhatToMend()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, selected);
        RealBoxes boxes;
        frmOption *w = frmOption::ShowMe(5);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (const QString &name : ticks) {
            auto *c = child<QCheckBox>(w, name);
            if (!c->isChecked())
                QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
            QVERIFY(c->isChecked());
        }
        // cmbBT is cleared in every row, so station 2 has no printer whenever its tick is on.
        child<QComboBox>(w, "cmbBT")->setCurrentIndex(-1);
        TestSupport::clickAndType(child<QLineEdit>(w, box), typed);
        QCOMPARE(child<QLineEdit>(w, box)->text(), typed);
        // The venue table and s_log are in the snapshot as well as pSetup, because a refused print
        // check must not write the venue row or a log row.
        const TableSnapshot before({"pSetup", "CompanyInfo", "s_log"});
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList{message});
        // The box must use the Information icon. After it is closed with the mouse, the focus must
        // land on the named widget.
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QVERIFY(TableSnapshot({"pSetup", "CompanyInfo", "s_log"}) == before);
        QVERIFY(w->focusWidget());
        QCOMPARE(w->focusWidget()->objectName(), focus);
        if (auto *edit = qobject_cast<QLineEdit *>(w->focusWidget()))
            QCOMPARE(edit->selectedText(), selected);
    }

    // A count stored as no number SQLite reads shows as damaged. A box the
    // cashier can reach must get a figure before 确认 saves (it used to load
    // as 0 or 1 and be written back so); one behind an unticked box stays
    // as stored.
    void damagedCountsAreNotWrittenOver_data()
    {
        // key is the setting, box its line edit, and stored the damaged text put into pSetup.
        // caption is the name used in the refusal; empty means the box stays out of reach because
        // its tick, or kitchen printing, is off, so no refusal comes.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ticks"); // clicked on first
        QTest::addColumn<QString>("caption"); // "" : kept, no box
        QTest::newRow("receipt copies, full-width") << "OutSaleNum"
                                                    << "txtOutSaleNum"
                                                    << "５" << QStringList() << "外卖单据打印份数";
        QTest::newRow("final bill copies, comma") << "EndBillNum"
                                                  << "txtEndBillNum"
                                                  << "1,000" << QStringList{"chkPrintEndBill"} << "结帐单据打印份数";
        QTest::newRow("final bill copies, box off") << "EndBillNum"
                                                    << "txtEndBillNum"
                                                    << "1,000" << QStringList() << "";
        QTest::newRow("station 3 copies, letters")
            << "HCNum3"
            << "txthcNum3"
            << "12abc" << QStringList{"chkIsUseHC", "chkhc3"} << "后厨打印机3打印份数";
        QTest::newRow("station 2 copies, full-width")
            << "btNum"
            << "txtbtNum"
            << "５" << QStringList{"chkIsUseHC", "chkbt"} << "后厨打印机2打印份数";
        QTest::newRow("station 3 copies, station off") << "HCNum3"
                                                       << "txthcNum3"
                                                       << "12abc" << QStringList{"chkIsUseHC"} << "";
        QTest::newRow("station 5 copies, kitchen off") << "HCNum5"
                                                       << "txthcNum5"
                                                       << "12abc" << QStringList() << "";
    }
    void damagedCountsAreNotWrittenOver()
    {
        QFETCH(QString, key);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(QStringList, ticks);
        QFETCH(QString, caption);
        put(key, stored);
        RealBoxes boxes;
        frmOption *w = frmOption::ShowMe(5);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *edit = child<QLineEdit>(w, box);
        // A damaged count loads as an empty box with a placeholder quoting the stored text, never
        // as a number.
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->placeholderText(), "数据已损坏（存为“" + stored + "”），请重新输入");
        for (const QString &name : ticks) {
            auto *c = child<QCheckBox>(w, name);
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
            QVERIFY(c->isChecked());
        }
        // A new phone gives the save a change, so the out-of-reach case can show that everything
        // else is stored.
        child<QLineEdit>(w, "txtPhone")->setText("5550123");
        if (caption.isEmpty()) {
            // Out of reach: everything else saves, the count stays as stored.
            QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
            QTest::qWait(100);
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
            QCOMPARE(SystemInfo::ThisCompanyPhone, QStringLiteral("5550123"));
            QCOMPARE(setting(key), stored);
            return;
        }
        const TableSnapshot before({"pSetup", "CompanyInfo", "s_log"});
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QTest::qWait(100);
        // The refusal names the count by its caption. Nothing is written, the window stays open
        // and the focus goes to the damaged box.
        QCOMPARE(
            boxes.texts,
            QStringList{"营业设置的“" + caption + "”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。"});
        QVERIFY(TableSnapshot({"pSetup", "CompanyInfo", "s_log"}) == before);
        QVERIFY(w->isVisible());
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(edit));

        // A figure typed is saved.
        QTest::keyClicks(edit, "3");
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(setting(key), QStringLiteral("3"));
    }

    // The hidden lock-time box cannot take the focus: it stays on 确认.
    void lockTimeRefusalLeavesTheFocus()
    {
        RealBoxes boxes;
        frmOption *w = frmOption::ShowMe(4);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // 40000 is put into the hidden box directly, as if it had been loaded that way, and is
        // beyond the 32767 limit.
        child<QLineEdit>(w, "txtLockTime")->setText("40000"); // as if loaded so
        QTest::mouseClick(child<QPushButton>(w, "cmdSaveCZ"), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList{"锁定时间超出范围，最多32767分钟！"});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        // The hidden box cannot take the focus, so it stays on the save button after the real box
        // closes.
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(child<QPushButton>(w, "cmdSaveCZ")));
    }

    void checkoutDefaultsAllOrNothing()
    {
        put("LockTime", "15");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(4);
        // The position goes to index 1, and the hidden lock box holds 20.6 while the running copy
        // holds 15.
        child<QComboBox>(w, "cmbCloseHouseCur")->setCurrentIndex(1);
        child<QLineEdit>(w, "txtLockTime")->setText("20.6"); // the hidden box, as if loaded so
        const int lock = SystemInfo::SetupValue().LockTime;
        QCOMPARE(lock, 15);
        const auto s = TestSupport::sweepWriteFaults(
            {"pSetup"}, [w] { click(w, "cmdSaveCZ"); },
            keeps(SystemInfo::SetupValue(), [&] { return SystemInfo::SetupValue().LockTime == lock; }));
        QVERIFY2(s.problems.isEmpty(), qPrintable(s.problems.join('\n')));
        QCOMPARE(s.faults, 3); // HClose added (update, insert), then LockTime
        // The error box names cmdSaveCZ_Click of frmOption.
        QVERIFY(rec.texts().first().endsWith("in procedure cmdSaveCZ_Click of Form frmOption"));
        QCOMPARE(setting("HClose"), QStringLiteral("1"));
        // The last run succeeds: "20.6" is stored as "20", while the running LockTime becomes 21.
        QCOMPARE(setting("LockTime"), QStringLiteral("20"));
        QCOMPARE(SystemInfo::SetupValue().LockTime, 21);
    }

    void printCheckCorrectsAndNamesTheStation()
    {
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        // Every station's count is set bad, and stations 2 and 3 also lose their printers. The
        // check walks the boxes in order, correcting the counts it can and stopping at the first
        // station without a printer.
        child<QLineEdit>(w, "txtEndBillNum")->setText("0");
        child<QLineEdit>(w, "txtOutSaleNum")->setText("abc");
        child<QCheckBox>(w, "chkIsUseHC")->setChecked(true);
        child<QCheckBox>(w, "chkhc")->setChecked(true);
        child<QLineEdit>(w, "txthcNum")->setText("0");
        child<QCheckBox>(w, "chkbt")->setChecked(true);
        child<QComboBox>(w, "cmbBT")->setCurrentIndex(-1);
        child<QLineEdit>(w, "txtbtNum")->setText("-2");
        child<QCheckBox>(w, "chkhc3")->setChecked(true);
        child<QComboBox>(w, "cmbHC3")->setCurrentIndex(-1);
        child<QLineEdit>(w, "txthcNum3")->setText("0");
        const TableSnapshot before({"pSetup", "CompanyInfo", "s_log"});
        click(w, "cmdSave");
        // The first failure is station 2's missing printer, so the save is refused and nothing is
        // written.
        QCOMPARE(rec.texts(), QStringList{"请选择后厨打印机2！"});
        QVERIFY(TableSnapshot({"pSetup", "CompanyInfo", "s_log"}) == before);
        QVERIFY(w->isVisible());
        // Corrections stay; the station after the failing one is not reached.
        QCOMPARE(child<QLineEdit>(w, "txtEndBillNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, "txtOutSaleNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, "txthcNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, "txtbtNum")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, "txthcNum3")->text(), QStringLiteral("0"));

        // With kitchen printing off the stations are not looked at.
        rec.clear();
        // With kitchen printing unticked the stations are skipped, and the save goes through with
        // no box.
        child<QCheckBox>(w, "chkIsUseHC")->setChecked(false);
        click(w, "cmdSave");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(setting("IsUseHC"), QString()); // left off as loaded, not written
        QCOMPARE(setting("IsBT"), QString()); // no station key written
        QCOMPARE(setting("EndBillNum"), QString()); // corrected back to the 1 it loaded as
    }

    // Counts the next start loads as 16-bit whole numbers: 40000 once saved
    // silently, and every start after it showed an overflow box and loaded 0.
    void countsThatDoNotLoadAreRefused_data()
    {
        // Each row ticks kitchen printing, the final bill and one station, then puts a count the
        // next start cannot load into one box. The rows for the final bill and the receipt tick
        // chkhc only so that some station is on.
        QTest::addColumn<QString>("station"); // its tick box
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("kitchen copies 40000") << "chkhc"
                                              << "txthcNum"
                                              << "40000";
        QTest::newRow("station 2 copies 32768") << "chkbt"
                                                << "txtbtNum"
                                                << "32768";
        QTest::newRow("station 5 copies 12345e13") << "chkhc5"
                                                   << "txthcNum5"
                                                   << "12345e13";
        QTest::newRow("final bill copies 1e400") << "chkhc"
                                                 << "txtEndBillNum"
                                                 << "1e400";
        QTest::newRow("receipt copies, 20 digits") << "chkhc"
                                                   << "txtOutSaleNum"
                                                   << "99999999999999999999";
    }
    void countsThatDoNotLoadAreRefused()
    {
        QFETCH(QString, station);
        QFETCH(QString, box);
        QFETCH(QString, text);
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        child<QCheckBox>(w, "chkIsUseHC")->setChecked(true);
        child<QCheckBox>(w, "chkPrintEndBill")->setChecked(true);
        child<QCheckBox>(w, station)->setChecked(true);
        child<QLineEdit>(w, box)->setText(text);
        const TableSnapshot before({"pSetup", "CompanyInfo", "s_log"});
        click(w, "cmdSave");
        // Every spelling, whether too large, an exponent or twenty digits, gets the same range
        // text. Nothing is written, the window stays and the focus goes to the offending box.
        QCOMPARE(rec.texts(), QStringList{"打印份数超出范围，最多32767份！"});
        QVERIFY(TableSnapshot({"pSetup", "CompanyInfo", "s_log"}) == before);
        QVERIFY(w->isVisible());
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(child<QLineEdit>(w, box)));

        // The most that loads is saved, as plain decimal text, and loads again.
        rec.clear();
        // 32767 is the largest count accepted. Station 3 is not ticked, so its "1e-5" is kept
        // rather than checked and is written as plain decimal text.
        child<QLineEdit>(w, box)->setText("32767");
        child<QLineEdit>(w, "txthcNum3")->setText("1e-5"); // a station not ticked keeps what it holds
        click(w, "cmdSave");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("HCNum3"), QStringLiteral("0.00001"));
        // The running copy is cleared and reloaded from the store. No box may appear, which shows
        // every count that was saved loads again.
        SystemInfo::setSetupValue({});
        QVERIFY(SystemInfo::LoadSetupValue());
        QVERIFY(rec.shown.isEmpty());
    }

    void saveOptionStoresEverything()
    {
        // The table holds two venue rows. The save must update only the first, found later by the
        // new phone, and leave 'second' as it is.
        ExecuteSQL("insert into CompanyInfo (CompanyName) values ('old one')");
        ExecuteSQL("insert into CompanyInfo (CompanyName) values ('second')");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        child<QLineEdit>(w, "txtCompanyName")->setText("青禾KTV");
        child<QLineEdit>(w, "txtCompanyAddress")->setText("人民路1号");
        child<QLineEdit>(w, "txtPhone")->setText("12345");
        child<QCheckBox>(w, "chkPrintStartBill")->setChecked(true);
        child<QCheckBox>(w, "chkPrintEndBill")->setChecked(true);
        child<QLineEdit>(w, "txtEndBillNum")->setText("2");
        // OutSaleNum 2.5 and HCNum4 0.4 are stored exactly as typed, yet station 4's running
        // copies read 0.
        child<QLineEdit>(w, "txtOutSaleNum")->setText("2.5");
        child<QComboBox>(w, "cmbPrinter")->setCurrentIndex(1);
        child<QComboBox>(w, "cmbIndustryCategory")->setCurrentIndex(1);
        child<QCheckBox>(w, "chkIsUseHC")->setChecked(true);
        child<QCheckBox>(w, "chkhc4")->setChecked(true);
        child<QComboBox>(w, "cmbHC4")->setCurrentIndex(2);
        child<QLineEdit>(w, "txthcNum4")->setText("0.4");
        child<QCheckBox>(w, "chkUseWarehouse")->setChecked(true);
        child<QCheckBox>(w, "chkDBBackup")->setChecked(true);
        child<QCheckBox>(w, "chkIsAutoRun")->setChecked(true);
        child<QComboBox>(w, "cmbTopWeb")->setCurrentIndex(1);
        click(w, "cmdSave");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // After a successful save the window is either gone or hidden.
        QVERIFY(!frmOption::instance() || !frmOption::instance()->isVisible());

        QCOMPARE(queryValue("select CompanyName from CompanyInfo where phone='12345'"), QStringLiteral("青禾KTV"));
        QCOMPARE(count("select count(*) from CompanyInfo where CompanyName='second'"), 1); // only the first row
        QCOMPARE(SystemInfo::ThisCompanyAddress, QStringLiteral("人民路1号"));
        QCOMPARE(setting("PrintStartBill"), QStringLiteral("1"));
        // PrintChongzhi and the station 1 keys were never touched here, so they stay unwritten.
        QCOMPARE(setting("PrintChongzhi"), QString()); // left as loaded, not written
        QCOMPARE(setting("Printer"), QStringLiteral("P2"));
        QCOMPARE(setting("OutSaleNum"), QStringLiteral("2.5"));
        QCOMPARE(setting("EndBillNum"), QStringLiteral("2"));
        QCOMPARE(setting("IndustryCategory"), QStringLiteral("1"));
        QCOMPARE(setting("IsHC4"), QStringLiteral("1"));
        QCOMPARE(setting("PrinterHC4"), QStringLiteral("厨房"));
        QCOMPARE(setting("HCNum4"), QStringLiteral("0.4"));
        // Stations left as loaded are not written.
        QCOMPARE(setting("IsHC"), QString());
        QCOMPARE(setting("PrinterHC"), QString());
        QCOMPARE(setting("IsUseWareHouse"), QStringLiteral("1"));
        QCOMPARE(setting("IsDBBackup"), QStringLiteral("1"));
        QCOMPARE(SystemInfo::SetupValue().station(4).enabled, true);
        QCOMPARE(SystemInfo::SetupValue().station(4).copies, 0);
        QCOMPARE(SystemInfo::SetupValue().station(4).printer, QStringLiteral("厨房"));
        QCOMPARE(SystemInfo::SetupValue().IsUseWareHouse, true);
        QCOMPARE(SystemInfo::SetupValue().PrintStartBill, true);
        // The top-window choice goes to the config file, not to pSetup.
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::ThisTopWeb), QStringLiteral("1"));
        QVERIFY(AutoRun::IsAutoRun("qinghe"));
        QCOMPARE(IniFile::ReadIniFile("Desktop Entry", "Name", AutoRun::autostartFile("qinghe")),
                 QStringLiteral("青禾 KTV"));
        // Ticking the warehouse logs its own 库存设置 row. The rest of the save logs one 其它设置 row with
        // empty content.
        QCOMPARE(count("select count(*) from s_log where theDoName='库存设置' and dook='成功' and "
                       "theContent=' 选择使用库存管理等'"),
                 1);
        QCOMPARE(count("select count(*) from s_log where theDoName='其它设置' and dook='成功' and theContent=''"), 1);

        // An empty table gets one row; unticking start-with-session turns it off.
        ExecuteSQL("delete from CompanyInfo");
        w = frmOption::ShowMe(5);
        child<QCheckBox>(w, "chkIsAutoRun")->setChecked(false);
        click(w, "cmdSave");
        QCOMPARE(count("select count(*) from CompanyInfo"), 1);
        QVERIFY(!AutoRun::IsAutoRun("qinghe"));
    }

    // Start-with-session that cannot be written tells its reason alone (OK,
    // no icon); the rest of the settings is saved all the same.
    void autoRunThatCannotBeWritten()
    {
        // A plain file sits where the config folder should be, so creating the autostart folder
        // inside it must fail.
        const QString plain = m_config->filePath("not-a-folder");
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", plain.toUtf8());
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        child<QLineEdit>(w, "txtCompanyName")->setText("青禾KTV");
        child<QCheckBox>(w, "chkIsAutoRun")->setChecked(true);
        click(w, "cmdSave");
        // The variable is restored right after the click, before any check, so a failed check
        // cannot leave it pointing at the file.
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        // The box names the folder that could not be created, has no icon and only an OK button.
        // The venue name is still saved and taken into memory.
        QCOMPARE(rec.texts(), QStringList{"无法创建文件夹 " + plain + "/autostart"});
        QCOMPARE(rec.shown.at(0).icon, QMessageBox::NoIcon);
        QCOMPARE(rec.shown.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));
    }

    void saveOptionRights()
    {
        // Without rights, the save shows NoRight, the window stays open, no venue row is written
        // and the running venue name stays empty.
        signInWithoutRights();
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        child<QLineEdit>(w, "txtCompanyName")->setText("x");
        click(w, "cmdSave");
        QCOMPARE(rec.texts(), QStringList{NoRight});
        QVERIFY(w->isVisible());
        QCOMPARE(count("select count(*) from CompanyInfo"), 0);
        QCOMPARE(SystemInfo::ThisCompanyName, QString());
    }

    // Another station saves settings of this page while the window is open:
    // a key changed there and left here stays, whether the page loaded it from
    // the store (the footer) or from the running settings (the backup, the
    // kitchen copies); one changed in both places refuses the save, nothing
    // written, and its box then shows what is stored.
    void otherSettingsChangedAtAnotherStation_data()
    {
        // elsewhere is the other station's statement. box is what is typed into here; empty means
        // the start bill is ticked instead. For example, in "copies elsewhere and here" the other
        // station sets HCNum to 3 and 4 is typed here. The save is refused, the box then shows 3,
        // and the stored state is 旧页眉|0|0|3|Old.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box"); // typed into; empty: the start bill is ticked here
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("shown"); // in the box after the refusal
        QTest::addColumn<QString>("stored"); // PrinterYM|PrintStartBill|IsDBBackup|HCNum|CompanyName afterwards
        const QString footer = "update pSetup set setupvalue='新页眉' where setupname='PrinterYM'";
        const QString copies = "update pSetup set setupvalue='3' where setupname='HCNum'";
        QTest::newRow("footer elsewhere, start bill here") << footer << ""
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "新页眉|1|0|2|Old";
        QTest::newRow("backup elsewhere, start bill here")
            << "update pSetup set setupvalue='1' where setupname='IsDBBackup'"
            << ""
            << ""
            << ""
            << ""
            << "旧页眉|1|1|2|Old";
        QTest::newRow("copies elsewhere, start bill here") << copies << ""
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "旧页眉|1|0|3|Old";
        QTest::newRow("footer elsewhere and here")
            << footer << "txtYM"
            << "Our KTV"
            << "营业设置的“页眉文字”在本窗口打开后已被其他站点改为“新页眉”，本次没有保存！请核对后再保存。"
            << "新页眉"
            << "新页眉|0|0|2|Old";
        QTest::newRow("copies elsewhere and here")
            << copies << "txthcNum"
            << "4"
            << "营业设置的“后厨打印机1打印份数”在本窗口打开后已被其他站点改为“3”，本次没有保存！请核对后再保存。"
            << "3"
            << "旧页眉|0|0|3|Old";
        const QString name = "update CompanyInfo set CompanyName='Elsewhere'";
        QTest::newRow("venue name elsewhere, start bill here") << name << ""
                                                               << ""
                                                               << ""
                                                               << ""
                                                               << "旧页眉|1|0|2|Elsewhere";
        QTest::newRow("venue name elsewhere and here")
            << name << "txtCompanyName"
            << "Here"
            << "营业设置的“单位名称”在本窗口打开后已被其他站点改为“Elsewhere”，本次没有保存！请核对后再保存。"
            << "Elsewhere"
            << "旧页眉|0|0|2|Elsewhere";
    }

    void otherSettingsChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // The store and the running copy agree at the start: header 旧页眉, start bill off, backup
        // off, station 1 on with P1 and 2 copies, and venue Old with phone 123.
        put("PrinterYM", "旧页眉");
        put("PrintEndBill", "1");
        put("PrintStartBill", "0");
        put("IsDBBackup", "0");
        put("IsUseHC", "1");
        put("IsHC", "1");
        put("PrinterHC", "P1");
        put("HCNum", "2");
        ExecuteSQL("insert into CompanyInfo (CompanyName, phone) values ('Old', '123')");
        SystemInfo::ThisCompanyName = QStringLiteral("Old");
        SystemInfo::ThisCompanyPhone = QStringLiteral("123");
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.PrintEndBill = true;
            s.PrintStartBill = false;
            s.IsDBBackup = false;
            s.IsUseHC = true;
            s.station(1).enabled = true;
            s.station(1).printer = QStringLiteral("P1");
            s.station(1).copies = 2;
        });
        // Joins the five watched values in the same order as the stored column, reading the venue
        // name directly from CompanyInfo.
        const auto storedNow = [] {
            return setting("PrinterYM") + "|" + setting("PrintStartBill") + "|" + setting("IsDBBackup") + "|"
                + setting("HCNum") + "|" + queryValue("select CompanyName from CompanyInfo");
        };
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        QVERIFY(TestSupport::atAnotherStation({elsewhere}));
        const TableSnapshot before({"pSetup", "CompanyInfo"});
        // An empty box means the change made here is ticking the start bill, which never conflicts
        // with the statement run elsewhere.
        if (box.isEmpty())
            QTest::mouseClick(child<QCheckBox>(w, "chkPrintStartBill"), Qt::LeftButton);
        else
            TestSupport::clickAndType(child<QLineEdit>(w, box), typed);
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(storedNow(), stored);
        if (refusal.isEmpty()) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            return;
        }
        QCOMPARE(rec.texts(), QStringList{refusal});
        QVERIFY(TableSnapshot({"pSetup", "CompanyInfo"}) == before);
        QVERIFY(w->isVisible());
        // After the refusal the conflicting box shows the other station's value, and the next save
        // then meets no conflict.
        QCOMPARE(child<QLineEdit>(w, box)->text(), shown);
        // Saved again as now shown, the other station's value stays.
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{refusal});
        QCOMPARE(storedNow(), stored);
    }

    // The venue's name changed at another station before the page opened,
    // while this station still runs with the old one: the page saved for
    // another box keeps the other station's name, and runs with it.
    void otherSettingsKeepTheVenueChangedBeforeOpening()
    {
        // The venue is renamed elsewhere before the window opens, while this station's memory
        // still says Old.
        ExecuteSQL("insert into CompanyInfo (CompanyName, phone) values ('Old', '123')");
        SystemInfo::ThisCompanyName = QStringLiteral("Old");
        SystemInfo::ThisCompanyPhone = QStringLiteral("123");
        QVERIFY(TestSupport::atAnotherStation({"update CompanyInfo set CompanyName='Elsewhere'"}));
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        QTest::mouseClick(child<QCheckBox>(w, "chkPrintStartBill"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(setting("PrintStartBill"), QStringLiteral("1"));
        // The save for the start bill keeps the other station's name and the phone 123, and the
        // running venue name takes Elsewhere.
        QCOMPARE(queryValue("select CompanyName||'|'||phone from CompanyInfo"), QStringLiteral("Elsewhere|123"));
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("Elsewhere"));
    }

    void saveOptionFailingAnyWriteLeavesEverything()
    {
        // The venue row, the station 1 printer and the running name are set up so that the save
        // touches many keys across pSetup and CompanyInfo.
        ExecuteSQL("insert into CompanyInfo (CompanyName) values ('old')");
        put("PrinterHC", "P1");
        SystemInfo::ThisCompanyName = QStringLiteral("old");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(5);
        child<QLineEdit>(w, "txtCompanyName")->setText("new");
        child<QCheckBox>(w, "chkPrintEndBill")->setChecked(true);
        child<QCheckBox>(w, "chkIsUseHC")->setChecked(true);
        child<QCheckBox>(w, "chkhc5")->setChecked(true);
        child<QCheckBox>(w, "chkUseWarehouse")->setChecked(true);
        child<QCheckBox>(w, "chkDBBackup")->setChecked(true);
        const SystemInfo::SetupValueRecord mirror = SystemInfo::SetupValue();
        // The sweep fails each write to either table in turn. The extra check requires the running
        // venue name to stay "old" after each failed run, and true allows the last run's closing
        // log row to fail.
        const auto s = TestSupport::sweepWriteFaults(
            {"pSetup", "CompanyInfo"}, [w] { click(w, "cmdSave"); },
            keeps(
                mirror, [] { return SystemInfo::ThisCompanyName == QLatin1String("old"); }, true));
        QVERIFY2(s.problems.isEmpty(), qPrintable(s.problems.join('\n')));
        QVERIFY(s.faults >= 16); // the keys changed here, the venue row, the log rows
        QCOMPARE(s.savedAt, s.faults + 1); // only the closing log row failed
        // The refused stock-keeping key has its own warning; every failure one 失败 row.
        QVERIFY(rec.texts().contains("库存管理设置未成功，请稍候再试！"));
        // Every failed run wrote one 失败 row under 其它设置. Only the run that saved wrote its 库存设置
        // row, and the new name and station 5 reached memory.
        QCOMPARE(count("select count(*) from s_log where theDoName='其它设置' and dook='失败'"), s.faults);
        QCOMPARE(count("select count(*) from s_log where theDoName='库存设置'"), 1); // the last, saved run
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("new"));
        QCOMPARE(SystemInfo::SetupValue().station(5).enabled, true);
    }

    // Written as SQL on purpose: a key with a quote, goods of a type that is
    // gone, a flag of 2 and odd slot hours, as old databases may hold them.
    void lists()
    {
        // p1 is charged by time with two slots. p2 has no payType and shows as fixed rate, with
        // only its first slot listed. p3's last slot runs from 18 to 0.
        ExecuteSQL(
            "insert into PayLevel (PayLevelID, PayLevelName, payType, MinMoney, start1, end1, MinMoneyA1, "
            "Price1, start2, end2, MinMoneyA2, Price2) values ('p1', '白天', 1, 50, 0, 8, 100, 60, 8, 24, 0, 80)");
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, end1, end2, end3, end4) values ('p2', '全天', 24, "
                   "3, 4, 5)");
        ExecuteSQL("insert into PayLevel (PayLevelID, PayLevelName, start1, end1, start2, end2, start3, end3, start4, "
                   "end4) values ('p3', '四段', 0, 6, 6, 12, 12, 18, 18, 0)");
        // The key t'1 holds a quote. isDoDiscount 1 shows 有 and 0 shows 无; isNomember 1 shows 是
        // and 2 shows nothing.
        ExecuteSQL("insert into WareType (WareTypeID, wareTypeName, isDoDiscount, isNomember) values "
                   "('t''1', '酒水', 1, 1), ('t2', '小吃', 0, 2)");
        // w2 names a goods type that does not exist, yet it is still listed. Its price shows 0.00,
        // and its type key shows in column 5, which has width 0.
        ExecuteSQL("insert into Ware (WareID, WareName, WareTypeID) values ('w1', '啤酒', 't''1'), ('w2', '瓜子', "
                   "'gone')");
        ExecuteSQL("insert into TheAssort (AssortID, AssortName, PayLevelID) values ('a1', '大包', 'p1'), ('a2', "
                   "'小包', 'p2')");
        ExecuteSQL("insert into The (theid, theCode, AssortID) values ('h1', 'A01', 'a1'), ('h2', 'B01', 'a2')");
        frmOption *w = frmOption::ShowMe(0);

        auto *plans = child<ListView>(w, "lvwPayLevel");
        selectText(plans, "白天");
        const QStringList day = plans->texts(plans->selectedRow());
        QCOMPARE(day.mid(1, 4),
                 (QStringList{"50", "按时间计费", "0-8点 买断价格:100元 计时价格:60元",
                              "8-24点 买断价格:0元 计时价格:80元"}));
        QCOMPARE(day.value(5), QString());
        selectText(plans, "全天");
        QCOMPARE(plans->texts(plans->selectedRow()).mid(2, 2),
                 (QStringList{"固定费率", "0-24点 买断价格:0元 计时价格:0元"}));
        QCOMPARE(plans->texts(plans->selectedRow()).value(4), QString());
        selectText(plans, "四段");
        QCOMPARE(plans->texts(plans->selectedRow()).at(6), QStringLiteral("18-0点 买断价格:0元 计时价格:0元"));

        auto *types = child<ListView>(w, "lvwWareType");
        selectText(types, "酒水");
        QCOMPARE(types->texts(types->selectedRow()).mid(1), (QStringList{"有", "是"}));
        selectText(types, "小吃");
        QCOMPARE(types->texts(types->selectedRow()).mid(1), (QStringList{"无", ""}));

        auto *wares = child<ListView>(w, "lvwWare");
        // Selecting a type above filtered the goods, and cmdRefresh shows all of them again.
        click(w, "cmdRefresh"); // choosing a type above filtered the goods
        QCOMPARE(wares->itemCount(), 2);
        selectText(wares, "瓜子");
        QCOMPARE(wares->text(wares->selectedRow(), 3), QStringLiteral("0.00"));
        QCOMPARE(wares->text(wares->selectedRow(), 4), QString());
        QCOMPARE(wares->text(wares->selectedRow(), 5), QStringLiteral("gone"));
        QCOMPARE(wares->columnWidthTwips(5), 0.0);
        // The goods follow the goods type clicked or reached by the keyboard;
        // a type's key with a quote filters too.
        child<QTabWidget>(w, "ctbThis")->setCurrentIndex(2);
        // Clearing the selection first makes the click below a new selection. The arrow key then
        // moves to the other type, whichever row 酒水 is in.
        types->selectRow(-1);
        TestSupport::clickRow(types, rowOf(types, "酒水"));
        QCOMPARE(column(wares, 0), QStringList{"啤酒"});
        QTest::keyClick(types, rowOf(types, "酒水") == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(types->text(types->selectedRow()), QStringLiteral("小吃"));
        QCOMPARE(wares->itemCount(), 0);
        click(w, "cmdRefresh");
        QCOMPARE(wares->itemCount(), 2);
        // A click on the type already selected filters again.
        TestSupport::clickRow(types, types->selectedRow());
        QCOMPARE(wares->itemCount(), 0);

        // Rooms follow the room type likewise.
        auto *assorts = child<ListView>(w, "lvwHouseAssort");
        auto *rooms = child<ListView>(w, "lvwHouse");
        QCOMPARE(assorts->itemCount(), 2);
        child<QTabWidget>(w, "ctbThis")->setCurrentIndex(1);
        // With no room type selected, LoadHouseList shows every room.
        assorts->selectRow(-1);
        w->LoadHouseList();
        QCOMPARE(rooms->itemCount(), 2);
        TestSupport::clickRow(assorts, rowOf(assorts, "小包"));
        QCOMPARE(column(rooms, 0), QStringList{"B01"});
        QCOMPARE(rooms->text(0, 1), QStringLiteral("小包"));
        QTest::keyClick(assorts, rowOf(assorts, "小包") == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(column(rooms, 0), QStringList{"A01"});

        // A room type renamed in its editor: its rooms show the new name at once.
        TestSupport::clickRow(assorts, rowOf(assorts, "小包"));
        TestSupport::ModalDriver driver;
        // The driver answers the room-type editor by typing "mini" and pressing OK. The room list
        // must show the new name without a refresh.
        driver.on("frmHouseAssort", [](QDialog *d) {
            TestSupport::clickAndType(child<QLineEdit>(d, "txtAssortName"), "mini");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(w, "cmdHouseAssortEdit"), Qt::LeftButton);
        const int renamed = rowOf(rooms, "B01");
        QVERIFY(renamed >= 0);
        QCOMPARE(rooms->text(renamed, 1), QStringLiteral("mini"));
    }

    // A plan's amount stored as no number SQLite reads shows as damaged, in
    // its own column or inside its slot's summary, never as the number some
    // reader makes of its text; a good amount shows as always.
    void payLevelListShowsDamagedAmounts_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("cells"); // 最低消费, 时段1
        const QString d = QStringLiteral("数据已损坏");
        const QString slot = QStringLiteral("0-24点 买断价格:100元 计时价格:60元");
        // Each of three damaged spellings is tried in three columns: the least charge, slot 1's
        // buy-out price and slot 1's price by time. The damage mark replaces only that amount.
        for (const char *spelling : {"５", "1,000", "12abc"}) {
            const QString s = QString::fromUtf8(spelling);
            QTest::addRow("least charge %s", spelling) << "MinMoney" << QVariant(s) << QStringList{d, slot};
            QTest::addRow("buy-out price %s", spelling)
                << "MinMoneyA1" << QVariant(s) << QStringList{"50", "0-24点 买断价格:" + d + " 计时价格:60元"};
            QTest::addRow("price by time %s", spelling)
                << "Price1" << QVariant(s) << QStringList{"50", "0-24点 买断价格:100元 计时价格:" + d};
        }
        // Good amounts show as plain numbers, such as 1000 and 1000.5. An empty price by time
        // shows as 0元.
        QTest::newRow("a good least charge") << "MinMoney" << QVariant(1000) << QStringList{"1000", slot};
        QTest::newRow("a good buy-out price")
            << "MinMoneyA1" << QVariant(1000.5) << QStringList{"50", "0-24点 买断价格:1000.5元 计时价格:60元"};
        QTest::newRow("an empty price by time")
            << "Price1" << QVariant() << QStringList{"50", "0-24点 买断价格:100元 计时价格:0元"};
    }
    void payLevelListShowsDamagedAmounts()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, cells);
        // The builder makes a plan charged by time, with a least charge of 50, slot 1 from 0 to 24
        // at 60, and a buy-out price of 100. set then overwrites the one column under test.
        TestSupport::newPricePlan("p1")
            .name("白天")
            .byTime()
            .minimum(50)
            .slot(1, 0, 24, 60)
            .slotBuyOut(1, 3, 100)
            .set(column, stored)
            .make();
        frmOption *w = frmOption::ShowMe(0);
        auto *plans = child<ListView>(w, "lvwPayLevel");
        QCOMPARE(plans->itemCount(), 1);
        // Column 1 is the least charge, and column 3 is slot 1's summary.
        QCOMPARE((QStringList{plans->text(0, 1), plans->text(0, 3)}), cells);
    }

    // A goods figure stored as no number SQLite reads shows as damaged and
    // sorts after the numbers; a good figure shows as always.
    void wareListShowsDamagedFigures_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("cells"); // 单价, 当前库存, 员工提成
        const QString d = QStringLiteral("数据已损坏");
        // Three damaged spellings in each of price, stock and commission, plus an infinite stock.
        // A good price shows with two decimals, while stock and commission show as plain numbers.
        for (const char *spelling : {"５", "1,000", "12abc"}) {
            const QString s = QString::fromUtf8(spelling);
            QTest::addRow("price %s", spelling) << "Price" << QVariant(s) << QStringList{d, "3", "1.5"};
            QTest::addRow("stock %s", spelling) << "nownum" << QVariant(s) << QStringList{"8.00", d, "1.5"};
            QTest::addRow("commission %s", spelling) << "tiCheng" << QVariant(s) << QStringList{"8.00", "3", d};
        }
        QTest::newRow("stock infinity") << "nownum" << QVariant(qInf()) << QStringList{"8.00", d, "1.5"};
        QTest::newRow("a good price") << "Price" << QVariant(1000) << QStringList{"1000.00", "3", "1.5"};
        QTest::newRow("a good stock") << "nownum" << QVariant(2.5) << QStringList{"8.00", "2.5", "1.5"};
        QTest::newRow("a good commission") << "tiCheng" << QVariant("1000") << QStringList{"8.00", "3", "1000"};
    }
    void wareListShowsDamagedFigures()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, cells);
        TestSupport::newGoods("w1").name("啤酒").price(8).stock(3).commission(1.5).set(column, stored).make();
        // w2's large figures sort after w1's good ones, so w1 comes first unless its figure is
        // damaged and sorts after every number.
        TestSupport::newGoods("w2").name("瓜子").price(99999).stock(99999).commission(99999).make();
        frmOption *w = frmOption::ShowMe(0);
        auto *wares = child<ListView>(w, "lvwWare");
        QCOMPARE(wares->itemCount(), 2);
        // Finds w1's row by its list key instead of by position.
        const int row = wares->findKey("Kw1");
        QCOMPARE((QStringList{wares->text(row, 3), wares->text(row, 6), wares->text(row, 7)}), cells);
        // Sorted by the column, the damaged mark comes after the numbers.
        const int c = wares->columnIndex(column);
        // Emitting sectionClicked sorts by the column as a click on its header would.
        emit wares->header()->sectionClicked(c);
        QCOMPARE(wares->text(0, 0), QString(cells.contains("数据已损坏") ? "瓜子" : "啤酒"));
    }

    void deletesRefusedWhileInUse_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        // table packs three space-separated words: the table, its key column and the key. They are
        // split later to build the existence query.
        QTest::addColumn<QString>("table"); // table, key column, key
        QTest::addColumn<QString>("reference"); // the statement that makes it used
        QTest::addColumn<QString>("release"); // the statement that frees it

        QTest::newRow("price plan named by a room type")
            << "0"
            << "lvwPayLevel"
            << "cmdPayLevelDel"
            << "白天"
            << "PayLevel PayLevelID p1"
            << "insert into TheAssort (AssortID, AssortName, PayLevelID) values ('ax', 'x', 'p1')"
            << "delete from TheAssort where AssortID='ax'";
        QTest::newRow("price plan of an open bill")
            << "0"
            << "lvwPayLevel"
            << "cmdPayLevelDel"
            << "白天"
            << "PayLevel PayLevelID p1"
            << "insert into Expense (ExpenseID, State, PayLevelID) values ('e1', 1, 'p1')"
            << "update Expense set State=0";
        QTest::newRow("room type with rooms") << "1"
                                              << "lvwHouseAssort"
                                              << "cmdHouseAssortDel"
                                              << "大包"
                                              << "TheAssort AssortID a1"
                                              << "insert into The (theid, theCode, AssortID) values ('hx', 'X1', 'a1')"
                                              << "delete from The where theid='hx'";
        QTest::newRow("room type of an open reservation")
            << "1"
            << "lvwHouseAssort"
            << "cmdHouseAssortDel"
            << "大包"
            << "TheAssort AssortID a1"
            << "insert into Reservation (ReservationID, HouseAssortID, state) values ('r1', 'a1', 0)"
            << "update Reservation set state=-1";
        QTest::newRow("room in use") << "1"
                                     << "lvwHouse"
                                     << "cmdHouseDel"
                                     << "A01"
                                     << "The theid h1"
                                     << "update The set State=1 where theid='h1'"
                                     << "update The set State=4 where theid='h1'";
        QTest::newRow("room held") << "1"
                                   << "lvwHouse"
                                   << "cmdHouseDel"
                                   << "A01"
                                   << "The theid h1"
                                   << "update The set State=3 where theid='h1'"
                                   << "update The set State=2 where theid='h1'";
        QTest::newRow("goods type with goods")
            << "2"
            << "lvwWareType"
            << "cmdWareTypeDel"
            << "酒水"
            << "WareType WareTypeID t1"
            << "insert into Ware (WareID, WareName, WareTypeID) values ('wx', 'x', 't1')"
            << "delete from Ware where WareID='wx'";
        QTest::newRow("goods on a bill line") << "2"
                                              << "lvwWare"
                                              << "cmdWareDel"
                                              << "啤酒"
                                              << "Ware WareID w1"
                                              << "insert into ExpenseDetail (DetailID, wareID) values ('d', 'w1')"
                                              << "delete from ExpenseDetail";
        QTest::newRow("goods on a counter sale") << "2"
                                                 << "lvwWare"
                                                 << "cmdWareDel"
                                                 << "啤酒"
                                                 << "Ware WareID w1"
                                                 << "insert into OutsaleDetail (DetailID, wareID) values ('d', 'w1')"
                                                 << "delete from OutsaleDetail";
        QTest::newRow("goods on a stock-in") << "2"
                                             << "lvwWare"
                                             << "cmdWareDel"
                                             << "啤酒"
                                             << "Ware WareID w1"
                                             << "insert into WareInList (WareInListID, wareID) values ('d', 'w1')"
                                             << "delete from WareInList";
        QTest::newRow("goods on a loss document")
            << "2"
            << "lvwWare"
            << "cmdWareDel"
            << "啤酒"
            << "Ware WareID w1"
            << "insert into WareLossList (WareLossListID, wareID) values ('d', 'w1')"
            << "delete from WareLossList";
    }

    void deletesRefusedWhileInUse()
    {
        QFETCH(QString, tab);
        QFETCH(QString, list);
        QFETCH(QString, button);
        QFETCH(QString, item);
        QFETCH(QString, table);
        QFETCH(QString, reference);
        QFETCH(QString, release);
        using namespace TestSupport;
        newPricePlan("p1").name("白天").slot(1, 0, 24, 0).make();
        newRoomType("a1").name("大包").plan("p1").make();
        newRoom("h1").code("A01").type("a1").make();
        newRoom("h2").code("A02").type("a1").make();
        newGoodsType("t1").name("酒水").make();
        newGoods("w1").name("啤酒").type("t1").make();
        newGoods("w2").name("可乐").type("t1").make();
        // Clean-up for each list: for goods lists the rooms are removed, for price plans the room
        // types, for goods types the goods, and for room types the rooms. Afterwards only the
        // row's own reference statement holds the item.
        if (list != "lvwHouseAssort" && list != "lvwPayLevel" && list != "lvwHouse")
            ExecuteSQL("delete from The"); // nothing else holds the goods side
        if (list == "lvwPayLevel")
            ExecuteSQL("delete from TheAssort");
        if (list == "lvwWareType")
            ExecuteSQL("delete from Ware");
        if (list == "lvwHouseAssort")
            ExecuteSQL("delete from The");
        ExecuteSQL(reference);
        const QStringList t = table.split(' ');
        // For example, "The theid h1" becomes select count(*) from The where theid='h1'.
        const QString exists = QStringLiteral("select count(*) from %1 where %2='%3'").arg(t[0], t[1], t[2]);

        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(tab.toInt());
        auto *l = child<ListView>(w, list);
        selectText(l, item);
        const int before = l->itemCount();
        click(w, button);
        // While in use, the delete shows only InUse, and both the row and the list length stay.
        QCOMPARE(rec.texts(), QStringList{InUse});
        QCOMPARE(count(exists), 1);
        QCOMPARE(l->itemCount(), before);

        rec.clear();
        // Once the reference is released, the same delete shows no box and removes the row from
        // the table and from the list.
        ExecuteSQL(release);
        selectText(l, item);
        click(w, button);
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(count(exists), 0);
        QCOMPARE(l->itemCount(), before - 1);
    }

    void deleteRemovesTheItemAndSelectsTheOneAbove()
    {
        for (const char *code : {"A01", "A02", "A03"})
            TestSupport::newRoom(QStringLiteral("h") + code[2]).code(code).make();
        frmOption *w = frmOption::ShowMe(1);
        auto *rooms = child<ListView>(w, "lvwHouse");
        selectText(rooms, "A02");
        click(w, "cmdHouseDel");
        QCOMPARE(column(rooms, 0), (QStringList{"A01", "A03"}));
        // Deleting A02 leaves A01 and A03 and selects A01, the row above.
        QCOMPARE(rooms->text(rooms->selectedRow()), QStringLiteral("A01"));
        // Already gone elsewhere: deleted without a word.
        ExecuteSQL("delete from The where theid='h1'");
        MessageRecorder rec;
        // A01 is still selected but already gone from the database. The delete only drops it from
        // the list.
        click(w, "cmdHouseDel");
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(column(rooms, 0), QStringList{"A03"});
    }

    void operatorDeletes()
    {
        ExecuteSQL("insert into Operator (OperatorID, operatorname, LoginName) values ('o1', '甲', 'AdMin'), ('o2', "
                   "'乙', 'admin2')");
        ExecuteSQL("insert into Puissance (OperatorID, SysPuissanceID, isHave) values ('o2', 'C001', 1), ('o2', "
                   "'C002', 1)");
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(3);
        auto *ops = child<ListView>(w, "lvwOperator");
        selectText(ops, "AdMin");
        click(w, "cmdOperatorDel");
        // The login AdMin, written in mixed case, is still refused as the system administrator.
        // The box has its caption, and the row stays.
        QCOMPARE(rec.texts(), QStringList{"您不能删除系统管理员这个用户！"});
        QCOMPARE(rec.shown.first().caption, QStringLiteral("系统提示"));
        QCOMPARE(count("select count(*) from Operator where OperatorID='o1'"), 1);

        // Grants and row go together, or not at all.
        selectText(ops, "admin2");
        // Each sweep run selects admin2 again before clicking. Exactly two writes can fail: the
        // grants and the operator row.
        const auto sweep = TestSupport::sweepWriteFaults({"Operator", "Puissance"}, [&] {
            selectText(ops, "admin2");
            click(w, "cmdOperatorDel");
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QCOMPARE(sweep.faults, 2);
        QCOMPARE(count("select count(*) from Operator where OperatorID='o2'"), 0);
        QCOMPARE(count("select count(*) from Puissance where OperatorID='o2'"), 0);
        QVERIFY(!column(ops, 0).contains("admin2"));
    }

    void listButtonsCheckRightsFirst_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        // Buttons are grouped by the tab that shows them, 0 to 3, and each row opens its tab
        // first.
        for (const char *b : {"cmdPayLevelAdd", "cmdPayLevelEdit", "cmdPayLevelDel"})
            QTest::newRow(b) << 0 << b;
        for (const char *b : {"cmdHouseAssortAdd", "cmdHouseAssortDel", "cmdHouseAddBat", "cmdHouseAdd", "cmdHouseDel"})
            QTest::newRow(b) << 1 << b;
        for (const char *b : {"cmdWareTypeAdd", "cmdWareLevel", "cmdWareDel", "cmdOutExcel", "cmdDataImportWare"})
            QTest::newRow(b) << 2 << b;
        QTest::newRow("cmdOperatorDel") << 3 << "cmdOperatorDel";
    }

    void listButtonsCheckRightsFirst()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        signInWithoutRights();
        TestSupport::ModalDriver driver;
        MessageRecorder rec;
        frmOption *w = frmOption::ShowMe(tab);
        click(w, button);
        // Without rights, each button shows only NoRight, and the driver records that no dialog
        // opened.
        QCOMPARE(rec.texts(), QStringList{NoRight});
        QVERIFY(driver.shown.isEmpty());
    }
};

QEL_TEST_MAIN(TestOptions)
#include "tst_options.moc"
