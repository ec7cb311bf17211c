/*
 * Runs the room-opening dialog on top of EditorBase. The constructor lays out the fields and wires
 * F2 and F3 to the open and expense buttons. initEditor fills the form from the room's stored row
 * and the active staff list, CheckData validates the guest count and the admission, and storeData
 * rereads the room, opens the bill and claims the room. Add drives one modal pass and, if the save
 * came from the expense button, continues into consumption entry when the operator holds that
 * right. A print failure found in storeData is kept in m_printFailure and shown only by
 * afterStore.
 */
#include "frmOpenHouse.h"

#include "AppState.h"
#include "Bills.h"
#include "Clock.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "Money.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "RoomRoadQueries.h"
#include "RoomStates.h"
#include "SystemInfo.h"
#include "Utils.h"
#include "frmExpenseDetail.h"
#include "mdThisPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Upper bound on the remark's length, applied to txtDesc through FormParts::limitLength in the
// constructor.
const int DescMaxLength = 50;

} // namespace

const QString frmOpenHouse::RoomTakenText = QStringLiteral("这个包厢已被占用或暂停使用，请返回主窗口刷新后再试！");
// storeData answers with RoomTakenText when setInUse fails but the room row still exists, and with
// RoomGoneText when the row is missing.
const QString frmOpenHouse::RoomGoneText = QStringLiteral("没有找到这包厢，请检查这个包厢是否被别人删除了！");

frmOpenHouse::frmOpenHouse(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmOpenHouse"));
    setWindowTitle(QStringLiteral("开单"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Sets the object name and hands the widget back as QWidget*, so each use below needs a
    // static_cast to the real type.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    txtHouseCode = static_cast<QLineEdit *>(named(new QLineEdit, "txtHouseCode"));
    txtHouseCode->setReadOnly(true);
    txtHouseAssortName = static_cast<QLineEdit *>(named(new QLineEdit, "txtHouseAssortName"));
    txtHouseAssortName->setReadOnly(true);
    txtMarkerCode = static_cast<QLineEdit *>(named(new QLineEdit, "txtMarkerCode"));
    txtMarkerCode->setMaxLength(20);
    imgcmbEmployee = static_cast<QComboBox *>(named(new QComboBox, "imgcmbEmployee"));
    // The guest count starts at 1 and the admission at 0, so a plain open passes CheckData without
    // typing.
    txtNum = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("1")), "txtNum"));
    txtStartMoney = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("0")), "txtStartMoney"));
    optPayType0 = static_cast<QRadioButton *>(named(new QRadioButton(QStringLiteral("固定费率")), "optPayType0"));
    optPayType1 = static_cast<QRadioButton *>(named(new QRadioButton(QStringLiteral("按时间计费")), "optPayType1"));
    // Fixed rate is only the starting choice; initEditor replaces it with the room's own payType.
    optPayType0->setChecked(true);
    chkUseMinMoney = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("使用最低消费")), "chkUseMinMoney"));
    chkUseMinMoney->setChecked(true);
    txtDesc = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit, "txtDesc"));
    txtDesc->setFixedHeight(60);
    txtDesc->setTabChangesFocus(true);
    // A checkable push button rather than a check box; its checked state alone decides whether
    // storeData prints the opening slip.
    chkPrint = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("打印单据")), "chkPrint"));
    chkPrint->setCheckable(true);
    OKButton = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("开台 (F2)")), "OKButton"));
    cmdExpense = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("消费 (F3)")), "cmdExpense"));
    CancelButton = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("取消")), "CancelButton"));

    auto *grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the field in column 1 of the current row, then advances the
    // shared row counter that the later placements also use.
    auto addRow = [&](const char *caption, QWidget *field) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        grid->addWidget(field, row++, 1);
    };
    addRow("包厢编号", txtHouseCode);
    addRow("包厢分类", txtHouseAssortName);
    addRow("手工单号", txtMarkerCode);
    addRow("服务员", imgcmbEmployee);
    addRow("顾客人数", txtNum);
    addRow("门票", txtStartMoney);
    auto *payType = new QHBoxLayout;
    payType->addWidget(optPayType0);
    payType->addWidget(optPayType1);
    payType->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("计费方式")), row, 0);
    grid->addLayout(payType, row++, 1);
    // The minimum-spend check box sits in column 1 with no caption of its own.
    grid->addWidget(chkUseMinMoney, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注")), row, 0, Qt::AlignTop);
    grid->addWidget(txtDesc, row++, 1);
    grid->setColumnMinimumWidth(1, 240);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkPrint);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cmdExpense);
    buttons->addWidget(CancelButton);

    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addSpacing(6);
    box->addLayout(buttons);
    // The dialog takes its size from the layout and cannot be resized.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // With auto-default off, no button becomes the dialog's default, so Enter is left to the focus
    // handlers set up below.
    for (QPushButton *b : {chkPrint, OKButton, cmdExpense, CancelButton})
        b->setAutoDefault(false);
    connectButtons(OKButton, CancelButton);
    connect(cmdExpense, &QPushButton::clicked, this, [this] { cmdExpense_Click(); });
    // F2 and F3 act from anywhere in the window.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // click() is used instead of calling the handler so the button's own connections run; click()
    // does nothing on a disabled button.
    connect(f2, &QShortcut::activated, this, [this] { OKButton->click(); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { cmdExpense->click(); });

    FormParts::limitLength(txtDesc, DescMaxLength);
    // txtDesc is left out here because Enter in the remark jumps straight to OKButton instead of
    // the next field.
    FormHelpers::enterMovesOn({txtHouseCode, txtHouseAssortName, txtMarkerCode, imgcmbEmployee, txtNum, txtStartMoney,
                               optPayType0, optPayType1, chkUseMinMoney, chkPrint});
    FormHelpers::onEnter(txtDesc, [this] { OKButton->setFocus(); });
    FormHelpers::selectAllOnFocus({txtMarkerCode, txtNum, txtStartMoney});
}

// Works on a stack instance; EditorBase::Add returning false means nothing was saved, and the
// empty string is the answer.
QString frmOpenHouse::Add(const QString &theID, QWidget *parent)
{
    frmOpenHouse w(parent);
    w.m_theID = theID;
    if (!w.EditorBase::Add())
        return QString();
    // The key is taken before consumption entry opens. Without the consumption right, an
    // information refusal is shown and the key is still returned.
    const QString expenseID = w.key();
    // m_thenExpense stays true only when the save was started by cmdExpense_Click and succeeded.
    if (w.m_thenExpense) {
        if (RightCheck::CheckPuissance(Rights::ConsumptionEntry))
            frmExpenseDetail::Add(expenseID, parent);
        else
            ErrorTrap::show(Failure::refusal(QStringLiteral("您没有增加顾客消费权限！"), Failure::Icon::Information));
    }
    return expenseID;
}

// Fills the form for m_theID before it shows: the print toggle from setup, a blank waiter entry,
// then the room's code, class and charge mode, then the active staff.
void frmOpenHouse::initEditor()
{
    FormHelpers::SetFormIcon(this);
    chkPrint->setChecked(SystemInfo::SetupValue().PrintStartBill);
    imgcmbEmployee->clear();
    // The blank entry's data is the bare prefix "k". storeData's size() > 1 test then leaves
    // employeeID unset for it.
    imgcmbEmployee->addItem(QString(), QStringLiteral("k"));
    // The operator is captured when the form opens and stored as the bill's openOperator.
    m_operatorName = AppState::ThisOperatorName;
    txtMarkerCode->setFocus();

    std::optional<RoomStates::RoomRow> room;
    // A room that cannot be read shows its box and counts as gone.
    ErrorTrap::runRead([&] { room = RoomStates::findRoom(m_theID); });
    // The form keeps its defaults here. storeData reads the room again and refuses with
    // RoomGoneText if it is still missing.
    if (!room) {
        ErrorTrap::show(Failure::refusal(
            QStringLiteral("没有找到这个包厢的数据！可能这个包厢数据已被删除，请返回主窗口刷新现有数据。")));
        return;
    }
    txtHouseCode->setText(room->theCode);
    txtHouseAssortName->setText(room->assortName);
    // The plan only preselects the charge mode.
    if (room->payType == 0)
        optPayType0->setChecked(true);
    else
        optPayType1->setChecked(true);

    // Staff that cannot be read shows its box; the list stays empty.
    RecordSet staff;
    ErrorTrap::runRead([&] { staff = RoomRoadQueries::activeEmployees(); });
    for (staff.moveFirst(); !staff.eof(); staff.moveNext())
        imgcmbEmployee->addItem(staff.text(QStringLiteral("employeeName")),
                                QStringLiteral("k") + staff.text(QStringLiteral("employeeID")));
    // Each staff entry's data is "k" plus employeeID; with MatchFixedString, "kE01" also matches a
    // stored "e01". No match sets index -1, leaving no waiter selected.
    const QString waiter = room->employeeID;
    if (waiter.isEmpty())
        imgcmbEmployee->setCurrentIndex(0);
    else
        imgcmbEmployee->setCurrentIndex(
            imgcmbEmployee->findData(QStringLiteral("k") + waiter, Qt::UserRole, Qt::MatchFixedString));
}

// failCheck receives the failing box and its message, and its result is returned. The count may
// range from -MaxGuests to MaxGuests.
bool frmOpenHouse::CheckData()
{
    double people = 0;
    switch (Utils::readNumberInRange(txtNum->text(), -Bills::MaxGuests, Bills::MaxGuests, people)) {
    case Utils::RangeRead::Ok:
        break;
    case Utils::RangeRead::NotNumber:
        return failCheck(txtNum, QStringLiteral("请输入顾客人数！"));
    case Utils::RangeRead::OutOfRange:
        return failCheck(txtNum, Bills::GuestsRangeText);
    }
    // Money::readEntry checks both that the text is a number and that it lies within the amount
    // box's range.
    Money admission;
    switch (Money::readEntry(txtStartMoney->text(), admission)) {
    case Money::Read::Ok:
        break;
    case Money::Read::NotNumber:
        return failCheck(txtStartMoney, QStringLiteral("请输入门票金额！"));
    case Money::Read::OutOfRange:
        return failCheck(txtStartMoney, Money::entryRangeText());
    }
    return true;
}

// Runs inside EditorBase's save. It rereads the room for its current price plan, builds a
// Bills::Opening from the fields, opens the bill and then claims the room. A thrown DbError or a
// returned refusal ends the save.
Result<QString> frmOpenHouse::storeData()
{
    // Cleared first so a print failure from an earlier attempt is not shown after this one.
    m_printFailure.reset();
    // The price plan as the room's type holds it now.
    std::optional<RoomStates::RoomRow> room;
    // The read's box waits for the rollback, before the save's own box.
    if (!ErrorTrap::runRead([&] { room = RoomStates::findRoom(m_theID); }))
        throw DbError::failed(-1, QStringLiteral("包厢数据读取失败"));
    // runRead succeeded, but no row was found for this id.
    if (!room)
        return Failure::refusal(RoomGoneText);

    Bills::Opening o;
    o.theID = m_theID;
    o.openTime = Clock::now();
    o.description = txtDesc->toPlainText();
    o.openOperator = m_operatorName;
    // CheckData has already confirmed a number within range; the value is rounded to a whole guest
    // count here.
    o.customerNum = Utils::RoundInt(Utils::val(txtNum->text()));
    o.markerCode = txtMarkerCode->text().trimmed();
    Money::readEntry(txtStartMoney->text(), o.startMoney); // within the box's range: CheckData
    o.useMinMoney = chkUseMinMoney->isChecked();
    o.employeeName = imgcmbEmployee->currentText();
    // Data "kE01" gives employeeID "E01". The blank entry ("k") and no selection (index -1) both
    // leave it unset.
    const QString waiterKey = imgcmbEmployee->currentData().toString();
    if (imgcmbEmployee->currentIndex() >= 0 && waiterKey.size() > 1)
        o.employeeID = waiterKey.mid(1);
    // The plan comes from the fresh room row, but the charge mode comes from the radio buttons,
    // which the user may have changed.
    o.payLevelID = room->payLevelID;
    o.payLevelType = optPayType1->isChecked() ? 1 : 0;
    const QString expenseID = Bills::open(o);

    // Another station may have opened or stopped the room since the board
    // showed it; nothing prints then.
    if (!RoomStates::setInUse(m_theID, expenseID)) {
        // found tells a room that is now taken or stopped apart from one that no longer exists.
        RoomStates::Room stored;
        if (!ErrorTrap::runRead([&] { stored = RoomStates::read(m_theID); }))
            throw DbError::failed(-1, QStringLiteral("包厢数据读取失败"));
        return Failure::refusal(stored.found ? RoomTakenText : RoomGoneText);
    }

    if (chkPrint->isChecked()) {
        // A bill that cannot be read shows its box after the commit; the
        // print then tells what it lacks.
        std::optional<Bills::BillRow> bill;
        ErrorTrap::runRead([&] { bill = Bills::findBill(expenseID); });
        // The slip uses the code and admission exactly as the boxes show them, plus the bill
        // reread by its new key.
        const mdThisPrint::PrintResult printed = mdThisPrint::PrintOpenSlip(bill, txtHouseCode->text(),
                                                                            txtStartMoney->text());
        // The lambda turns the printer's reason into a saved-but-not-printed notice, which
        // afterStore shows.
        m_printFailure = printed.failure([](const QString &why) {
            return Failure::refusal(
                mdThisPrint::savedNotPrintedText(QStringLiteral("开台已完成"),
                                                 mdThisPrint::OpenSlipName + QStringLiteral("：") + why),
                Failure::Icon::None);
        });
    }
    return expenseID;
}

void frmOpenHouse::afterStore()
{
    // The ticket's failure is said once the bill is committed without it.
    if (m_printFailure)
        ErrorTrap::show(*m_printFailure, this);
}

// The flag is set before the save so Add can see it. It is cleared again on failure so a later OK
// press does not also open consumption entry.
void frmOpenHouse::cmdExpense_Click()
{
    m_thenExpense = true;
    if (!SaveData())
        m_thenExpense = false;
}
