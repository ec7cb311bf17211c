#pragma once

#include "Money.h"
#include "StockDocWindow.h"

class QComboBox;

// Stock-in document: purchase and return lines, each with its own supplier,
// saved with the header in one transaction; while stock keeping is on each
// line moves its goods item's stock and weighted unit cost.
class frmWareIn : public StockDocWindow
{
    Q_OBJECT
public:
    explicit frmWareIn(QWidget *parent = nullptr);

    // Modal; true when a document was saved.
    bool Add();

    // The unit price the window shows for a quantity and an amount, to the
    // fen as the line stores it.
    static QString priceText(const QString &num, const QString &money);

    // Adds the entered line (a return line with isReturn); false when a
    // check failed.
    bool AddLine(bool isReturn);
    bool CheckLine();
    // The sum of the lines' amounts into the total box.
    void SumMoney();
    // The document total: the sum of the lines' amounts (each to the fen)
    // unless another total was typed over it, which is kept to the fen too.
    Money total() const { return m_total; }

    QComboBox *imgcmbSupplier;
    QLineEdit *txtSumMoney;
    QPushButton *cmdWareOut;

protected:
    Result<void> Store(const StockDocQueries::Header &header, const QVector<StockDocQueries::Line> &lines) override;
    void linesChanged() override { SumMoney(); }
    bool checkDocument() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CalcPrice();

    // The line as CheckLine read it.
    Quantity m_lineNum;
    Money m_lineMoney;
    // The sum of the lines and the text it was shown as; the total saved.
    Money m_sum;
    QString m_sumText;
    Money m_total;
};
