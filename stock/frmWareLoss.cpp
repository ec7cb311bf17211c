/*
 * Runs the overflow and loss document window. Finding a goods item hands its sale price to
 * wareFound, and the operator then types a signed quantity and a remark. AddLine checks these,
 * values the line and appends it to the list kept by StockDocWindow. The base window's price and
 * amount boxes stay hidden, so m_price carries the price from wareFound to AddLine and is cleared
 * after each added line. Store passes the header, the lines and whether stock keeping is on to the
 * save query, and hands back only a failure.
 */
#include "frmWareLoss.h"

#include "Dialogs.h"
#include "DynamicHelp.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormHelpers.h"
#include "ListView.h"
#include "Money.h"
#include "SingleInstance.h"
#include "StockCost.h"
#include "Utils.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>

frmWareLoss *frmWareLoss::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmWareLoss>([parent] { return new frmWareLoss(parent); });
}

frmWareLoss::frmWareLoss(QWidget *parent) : StockDocWindow(QStringLiteral("frmWareLoss"), parent)
{
    setWindowTitle(QStringLiteral("商品报溢/报损"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Neither box is typed into: the price comes through wareFound and the amount is worked out in
    // AddLine.
    txtPrice->hide();
    txtTheMoney->hide();

    lvwThis->addColumn(QStringLiteral("WareName"), QStringLiteral("商品名称"), 160);
    lvwThis->addColumn(QStringLiteral("num"), QStringLiteral("数量"), 70, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), 80, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("theMoney"), QStringLiteral("金额"), 90, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("wareDesc"), QStringLiteral("备注"), 180);

    auto *hint = label(QStringLiteral("商品数量输入正数为报溢 负数为报损"));
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: blue;"));

    auto *g = headerGrid(QStringLiteral("报溢日期"), QStringLiteral("报溢备注"));
    g->addWidget(label(QStringLiteral("报溢数量")), 3, 0);
    g->addWidget(txtNum, 3, 1);
    g->addWidget(hint, 3, 2, 1, 4);
    g->addWidget(label(QStringLiteral("备注")), 4, 0);
    g->addWidget(txtWareDesc, 4, 1, 1, 3);
    g->addWidget(cmdAdd, 4, 4, 1, 2);

    auto *foot = new QHBoxLayout;
    foot->addWidget(cmdDel);
    foot->addStretch();
    foot->addWidget(OKButton);
    foot->addWidget(CancelButton);

    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addWidget(lvwThis, 1);
    main->addLayout(foot);
    setFixedSize(680, 460);

    setTabOrder(dtpInTime, txtTheCode);
    setTabOrder(txtTheCode, txtTheJB);
    setTabOrder(txtTheJB, txttheDesc);
    setTabOrder(txttheDesc, txtMnemonics);
    setTabOrder(txtMnemonics, txtNum);
    setTabOrder(txtNum, txtWareDesc);
    setTabOrder(txtWareDesc, cmdAdd);
    // These boxes get enterToNext. txtMnemonics is not among them, although it is in the tab order
    // above.
    for (QWidget *w :
         {static_cast<QWidget *>(dtpInTime), static_cast<QWidget *>(txtTheCode), static_cast<QWidget *>(txtTheJB),
          static_cast<QWidget *>(txttheDesc), static_cast<QWidget *>(txtNum), static_cast<QWidget *>(txtWareDesc)})
        enterToNext(w);
    connect(cmdAdd, &QPushButton::clicked, this, &frmWareLoss::AddLine);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    DynamicHelp::ShowHelp(objectName(), QString());
}

void frmWareLoss::wareFound(Money price)
{
    m_price = price;
    txtPrice->setText(price.toString(2));
}

bool frmWareLoss::CheckLine()
{
    auto fail = [this](QWidget *field, const QString &text) {
        ErrorTrap::show(Failure::refusal(text, Failure::Icon::Information).focusOn(field), this);
        return false;
    };
    // An empty m_wareID means no goods item is chosen yet. The refusal puts the focus on the
    // mnemonic box so one can be looked up.
    if (m_wareID.isEmpty())
        return fail(txtMnemonics, QStringLiteral("请输入商品助记符！"));
    // The quantity is read here only to check it, with the message for an empty box; AddLine reads
    // the same text again.
    return FormHelpers::readLineQuantity(txtNum, QStringLiteral("请输入商品数量！")).has_value();
}

bool frmWareLoss::AddLine()
{
    if (!CheckLine())
        return false;
    Quantity num;
    // CheckLine has just accepted this text, so the result of readLine is not checked a second
    // time.
    Quantity::readLine(txtNum->text(), num);
    // Valued when the line is added: the quantity times the goods item's
    // sale price as shown (to the fen), the amount to the fen.
    // An amount past what an amount box takes (a big quantity at a big or
    // damaged price) is refused, never wrapped.
    std::optional<Money> amount;
    try {
        amount = StockDocQueries::lossAmount(num, m_price);
    } catch (const Failure::Raised &) {}
    if (!amount || !amount->fitsEntry()) {
        ErrorTrap::show(Failure::refusal(Money::entryRangeText(), Failure::Icon::Information).focusOn(txtNum), this);
        return false;
    }
    const Money price = StockDocQueries::toFen(m_price);
    appendLine({txtWareName->text(), num.toString(), price.toString(2), amount->toString(2), txtWareDesc->text()}, num,
               price, *amount);
    clearLineBoxes();
    // Cleared so that the next line cannot take this item's price before another wareFound
    // arrives.
    m_price = Money();
    txtMnemonics->setFocus();
    return true;
}

Result<void> frmWareLoss::Store(const StockDocQueries::Header &header, const QVector<StockDocQueries::Line> &lines)
{
    // Only whether the save failed matters here. The text it returns is dropped, and success is an
    // empty result.
    const Result<QString> saved = StockDocQueries::saveWareLoss(header, lines, StockCost::isKeepingStock());
    if (!saved)
        return saved.failure();
    return {};
}
