#pragma once

#include "Money.h"
#include "Quantity.h"

#include <QHash>
#include <QString>

// The counter sale's figures without the window: its lines with the
// running total and the running cost, the amount due by "PayMoneyFormat"
// and the check of the cash received.
namespace OutSaleRules {

struct Line
{
    QString wareID;
    QString name;
    Quantity num; // never 0; negative for goods taken back
    Money price; // the sale price shown in the goods list
    bool gift = false;
    QString remark;
    // The goods' unit cost when the line was added (0 for goods already
    // gone); the line takes exactly this back out of the running cost.
    Money unitCost;

    // What the line charges: price x quantity, nothing for a gift.
    Money amount() const;
    Money cost() const;
};

// The lines of a sale by key, with the running total (kept to two
// decimals, rounded at each change, halves away from zero; a line taken out
// takes its amount to the fen, as the list shows it) and the running cost
// (to four decimals).
class Lines
{
public:
    // False, and nothing changes, when the line's amount or the running total
    // with it would pass what an amount box takes (Money::MaxEntryRaw either way).
    bool add(const QString &key, const Line &line);
    // False when no line has the key, or when the running total without it
    // would pass what an amount box takes; nothing changes then.
    bool remove(const QString &key);
    // Whether the line of this key can go: it exists and the total without it fits.
    bool canRemove(const QString &key) const;
    // False when no line has the key.
    bool setRemark(const QString &key, const QString &remark);
    void clear();

    const Line *find(const QString &key) const;
    int count() const { return m_lines.size(); }
    Money total() const { return m_total; }
    Money cost() const { return m_cost; }

private:
    QHash<QString, Line> m_lines;
    Money m_total;
    Money m_cost;
};

// The amount due of a running total by the setting's number: 1 the whole
// yuan below, 2 the nearest whole yuan (halves away from zero), else the
// total to two decimals.
Money amountDue(Money total, const QString &payMoneyFormat);

// The quantity as the lines show it: "0.##" between -1 and 1, else plain.
QString quantityText(Quantity num);

// The cash check before a check-out.
enum class PayCheck {
    Ok,
    CashOutOfRange, // the range message of the amount boxes
    CashNotNumeric, // "您输入的顾客支付金额有误，请重新输入！"
    SettleOutOfRange, // the range message, at 结算
    SettleMisgrouped, // "您输入的结算金额有误，请重新输入！", at 结算
    SettleBelowZero, // 结算 below 0 on a sale that takes nothing back, at 结算
    CashBelowSettle, // "实收金额不能小于结算金额，请检查输入是否正确！"
};
PayCheck CheckPay(const QString &cashText, const QString &settleText, Money due);
QString payCheckText(PayCheck check);

} // namespace OutSaleRules
