#include "DataClear.h"

#include "AppState.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "MemberCards.h"
#include "Utils.h"

#include <exception>

using ZRmdDbAccess::ExecuteSQL;
using ZRmdDbAccess::Params;

namespace mdThisSql {

namespace {

// The statements of both clears, in order; the business clear stops after
// the stock reset.
struct Statement
{
    QString sql;
    bool withAdmin = false; // binds the administrator's key
};

QVector<Statement> businessStatements()
{
    QVector<Statement> out;
    for (const char *table : {"ExpenseDetail", "Expense", "Reservation", "WareInList", "WareIn", "OutsaleDetail",
                              "Outsale", "Shouyininfo", "WareLossList", "WareLoss"})
        out.append({QStringLiteral("DELETE FROM ") + QLatin1String(table)});
    out.append({QStringLiteral("UPDATE The SET State = 0, ExpenseID = ''")});
    out.append({QStringLiteral("UPDATE Ware SET nowNum = 0")});
    return out;
}

QVector<Statement> masterStatements()
{
    QVector<Statement> out;
    for (const char *table : {"Employee", "pSetup", "CompanyInfo", "chongzhi", "Member", "MemberSetup"})
        out.append({QStringLiteral("DELETE FROM ") + QLatin1String(table)});
    out.append({QStringLiteral("DELETE FROM Puissance WHERE OperatorID <> ?"), true});
    out.append({QStringLiteral("DELETE FROM Operator WHERE OperatorID <> ?"), true});
    for (const char *table : {"The", "TheAssort", "PayLevel", "WareLevel", "Ware", "WareType", "s_log"})
        out.append({QStringLiteral("DELETE FROM ") + QLatin1String(table)});
    return out;
}

const QString ClearErrorContext = QStringLiteral("系统初始化时发生错误，请重新启动计算机后重试！");

} // namespace

qint64 DeleteSystemData(bool full, bool *ok)
{
    if (ok)
        *ok = false;
    QVector<Statement> statements = businessStatements();
    if (full)
        statements += masterStatements();
    try {
        // All or nothing: a half-cleared database is worse than none cleared.
        ZRmdDbAccess::Transaction transaction;
        qint64 total = 0;
        for (const Statement &s : statements)
            total += ExecuteSQL(s.sql, s.withAdmin ? Params{AdminOperatorID} : Params{});
        transaction.commit();
        if (ok)
            *ok = true;
        return total;
    } catch (const std::exception &error) {
        ZRmdCommon::ShowError(error, ClearErrorContext);
    }
    return 0;
}

bool ClearSystemData(bool full)
{
    const auto answer = Dialogs::message(QMessageBox::Warning, QStringLiteral("您打算清除系统中的所有数据吗？"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    bool ok = false;
    const qint64 n = DeleteSystemData(full, &ok);
    if (!ok)
        return false;
    Dialogs::information(QStringLiteral("系统共清除了") + QString::number(n)
                         + QStringLiteral("条数据！\n系统将自动退出，退出后请您重新登陆系统！"));
    // At once: no exit question, no settings written, no backup at exit.
    ZRmdMain::EndProgram(0);
    return true;
}

bool ClearPassword(const QString &memberCode)
{
    if (!Dialogs::confirm(QStringLiteral("您真打算消除此会员的密码吗？"), QMessageBox::Cancel))
        return false;
    try {
        return MemberCards::SetPassword(memberCode, QString());
    } catch (const DbError &error) {
        ZRmdCommon::ShowUnexpectedError(error, QStringLiteral("ClearPassword"), QStringLiteral("mdThisSql"),
                                        ZRmdCommon::ErrorPlace::Module);
    }
    return false;
}

} // namespace mdThisSql
