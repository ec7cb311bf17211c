#pragma once

#include "BillLineLists.h"
#include "GoodsPicker.h"
#include "Money.h"
#include "SalePrice.h"

#include <QDialog>
#include <QHash>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Consumption entry (消费明细): goods and services onto the open bill of a
// room, one line at a time, each line with its stock change in one short
// transaction. The lines saved while the window is shown form one batch,
// which can be deleted again and which prints as one consumption ticket and
// its kitchen tickets when the window closes. The left half picks goods by
// list, by type tree or by mnemonic, each at its sale price of the moment
// the goods were filled.
class frmExpenseDetail : public QDialog
{
    Q_OBJECT
public:
    explicit frmExpenseDetail(QWidget *parent = nullptr);

    // Shows the window modally on the bill; true when the last attempted
    // addition of the batch saved a line.
    static bool Add(const QString &expenseID, QWidget *parent = nullptr);

    // ---- goods (left half) ---------------------------------------------------
    // Fills the type tree's folders and both goods views.
    void LoadWares();
    // Selects the first list item whose whole mnemonic equals code (case
    // ignored), shows the list page; the row, or -1.
    int FindWareByMnemonic(const QString &code);
    // The picked goods key (without its prefix), "" for none.
    QString GetSelectedWareID() const;
    // Quick entry's Enter.
    void quickEntry();

    // ---- lines (right half) ------------------------------------------------
    // Adds the picked goods as a line; true when a line was saved.
    bool SaveData();
    void DeleteLine();
    void showRemark();
    // The window's way out: the batch's tickets, then closing.
    void CloseAndPrint();

    QString expenseID() const { return m_expenseID; }
    QString batchCode() const { return m_batchCode; }
    bool result() const { return m_result; }

    GoodsPicker *picker;
    QLineEdit *txtInput;
    QPushButton *chkAdd;
    QPushButton *cmdWareAdd;
    QLineEdit *txtNum;
    QCheckBox *chkFree;
    QComboBox *cmbSteward;
    QTabWidget *ctabThis;
    FieldList<GoodsPicker::Column> *lvwWare;
    QTreeWidget *tvWare;
    QPushButton *cmdAdd;
    QPushButton *cmdDel;
    QPushButton *cmdDescription;
    QCheckBox *chkPrintThis;
    QPushButton *cmdClose;
    BillLineLists::LineList *lvwDetail;
    QLabel *lblTheCode;
    QLabel *lblEmployee;
    QLabel *lblAllDiscount;
    QLabel *lblThisSum;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Init();
    void LoadBill();
    void ShowNewLine(const QString &detailID, const QString &wareID, const QVector<QVariant> &cells, bool gift);
    void ShowThisSum();
    void ResetEntry();
    void setDeleteState(int row);

    QString m_expenseID;
    QString m_batchCode;
    QString m_theCode;
    bool m_result = false;
    QSet<QString> m_batchLines; // DetailIDs saved in this batch
};
