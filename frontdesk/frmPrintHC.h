#pragma once

#include "FieldList.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The kitchen-ticket reprint window: the tickets numbered in the last two
// hours (room bills first, then counter sales), narrowed by part of a ticket
// number, and the chosen batch's tickets printed again with their stored
// numbers and the mark "补". Modeless, one instance.
class frmPrintHC : public QDialog
{
    Q_OBJECT
public:
    // Shows the one window, loading it when it is not open; an open window is
    // only brought to the front.
    static frmPrintHC *ShowMe(QWidget *parent = nullptr);
    // The open window, or null.
    static frmPrintHC *instance();

    // Fills the list with the tickets of the last two hours.
    void LoadList();
    // Reloads, then keeps the tickets whose number contains the search text.
    void FindSlip();
    // Reprints the selected row's batch; a box asks for a row when none is.
    void reprint();

    // Columns of lvwThis.
    enum class Column { PrintNo, TheCode, ExpenseID, Time, ThisCode };

    QLabel *Label1;
    QLineEdit *txtThis;
    QPushButton *Command1;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    FieldList<Column> *lvwThis;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frmPrintHC(QWidget *parent = nullptr);
    void addTickets(bool isOutsale, const QDateTime &since);
};
