#pragma once

#include "Money.h"
#include "StockDocWindow.h"

// Overflow and loss document, modeless and single: a positive quantity is
// overflow, a negative one loss; each line is valued at the goods item's
// sale price. While stock keeping is on, saving moves each line's stock.
class frmWareLoss : public StockDocWindow
{
    Q_OBJECT
public:
    // Shows the one window (an open one comes to the front).
    static frmWareLoss *ShowMe(QWidget *parent = nullptr);

    bool AddLine();
    bool CheckLine();

protected:
    Result<void> Store(const StockDocQueries::Header &header, const QVector<StockDocQueries::Line> &lines) override;
    void wareFound(Money price) override;

private:
    explicit frmWareLoss(QWidget *parent = nullptr);
    Money m_price;
};
