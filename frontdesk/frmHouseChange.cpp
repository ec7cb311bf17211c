#include "frmHouseChange.h"

#include "AppState.h"
#include "Bills.h"
#include "Clock.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "OperationLog.h"
#include "RoomStates.h"
#include "Utils.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int CodeMaxLength = 50;
const int DescMaxLength = 50;

} // namespace

const QString frmHouseChange::NewRoomTakenText = Bills::NewRoomTakenText;
const QString frmHouseChange::BillMovedAwayText = Bills::BillMovedAwayText;

frmHouseChange::frmHouseChange(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmHouseChange"));
    setWindowTitle(QStringLiteral("换台"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(12);
    setFont(f);

    txtOldHouseCode = new QLineEdit;
    txtOldHouseCode->setObjectName(QStringLiteral("txtOldHouseCode"));
    txtOldHouseCode->setReadOnly(true);
    QPalette grey = txtOldHouseCode->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    txtOldHouseCode->setPalette(grey);
    txtNewHouseCode = new QLineEdit;
    txtNewHouseCode->setObjectName(QStringLiteral("txtNewHouseCode"));
    txtNewHouseCode->setMaxLength(CodeMaxLength);
    txtDesc = FormParts::remarkBox(nullptr, QStringLiteral("txtDesc"), DescMaxLength);
    txtDesc->setFixedHeight(70);
    txtDesc->setTabChangesFocus(true);
    // Unparented: the buttons join the tab order after the fields.
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(nullptr, FormParts::EnterKey::Ignored);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原包厢:")), 0, 0);
    grid->addWidget(txtOldHouseCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("换台为:")), 1, 0);
    grid->addWidget(txtNewHouseCode, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 2, 0, Qt::AlignTop);
    grid->addWidget(txtDesc, 2, 1);
    grid->setColumnMinimumWidth(1, 220);

    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addSpacing(6);
    box->addLayout(okCancel.row);
    box->setSizeConstraint(QLayout::SetFixedSize);

    connectButtons(OKButton, CancelButton);
    FormHelpers::enterMovesOn({txtNewHouseCode});
    FormHelpers::onEnter(txtDesc, [this] { OKButton->setFocus(); });
}

Result<EditorBase::Load> frmHouseChange::LoadData(const QString &expenseID)
{
    FormHelpers::SetFormIcon(this);
    m_oldTheID.clear();
    m_shownDescription.clear();
    txtNewHouseCode->setFocus();
    // A bill that is gone leaves the boxes empty; the save then refuses.
    std::optional<Bills::BillRow> bill;
    // A bill that cannot be read shows its box; the boxes stay empty.
    ErrorTrap::runRead([&] { bill = Bills::findBill(expenseID); });
    if (bill) {
        m_oldTheID = bill->theID;
        txtOldHouseCode->setText(bill->theCode);
        txtDesc->setPlainText(bill->description);
        m_shownDescription = bill->description;
    }
    m_shownBoxText = txtDesc->toPlainText();
    return Load::Shown;
}

bool frmHouseChange::CheckData()
{
    if (txtNewHouseCode->text().trimmed().isEmpty())
        return failCheck(txtNewHouseCode, QStringLiteral("请输入更换的房间编号！"));
    // Looked up as typed: a code with blanks around it names no room.
    std::optional<RoomStates::RoomRow> room;
    if (!ErrorTrap::runRead([&] { room = RoomStates::findRoomByCode(txtNewHouseCode->text()); }))
        return false;
    if (!room)
        return failCheck(txtNewHouseCode, QStringLiteral("对不起，您要更换的包厢不存在！"), QMessageBox::Warning);
    // Stopped, held and locked rooms are refused too, a lock that has run out included.
    if (room->state != RoomStates::Idle)
        return failCheck(txtNewHouseCode, NewRoomTakenText, QMessageBox::Warning);
    return true;
}

Result<QString> frmHouseChange::moveBill()
{
    std::optional<RoomStates::RoomRow> room;
    // The read's box waits for the rollback, before the save's own box.
    if (!ErrorTrap::runRead([&] { room = RoomStates::findRoomByCode(txtNewHouseCode->text()); }))
        throw DbError::failed(-1, QStringLiteral("包厢数据读取失败"));
    if (!room)
        return Failure::refusal(NewRoomTakenText).focusOn(txtNewHouseCode);

    Bills::Move m;
    m.expenseID = key();
    m.oldTheID = m_oldTheID;
    m.newTheID = room->theID;
    m.newPayLevelID = room->payLevelID;
    // Stored as typed: a move adds nothing to the remark. One left as shown
    // is not written, so a change made meanwhile at another station stays.
    const QString typed = txtDesc->toPlainText();
    m.shownDescription = m_shownDescription;
    if (typed == m_shownBoxText)
        m.description = m_shownDescription;
    else
        m.description = typed.trimmed().isEmpty() ? QString() : typed;
    m.operatorName = AppState::ThisOperatorName;
    const Result<void> moved = Bills::moveTo(m);
    if (!moved)
        return moved.failure();

    // A failed log row does not stop the move.
    OperationLog::WriteLog(Clock::now(), m.operatorName, QStringLiteral("日常营业"), QStringLiteral("更换包厢"),
                           OperationLog::LogOther, true,
                           QStringLiteral("消费单(") + m.expenseID + QStringLiteral(")由包厢") + txtOldHouseCode->text()
                               + QStringLiteral("换台为") + room->theCode);
    return m.expenseID;
}

Result<QString> frmHouseChange::storeData()
{
    // An error of the move is told under the window's own "换台失败！".
    const Result<QString> moved = attempt([this] { return moveBill(); });
    if (!moved)
        return moved.failure()
            .within(QStringLiteral("SaveData"), objectName())
            .under(QStringLiteral("换台失败！\n"), Failure::Icon::Critical);
    return moved;
}
