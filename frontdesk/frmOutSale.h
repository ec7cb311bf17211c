#pragma once

#include "GoodsPicker.h"
#include "Money.h"
#include "OutSaleQueries.h"
#include "OutSaleRules.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The counter sale (外卖): goods sold over the counter without a room. The
// lines are collected in the window only; check-out numbers the sale and
// writes it whole with its stock, its receipt and kitchen tickets in one
// transaction, then clears the window for the next sale. Cash only.
class frmOutSale : public QDialog
{
    Q_OBJECT
public:
    explicit frmOutSale(QWidget *parent = nullptr);

    // The one modeless window: loaded when none is open, else brought to the front.
    static frmOutSale *ShowMe(QWidget *parent = nullptr);
    static frmOutSale *instance();
    // The window shown modally; true when the last thing done was a check-out.
    // expenseID only stands for the last sale number until the first check-out.
    static bool Add(const QString &expenseID, QWidget *parent = nullptr);

    // ---- goods and lines
    void LoadWares();
    void quickEntry();
    // Adds the picked goods as a line; true when a line was added.
    bool AddLine();
    void DeleteLine();
    void showRemark();
    void ResetEntry();

    // ---- payment and check-out
    // The cash check; a refusal is told and the focus goes to 现金.
    bool CheckPay();
    // Check-out; true when the sale was saved.
    bool SaveData();
    void ClearForm();

    bool result() const { return m_result; }
    QString lastSaleID() const { return m_lastSaleID; }
    Money runningCost() const { return m_lines.cost(); }
    // Columns of lvwDetail.
    enum class Column { Name, Num, Price, Due, Free, Remark };

    QLabel *lblAllDiscount;
    QLabel *lblThisSum;
    GoodsPicker *picker;
    QLineEdit *txtInput;
    QPushButton *chkAdd;
    QPushButton *cmdWareAdd;
    QTabWidget *ctabThis;
    FieldList<GoodsPicker::Column> *lvwWare;
    QTreeWidget *tvWare;
    QLineEdit *txtNum;
    QCheckBox *chkFree;
    QPushButton *cmdAdd;
    QPushButton *cmdDel;
    QPushButton *cmdDescription;
    FieldList<Column> *lvwDetail;
    QLineEdit *txtExpenseMoney;
    QLineEdit *txtDiscount;
    QLineEdit *txtNoMoney;
    QLineEdit *txtOughtMoney;
    QLineEdit *txtFactPay;
    QLineEdit *txtTemp;
    QLineEdit *txtDesc;
    QCheckBox *chkPrint;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc, 取消 and the title bar: papers of a sale not in the books went
    // out, so the cashier is asked first.
    void reject() override;

private:
    void Init();
    void buildLayout();
    void ShowThisSum();
    void showAmountDue();
    void settleChanged();
    void cashChanged();
    void checkAllowance();
    void focusSettle();
    // 结算 as it counts: to the fen; nothing when its text is past what the box takes.
    std::optional<Money> settleAmount() const;
    // Shows 结算 to the fen when the typed text held more decimals.
    void showWhenLeft(QLineEdit *box);

    OutSaleRules::Lines m_lines;
    Money m_due; // 应收 as last shown
    QString m_lastSaleID;
    // What a failed check-out of the sale in the window already printed.
    OutSaleQueries::Sent m_sent;
    bool m_result = false;
    bool m_clearing = false;
    bool m_inAllowance = false;
};
