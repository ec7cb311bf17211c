#pragma once

#include "PeriodFrame.h"

class QLabel;
class QTabWidget;

// Profit statistics "营业利润统计": the room bills and counter sales closed in
// a period with amounts due, received and profit, totals per kind and grand
// totals of both.
class frmFindIncome : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmFindIncome(QWidget *parent = nullptr);
    static frmFindIncome *ShowMe(int period, QWidget *parent = nullptr);
    static frmFindIncome *instance();

    void FindData() override;

    QTabWidget *ctbThis;
    ListView *lvwExpense;
    ListView *lvwOutSale;
    // Grand totals in the band.
    QLabel *lblAllOughtMoney;
    QLabel *lblAllFactPay;
    QLabel *lblAllIncome;
    // Bill totals.
    QLabel *lblStartMoney;
    QLabel *lblTheMoney;
    QLabel *lblOughtMoney;
    QLabel *lblFactPay;
    QLabel *lblIncome;
    // Counter-sale totals.
    QLabel *lblOughtMoneyOutSale;
    QLabel *lblFactPayOutSale;
    QLabel *lblIncomeOutSale;

protected:
    ListView *listToExport() override;
};
