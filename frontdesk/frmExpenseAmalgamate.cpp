#include "frmExpenseAmalgamate.h"

#include "Bills.h"
#include "Clock.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "NotedFailures.h"
#include "RoomStates.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString frmExpenseAmalgamate::WrongCodeCaption = Bills::WrongRoomCaption;
const QString frmExpenseAmalgamate::MergedNotInUseText = Bills::MergedNotInUseText;
const QString frmExpenseAmalgamate::ReceivingNotInUseText = Bills::ReceivingNotInUseText;
const QString frmExpenseAmalgamate::SameRoomText = QStringLiteral("要并台的包厢和要并入的包厢不能是同一个包厢！");

frmExpenseAmalgamate::frmExpenseAmalgamate(QWidget *parent) : EditorBase(parent)
{
    setObjectName(QStringLiteral("frmExpenseAmalgamate"));
    setStoreProcedure(QStringLiteral("OKButton_Click"));
    setWindowTitle(QStringLiteral("并台"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txt1 = new QLineEdit;
    txt1->setObjectName(QStringLiteral("txt1"));
    txt2 = new QLineEdit;
    txt2->setObjectName(QStringLiteral("txt2"));
    // Unparented: the buttons join the tab order after the fields.
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(nullptr, FormParts::EnterKey::Ignored);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("要并台的包厢")), 0, 0);
    grid->addWidget(txt1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("要并入的包厢")), 1, 0);
    grid->addWidget(txt2, 1, 1);
    grid->setColumnMinimumWidth(1, 160);

    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addSpacing(6);
    box->addLayout(okCancel.row);
    box->setSizeConstraint(QLayout::SetFixedSize);

    connectButtons(OKButton, CancelButton);
    FormHelpers::installEnterToNext(this);
}

void frmExpenseAmalgamate::initEditor()
{
    FormHelpers::SetFormIcon(this);
    txt1->setFocus();
}

bool frmExpenseAmalgamate::CheckData()
{
    m_mergedBill.clear();
    m_receivingBill.clear();
    // Room codes match without letter case, as the database finds them. Two
    // empty boxes are no room at all: the merge answers with the first box.
    if (!txt1->text().isEmpty() && txt1->text().compare(txt2->text(), Qt::CaseInsensitive) == 0) {
        ErrorTrap::show(Failure::refusal(SameRoomText).titled(WrongCodeCaption).focusOn(txt2), this);
        return false;
    }
    // Both bills' room charges must be computable before the merge begins; a
    // room not in use is refused by the merge itself, which also keeps the
    // joined bill within the range.
    m_at = Clock::now();
    if (!chargeRoom(txt1->text(), m_at, true, m_mergedBill))
        return false;
    if (m_mergedBill.isEmpty())
        return true;
    return chargeRoom(txt2->text(), m_at, false, m_receivingBill);
}

bool frmExpenseAmalgamate::chargeRoom(const QString &code, const QDateTime &at, bool warnMissingPlan, QString &bill)
{
    std::optional<RoomStates::RoomRow> room;
    if (!ErrorTrap::runRead([&] { room = RoomStates::findRoomByCode(code); }))
        return false;
    if (!room || room->state != RoomStates::InUse)
        return true;
    NotedFailures::Collector reads;
    const Bills::BillCharge charge = Bills::charge(room->expenseID, at);
    ErrorTrap::showNotedFailures();
    // The merged bill's plan is the one that goes; the receiving one's is told at checkout.
    if (warnMissingPlan && charge.warnMissingPlan)
        ErrorTrap::show(Failure::refusal(Bills::MissingPlanWarning), this);
    if (charge.damaged) {
        ErrorTrap::show(charge.damaged->failure(), this);
        return false;
    }
    if (!charge.roomCharge) {
        ErrorTrap::show(Failure::refusal(Bills::ChargeFailedText), this);
        return false;
    }
    bill = room->expenseID;
    return true;
}

Result<QString> frmExpenseAmalgamate::storeData()
{
    const Result<void> merged = Bills::merge({txt1->text(), txt2->text(), m_mergedBill, m_receivingBill, m_at});
    if (!merged)
        return merged.failure();
    return m_mergedBill;
}
