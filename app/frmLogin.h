#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The login window. At start-up it is shown modally; at re-login the main
// window shows it modeless, and Cancel then ends the program.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(bool reLogin = false, QWidget *parent = nullptr);

    // Opens the program's database (DbLinkComponent::OpenDB); when it does
    // not open shows "没能打开系统的数据库，请检查您的数据库配置是否正确！"
    // with the reason under it, so the venue knows what to mend, and answers
    // false.
    static bool openDatabase();

    bool isReLogin() const { return m_reLogin; }
    // True once an operator has signed in through this window.
    bool loggedIn() const { return m_loggedIn; }

    QLabel *imgSoftName = nullptr;
    QLabel *lblVer = nullptr;
    QLabel *lblLabels[2] = {nullptr, nullptr};
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QToolButton *cmdSelectDB = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    // Esc and the title-bar close act as Cancel.
    void reject() override;

private:
    void formLoad();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSelectDB_Click();
    void loginFailed();

    bool m_reLogin = false;
    bool m_loggedIn = false;
};
