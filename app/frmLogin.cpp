#include "frmLogin.h"

#include "AppState.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "DbLinkComponent.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "OperationLog.h"
#include "Password.h"
#include "Puissance.h"
#include "Result.h"
#include "frmDbLink.h"
#include "frmMain.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {
const QString LogModule = QStringLiteral("系统管理");
const QString LogAction = QStringLiteral("登录系统");

// The boxes hold only what the sign-in compares as typed: a paste with a
// line feed, a tab or NUL is refused whole, and the length is the box's
// own limit. A restore asks the same of the administrator's stored name
// and password (Password::typeable).
class TypeableText : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return Password::typeable(input) ? Acceptable : Invalid; }
};

void takeTypeableText(QLineEdit *box)
{
    box->setMaxLength(Password::MaxTyped);
    box->setValidator(new TypeableText(box));
}
} // namespace

frmLogin::frmLogin(bool reLogin, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_reLogin(reLogin)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    if (reLogin)
        setAttribute(Qt::WA_DeleteOnClose);

    // The designed band across the top; a picture beside the program replaces it.
    imgSoftName = new QLabel(this);
    imgSoftName->setObjectName(QStringLiteral("imgSoftName"));
    imgSoftName->setAlignment(Qt::AlignCenter);
    imgSoftName->setMinimumSize(360, 90);

    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A palette, not a style sheet: the first style sheet of a run costs the
    // login window a good part of its start.
    QPalette verPalette = lblVer->palette();
    verPalette.setColor(QPalette::WindowText, Qt::gray);
    lblVer->setPalette(verPalette);

    lblLabels[0] = new QLabel(QStringLiteral("登录名称"), this);
    lblLabels[0]->setObjectName(QStringLiteral("lblLabels_0"));
    lblLabels[1] = new QLabel(QStringLiteral("登录密码"), this);
    lblLabels[1]->setObjectName(QStringLiteral("lblLabels_1"));

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    FormParts::hideAsPassword(txtPassword);
    takeTypeableText(txtUserName);
    takeTypeableText(txtPassword);
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);

    cmdSelectDB = new QToolButton(this);
    cmdSelectDB->setObjectName(QStringLiteral("cmdSelectDB"));
    cmdSelectDB->setToolTip(QStringLiteral("设置数据连接"));
    cmdSelectDB->setAutoRaise(true);

    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::Ok, QStringLiteral("cmdOK"),
                                                                QStringLiteral("cmdCancel"), cmdSelectDB);
    cmdOK = okCancel.ok;
    cmdCancel = okCancel.cancel;

    auto *grid = new QGridLayout;
    grid->addWidget(lblLabels[0], 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblLabels[1], 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->setContentsMargins(40, 8, 40, 8);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);
    root->addWidget(imgSoftName);
    auto *ver = new QHBoxLayout;
    ver->setContentsMargins(10, 0, 10, 0);
    ver->addWidget(lblVer);
    root->addLayout(ver);
    root->addLayout(grid);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 0, 10, 0);
    buttonRow->addLayout(okCancel.row);
    root->addLayout(buttonRow);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    connect(cmdSelectDB, &QToolButton::clicked, this, &frmLogin::cmdSelectDB_Click);

    formLoad();

    setFixedSize(sizeHint());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmLogin::formLoad()
{
    imgSoftName->setPixmap(FormHelpers::productPicture());
    lblVer->setText(AppState::VersionText);
    txtUserName->clear();
    txtUserName->setEnabled(true);
    const bool showLink = ConfigIni::isOn(ConfigIni::Id::IsShowDBLink);
    // The theme's icon is looked up only for a button that is shown.
    if (showLink && cmdSelectDB->icon().isNull())
        cmdSelectDB->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    cmdSelectDB->setVisible(showLink);
    txtUserName->setFocus();
}

bool frmLogin::openDatabase()
{
    const Result<void> result = DbLinkComponent::OpenDB();
    if (!result)
        ErrorTrap::show(Failure::refusal(QStringLiteral("没能打开系统的数据库，请检查您的数据库配置是否正确！"),
                                         Failure::Icon::Critical)
                            .withDetails(result.failure().text()));
    return bool(result);
}

void frmLogin::cmdSelectDB_Click()
{
    frmDbLink::ShowMe(AppState::AppPath);
}

void frmLogin::cmdOK_Click()
{
    // A new connection at every press, also at re-login.
    if (!openDatabase()) {
        loginFailed();
        return;
    }
    Puissance::OperatorRecord op;
    bool found = false;
    ErrorTrap::runRead([&] { found = Puissance::findOperator(txtUserName->text(), &op); });
    // The decision a restore also asks of its administrator.
    switch (Puissance::signIn(found ? &op : nullptr, txtPassword->text())) {
    case Puissance::SignIn::Allowed:
        break;
    case Puissance::SignIn::Disabled:
        ErrorTrap::show(Failure::refusal(QStringLiteral("此帐号已被停用！")), this);
        return;
    case Puissance::SignIn::Unknown:
    case Puissance::SignIn::WrongPassword:
        loginFailed();
        return;
    }
    Puissance::rehashPasswordIfDue(op, txtPassword->text());
    Puissance::setOperatorState(op);
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, LogModule, LogAction, OperationLog::LogOther, true,
                           QStringLiteral("操作员") + txtUserName->text() + QStringLiteral("登录系统成功！"));

    m_loggedIn = true;
    if (m_reLogin)
        close();
    else
        accept();
    // No main window when its start-up failed: the program then ends.
    if (frmMain *main = frmMain::showMain())
        main->RefreshInfo();
}

void frmLogin::loginFailed()
{
    ErrorTrap::show(Failure::refusal(QStringLiteral("无效的登录名或密码，请重试!")).titled(QStringLiteral("登录")),
                    this);
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, LogModule, LogAction, OperationLog::LogOther,
                           false, QStringLiteral("操作员") + txtUserName->text() + QStringLiteral("登录系统失败！"));
    txtUserName->setFocus();
    txtUserName->selectAll();
}

void frmLogin::cmdCancel_Click()
{
    reject();
}

void frmLogin::reject()
{
    if (m_loggedIn) {
        QDialog::reject();
        return;
    }
    QDialog::reject();
    // At start-up the modal loop returns and start-up ends the program; at
    // re-login nothing else would, and the main window's exit steps must not run.
    if (m_reLogin)
        AppState::endProgram(0);
}
