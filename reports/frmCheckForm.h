#pragma once

#include "Failure.h"
#include "ListWindowBase.h"
#include "Money.h"

#include <QStringList>
#include <optional>

class ListView;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The cashier reconciliation "收银员对帐": the signed-in cashier's bills and
// counter sales not yet reconciled (bills on account excepted) with three
// totals; 对帐 marks exactly the listed rows and records the reconciled total.
// A listed figure stored as no number shows as damaged, the totals too, and
// 对帐 refuses naming its bill or sale and field.
class frmCheckForm : public ListWindowBase
{
    Q_OBJECT
public:
    // Shows the window modally for the signed-in operator; true when a
    // reconciliation was saved.
    static bool Edit(const QString &operatorID);
    // Answers false and shows nothing.
    static bool Add() { return false; }

    explicit frmCheckForm(QWidget *parent = nullptr);

    // Lists the cashier's rows and totals afresh.
    void LoadData();
    // Marks the listed rows and writes the reconciliation in one
    // transaction; a box follows once it is committed or rolled back.
    void cmdOK_Click();

    bool result() const { return m_result; }

    QLineEdit *txtShouyin;
    QLineEdit *txtFactPay;
    QLineEdit *txtCashPay;
    QLineEdit *txtFreePay;
    QTabWidget *ctbThis;
    ListView *lvwExpense;
    ListView *lvwOutsale;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    ListView *exportList() const override;

private:
    QString m_cashier;
    QStringList m_bills;
    QStringList m_sales;
    Money m_factPay; // of both lists, exact
    // The first listed figure stored as no number: no total is shown or
    // recorded until it is mended.
    std::optional<Failure> m_damaged;
    bool m_result = false;
};
