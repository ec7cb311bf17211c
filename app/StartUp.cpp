#include "StartUp.h"

#include "AppState.h"
#include "Clock.h"
#include "DbLinkComponent.h"
#include "Dialogs.h"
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
    try {
        frmMain::SetLoginShower(&ShowReLogin);
        auto login = std::make_unique<frmLogin>(false);
        Dialogs::execModal(login.get());
    } catch (const std::exception &e) {
        Utils::ShowError(e, QStringLiteral("没有找到初始的数据！"));
    } catch (...) {
        Utils::ShowError(QStringLiteral("未知错误"), QStringLiteral("没有找到初始的数据！"));
    }
}

void ShowReLogin()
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
    const QString sqlite = DbLinkComponent::SqliteLibraryProblem();
    if (!sqlite.isEmpty()) {
        Dialogs::critical(sqlite);
        return 1;
    }
    try {
        AppState::InitAppInfo();
    } catch (const std::exception &e) {
        Utils::ShowError(e, QStringLiteral("系统初始化错误！"));
        return 1;
    } catch (...) {
        Utils::ShowError(QStringLiteral("未知错误"), QStringLiteral("系统初始化错误！"));
        return 1;
    }
    // The exit's log prune keeps this run's rows, sign-ins included.
    OperationLog::SetRunStart(Clock::now());
    StartUp::ShowLogin();
    // Cancel in the login window, or a login window that could not be shown:
    // no window is left, so the program ends here.
    if (!frmMain::isLoaded())
        return 0;
    const int code = app.exec();
    frmMain::Unload();
    return code;
}

} // namespace StartUp
