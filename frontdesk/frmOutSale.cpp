/*
 * Runs the counter-sale window, with a goods picker on the left and the sale's lines and payment
 * panel on the right. Each line lives both in m_lines, which gives totals, cost and the saved
 * lines, and as a row in lvwDetail under the same "K"-prefixed key; AddLine and DeleteLine change
 * m_lines first and touch the list only when it accepts. Amounts flow from m_lines to m_due and
 * the 应收 box, which is copied into 结算, whose change recomputes the discount and resets the cash
 * box, whose change recomputes the change; m_clearing silences this chain while ClearForm resets
 * the boxes. SaveData validates the payment, builds a CounterSales sale from both line stores and
 * hands it to OutSaleQueries::save, with m_sent tracking what earlier tries already sent. The
 * window is shown either as a shared instance (ShowMe) or modally (Add).
 */
#include "frmOutSale.h"

#include "AppState.h"
#include "BillLineLists.h"
#include "CheckoutRules.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "GoodsPicker.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "OutSaleQueries.h"
#include "Quantity.h"
#include "Result.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StockCost.h"
#include "Utils.h"
#include "frmDetailInfo.h"
#include "mdThisPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace CheckoutRules;

namespace {

// Used as the window's object name and as the context that ErrorTrap reports failures under.
const QString FormName = QStringLiteral("frmOutSale");
const QString ThisSumCaption = QStringLiteral("本次消费: ");

// Right-aligned amount box of minimum width 110. Disabled boxes are display only and are filled by
// code.
QLineEdit *amountBox(const char *name, bool enabled = true)
{
    QLineEdit *e = FormParts::lineEdit(nullptr, QLatin1String(name));
    e->setEnabled(enabled);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}

} // namespace

frmOutSale::frmOutSale(QWidget *parent) : QDialog(parent)
{
    FormParts::prepareDialog(this, FormName, QStringLiteral("外卖"));
    buildLayout();

    // The picker's add request and the sell button both go through AddLine, so they apply the same
    // checks.
    connect(picker, &GoodsPicker::addRequested, this, [this] { AddLine(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(cmdDescription, &QPushButton::clicked, this, [this] { showRemark(); });
    // Double-clicking a line returns it, the same as the Del key and button.
    connect(lvwDetail, &ListView::itemDoubleClicked, this, [this](int) { DeleteLine(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        // Cleared so that Add answers false after Cancel, even when an earlier sale in this window
        // was saved.
        m_result = false;
        close();
    });

    // The payment boxes follow one another as their texts change.
    connect(txtExpenseMoney, &QLineEdit::textChanged, this, [this](const QString &text) {
        // While ClearForm runs, 应收 is cleared without being copied into 结算.
        if (!m_clearing)
            txtOughtMoney->setText(text);
    });
    connect(txtOughtMoney, &QLineEdit::textChanged, this, [this] { settleChanged(); });
    connect(txtFactPay, &QLineEdit::textChanged, this, [this] { cashChanged(); });

    // Each shortcut belongs to the window, so it fires whichever child has the focus.
    const auto shortcut = [this](int key, std::function<void()> action) {
        auto *s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut(Qt::Key_F2, [this] { FormHelpers::SelectControl(txtInput); });
    shortcut(Qt::Key_F3, [this] { FormHelpers::SelectControl(txtNum); });
    shortcut(Qt::Key_F4, [this] { SaveData(); });
    shortcut(Qt::Key_F5, [this] { AddLine(); });
    shortcut(Qt::Key_F9, [this] { focusSettle(); });
    // The keypad's * reaches the window before the focused box.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The filter installed above covers only the children that exist at this point; widgets
    // created later are not watched.
    FormHelpers::selectAllOnFocus({txtOughtMoney, txtFactPay, txtTemp});
    // Enter moves through the payment boxes in the tab order that buildLayout sets.
    FormHelpers::enterMovesOn({txtOughtMoney, txtFactPay, txtTemp, txtDesc});
}

// Creates and places every widget. The constructor's connections and filters rely on the pointers
// set here, so it must run first.
void frmOutSale::buildLayout()
{
    QFont bold = font();
    bold.setBold(true);
    lblAllDiscount = new QLabel;
    lblAllDiscount->setObjectName(QStringLiteral("lblAllDiscount"));
    lblAllDiscount->setAlignment(Qt::AlignCenter);
    lblAllDiscount->setFont(bold);
    lblAllDiscount->setStyleSheet(QStringLiteral("color: #b00000;"));

    picker = new GoodsPicker(GoodsPicker::Kind::CounterSale, lblAllDiscount, FormName);
    // The search box, tabs and goods lists belong to the picker; the form keeps pointers to them
    // for its shortcuts, key filter and ResetEntry.
    txtInput = picker->txtInput;
    chkAdd = picker->chkAdd;
    cmdWareAdd = picker->cmdWareAdd;
    ctabThis = picker->ctabThis;
    lvwWare = picker->lvwWare;
    tvWare = picker->tvWare;

    txtNum = FormParts::lineEdit(nullptr, QStringLiteral("txtNum"));
    txtNum->setText(QStringLiteral("1"));
    txtNum->setFixedWidth(80);
    chkFree = new QCheckBox(QStringLiteral("赠送"));
    chkFree->setObjectName(QStringLiteral("chkFree"));
    cmdAdd = FormParts::button(nullptr, QStringLiteral("cmdAdd"), QStringLiteral("售货 (F5)"));
    cmdDel = FormParts::button(nullptr, QStringLiteral("cmdDel"), QStringLiteral("退货 (Del)"));
    cmdDescription = FormParts::button(nullptr, QStringLiteral("cmdDescription"), QStringLiteral("备注信息"));

    lvwDetail = new FieldList<Column>;
    lvwDetail->setObjectName(QStringLiteral("lvwDetail"));
    lvwDetail->addColumn(QStringLiteral("WareName"), QStringLiteral("消费项目"), 140);
    lvwDetail->addColumn(QStringLiteral("num"), QStringLiteral("数量"), 55, Qt::AlignRight);
    // Amounts up to the largest a box takes show whole.
    const int moneyWidth = lvwDetail->moneyColumnWidth();
    lvwDetail->addColumn(QStringLiteral("Price"), QStringLiteral("单价"), moneyWidth, Qt::AlignRight);
    lvwDetail->addColumn(QStringLiteral("oughtMoney"), QStringLiteral("金额"), moneyWidth, Qt::AlignRight);
    lvwDetail->addColumn(QStringLiteral("isFree"), QStringLiteral("免费"), 45, Qt::AlignCenter);
    lvwDetail->addColumn(QStringLiteral("Description"), QStringLiteral("备注"), 120);
    // The rows hold the line's quantity, price, amount and gift flag.
    const ListCellFormat money = [](const QVariant &v) { return v.value<Money>().toString(2); };
    // One formatter per column in order: the name shows as stored, and the remark column has no
    // formatter.
    lvwDetail->showFields({{},
                           [](const QVariant &v) { return OutSaleRules::quantityText(v.value<Quantity>()); },
                           money,
                           money,
                           [](const QVariant &v) { return v.toBool() ? QStringLiteral("是") : QString(); }});

    lblThisSum = new QLabel;
    lblThisSum->setObjectName(QStringLiteral("lblThisSum"));
    lblThisSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblThisSum->setFont(bold);

    // 应收, the discount rate and the discount amount are disabled because showAmountDue and
    // settleChanged alone fill them.
    txtExpenseMoney = amountBox("txtExpenseMoney", false);
    txtDiscount = amountBox("txtDiscount", false);
    txtDiscount->setMinimumWidth(60);
    txtDiscount->setMaximumWidth(70);
    txtNoMoney = amountBox("txtNoMoney", false);
    txtOughtMoney = amountBox("txtOughtMoney");
    txtFactPay = amountBox("txtFactPay");
    txtTemp = amountBox("txtTemp");
    // The change is worked out by cashChanged and is never typed.
    txtTemp->setReadOnly(true);
    txtDesc = FormParts::lineEdit(nullptr, QStringLiteral("txtDesc"), 50);
    chkPrint = new QCheckBox(QStringLiteral("打印单据"));
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    OKButton = FormParts::button(nullptr, QStringLiteral("OKButton"), QStringLiteral("结帐 (F4)"));
    CancelButton = FormParts::button(nullptr, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    QFont big = txtOughtMoney->font();
    // The four payment boxes use a bold font 1.3 times the normal point size.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    for (QLineEdit *e : {txtExpenseMoney, txtOughtMoney, txtFactPay, txtTemp})
        e->setFont(big);

    // ---- lines
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("消费数量(F3):")));
    entry->addWidget(txtNum);
    entry->addWidget(chkFree);
    entry->addStretch();
    auto *commands = new QHBoxLayout;
    commands->addWidget(cmdAdd);
    commands->addWidget(cmdDel);
    commands->addWidget(cmdDescription);
    commands->addStretch();
    auto *linesBox = new QGroupBox(QStringLiteral("消费项目列表"));
    auto *linesLayout = new QVBoxLayout(linesBox);
    linesLayout->addWidget(lvwDetail, 1);
    linesLayout->addWidget(lblThisSum);

    // ---- payment
    auto *payBox = new QGroupBox(QStringLiteral("收银 (F9 或 *)"));
    auto *pay = new QGridLayout(payBox);
    const auto label = [](const QString &text) {
        auto *l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    pay->addWidget(label(QStringLiteral("应收")), 0, 0);
    pay->addWidget(txtExpenseMoney, 0, 1);
    pay->addWidget(label(QStringLiteral("折扣")), 0, 2);
    auto *discount = new QHBoxLayout;
    discount->addWidget(txtDiscount);
    discount->addWidget(txtNoMoney, 1);
    pay->addLayout(discount, 0, 3);
    pay->addWidget(label(QStringLiteral("结算")), 1, 0);
    pay->addWidget(txtOughtMoney, 1, 1);
    pay->addWidget(label(QStringLiteral("现金")), 1, 2);
    pay->addWidget(txtFactPay, 1, 3);
    pay->addWidget(label(QStringLiteral("找零")), 2, 0);
    pay->addWidget(txtTemp, 2, 1);
    pay->addWidget(label(QStringLiteral("备注")), 2, 2);
    pay->addWidget(txtDesc, 2, 3);
    pay->setColumnStretch(1, 1);
    pay->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkPrint);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *right = new QVBoxLayout;
    right->addLayout(entry);
    right->addLayout(commands);
    right->addWidget(linesBox, 1);
    right->addWidget(payBox);
    right->addLayout(buttons);

    auto *halves = new QHBoxLayout;
    halves->addWidget(picker, 5);
    halves->addSpacing(8);
    halves->addLayout(right, 7);
    auto *box = new QVBoxLayout(this);
    box->addWidget(lblAllDiscount);
    box->addLayout(halves, 1);
    setFixedSize(1000, 640);

    // Enter walks the payment boxes in this order.
    setTabOrder(txtOughtMoney, txtFactPay);
    setTabOrder(txtFactPay, txtTemp);
    setTabOrder(txtTemp, txtDesc);
    setTabOrder(txtDesc, chkPrint);
    setTabOrder(chkPrint, OKButton);
}

// The lambda builds a window that deletes itself on close and has already run Init;
// SingleInstance::show decides when it is called.
frmOutSale *frmOutSale::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmOutSale>([parent] {
        auto *window = new frmOutSale(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Init();
        return window;
    });
}

frmOutSale *frmOutSale::instance()
{
    return SingleInstance::instance<frmOutSale>();
}

// Runs a modal stack instance and returns m_result: true after a successful SaveData, false after
// a failed one or after Cancel.
bool frmOutSale::Add(const QString &expenseID, QWidget *parent)
{
    frmOutSale w(parent);
    w.Init();
    w.m_lastSaleID = expenseID;
    Dialogs::execModal(&w);
    return w.m_result;
}

// Clears the lines and boxes, then loads the goods and the auto-add and print settings under
// ErrorTrap::run, so a failure is reported as "Init".
void frmOutSale::Init()
{
    m_result = false;
    ClearForm();
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this] {
        LoadWares();
        chkAdd->setChecked(ConfigIni::isOn(ConfigIni::Id::IsAutoAddMode));
        chkPrint->setChecked(Settings::printOutSale());
    });
}

void frmOutSale::LoadWares()
{
    picker->LoadWares();
}

// ---------------------------------------------------------------- entry and lines

void frmOutSale::quickEntry()
{
    picker->takeQuickEntry({txtNum, true, [this] { AddLine(); }, [this] { focusNextChild(); },
                            [this] { FormHelpers::SelectControl(txtNum); }, [this] { txtNum->setFocus(); }});
}

// The quantity is checked first (empty or 0 is refused), then the picked goods, then the cost
// read. Only after m_lines accepts the line does the list get a row, and the totals and entry are
// reset.
bool frmOutSale::AddLine()
{
    const std::optional<Quantity> entered = FormHelpers::readLineQuantity(
        txtNum, QStringLiteral("请输入消费数量！"), QStringLiteral("消费数量不能输入0，请重新输入！"));
    if (!entered)
        return false;
    const Quantity num = *entered;
    GoodsPicker::Picked picked;
    if (!picker->Pick(picked))
        return false;

    OutSaleRules::Line line;
    line.wareID = picked.wareID;
    line.name = picked.name;
    line.num = num;
    line.price = picked.price;
    line.gift = chkFree->isChecked();
    // The line keeps the cost it was sold at: taking it back later removes
    // exactly this from the running cost, whatever the goods cost by then.
    bool read = ErrorTrap::run(QStringLiteral("AddLine"), FormName,
                               [&] { line.unitCost = StockCost::unitCost(line.wareID).value_or(Money()); });
    if (!read)
        return false;

    // SaveData turns this key back into the line's detailID with NewID::GetKeyID.
    const QString key = QStringLiteral("K") + NewID::GetNewID();
    // A line or a sale past what an amount box takes could be neither paid nor saved.
    if (!m_lines.add(key, line)) {
        ErrorTrap::show(Failure::refusal(Money::entryRangeText(), Failure::Icon::Information).focusOn(txtNum), this);
        return false;
    }
    const Money amount = line.amount();
    const int row = lvwDetail->addRow({line.name, QVariant::fromValue(num), QVariant::fromValue(line.price),
                                       QVariant::fromValue(amount), line.gift, QString()},
                                      key);
    // The row's tag holds the ware id, and gift lines are coloured apart from paid ones.
    lvwDetail->setItemTag(row, line.wareID);
    lvwDetail->setItemIcon(row, style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    if (line.gift)
        lvwDetail->setCellForeground(row, Column::Name, BillLineLists::GiftLineColor);
    ShowThisSum();
    // Rewriting 应收 here pushes the new total through 结算 to the discount and change boxes, and
    // resets the cash box to 0.
    showAmountDue();
    ResetEntry();
    return true;
}

void frmOutSale::DeleteLine()
{
    const int row = lvwDetail->selectedRow();
    if (row < 0)
        return;
    // The model refuses first, so the list row survives when the remaining total would leave the
    // box's range.
    if (!m_lines.remove(lvwDetail->itemKey(row))) {
        // Taking back this line would leave the other lines past what the box takes.
        ErrorTrap::show(Failure::refusal(Money::entryRangeText(), Failure::Icon::Information), this);
        return;
    }
    lvwDetail->removeItem(row);
    ShowThisSum();
    showAmountDue();
    // The first row is selected so a further Del keeps returning lines without reselecting.
    if (lvwDetail->itemCount() > 0)
        lvwDetail->selectRow(0);
}

void frmOutSale::showRemark()
{
    const int row = lvwDetail->selectedRow();
    if (row < 0) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("请先选择消费项目！"), Failure::Icon::Information), this);
        return;
    }
    // The edited remark goes both to the visible cell and to m_lines, which is what SaveData
    // sends.
    const QString remark = frmDetailInfo::ShowThis(lvwDetail->text(row, Column::Remark));
    lvwDetail->setText(row, Column::Remark, remark);
    m_lines.setRemark(lvwDetail->itemKey(row), remark);
}

void frmOutSale::ResetEntry()
{
    txtNum->setText(QStringLiteral("1"));
    txtInput->clear();
    chkFree->setChecked(false);
    FormHelpers::SelectControl(txtInput);
}

void frmOutSale::ShowThisSum()
{
    lblThisSum->setText(ThisSumCaption + m_lines.total().toString(2));
}

void frmOutSale::showAmountDue()
{
    // The due amount follows the configured payment format; setting 应收 triggers the textChanged
    // chain that refills 结算.
    m_due = OutSaleRules::amountDue(m_lines.total(), Settings::payMoneyFormat());
    txtExpenseMoney->setText(plainText(m_due));
}

// ---------------------------------------------------------------- payment

std::optional<Money> frmOutSale::settleAmount() const
{
    // Gives nothing when the 结算 text does not count as a payment. Otherwise the amount is settled
    // to two decimals, as showWhenLeft later displays.
    const Payment settle = readPayment(txtOughtMoney->text());
    if (!settle.counts())
        return std::nullopt;
    return CheckoutRules::settleToFen(settle.amount);
}

void frmOutSale::showWhenLeft(QLineEdit *box)
{
    // The typed text gives way to the figure that is stored and printed
    // (20.555 in 结算 shows 20.56, "1,100" 1100); the discount and the change
    // were worked from this figure already.
    const QString shown = box == txtOughtMoney ? CheckoutRules::settleShownWhenLeft(box->text())
                                               : CheckoutRules::paymentShownWhenLeft(box->text(), true);
    if (box->text() == shown)
        return;
    // Signals are blocked so rewriting the text does not run settleChanged, which would reset the
    // cash box to 0.
    const QSignalBlocker quiet(box);
    box->setText(shown);
}

void frmOutSale::settleChanged()
{
    if (m_clearing)
        return;
    // A 结算 past what the box takes, or misgrouped, has no discount; the
    // check-out refuses it.
    const std::optional<Money> settle = settleAmount();
    // Example: a due of 100.00 and a settle of 85.00 give a discount amount of 15.00 here and a
    // rate from discountTenths beside it. An unreadable settle clears both.
    txtNoMoney->setText(settle ? plainText(discountAmount(m_due, *settle)) : QString());
    txtDiscount->setText(settle ? discountTenths(m_due, *settle) : QString());
    // Each new settle amount restarts the cash at 0. The explicit cashChanged call also covers a
    // box that already held "0", where setText does not signal.
    txtFactPay->setText(QStringLiteral("0"));
    cashChanged();
}

void frmOutSale::cashChanged()
{
    if (m_clearing)
        return;
    const Payment cash = readPayment(txtFactPay->text());
    const std::optional<Money> settle = settleAmount();
    // The change box stays empty until both the cash and the settle amount read as valid.
    if (!cash.counts() || !settle) {
        txtTemp->clear();
        return;
    }
    const Money change = CheckoutRules::change(Money(), cash.amount, Money(), *settle);
    txtTemp->setText(changeText(change));
    QPalette p = txtTemp->palette();
    p.setColor(QPalette::Text, changeColor(change));
    txtTemp->setPalette(p);
}

void frmOutSale::checkAllowance()
{
    // Showing the warning can move the focus and call this again; the guard keeps that nested call
    // from raising a second warning.
    if (m_inAllowance)
        return;
    const std::optional<Money> settle = settleAmount();
    if (!settle)
        return;
    // The sale counts as quantity 1 against the operator's own discount limit.
    const Result<void> allowed = CheckoutRules::checkAllowance(m_due, 1, *settle, AppState::ThisOperatorDiscount);
    if (allowed)
        return;
    m_inAllowance = true;
    ErrorTrap::show(allowed.failure().focusOn(txtOughtMoney), this);
    m_inAllowance = false;
}

void frmOutSale::focusSettle()
{
    FormHelpers::SelectControl(txtOughtMoney);
}

bool frmOutSale::CheckPay()
{
    using OutSaleRules::PayCheck;
    const PayCheck check = OutSaleRules::CheckPay(txtFactPay->text(), txtOughtMoney->text(), m_due);
    if (check == PayCheck::Ok)
        return true;
    // Settle problems put the focus back on 结算; every other problem goes to the cash box.
    const bool atSettle = check == PayCheck::SettleOutOfRange || check == PayCheck::SettleMisgrouped
        || check == PayCheck::SettleBelowZero;
    ErrorTrap::show(Failure::refusal(OutSaleRules::payCheckText(check), Failure::Icon::Information)
                        .focusOn(atSettle ? txtOughtMoney : txtFactPay),
                    this);
    return false;
}

// ---------------------------------------------------------------- check-out

bool frmOutSale::SaveData()
{
    // A refusal from CheckPay stops the save before anything is built or sent.
    if (!CheckPay())
        return false;
    // One figure for the payment: the screen, the row, the receipt and the log.
    showWhenLeft(txtOughtMoney);
    // CheckPay has already accepted the settle amount, so the zero fallback is not expected to
    // apply.
    const Money settle = settleAmount().value_or(Money());
    const Money cash = readPayment(txtFactPay->text()).amount;

    OutSaleQueries::SaveRequest request;
    request.printReceipt = chkPrint->isChecked();
    // What an earlier try sent is not printed twice unless the cashier says so.
    if (m_sent.any())
        request.reprintSent = Dialogs::askYesNo(OutSaleQueries::askReprintText(m_sent), QMessageBox::No);
    // If the cashier declines, reprintSent keeps its default and what an earlier try sent is not
    // printed again.
    CounterSales::Sale &sale = request.sale;
    sale.time = Clock::now();
    sale.description = txtDesc->text();
    sale.operatorName = AppState::ThisOperatorName;
    sale.due = m_due;
    sale.discount = discountAmount(m_due, settle);
    sale.settle = settle;
    sale.cashPay = cash - change(Money(), cash, Money(), settle);
    // Income is the settle amount less the cost each line recorded when it was added; for example,
    // 85.00 against a cost of 40.00 gives 45.00.
    sale.income = sale.settle - m_lines.cost();
    // In the order the list shows them.
    for (int row = 0; row < lvwDetail->itemCount(); ++row) {
        const QString key = lvwDetail->itemKey(row);
        const OutSaleRules::Line *line = m_lines.find(key);
        // Only rows that still have a model line are sent.
        if (!line)
            continue;
        CounterSales::Line out;
        out.detailID = NewID::GetKeyID(key);
        out.wareID = line->wareID;
        out.num = line->num;
        out.price = line->price;
        // Each line's amount is rounded to two decimals, half away from zero: 1.005 becomes 1.01
        // and -1.005 becomes -1.01.
        out.amount = line->amount().rounded(2, Money::Rounding::HalfAwayFromZero);
        out.isFree = line->gift;
        out.remark = line->remark;
        sale.lines << out;
    }

    // The collector gathers failed reads made during the save so they can be shown together once
    // it ends.
    NotedFailures::Collector reads;
    const Result<OutSaleQueries::Sold> saved = OutSaleQueries::save(request, m_sent);
    // A read the save could not make is told first, after the commit or rollback.
    ErrorTrap::showNotedFailures();
    // On failure the lines and payment stay on screen, so the cashier can retry or cancel.
    if (!saved) {
        m_result = false;
        ErrorTrap::show(saved.failure().within(QStringLiteral("SaveData"), FormName));
        return false;
    }
    m_result = true;
    m_lastSaleID = saved->saleID;
    // The prints ran before the commit; what failed there is told now.
    if (!saved->receiptError.isEmpty())
        ErrorTrap::show(
            Failure::errorBox(mdThisPrint::savedNotPrintedText(QStringLiteral("外卖收银已完成"),
                                                               mdThisPrint::OutSaleReceiptName + QStringLiteral("：")
                                                                   + saved->receiptError),
                              mdThisPrint::OutSaleErrorContext));
    ErrorTrap::show(saved->receiptWarnings, this);
    ErrorTrap::show(saved->kitchenWarnings, this);
    // Clearing also resets m_sent, so the next sale starts with nothing marked as sent.
    ClearForm();
    return true;
}

void frmOutSale::ClearForm()
{
    ResetEntry();
    lvwDetail->clearItems();
    m_lines.clear();
    // Reset before the boxes are cleared, so a closed-out sale never asks about reprinting or
    // closing.
    m_sent = OutSaleQueries::Sent();
    // The payment boxes go back to a fresh window's state at once, without
    // passing through each other's rules.
    m_clearing = true;
    txtDesc->clear();
    m_due = Money();
    // 10.00 is the no-discount rate that a fresh window shows.
    txtDiscount->setText(QStringLiteral("10.00"));
    for (QLineEdit *e : {txtNoMoney, txtExpenseMoney, txtFactPay, txtOughtMoney, txtTemp})
        e->clear();
    m_clearing = false;
    // Restores the default colour that cashChanged may have changed for negative or positive
    // change.
    txtTemp->setPalette(QPalette());
    lblThisSum->clear();
}

void frmOutSale::reject()
{
    // While the program is unloading, the window only states what was already sent. Otherwise the
    // cashier must confirm, and the default No keeps the window open.
    if (m_sent.any()) {
        if (property(FormHelpers::UnloadingProperty).toBool())
            ErrorTrap::show(Failure::refusal(OutSaleQueries::unloadedText(m_sent)), this);
        else if (!Dialogs::askYesNo(OutSaleQueries::askCloseText(m_sent), QMessageBox::No))
            return;
    }
    QDialog::reject();
}

// ---------------------------------------------------------------- keys

bool frmOutSale::eventFilter(QObject *watched, QEvent *event)
{
    // Every child has this filter installed, so watched tells which control received the key or
    // focus event.
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only the keypad's *, recognised by KeypadModifier, jumps to 结算, so * typed in a text box
        // still reaches it.
        if (key->key() == Qt::Key_Asterisk && (key->modifiers() & Qt::KeypadModifier)) {
            focusSettle();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the search box hands the typed text to the picker's quick entry rather than
        // moving on.
        if (enter && watched == txtInput) {
            quickEntry();
            return true;
        }
        if (enter && watched == txtNum) {
            AddLine();
            return true;
        }
        // Delete returns a line only when the line list has the focus.
        if (key->key() == Qt::Key_Delete && watched == lvwDetail) {
            DeleteLine();
            return true;
        }
        // Enter presses the button that holds the focus.
        if (auto *button = qobject_cast<QPushButton *>(watched); enter && button && button->isEnabled()) {
            button->click();
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        // Leaving for a box or another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus changes while the window is hidden are ignored, so closing it raises no allowance
        // warning.
        if (watched == txtOughtMoney && isVisible() && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason) {
            // The box takes its own leave first: afterwards it would drop the
            // selection that the warning puts back into it.
            watched->event(event);
            // The figure is normalised first, so the allowance check reads the same amount that
            // will be stored.
            showWhenLeft(txtOughtMoney);
            checkAllowance();
            // The event was already delivered by watched->event, so returning true keeps it from
            // being delivered twice.
            return true;
        }
        if (watched == txtFactPay && isVisible() && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            showWhenLeft(txtFactPay);
        break;
    }
    default:
        break;
    }
    // Every other event goes on to the default handling.
    return QDialog::eventFilter(watched, event);
}
