#pragma once

// Header only: the login window belongs to the program itself (app), which
// the shared test library does not link; tests that include it link app.

#include "AppState.h"
#include "Dialogs.h"
#include "MainCommands.h"
#include "StartUp.h"
#include "TestSupport.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTest>

namespace TestSupport {

// The main window on screen; null while none is shown.
inline frmMain *visibleMain()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
            return qobject_cast<frmMain *>(w);
    return nullptr;
}

// The login window on screen; null while none is shown.
inline frmLogin *visibleLogin()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<frmLogin *>(w); l && l->isVisible())
            return l;
    return nullptr;
}

// Types the login name and password and clicks OK, as a person would.
inline void pressLogin(frmLogin *login, const QString &name, const QString &password)
{
    login->txtUserName->setText(name);
    login->txtPassword->setText(password);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
}

// Deletes every login window still about, shown or not.
inline void deleteLogins()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmLogin *>(w))
            delete w;
}

// A fresh program folder run as the program runs: a sign-in again shows the
// login window, and an end of the program is recorded in ended instead of
// quitting. Going out of scope deletes the login windows, unloads the main
// window and clears the hooks it and the test may have set.
class LoginStage
{
public:
    LoginStage()
    {
        AppState::setEndProgramHandler([this](int code) { ended << code; });
        frmMain::setLoginShower(&StartUp::showReLogin);
    }
    ~LoginStage()
    {
        deleteLogins();
        frmMain::unload();
        MainCommands::clearHandlers();
        Dialogs::setModalHandler({});
        AppState::setEndProgramHandler({});
    }
    LoginStage(const LoginStage &) = delete;
    LoginStage &operator=(const LoginStage &) = delete;

    const ProgramDir dir;
    QList<int> ended;
};

} // namespace TestSupport
