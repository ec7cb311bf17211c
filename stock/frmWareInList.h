#pragma once

#include "StockDocBrowser.h"

// "进货记录": stock-in documents, with the supplier filter and totals.
class frmWareInList : public StockDocBrowser
{
    Q_OBJECT
public:
    explicit frmWareInList(QWidget *parent = nullptr);
    // From the main window: shown without a query.
    static frmWareInList *ShowMe(QWidget *parent = nullptr);
    static frmWareInList *ShowMe(int period, QWidget *parent = nullptr);
};
