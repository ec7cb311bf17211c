#pragma once

#include "Money.h"
#include "PeriodFrame.h"
#include "StockDocQueries.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

// The browsers of stock documents over a period, on the period frame: three
// tabs chosen by their tags ("WareIn" the documents with the lines of a
// clicked one, "WareInList" every line, "WareInSum" the lines summed per
// goods). The stock-in browser (frmWareInList) adds a supplier filter and
// money totals; frmWareLossList shows overflow and loss.
class StockDocBrowser : public PeriodFrame
{
    Q_OBJECT
public:
    void FindData() override;
    // The lines of the document clicked in the upper list of tab 1.
    void showDocumentLines();
    // The tag of the tab showing.
    QString currentTag() const;

    QTabWidget *tabThis;
    ListView *lvwThis; // documents
    ListView *lvwList; // lines of the clicked document
    ListView *lvwWareinList; // every line of the period
    ListView *lvwWareInSum; // sums per goods
    QComboBox *imgcmbSupplier = nullptr; // stock-in only
    QLabel *txtListMoney = nullptr; // stock-in only: totals of tabs 2 and 3
    QLabel *txtSumMoney = nullptr;

    // "#,##0.00"
    static QString groupedText(Money value);

protected:
    StockDocBrowser(const Frame &frame, StockDocQueries::DocKind kind, QWidget *parent);
    // What the browsers' frames share; each window adds its name, title,
    // period label and export order.
    static Frame browserFrame();
    ListView *listToExport() override;

private:
    void findDocuments();
    void findLines();
    void findSums();
    StockDocQueries::PeriodCondition period() const;
    QString supplierKey() const;
    StockDocQueries::DocKind m_kind;
};
