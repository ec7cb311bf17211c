/*
 * Each prompt asks first and only then calls DataClear. ClearSystemData shows any std::exception
 * from the clear and returns false, while ClearPassword shows only database failures and lets any
 * other failure reach its caller.
 */
#include "DataClearPrompts.h"

#include "AppState.h"
#include "DataClear.h"
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "Utils.h"

#include <exception>

namespace DataClearPrompts {

bool ClearSystemData(bool full)
{
    // No is the default button, so pressing Enter declines the clear.
    const auto answer = Dialogs::message(QMessageBox::Warning, QStringLiteral("您打算清除系统中的所有数据吗？"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    qint64 n = 0;
    try {
        n = DataClear::DeleteSystemData(full);
    } catch (const std::exception &) {
        ErrorTrap::show(Failure::caught().inContext(QStringLiteral("系统初始化时发生错误，请重新启动计算机后重试！")));
        return false;
    }
    Dialogs::information(QStringLiteral("系统共清除了") + QString::number(n)
                         + QStringLiteral("条数据！\n系统将自动退出，退出后请您重新登陆系统！"));
    // At once: no exit question, no settings written, no backup at exit.
    AppState::endProgram(0);
    return true;
}

bool ClearPassword(const QString &memberCode)
{
    if (!Dialogs::confirm(QStringLiteral("您真打算消除此会员的密码吗？"), QMessageBox::Cancel))
        return false;
    try {
        return DataClear::ClearPassword(memberCode);
    } catch (const Failure::Raised &e) {
        // A failure that is not from the database is rethrown untouched; a database one is shown
        // under ClearPassword in mdThisSql.
        if (!DbError::isDatabase(e))
            throw;
        ErrorTrap::show(Failure::error(e.failure().number(), e.failure().description(), QStringLiteral("ClearPassword"),
                                       QStringLiteral("mdThisSql"), ErrorText::ErrorPlace::Module));
    }
    // Reached only after a database failure has been shown.
    return false;
}

} // namespace DataClearPrompts
