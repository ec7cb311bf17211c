#include "Bills.h"

#include "BillMoney.h"
#include "DbAccess.h"
#include "Money.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "RoomCharge.h"
#include "StoredFigure.h"

#include <QSet>
#include <functional>

using DbAccess::Params;
using DbAccess::query;

namespace {

// Bills already warned of a missing plan during this run.
QSet<QString> &warnedBills()
{
    static QSet<QString> bills;
    return bills;
}

// The plan row's field as the plan table holds it; false when out of range
// or stored as no number (its editor and list show it damaged, so nothing
// is charged from it).
bool planValue(const RecordSet &plan, const QString &field, qint16 *out)
{
    return !StoredFigure::read(plan.value(field)).damaged && RoomCharge::planWhole16(plan.number(field), out);
}

// Builds the plan values from a PayLevel row; false when one does not fit.
bool readPlan(const RecordSet &row, qint16 &unit, qint16 &notOne, qint16 &privilegeTime, qint32 &afterTime,
              RoomCharge::PricePlan &table)
{
    if (!planValue(row, QStringLiteral("Unit"), &unit) || !planValue(row, QStringLiteral("NotOne"), &notOne)
        || !planValue(row, QStringLiteral("PrivilegeTime"), &privilegeTime)
        || StoredFigure::read(row.value(QStringLiteral("AfterTime"))).damaged
        || !RoomCharge::planWhole32(row.number(QStringLiteral("AfterTime")), &afterTime))
        return false;
    for (int r = 0; r < 4; ++r) {
        const QString n = QString::number(r + 1);
        RoomCharge::PriceSlot &s = table.slot[size_t(r)];
        if (!planValue(row, QStringLiteral("start") + n, &s.start) || !planValue(row, QStringLiteral("end") + n, &s.end)
            || !planValue(row, QStringLiteral("Price") + n, &s.price)
            || !planValue(row, QStringLiteral("MinMoney") + n, &s.minMoney)
            || !planValue(row, QStringLiteral("Pricea") + n, &s.pricea)
            || !planValue(row, QStringLiteral("MinMoneyA") + n, &s.minMoneyA))
            return false;
    }
    return true;
}

// The lines not deleted, each figure through the one reader; the first one
// stored as no number goes to `damaged` and reads 0.
QVector<BillMoney::BillLine> billLines(const QString &strID, std::vector<Bills::BasisLine> *basis = nullptr,
                                       std::optional<Bills::DamagedFigure> *damaged = nullptr)
{
    QVector<BillMoney::BillLine> lines;
    const RecordSet rs = query(
        QStringLiteral("SELECT oughtMoney, Income, isDel, isFree, ExpenseMoney, DetailID FROM ExpenseDetail "
                       "WHERE ExpenseID = ? ORDER BY DetailID"),
        Params{strID});
    lines.reserve(rs.recordCount());
    for (int row = 0; row < rs.recordCount(); ++row) {
        BillMoney::BillLine line;
        line.isDel = rs.valueAt(row, 2).toInt();
        const auto figure = [&](int column, const char *field) {
            const StoredFigure f = StoredFigure::read(rs.valueAt(row, column));
            // A deleted line is in no sum.
            if (f.damaged && line.isDel != 1 && damaged && !*damaged)
                *damaged = Bills::DamagedFigure{
                    QStringLiteral("消费单 %1 的消费明细 %2").arg(strID, rs.valueAt(row, 5).toString()),
                    QString::fromUtf8(field)};
            return f.value;
        };
        line.oughtMoney = figure(0, "金额");
        line.income = figure(1, "利润");
        line.isFree = rs.valueAt(row, 3).toInt() == 1;
        line.expenseMoney = figure(4, "原价金额");
        const int amount = line.isFree ? 4 : 0; // what the line's cost is counted from
        line.hasCost = !rs.valueAt(row, amount).isNull() && !rs.valueAt(row, 1).isNull();
        lines.append(line);
        if (basis)
            basis->push_back({rs.valueAt(row, 5).toString(), line.oughtMoney, line.expenseMoney, line.income,
                              line.isDel, line.isFree});
    }
    return lines;
}

// The bill's own part of its basis.
void takeBill(Bills::Basis &basis, const Bills::BillRow &bill)
{
    basis.oldMoney = bill.oldMoney;
    basis.openTime = bill.openTime;
    basis.payLevelID = bill.payLevelID;
    basis.payLevelType = bill.payLevelType;
    basis.useMinMoney = bill.useMinMoney;
    basis.theID = bill.theID;
    basis.theMoney = bill.theMoney;
}

} // namespace

namespace Bills {

RecordSet onAccountBills(const QString &signerPart)
{
    QString sql = QStringLiteral("SELECT * FROM Expense WHERE VoucherState = 2");
    Params params;
    if (!signerPart.isEmpty()) {
        sql += QStringLiteral(" AND jzr LIKE ?");
        params << QStringLiteral("%") + signerPart + QStringLiteral("%");
    }
    return query(sql + QStringLiteral(" ORDER BY Expense.OpenTime"), params);
}

Money goodsCost(const QString &strID)
{
    return BillMoney::goodsCost(billLines(strID));
}

BillCharge charge(const QString &strID, const QDateTime &dtEnd, PlanWarning warning)
{
    BillCharge c;
    // A bill that is not found is charged from nothing, as an empty plan.
    QDateTime start(QDate(1899, 12, 30), QTime(0, 0));
    QString planKey;
    Money oldMoney;
    bool useMinMoney = true;
    qint16 payLevelType = 0;
    c.billRead = NotedFailures::tolerate([&] { c.bill = findBill(strID); });
    if (!c.billRead) {
        // Without the bill the charge cannot be computed; the goods still show.
        NotedFailures::tolerate([&] { c.goodsMoney = BillMoney::goodsMoney(billLines(strID)); });
        return c;
    }
    bool ok = true;
    if (c.bill) {
        start = c.bill->openTime;
        c.stayUnknown = start.isValid() && dtEnd.isValid() && RoomCharge::minutesBetween(start, dtEnd) < 0;
        planKey = c.bill->payLevelID;
        oldMoney = c.bill->oldMoney;
        useMinMoney = c.bill->useMinMoney;
        ok = RoomCharge::planWhole16(double(c.bill->payLevelType), &payLevelType);
    }

    const bool linesRead = NotedFailures::tolerate(
        [&] { c.goodsMoney = BillMoney::goodsMoney(billLines(strID, &c.basis.lines, &c.damaged)); });
    ok = linesRead && ok;
    if (c.bill) {
        takeBill(c.basis, *c.bill);
        c.basis.read = linesRead;
        if (c.bill->carriedDamaged && !c.damaged)
            c.damaged = Bills::DamagedFigure{QStringLiteral("消费单 ") + strID, QStringLiteral("并台转入的包厢费")};
    }
    // Nothing is charged from a figure stored as no number.
    ok = ok && !c.damaged;

    qint16 unit = 0, notOne = 0, privilegeTime = 0;
    qint32 afterTime = 0;
    RoomCharge::PricePlan table;
    RecordSet plan;
    if (!NotedFailures::tolerate(
            [&] { plan = query(QStringLiteral("SELECT * FROM PayLevel WHERE PayLevelID = ?"), Params{planKey}); })) {
        ok = false;
        // No charge for want of a read is no sign the plan changed.
        c.basis.read = false;
    } else if (plan.isEmpty() && c.bill) {
        // A window refreshing by itself warns once per bill; a person each time.
        if (warning != PlanWarning::Never) {
            const bool warned = warnedBills().contains(strID);
            warnedBills().insert(strID);
            c.warnMissingPlan = warning == PlanWarning::EachTime || !warned;
        }
    } else {
        plan.moveFirst();
        ok = ok && readPlan(plan, unit, notOne, privilegeTime, afterTime, table);
    }

    if (ok)
        c.stay = RoomCharge::stayCharge(start, dtEnd, unit, notOne, privilegeTime, afterTime, oldMoney, table,
                                        useMinMoney, payLevelType);
    if (c.stay)
        c.roomCharge = RoomCharge::withMinimum(*c.stay, c.goodsMoney);
    return c;
}

BillCharge goodsCharge(const QString &strID)
{
    BillCharge c;
    c.billRead = NotedFailures::tolerate([&] { c.bill = findBill(strID); });
    const bool linesRead = NotedFailures::tolerate(
        [&] { c.goodsMoney = BillMoney::goodsMoney(billLines(strID, &c.basis.lines, &c.damaged)); });
    if (c.bill) {
        takeBill(c.basis, *c.bill);
        c.basis.read = linesRead;
    }
    return c;
}

QStringList basisChanges(const Basis &was, const Basis &now)
{
    QStringList changed;
    if (was.lines != now.lines)
        changed << QStringLiteral("消费明细");
    if (was.oldMoney != now.oldMoney)
        changed << QStringLiteral("并台转入的包厢费");
    if (was.openTime != now.openTime)
        changed << QStringLiteral("开台时间");
    if (was.payLevelID != now.payLevelID || was.payLevelType != now.payLevelType || was.useMinMoney != now.useMinMoney)
        changed << QStringLiteral("收费方案");
    if (was.theID != now.theID)
        changed << QStringLiteral("包厢");
    if (was.theMoney != now.theMoney)
        changed << QStringLiteral("包厢费");
    return changed;
}

void forgetWarnedBills()
{
    warnedBills().clear();
}

} // namespace Bills
