// The administrator backs the venue up from the program, goes on working,
// then restores the backup: the program ends, and started again it runs on
// the data of the backup, his later password change included.
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "LoginWalk.h"
#include "MainCommands.h"
#include "StartUp.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using TestSupport::child;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::pressLogin;
using TestSupport::TableSnapshot;
using TestSupport::visibleMain;

namespace {

const QString Invalid = QStringLiteral("无效的登录名或密码，请重试!");
const QStringList Tables{"Expense", "ExpenseDetail", "Member", "Operator", "Puissance", "The", "Ware"};

// Signs in through a new login window, as a start of the program does.
frmMain *signIn(const QString &name, const QString &password)
{
    auto *login = new frmLogin(false);
    login->show();
    pressLogin(login, name, password);
    frmMain *main = visibleMain();
    delete login;
    return main;
}

// The data management window's file choice, answered with file.
void chooseIn(QDialog *setup, const char *button, const QString &file, ModalDriver &driver)
{
    driver.on(QStringLiteral("dlgOpen"), [file](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(file);
        d->accept();
    });
    child<QToolButton>(setup, QLatin1String(button))->click();
}

} // namespace

class TestDataWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::LoginStage> m_stage;

private slots:
    void init()
    {
        m_stage = std::make_unique<TestSupport::LoginStage>();
        TestSupport::fillVenue();
    }

    void cleanup() { m_stage.reset(); }

    void backupThenRestoreAndStartAgain()
    {
        MessageRecorder rec;
        QVERIFY(signIn("admin", ""));
        const QString copy = m_stage->dir.file("DBBackup/friday.db");

        ModalDriver driver;
        driver.on("frmSetup", [&](QDialog *d) {
            chooseIn(d, "cmdSelectBackup", copy, driver);
            TestSupport::click(d, "cmdBackup");
            d->reject();
        });
        QVERIFY(MainCommands::run("ShowDataSetup"));
        QCOMPARE(rec.texts(), QStringList{"备份数据成功！"});
        rec.clear();
        const TableSnapshot backedUp(Tables);

        // Work after the backup: a member goes, the administrator sets a password.
        DbAccess::ExecuteSQL("delete from Member where MemberCode = 'C001'");
        driver.on("frmChangePw", [](QDialog *d) {
            TestSupport::setText(d, "txtNowPw", "");
            TestSupport::setText(d, "txtpw", "later");
            TestSupport::setText(d, "txtpw1", "later");
            TestSupport::click(d, "OKButton");
        });
        QVERIFY(MainCommands::run("ShowChangePw"));
        QCOMPARE(rec.texts(), QStringList{"密码修改成功！"});
        rec.clear();

        driver.on("frmSetup", [&](QDialog *d) {
            chooseIn(d, "cmdSelectResume", copy, driver);
            TestSupport::click(d, "cmdResume");
        });
        rec.answers << QMessageBox::Ok;
        QVERIFY(MainCommands::run("ShowDataSetup"));
        QCOMPARE(rec.texts(),
                 (QStringList{"恢复数据将会消除系统当前所有的数据，您确认要这样作吗？",
                              "恢复数据成功！系统将自动退出，退出后请您重新登陆系统！"}));
        QCOMPARE(m_stage->ended, QList<int>{0});
        QVERIFY2(driver.unanswered.isEmpty(), qPrintable(driver.unanswered.join(',')));
        rec.clear();

        // The program ends; the next start works on the restored file.
        frmMain::unload();
        DbConnection::closeDB();
        QVERIFY(!signIn("admin", "later"));
        QCOMPARE(rec.texts(), QStringList{Invalid});
        rec.clear();
        QVERIFY(signIn("admin", ""));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const TableSnapshot restarted(Tables);
        QVERIFY2(restarted == backedUp, qPrintable(restarted.differences(backedUp)));
    }
};

QEL_TEST_MAIN(TestDataWalk)
#include "tst_datawalk.moc"
