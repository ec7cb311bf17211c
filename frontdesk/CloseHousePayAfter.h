#pragma once

#include "CheckoutQueries.h"
#include "FieldList.h"

#include <QGroupBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The bills on account ("挂帐单据") of checkout's settlement mode: a signer
// search, the list of bills and their total. The window settles the bill
// chosen in the list.
class CloseHousePayAfter : public QGroupBox
{
    Q_OBJECT
public:
    explicit CloseHousePayAfter(QWidget *parent);

    QLineEdit *txtjzrInfo;
    QPushButton *cmdFindjzrinfo;
    ConfiguredList<CheckoutQueries::OnAccountField> *lvwPayAfter;
    QLabel *lblSumGZ;

    // Empties the list and its total.
    void clearBills();
    // Lists the bills whose signer contains the search text, and their
    // total; a list that cannot be read shows its box and stays empty.
    void listBills();
    // The bill key of a row of the list.
    QString billOfRow(int row) const;
};
