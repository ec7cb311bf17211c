/*
 * Reads room bills and their lines to give goods money, goods cost and the room charge under the
 * bill's own plan. billLines turns ExpenseDetail rows into BillLine values that mdBillMoney sums;
 * GetByIDCurrency joins the bill, its PayLevel row and those lines and hands them to
 * mdRoomCharge::GetHouseMoney, reporting no charge when any read fails or a plan value does not
 * fit its width. Warnings of a missing plan are remembered per bill in a process-wide set until
 * ForgetWarnedBills clears it.
 */
#include "fExpense.h"

#include "BillMoney.h"
#include "Dialogs.h"
#include "RoomCharge.h"

#include <QSet>

using ZRmdDbAccess::GetRecordSet;
using ZRmdDbAccess::Params;

namespace {

// Bills already warned of a missing plan during this run.
QSet<QString> &warnedBills()
{
    // A function-local static, built on first use and kept for the whole run.
    static QSet<QString> bills;
    return bills;
}

// The plan row's field as the plan table holds it; false when out of range.
bool planValue(const RecordSet &plan, const QString &field, qint16 *out)
{
    return mdRoomCharge::PlanWhole16(plan.number(field), out);
}

// Builds the plan values from a PayLevel row; false when one does not fit.
bool readPlan(const RecordSet &row, qint16 &unit, qint16 &notOne, qint16 &privilegeTime, qint32 &afterTime,
              mdRoomCharge::PricePlan &table)
{
    // Stops at the first field that does not fit; values read before it are already written to the
    // outputs.
    if (!planValue(row, QStringLiteral("Unit"), &unit) || !planValue(row, QStringLiteral("NotOne"), &notOne)
        || !planValue(row, QStringLiteral("PrivilegeTime"), &privilegeTime)
        || !mdRoomCharge::PlanWhole32(row.number(QStringLiteral("AfterTime")), &afterTime))
        return false;
    // Four price slots whose fields end in 1 to 4: r = 0 reads start1, end1, Price1, MinMoney1,
    // Pricea1 and MinMoneyA1.
    for (int r = 0; r < 4; ++r) {
        const QString n = QString::number(r + 1);
        mdRoomCharge::PriceSlot &s = table.slot[size_t(r)];
        if (!planValue(row, QStringLiteral("start") + n, &s.start) || !planValue(row, QStringLiteral("end") + n, &s.end)
            || !planValue(row, QStringLiteral("Price") + n, &s.price)
            || !planValue(row, QStringLiteral("MinMoney") + n, &s.minMoney)
            || !planValue(row, QStringLiteral("Pricea") + n, &s.pricea)
            || !planValue(row, QStringLiteral("MinMoneyA") + n, &s.minMoneyA))
            return false;
    }
    return true;
}

QVector<mdBillMoney::BillLine> billLines(const QString &strID, bool *ok)
{
    QVector<mdBillMoney::BillLine> lines;
    // valueAt indexes below follow this column order: 0 oughtMoney, 1 Income, 2 isDel, 3 isFree, 4
    // ExpenseMoney.
    const RecordSet rs = GetRecordSet(
        QStringLiteral("SELECT oughtMoney, Income, isDel, isFree, ExpenseMoney FROM ExpenseDetail "
                       "WHERE ExpenseID = ?"),
        Params{strID});
    *ok = rs.isValid();
    if (!rs.isValid())
        return lines;
    lines.reserve(rs.recordCount());
    for (int row = 0; row < rs.recordCount(); ++row) {
        mdBillMoney::BillLine line;
        line.oughtMoney = Money::fromVariant(rs.valueAt(row, 0));
        line.income = Money::fromVariant(rs.valueAt(row, 1));
        line.isDel = rs.valueAt(row, 2).toInt();
        line.isFree = rs.valueAt(row, 3).toInt() == 1;
        line.expenseMoney = Money::fromVariant(rs.valueAt(row, 4));
        // A free line's cost counts from ExpenseMoney (column 4), any other from oughtMoney
        // (column 0); hasCost needs that column and Income both non-null.
        const int amount = line.isFree ? 4 : 0; // what the line's cost is counted from
        line.hasCost = !rs.valueAt(row, amount).isNull() && !rs.valueAt(row, 1).isNull();
        lines.append(line);
    }
    return lines;
}

} // namespace

RecordSet fExpense::OnAccountBills(const QString &signerPart)
{
    // An empty signerPart lists every bill in that state; otherwise it is matched anywhere in jzr,
    // and a % or _ in it acts as a wildcard.
    QString sql = QStringLiteral("SELECT * FROM Expense WHERE VoucherState = 2");
    Params params;
    if (!signerPart.isEmpty()) {
        sql += QStringLiteral(" AND jzr LIKE ?");
        params << QStringLiteral("%") + signerPart + QStringLiteral("%");
    }
    return GetRecordSet(sql + QStringLiteral(" ORDER BY Expense.OpenTime"), params);
}

RecordSet fExpense::GetLinkByID(const QString &strID)
{
    // The plan is the bill's own (the one its charge uses); the room type follows the room.
    return GetRecordSet(QStringLiteral("SELECT Expense.*, TheAssort.AssortName, PayLevel.PayLevelName, "
                                       "PayLevel.PayType AS PayType, PayLevel.MinMoney, The.TheCode "
                                       "FROM Expense LEFT JOIN The ON Expense.theID = The.TheID "
                                       "LEFT JOIN PayLevel ON Expense.PayLevelID = PayLevel.PayLevelID "
                                       "LEFT JOIN TheAssort ON The.AssortID = TheAssort.AssortID "
                                       "WHERE Expense.ExpenseID = ?"),
                        Params{strID});
}

Money fExpense::GetProcurePriceByID(const QString &strID)
{
    bool ok = false;
    const QVector<mdBillMoney::BillLine> lines = billLines(strID, &ok);
    // The failed query has shown its box; 0 would pass for a real cost.
    if (!ok)
        throw DbError(-1, QStringLiteral("帐单的商品成本读取失败"));
    return mdBillMoney::GoodsCost(lines);
}

RecordSet fExpense::GetByIDCurrency(const QString &strID, const QDateTime &dtEnd, Money &WareMoney,
                                    std::optional<Money> &PayLevelMoney, PlanWarning warning)
{
    RecordSet bill = GetLinkByID(strID);

    // A bill that is not found is charged from nothing, as an empty plan.
    QDateTime start(QDate(1899, 12, 30), QTime(0, 0));
    QString planKey;
    Money oldMoney;
    bool useMinMoney = true;
    qint16 payLevelType = 0;
    bool linesOk = false;
    // Invalid means the query failed; empty means no such bill, which goes on with the defaults.
    if (!bill.isValid()) {
        // The failed query has shown its box; the charge cannot be computed.
        WareMoney = mdBillMoney::GoodsMoney(billLines(strID, &linesOk));
        PayLevelMoney.reset();
        return bill;
    }
    bool ok = true;
    if (!bill.isEmpty()) {
        bill.moveFirst();
        start = bill.dateTime(QStringLiteral("OpenTime"));
        planKey = bill.text(QStringLiteral("PayLevelID"));
        oldMoney = bill.money(QStringLiteral("oldMoney"));
        useMinMoney = bill.number(QStringLiteral("IsUseMinMoney")) == 1;
        // A payLevelType that does not fit 16 bits leaves no charge.
        ok = mdRoomCharge::PlanWhole16(bill.number(QStringLiteral("payLevelType")), &payLevelType);
    }

    WareMoney = mdBillMoney::GoodsMoney(billLines(strID, &linesOk));
    ok = ok && linesOk;

    qint16 unit = 0, notOne = 0, privilegeTime = 0;
    qint32 afterTime = 0;
    mdRoomCharge::PricePlan table;
    // With no bill found, planKey is empty and the plan query looks up that empty key.
    RecordSet plan = GetRecordSet(QStringLiteral("SELECT * FROM PayLevel WHERE PayLevelID = ?"), Params{planKey});
    if (!plan.isValid()) {
        ok = false;
    } else if (plan.isEmpty()) {
        // A window refreshing by itself warns once per bill; a person each time.
        const bool warned = warnedBills().contains(strID);
        warnedBills().insert(strID);
        if (warning == PlanWarning::EachTime || !warned)
            Dialogs::warning(MissingPlanWarning);
    } else {
        plan.moveFirst();
        ok = ok && readPlan(plan, unit, notOne, privilegeTime, afterTime, table);
    }

    if (!ok) {
        PayLevelMoney.reset();
    } else {
        PayLevelMoney = mdRoomCharge::GetHouseMoney(start, dtEnd, unit, notOne, privilegeTime, afterTime, oldMoney,
                                                    WareMoney, table, useMinMoney, payLevelType);
    }
    // Rewound so the caller reads the bill's first row.
    bill.moveFirst();
    return bill;
}

RecordSet fExpense::GetByIDGoods(const QString &strID, Money &WareMoney)
{
    RecordSet bill = GetLinkByID(strID);
    bool linesOk = false;
    // Goods money is filled even when the lines fail to read; linesOk is not passed on here.
    WareMoney = mdBillMoney::GoodsMoney(billLines(strID, &linesOk));
    if (bill.isValid())
        bill.moveFirst();
    return bill;
}

void fExpense::ForgetWarnedBills()
{
    // Each bill may then be warned once more by a window refreshing itself.
    warnedBills().clear();
}
