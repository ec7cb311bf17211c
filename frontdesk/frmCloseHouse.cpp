/*
 * Runs the checkout dialog, which either closes one open bill or, in settlement mode, settles a
 * bill left on account chosen from a list. Edit and DoPayAfter set the mode and the close time
 * before the base editor starts. loadBill reads the bill's charge, fills the labels and starts the
 * amounts through setAmounts, which keeps m_amounts and the money boxes in step. Typing in a box
 * rebuilds the state with the CheckoutRules functions, leaving a box shows the figure that will be
 * stored, and the member panel changes the settle amount. The buttons set m_kind and call
 * SaveData: CheckData refuses bad entries at the box to fix, and storeData sends one save request
 * whose answer decides what is told afterwards.
 */
#include "frmCloseHouse.h"

#include "AppState.h"
#include "BillLineLists.h"
#include "BillLines.h"
#include "BillMoney.h"
#include "Bills.h"
#include "CheckoutRules.h"
#include "Clock.h"
#include "CloseHouseMember.h"
#include "CloseHousePayAfter.h"
#include "DbError.h"
#include "DeskTools.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "MemberCards.h"
#include "NotedFailures.h"
#include "Period.h"
#include "Result.h"
#include "RightCheck.h"
#include "Rights.h"
#include "RoomCharge.h"
#include "Settings.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "frmMemberList.h"
#include "mdThisPrint.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CheckoutRules;

namespace {

// Minutes only, in step with close times rounded by Period::toMinute.
const QString CloseTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// The general text used when the bill is no longer there; vanishedText prefers the bills module's
// own warning when the read found no row.
const QString BillGoneText = QStringLiteral("此消费单已被其他用户结帐或删除，请关闭本窗口，刷新主窗口中的数据后再试！");

QString payMoneyFormat()
{
    return Settings::payMoneyFormat();
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    return FormParts::valueLabel(parent, QString::fromLatin1(name), 110);
}

} // namespace

frmCloseHouse::frmCloseHouse(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmCloseHouse"));
    setWindowTitle(QStringLiteral("顾客结帐"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The save opens its own transaction: bill, room, card and print.
    setOwnTransaction(true);
    buildLayout();
    wireEvents();
    FormHelpers::SetFormIcon(this);
}

void frmCloseHouse::buildLayout()
{
    memberPanel = new CloseHouseMember(this);

    // Amounts panel.
    auto *amounts = new QGroupBox(QStringLiteral("消费情况"), this);
    txtExpenseMoney = FormParts::lineEdit(this, QStringLiteral("txtExpenseMoney"));
    txtDiscount = FormParts::lineEdit(this, QStringLiteral("txtDiscount"));
    txtNoMoney = FormParts::lineEdit(this, QStringLiteral("txtNoMoney"));
    // The due, discount and discount-amount boxes only show computed figures; setAmounts fills
    // them.
    for (QLineEdit *e : {txtExpenseMoney, txtDiscount, txtNoMoney})
        e->setEnabled(false);
    txtOughtMoney = FormParts::lineEdit(this, QStringLiteral("txtOughtMoney"));
    txtChongzhiD = FormParts::lineEdit(this, QStringLiteral("txtChongzhiD"));
    txtFreePay = FormParts::lineEdit(this, QStringLiteral("txtFreePay"));
    txtFactPay = FormParts::lineEdit(this, QStringLiteral("txtFactPay"));
    txtjzr = FormParts::lineEdit(this, QStringLiteral("txtjzr"), 8);
    txtCloseDesc = FormParts::lineEdit(this, QStringLiteral("txtCloseDesc"), 50);
    txtTemp = FormParts::lineEdit(this, QStringLiteral("txtTemp"));
    // The change box is computed, never typed.
    txtTemp->setReadOnly(true);
    QFont big = txtOughtMoney->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    // Due, settle, cash and change are drawn larger and bold.
    for (QLineEdit *e : {txtExpenseMoney, txtOughtMoney, txtFactPay, txtTemp})
        e->setFont(big);
    auto *ag = new QGridLayout(amounts);
    int row = 0;
    ag->addWidget(new QLabel(QStringLiteral("应收金额"), this), row, 0);
    ag->addWidget(txtExpenseMoney, row++, 1, 1, 2);
    ag->addWidget(new QLabel(QStringLiteral("折扣"), this), row, 0);
    ag->addWidget(txtDiscount, row, 1);
    ag->addWidget(txtNoMoney, row++, 2);
    const QList<QPair<QString, QLineEdit *>> rows{
        {QStringLiteral("结算"), txtOughtMoney}, {QStringLiteral("储卡支付"), txtChongzhiD},
        {QStringLiteral("赠券"), txtFreePay},    {QStringLiteral("现金"), txtFactPay},
        {QStringLiteral("结帐人"), txtjzr},      {QStringLiteral("备注"), txtCloseDesc},
        {QStringLiteral("找零"), txtTemp}};
    // Each entry row puts its caption in column 0 and its box across columns 1 and 2.
    for (const auto &r : rows) {
        ag->addWidget(new QLabel(r.first, this), row, 0);
        ag->addWidget(r.second, row++, 1, 1, 2);
    }

    // The tabs: the bill's facts, the bills on account.
    ctbThis = new QTabWidget(this);
    ctbThis->setObjectName(QStringLiteral("ctbThis"));
    tabClose = new QWidget(ctbThis);
    lblMarkerCode = valueLabel(tabClose, "lblMarkerCode");
    lblID = valueLabel(tabClose, "lblID");
    lblHouse = valueLabel(tabClose, "lblHouse");
    lblPayLevelName = valueLabel(tabClose, "lblPayLevelName");
    lblAssortName = valueLabel(tabClose, "lblAssortName");
    lblOpenTime = valueLabel(tabClose, "lblOpenTime");
    dtpCloseTime = new QDateTimeEdit(tabClose);
    dtpCloseTime->setObjectName(QStringLiteral("dtpCloseTime"));
    dtpCloseTime->setDisplayFormat(CloseTimeFormat);
    lblExpendtime = valueLabel(tabClose, "lblExpendtime");
    lblCustomerNum = valueLabel(tabClose, "lblCustomerNum");
    lblHouseMoney = valueLabel(tabClose, "lblHouseMoney");
    lblExpenseMoney = valueLabel(tabClose, "lblExpenseMoney");
    lblDesc = valueLabel(tabClose, "lblDesc");
    auto *fg = new QGridLayout(tabClose);
    const QList<QPair<QString, QWidget *>> facts{
        {QStringLiteral("手工单号"), lblMarkerCode}, {QStringLiteral("结帐单号"), lblID},
        {QStringLiteral("包厢编号"), lblHouse},      {QStringLiteral("计费标准"), lblPayLevelName},
        {QStringLiteral("包厢分类"), lblAssortName}, {QStringLiteral("开单"), lblOpenTime},
        {QStringLiteral("结帐"), dtpCloseTime},      {QStringLiteral("消费"), lblExpendtime},
        {QStringLiteral("人数"), lblCustomerNum},    {QStringLiteral("包厢"), lblHouseMoney},
        {QStringLiteral("消费"), lblExpenseMoney},   {QStringLiteral("备注"), lblDesc}};
    // The facts run two to a grid row: item i goes to row i/2, with its caption in column (i%2)*2
    // and its value next to it. Example: i = 5 lands on row 2, columns 2 and 3.
    for (int i = 0; i < facts.size(); ++i) {
        fg->addWidget(new QLabel(facts[i].first, tabClose), i / 2, (i % 2) * 2);
        fg->addWidget(facts[i].second, i / 2, (i % 2) * 2 + 1);
    }
    ctbThis->addTab(tabClose, QStringLiteral("结帐"));

    payAfter = new CloseHousePayAfter(ctbThis);
    payAfter->hide(); // a tab of settlement mode only
    // The panel's widgets are given the form's own field names, so the rest of the form reaches
    // them directly.
    fraPayAfter = payAfter;
    txtjzrInfo = payAfter->txtjzrInfo;
    cmdFindjzrinfo = payAfter->cmdFindjzrinfo;
    lvwPayAfter = payAfter->lvwPayAfter;
    lblSumGZ = payAfter->lblSumGZ;

    lvwDetail = new BillLineLists::LineList(this);
    lvwDetail->setObjectName(QStringLiteral("lvwDetail"));

    // Button bar.
    chkPrint = new QCheckBox(QStringLiteral("打印单据"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    cmdcal = FormParts::button(this, QStringLiteral("cmdcal"), QStringLiteral("重新计费"));
    cmdcal->setToolTip(QStringLiteral("如果您修改了结帐时间，应重新计费"));
    cmdPayAfter = FormParts::button(this, QStringLiteral("cmdPayAfter"), QStringLiteral("挂帐"));
    cmdWinCal = FormParts::button(this, QStringLiteral("cmdWinCal"), QStringLiteral("计算器"));
    cmdWinCal->setToolTip(QStringLiteral("计算器"));
    cmdFreeMoney = FormParts::button(this, QStringLiteral("cmdFreeMoney"), QStringLiteral("免单"));
    OKButton = FormParts::button(this, QStringLiteral("OKButton"), QStringLiteral("F4 结帐"));
    CancelButton = FormParts::button(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(chkPrint);
    bar->addStretch();
    for (QPushButton *b : {cmdcal, cmdPayAfter, cmdWinCal, cmdFreeMoney, OKButton, CancelButton})
        bar->addWidget(b);

    auto *left = new QVBoxLayout;
    left->addWidget(memberPanel);
    left->addWidget(amounts);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(ctbThis);
    right->addWidget(lvwDetail, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(bar);
    resize(900, 600);
}

void frmCloseHouse::wireEvents()
{
    // The window writes its boxes with their signals blocked: what arrives
    // here was typed, or set from outside.
    connect(txtOughtMoney, &QLineEdit::textChanged, this, [this](const QString &text) { settleTyped(text); });
    for (QLineEdit *e : {txtChongzhiD, txtFreePay, txtFactPay})
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString &text) { paymentTyped(e, text); });
    // Any change of the close time turns F4 off until recalculating loads the charge for the new
    // time and calls enableSaves again.
    connect(dtpCloseTime, &QDateTimeEdit::dateTimeChanged, this, [this] { OKButton->setEnabled(false); });
    connect(cmdcal, &QPushButton::clicked, this, [this] { cmdcal_Click(); });
    connect(cmdPayAfter, &QPushButton::clicked, this, [this] { cmdPayAfter_Click(); });
    connect(cmdFreeMoney, &QPushButton::clicked, this, [this] { cmdFreeMoney_Click(); });
    // F4 and the OK button both save as paid, through saveAs.
    connect(OKButton, &QPushButton::clicked, this, [this] { saveAs(Bills::Paid); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdWinCal, &QPushButton::clicked, this, [] { DeskTools::openCalculator(); });
    connect(memberPanel->cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdFindjzrinfo, &QPushButton::clicked, this, [this] { findPayAfter(); });
    connect(lvwPayAfter, &ListView::selectedRowChanged, this, [this](int row) { choosePayAfter(row); });
    // Leaving these boxes looks the member up, checks the allowance or
    // shows the figure a save takes.
    memberPanel->txtCustomerCode->installEventFilter(this);
    for (QLineEdit *e : {txtOughtMoney, txtChongzhiD, txtFreePay, txtFactPay})
        e->installEventFilter(this);
    // Enter moves through the entry boxes in this order.
    FormHelpers::enterMovesOn({txtOughtMoney, txtChongzhiD, txtFreePay, txtFactPay, txtjzr, txtCloseDesc, txtTemp});
    FormHelpers::onEnter(memberPanel->txtCustomerCode, [this] { memberPanel->txtpw->setFocus(); });
    FormHelpers::onEnter(memberPanel->txtpw, [this] { passwordEntered(); });
    FormHelpers::onEnter(txtjzrInfo, [this] {
        findPayAfter();
        FormHelpers::SelectControl(txtjzrInfo);
    });
    FormHelpers::onEnter(lvwDetail, [this] { chkPrint->setFocus(); });
    FormHelpers::onEnter(chkPrint, [this] { OKButton->setFocus(); });
    FormHelpers::selectAllOnFocus({txtChongzhiD, txtFreePay, txtFactPay, txtOughtMoney});
}

// ---- Opening ----------------------------------------------------------------

bool frmCloseHouse::Edit(const QString &expenseID)
{
    m_mode = CheckoutQueries::Mode::Checkout;
    m_billKey = expenseID;
    m_firstFocusDue = true;
    cmdcal->setVisible(true);
    cmdPayAfter->setVisible(true);
    // The bills on account are not offered in checkout mode.
    if (ctbThis->indexOf(fraPayAfter) >= 0)
        ctbThis->removeTab(ctbThis->indexOf(fraPayAfter));
    fraPayAfter->hide();
    // The starting close time is now, rounded to the minute. It is set with signals blocked so
    // that it does not turn F4 off, and closeTimeAllowed later measures changes against it.
    m_startCloseTime = Period::toMinute(Clock::now());
    {
        const QSignalBlocker quiet(dtpCloseTime);
        dtpCloseTime->setDateTime(m_startCloseTime);
    }
    // Only operators with a positive close-time right may change the time.
    dtpCloseTime->setEnabled(AppState::ThisOperatorCloseTimeSet > 0);
    return EditorBase::Edit(expenseID);
}

bool frmCloseHouse::DoPayAfter()
{
    m_mode = CheckoutQueries::Mode::Settlement;
    // Settlement starts without a bill; choosing one from the list loads it.
    m_billKey.clear();
    m_firstFocusDue = true;
    cmdcal->setVisible(false);
    cmdPayAfter->setVisible(false);
    if (ctbThis->indexOf(fraPayAfter) < 0)
        ctbThis->addTab(fraPayAfter, QStringLiteral("挂帐单据"));
    ctbThis->setCurrentWidget(fraPayAfter);
    m_startCloseTime = Period::toMinute(Clock::now());
    {
        const QSignalBlocker quiet(dtpCloseTime);
        dtpCloseTime->setDateTime(m_startCloseTime);
    }
    dtpCloseTime->setEnabled(AppState::ThisOperatorCloseTimeSet > 0);
    clearBill();
    // The base editor opens in add mode, since no bill is chosen yet.
    return EditorBase::Add();
}

Result<EditorBase::Load> frmCloseHouse::LoadData(const QString &key)
{
    m_billKey = key;
    // Every load starts as a paid checkout; the buttons change m_kind just before saving.
    m_kind = Bills::Paid;
    if (!loadBill())
        return Load::Gone;
    enableSaves();
    return Load::Shown;
}

void frmCloseHouse::enableSaves()
{
    // All three saves need something to settle, figures within range and a close time not before
    // the opening. Example: a close time moved before the opening turns off F4, free checkout and
    // on account together.
    const bool closes = !nothingToSettle() && !m_pastRange && !m_closeBeforeOpen;
    cmdFreeMoney->setEnabled(closes);
    OKButton->setEnabled(closes);
    cmdPayAfter->setEnabled(closes);
}

QString frmCloseHouse::vanishedText() const
{
    // m_billMissing holds only when the read itself succeeded but found no bill.
    return m_billMissing ? Bills::GoneBillWarning : BillGoneText;
}

bool frmCloseHouse::loadBill()
{
    const bool settling = m_mode == CheckoutQueries::Mode::Settlement;
    // A settled bill keeps its stored room charge: its plan is not looked at.
    NotedFailures::Collector reads;
    // A settlement reads only the goods and keeps the stored room charge. A checkout computes the
    // charge up to the close time in the picker.
    Bills::BillCharge charge = settling ? Bills::goodsCharge(m_billKey)
                                        : Bills::charge(m_billKey, dtpCloseTime->dateTime());
    // Failures collected during the read are shown here, before the plan warning and the bill's
    // boxes.
    ErrorTrap::showNotedFailures();
    if (charge.warnMissingPlan)
        ErrorTrap::show(Failure::refusal(Bills::MissingPlanWarning), this);
    const Money goods = charge.goodsMoney;
    const std::optional<Money> room = charge.roomCharge;
    m_billMissing = charge.billRead && !charge.bill;
    if (!charge.bill)
        return false;
    const Bills::BillRow &bill = *charge.bill;
    // In checkout a room charge that cannot be computed counts as zero here, while m_chargeFailed
    // blocks the saves.
    const Money roomCharge = settling ? bill.theMoney : room.value_or(Money());
    // A room charge that cannot be computed blocks the checkout; a settlement
    // uses the stored charge and is never blocked.
    m_chargeFailed = !settling && !room;
    m_damaged = charge.refusal();
    m_theID = bill.theID;
    m_basis = charge.basis;
    // The time the charge was computed for is sent with the save as chargedAt.
    m_chargedAt = dtpCloseTime->dateTime();

    if (settling) {
        const QDateTime closed = bill.closeTime;
        // A settlement shows the bill's stored close time when it has one; closeTimeToStore still
        // takes the current minute in that mode.
        m_startCloseTime = closed.isValid() ? Period::toMinute(closed) : m_startCloseTime;
        const QSignalBlocker quiet(dtpCloseTime);
        dtpCloseTime->setDateTime(m_startCloseTime);
    }
    lblID->setText(m_billKey);
    lblMarkerCode->setText(bill.markerCode);
    lblHouse->setText(bill.theCode);
    lblExpenseMoney->setText(charge.damaged ? StoredFigure::mark() : goods.toString(2));
    const QDateTime opened = bill.openTime;
    // A close time before the opening charges only what the bill carries:
    // told, and nothing closes the bill at it.
    m_closeBeforeOpen = CheckoutRules::closesBeforeOpening(closeTimeToStore(), opened);
    // The first case that holds wins: a damaged charge shows the stored-figure mark, a failed
    // charge nothing, an unknown stay the unknown text, and otherwise the room charge to two
    // places.
    lblHouseMoney->setText(m_damaged            ? StoredFigure::mark()
                               : m_chargeFailed ? QString()
                               : stayUnknown()  ? BillLines::UnknownText
                                                : roomCharge.toString(2));
    txtjzr->setText(bill.jzr);
    lblCustomerNum->setText(QString::number(bill.customerNum));
    lblDesc->setText(bill.description);
    lblAssortName->setText(bill.assortName);
    lblPayLevelName->setText(bill.payLevelName);
    m_openTime = opened;
    lblOpenTime->setText(opened.toString(QStringLiteral("yyyy年MM月dd日 HH:mm")));
    // The time spent runs from the opening to now, not to the chosen close time.
    lblExpendtime->setText(BillLines::GetExpendTime(opened, Clock::now()));
    ErrorTrap::runRead([this] { BillLineLists::LoadDataExpenseDetail(m_billKey, lvwDetail, false); });
    memberPanel->showBillCode(bill.customerCode);
    // The print box starts from the setup's end-bill setting on every load.
    chkPrint->setChecked(SystemInfo::SetupValue().PrintEndBill);

    // 0 would pass for a real cost: the read's box, then the load stops.
    if (!ErrorTrap::runRead([&] { m_goodsCost = Bills::goodsCost(m_billKey); }))
        throw DbError::failed(-1, QStringLiteral("帐单的商品成本读取失败"));
    // The amounts start from goods and room charge, formatted by the payment-money setting.
    setAmounts(CheckoutRules::opened(goods, roomCharge, payMoneyFormat()));
    // A bill closed on account stays as it was settled; an open one whose
    // figures ran past the range is told once here, not at every button.
    m_pastRange = !settling && !nothingToSettle() && !BillMoney::amountsFit(goods, roomCharge, payMoneyFormat());
    // Only one warning is shown per load, in this order: damaged charge, failed charge, figures
    // past the range, then a close time before the opening.
    if (m_damaged)
        ErrorTrap::show(m_damaged->failure(), this);
    else if (m_chargeFailed)
        ErrorTrap::show(Failure::refusal(Bills::ChargeFailedText), this);
    else if (m_pastRange)
        ErrorTrap::show(Failure::refusal(CheckoutRules::pastRangeText(m_amounts.due)), this);
    else if (m_closeBeforeOpen)
        ErrorTrap::show(Failure::refusal(CheckoutRules::closeBeforeOpenText(closeTimeToStore(), opened, !settling))
                            .focusOn(dtpCloseTime->isEnabled() ? static_cast<QWidget *>(dtpCloseTime) : nullptr),
                        this);
    return true;
}

void frmCloseHouse::clearBill()
{
    // Every box is cleared with signals blocked, so none of the typed-in handlers runs on a
    // half-cleared form.
    m_billKey.clear();
    memberPanel->forgetMember();
    m_amounts = State();
    m_pastRange = false;
    m_closeBeforeOpen = false;
    m_damaged.reset();
    m_basis = Bills::Basis();
    for (QLineEdit *e : {txtExpenseMoney, txtDiscount, txtNoMoney, txtOughtMoney, txtChongzhiD, txtFreePay, txtFactPay,
                         txtjzr, txtCloseDesc, txtTemp}) {
        const QSignalBlocker quiet(e);
        e->clear();
    }
    for (QLabel *l : {lblMarkerCode, lblID, lblHouse, lblPayLevelName, lblAssortName, lblOpenTime, lblExpendtime,
                      lblCustomerNum, lblHouseMoney, lblExpenseMoney, lblDesc})
        l->clear();
    lvwDetail->clearItems();
    // Only free checkout and OK are turned off; the on-account button is hidden in settlement
    // mode.
    cmdFreeMoney->setEnabled(false);
    OKButton->setEnabled(false);
}

void frmCloseHouse::showEvent(QShowEvent *event)
{
    EditorBase::showEvent(event);
    // Once per opening: a box closing re-activates the window, and the
    // cashier's place must survive that.
    if (m_firstFocusDue) {
        m_firstFocusDue = false;
        focusOnEntry();
    }
}

void frmCloseHouse::focusOnEntry()
{
    // With the paid-first setting the cash box gets the focus; otherwise the member code is
    // selected for typing.
    if (Settings::checkoutOnPaid())
        txtFactPay->setFocus();
    else
        FormHelpers::SelectControl(memberPanel->txtCustomerCode);
}

// ---- Amounts -------------------------------------------------------------------

void frmCloseHouse::setAmounts(const State &amounts, const QLineEdit *typedIn)
{
    // The state is stored first and the boxes follow it. show skips the box being typed in and any
    // box already showing the text, and writes with signals blocked so no typed-in handler fires
    // again.
    m_amounts = amounts;
    const auto show = [typedIn](QLineEdit *box, const QString &text) {
        // The box being typed in keeps the cashier's text ("12." stays).
        if (box == typedIn || box->text() == text)
            return;
        const QSignalBlocker quiet(box);
        box->setText(text);
    };
    // With nothing to settle, only the due box may show a mark: the damaged-figure mark or the
    // unknown-stay text.
    if (nothingToSettle()) {
        // Nothing to settle: the boxes stay empty.
        for (QLineEdit *e :
             {txtExpenseMoney, txtOughtMoney, txtDiscount, txtNoMoney, txtChongzhiD, txtFreePay, txtFactPay, txtTemp})
            show(e, QString());
        if (m_damaged)
            show(txtExpenseMoney, StoredFigure::mark());
        else if (stayUnknown())
            show(txtExpenseMoney, BillLines::UnknownText);
        return;
    }
    // Without a chosen bill there is no amount due to show.
    const bool billShown = !m_billKey.isEmpty();
    // Without a chosen bill, as in settlement before a choice, the due and settle boxes stay
    // empty.
    show(txtExpenseMoney, billShown ? plainText(amounts.due) : QString());
    // A 结算 past the box range, or misgrouped, keeps its text: it is
    // refused, not read as 0.
    const bool settleShown = settleCounts(amounts);
    if (settleShown)
        show(txtOughtMoney, billShown ? plainText(amounts.settle) : QString());
    // Such a 结算 gives no discount; the save refuses it.
    show(txtNoMoney, settleShown ? plainText(amounts.discount) : QString());
    // The discount box shows the due-to-settle ratio as tenths; the discount amount goes in the
    // box beside it.
    show(txtDiscount, settleShown ? discountTenths(amounts.due, amounts.settle) : QString());
    // A payment box keeps the text the state was read from, even one the
    // save will refuse.
    const auto showPayment = [&](QLineEdit *box, const Payment &payment) {
        // A payment box is rewritten only when its own text reads differently from the state.
        // Example: "1,100" typed in cash reads the same as the state, so the text stays until the
        // box is left.
        const Payment held = readPayment(box->text());
        if (held.amount != payment.amount || held.number != payment.number || held.inRange != payment.inRange
            || held.misgrouped != payment.misgrouped)
            show(box, plainText(payment.amount));
    };
    showPayment(txtChongzhiD, amounts.card);
    showPayment(txtFreePay, amounts.coupon);
    showPayment(txtFactPay, amounts.cash);
    // Change is shown only when the amounts count, and its colour follows the change amount.
    show(txtTemp, amountsCount(amounts) ? changeText(amounts.change) : QString());
    QPalette p = txtTemp->palette();
    p.setColor(QPalette::Text, changeColor(amounts.change));
    txtTemp->setPalette(p);
}

void frmCloseHouse::settleTyped(const QString &text)
{
    // Typed text replaces the settle figure, and the box being typed in keeps its text.
    setAmounts(withSettle(m_amounts, readPayment(text)), txtOughtMoney);
}

void frmCloseHouse::showWhenLeft(QLineEdit *box)
{
    // The typed text gives way to the figure that is stored and printed
    // (20.555 in 结算 shows 20.56, "1,100" 1100); the amounts stay as they are.
    if (m_billKey.isEmpty() || nothingToSettle())
        return;
    const QString shown = box == txtOughtMoney ? settleShownWhenLeft(box->text())
                                               : paymentShownWhenLeft(box->text(), box != txtFreePay);
    if (box->text() == shown)
        return;
    const QSignalBlocker quiet(box);
    box->setText(shown);
}

void frmCloseHouse::paymentTyped(QLineEdit *box, const QString &text)
{
    const Payment entered = readPayment(text);
    // The box tells which payment the typed text replaces; any other box counts as cash.
    if (box == txtChongzhiD)
        setAmounts(withCard(m_amounts, entered), box);
    else if (box == txtFreePay)
        setAmounts(withCoupon(m_amounts, entered), box);
    else
        setAmounts(withCash(m_amounts, entered), box);
}

void frmCloseHouse::checkAllowance()
{
    // Skipped with no bill or a settle figure that does not count. m_inAllowance keeps a second
    // check from starting while the warning is open.
    if (m_inAllowance || m_billKey.isEmpty() || !settleCounts(m_amounts))
        return;
    // The member discount applies only when a member is taken; otherwise the factor is 1, which
    // checks the operator's own discount on the full due amount.
    const double factor = memberPanel->taken() ? allowanceFactor(memberPanel->lblMemberDiscount->text()) : 1;
    const Result<void> allowed = CheckoutRules::checkAllowance(m_amounts.due, factor, m_amounts.settle,
                                                               AppState::ThisOperatorDiscount);
    if (allowed)
        return;
    m_inAllowance = true;
    ErrorTrap::show(allowed.failure().focusOn(txtOughtMoney), this);
    m_inAllowance = false;
}

// ---- Member panel ----------------------------------------------------------------

Money frmCloseHouse::GetMemberOught(Money money, double factor)
{
    try {
        Money excluded;
        // The sum of goods excluded from the member price is read first; a failed read throws,
        // which lands in the catch below.
        if (!ErrorTrap::runRead([&] { excluded = CheckoutQueries::excludedFromMemberDiscount(m_billKey); }))
            throw DbError::failed(-1, QStringLiteral("会员全价商品的金额汇总失败"));
        const MemberCards::Member &member = memberPanel->member();
        // The member and excluded sum that priced the bill are kept; storeData sends them only
        // while the same member is still taken.
        m_memberPrice = CheckoutQueries::MemberPrice{member.code, member.discount, member.discountDamaged, excluded};
        return memberOught(money, factor, excluded);
    } catch (...) {
        ErrorTrap::show(Failure::caught().within(QStringLiteral("GetMemberOught"), objectName()));
        // After a failure the whole amount takes the factor. Example: 200 at 0.9 gives 180, with
        // no goods excluded.
        return money.times(factor);
    }
}

void frmCloseHouse::LoadMember()
{
    m_memberPrice.reset();
    memberPanel->forgetMember();
    // The settle amount goes back to the full due amount before any lookup, so a failed lookup
    // leaves no old member price behind.
    setAmounts(withSettle(m_amounts, m_amounts.due)); // the member price undone
    if (!memberPanel->lookUp(objectName()))
        return;
    // A member is priced only with a bill that has something to settle.
    if (!m_billKey.isEmpty() && !nothingToSettle()) {
        const Money ought = GetMemberOught(m_amounts.due, memberPanel->member().discount);
        setAmounts(withSettle(m_amounts, memberSettle(ought, payMoneyFormat())));
    }
}

void frmCloseHouse::passwordEntered()
{
    // With no member code, Enter in the password box just moves on.
    if (memberPanel->txtCustomerCode->text().trimmed().isEmpty()) {
        focusNextChild();
        return;
    }
    if (memberPanel->passwordMatches()) {
        focusNextChild();
        // A matching password proposes the card part from the settle amount and the balance shown.
        setAmounts(withCard(m_amounts, paymentOf(proposedCardPart(m_amounts.settle, memberPanel->shownBalance()))));
        return;
    }
    ErrorTrap::show(
        Failure::refusal(QStringLiteral("您输入的会员编号或密码不对，请重新输入！"), Failure::Icon::Critical)
            .focusOn(memberPanel->txtCustomerCode),
        this);
}

void frmCloseHouse::cmdSelect_Click()
{
    const QString code = frmMemberList::SelectMember(this);
    // An empty code means the list was closed without a choice.
    if (code.isEmpty())
        return;
    memberPanel->txtCustomerCode->setText(code);
    memberPanel->txtCustomerCode->setFocus();
    LoadMember();
}

// ---- Commands ----------------------------------------------------------------------

void frmCloseHouse::cmdcal_Click()
{
    if (m_billKey.isEmpty())
        return;
    // The bill is read again at the chosen close time, and enableSaves runs only if that read did
    // not fail.
    if (!ErrorTrap::run(QStringLiteral("cmdcal_Click"), objectName(), [this] { loadBill(); }))
        return;
    enableSaves();
}

void frmCloseHouse::saveAs(Bills::Settlement kind)
{
    // A paid save needs OK enabled, so F4 pressed after a close-time change does nothing until
    // recalculation.
    if (m_billKey.isEmpty() || (kind == Bills::Paid && !OKButton->isEnabled()))
        return;
    m_kind = kind;
    SaveData();
}

void frmCloseHouse::cmdFreeMoney_Click()
{
    // The free-checkout right is checked before the question, and the question defaults to No.
    if (m_billKey.isEmpty() || !cmdFreeMoney->isEnabled() || !RightCheck::CheckPuissance(Rights::FreeCheckout))
        return;
    if (!Dialogs::askYesNo(QStringLiteral("您确认要进行免单处理吗？"), QMessageBox::No))
        return;
    m_kind = Bills::Free;
    SaveData();
}

void frmCloseHouse::cmdPayAfter_Click()
{
    if (m_billKey.isEmpty() || !cmdPayAfter->isEnabled() || !RightCheck::CheckPuissance(Rights::OnAccountCheckout))
        return;
    // A bill on account takes no payment, so any card, coupon or cash entry stops it before the
    // question.
    if (hasPayments(m_amounts)) {
        ErrorTrap::show(
            Failure::refusal(QStringLiteral("挂账时不能输入支付金额，请检查您是否输入了储卡、赠券或现金金额！")), this);
        return;
    }
    if (!Dialogs::askYesNo(QStringLiteral("您确认要进行挂帐处理吗？"), QMessageBox::No))
        return;
    m_kind = Bills::OnAccount;
    SaveData();
}

// ---- Checks and save ---------------------------------------------------------------

bool frmCloseHouse::CheckData()
{
    if (m_billKey.isEmpty())
        return false;
    // On account needs the name in the jzr box; the settle checks after it apply to every kind.
    if (m_kind == Bills::OnAccount && txtjzr->text().trimmed().isEmpty())
        return failCheck(txtjzr, QStringLiteral("挂帐时需输入结帐人！"), QMessageBox::Critical);
    // Every kind stores the discount worked from 结算.
    if (!m_amounts.settleInRange)
        return failCheck(txtOughtMoney, Money::entryRangeText());
    if (m_amounts.settleMisgrouped)
        return failCheck(txtOughtMoney, SettleMisgroupedText);
    if (settleBelowZeroRefused(m_amounts.due, m_amounts.settle))
        return failCheck(txtOughtMoney, SettleBelowZeroText);
    // The settle box shows the figure that will be stored before any payment check.
    showWhenLeft(txtOughtMoney);
    if (m_kind == Bills::Free || m_kind == Bills::OnAccount) {
        // Free checkout and on account store no payments, whatever was typed.
        setAmounts(withoutPayments(m_amounts));
    } else {
        // F4 typed in the code box leaves it without a lookup: the code is
        // looked up now, as leaving would, which starts the payments again.
        if (!memberPanel->codeStandsForPanel()) {
            LoadMember();
            if (!memberPanel->txtCustomerCode->text().trimmed().isEmpty() && !memberPanel->taken())
                return false; // the lookup told why
        }
        // Cash and coupon faults are reported before the password check; card faults only after
        // it, since the balance belongs to the member.
        const PaymentFault fault = firstPaymentFault(m_amounts, memberPanel->shownBalance());
        if (fault == PaymentFault::CashRange)
            return failCheck(txtFactPay, Money::entryRangeText());
        if (fault == PaymentFault::Cash)
            return failCheck(txtFactPay, CashNotNumberText);
        if (fault == PaymentFault::CouponRange)
            return failCheck(txtFreePay, Money::entryRangeText());
        if (fault == PaymentFault::Coupon)
            return failCheck(txtFreePay, QStringLiteral("您输入的赠券金额有误，请重新输入！"));
        if (memberPanel->taken() && !memberPanel->passwordMatches())
            return failCheck(memberPanel->txtpw, QStringLiteral("您输入的会员密码不对，请重新输入！"),
                             QMessageBox::Critical);
        switch (fault) {
        case PaymentFault::CardRange:
            return failCheck(txtChongzhiD, Money::entryRangeText());
        case PaymentFault::Card:
            return failCheck(txtChongzhiD, QStringLiteral("您输入的储值卡消费金额金额有误，请重新输入！"));
        case PaymentFault::CardAboveBalance:
            return failCheck(txtChongzhiD, MemberCards::CardTooLowText);
        case PaymentFault::CardAboveSettle:
            return failCheck(txtChongzhiD, QStringLiteral("储卡支付金额不能大于结算金额，请重新输入！"));
        case PaymentFault::Short:
            return failCheck(txtFactPay,
                             QStringLiteral("实收金额加储卡支付金额不能小于结算金额，请检查输入是否正确！"));
        default:
            break;
        }
    }
    // A time outside the operator's right is put back to the starting time, and F4 stays off until
    // the charge is recalculated.
    if (!closeTimeAllowed(dtpCloseTime->dateTime(), m_startCloseTime, AppState::ThisOperatorCloseTimeSet)) {
        ErrorTrap::show(
            Failure::refusal(QStringLiteral("对不起，您输入的结账时间超出您的权力，系统将自动修改结账时间为原时间！")),
            this);
        {
            const QSignalBlocker quiet(dtpCloseTime);
            dtpCloseTime->setDateTime(m_startCloseTime);
        }
        dtpCloseTime->setFocus();
        OKButton->setEnabled(false);
        return false;
    }
    // 免单 and 挂帐 stay offered after the close time changed: a time moved
    // before the opening is stopped here.
    if (CheckoutRules::closesBeforeOpening(closeTimeToStore(), m_openTime)) {
        const bool settable = m_mode == CheckoutQueries::Mode::Checkout;
        ErrorTrap::show(
            Failure::refusal(CheckoutRules::closeBeforeOpenText(closeTimeToStore(), m_openTime, settable))
                .focusOn(settable && dtpCloseTime->isEnabled() ? static_cast<QWidget *>(dtpCloseTime) : nullptr),
            this);
        OKButton->setEnabled(false);
        return false;
    }
    return true;
}

QDateTime frmCloseHouse::closeTimeToStore() const
{
    // A settlement stores the current minute; a checkout stores the picker's time.
    return m_mode == CheckoutQueries::Mode::Settlement ? Period::toMinute(Clock::now()) : dtpCloseTime->dateTime();
}

Result<QString> frmCloseHouse::storeData()
{
    m_printError.clear();
    m_kitchenFailure.reset();
    // Kitchen lines no ticket took go out before the bill closes: a closed
    // bill is never opened in 消费明细 again, which would send them. Lines
    // the numbering still left unsent keep the bill open (the lock held
    // elsewhere would refuse its save too).
    if (m_mode == CheckoutQueries::Mode::Checkout && SystemInfo::SetupValue().IsUseHC) {
        NotedFailures::Collector reads;
        // Only checkout with the kitchen setting prints here, before the save request.
        const mdThisPrint::PrintResult kitchen = mdThisPrint::PrintExpenseThis(false, QString(), QString(), m_billKey);
        ErrorTrap::showNotedFailures();
        // Kitchen lines still unsent stop the checkout; the bill stays open, and the print's
        // warnings are shown after the refusal.
        if (kitchen.kitchenLinesLeft)
            return Failure::refusal(QStringLiteral("结帐没有完成：") + kitchen.errorText()).after(kitchen.warnings);
        // Any other kitchen failure is kept and shown after the save, whether or not the bill
        // closes.
        m_kitchenFailure = kitchen.failure(
            [](const QString &why) { return Failure::errorBox(why, mdThisPrint::ExpenseThisErrorContext); });
    }
    CheckoutQueries::SaveRequest r;
    r.mode = m_mode;
    r.expenseID = m_billKey;
    r.theID = m_theID;
    r.kind = m_kind;
    r.print = chkPrint->isChecked();
    r.lockMinutes = SystemInfo::SetupValue().LockTime;
    r.now = Clock::now();
    CheckoutRules::Entry &e = r.entry;
    e.closeTime = dtpCloseTime->dateTime();
    e.customerCode = memberPanel->txtCustomerCode->text();
    e.closeOperator = AppState::ThisOperatorName;
    e.jzr = txtjzr->text().trimmed();
    e.closeDesc = txtCloseDesc->text().trimmed();
    e.goods = m_amounts.goods;
    e.roomCharge = m_amounts.roomCharge;
    e.due = m_amounts.due;
    e.discount = m_amounts.discount;
    e.settle = m_amounts.settle;
    e.card = m_amounts.card.amount;
    e.coupon = m_amounts.coupon.amount;
    e.cash = m_amounts.cash.amount;
    e.goodsCost = m_goodsCost;
    // A member code is stored only for a paid checkout with a member taken.
    if (m_kind == Bills::Paid && !memberPanel->txtCustomerCode->text().isEmpty() && memberPanel->taken())
        r.memberCode = memberPanel->member().code;
    r.basis = m_basis;
    r.chargedAt = m_chargedAt;
    // The member price goes with the save only if the member who priced it is still the one taken.
    if (memberPanel->taken() && m_memberPrice && m_memberPrice->code == memberPanel->member().code)
        r.memberPrice = m_memberPrice;

    // The collector covers only the save, so its noted failures are shown right after it.
    const Result<CheckoutQueries::Saved> saved = [&] {
        NotedFailures::Collector reads;
        Result<CheckoutQueries::Saved> answer = CheckoutQueries::save(r);
        ErrorTrap::showNotedFailures();
        return answer;
    }();
    if (!saved)
        return saved.failure(); // the base shows it after the rollback
    // An empty key tells the base that the bill is gone.
    if (saved->billGone)
        return QString(); // the base shows the text and closes with false
    if (!saved->changed.isEmpty()) {
        // Rolled back already: the new figures are shown under the box that
        // tells what changed.
        const Money shownDue = m_amounts.due;
        reloadChanged();
        QWidget *entry = Settings::checkoutOnPaid() ? static_cast<QWidget *>(txtFactPay) : memberPanel->txtCustomerCode;
        return Failure::refusal(CheckoutRules::changedElsewhereText(saved->changed, shownDue, m_amounts.due))
            .focusOn(entry);
    }
    // A print failure does not undo the save; its text waits for afterStore.
    if (!saved->printError.isEmpty())
        m_printError = mdThisPrint::savedNotPrintedText(
            m_mode == CheckoutQueries::Mode::Settlement ? QStringLiteral("结算已完成") : QStringLiteral("结帐已完成"),
            mdThisPrint::EndBillName + QStringLiteral("：") + saved->printError);
    // The bill key is returned as the saved record's key.
    return m_billKey;
}

void frmCloseHouse::reloadChanged()
{
    bool loaded = false;
    ErrorTrap::run(QStringLiteral("SaveData"), objectName(), [&] { loaded = loadBill(); });
    if (!loaded)
        return;
    // Checkout enables the saves by enableSaves. Settlement follows the same rule as choosing a
    // bill from the list.
    if (m_mode == CheckoutQueries::Mode::Checkout) {
        enableSaves();
    } else {
        cmdFreeMoney->setEnabled(!m_closeBeforeOpen && !m_damaged);
        OKButton->setEnabled(!m_closeBeforeOpen && !m_damaged);
    }
}

void frmCloseHouse::afterFailedStore()
{
    // The card may have been charged elsewhere since it was shown (the
    // booking's refusal names its balance): the panel shows it as stored.
    memberPanel->showStoredBalance();
    // The kitchen tickets went out whether or not the bill closed.
    if (m_kitchenFailure)
        ErrorTrap::show(*m_kitchenFailure, this);
}

void frmCloseHouse::afterStore()
{
    // The kitchen failure and the print failure are told after the commit, in that order.
    if (m_kitchenFailure)
        ErrorTrap::show(*m_kitchenFailure, this);
    // The print ran before the commit; its failure is told now.
    if (!m_printError.isEmpty())
        ErrorTrap::show(Failure::refusal(m_printError, Failure::Icon::None), this);
}

// ---- Settlement mode ---------------------------------------------------------------------

void frmCloseHouse::findPayAfter()
{
    payAfter->clearBills();
    // The bill list and the chosen bill are both cleared before listing again, so no earlier bill
    // stays loaded.
    clearBill();
    payAfter->listBills();
}

void frmCloseHouse::choosePayAfter(int row)
{
    clearBill();
    // A negative row means the list lost its selection, and no bill is loaded.
    if (row < 0)
        return;
    m_billKey = payAfter->billOfRow(row);
    m_kind = Bills::Paid;
    bool loaded = false;
    ErrorTrap::run(QStringLiteral("lvwPayAfter_Click"), objectName(), [&] { loaded = loadBill(); });
    if (!loaded) {
        // After a failed load the key is cleared, so the save buttons do nothing.
        m_billKey.clear();
        return;
    }
    // A settlement writes over the bill's figures: none stored as no number.
    cmdFreeMoney->setEnabled(!m_closeBeforeOpen && !m_damaged);
    OKButton->setEnabled(!m_closeBeforeOpen && !m_damaged);
}

// ---- Keys --------------------------------------------------------------------------------

bool frmCloseHouse::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving for a box or another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or a popup does not count as leaving the box.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return EditorBase::eventFilter(watched, event);
        // The member lookup runs on leaving the code box only if the code changed since the last
        // lookup.
        const bool lookup = watched == memberPanel->txtCustomerCode && isVisible()
            && memberPanel->codeChangedSinceLookup();
        const bool allowance = watched == txtOughtMoney && isVisible();
        if (lookup || allowance) {
            // The box takes its own leave first: afterwards it would drop the
            // selection that a warning puts back into it.
            watched->event(event);
            if (lookup) {
                LoadMember();
            } else {
                showWhenLeft(txtOughtMoney);
                checkAllowance();
            }
            return true;
        }
        // Leaving a payment box shows the figure that will be stored.
        for (QLineEdit *payment : {txtChongzhiD, txtFreePay, txtFactPay})
            if (watched == payment && isVisible())
                showWhenLeft(payment);
    }
    return EditorBase::eventFilter(watched, event);
}

void frmCloseHouse::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4) {
        // F4 saves only while the OK button is visible and enabled, the same rule as clicking it.
        if (OKButton->isEnabled() && OKButton->isVisible())
            saveAs(Bills::Paid);
        return;
    }
    // F11 opens the calculator from anywhere in the window.
    if (event->key() == Qt::Key_F11) {
        DeskTools::openCalculator();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button that holds the focus, and no other.
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        // Enter is consumed here in every case, whether or not a button held the focus.
        return;
    }
    EditorBase::keyPressEvent(event);
}
