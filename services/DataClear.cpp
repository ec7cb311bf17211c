/*
 * Builds the clearing statements, business data first and master data after it when asked, and
 * runs them through DbAccess inside one DbConnection transaction, summing the rows each statement
 * reports. The password clear is passed on to MemberCards.
 */
#include "DataClear.h"

#include "DbAccess.h"
#include "DbConnection.h"
#include "MemberCards.h"

using DbAccess::ExecuteSQL;
using DbAccess::Params;

namespace DataClear {

namespace {

// The statements of both clears, in order; the business clear stops after
// the stock reset.
struct Statement
{
    QString sql;
    bool withAdmin = false; // binds the administrator's key
};

// Deletes the transaction tables first, then resets every room (The back to State 0 with no
// ExpenseID) and zeroes every ware's stock.
QVector<Statement> businessStatements()
{
    QVector<Statement> out;
    for (const char *table : {"ExpenseDetail", "Expense", "Reservation", "WareInList", "WareIn", "OutsaleDetail",
                              "Outsale", "KitchenTicketLine", "Shouyininfo", "WareLossList", "WareLoss"})
        out.append({QStringLiteral("DELETE FROM ") + QLatin1String(table)});
    out.append({QStringLiteral("UPDATE The SET State = 0, ExpenseID = ''")});
    out.append({QStringLiteral("UPDATE Ware SET nowNum = 0")});
    return out;
}

// Appended after the business statements. Puissance and Operator keep only the rows of
// AdminOperatorID, which is bound as the single parameter, so the administrator and its grants
// survive the full clear.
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

} // namespace

// The total counts every row each statement touched, including the UPDATEs. For example, three
// rooms that are already free still add 3.
qint64 DeleteSystemData(bool full)
{
    QVector<Statement> statements = businessStatements();
    if (full)
        statements += masterStatements();
    // All or nothing: a half-cleared database is worse than none cleared.
    DbConnection::Transaction transaction;
    qint64 total = 0;
    for (const Statement &s : statements)
        total += ExecuteSQL(s.sql, s.withAdmin ? Params{AdminOperatorID} : Params{});
    // Reached only when no statement raised; a raise before this skips the commit, and the header
    // states that everything then rolls back.
    transaction.commit();
    return total;
}

// An empty plain text makes setPassword store an empty pw. The result is true only when exactly
// one Member row was updated.
bool ClearPassword(const QString &memberCode)
{
    return MemberCards::setPassword(memberCode, QString());
}

} // namespace DataClear
