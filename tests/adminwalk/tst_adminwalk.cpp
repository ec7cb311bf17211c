// A new venue's administrator gives himself a password from the program:
// signs in with the empty password, sets one on the operator page, signs
// out, signs in with it, then changes it through 修改登录密码.
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "LoginWalk.h"
#include "MainCommands.h"
#include "Password.h"
#include "StartUp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmOption.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::typeInto;

using TestSupport::pressLogin;
using TestSupport::visibleLogin;
using TestSupport::visibleMain;

namespace {

// The exact warning a refused sign-in shows; comparing the whole list of texts also fails the test
// if any other box appears with it.
const QString Invalid = QStringLiteral("无效的登录名或密码，请重试!");

} // namespace

class TestAdminWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::LoginStage> m_stage;

private slots:
    void init()
    {
        m_stage = std::make_unique<TestSupport::LoginStage>();
        // Cleared so that the check on ThisOperatorID after the second sign-in can only pass
        // through that sign-in, not through a previous test.
        AppState::ThisOperatorID.clear();
        AppState::ThisOperatorName.clear();
    }

    void cleanup()
    {
        // A failed QVERIFY returns before the options window is deleted in the test, so it is
        // removed here to keep the next test from finding it through instance().
        if (frmOption *o = frmOption::instance())
            delete o;
        m_stage.reset();
    }

    void administratorSetsHisPassword()
    {
        MessageRecorder rec;
        // The first login window is built and deleted by the test; after ReLogin the login window
        // is found with visibleLogin instead.
        auto *first = new frmLogin(false);
        first->show();
        pressLogin(first, "admin", "");
        frmMain *main = visibleMain();
        // On failure, the texts of every recorded message box are joined with '|' and shown as the
        // reason.
        QVERIFY2(main, qPrintable(rec.texts().join('|')));
        delete first;

        // The operator page of the options window, the administrator's row.
        QVERIFY(MainCommands::runWord(QStringLiteral("showoptionoperator")));
        frmOption *opt = frmOption::instance();
        QVERIFY(opt);
        auto *operators = child<ListView>(opt, "lvwOperator");
        const int row = operators->findKey("Kph158");
        QVERIFY(row >= 0);
        operators->selectRow(row);
        // Handlers are registered by dialog object name before the click that opens that dialog
        // modally; each handler fills the boxes and presses OK.
        ModalDriver driver;
        driver.on("frmOperator", [](QDialog *d) {
            typeInto(d, "txtPW", "Kai-2026");
            typeInto(d, "txtPw1", "Kai-2026");
            child<QPushButton>(d, "OKButton")->click();
        });
        child<QPushButton>(opt, "cmdOperatorEdit")->click();
        QCOMPARE(driver.shown, QStringList{"frmOperator"});
        // unanswered collects modal dialogs that opened with no handler, so an empty list means
        // only frmOperator appeared.
        QVERIFY2(driver.unanswered.isEmpty() && rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // The stored password must be hashed, not the typed text.
        QVERIFY(Password::isHashed(DbAccess::queryValue("select pw from Operator where OperatorID='ph158'")));
        delete opt;

        // Signed out, the empty password no longer opens the program.
        main->ReLogin();
        frmLogin *again = visibleLogin();
        QVERIFY(again);
        pressLogin(again, "admin", "");
        QCOMPARE(rec.texts(), QStringList{Invalid});
        QVERIFY(!visibleMain());
        // Cleared so the next check sees only the boxes from the next sign-in attempt.
        rec.clear();
        pressLogin(again, "admin", "Kai-2026");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // ReLogin reuses the same main window rather than building a new one.
        QCOMPARE(visibleMain(), main);
        QCOMPARE(AppState::ThisOperatorID, QStringLiteral("ph158"));

        // The menu's 修改登录密码 changes it again for the next sign-in.
        driver.on("frmChangePw", [](QDialog *d) {
            typeInto(d, "txtNowPw", "Kai-2026");
            typeInto(d, "txtpw", "second");
            typeInto(d, "txtpw1", "second");
            child<QPushButton>(d, "OKButton")->click();
        });
        // The frmChangePw dialog needs the current password in txtNowPw; the new one is typed
        // twice.
        QVERIFY(MainCommands::run(QStringLiteral("ShowChangePw")));
        QCOMPARE(rec.texts(), QStringList{"密码修改成功！"});
        rec.clear();
        main->ReLogin();
        again = visibleLogin();
        QVERIFY(again);
        // The earlier password, accepted before the change, is now refused.
        pressLogin(again, "admin", "Kai-2026");
        QCOMPARE(rec.texts(), QStringList{Invalid});
        rec.clear();
        pressLogin(again, "admin", "second");
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(visibleMain(), main);
        QVERIFY(m_stage->ended.isEmpty());
    }
};

QEL_TEST_MAIN(TestAdminWalk)
#include "tst_adminwalk.moc"
