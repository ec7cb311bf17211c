/*
 * Builds the stock-in window on top of StockDocWindow, looks a goods item up by its mnemonic when
 * that box is left, and shows a unit price worked from the quantity and amount as they are typed.
 * 进货 and 退货 both run CheckLine, then AddLine, which appends a line (negated for a return) with the
 * chosen supplier and refreshes the sum. Before a save, checkDocument settles the total: either
 * the shown sum or a figure typed over it. Store then sets the header's supplier and that total,
 * gives each line the supplier held in its list row's hidden column, and saves through
 * StockDocQueries::saveWareIn with the current stock-keeping setting.
 */
#include "frmWareIn.h"

#include "BillLineLists.h"
#include "Dialogs.h"
#include "DynamicHelp.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "StockCost.h"
#include "Utils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmWareIn::frmWareIn(QWidget *parent) : StockDocWindow(QStringLiteral("frmWareIn"), parent)
{
    setWindowTitle(QStringLiteral("进货管理"));
    cmdAdd->setText(QStringLiteral("进货"));
    cmdWareOut = new QPushButton(QStringLiteral("退货"), this);
    cmdWareOut->setObjectName(QStringLiteral("cmdWareOut"));
    cmdWareOut->setAutoDefault(false);
    imgcmbSupplier = new QComboBox(this);
    imgcmbSupplier->setObjectName(QStringLiteral("imgcmbSupplier"));
    txtSumMoney = FormParts::lineEdit(this, "txtSumMoney", 10);

    // The column order here is the order of the fields AddLine passes to appendLine. Store reads
    // each line's supplier back from the hidden SupplierID column, which has zero width.
    lvwThis->addColumn(QStringLiteral("WareName"), QStringLiteral("商品名称"), 150);
    lvwThis->addColumn(QStringLiteral("num"), QStringLiteral("数量"), 60, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("theMoney"), QStringLiteral("金额"), 80, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("wareDesc"), QStringLiteral("备注"), 130);
    lvwThis->addColumn(QStringLiteral("SupplierID"), QStringLiteral("供应商ID"), 0);
    lvwThis->addColumn(QStringLiteral("SupplierName"), QStringLiteral("供应商"), 130);
    lvwThis->setColumnHidden(Column::SupplierID, true);

    auto *head = headerGrid(QStringLiteral("进货日期"), QStringLiteral("进货备注"));
    head->addWidget(label(QStringLiteral("货物数量")), 3, 0);
    head->addWidget(txtNum, 3, 1);
    head->addWidget(label(QStringLiteral("金额")), 3, 2);
    head->addWidget(txtTheMoney, 3, 3);
    head->addWidget(label(QStringLiteral("单价")), 3, 4);
    head->addWidget(txtPrice, 3, 5);
    head->addWidget(label(QStringLiteral("供应商")), 4, 0);
    head->addWidget(imgcmbSupplier, 4, 1);
    head->addWidget(label(QStringLiteral("备注")), 4, 2);
    head->addWidget(txtWareDesc, 4, 3);
    auto *adds = new QHBoxLayout;
    adds->addWidget(cmdAdd);
    adds->addWidget(cmdWareOut);
    head->addLayout(adds, 4, 4, 1, 2);

    auto *foot = new QHBoxLayout;
    foot->addWidget(label(QStringLiteral("合计金额:")));
    foot->addWidget(txtSumMoney);
    foot->addWidget(cmdDel);
    foot->addStretch();
    foot->addWidget(OKButton);
    foot->addWidget(CancelButton);

    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(label(QStringLiteral("商品进货记录")));
    main->addWidget(lvwThis, 1);
    main->addLayout(foot);
    setFixedSize(720, 520);

    setTabOrder(dtpInTime, txtTheCode);
    setTabOrder(txtTheCode, txtTheJB);
    setTabOrder(txtTheJB, txttheDesc);
    setTabOrder(txttheDesc, txtMnemonics);
    setTabOrder(txtMnemonics, txtNum);
    setTabOrder(txtNum, txtTheMoney);
    setTabOrder(txtTheMoney, imgcmbSupplier);
    setTabOrder(imgcmbSupplier, txtWareDesc);
    setTabOrder(txtWareDesc, cmdAdd);

    // Enter moves on from each of these boxes. The mnemonic box is left out: leaving it is handled
    // by the event filter installed below.
    for (QWidget *w :
         {static_cast<QWidget *>(dtpInTime), static_cast<QWidget *>(txtTheCode), static_cast<QWidget *>(txtTheJB),
          static_cast<QWidget *>(txttheDesc), static_cast<QWidget *>(txtNum), static_cast<QWidget *>(imgcmbSupplier),
          static_cast<QWidget *>(txtWareDesc)})
        enterToNext(w);
    // The amount skips the supplier: it mostly stays as it is.
    onEnter(txtTheMoney, [this] { FormHelpers::SelectControl(txtWareDesc); });
    txtMnemonics->installEventFilter(this);

    // The price box is rewritten on every keystroke in either the quantity box or the amount box.
    connect(txtNum, &QLineEdit::textChanged, this, &frmWareIn::CalcPrice);
    connect(txtTheMoney, &QLineEdit::textChanged, this, &frmWareIn::CalcPrice);
    // Both buttons add a line through the same checks; only the sign of the quantity and the
    // amount differs.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddLine(false); });
    connect(cmdWareOut, &QPushButton::clicked, this, [this] { AddLine(true); });

    ErrorTrap::runRead([this] { BillLineLists::LoadSupplierCombo(imgcmbSupplier, false); });
    DynamicHelp::ShowHelp(objectName(), QString());
}

bool frmWareIn::Add()
{
    // Reset before each modal run, so a save in an earlier run does not show through; it is read
    // once execModal returns.
    m_result = false;
    Dialogs::execModal(this);
    return m_result;
}

bool frmWareIn::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the mnemonic box looks the goods up, unless it is found already.
    // Not when the window is left (its activation, a popup) or closed: 取消
    // takes the focus first, Esc hides the window.
    if (watched == txtMnemonics && event->type() == QEvent::FocusOut && m_wareID.isEmpty()
        && !txtMnemonics->text().trimmed().isEmpty()) {
        // A window deactivation, a popup or a move to 取消 takes the focus without any lookup; the
        // lookup waits until the user returns and leaves the box again.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != CancelButton) {
            // Once the box has lost the focus for good, so the box's refusal
            // selects the code and nothing undoes it.
            QTimer::singleShot(0, this, [this] {
                // Rechecked when the timer fires, because the window may have been hidden or the
                // item found in the meantime.
                if (isVisible() && m_wareID.isEmpty() && !txtMnemonics->text().trimmed().isEmpty())
                    FindWareByMnemonics(false);
            });
        }
    }
    return StockDocWindow::eventFilter(watched, event);
}

// Never shows an error: bad or oversized text simply gives "0". For example, a quantity of "0"
// with any amount gives "0" and stockInPrice is never called.
QString frmWareIn::priceText(const QString &num, const QString &money)
{
    // Shown while typing: a quantity or an amount past what its box takes
    // shows no price until it is mended (the line's check tells why).
    Quantity q;
    Money amount;
    // fromText can raise Failure::Raised. Text the user is still typing shows a price of 0 rather
    // than a message.
    try {
        q = Quantity::fromText(num);
        amount = Money::fromText(money);
    } catch (const Failure::Raised &) {
        return QStringLiteral("0");
    }
    if (q.isZero())
        return QStringLiteral("0");
    if (!amount.fitsEntry())
        return QStringLiteral("0");
    return StockDocQueries::stockInPrice(q, amount).toString(2);
}

void frmWareIn::CalcPrice()
{
    txtPrice->setText(priceText(txtNum->text(), txtTheMoney->text()));
}

bool frmWareIn::CheckLine()
{
    // Shows an information refusal with the focus on the offending box and returns false, so each
    // check below can return it directly.
    auto fail = [this](QWidget *field, const QString &text) {
        ErrorTrap::show(Failure::refusal(text, Failure::Icon::Information).focusOn(field), this);
        return false;
    };
    // The checks run in this order: supplier, goods item, quantity, amount. Only the first one
    // that fails is reported.
    if (imgcmbSupplier->currentIndex() < 0)
        return fail(imgcmbSupplier, QStringLiteral("请选择供应商！"));
    if (m_wareID.isEmpty())
        return fail(txtMnemonics, QStringLiteral("请输入商品助记符！"));
    const std::optional<Quantity> num = FormHelpers::readLineQuantity(txtNum, QStringLiteral("请输入商品数量！"));
    // On nullopt, CheckLine adds no message of its own.
    if (!num)
        return false;
    // AddLine uses m_lineNum and m_lineMoney only after CheckLine has succeeded, so both are
    // always those of the line being added.
    m_lineNum = *num;
    Money &money = m_lineMoney;
    switch (Money::readEntry(txtTheMoney->text(), money)) {
    case Money::Read::Ok:
        break;
    case Money::Read::NotNumber:
        return fail(txtTheMoney, QStringLiteral("请输入商品金额！"));
    case Money::Read::OutOfRange:
        return fail(txtTheMoney, Money::entryRangeText());
    }
    return true;
}

bool frmWareIn::AddLine(bool isReturn)
{
    if (!CheckLine())
        return false;
    // Price and amount to the fen, the price from the amount as typed; a
    // return negates the quantity and the amount, not the price.
    const Money price = StockDocQueries::stockInPrice(m_lineNum, m_lineMoney);
    // A return of 3 items for an amount of 10 gives a quantity of -3, an amount of -10 to the fen,
    // and the same positive price as a purchase.
    const Quantity num = isReturn ? -m_lineNum : m_lineNum;
    const Money typed = StockDocQueries::toFen(m_lineMoney);
    const Money money = isReturn ? -typed : typed;
    appendLine({txtWareName->text(), num.toString(), price.toString(2), money.toString(2), txtWareDesc->text(),
                NewID::GetKeyID(imgcmbSupplier->currentData().toString()), imgcmbSupplier->currentText()},
               num, price, money);
    // The sum is refreshed after every added line; the line boxes are then cleared and the focus
    // goes back to the mnemonic box for the next item.
    SumMoney();
    clearLineBoxes();
    txtMnemonics->setFocus();
    return true;
}

// Sums the stored Money values, not the shown text. It keeps both the sum and the text it was
// shown as, so checkDocument can tell whether the user typed over it. It is also run whenever the
// lines change.
void frmWareIn::SumMoney()
{
    Money sum;
    for (int row = 0; row < lvwThis->itemCount(); ++row)
        sum += lvwThis->value(row, Column::Money).value<Money>();
    m_sum = sum;
    m_sumText = FormControl::plainNumberText(sum);
    txtSumMoney->setText(m_sumText);
}

bool frmWareIn::checkDocument()
{
    // The box is open to typing: what was typed over the sum is the total.
    const QString text = txtSumMoney->text();
    // Unchanged text takes the exact sum, not a reparse of its shown form.
    if (text == m_sumText) {
        m_total = m_sum;
        return true;
    }
    // A cleared box saves a zero total, not the sum of the lines.
    if (text.trimmed().isEmpty()) {
        m_total = Money();
        return true;
    }
    Money typed;
    const Money::Read read = Money::readEntry(text, typed);
    if (read == Money::Read::Ok) {
        // A figure typed over the sum, such as 29.5, becomes the total to the fen, whatever the
        // lines add up to.
        m_total = StockDocQueries::toFen(typed);
        return true;
    }
    ErrorTrap::show(
        Failure::refusal(read == Money::Read::NotNumber ? QStringLiteral("请输入合计金额！") : Money::entryRangeText(),
                         Failure::Icon::Information)
            .focusOn(txtSumMoney),
        this);
    return false;
}

Result<void> frmWareIn::Store(const StockDocQueries::Header &header, const QVector<StockDocQueries::Line> &lines)
{
    StockDocQueries::Header h = header;
    // The header takes the supplier chosen in the box at save time, or stays empty when none is
    // chosen.
    h.supplierID = imgcmbSupplier->currentIndex() >= 0 ? NewID::GetKeyID(imgcmbSupplier->currentData().toString())
                                                       : QString();
    h.sumMoney = m_total;
    QVector<StockDocQueries::Line> withSuppliers = lines;
    // Line k takes the supplier from list row k, so the lines must arrive in list order.
    for (int row = 0; row < withSuppliers.size(); ++row)
        withSuppliers[row].supplierID = lvwThis->text(row, Column::SupplierID);
    // Whether stock is kept is read at save time and passed along to the save.
    const Result<QString> saved = StockDocQueries::saveWareIn(h, withSuppliers, StockCost::isKeepingStock());
    if (!saved)
        return saved.failure();
    // Only success or failure is passed on; the key the save returns is dropped.
    return {};
}
