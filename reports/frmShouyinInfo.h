#pragma once

#include "PeriodFrame.h"

class QLabel;
class QLineEdit;

// The reconciliation history "收银对帐记录": the cashier reconciliations of a
// period, of cashiers whose name holds a given text, with their total.
class frmShouyinInfo : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmShouyinInfo(QWidget *parent = nullptr);
    static frmShouyinInfo *ShowMe(int period, QWidget *parent = nullptr);
    static frmShouyinInfo *instance();

    void FindData() override;

    QLineEdit *txtShouyin;
    ListView *lvwThis;
    QLabel *lblMoney;

protected:
    ListView *listToExport() override { return lvwThis; }
};
