#pragma once

#include "DbAccess.h"
#include "Money.h"

#include <QDateTime>
#include <optional>

// Room bills (table Expense) as record sets with their room, room type and
// price plan (a bill reads typed through Bills::FindBill), the goods cost of a
// bill and the goods money and room charge of an open bill.
// Holds no state but the bills already warned of a missing plan.
class fExpense
{
public:
    // Who looks at the bill, for the missing-plan warning.
    enum class PlanWarning {
        EachTime, // a person looking at the bill: warn at every call
        OncePerBill // a window refreshing by itself: warn once per bill for the run
    };

    // The bills put on account, by opening time; with a signer text only
    // those whose signer (jzr) contains it. For the on-account list.
    RecordSet OnAccountBills(const QString &signerPart);
    // A bill with its room type's AssortName, its own plan's PayLevelName,
    // PayType and MinMoney and its room's TheCode.
    RecordSet GetLinkByID(const QString &strID);
    // Goods cost of a bill: sum of oughtMoney - Income over lines not deleted
    // (a line without Income adds nothing), rounded to two decimals. Raises
    // DbError when the lines cannot be read (after the query's own box).
    Money GetProcurePriceByID(const QString &strID);
    // The bill (as GetLinkByID), its goods money in WareMoney and its room
    // charge up to dtEnd in PayLevelMoney. A bill whose plan is missing shows
    // the missing-plan warning (see PlanWarning) and is charged its carried
    // charge oldMoney. PayLevelMoney is empty when the charge cannot be
    // computed (a failed query, a plan value out of range).
    RecordSet GetByIDCurrency(const QString &strID, const QDateTime &dtEnd, Money &WareMoney,
                              std::optional<Money> &PayLevelMoney, PlanWarning warning = PlanWarning::EachTime);

    // The bill (as GetLinkByID) and its goods money, without a room charge:
    // for a closed bill whose stored charge stands.
    RecordSet GetByIDGoods(const QString &strID, Money &WareMoney);

    // Forgets the bills already warned of (tests).
    static void ForgetWarnedBills();
};

// The missing-plan warning text.
inline const QString MissingPlanWarning = QStringLiteral("没有找到相关的计费标准！请检查计费标准是否已被删除！");
