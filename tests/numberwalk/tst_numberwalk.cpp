#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChongzhi.h"
#include "frmEditReservation.h"
#include "frmHouseAddBat.h"
#include "frmLog.h"
#include "frmMember.h"
#include "frmMemberSetup.h"
#include "frmOpenHouse.h"
#include "frmOperator.h"
#include "frmOption.h"
#include "frmOutSale.h"
#include "frmPayLevel.h"
#include "frmWare.h"
#include "frmWareIn.h"
#include "frmWareLevel.h"
#include "frmWareLoss.h"
#include "frmZRDisplayCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

using namespace DbAccess;
using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::TableSnapshot;

namespace {

// Types as a cashier does: the old text selected and overwritten key by key,
// full-width digits committed by an input method.
void typeKeys(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    TestSupport::typeCommitted(box, text);
}

void chooseHour(QWidget *w, const char *list, int hour)
{
    auto *c = child<QComboBox>(w, list);
    const int i = c->findText(QString::number(hour));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

void fill(QWidget *w, std::initializer_list<std::pair<const char *, const char *>> texts)
{
    for (const auto &[name, text] : texts)
        child<QLineEdit>(w, name)->setText(QString::fromUtf8(text));
}

using Act = std::function<void(QWidget *)>;

// One numeric box: how its window is opened, what else it needs to save,
// the button that saves, the tables a refused save leaves alone and, for
// the hostile texts without a leading number, what the window's own rule
// stores instead (empty: refused as well).
struct Target
{
    const char *window;
    const char *box;
    std::function<void(ModalDriver &, const Act &)> open;
    std::function<void(QWidget *)> prepare;
    const char *save;
    QStringList tables;
    const char *storedSql = nullptr; // the box's value after a save
    const char *wordsStored = nullptr; // "inf", "nan"
};

template<class Editor>
std::function<void(ModalDriver &, const Act &)> added(const char *name)
{
    return [name](ModalDriver &driver, const Act &act) {
        driver.on(QString::fromLatin1(name), [act](QDialog *d) { act(d); });
        Editor().Add();
    };
}

template<class Editor>
std::function<void(ModalDriver &, const Act &)> addedStatic(const char *name)
{
    return [name](ModalDriver &driver, const Act &act) {
        driver.on(QString::fromLatin1(name), [act](QDialog *d) { act(d); });
        Editor::Add(nullptr);
    };
}

// What each box answers: to a number past its range, and to a text that is
// no number (empty where the window's rule stores that text instead).
const QHash<QString, QPair<QString, QString>> &expectedMessages()
{
    const QString money = QStringLiteral("金额超出范围，最大为99999999.99！");
    const QString level = QStringLiteral("数值超出范围，最多999999999！");
    const QString factor = QStringLiteral("折扣超出范围，最大为10！");
    const QString plan = QStringLiteral("金额必须是0到32767之间的整数！");
    static const QHash<QString, QPair<QString, QString>> all{
        {"frmChongzhi txtFactPay", {money, "请输入实收金额！"}},
        {"frmChongzhi txtThisMemoney", {money, "请输入充值金额！"}},
        {"frmLogSetup Text1_0", {"日志的保留天数应在1到36500天之间！", "请输入日志的保留天数！"}},
        {"frmLogSetup Text1_1", {"日志的保留条数应在1到999999999条之间！", "请输入日志的保留条数！"}},
        {"frmMember txtMemberValue", {level, "会员积分只能输入数字！"}},
        {"frmMemberSetup txtInitValue", {level, "请输入初始积分！"}},
        {"frmMemberSetup txtStepValue", {level, "请输入积分方法！"}},
        {"frmMemberSetup txtDiscount", {level, "请输入折扣！"}},
        {"frmEditReservation txtCustomerNum",
         {"顾客人数超出范围，最多99999人！", "顾客人数只能输入数字，请重新输入！"}},
        {"frmOpenHouse txtNum", {"顾客人数超出范围，最多99999人！", "请输入顾客人数！"}},
        {"frmOpenHouse txtStartMoney", {money, "请输入门票金额！"}},
        {"frmWareLevel txtDiscount1", {factor, "折扣只能输入大于0的数字！"}},
        {"frmWareLevel txtDiscount4", {factor, ""}},
        {"frmWare txtPrice", {money, "请输入品项单价！"}},
        {"frmWare txtProcurePrice", {money, "品项成本只能输入数字！"}},
        {"frmWare txtTicheng", {money, "员工提成只能输入数字！"}},
        {"frmWare txtMinNum", {"最低库存超出范围，最多999999999！", ""}},
        {"frmWareIn txtNum", {"数量超出范围，每行最多99999！", "请输入商品数量！"}},
        {"frmWareIn txtTheMoney", {money, "请输入商品金额！"}},
        {"frmWareLoss txtNum", {"数量超出范围，每行最多99999！", "请输入商品数量！"}},
        {"frmOperator txtDiscount", {money, "请输入允许优惠的总金额（元）！"}},
        {"frmOperator txtCloseTimeSet", {"允许优惠的时间超出范围，最多525600分钟！", "请输入允许优惠的时间（分钟）！"}},
        {"frmPayLevel txtPrivilegeTime", {"请输入优惠时间！", "请输入优惠时间！"}},
        {"frmPayLevel txtMinMoneyA1", {plan, "最低消费金额必须输入数字！输入0表示不计费。"}},
        {"frmPayLevel txtMinMoney1", {plan, "最低消费金额必须输入数字！输入0表示没有最低消费要求。"}},
        {"frmPayLevel txtUnit", {"请输入计费单位！", "请输入计费单位！"}},
        {"frmPayLevel txtAfterTime", {"请输入开始计费时间！", "请输入开始计费时间！"}},
        {"frmPayLevel txtPrice1", {plan, ""}},
        {"frmPayLevel txtPriceA1", {plan, ""}},
        // Past the range the batch's codes cannot be made, or end before they start.
        {"frmHouseAddBat txtHouseCode", {"手牌的结束编号应大于开始编号！", "手牌编号只能输入数字！"}},
        {"frmHouseAddBat txtEndCode",
         {"请检查您输入的手牌编号是否已存在，或输入其它编号。", "手牌的结束编号只能输入数字！"}},
        // A whole-venue discount is a factor of (0, 1]: past that its range.
        {"frmOption txtAllDiscount",
         {"折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！",
          "折扣比率只能输入数字，请输入正确的折扣比率！"}},
        {"frmZRDisplayCase txtWidth", {"栏目宽度超出范围，最多99999！", ""}},
    };
    return all;
}

// The boxes whose rule stores the number a text starts with, or 0 for
// none, and so have no message for a text without a number: what they say
// to one whose commas do not group its digits by three.
const QHash<QString, QString> &misgroupedMessages()
{
    static const QHash<QString, QString> all{
        {"frmWareLevel txtDiscount4", "折扣只能输入数字！"},
        {"frmWare txtMinNum", "最低库存只能输入数字！"},
        {"frmPayLevel txtPrice1", "金额必须是0到32767之间的整数！"},
        {"frmPayLevel txtPriceA1", "金额必须是0到32767之间的整数！"},
        {"frmZRDisplayCase txtWidth", "栏目宽度只能输入数字！"},
    };
    return all;
}

const std::vector<Target> &targets()
{
    static const std::vector<Target> all = [] {
        std::vector<Target> t;
        auto member = [](QWidget *d) { fill(d, {{"txtMemberCode", "M9"}, {"txtMemberName", "张三"}}); };
        t.push_back({"frmMember", "txtMemberValue", added<frmMember>("frmMember"), member, "cmdOK", {"Member"}});

        // A top-up of card A01: the money received and the amount credited.
        auto topUp = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmChongzhi"), [act](QDialog *d) { act(d); });
            frmChongzhi().Add(QStringLiteral("A01"));
        };
        auto topUpFields = [](QWidget *d) { fill(d, {{"txtFactPay", "10"}, {"txtThisMemoney", "10"}}); };
        for (const char *box : {"txtFactPay", "txtThisMemoney"})
            t.push_back({"frmChongzhi", box, topUp, topUpFields, "cmdSave", {"chongzhi", "Member"}});

        // How long the operation log is kept: days, or rows.
        auto logKept = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmLogSetup"), [act](QDialog *d) { act(d); });
            frmLogSetup::Edit();
        };
        t.push_back({"frmLogSetup",
                     "Text1_0",
                     logKept,
                     [](QWidget *d) { child<QRadioButton>(d, "optSet_0")->click(); },
                     "OKButton",
                     {"pSetup"}});
        t.push_back({"frmLogSetup",
                     "Text1_1",
                     logKept,
                     [](QWidget *d) { child<QRadioButton>(d, "optSet_1")->click(); },
                     "OKButton",
                     {"pSetup"}});

        auto level = [](QWidget *d) {
            fill(d, {{"txtSetupName", "金卡"}, {"txtInitValue", "0"}, {"txtStepValue", "10"}, {"txtDiscount", "1"}});
        };
        for (const char *box : {"txtInitValue", "txtStepValue", "txtDiscount"})
            t.push_back(
                {"frmMemberSetup", box, added<frmMemberSetup>("frmMemberSetup"), level, "cmdOK", {"MemberSetup"}});

        auto reservation = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmEditReservation"), [act](QDialog *d) { act(d); });
            bool isNow = false;
            frmEditReservation::Add(isNow, QString());
        };
        t.push_back({"frmEditReservation",
                     "txtCustomerNum",
                     reservation,
                     [](QWidget *) {},
                     "OKButton",
                     {"Reservation", "The"}});

        // Opening room 101: the guests and the admission.
        auto openRoom = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmOpenHouse"), [act](QDialog *d) { act(d); });
            frmOpenHouse::Add(QStringLiteral("R1"));
        };
        auto openFields = [](QWidget *d) { fill(d, {{"txtNum", "2"}, {"txtStartMoney", "0"}}); };
        for (const char *box : {"txtNum", "txtStartMoney"})
            t.push_back({"frmOpenHouse", box, openRoom, openFields, "OKButton", {"Expense", "The"}});

        auto plan = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmWareLevel"), [act](QDialog *d) { act(d); });
            frmWareLevel().Edit(QStringLiteral("T1"));
        };
        auto planFields = [](QWidget *d) {
            fill(d, {{"txtWareLevelName", "夜场"}});
            child<QComboBox>(d, "cmbEnd1")->setCurrentText(QStringLiteral("24"));
        };
        t.push_back({"frmWareLevel", "txtDiscount1", plan, planFields, "OKButton", {"WareLevel"}});
        // A slot out of use: its factor is stored as the number its text
        // starts with, as before, but never an infinite or huge one.
        t.push_back({"frmWareLevel",
                     "txtDiscount4",
                     plan,
                     planFields,
                     "OKButton",
                     {"WareLevel"},
                     "SELECT Discount4 FROM WareLevel WHERE WareLevelID = 'T1'",
                     "0"});

        // The cost is typed only with stock keeping off, the minimum stock
        // only with it on.
        auto goodsWith = [](bool stock) {
            return [stock](ModalDriver &driver, const Act &act) {
                TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.IsUseWareHouse = stock; });
                driver.on(QStringLiteral("frmWare"), [act](QDialog *d) { act(d); });
                frmWare().Add(QStringLiteral("T1"));
            };
        };
        auto goodsFields = [](QWidget *d) {
            fill(d, {{"txtWareName", "茶"}, {"txtPrice", "5"}, {"txtProcurePrice", "1"}, {"txtTicheng", "0"}});
        };
        for (const char *box : {"txtPrice", "txtProcurePrice", "txtTicheng"})
            t.push_back({"frmWare", box, goodsWith(false), goodsFields, "OKButton", {"Ware"}});
        // The minimum stock is the number its text starts with (none: 0).
        t.push_back({"frmWare",
                     "txtMinNum",
                     goodsWith(true),
                     goodsFields,
                     "OKButton",
                     {"Ware"},
                     "SELECT minnum FROM Ware ORDER BY rowid DESC LIMIT 1",
                     "0"});

        // A stock-in or loss line for the goods found by mnemonic: refused
        // when it is added, before any document is saved.
        auto line = [](const char *num, const char *money) {
            return [num, money](QWidget *d) {
                auto *mnemonic = child<QLineEdit>(d, "txtMnemonics");
                mnemonic->setText(QStringLiteral("qd"));
                QTest::keyClick(mnemonic, Qt::Key_Return);
                fill(d, {{"txtNum", num}});
                if (money) {
                    fill(d, {{"txtTheMoney", money}});
                    child<QComboBox>(d, "imgcmbSupplier")->setCurrentIndex(0);
                }
            };
        };
        auto stockIn = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmWareIn"), [act](QDialog *d) { act(d); });
            frmWareIn().Add();
        };
        for (const char *box : {"txtNum", "txtTheMoney"})
            t.push_back({"frmWareIn", box, stockIn, line("1", "5"), "cmdAdd", {"WareIn", "WareInList", "Ware"}});
        auto loss = [](ModalDriver &, const Act &act) {
            frmWareLoss *w = frmWareLoss::ShowMe();
            act(w);
            w->close();
        };
        t.push_back(
            {"frmWareLoss", "txtNum", loss, line("1", nullptr), "cmdAdd", {"WareLoss", "WareLossList", "Ware"}});

        auto operatorFields = [](QWidget *d) {
            fill(d, {{"txtOperatorName", "收银二"}, {"txtLoginName", "cashier2"}});
        };
        for (const char *box : {"txtDiscount", "txtCloseTimeSet"})
            t.push_back({"frmOperator",
                         box,
                         addedStatic<frmOperator>("frmOperator"),
                         operatorFields,
                         "OKButton",
                         {"Operator", "Puissance"}});

        auto priceFields = [](QWidget *d) {
            fill(d, {{"txtPayLevelName", "标准"}, {"txtMinMoneyA1", "0"}, {"txtMinMoney1", "0"}});
            chooseHour(d, "cmbEnd1", 24);
        };
        // The privilege minutes are typed once their rule is chosen.
        auto privilegeFields = [priceFields](QWidget *d) {
            priceFields(d);
            child<QRadioButton>(d, "optNotOne_1")->click();
        };
        t.push_back({"frmPayLevel",
                     "txtPrivilegeTime",
                     addedStatic<frmPayLevel>("frmPayLevel"),
                     privilegeFields,
                     "OKButton",
                     {"PayLevel"}});
        for (const char *box : {"txtMinMoneyA1", "txtMinMoney1", "txtUnit", "txtAfterTime"})
            t.push_back(
                {"frmPayLevel", box, addedStatic<frmPayLevel>("frmPayLevel"), priceFields, "OKButton", {"PayLevel"}});
        // A rate that does not begin with a number is stored as 0.
        t.push_back({"frmPayLevel",
                     "txtPrice1",
                     addedStatic<frmPayLevel>("frmPayLevel"),
                     priceFields,
                     "OKButton",
                     {"PayLevel"},
                     "SELECT Price1 FROM PayLevel ORDER BY rowid DESC LIMIT 1",
                     "0"});
        t.push_back({"frmPayLevel",
                     "txtPriceA1",
                     addedStatic<frmPayLevel>("frmPayLevel"),
                     priceFields,
                     "OKButton",
                     {"PayLevel"},
                     "SELECT Pricea1 FROM PayLevel ORDER BY rowid DESC LIMIT 1",
                     "0"});

        auto rooms = [](QWidget *d) {
            fill(d, {{"txtHouseCode", "1"}, {"txtEndCode", "3"}, {"txtMarkerText", "B"}});
            child<QComboBox>(d, "imgcmbAssort")->setCurrentIndex(0);
        };
        for (const char *box : {"txtHouseCode", "txtEndCode"})
            t.push_back(
                {"frmHouseAddBat", box, addedStatic<frmHouseAddBat>("frmHouseAddBat"), rooms, "OKButton", {"The"}});

        // The whole-venue discount, switched on, on the options window.
        auto options = [](ModalDriver &, const Act &act) {
            frmOption *w = frmOption::ShowMe(0);
            act(w);
            w->close();
        };
        t.push_back({"frmOption",
                     "txtAllDiscount",
                     options,
                     [](QWidget *w) { child<QCheckBox>(w, "ChkAllDiscount")->setChecked(true); },
                     "cmdAllDiscount",
                     {"pSetup"}});

        // A list column's width in twips: the number its text starts with.
        auto columns = [](ModalDriver &driver, const Act &act) {
            driver.on(QStringLiteral("frmZRDisplayCase"), [act](QDialog *d) { act(d); });
            frmZRDisplayCase::editColumns(QStringLiteral("lvwWalk"));
        };
        t.push_back({"frmZRDisplayCase",
                     "txtWidth",
                     columns,
                     [](QWidget *) {},
                     "OKButton",
                     {"XK_FormControl"},
                     "SELECT ColWidth FROM XK_FormControl WHERE colname = 'a'",
                     "0"});
        return t;
    }();
    return all;
}

// Opens the target's window, types the text into its box with real keys
// and presses its save.
void typeAndSave(const Target &t, const QString &text)
{
    ModalDriver driver;
    QString typed;
    t.open(driver, [&](QWidget *w) {
        t.prepare(w);
        auto *box = child<QLineEdit>(w, t.box);
        QVERIFY(box);
        typeKeys(box, text);
        typed = box->text();
        child<QPushButton>(w, t.save)->click();
    });
    QVERIFY2(driver.unanswered.isEmpty() || driver.unanswered == QStringList{t.window},
             qPrintable(driver.unanswered.join(',')));
    // What the box took (its length limit may cut the 20 digits).
    QVERIFY2(!typed.isEmpty() && text.startsWith(typed), qPrintable(typed));
}

} // namespace

// Every box that takes a number, typed into with the texts that once were
// stored as infinity, as a cut-off number or as 0: each is refused with a
// message and the tables stay as they were, or, where the window's rule
// reads a text without a leading number as 0, that 0 is what is stored.
class TestNumberWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("管理员");
        QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("IsUseWareHouse"), QStringLiteral("1")));
        QVERIFY(SystemInfo::LoadSetupValue());
        ExecuteSQL("INSERT INTO MemberSetup (SetupID, SetupName, discount, InitValue, StepValue) "
                   "VALUES ('L1', '银卡', 0.9, 0, 10)");
        ExecuteSQL("INSERT INTO Member (MemberCode, MemberName, SetupID, State, chongzhi) "
                   "VALUES ('A01', '李四', 'L1', 0, 100)");
        TestSupport::newRoomType("A1").name("大包").make();
        TestSupport::newRoom("R1").code("101").type("A1").make();
        TestSupport::newGoodsType("T1").name("酒水").discounted().make();
        TestSupport::newGoods("W1").code("001").name("青岛啤酒").mnemonic("qd").price(12).type("T1").make();
        ExecuteSQL("INSERT INTO Supplier (SupplierID, SupplierName) VALUES ('S1', '青岛啤酒经销部')");
        ExecuteSQL("INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow) "
                   "VALUES ('lvwWalk', 'a', '名称', 1200, 1, 'Y'), ('lvwWalk', 'b', '金额', 900, 2, 'Y')");
    }
    void cleanupTestCase()
    {
        if (frmOption *o = frmOption::instance())
            delete o;
        if (frmOutSale *s = frmOutSale::instance())
            delete s;
        SystemInfo::setSetupValue({});
        m_dir.reset();
    }

    void hostileNumbersAreRefused_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        // Full-width digits are the number they spell: past the range they
        // are refused as the same ASCII digits are.
        const QStringList numbers{"1e400", "1e15", "99999999999999999999",
                                  QStringLiteral("９９９９９９９９９９９９９９９９９９９９")};
        const QStringList words{"inf", "nan"};
        for (int i = 0; i < int(targets().size()); ++i) {
            const Target &t = targets()[size_t(i)];
            for (const QString &text : numbers + words)
                QTest::addRow("%s %s %s", t.window, t.box, qPrintable(text)) << i << text;
        }
    }
    void hostileNumbersAreRefused()
    {
        QFETCH(int, target);
        QFETCH(QString, text);
        const Target &t = targets()[size_t(target)];
        const bool word = !text.at(0).isDigit();
        const bool stored = word && t.wordsStored;
        MessageRecorder boxes;
        const TableSnapshot before(t.tables);
        typeAndSave(t, text);
        if (QTest::currentTestFailed())
            return;
        if (stored) {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
            QCOMPARE(queryValue(QString::fromLatin1(t.storedSql)), QString::fromLatin1(t.wordsStored));
            return;
        }
        const QPair<QString, QString> expected = expectedMessages().value(QStringLiteral("%1 %2").arg(t.window, t.box));
        QCOMPARE(boxes.texts(), QStringList{word ? expected.second : expected.first});
        QVERIFY2(boxes.shown.first().icon != QMessageBox::Critical, qPrintable(boxes.texts().join('|')));
        const TableSnapshot after(t.tables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // "1,5", "1,,100" and "1，10" once read as 1 in some boxes, as 0 in
    // others, and were refused in the rest: each box now refuses them with
    // its message for a text it cannot take, and the tables stay as they were.
    void misgroupedFiguresAreRefused_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        for (int i = 0; i < int(targets().size()); ++i) {
            const Target &t = targets()[size_t(i)];
            for (const QString &text : {QStringLiteral("1,5"), QStringLiteral("1,,100"), QStringLiteral("1，10")})
                QTest::addRow("%s %s %s", t.window, t.box, qPrintable(text)) << i << text;
        }
    }
    void misgroupedFiguresAreRefused()
    {
        QFETCH(int, target);
        QFETCH(QString, text);
        const Target &t = targets()[size_t(target)];
        const QString name = QStringLiteral("%1 %2").arg(t.window, t.box);
        const QString expected = misgroupedMessages().value(name, expectedMessages().value(name).second);
        QVERIFY2(!expected.isEmpty(), qPrintable(name));
        MessageRecorder boxes;
        const TableSnapshot before(t.tables);
        typeAndSave(t, text);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxes.texts(), QStringList{expected});
        const TableSnapshot after(t.tables);
        QVERIFY2(after == before, qPrintable(before.differences(after)));
    }

    // A factor stored before the plan window refused it (infinity): the
    // counter sale still opens with its goods, warning about the type's plan
    // instead of failing on an overflow with an empty list.
    void counterSaleOpensWithAnInfiniteStoredFactor()
    {
        ExecuteSQL("INSERT OR REPLACE INTO WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1) "
                   "VALUES ('T1', '坏', 0, 24, 1e999)");
        TestSupport::newGoods("WX").code("900").name("啤酒").mnemonic("pj").price(10).type("T1").make();
        QCOMPARE(queryValue("SELECT Discount1 > 1e308 FROM WareLevel WHERE WareLevelID = 'T1'"), QStringLiteral("1"));
        MessageRecorder boxes;
        frmOutSale *w = frmOutSale::ShowMe();
        QVERIFY(w);
        ListView *goods = w->findChild<ListView *>(QStringLiteral("lvwWare"));
        QVERIFY(goods);
        int row = -1;
        for (int r = 0; r < goods->itemCount(); ++r)
            if (goods->texts(r).contains(QStringLiteral("啤酒")))
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(goods->texts(row).contains(QStringLiteral("10.00")));
        QVERIFY2(boxes.texts().size() == 1 && boxes.texts().first().contains(QStringLiteral("酒水")),
                 qPrintable(boxes.texts().join('|')));
        w->close();
    }
};

QEL_TEST_MAIN(TestNumberWalk)
#include "tst_numberwalk.moc"
