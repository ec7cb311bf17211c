#pragma once

#include "Bills.h"
#include "DbAccess.h"
#include "Money.h"

#include <QDateTime>
#include <optional>
#include <vector>

// Room bills (table Expense): the on-account list and a bill with its room,
// room type and plan as record sets, the goods cost of a bill, and a bill's
// typed row (Bills::BillRow) with its goods money and room charge.
// Holds no state but the bills already warned of a missing plan.
class fExpense
{
public:
    // A bill's money as the front desk shows it. Nothing here shows a box:
    // the failed reads and the missing-plan warning go back to the window.
    struct BillCharge
    {
        bool billRead = false; // false: its read failed
        std::optional<Bills::BillRow> bill; // none when gone or not read
        Money goodsMoney;
        std::optional<Money> roomCharge; // none when it cannot be computed
        std::vector<DbError> failedReads; // in the order they happened
        bool warnMissingPlan = false; // show MissingPlanWarning after them
    };

    // Who looks at the bill, for the missing-plan warning.
    enum class PlanWarning {
        EachTime, // a person looking at the bill: warn at every call
        OncePerBill // a window refreshing by itself: warn once per bill for the run
    };

    // The bill, its goods money and its room charge up to dtEnd. A bill whose
    // plan is missing is charged its carried charge oldMoney and asks for
    // the warning (see PlanWarning).
    BillCharge Charge(const QString &strID, const QDateTime &dtEnd, PlanWarning warning = PlanWarning::EachTime);
    // The bill and its goods money, without a room charge: for a closed bill
    // whose stored charge stands.
    BillCharge Goods(const QString &strID);

    // The readers below show no box: a failed query raises DbError naming
    // its procedure, for the window to show (ErrorTrap::runRead).

    // The bills put on account, by opening time; with a signer text only
    // those whose signer (jzr) contains it. For the on-account list.
    RecordSet OnAccountBills(const QString &signerPart);
    // Goods cost of a bill: sum of oughtMoney - Income over lines not deleted
    // (a line without Income adds nothing), rounded to two decimals.
    Money GetProcurePriceByID(const QString &strID);

    // Forgets the bills already warned of (tests).
    static void ForgetWarnedBills();
};

// The missing-plan warning text.
inline const QString MissingPlanWarning = QStringLiteral("没有找到相关的计费标准！请检查计费标准是否已被删除！");
