/*
 * Declares the overflow and loss document list window and its two ways of being shown.
 */
#pragma once

#include "StockDocBrowser.h"

// "报溢/报损记录": overflow and loss documents.
class frmWareLossList : public StockDocBrowser
{
    Q_OBJECT
public:
    explicit frmWareLossList(QWidget *parent = nullptr);
    static frmWareLossList *ShowMe(QWidget *parent = nullptr);
    static frmWareLossList *ShowMe(int period, QWidget *parent = nullptr);
};
