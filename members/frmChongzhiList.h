#pragma once

#include "PeriodFrame.h"

class QPushButton;

// The top-up history ("储值卡充值记录"): the top-ups of a period, newest
// first, with the two amounts totalled exactly. A period window.
class frmChongzhiList : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmChongzhiList(QWidget *parent = nullptr);
    // Shows the one window, selects the period and queries.
    static frmChongzhiList *ShowMe(int period, QWidget *parent = nullptr);
    // Shows it without a period: today's range, nothing listed until 查询.
    static frmChongzhiList *ShowMe(QWidget *parent = nullptr);

    void FindData() override;

    ListView *lvwThis;
    QLabel *txtFactPay;
    QLabel *txtThisMemoney;
    QPushButton *cmdChongzhi;

protected:
    ListView *listToExport() override { return lvwThis; }
};
