#include "StartUp.h"

#include "AppState.h"
#include "Clock.h"
#include "DbLinkComponent.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "OperationLog.h"
#include "Utils.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <exception>
#include <memory>

namespace StartUp {

void ShowLogin()
{
    // Not under ErrorTrap::run: the login runs the whole session,
    // whose failed reads must not wait for its end.
    try {
        frmMain::setLoginShower(&showReLogin);
        auto login = std::make_unique<frmLogin>(false);
        Dialogs::execModal(login.get());
    } catch (...) {
        ErrorTrap::show(Failure::caught().inContext(QStringLiteral("没有找到初始的数据！")));
    }
}

void showReLogin()
{
    auto *login = new frmLogin(true);
    login->show();
    login->raise();
    login->activateWindow();
}

} // namespace StartUp

namespace StartUp {

int Main(QApplication &app)
{
    const QString sqlite = DbLinkComponent::sqliteLibraryProblem();
    if (!sqlite.isEmpty()) {
        ErrorTrap::show(Failure::refusal(sqlite, Failure::Icon::Critical));
        return 1;
    }
    if (!ErrorTrap::run(QStringLiteral("系统初始化错误！"), [] { AppState::InitAppInfo(); }))
        return 1;
    // The exit's log prune keeps this run's rows, sign-ins included.
    OperationLog::setRunStart(Clock::now());
    StartUp::ShowLogin();
    // Cancel in the login window, or a login window that could not be shown:
    // no window is left, so the program ends here.
    if (!frmMain::isLoaded())
        return 0;
    const int code = app.exec();
    frmMain::unload();
    return code;
}

} // namespace StartUp
