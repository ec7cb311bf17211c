// The operator editor and the password window driven through their windows.
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "MemberCards.h"
#include "OperationLog.h"
#include "Password.h"
#include "Puissance.h"
#include "RealBoxes.h"
#include "Rights.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmChangePw.h"
#include "frmLog.h"
#include "frmOperator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <memory>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;
using TestSupport::setText;
using TestSupport::typeInto;

namespace {

// The refusal texts that several tests expect, kept once so that data rows and checks match them
// exactly.
const QString Mismatch = QStringLiteral("您输入的登录密码和重复输入的密码不一样，请重新输入！");
const QString DaysRange = QStringLiteral("日志的保留天数应在1到36500天之间！");
const QString RowsRange = QStringLiteral("日志的保留条数应在1到999999999条之间！");

void ok(QWidget *w)
{
    child<QPushButton>(w, "OKButton")->click();
}

QString value(const QString &sql, const DbAccess::Params &p = {})
{
    return queryValue(sql, p);
}

ListView *rights(QWidget *w)
{
    return child<ListView>(w, "lvwSysPuissance");
}

// Rights rows are keyed "K" plus the right's code. A code that is not listed fails the test here,
// and the tick is skipped.
void tick(QWidget *w, const QString &code, bool on)
{
    ListView *l = rights(w);
    const int row = l->findKey("K" + code);
    QVERIFY2(row >= 0, qPrintable(code));
    l->setChecked(row, on);
}

void addOperator(const QString &id, const QString &login, const QString &pw, double discount = 50)
{
    // Each operator added here has close time 5, state 0 and a display name of its login followed
    // by 名. The password is stored exactly as passed, hashed or not.
    ExecuteSQL("insert into Operator (OperatorID, operatorname, LoginName, pw, discount, Closetimeset, State) "
               "values (?, ?, ?, ?, ?, 5, 0)",
               {id, login + "名", login, pw, discount});
}

void grant(const QString &id, const QString &code, int isHave)
{
    // isHave 1 grants the right; 0 lists it without granting it.
    ExecuteSQL("insert into Puissance (OperatorID, SysPuissanceID, isHave) values (?, ?, ?)", {id, code, isHave});
}

// Signs the operator in as the login does, without the window.
bool signIn(const QString &login, const QString &password)
{
    Puissance::OperatorRecord op;
    // The operator is found by login without the window. A disabled operator or a wrong password
    // fails before any state is set.
    if (!Puissance::findOperator(login, &op) || op.disabled || !Puissance::passwordMatches(op, password))
        return false;
    // Makes this operator the current one, so later right checks and AppState refer to it.
    Puissance::setOperatorState(op);
    return true;
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        // Each test starts with the administrator, key ph158, as the current operator.
        AppState::ThisOperatorName = QStringLiteral("admin");
        AppState::ThisOperatorID = QStringLiteral("ph158");
    }
    void cleanup() { m_dir.reset(); }

    void addWithDefaults()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [](QDialog *d) {
            // A new operator opens with an allowance of 10, a close time of 0 and the state 可用,
            // and lists every right in SysPuissance.
            QCOMPARE(child<QLineEdit>(d, "txtDiscount")->text(), QStringLiteral("10"));
            QCOMPARE(child<QLineEdit>(d, "txtCloseTimeSet")->text(), QStringLiteral("0"));
            QCOMPARE(child<QComboBox>(d, "cmbState")->currentText(), QStringLiteral("可用"));
            QCOMPARE(rights(d)->itemCount(), value("select count(*) from SysPuissance").toInt());
            // The leading space is kept in the stored name; only the checks trim.
            setText(d, "txtOperatorName", " 小王");
            setText(d, "txtLoginName", "wang");
            ok(d);
        });
        QVERIFY(frmOperator::Add(nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString id = value("select OperatorID from Operator where LoginName='wang'");
        QVERIFY(!id.isEmpty() && id != "ph158");
        // An untouched password stores an empty text, not NULL, and the state shown as 可用 is
        // stored as 0.
        QCOMPARE(value("select operatorname||'|'||discount||'|'||Closetimeset||'|'||State||'|'||typeof(pw)||'|'||pw "
                       "from Operator where OperatorID=?",
                       {id}),
                 QStringLiteral(" 小王|10|0|0|text|"));
        // Every listed right is stored for the new operator, none of them granted.
        QCOMPARE(value("select count(*) from Puissance where OperatorID=? and isHave=0", {id}),
                 value("select count(*) from SysPuissance"));
    }

    // The codes the program checks are the codes the operator page grants:
    // a constant whose code is not in the list (or differs in case: the
    // column ignores it, the check does not) guards something no operator
    // can be given; two constants with one code make two rights one; a
    // listed right with no constant guards nothing.
    void rightConstantsAreTheGrantableRights()
    {
        QStringList listed;
        ModalDriver driver;
        driver.on("frmOperator", [&](QDialog *d) {
            // The row keys drop their K prefix to give the codes.
            for (int row = 0; row < rights(d)->itemCount(); ++row)
                listed << rights(d)->itemKey(row).mid(1);
            child<QPushButton>(d, "CancelButton")->click();
        });
        frmOperator::Add(nullptr);
        // The window lists as many rights as SysPuissance holds.
        QCOMPARE(listed.size(), value("select count(*) from SysPuissance").toInt());

        QStringList named;
        for (const Rights::Named &r : Rights::All) {
            const QString code(r.code);
            QVERIFY2(listed.contains(code, Qt::CaseSensitive), r.name);
            QVERIFY2(!named.contains(code), r.name);
            named << code;
        }
        for (const QString &code : std::as_const(listed))
            QVERIFY2(named.contains(code, Qt::CaseSensitive), qPrintable(code));
    }

    // Ticked rights are granted: the new operator signs in and is refused the others.
    void addedOperatorSignsInWithItsRights()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [](QDialog *d) {
            setText(d, "txtOperatorName", "收银员");
            setText(d, "txtLoginName", "cash");
            typeInto(d, "txtPW", "Pa55");
            typeInto(d, "txtPw1", "Pa55");
            setText(d, "txtDiscount", "-5");
            // 全选 ticks every right; S01 and C030 are then unticked by hand.
            child<QCheckBox>(d, "chkAll")->click();
            tick(d, "S01", false);
            tick(d, "C030", false);
            ok(d);
        });
        QVERIFY(frmOperator::Add(nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString pw = value("select pw from Operator where LoginName='cash'");
        // The stored form names the scheme and the default iteration count, and never holds the
        // typed text.
        QVERIFY(pw.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(Password::defaultIterations())));
        QVERIFY(!pw.contains("Pa55"));
        // A negative allowance is accepted and stored as typed.
        QCOMPARE(value("select discount from Operator where LoginName='cash'"), QStringLiteral("-5"));

        // The login ignores case, but the password does not.
        QVERIFY(!signIn("cash", "pa55"));
        QVERIFY(signIn("CASH", "Pa55"));
        QCOMPARE(AppState::ThisOperatorName, QStringLiteral("收银员"));
        // C30 and C030 are different codes: one is granted, the other is not. NONE is no right at
        // all.
        for (const char *code : {"D001", "C30", "F010", "S050"})
            QVERIFY2(Puissance::hasPuissance(code), code);
        for (const char *code : {"S01", "C030", "NONE"})
            QVERIFY2(!Puissance::hasPuissance(code), code);
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QStringList>("fields"); // name, login, pw, pw1, discount, closeTime
        QTest::addColumn<bool>("s01");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString m1 = "请输入用户名称！", m2 = "请输入操作员的登录姓名！", m4 = "请输入允许优惠的总金额（元）！",
                      m5 = "请输入允许优惠的时间（分钟）！", m6 = "您必须为“admin即“系统管理员”设置管理操作员的权限！",
                      m7 = "登录名已被其他操作员使用，请重新输入！";
        // Each row has one or more fields wrong. The message and the focus must be those of the
        // first check that fails, in this order: name, login, password repeat, allowance, close
        // time, the administrator's S01, and login taken.
        QTest::newRow("no name") << QStringList{"", "x", "", "", "10", "0"} << false << m1 << "txtOperatorName";
        QTest::newRow("blank name, all else wrong")
            << QStringList{"   ", " ", "a", "b", "x", "y"} << false << m1 << "txtOperatorName";
        QTest::newRow("blank login") << QStringList{"n", "  ", "a", "b", "x", "y"} << false << m2 << "txtLoginName";
        // Passwords are compared with case, so abc and ABC differ.
        QTest::newRow("case differs") << QStringList{"n", "l", "abc", "ABC", "x", "y"} << false << Mismatch << "txtPW";
        QTest::newRow("discount abc") << QStringList{"n", "l", "", "", "abc", "y"} << false << m4 << "txtDiscount";
        // A unit typed after the minutes makes the close time unreadable.
        QTest::newRow("close time") << QStringList{"n", "l", "", "", "3", "1分"} << false << m5 << "txtCloseTimeSet";
        // Past what the boxes take: once stored as "inf" and 1e20.
        QTest::newRow("discount 1e400") << QStringList{"n", "l", "", "", "1e400", "0"} << false
                                        << "金额超出范围，最大为99999999.99！"
                                        << "txtDiscount";
        QTest::newRow("discount 20 digits") << QStringList{"n", "l", "", "", "99999999999999999999", "0"} << false
                                            << "金额超出范围，最大为99999999.99！"
                                            << "txtDiscount";
        QTest::newRow("close time 1e14") << QStringList{"n", "l", "", "", "3", "1e14"} << false
                                         << "允许优惠的时间超出范围，最多525600分钟！"
                                         << "txtCloseTimeSet";
        // inf is not a number the close-time box reads, so it gets the empty-box message rather
        // than the range message.
        QTest::newRow("close time inf") << QStringList{"n", "l", "", "", "3", "inf"} << false << m5
                                        << "txtCloseTimeSet";
        // The administrator check matches the login without case, so Admin needs S01 as well.
        QTest::newRow("Admin without S01")
            << QStringList{"n", "Admin", "", "", "3", "0"} << false << m6 << "lvwSysPuissance";
        // With S01 ticked, ADMIN passes the rights check and then clashes with the existing admin
        // login.
        QTest::newRow("admin's name taken")
            << QStringList{"n", "ADMIN", "", "", "3", "0"} << true << m7 << "txtLoginName";
        // Cashier clashes without case with the cashier login that the test adds below.
        QTest::newRow("name taken without case")
            << QStringList{"n", "Cashier", "", "", "3", "0"} << false << m7 << "txtLoginName";
    }
    void checksInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, s01);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The operator whose login the last data row clashes with.
        addOperator("op-c", "cashier", "");
        ModalDriver driver;
        MessageRecorder rec;
        QString focused;
        driver.on("frmOperator", [&](QDialog *d) {
            // Activated so that focusWidget reports the box the refusal moved the focus to.
            d->activateWindow();
            const char *names[] = {"txtOperatorName", "txtLoginName", "txtPW",
                                   "txtPw1",          "txtDiscount",  "txtCloseTimeSet"};
            for (int i = 0; i < 6; ++i)
                setText(d, names[i], fields[i]);
            tick(d, "S01", s01);
            ok(d);
            // A refusal leaves the editor open.
            QVERIFY(d->isVisible());
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            if (focus == "lvwSysPuissance") {
                ListView *l = rights(d);
                // A refusal about S01 also selects that right's row.
                QCOMPARE(l->selectedRow(), l->findKey("KS01"));
            }
        });
        // Snapshots of both tables show that a refused save writes nothing.
        const TestSupport::TableSnapshot before({"Operator", "Puissance"});
        QVERIFY(!frmOperator::Add(nullptr));
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(focused, focus);
        QVERIFY(before == TestSupport::TableSnapshot({"Operator", "Puissance"}));
    }

    void adminLoginGetsFixedKey()
    {
        // With no operators at all, the key given depends only on the login typed.
        ExecuteSQL("delete from Operator");
        ExecuteSQL("delete from Puissance");
        ModalDriver driver;
        MessageRecorder rec;
        // Two handlers, one for each of the Add calls below, in the order registered.
        for (const char *login : {"Admin", "admin"})
            driver.on("frmOperator", [login](QDialog *d) {
                setText(d, "txtOperatorName", "管理员");
                setText(d, "txtLoginName", login);
                tick(d, "S01", true);
                ok(d);
            });
        QVERIFY(frmOperator::Add(nullptr)); // "Admin": a new key
        QVERIFY(value("select OperatorID from Operator where LoginName='Admin'") != "ph158");
        // The Admin row is deleted so that the second Add, with admin, is not refused as a taken
        // login.
        ExecuteSQL("delete from Operator");
        QVERIFY(frmOperator::Add(nullptr));
        // Only the exact lowercase admin gets the fixed key ph158.
        QCOMPARE(value("select OperatorID from Operator"), QStringLiteral("ph158"));
        QCOMPARE(value("select isHave from Puissance where OperatorID='ph158' and SysPuissanceID='S01'"),
                 QStringLiteral("1"));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }

    void editAdministrator()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [](QDialog *d) {
            // The administrator's login and state cannot be changed in the editor.
            QVERIFY(!child<QLineEdit>(d, "txtLoginName")->isEnabled());
            QVERIFY(!child<QComboBox>(d, "cmbState")->isEnabled());
            // Removing S01 from the administrator is refused, and the editor stays open for the
            // second try.
            tick(d, "S01", false);
            ok(d);
            QVERIFY(d->isVisible());
            tick(d, "S01", true);
            tick(d, "D001", false);
            ok(d);
        });
        QVERIFY(frmOperator::Edit("ph158", nullptr));
        QCOMPARE(rec.texts(), QStringList{"您必须为“admin即“系统管理员”设置管理操作员的权限！"});
        // The second save went through: D001 was revoked, while the login and state stayed admin
        // and 0.
        QCOMPARE(value("select isHave from Puissance where OperatorID='ph158' and SysPuissanceID='D001'"),
                 QStringLiteral("0"));
        QCOMPARE(value("select LoginName||State from Operator where OperatorID='ph158'"), QStringLiteral("admin0"));
    }

    // The stored password never reaches a box; untouched boxes keep it.
    void editPassword_data()
    {
        QTest::addColumn<QString>("typed"); // "-" leaves the boxes untouched
        QTest::addColumn<QString>("signsInWith");
        QTest::newRow("untouched") << "-"
                                   << "old";
        QTest::newRow("typed") << "新pw"
                               << "新pw";
        QTest::newRow("cleared") << ""
                                 << "";
    }
    void editPassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, signsInWith);
        // The operator is added with a stored hash of old and an allowance of 12.5.
        const QString oldHash = Password::makeHash("old");
        addOperator("op-e", "editme", oldHash, 12.5);
        grant("op-e", "D001", 1);
        grant("op-e", "F010", 0);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [&](QDialog *d) {
            for (const char *box : {"txtPW", "txtPw1"}) {
                const QString shown = child<QLineEdit>(d, box)->text();
                // The boxes are not empty, yet they hold neither the stored hash nor the old
                // password.
                QVERIFY(!shown.isEmpty() && shown != oldHash && shown != "old");
            }
            // 12.5 shows rounded to 13, and saving writes that 13 back, as checked below.
            QCOMPARE(child<QLineEdit>(d, "txtDiscount")->text(), QStringLiteral("13"));
            QCOMPARE(child<QLineEdit>(d, "txtCloseTimeSet")->text(), QStringLiteral("5"));
            // Only the rights the operator has rows for.
            QCOMPARE(rights(d)->itemCount(), 2);
            QVERIFY(rights(d)->isChecked(rights(d)->findKey("KD001")));
            QVERIFY(!rights(d)->isChecked(rights(d)->findKey("KF010")));
            if (typed != "-") {
                typeInto(d, "txtPW", typed);
                typeInto(d, "txtPw1", typed);
            }
            ok(d);
        });
        QVERIFY(frmOperator::Edit("op-e", nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString pw = value("select pw from Operator where OperatorID='op-e'");
        // Untouched boxes keep the hash, cleared boxes store an empty text, and a typed password
        // is stored hashed.
        if (typed == "-")
            QCOMPARE(pw, oldHash);
        else if (typed.isEmpty())
            QCOMPARE(pw, QString(""));
        else
            QVERIFY(Password::isHashed(pw) && !pw.contains(typed));
        // Signing in with the expected password works, and with one letter more it fails, for
        // every row.
        QVERIFY(signIn("editme", signsInWith));
        QVERIFY(!signIn("editme", signsInWith + "x"));
        QCOMPARE(value("select discount from Operator where OperatorID='op-e'"), QStringLiteral("13"));
        // Only the two rows the operator had are stored; none are added by the save.
        QCOMPARE(value("select count(*) from Puissance where OperatorID='op-e'"), QStringLiteral("2"));
    }

    // Another station changes operator op-e while its editor is open (its
    // password set in the password window, the operator stopped, its
    // allowance changed). What the editor left as shown keeps the other
    // station's value; what it changed too is not written over: nothing
    // saved, the box names the operator, the field and what it holds now
    // (never a password's stored form), the field shows it, and a second
    // 确定 saves what is typed then.
    void changedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // a condition on op-e after the second 确定
        QTest::addColumn<QString>("signsInWith");
        // Sets op-e's password to a hash of other, as the password window at another station
        // would.
        const QString otherPw = "update Operator set pw='" + Password::makeHash("other") + "' where OperatorID='op-e'";
        // A different field is typed here: saved at once, with the typed name and the other
        // station's password both kept.
        QTest::newRow("password set, name typed") << otherPw << "txtOperatorName"
                                                  << "Zhang"
                                                  << ""
                                                  << ""
                                                  << "operatorname='Zhang' AND discount=50"
                                                  << "other";
        // The other station stopped the operator. The allowance typed here is saved, and the stop
        // stays.
        QTest::newRow("stopped, allowance typed") << "update Operator set State=1 where OperatorID='op-e'"
                                                  << "txtDiscount"
                                                  << "30"
                                                  << ""
                                                  << ""
                                                  << "State=1 AND discount=30"
                                                  << "";
        // Both stations changed the password. The refusal never shows the stored hash, the box
        // keeps mine, and the second 确定 saves it.
        QTest::newRow("password set, password typed")
            << otherPw << "txtPW"
            << "mine"
            << "操作员 editme名的“登录密码”在本窗口打开后已被其他站点改为“另一个密码”，本次没有保存！请核对后再保存。"
            << "mine"
            << "discount=50"
            << "mine";
        // Both stations changed the allowance. The box then shows 80 and the second 确定 saves that,
        // so 30 is never written.
        QTest::newRow("allowance changed, allowance typed")
            << "update Operator set discount=80 where OperatorID='op-e'"
            << "txtDiscount"
            << "30"
            << "操作员 editme名的“允许优惠总金额（元）”在本窗口打开后已被其他站点改为“80”，本次没有保存！"
               "请核对后再保存。"
            << "80"
            << "discount=80"
            << "old";
    }
    void changedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        QFETCH(QString, signsInWith);
        addOperator("op-e", "editme", Password::makeHash("old"));
        grant("op-e", "D001", 1);
        // quote() shows NULLs and value types, so an unchanged row compares equal as text.
        const QString row = "select quote(operatorname)||quote(discount)||quote(State)||quote(pw) from Operator "
                            "where OperatorID='op-e'";
        ModalDriver driver;
        MessageRecorder rec;
        QString storedBefore, storedAfterRefusal, focused, shownAfter;
        QStringList refusals;
        driver.on("frmOperator", [&](QDialog *d) {
            // Runs the change as another station after the editor has loaded the row.
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            storedBefore = value(row);
            TestSupport::clickAndType(child<QLineEdit>(d, box), typed);
            // A new password must be typed in both boxes, or the repeat check refuses first.
            if (box == "txtPW")
                TestSupport::clickAndType(child<QLineEdit>(d, "txtPw1"), typed);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            // Without a refusal, the first click closes the editor.
            if (refusal.isEmpty())
                return;
            refusals = rec.texts();
            storedAfterRefusal = value(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownAfter = child<QLineEdit>(d, box)->text();
            // The second 确定 saves what the editor shows after the refusal.
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmOperator::Edit("op-e", nullptr));
        if (!refusal.isEmpty()) {
            QCOMPARE(refusals, QStringList{refusal});
            // The refused click wrote nothing to the row.
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, box);
            QCOMPARE(shownAfter, shown);
        } else {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        }
        // The data row's condition must hold for op-e; on failure the whole stored row is printed.
        QVERIFY2(value("select count(*) from Operator where OperatorID='op-e' AND " + saved) == "1",
                 qPrintable(value(row)));
        if (!signsInWith.isEmpty())
            QVERIFY(signIn("editme", signsInWith));
        // Only D001 is granted before and after; no row touches the rights.
        QCOMPARE(value("select count(*) from Puissance where OperatorID='op-e' and isHave=1"), QStringLiteral("1"));
    }

    // The rights are saved as the changes made in the editor: a right another
    // station granted or revoked while it was open stays so when something
    // else is saved here, one it did not list (no row at the load) too, and
    // a right changed at both stations refuses the save naming it, nothing
    // written, its tick then showing what is stored; a second 确定 saves the
    // rest.
    void rightsChangedAtAnotherStation_data()
    {
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("box"); // typed into, or "K<code>" to flip that right
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("granted"); // the rights granted after the save(s)
        QTest::addColumn<QString>("name");
        // Changes one right of op-r as the other station does: %1 is isHave and %2 the code.
        const QString r = "update Puissance set isHave=%1 where OperatorID='op-r' and SysPuissanceID='%2'";
        QTest::newRow("revoked elsewhere, renamed here") << QStringList{r.arg(0).arg("C010")} << "txtOperatorName"
                                                         << ""
                                                         << "D001"
                                                         << "Zhang";
        // C003 had no row when the editor loaded, so the editor does not list it, and it stays
        // granted.
        QTest::newRow("granted elsewhere, remark here")
            << QStringList{r.arg(1).arg("C001"), r.arg(1).arg("C002"),
                           "insert into Puissance values ('op-r', 'C003', 1)"}
            << "txtDesc"
            << ""
            << "C001,C002,C003,C010,D001"
            << "rights名";
        // The tick of C001 here and the revoke of C010 elsewhere are both kept.
        QTest::newRow("revoked elsewhere, another granted here") << QStringList{r.arg(0).arg("C010")} << "KC001"
                                                                 << ""
                                                                 << "C001,D001"
                                                                 << "rights名";
        QTest::newRow("revoked at both")
            << QStringList{r.arg(0).arg("C010")} << "KC010"
            << "操作员 rights名的“顾客预订管理”在本窗口打开后已被其他站点改为“无此权限”，本次没有保存！"
               "请核对后再保存。"
            << "D001"
            << "rights名";
        // The rename is refused together with the right, then saved by the second 确定 along with
        // the stored C001 grant.
        QTest::newRow("granted at both, renamed here too")
            << QStringList{r.arg(1).arg("C001")} << "KC001"
            << "操作员 rights名的“计费标准设置”在本窗口打开后已被其他站点改为“有此权限”，本次没有保存！"
               "请核对后再保存。"
            << "C001,C010,D001"
            << "Zhang";
    }
    void rightsChangedAtAnotherStation()
    {
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, refusal);
        QFETCH(QString, granted);
        QFETCH(QString, name);
        // op-r starts with C010 and D001 granted, and C001 and C002 listed but not granted.
        addOperator("op-r", "rights", Password::makeHash("old"));
        grant("op-r", "C001", 0);
        grant("op-r", "C002", 0);
        grant("op-r", "C010", 1);
        grant("op-r", "D001", 1);
        const QString grants = "select group_concat(SysPuissanceID) from (select SysPuissanceID from Puissance "
                               "where OperatorID='op-r' and isHave=1 order by SysPuissanceID)";
        ModalDriver driver;
        MessageRecorder rec;
        QString grantsBefore, grantsAfterRefusal;
        bool tickAfterRefusal = false;
        driver.on("frmOperator", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation(elsewhere));
            grantsBefore = value(grants);
            ListView *l = rights(d);
            int row = -1;
            if (box.startsWith('K')) {
                row = l->findKey(box);
                QVERIFY(row >= 0);
                // The click lands on the check box the style draws for that row, as a user's click
                // would, rather than going through setChecked.
                QStyleOptionViewItem opt;
                opt.initFrom(l);
                opt.rect = l->visualRect(l->model()->index(row, 0));
                opt.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QRect tickBox = l->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, l);
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, tickBox.center());
                // The name is typed only in rows that give a new one.
                if (name != "rights名")
                    TestSupport::clickAndType(child<QLineEdit>(d, "txtOperatorName"), name);
            } else if (box == "txtDesc") {
                auto *remark = child<QPlainTextEdit>(d, box);
                QTest::mouseClick(remark->viewport(), Qt::LeftButton);
                QTest::keyClicks(remark, "note");
            } else {
                TestSupport::clickAndType(child<QLineEdit>(d, box), name);
            }
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            grantsAfterRefusal = value(grants);
            // After a refusal, the tick must show the stored grant.
            tickAfterRefusal = l->isChecked(row);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmOperator::Edit("op-r", nullptr));
        if (!refusal.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList{refusal});
            QCOMPARE(grantsAfterRefusal, grantsBefore);
            // box.mid(1) drops the K to give the code looked for among the expected grants.
            QCOMPARE(tickAfterRefusal, granted.contains(box.mid(1)));
        } else {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        }
        QCOMPARE(value(grants), granted);
        // The name is checked in every row; rows that renamed nothing expect rights名, the name
        // addOperator gave.
        QCOMPARE(value("select operatorname from Operator where OperatorID='op-r'"), name);
    }

    // The user reaches each password box by a mouse click or by Tab and types
    // real keys: what was typed is what the operator signs in with.
    void passwordTypedAfterClickOrTab_data()
    {
        QTest::addColumn<QString>("reach"); // "click" or "tab"
        QTest::addColumn<QList<QStringList>>("keys"); // per box: text, or "<bs>" for Backspace
        QTest::addColumn<QString>("signsInWith");
        QTest::newRow("clicked, typed") << "click" << QList<QStringList>{{"new1"}, {"new1"}} << "new1";
        QTest::newRow("tabbed, typed") << "tab" << QList<QStringList>{{"new1"}, {"new1"}} << "new1";
        QTest::newRow("ten characters") << "click" << QList<QStringList>{{"abcdefghij"}, {"abcdefghij"}}
                                        << "abcdefghij";
        // A single Backspace in each box leaves the operator with an empty password.
        QTest::newRow("clicked, cleared") << "click" << QList<QStringList>{{"<bs>"}, {"<bs>"}} << "";
        // Clicking into the boxes without typing keeps the stored password.
        QTest::newRow("clicked, nothing typed") << "click" << QList<QStringList>{{}, {}} << "old";
    }
    void passwordTypedAfterClickOrTab()
    {
        QFETCH(QString, reach);
        QFETCH(QList<QStringList>, keys);
        QFETCH(QString, signsInWith);
        addOperator("op-k", "keys", Password::makeHash("old"));
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [&](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *login = child<QLineEdit>(d, "txtLoginName");
            // From the login box, one Tab reaches txtPW and a second reaches txtPw1.
            login->setFocus();
            const char *names[] = {"txtPW", "txtPw1"};
            for (int i = 0; i < 2; ++i) {
                auto *box = child<QLineEdit>(d, names[i]);
                if (reach == "click")
                    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Either way, the focus must be in the box before any key is sent.
                QCOMPARE(QApplication::focusWidget(), box);
                for (const QString &k : keys[i]) {
                    if (k == "<bs>")
                        QTest::keyClick(box, Qt::Key_Backspace);
                    else
                        QTest::keyClicks(box, k);
                }
            }
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmOperator::Edit("op-k", nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString pw = value("select pw from Operator where OperatorID='op-k'");
        QVERIFY2(Password::verify(signsInWith, pw), qPrintable(pw));
        // The other candidate password must not match, so a stale hash cannot pass.
        QVERIFY(!Password::verify(signsInWith == "old" ? "new1" : "old", pw));
        QVERIFY(signIn("keys", signsInWith));
    }

    // A password typed into one box only cannot pass: the other box must repeat it.
    void onePasswordBoxEdited()
    {
        addOperator("op-e", "editme", Password::makeHash("old"));
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmOperator", [](QDialog *d) {
            // Only txtPW is typed; txtPw1 keeps what it showed on opening.
            typeInto(d, "txtPW", "new");
            ok(d);
        });
        QVERIFY(!frmOperator::Edit("op-e", nullptr));
        QCOMPARE(rec.texts(), QStringList{Mismatch});
        // The old password still works, so nothing was saved.
        QVERIFY(signIn("editme", "old"));
    }

    void saveFailingAtEachWrite_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("edit") << false;
        QTest::newRow("add") << true;
    }
    void saveFailingAtEachWrite()
    {
        QFETCH(bool, adding);
        addOperator("op-f", "faulty", Password::makeHash("old"));
        grant("op-f", "D001", 1);
        grant("op-f", "D002", 0);
        grant("op-f", "F010", 0); // 全选 then changes two rights
        ModalDriver driver;
        MessageRecorder rec;
        int saves = 0;
        // sweepWriteFaults runs the body again for each write to these tables made to fail, and
        // its problems list must stay empty.
        const auto sweep = TestSupport::sweepWriteFaults({"Operator", "Puissance"}, [&] {
            driver.on("frmOperator", [](QDialog *d) {
                setText(d, "txtOperatorName", "改名");
                // When adding, the login box is empty and needs a login; an edit keeps faulty.
                if (d->findChild<QLineEdit *>("txtLoginName")->text().isEmpty())
                    setText(d, "txtLoginName", "newone");
                typeInto(d, "txtPW", "x1");
                typeInto(d, "txtPw1", "x1");
                child<QCheckBox>(d, "chkAll")->click();
                ok(d);
            });
            if (adding ? frmOperator::Add(nullptr) : frmOperator::Edit("op-f", nullptr))
                ++saves;
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        // An edit makes at least three such writes, and an add at least two.
        QVERIFY(sweep.faults >= (adding ? 2 : 3));
        // Only the run with no failing write saves.
        QCOMPARE(saves, 1);
        // Every failure message names SaveData and the frmOperator window.
        for (const QString &t : rec.texts())
            if (!t.isEmpty())
                QVERIFY2(t.contains("SaveData") && t.contains("frmOperator"), qPrintable(t));
    }

    // Every password box shows what is typed as "*".
    void passwordBoxesShowStars()
    {
        ModalDriver driver;
        QStringList shown;
        auto look = [&shown](QDialog *d, const QStringList &boxes) {
            for (const QString &name : boxes) {
                auto *box = child<QLineEdit>(d, name);
                // Set by code, not typed, yet still shown as three stars.
                box->setText("ab1");
                shown << name + "=" + box->displayText();
            }
        };
        driver.on("frmOperator", [&](QDialog *d) { look(d, {"txtPW", "txtPw1"}); });
        driver.on("frmChangePw", [&](QDialog *d) { look(d, {"txtNowPw", "txtpw", "txtpw1"}); });
        frmOperator::Add(nullptr);
        // The password window is opened as kind 1 for the current operator.
        frmChangePw::ShowMe(1, AppState::ThisOperatorID);
        QCOMPARE(shown, (QStringList{"txtPW=***", "txtPw1=***", "txtNowPw=***", "txtpw=***", "txtpw1=***"}));
    }

    // ---- Password window ------------------------------------------------

    void changeOperatorPassword()
    {
        // A key holding a quote must still find and update its row.
        addOperator("op'q", "quote", Password::makeHash("old"));
        ModalDriver driver;
        MessageRecorder rec;
        QPointer<QDialog> window;
        bool visibleAtMessage = true;
        // The handler notes whether the window was still visible when the message came.
        Dialogs::setMessageHandler([&](const Dialogs::Shown &shown) {
            rec.shown << shown;
            visibleAtMessage = window && window->isVisible();
            return QMessageBox::Ok;
        });
        driver.on("frmChangePw", [&](QDialog *d) {
            window = d;
            setText(d, "txtNowPw", "old");
            setText(d, "txtpw", "Neu");
            setText(d, "txtpw1", "Neu");
            ok(d);
        });
        frmChangePw::ShowMe(1, "op'q");
        QCOMPARE(rec.texts(), QStringList{"密码修改成功！"});
        // The window has closed before the success message shows.
        QVERIFY(!visibleAtMessage);
        QVERIFY(Password::isHashed(value("select pw from Operator where OperatorID=?", {"op'q"})));
        QVERIFY(signIn("quote", "Neu"));
        QVERIFY(!signIn("quote", "old"));
    }

    void passwordChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored"); // "null" for an absent value
        QTest::addColumn<QStringList>("typed"); // current, new, repeated
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString m1 = "您输入的新密码和重复密码不一样，请重新输入！", m2 = "您输入的当前密码不正确，请重新输入！";
        // The repeat is checked before the current password, and with case.
        QTest::newRow("repeat differs in case, current wrong too")
            << 1 << "old" << QStringList{"bad", "abc", "ABC"} << m1 << "txtpw";
        QTest::newRow("current wrong") << 1 << "old" << QStringList{"OLD", "a", "a"} << m2 << "txtNowPw";
        // A current password of one space does not match a NULL stored password.
        QTest::newRow("blank against absent") << 1 << "null" << QStringList{" ", "a", "a"} << m2 << "txtNowPw";
        // Kind 0 checks against the Operator row, as kind 1 does.
        QTest::newRow("kind 0 is an operator") << 0 << "old" << QStringList{"x", "a", "a"} << m2 << "txtNowPw";
        QTest::newRow("card: current wrong") << 2 << "1234" << QStringList{"123", "a", "a"} << m2 << "txtNowPw";
        QTest::newRow("card: repeat differs") << 2 << "1234" << QStringList{"1234", "a", "b"} << m1 << "txtpw";
    }
    void passwordChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // "null" inserts NULL; any other value is stored hashed in both tables.
        const QVariant pw = stored == "null" ? QVariant() : QVariant(Password::makeHash(stored));
        ExecuteSQL("insert into Operator (OperatorID, LoginName, pw) values ('k1', 'k1', ?)", {pw});
        ExecuteSQL("insert into Member (MemberCode, MemberName, pw) values ('k1', 'm', ?)", {pw});
        // Both tables are snapshotted to show that a refused change writes nothing.
        const TestSupport::TableSnapshot before({"Operator", "Member"});
        ModalDriver driver;
        MessageRecorder rec;
        QString focused;
        driver.on("frmChangePw", [&](QDialog *d) {
            d->activateWindow();
            setText(d, "txtNowPw", typed[0]);
            setText(d, "txtpw", typed[1]);
            setText(d, "txtpw1", typed[2]);
            ok(d);
            QVERIFY(d->isVisible());
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        });
        frmChangePw::ShowMe(kind, "k1");
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(focused, focus);
        QVERIFY(before == TestSupport::TableSnapshot({"Operator", "Member"}));
    }

    void changeCardPassword_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::newRow("new") << "8888";
        QTest::newRow("emptied") << "";
    }
    void changeCardPassword()
    {
        QFETCH(QString, fresh);
        ExecuteSQL("insert into Member (MemberCode, MemberName, pw) values ('m01', 'm', ?)", {Password::makeHash("1")});
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmChangePw", [&](QDialog *d) {
            setText(d, "txtNowPw", "1");
            setText(d, "txtpw", fresh);
            setText(d, "txtpw1", fresh);
            ok(d);
        });
        frmChangePw::ShowMe(2, "m01");
        QCOMPARE(rec.texts(), QStringList{"密码修改成功！"});
        // The member card check accepts the new password and refuses the old one.
        QVERIFY(MemberCards::checkPassword("m01", fresh));
        QVERIFY(!MemberCards::checkPassword("m01", "1"));
        // An emptied card password is stored as an empty text, not NULL.
        if (fresh.isEmpty())
            QCOMPARE(value("select typeof(pw)||pw from Member"), QStringLiteral("text"));
    }

    void missingRowIsAnError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("operator") << 1;
        QTest::newRow("card") << 2;
    }
    void missingRowIsAnError()
    {
        QFETCH(int, kind);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmChangePw", [&](QDialog *d) {
            setText(d, "txtNowPw", "");
            ok(d);
            // The save fails on the missing row, and the window stays open.
            QVERIFY(d->isVisible());
        });
        frmChangePw::ShowMe(kind, "gone");
        QCOMPARE(rec.shown.size(), 1);
        // One message, naming the SaveData procedure of the frmChangePW form.
        QVERIFY2(rec.texts().first().contains("in procedure SaveData of Form frmChangePW"),
                 qPrintable(rec.texts().first()));
    }

    void writeFailureKeepsPassword()
    {
        const QString oldHash = Password::makeHash("old");
        addOperator("op-w", "w", oldHash);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmChangePw", [&](QDialog *d) {
            setText(d, "txtNowPw", "old");
            setText(d, "txtpw", "n");
            setText(d, "txtpw1", "n");
            // failWriteAt(1) makes the first write fail; 0 turns the faults off again.
            DbAccess::failWriteAt(1);
            ok(d);
            DbAccess::failWriteAt(0);
            QVERIFY(d->isVisible());
        });
        frmChangePw::ShowMe(1, "op-w");
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.texts().first().contains("frmChangePW"));
        // The stored hash is left as it was.
        QCOMPARE(value("select pw from Operator where OperatorID='op-w'"), oldHash);
    }
    // ---- Operation log --------------------------------------------------

    // The log list reads in Chinese: titles instead of field names, the key
    // hidden, the time as a date.
    void logListTitles()
    {
        ExecuteSQL("delete from s_log");
        // Type 2 shows as 修改 and success as 成功 in the list.
        OperationLog::WriteLog(QDateTime(QDate(2024, 5, 31), QTime(15, 7, 30)), "甲", "营业设置", "设置包厢", 2, true,
                               "c");
        frmLog *w = frmLog::ShowMe();
        QVERIFY(w);
        ListView *l = child<ListView>(w, "lvwThis");
        QStringList titles;
        for (int c = 0; c < l->columnCount(); ++c)
            titles << l->columnCaption(c);
        QCOMPARE(titles, (QStringList{"时间", "操作员", "模块", "操作", "类型", "结果", "内容"}));
        QCOMPARE(l->texts(0), (QStringList{"2024年05月31日 15:07", "甲", "营业设置", "设置包厢", "修改", "成功", "c"}));
        // Rows are keyed k plus the logid.
        QCOMPARE(l->itemKey(0), "k" + value("select logid from s_log"));
        // Wide enough for what the column shows.
        const QFontMetrics fm(l->font());
        // The time column is wider than its own text, so nothing is cut.
        QVERIFY(l->columnWidth(0) > fm.horizontalAdvance(l->text(0, 0)));
        w->close();
    }

    void emptyLog_data()
    {
        QTest::addColumn<int>("rows");
        // An empty log can be emptied too, and it reports zero rows.
        QTest::newRow("three rows") << 3;
        QTest::newRow("empty log") << 0;
    }
    void emptyLog()
    {
        QFETCH(int, rows);
        ExecuteSQL("delete from s_log");
        for (int i = 0; i < rows; ++i)
            OperationLog::WriteLog(QDateTime::currentDateTime().addDays(-i), "甲", "m", "a", 1, true, "c");
        MessageRecorder rec;
        // The confirmation is answered Ok.
        rec.answers << QMessageBox::Ok;
        frmLog *w = frmLog::ShowMe();
        QVERIFY(w);
        ListView *l = child<ListView>(w, "lvwThis");
        QCOMPARE(l->itemCount(), rows);
        child<QPushButton>(w, "cmddel")->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"系统操作日志删除后将不能恢复，您确认要删除吗？",
                              QStringLiteral("共删除%1条系统日志！").arg(rows)}));
        // The confirmation defaults to Cancel and shows a warning icon.
        QCOMPARE(rec.shown.first().defaultButton, QMessageBox::Cancel);
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        // One row is left: the entry that logs the emptying itself.
        QCOMPARE(l->itemCount(), 1);
        // The row of the emptying has no content: empty text, not NULL.
        QCOMPARE(value("select theModel||theDoName||Dotype||dook||theOperator||'|'||typeof(theContent) from s_log"),
                 QStringLiteral("系统设置操作日志删除成功admin|text"));
        w->close();
    }

    void emptyLogRefusedOrCancelled()
    {
        OperationLog::WriteLog(QDateTime::currentDateTime(), "甲", "m", "a", 1, true, "c");
        MessageRecorder rec;
        // Cancel deletes nothing and shows no count.
        rec.answers << QMessageBox::Cancel;
        frmLog *w = frmLog::ShowMe();
        child<QPushButton>(w, "cmddel")->click();
        QCOMPARE(rec.texts().size(), 1);
        // Without F012 only the right check's message shows.
        addOperator("op-l", "logreader", "");
        // logreader holds F010 and no other right.
        grant("op-l", "F010", 1);
        QVERIFY(signIn("logreader", ""));
        rec.clear();
        child<QPushButton>(w, "cmddel")->click();
        QCOMPARE(rec.texts(), QStringList{"您没有操作此项业务的权限！"});
        child<QPushButton>(w, "cmdSetup")->click(); // F015 too
        // The settings button is refused as well, adding one more message.
        QCOMPARE(rec.texts().size(), 2);
        // Neither refused click deleted the entry.
        QCOMPARE(value("select count(*) from s_log"), QStringLiteral("1"));
        w->close();
    }

    void failedDeleteIsReported()
    {
        OperationLog::WriteLog(QDateTime::currentDateTime(), "甲", "m", "a", 1, true, "c");
        MessageRecorder rec;
        rec.answers << QMessageBox::Ok;
        frmLog *w = frmLog::ShowMe();
        DbAccess::failWriteAt(1);
        child<QPushButton>(w, "cmddel")->click();
        DbAccess::failWriteAt(0);
        // Two boxes appear: the confirmation and the failure report.
        QCOMPARE(rec.shown.size(), 2);
        QVERIFY2(rec.texts().last().contains("frmLog"), qPrintable(rec.texts().last()));
        // The failed delete left the entry in place.
        QCOMPARE(value("select count(*) from s_log"), QStringLiteral("1"));
        w->close();
    }

    void retentionDialog_data()
    {
        QTest::addColumn<QString>("storedType"); // "" none stored
        QTest::addColumn<QString>("storedNumber");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QStringList>("boxes"); // days, rows as typed
        QTest::addColumn<QString>("message"); // "" saved
        QTest::addColumn<QString>("savedNumber");
        // A first-time dialog shows days chosen, and the text in the box not in use is not
        // checked.
        QTest::newRow("defaults, days") << ""
                                        << "" << 0 << QStringList{"7", "x"} << ""
                                        << "7";
        // Letters in the unused days box are ignored, and 0050 with a leading space saves as 50.
        QTest::newRow("rows; letters in days") << ""
                                               << "" << 1 << QStringList{"abc", " 0050"} << ""
                                               << "50";
        // A negative fraction of days is refused with the range message.
        QTest::newRow("negative fraction") << "1"
                                           << "300" << 0 << QStringList{"-2.5", ""} << DaysRange << "";
        QTest::newRow("no rows") << "1"
                                 << "300" << 1 << QStringList{"1", "0"} << RowsRange << "";
        // Less than one day is below the range.
        QTest::newRow("less than a day") << "1"
                                         << "300" << 0 << QStringList{"0.9", "1"} << DaysRange << "";
        QTest::newRow("one day") << ""
                                 << "" << 0 << QStringList{"1", "x"} << ""
                                 << "1";
        QTest::newRow("one row") << ""
                                 << "" << 1 << QStringList{"x", "1"} << ""
                                 << "1";
        // Days may be fractional, so 1.5 is stored as typed.
        QTest::newRow("a day and a half") << ""
                                          << "" << 0 << QStringList{"1.5", "x"} << ""
                                          << "1.5";
        // An empty box gets its own message, not the range message.
        QTest::newRow("empty days") << "1"
                                    << "300" << 0 << QStringList{"", "1"} << "请输入日志的保留天数！"
                                    << "";
        QTest::newRow("empty rows") << "0"
                                    << "9" << 1 << QStringList{"1", ""} << "请输入日志的保留条数！"
                                    << "";
        // Once stored as "1e+20" and "inf", which the exit read as keep none.
        QTest::newRow("rows, 20 digits") << "1"
                                         << "300" << 1 << QStringList{"1", "99999999999999999999"} << RowsRange << "";
        // 1e400 reads as a number beyond the range, while inf below counts as no number at all.
        QTest::newRow("days 1e400") << "1"
                                    << "300" << 0 << QStringList{"1e400", "1"} << DaysRange << "";
        // 36500 days is the most allowed; one more is refused.
        QTest::newRow("a day past a hundred years") << "1"
                                                    << "300" << 0 << QStringList{"36501", "1"} << DaysRange << "";
        QTest::newRow("days inf") << "1"
                                  << "300" << 0 << QStringList{"inf", "1"} << "请输入日志的保留天数！"
                                  << "";
        // A thousands separator is accepted and dropped.
        QTest::newRow("rows with a separator") << ""
                                               << "" << 1 << QStringList{"1", "1,000"} << ""
                                               << "1000";
        // A separator that does not group by threes makes the text no number.
        QTest::newRow("rows with a separator not by thousands")
            << "1"
            << "300" << 1 << QStringList{"1", "1,00"} << "请输入日志的保留条数！"
            << "";
        // Typed by a Chinese input method in full-width mode.
        QTest::newRow("rows full-width") << ""
                                         << "" << 1 << QStringList{"1", QStringLiteral("１００")} << ""
                                         << "100";
        // Stored as plain decimal text, never with an exponent.
        QTest::newRow("most rows") << ""
                                   << "" << 1 << QStringList{"1", "999999999"} << ""
                                   << "999999999";
        // A tiny day count written with an exponent is below the range.
        QTest::newRow("a small exponent") << "1"
                                          << "300" << 0 << QStringList{"1.5e-5", "1"} << DaysRange << "";
        // 1.5e1 is read as 15 days and stored without the exponent.
        QTest::newRow("an exponent") << ""
                                     << "" << 0 << QStringList{"1.5e1", "1"} << ""
                                     << "15";
        // -0 reads as zero and is refused.
        QTest::newRow("-0 days") << "1"
                                 << "300" << 0 << QStringList{"-0", "1"} << DaysRange << "";
    }
    void retentionDialog()
    {
        QFETCH(QString, storedType);
        QFETCH(QString, storedNumber);
        QFETCH(int, choose);
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(QString, savedNumber);
        if (!storedType.isEmpty()) {
            QVERIFY(SettingsStore::SaveSetupValue("LogType", storedType));
            QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", storedNumber));
        }
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmLogSetup", [&](QDialog *d) {
            // A stored LogType of 1 shows the rows choice; anything else, or nothing stored, shows
            // days.
            const int shown = storedType == "1" ? 1 : 0;
            QVERIFY(child<QRadioButton>(d, QStringLiteral("optSet_%1").arg(shown))->isChecked());
            if (!storedType.isEmpty()) {
                QCOMPARE(child<QLineEdit>(d, QStringLiteral("Text1_%1").arg(shown))->text(), storedNumber);
                // The box not in use shows its default: 30 days or 300 rows.
                QCOMPARE(child<QLineEdit>(d, QStringLiteral("Text1_%1").arg(1 - shown))->text(),
                         QString(shown ? "30" : "300"));
            }
            child<QRadioButton>(d, QStringLiteral("optSet_%1").arg(choose))->click();
            setText(d, "Text1_0", boxes[0]);
            setText(d, "Text1_1", boxes[1]);
            ok(d);
        });
        const bool saved = frmLogSetup::Edit();
        QCOMPARE(saved, message.isEmpty());
        QCOMPARE(rec.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A save stores the choice and the number. A refusal leaves what was stored before, or
        // nothing if nothing was stored.
        if (saved) {
            QCOMPARE(SettingsStore::GetSetupValue("LogType"), QString::number(choose));
            QCOMPARE(SettingsStore::GetSetupValue("LogSaveNumber"), savedNumber);
        } else {
            QCOMPARE(SettingsStore::GetSetupValue("LogType"), storedType);
            QCOMPARE(SettingsStore::GetSetupValue("LogSaveNumber"), storedNumber);
        }
    }

    // Another station changes the retention while the window is open. Only
    // what was changed here is written: the other station's type stays; a
    // number changed in both places refuses the save, nothing written, and
    // the window shows the stored number.
    void retentionChangedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("stored"); // LogType|LogSaveNumber afterwards
        // Only the number is typed here, so the type changed elsewhere is kept alongside the new
        // 45.
        QTest::newRow("type elsewhere, days here") << "update pSetup set setupvalue='1' where setupname='LogType'"
                                                   << ""
                                                   << "1|45";
        // Both stations changed the number: the save is refused, and the other station's 60 stays.
        QTest::newRow("number elsewhere and here")
            << "update pSetup set setupvalue='60' where setupname='LogSaveNumber'"
            << "操作日志的“保留数”在本窗口打开后已被其他站点改为“60”，本次没有保存！请核对后再保存。"
            << "0|60";
    }
    void retentionChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "0"));
        QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", "30"));
        ModalDriver driver;
        MessageRecorder rec;
        QString shownAfter;
        driver.on("frmLogSetup", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            TestSupport::clickAndType(child<QLineEdit>(d, "Text1_0"), "45");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            QVERIFY(d->isVisible());
            shownAfter = child<QLineEdit>(d, "Text1_0")->text();
            // After the refusal the window is cancelled, so Edit answers false.
            d->reject();
        });
        QCOMPARE(frmLogSetup::Edit(), refusal.isEmpty());
        QCOMPARE(rec.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(SettingsStore::GetSetupValue("LogType") + "|" + SettingsStore::GetSetupValue("LogSaveNumber"), stored);
        // The box now shows the number the other station stored.
        if (!refusal.isEmpty())
            QCOMPARE(shownAfter, QStringLiteral("60"));
    }

    // A refused retention keeps what was chosen here: the number changed at
    // both stations shows as stored, the way of keeping chosen here stays,
    // and the next 确定 saves it.
    void retentionRefusalKeepsTheChoice()
    {
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "0"));
        QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", "30"));
        ModalDriver driver;
        MessageRecorder rec;
        bool rowsKept = false;
        QString shownAfter;
        driver.on("frmLogSetup", [&](QDialog *d) {
            QVERIFY(
                TestSupport::atAnotherStation({"update pSetup set setupvalue='60' where setupname='LogSaveNumber'"}));
            // The rows choice and 500 are made here while the other station changes the number to
            // 60.
            QTest::mouseClick(child<QRadioButton>(d, "optSet_1"), Qt::LeftButton);
            TestSupport::clickAndType(child<QLineEdit>(d, "Text1_1"), "500");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            rowsKept = child<QRadioButton>(d, "optSet_1")->isChecked();
            shownAfter = child<QLineEdit>(d, "Text1_1")->text();
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
        });
        QVERIFY(frmLogSetup::Edit());
        QCOMPARE(rec.texts(),
                 QStringList{"操作日志的“保留数”在本窗口打开后已被其他站点改为“60”，本次没有保存！请核对后再保存。"});
        QVERIFY(rowsKept);
        QCOMPARE(shownAfter, QStringLiteral("60"));
        // The second 确定 saves the rows choice together with the 60 now shown.
        QCOMPARE(SettingsStore::GetSetupValue("LogType") + "|" + SettingsStore::GetSetupValue("LogSaveNumber"),
                 QStringLiteral("1|60"));
    }

    // Keep -5 rows, chosen and typed as a user does: refused with the range,
    // nothing stored.
    void retentionBelowOneRefused()
    {
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmLogSetup", [&](QDialog *d) {
            QTest::mouseClick(child<QRadioButton>(d, "optSet_1"), Qt::LeftButton);
            TestSupport::clickAndType(child<QLineEdit>(d, "Text1_1"), "-5");
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            QVERIFY(d->isVisible());
        });
        QVERIFY(!frmLogSetup::Edit());
        QCOMPARE(rec.texts(), QStringList{RowsRange});
        // What was stored before stays: type 0 and 30.
        QCOMPARE(SettingsStore::GetSetupValue("LogType"), QStringLiteral("0"));
        QCOMPARE(SettingsStore::GetSetupValue("LogSaveNumber"), QStringLiteral("30"));
    }

    // A refused number, its box closed with the mouse: the focus is back in
    // the box with the text selected, so typing replaces it.
    void retentionRefusalSelectsTheNumber_data()
    {
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("days not a number") << 0 << "x" << QStringLiteral("请输入日志的保留天数！");
        QTest::newRow("rows below one") << 1 << "-5" << RowsRange;
    }
    void retentionRefusalSelectsTheNumber()
    {
        QFETCH(int, choose);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ModalDriver driver;
        RealBoxes boxes;
        QString focused;
        QString selected;
        driver.on("frmLogSetup", [&](QDialog *d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::mouseClick(child<QRadioButton>(d, QStringLiteral("optSet_%1").arg(choose)), Qt::LeftButton);
            auto *box = child<QLineEdit>(d, QStringLiteral("Text1_%1").arg(choose));
            TestSupport::clickAndType(box, typed);
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            // A short wait lets the focus settle back into the box after the message closes.
            QTest::qWait(100);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            selected = box->selectedText();
        });
        QVERIFY(!frmLogSetup::Edit());
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(focused, QStringLiteral("Text1_%1").arg(choose));
        QCOMPARE(selected, typed);
    }

    // A retention stored as no number SQLite reads (the exit then keeps the
    // whole log) shows as damaged, not as a figure 确定 would save.
    void damagedRetentionShowsNoFigure_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("full-width") << "３０";
        QTest::newRow("comma") << "1,000";
    }
    void damagedRetentionShowsNoFigure()
    {
        QFETCH(QString, stored);
        QVERIFY(SettingsStore::SaveSetupValue("LogType", "0"));
        QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", stored));
        ModalDriver driver;
        MessageRecorder rec;
        QString shown;
        QString hint;
        driver.on("frmLogSetup", [&](QDialog *d) {
            shown = child<QLineEdit>(d, "Text1_0")->text();
            // The damaged text is named in the placeholder rather than put into the box.
            hint = child<QLineEdit>(d, "Text1_0")->placeholderText();
            QTest::mouseClick(child<QPushButton>(d, "OKButton"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "CancelButton"), Qt::LeftButton);
        });
        QVERIFY(!frmLogSetup::Edit());
        QCOMPARE(shown, QString());
        QCOMPARE(hint, "数据已损坏（存为“" + stored + "”），请重新输入");
        // 确定 on the empty box is refused as empty; Cancel then closes without saving.
        QCOMPARE(rec.texts(), QStringList{"请输入日志的保留天数！"});
        // The damaged value stays stored until a number is saved over it.
        QCOMPARE(SettingsStore::GetSetupValue("LogSaveNumber"), stored);
    }

    // The type and the number are stored together or not at all.
    void retentionSavedWhole()
    {
        ModalDriver driver;
        MessageRecorder rec;
        const auto sweep = TestSupport::sweepWriteFaults({"pSetup"}, [&] {
            driver.on("frmLogSetup", [&](QDialog *d) {
                child<QRadioButton>(d, "optSet_1")->click();
                setText(d, "Text1_1", "500");
                ok(d);
            });
            frmLogSetup::Edit();
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        // The save makes exactly two writes, one for each setting.
        QCOMPARE(sweep.faults, 2);
        // After the sweep, the values from the run with no fault are stored.
        QCOMPARE(SettingsStore::GetSetupValue("LogType"), QStringLiteral("1"));
        QCOMPARE(SettingsStore::GetSetupValue("LogSaveNumber"), QStringLiteral("500"));
    }

    // What the dialog stores is what the exit prunes by.
    void retentionAppliedAtExit_data()
    {
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("typed"); // false: stored by an older version
        // Entries are 0 to 5 days old. Keeping two days keeps today and the two days before, three
        // rows in all.
        QTest::newRow("two days") << 0 << "2" << 3 << true;
        QTest::newRow("four rows") << 1 << "4" << 4 << true;
        // Stored directly, these values skip the dialog's checks, and the exit still keeps today's
        // entry.
        QTest::newRow("negative days keep today") << 0 << "-3" << 1 << false;
        QTest::newRow("blank days keep today") << 0 << "  " << 1 << false;
        // Stored damaged: nothing is deleted.
        QTest::newRow("days 2abc") << 0 << "2abc" << 6 << false;
        QTest::newRow("days 1O") << 0 << "1O" << 6 << false;
        QTest::newRow("days full-width 1") << 0 << "１" << 6 << false;
        QTest::newRow("rows 1,000") << 1 << "1,000" << 6 << false;
    }
    void retentionAppliedAtExit()
    {
        QFETCH(int, choose);
        QFETCH(QString, number);
        QFETCH(int, kept);
        QFETCH(bool, typed);
        ExecuteSQL("delete from s_log");
        const QDateTime now = QDateTime::currentDateTime();
        // Six entries whose content is their age in days, so the newest holds 0.
        for (int i = 0; i < 6; ++i)
            OperationLog::WriteLog(now.addDays(-i), "甲", "m", "a", 1, true, QString::number(i));
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmLogSetup", [&](QDialog *d) {
            child<QRadioButton>(d, QStringLiteral("optSet_%1").arg(choose))->click();
            setText(d, QStringLiteral("Text1_%1").arg(choose), number);
            ok(d);
        });
        if (typed) {
            QVERIFY(frmLogSetup::Edit());
        } else {
            QVERIFY(SettingsStore::SaveSetupValue("LogType", QString::number(choose)));
            QVERIFY(SettingsStore::SaveSetupValue("LogSaveNumber", number));
        }
        // Prunes as the exit does, using the kind and number the settings read back.
        OperationLog::pruneLog(Settings::logKeptByRows(), Settings::logSaveNumber(), now, QDateTime());
        QCOMPARE(value("select count(*) from s_log").toInt(), kept);
        // Today's entry, with content 0, is kept in every row.
        QCOMPARE(value("select min(theContent) from s_log"), QStringLiteral("0"));
    }
};

QEL_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
