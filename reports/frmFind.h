#pragma once

#include "BillLineLists.h"
#include "Failure.h"
#include "FindPrints.h"
#include "PeriodFrame.h"

#include <optional>

class QCheckBox;
class QLabel;
class QTabWidget;

// The business query "营业查询": the room bills closed and the counter sales
// made in a period with their totals, the lines of a bill or sale on a
// click, and the two printouts of the last bill query.
class frmFind : public PeriodFrame
{
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);

    // Shows the one window (loading it when needed), selects the period and
    // runs the query.
    static frmFind *ShowMe(int period, QWidget *parent = nullptr);
    static frmFind *instance();

    void FindData() override;
    void LoadExpense();
    void LoadOutsale();
    void lvwExpense_ItemClick();
    void lvwOutsale_ItemClick();
    void cmdPrint_Click();
    void cmdFindPrintOK_Click();

    // What the printouts take: the last bill query with its period and totals.
    // Invalid (no rows kept) until a bill query ran through.
    bool hasPrintData() const { return m_havePrintData; }
    FindPrints::Source printSource() const;

    enum class ExpenseColumn {
        ExpenseID,
        MarkerCode,
        TheCode,
        Employee,
        OpenTime,
        OpenOperator,
        CloseTime,
        CloseOperator,
        CustomerNum,
        StartMoney,
        VoucherState,
        TheMoney,
        OughtMoney,
        FactPay,
        CashPay,
        ChongzhiPay,
        FreePay,
        Description,
        CloseDesc
    };

    QCheckBox *chkShowAll;
    QPushButton *cmdPrint;
    QPushButton *cmdFindPrintOK;
    QTabWidget *ctbThis;
    FieldList<ExpenseColumn> *lvwExpense;
    BillLineLists::LineList *lvwDetail;
    ListView *lvwOutSale;
    BillLineLists::LineList *lvwOutSaleDetail;
    QLabel *lblSumNum;
    QLabel *lblSumStartMoney;
    QLabel *lblSumMoney;
    QLabel *lblCashPay;
    QLabel *lblSumChongzhi;
    QLabel *lblSumFreePay;
    QLabel *lblSumExpenseMoney;
    QLabel *lblSumMoneyOutsale;
    QLabel *lblSumExpenseMoneyOutsale;

protected:
    ListView *listToExport() override;

private:
    static void setDesignLineColumns(ListView *list);

    ReportData m_bills;
    QDateTime m_billStart;
    QDateTime m_billEnd;
    bool m_havePrintData = false;
    // A listed figure stored as no number: the bill list and the statement
    // print nothing (the bills', and the counter sales' for the statement).
    std::optional<Failure> m_printRefusal;
    std::optional<Failure> m_saleRefusal;
};
