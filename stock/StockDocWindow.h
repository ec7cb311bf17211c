#pragma once

#include "FieldList.h"
#include "FormHelpers.h"
#include "Money.h"
#include "Quantity.h"
#include "Result.h"
#include "StockDocQueries.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the stock-in and the overflow/loss windows share: the header boxes,
// the goods lookup by mnemonic, the line boxes, the list of lines and the
// save of the whole document with its error box. Each window lays the boxes
// out and adds its own.
class StockDocWindow : public QDialog
{
    Q_OBJECT
public:
    QDateEdit *dtpInTime;
    QLineEdit *txtTheCode;
    QLineEdit *txtTheJB;
    QLineEdit *txttheDesc;
    QLineEdit *txtMnemonics;
    QLineEdit *txtWareName;
    QLineEdit *txtWareUnit;
    QLineEdit *txtNum;
    QLineEdit *txtTheMoney;
    QLineEdit *txtPrice;
    QLineEdit *txtWareDesc;
    // Columns of lvwThis: both windows show the first five; the stock-in
    // adds the supplier's key (hidden) and name.
    enum class Column { Name, Num, Price, Money, Desc, SupplierID, Supplier };
    FieldList<Column> *lvwThis;
    QPushButton *cmdAdd;
    QPushButton *cmdDel;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // True once a document was saved.
    bool result() const { return m_result; }
    // The goods item found last ("" when none is current).
    QString currentWareID() const { return m_wareID; }

    // Looks the goods item up by the mnemonic box; true when found. With
    // moveOn the quantity box gets the focus.
    bool FindWareByMnemonics(bool moveOn);
    // Removes the selected line (none selected: nothing).
    void DeleteLine();
    // Saves the document; true when stored (the window then closes).
    bool SaveData();

protected:
    StockDocWindow(const QString &name, QWidget *parent);
    QLabel *label(const QString &text);
    // A grid of six columns holding the header rows (date, number, handler;
    // remarks) and the goods row (mnemonic, name, unit); rows 3 on are the
    // window's own.
    QGridLayout *headerGrid(const QString &dateLabel, const QString &descLabel);

    // The lines from the values the list's items carry.
    QVector<StockDocQueries::Line> linesFromList() const;
    // Before the save: false (the box shown) stops it.
    virtual bool checkDocument() { return true; }
    StockDocQueries::Header headerFromBoxes() const;
    // Stores the document, or answers why not (nothing stored then).
    virtual Result<void> Store(const StockDocQueries::Header &header, const QVector<StockDocQueries::Line> &lines) = 0;
    // After a line was added or removed.
    virtual void linesChanged() {}
    // The goods found: price for the windows that need it.
    virtual void wareFound(Money price) { Q_UNUSED(price) }
    // Forgets the current goods item and empties the line boxes.
    void clearLineBoxes();
    // Appends a line item showing texts and carrying the exact quantity,
    // unit price and amount that the save stores; answers its row.
    int appendLine(const QStringList &texts, Quantity num, Money price, Money money);

    void keyPressEvent(QKeyEvent *event) override;
    // Enter (or Return) in field runs action.
    static void onEnter(QWidget *field, std::function<void()> action)
    {
        FormHelpers::onEnter(field, std::move(action));
    }
    // Enter moves on to the next field, as Tab does.
    static void enterToNext(QWidget *field) { FormHelpers::enterMovesOn({field}); }

    QString m_wareID;
    bool m_result = false;
    bool m_lookingUp = false;
};
