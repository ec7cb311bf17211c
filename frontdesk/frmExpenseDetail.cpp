/*
 * Runs the bill-line entry dialog for one open bill: the GoodsPicker on the left chooses a ware,
 * and the right side takes the quantity, gift flag and steward and lists the bill's lines. Add
 * opens it modally for an expenseID; Init loads the goods, stewards and settings, then the bill's
 * lines and room code. Each SaveData adds one line through Bills::AddLine and keeps the batch code
 * it returns for the following lines. It then updates the list and the sum of this visit's lines.
 * Only lines of the current batch can be deleted, and closing, by button or Escape, prints the
 * batch and clears it.
 */
#include "frmExpenseDetail.h"

#include "AppState.h"
#include "BillLineLists.h"
#include "BillLines.h"
#include "Bills.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "GoodsPicker.h"
#include "ListView.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "Quantity.h"
#include "RightCheck.h"
#include "Rights.h"
#include "Settings.h"
#include "SettingsQueries.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "frmExpenseDetailInfo.h"
#include "frmWare.h"
#include "mdThisPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmExpenseDetail");

} // namespace

frmExpenseDetail::frmExpenseDetail(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("消费明细"));
    // No title-bar buttons: 关闭 is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    lblAllDiscount = new QLabel;
    lblAllDiscount->setObjectName(QStringLiteral("lblAllDiscount"));
    lblAllDiscount->setAlignment(Qt::AlignCenter);
    QFont bold = lblAllDiscount->font();
    bold.setBold(true);
    lblAllDiscount->setFont(bold);
    // Created here and handed to the picker, above both halves of the window.
    lblAllDiscount->setStyleSheet(QStringLiteral("color: #b00000;"));

    // ---- left: goods
    picker = new GoodsPicker(GoodsPicker::Kind::RoomBill, lblAllDiscount, FormName);
    // These fields are the picker's own widgets under this form's names, not separate widgets.
    txtInput = picker->txtInput;
    chkAdd = picker->chkAdd;
    cmdWareAdd = picker->cmdWareAdd;
    ctabThis = picker->ctabThis;
    lvwWare = picker->lvwWare;
    tvWare = picker->tvWare;

    // ---- right: the line being entered and the bill
    lblTheCode = new QLabel(QStringLiteral("包厢号: "));
    lblTheCode->setObjectName(QStringLiteral("lblTheCode"));
    lblTheCode->setFont(bold);
    lblEmployee = new QLabel;
    lblEmployee->setObjectName(QStringLiteral("lblEmployee"));
    txtNum = new QLineEdit(QStringLiteral("1"));
    txtNum->setObjectName(QStringLiteral("txtNum"));
    txtNum->setFixedWidth(80);
    chkFree = new QCheckBox(QStringLiteral("赠送"));
    chkFree->setObjectName(QStringLiteral("chkFree"));
    cmbSteward = new QComboBox;
    cmbSteward->setObjectName(QStringLiteral("cmbSteward"));
    cmbSteward->setMinimumWidth(120);

    cmdAdd = new QPushButton(QStringLiteral("增加 F5"));
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdDel = new QPushButton(QStringLiteral("删除 Del"));
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setEnabled(false);
    cmdDescription = new QPushButton(QStringLiteral("备注信息"));
    cmdDescription->setObjectName(QStringLiteral("cmdDescription"));
    chkPrintThis = new QCheckBox(QStringLiteral("打印"));
    chkPrintThis->setObjectName(QStringLiteral("chkPrintThis"));
    cmdClose = new QPushButton(QStringLiteral("关闭 ESC"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // With autoDefault off, Enter in a field never clicks a button; eventFilter routes Enter
    // instead.
    for (QPushButton *b : {cmdAdd, cmdDel, cmdDescription, cmdClose})
        b->setAutoDefault(false);

    lvwDetail = new BillLineLists::LineList;
    lvwDetail->setObjectName(QStringLiteral("lvwDetail"));
    lblThisSum = new QLabel(QStringLiteral("本次消费: ￥0.00"));
    lblThisSum->setObjectName(QStringLiteral("lblThisSum"));
    lblThisSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblThisSum->setFont(bold);

    auto *head = new QHBoxLayout;
    head->addWidget(lblTheCode);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("服务员:")));
    head->addWidget(lblEmployee);
    head->addStretch();

    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("消费数量 (F4):")));
    line->addWidget(txtNum);
    line->addWidget(chkFree);
    line->addSpacing(12);
    line->addWidget(new QLabel(QStringLiteral("提成员工 (F3):")));
    line->addWidget(cmbSteward);
    line->addStretch();

    auto *commands = new QHBoxLayout;
    commands->addWidget(cmdAdd);
    commands->addWidget(cmdDel);
    commands->addWidget(cmdDescription);
    commands->addStretch();
    commands->addWidget(chkPrintThis);
    commands->addWidget(cmdClose);

    auto *billBox = new QGroupBox(QStringLiteral("消费项目列表"));
    auto *billLayout = new QVBoxLayout(billBox);
    billLayout->addWidget(lvwDetail);
    billLayout->addWidget(lblThisSum);

    auto *right = new QVBoxLayout;
    right->addLayout(head);
    right->addLayout(line);
    right->addLayout(commands);
    right->addWidget(billBox, 1);

    auto *halves = new QHBoxLayout;
    halves->addWidget(picker, 5);
    halves->addSpacing(8);
    halves->addLayout(right, 7);
    auto *box = new QVBoxLayout(this);
    box->addWidget(lblAllDiscount);
    box->addLayout(halves, 1);
    setFixedSize(1000, 620);

    // ---- behaviour
    connect(chkPrintThis, &QCheckBox::clicked, this, [](bool on) {
        // Only the default of the next visit: a refused write is not worth a box.
        (void)SettingsQueries::saveSetting(Settings::Id::IsPrintThis, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(chkFree, &QCheckBox::clicked, this, [this](bool on) {
        // A gift needs the GiftGoods right; without it the tick is undone at once.
        if (on && !RightCheck::CheckPuissance(Rights::GiftGoods))
            chkFree->setChecked(false);
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(cmdDescription, &QPushButton::clicked, this, [this] { showRemark(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { CloseAndPrint(); });
    // Each selection change rechecks whether that row may be deleted.
    connect(lvwDetail, &ListView::selectedRowChanged, this, [this](int row) { setDeleteState(row); });
    // Double-click reaches DeleteLine without the button's enabled check; DeleteLine repeats the
    // batch test itself.
    connect(lvwDetail, &ListView::itemDoubleClicked, this, [this](int) { DeleteLine(); });
    connect(picker, &GoodsPicker::addRequested, this, [this] { SaveData(); });

    // Window-level shortcuts, active whichever child has focus.
    const auto shortcut = [this](int key, std::function<void()> action) {
        auto *s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut(Qt::Key_F2, [this] { FormHelpers::SelectControl(txtInput); });
    shortcut(Qt::Key_F3, [this] { cmbSteward->setFocus(); });
    shortcut(Qt::Key_F4, [this] { FormHelpers::SelectControl(txtNum); });
    shortcut(Qt::Key_F5, [this] { SaveData(); });
    // Enter and Delete in these four widgets are routed by eventFilter.
    for (QWidget *w : std::initializer_list<QWidget *>{txtInput, txtNum, cmbSteward, lvwDetail})
        w->installEventFilter(this);
}

bool frmExpenseDetail::Add(const QString &expenseID, QWidget *parent)
{
    frmExpenseDetail w(parent);
    w.m_expenseID = expenseID;
    w.Init();
    Dialogs::execModal(&w);
    // Each SaveData sets m_result, true only when its own line was saved.
    return w.m_result;
}

void frmExpenseDetail::Init()
{
    m_result = false;
    FormHelpers::SetFormIcon(this);
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this] {
        LoadWares();
        // Its success is not checked: a failed steward read leaves the combo as it was, and
        // loading goes on.
        ErrorTrap::runRead([this] { BillLineLists::LoadEmployeeCombo(cmbSteward); });
        chkAdd->setChecked(ConfigIni::isOn(ConfigIni::Id::IsAutoAddMode));
        chkPrintThis->setChecked(Settings::printThisTicket());
        LoadBill();
    });
    FormHelpers::SelectControl(txtInput);
}

void frmExpenseDetail::LoadBill()
{
    ErrorTrap::runRead([this] { BillLineLists::LoadDataExpenseDetail(m_expenseID, lvwDetail, false); });
    std::optional<Bills::BillRow> bill;
    // A bill that cannot be read shows its box and counts as gone.
    ErrorTrap::runRead([&] { bill = Bills::findBill(m_expenseID); });
    // With no bill, m_theCode stays empty and the dialog stays open after the warning.
    if (!bill) {
        ErrorTrap::show(Failure::refusal(Bills::GoneBillWarning), this);
        return;
    }
    m_theCode = bill->theCode;
    lblTheCode->setText(QStringLiteral("包厢号: ") + m_theCode);
    lblEmployee->setText(bill->employeeName);
}

// ---------------------------------------------------------------- goods

void frmExpenseDetail::LoadWares()
{
    // Thin delegates to the picker, which holds the ware list and the selection.
    picker->LoadWares();
}

int frmExpenseDetail::FindWareByMnemonic(const QString &code)
{
    return picker->FindWareByMnemonic(code);
}

QString frmExpenseDetail::GetSelectedWareID() const
{
    return picker->GetSelectedWareID();
}

void frmExpenseDetail::quickEntry()
{
    // Hands the picker the quantity box and the actions it may take on Enter in the input box:
    // saving, moving focus on, focusing the steward box or selecting the quantity.
    picker->takeQuickEntry({txtNum, false, [this] { SaveData(); }, [this] { focusNextChild(); },
                            [this] { cmbSteward->setFocus(); }, [this] { FormHelpers::SelectControl(txtNum); }});
}

// ---------------------------------------------------------------- lines

bool frmExpenseDetail::SaveData()
{
    // Reset first, so any return below reports no line saved.
    m_result = false;
    GoodsPicker::Picked picked;
    // The ware, its price and its commission come from the picker; with nothing picked nothing is
    // saved.
    if (!picker->Pick(picked))
        return false;

    // An empty quantity and a zero quantity are refused with their own messages.
    const std::optional<Quantity> entered = FormHelpers::readLineQuantity(
        txtNum, QStringLiteral("请输入消费数量！"), QStringLiteral("消费数量不能输入0，请重新输入！"));
    if (!entered)
        return false;
    const Quantity num = *entered;
    const bool gift = chkFree->isChecked();
    // Every gift line asks again, even with the box left ticked.
    if (gift && !Dialogs::confirm(QStringLiteral("请确认是否赠送商品？")))
        return false;

    Bills::NewLine line;
    line.expenseID = m_expenseID;
    line.wareID = picked.wareID;
    line.num = num;
    line.price = picked.price;
    line.isFree = gift;
    line.stewardName = cmbSteward->currentText();
    line.commissionPerUnit = picked.commission;
    line.operatorName = AppState::ThisOperatorName;
    line.time = Clock::now();
    line.theCode = m_theCode;
    // Empty for the first line of a visit; AddLine answers the batch code, and later lines carry
    // it, so one visit's lines share a batch.
    line.batchCode = m_batchCode;

    std::optional<Result<Bills::AddedLine>> added;
    // The stations' read that failed is told first, also before the save's own error.
    const bool ran = ErrorTrap::run(QStringLiteral("SaveData"), FormName, [&] { added = Bills::AddLine(line); });
    // When run fails, its box has been shown.
    if (!ran)
        return false;
    // A line or a bill past what an amount box takes could be neither paid
    // nor printed; the bill may have been settled, merged away or deleted
    // meanwhile, or its interim list printed where that bars returns.
    if (!*added) {
        ErrorTrap::show(added->failure(), this);
        return false;
    }
    // Taken from the result, which may set the batch code for the first time.
    m_batchCode = (*added)->batchCode;
    m_result = true;

    const Money amount = num.times(picked.price);
    // For example, 2 units at 15.00 make 30.00; the same line as a gift has 0.00 due.
    const Money due = gift ? Money() : amount;
    ShowNewLine((*added)->detailID, picked.wareID,
                {picked.name, QVariant::fromValue(num), QVariant::fromValue(picked.price), QVariant::fromValue(due),
                 line.stewardName, line.time, line.operatorName, m_batchCode},
                gift);
    ShowThisSum();
    ResetEntry();
    return true;
}

void frmExpenseDetail::ShowNewLine(const QString &detailID, const QString &wareID, const QVector<QVariant> &cells,
                                   bool gift)
{
    // Newest first, as the bill's lines are listed; a row as the bill's
    // lines were read, its amounts in its cells.
    const int row = lvwDetail->insertRow(0, cells, QStringLiteral("K") + detailID);
    lvwDetail->setItemTag(row, wareID);
    lvwDetail->setValue(row, BillLineLists::LineField::Deleted, false);
    lvwDetail->setValue(row, BillLineLists::LineField::Gift, gift);
    lvwDetail->setItemIcon(row, style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    if (chkFree->isChecked())
        lvwDetail->setCellForeground(row, BillLineLists::LineField::Name, BillLineLists::GiftLineColor);
    // Only IDs recorded here count toward this visit's sum.
    m_batchLines.insert(detailID);
}

void frmExpenseDetail::ShowThisSum()
{
    Money sum;
    // Sums the due of undeleted rows whose ID belongs to this visit: lines of 30.00 and a gift of
    // 0.00 give 30.00, and older bill lines are skipped.
    for (int row = 0; row < lvwDetail->itemCount(); ++row) {
        if (!m_batchLines.contains(NewID::GetKeyID(lvwDetail->itemKey(row))))
            continue;
        const BillLineLists::LineValues line = BillLineLists::getLineValues(lvwDetail, row);
        if (!line.deleted)
            sum += line.due;
    }
    lblThisSum->setText(QStringLiteral("本次消费: ") + sum.toCurrencyString());
}

void frmExpenseDetail::ResetEntry()
{
    txtNum->setText(QStringLiteral("1"));
    txtInput->clear();
    // The steward goes back to the combo's first entry for each new line.
    cmbSteward->setCurrentIndex(0);
    txtInput->setFocus();
}

void frmExpenseDetail::setDeleteState(int row)
{
    // Enabled only for a selected row of the current batch; before the first save the batch is
    // empty, so never.
    cmdDel->setEnabled(row >= 0 && !m_batchCode.isEmpty()
                       && lvwDetail->text(row, BillLineLists::LineField::Batch) == m_batchCode);
}

void frmExpenseDetail::DeleteLine()
{
    const int row = lvwDetail->selectedRow();
    if (row < 0)
        return;
    if (!Dialogs::confirm(QStringLiteral("您真要删除这个数据吗？"), QMessageBox::Cancel))
        return;
    // Only the lines of this batch can go.
    if (m_batchCode.isEmpty() || lvwDetail->text(row, BillLineLists::LineField::Batch) != m_batchCode)
        return;
    const QString detailID = NewID::GetKeyID(lvwDetail->itemKey(row));
    // A line gone or a bill no longer open shows its refusal, as an error does.
    if (!ErrorTrap::run(QStringLiteral("DeleteLine"), FormName,
                        [&] { return Bills::DeleteLine(detailID, m_batchCode, m_expenseID); }))
        return;
    lvwDetail->removeItem(row);
    m_batchLines.remove(detailID);
    // After a removal the top row is selected, and the delete state follows it.
    if (lvwDetail->itemCount() > 0) {
        lvwDetail->selectRow(0);
        setDeleteState(0);
    } else {
        setDeleteState(-1);
    }
    ShowThisSum();
}

void frmExpenseDetail::showRemark()
{
    const int row = lvwDetail->selectedRow();
    if (row < 0) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("请先选择消费项目！"), Failure::Icon::Information), this);
        return;
    }
    // The remark dialog is opened with the selected line's detail ID.
    frmExpenseDetailInfo::ShowThis(NewID::GetKeyID(lvwDetail->itemKey(row)));
}

void frmExpenseDetail::CloseAndPrint()
{
    // Read failures noted while printing are collected and shown together just after.
    NotedFailures::Collector reads;
    // Lines an earlier close left without a kitchen ticket go out now too.
    const mdThisPrint::PrintResult printed = mdThisPrint::PrintExpenseThis(chkPrintThis->isChecked(), m_batchCode,
                                                                           lblEmployee->text(), m_expenseID);
    ErrorTrap::showNotedFailures();
    // A failed print is shown as an error box that also says the lines were saved.
    const std::optional<Failure> told = printed.failure([](const QString &why) {
        return Failure::errorBox(mdThisPrint::savedNotPrintedText(QStringLiteral("消费已保存"), why),
                                 mdThisPrint::ExpenseThisErrorContext);
    });
    if (told)
        ErrorTrap::show(*told, this);
    // Cleared before closing, so a later visit starts a new batch.
    m_batchCode.clear();
    // Closes as accepted whether reached by the button or by Escape.
    QDialog::done(QDialog::Accepted);
}

void frmExpenseDetail::reject()
{
    // Escape leaves through the same door as 关闭, tickets included.
    CloseAndPrint();
}

bool frmExpenseDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter moves from input to quick entry, from quantity to steward, and from steward to
        // saving; each such key is consumed.
        if (enter && watched == txtInput) {
            quickEntry();
            return true;
        }
        if (enter && watched == txtNum) {
            cmbSteward->setFocus();
            return true;
        }
        if (enter && watched == cmbSteward) {
            SaveData();
            return true;
        }
        // Delete is always consumed on the list but acts only while the button is enabled.
        if (key == Qt::Key_Delete && watched == lvwDetail) {
            if (cmdDel->isEnabled())
                DeleteLine();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
