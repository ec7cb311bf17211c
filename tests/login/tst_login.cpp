/*
 * Tests the sign-in window frmLogin together with start-up, re-login, exit and the rights checks,
 * on a staged program directory from LoginStage. Each test starts from a cleared s_log, five
 * seeded operators and reset AppState operator globals. Most tests drive the window with
 * pressLogin while a MessageRecorder captures every message box. They then check the AppState
 * globals, the s_log rows, the stored passwords and which windows are visible. Modal dialogs are
 * replaced through Dialogs::setModalHandler, which lets start-up run to the end without user
 * input.
 */
#include "AppState.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "LoginWalk.h"
#include "Password.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "SettingsStore.h"
#include "StartUp.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using TestSupport::pressLogin;
using TestSupport::visibleLogin;
using TestSupport::visibleMain;

namespace {
// Expected message-box texts, compared verbatim against what MessageRecorder captured.
const QString Invalid = QStringLiteral("无效的登录名或密码，请重试!");
const QString Disabled = QStringLiteral("此帐号已被停用！");
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");
const QString DbNotOpen = QStringLiteral("没能打开系统的数据库，请检查您的数据库配置是否正确！");
const QString Long200 = QString(200, QChar(0x767B)); // 200 × 登

// Values are bound as parameters, so names and passwords containing quotes go in unchanged. A
// non-zero state marks the operator as disabled, as op-stop shows, and the discount and close-time
// defaults feed the AppState globals on sign-in.
void addOperator(const QString &id, const QString &name, const QString &login, const QString &pw, int state = 0,
                 double discount = 50, double closeTime = 10)
{
    DbAccess::ExecuteSQL(QStringLiteral("insert into Operator (OperatorID, operatorname, LoginName, pw, discount, "
                                        "Closetimeset, State) values (?, ?, ?, ?, ?, ?, ?)"),
                         {id, name, login, pw, discount, closeTime, state});
}

void grant(const QString &id, const QString &code, int isHave)
{
    DbAccess::ExecuteSQL(QStringLiteral("insert into Puissance (OperatorID, SysPuissanceID, isHave) values (?, ?, ?)"),
                         {id, code, isHave});
}

// Reads a single scalar result as int, for the count(*) checks.
int count(const QString &sql, const DbAccess::Params &p = {})
{
    return DbAccess::queryValue(sql, p).toInt();
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::LoginStage> m_stage;

private slots:
    void init()
    {
        m_stage = std::make_unique<TestSupport::LoginStage>();
        DbAccess::ExecuteSQL(QStringLiteral("delete from s_log"));
        addOperator("op-cash", "收银员", "cashier", "Secret");
        // Stored as a hash, so the typed "pa55" is checked through Password rather than by text
        // comparison.
        addOperator("op-hash", "哈希", "hashed", Password::makeHash("pa55"));
        addOperator("op-quote", "O'Brien", "o'brien", "q'1");
        addOperator("op-cn", "甲", "收银员甲", "密码");
        addOperator("op-stop", "停用者", "stopped", "x", 1);
        // These globals outlive each test. Clearing them makes a refused sign-in show as an empty
        // ThisOperatorID rather than a leftover from the previous test.
        AppState::ThisOperatorID.clear();
        AppState::ThisOperatorName.clear();
        AppState::ThisOperatorDiscount = 0;
        AppState::ThisOperatorCloseTimeSet = 0;
    }

    void cleanup() { m_stage.reset(); }

    void windowAtLoad()
    {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // A readable picture at this path is what gives imgSoftName a non-null pixmap.
        QVERIFY(picture.save(m_stage->dir.file("Image/softname.jpg"), "JPG"));
        frmLogin login;
        QCOMPARE(login.objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(login.windowTitle(), QStringLiteral("登录"));
        QCOMPARE(login.lblVer->text(), AppState::VersionText);
        QVERIFY(login.lblVer->text().startsWith(QStringLiteral("版本: ")));
        QCOMPARE(login.lblLabels[0]->text(), QStringLiteral("登录名称"));
        QCOMPARE(login.lblLabels[1]->text(), QStringLiteral("登录密码"));
        QCOMPARE(login.cmdOK->text(), QStringLiteral("确定"));
        QCOMPARE(login.cmdCancel->text(), QStringLiteral("取消"));
        QCOMPARE(login.cmdSelectDB->toolTip(), QStringLiteral("设置数据连接"));
        QCOMPARE(login.txtPassword->echoMode(), QLineEdit::Password);
        login.txtPassword->setText(QStringLiteral("ab1"));
        QCOMPARE(login.txtPassword->displayText(), QStringLiteral("***"));
        login.txtPassword->clear();
        QVERIFY(login.txtUserName->text().isEmpty() && login.txtUserName->isEnabled());
        QVERIFY(!login.imgSoftName->pixmap().isNull());
        // Object names are checked by lookup, with the label array's entries named lblLabels_0 and
        // lblLabels_1.
        for (const char *name : {"imgSoftName", "lblVer", "txtUserName", "txtPassword", "cmdSelectDB", "cmdOK",
                                 "cmdCancel", "lblLabels_0", "lblLabels_1"})
            QVERIFY2(login.findChild<QWidget *>(QLatin1String(name)), name);
        QVERIFY(!(login.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(login.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // The boxes hold only what the sign-in compares as typed: a paste with a
    // line feed, a tab or NUL is refused whole, a long one is cut to the
    // box's 32767 characters. A restore judges the stored administrator by
    // the same rule.
    void boxesTakeOnlyTypeableText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held"); // after "ab" was typed and the paste went in
        for (const char *box : {"txtUserName", "txtPassword"}) {
            const QString name = QLatin1String(box);
            QTest::addRow("%s: plain text", box) << name << "cd 青禾"
                                                 << "abcd 青禾";
            QTest::addRow("%s: a trailing line feed", box) << name << "cd\n"
                                                           << "ab";
            QTest::addRow("%s: a tab", box) << name << "c\td"
                                            << "ab";
            QTest::addRow("%s: NUL", box) << name << QString("c") + QChar(0) + "d"
                                          << "ab";
            // "ab" is typed first, so only 32767 − 2 = 32765 of the pasted characters fit.
            QTest::addRow("%s: 40,000 characters", box) << name << QString(40000, 'x') << "ab" + QString(32765, 'x');
        }
    }
    void boxesTakeOnlyTypeableText()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        frmLogin login;
        login.show();
        auto *edit = login.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        edit->setFocus();
        // Typing before pasting makes a refused paste visible: the box still holds exactly "ab".
        QTest::keyClicks(edit, "ab");
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), held);
    }

    // Loading the window reads config.ini only; the database waits for OK.
    void noDatabaseBeforeOK()
    {
        // The false argument gives a program directory without Data/dat.db, which lets the test
        // see when the database file appears.
        TestSupport::ProgramDir fresh(false);
        QVERIFY(!QFile::exists(fresh.file("Data/dat.db")));
        TestSupport::MessageRecorder rec;
        {
            frmLogin login;
            login.show();
            QVERIFY(!QFile::exists(fresh.file("Data/dat.db")));
            pressLogin(&login, "admin", "");
        }
        QVERIFY(QFile::exists(fresh.file("Data/dat.db"))); // made from the schema at the first OK
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // admin with an empty password signs in as ph158 on the newly created database.
        QCOMPARE(AppState::ThisOperatorID, QStringLiteral("ph158"));
    }

    void dbLinkButton_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Y") << "Y" << false;
    }
    void dbLinkButton()
    {
        QFETCH(QString, value);
        QFETCH(bool, shown);
        // Only the value "1" shows the button. "0", empty and "Y" all hide it.
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsShowDBLink, value));
        frmLogin login;
        QCOMPARE(!login.cmdSelectDB->isHidden(), shown);
    }

    void adminReachesMainWindow()
    {
        QVERIFY(SettingsStore::SaveSetupValue("LockTime", "7"));
        DbAccess::ExecuteSQL("insert into CompanyInfo (CompanyName, companyaddress, phone) values ('青禾', '', '')");
        TestSupport::MessageRecorder rec;
        // Allocated on the heap and deleted at the end, because signing in hides the window and
        // opens frmMain.
        auto *login = new frmLogin(false);
        login->show();
        pressLogin(login, "admin", "");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QVERIFY(login->loggedIn());
        QVERIFY(!login->isVisible());
        frmMain *main = visibleMain();
        QVERIFY(main);
        QCOMPARE(main->findChild<QLabel *>("OperatorName")->text(), QStringLiteral("操作员：系统管理员"));
        QCOMPARE(AppState::ThisOperatorID, QStringLiteral("ph158"));
        QCOMPARE(AppState::ThisOperatorName, QStringLiteral("系统管理员"));
        // The test expects these values for admin on sign-in: discount 9999 and close time 1440.
        QCOMPARE(AppState::ThisOperatorDiscount, 9999.0);
        QCOMPARE(AppState::ThisOperatorCloseTimeSet, 1440.0);
        // The first showing ran the first-start load.
        QCOMPARE(SystemInfo::SetupValue().LockTime, 7);
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾"));

        // Exactly one row, because init emptied s_log and one sign-in was made.
        RecordSet rs = DbAccess::query("select * from s_log");
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text("theOperator"), QStringLiteral("系统管理员"));
        QCOMPARE(rs.text("theModel"), QStringLiteral("系统管理"));
        QCOMPARE(rs.text("theDoName"), QStringLiteral("登录系统"));
        QCOMPARE(rs.text("Dotype"), QStringLiteral("其它"));
        QCOMPARE(rs.text("dook"), QStringLiteral("成功"));
        QCOMPARE(rs.text("theContent"), QStringLiteral("操作员admin登录系统成功！"));
        delete login;
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("operatorID"); // "" = refused
        QTest::addColumn<QString>("message"); // the one box shown, "" = none
        // The admin name matches case-insensitively. Passwords are compared exactly, with case and
        // trailing blanks counting.
        QTest::newRow("admin other case") << "ADMIN"
                                          << ""
                                          << "ph158"
                                          << "";
        QTest::newRow("wrong password") << "admin"
                                        << "x"
                                        << "" << Invalid;
        QTest::newRow("unknown name") << "nobody"
                                      << ""
                                      << "" << Invalid;
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "" << Invalid;
        QTest::newRow("plain stored") << "cashier"
                                      << "Secret"
                                      << "op-cash"
                                      << "";
        QTest::newRow("plain is exact") << "cashier"
                                        << "secret"
                                        << "" << Invalid;
        QTest::newRow("plain no trailing blank") << "cashier"
                                                 << "Secret "
                                                 << "" << Invalid;
        QTest::newRow("hashed") << "hashed"
                                << "pa55"
                                << "op-hash"
                                << "";
        QTest::newRow("hashed is exact") << "hashed"
                                         << "PA55"
                                         << "" << Invalid;
        QTest::newRow("hash text typed") << "hashed"
                                         << ""
                                         << "" << Invalid;
        QTest::newRow("quotes") << "o'brien"
                                << "q'1"
                                << "op-quote"
                                << "";
        QTest::newRow("chinese") << "收银员甲"
                                 << "密码"
                                 << "op-cn"
                                 << "";
        // Quote-laden input must be refused like any unknown name or wrong password.
        QTest::newRow("injection name") << "' or '1'='1"
                                        << ""
                                        << "" << Invalid;
        QTest::newRow("injection password") << "admin"
                                            << "' or '1'='1"
                                            << "" << Invalid;
        QTest::newRow("200 chars name") << Long200 << Long200 << "" << Invalid;
        QTest::newRow("200 chars password") << "admin" << Long200 << "" << Invalid;
        // A disabled account gets its own message whether the password is right or wrong.
        QTest::newRow("disabled, right password") << "stopped"
                                                  << "x"
                                                  << "" << Disabled;
        QTest::newRow("disabled, wrong password") << "stopped"
                                                  << "bad"
                                                  << "" << Disabled;
    }

    void signIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, operatorID);
        QFETCH(QString, message);
        // Counted before and after, to check that no sign-in path adds or removes operator rows.
        const int operators = count("select count(*) from Operator");
        TestSupport::MessageRecorder rec;
        auto *login = new frmLogin(false);
        login->show();
        pressLogin(login, name, password);

        QCOMPARE(rec.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(count("select count(*) from Operator"), operators);
        QCOMPARE(AppState::ThisOperatorID, operatorID);
        QCOMPARE(login->loggedIn(), !operatorID.isEmpty());
        QCOMPARE(visibleMain() != nullptr, !operatorID.isEmpty());
        if (!operatorID.isEmpty()) {
            // The log text uses the name as typed, for example "ADMIN" in the first row, not the
            // stored one.
            QCOMPARE(count("select count(*) from s_log where dook='成功' and theContent=?",
                           {"操作员" + name + "登录系统成功！"}),
                     1);
        } else if (message == Invalid) {
            // A refusal shows a warning titled 登录 and logs a failure row with no operator.
            QCOMPARE(rec.shown[0].caption, QStringLiteral("登录"));
            QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
            RecordSet rs = DbAccess::query("select * from s_log");
            QCOMPARE(rs.recordCount(), 1);
            QCOMPARE(rs.text("dook"), QStringLiteral("失败"));
            QCOMPARE(rs.text("theOperator"), QString());
            QCOMPARE(rs.text("theContent"), "操作员" + name + "登录系统失败！");
            // Ready for another try: the name selected, the password kept.
            QCOMPARE(login->focusWidget(), login->txtUserName);
            QCOMPARE(login->txtUserName->selectedText(), name);
            QCOMPARE(login->txtPassword->text(), password);
            QVERIFY(login->isVisible());
        } else {
            // Disabled: nothing logged, nobody signed in.
            QCOMPARE(count("select count(*) from s_log"), 0);
            QVERIFY(AppState::ThisOperatorName.isEmpty());
            QVERIFY(login->isVisible());
        }
        delete login;
    }

    // A password stored weaker than today's (fewer rounds, or in the clear)
    // is hashed anew at its next good sign-in, and only then.
    void weakStoredPasswordRehashedAtSignIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signsIn");
        QTest::addColumn<bool>("rehashed");
        // A hash with 80,000 rounds counts as weaker than today's count, so a right sign-in must
        // rewrite it.
        const QString old = Password::makeHash("pa55", 80000);
        QTest::newRow("80,000 rounds, right") << old << "pa55" << true << true;
        QTest::newRow("80,000 rounds, wrong") << old << "pa56" << false << false;
        QTest::newRow("clear text, right") << "Secret"
                                           << "Secret" << true << true;
        QTest::newRow("clear text, wrong") << "Secret"
                                           << "secret" << false << false;
        // An empty stored password signs in with an empty entry but is never rehashed.
        QTest::newRow("no password") << ""
                                     << "" << true << false;
        QTest::newRow("today's count") << Password::makeHash("pa55") << "pa55" << true << false;
    }
    void weakStoredPasswordRehashedAtSignIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, signsIn);
        QFETCH(bool, rehashed);
        addOperator("op-weak", "旧密码", "weak", stored);
        TestSupport::MessageRecorder rec;
        auto *login = new frmLogin(false);
        login->show();
        pressLogin(login, "weak", typed);
        QCOMPARE(login->loggedIn(), signsIn);
        const QString now = DbAccess::queryValue("select pw from Operator where OperatorID='op-weak'");
        // The stored value changes exactly when a rehash was expected, so a wrong password leaves
        // it untouched.
        QCOMPARE(now != stored, rehashed);
        if (rehashed) {
            // A rehash stores the pbkdf2-sha256 form with the current default iteration count and
            // still verifies the typed password.
            QVERIFY(now.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(Password::defaultIterations())));
            QVERIFY(Password::verify(typed, now));
            QVERIFY(!Password::verify(typed + "x", now));
        }
        delete login;
    }

    void databaseThatCannotOpen()
    {
        // The connection is closed and the WAL, SHM and journal files are removed too. Otherwise
        // an open handle or a leftover side file could let the database still open.
        DbConnection::closeDB();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_stage->dir.file("Data/dat.db") + QLatin1String(suffix));
        QFile f(m_stage->dir.file("Data/dat.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' leave a file in place that cannot be opened as a database.
        f.write(QByteArray(4096, 'x'));
        f.close();

        TestSupport::MessageRecorder rec;
        frmLogin login;
        login.show();
        pressLogin(&login, "admin", "");
        // One press shows both boxes, first the database one and then the sign-in refusal.
        QCOMPARE(rec.texts(), (QStringList{DbNotOpen, Invalid}));
        QVERIFY(!visibleMain());
        QVERIFY(AppState::ThisOperatorID.isEmpty());
        // Every press tries the database again.
        rec.clear();
        pressLogin(&login, "admin", "");
        QCOMPARE(rec.texts(), (QStringList{DbNotOpen, Invalid}));
        // An unchanged size shows that login neither rebuilt nor overwrote the broken file.
        QCOMPARE(f.size(), 4096); // left untouched
    }

    void rights_data()
    {
        QTest::addColumn<QString>("operatorID");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << "op-cash"
                                 << "C030" << true;
        // Codes are compared whole, so C30 is not C030.
        QTest::newRow("three-character code is another right") << "op-cash"
                                                               << "C30" << false;
        QTest::newRow("isHave 0") << "op-cash"
                                  << "C001" << false;
        QTest::newRow("no row") << "op-cash"
                                << "D001" << false;
        QTest::newRow("another operator's grant") << "op-hash"
                                                  << "C030" << false;
        // ph158 is granted S01 and S050 with no rows in Puissance.
        QTest::newRow("admin S01") << "ph158"
                                   << "S01" << true;
        QTest::newRow("admin S050") << "ph158"
                                    << "S050" << true;
        QTest::newRow("quote in code") << "op-cash"
                                       << "C030' or '1'='1" << false;
        QTest::newRow("nobody signed in") << ""
                                          << "C030" << false;
    }
    void rights()
    {
        QFETCH(QString, operatorID);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        // Each run grants C030 and adds a C001 row with isHave 0 for op-cash only, so the rows
        // test the stored flag and grants held by another operator.
        grant("op-cash", "C030", 1);
        grant("op-cash", "C001", 0);
        AppState::ThisOperatorID = operatorID;
        TestSupport::MessageRecorder rec;
        // CheckPuissance shows the no-right box when it refuses. hasPuissance gives the same
        // answer silently.
        QCOMPARE(RightCheck::CheckPuissance(code), granted);
        QCOMPARE(rec.texts(), granted ? QStringList() : QStringList{NoRight});
        rec.clear();
        QCOMPARE(Puissance::hasPuissance(code), granted);
        QVERIFY(rec.shown.isEmpty());
    }

    void reLoginAsAnotherOperator()
    {
        QVERIFY(SettingsStore::SaveSetupValue("LockTime", "7"));
        TestSupport::MessageRecorder rec;
        auto *first = new frmLogin(false);
        first->show();
        pressLogin(first, "admin", "");
        frmMain *main = visibleMain();
        QVERIFY(main);
        delete first;

        // ReLogin hides the main window but keeps it loaded, and resets the operator globals to
        // discount 1 and close time 1440.
        main->ReLogin();
        QVERIFY(!main->isVisible());
        QVERIFY(frmMain::isLoaded());
        QVERIFY(AppState::ThisOperatorID.isEmpty());
        QVERIFY(AppState::ThisOperatorName.isEmpty());
        QCOMPARE(AppState::ThisOperatorDiscount, 1.0);
        QCOMPARE(AppState::ThisOperatorCloseTimeSet, 1440.0);
        // The new window is in re-login mode and not modal.
        frmLogin *again = visibleLogin();
        QVERIFY(again);
        QVERIFY(again->isReLogin());
        QVERIFY(!again->isModal());

        // A setting changed meanwhile is not seen: no second first-start load.
        QVERIFY(SettingsStore::SaveSetupValue("LockTime", "9"));
        pressLogin(again, "cashier", "Secret");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(visibleMain(), main);
        QCOMPARE(main->findChild<QLabel *>("OperatorName")->text(), QStringLiteral("操作员：收银员"));
        QCOMPARE(AppState::ThisOperatorCloseTimeSet, 10.0);
        QCOMPARE(SystemInfo::SetupValue().LockTime, 7);
        QVERIFY(m_stage->ended.isEmpty());
        // Two successful sign-ins, one before and one after the re-login, leave two success rows.
        QCOMPARE(count("select count(*) from s_log where dook='成功'"), 2);
    }

    void reLoginCancelEndsWithoutExitSteps_data()
    {
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("cancel button") << false;
        QTest::newRow("title-bar close") << true;
    }
    void reLoginCancelEndsWithoutExitSteps()
    {
        QFETCH(bool, byTitleBar);
        const QString topRun = TestSupport::storedConfig(ConfigIni::Id::IsTopRun);
        TestSupport::MessageRecorder rec;
        frmLogin first(false);
        first.show();
        pressLogin(&first, "admin", "");
        frmMain *main = visibleMain();
        QVERIFY(main);
        main->ReLogin();
        frmLogin *again = visibleLogin();
        QVERIFY(again);
        const int logRows = count("select count(*) from s_log");
        // The title-bar close and the Cancel button must behave the same way.
        if (byTitleBar)
            again->close();
        else
            QTest::mouseClick(again->cmdCancel, Qt::LeftButton);
        // Cancelling a re-login ends with a single 0: no exit question, no IsTopRun write and no
        // log row.
        QCOMPARE(m_stage->ended, QList<int>{0});
        QVERIFY(rec.shown.isEmpty()); // no exit question
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsTopRun), topRun);
        QCOMPARE(count("select count(*) from s_log"), logRows);
        QVERIFY(!main->isVisible());
    }

    void startUpLogin_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void startUpLogin()
    {
        QFETCH(bool, ok);
        TestSupport::MessageRecorder rec;
        bool wasModal = false;
        // Stands in for showing the dialog modally. It checks that the start-up window is modal
        // and not a re-login, presses OK or Cancel, and returns the dialog's result.
        Dialogs::setModalHandler([&](QDialog *d) {
            auto *login = qobject_cast<frmLogin *>(d);
            wasModal = login && login->isModal() && !login->isReLogin();
            if (ok)
                pressLogin(login, "admin", "");
            else
                QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
            return d->result();
        });
        StartUp::ShowLogin();
        QVERIFY(wasModal);
        // frmMain is loaded only when the start-up sign-in succeeded.
        QCOMPARE(frmMain::isLoaded(), ok);
        QVERIFY(m_stage->ended.isEmpty()); // start-up itself returns without a main window
        QVERIFY(rec.shown.isEmpty());
    }

    // A failure while the login window is shown: the start-up box with its
    // context, then start-up goes on and ends with no window left.
    void showLoginFailure()
    {
        TestSupport::MessageRecorder rec;
        // Throwing from the modal handler simulates a failure while the login window is up.
        Dialogs::setModalHandler([](QDialog *) -> int { throw std::runtime_error("login picture unreadable"); });
        StartUp::ShowLogin();
        // The box combines the exception text with a fixed description and uses AppTitle as its
        // caption.
        QCOMPARE(rec.texts(), QStringList{"错误信息: login picture unreadable\n错误描述: 没有找到初始的数据！"});
        QCOMPARE(rec.shown.at(0).icon, QMessageBox::Critical);
        QCOMPARE(rec.shown.at(0).caption, AppState::AppTitle);
        QVERIFY(!frmMain::isLoaded());
        QVERIFY(!visibleLogin());
        QVERIFY(m_stage->ended.isEmpty());
    }

    void mainWindowExit()
    {
        // Set to "0" first, so the final check can see the accepted exit write "1".
        QVERIFY(ConfigIni::write(ConfigIni::Id::IsTopRun, "0"));
        TestSupport::MessageRecorder rec;
        frmLogin login;
        login.show();
        pressLogin(&login, "admin", "");
        frmMain *main = visibleMain();
        QVERIFY(main);
        // The queued Cancel answers the exit question. The main window stays up, nothing ends and
        // IsTopRun is not written.
        rec.answers << QMessageBox::Cancel;
        main->close();
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"});
        QVERIFY(main->isVisible());
        QVERIFY(m_stage->ended.isEmpty());
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsTopRun), QStringLiteral("0"));
        rec.clear();
        // With no Cancel queued this time, the close goes through: it ends with 0 and stores
        // IsTopRun as "1".
        main->close();
        QCOMPARE(rec.texts(), QStringList{"您真要退出本系统吗？"});
        QCOMPARE(m_stage->ended, QList<int>{0});
        QCOMPARE(TestSupport::storedConfig(ConfigIni::Id::IsTopRun), QStringLiteral("1"));
    }

    // Started where there is no display, the program says in Chinese what
    // is missing and ends with 1, instead of Qt's English text and an abort.
    void programWithoutADisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("said");
        QTest::newRow("none named") << QString() << QStringLiteral("DISPLAY 和 WAYLAND_DISPLAY 都没有设置");
        QTest::newRow("named, not answering") << QStringLiteral(":917") << QStringLiteral("图形显示 :917 没有响应");
    }
    void programWithoutADisplay()
    {
        QFETCH(QString, display);
        QFETCH(QString, said);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing all three variables leaves the child with no display named unless the test sets
        // DISPLAY below.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QEL_PROGRAM_FILE), QStringList());
        // The program must finish on its own within 30 seconds with a normal exit and code 1.
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(said) && err.contains(QStringLiteral("青禾餐饮管理是桌面程序")), qPrintable(err));
        // One language: none of Qt's own English on the way.
        QVERIFY2(!err.contains(QStringLiteral("platform plugin")) && !err.contains(QStringLiteral("could not connect")),
                 qPrintable(err));
    }
};

QEL_TEST_MAIN(TestLogin)
#include "tst_login.moc"
