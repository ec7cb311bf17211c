#pragma once

#include "PeriodFrame.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The sales ranking "销售排行": goods sold on room bills and over the counter
// by quantity and amount (by goods or by type), and staff commission per
// goods item and employee. Every ranking takes the half-open period.
class frmBusReorder : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmBusReorder(QWidget *parent = nullptr);
    static frmBusReorder *ShowMe(int period, QWidget *parent = nullptr);
    static frmBusReorder *instance();

    // Runs the ranking of the tab showing, chosen by its tag.
    void FindData() override;
    void loadWare();
    void LoadOutsale();
    void loadSteward();
    // The tag of a tab ("Ware", "Outsale", "Steward").
    QString tabTag(int index) const;

    QTabWidget *tabThis;
    QRadioButton *optWare[2]; // tab 1: 显示商品, 显示分类
    QRadioButton *optOutsale[2]; // tab 2
    ListView *lvwWare;
    ListView *lvwOutsale;
    ListView *lvwSteward;
    QComboBox *cboEmployee;
    QLineEdit *txtTiCheng; // 提成合计
    QLineEdit *txtMoney; // 金额合计

protected:
    ListView *listToExport() override;

private:
    void fillGoods(ListView *list, bool counterSales, bool byType);
};
