#include "frmExpenseDetailInfo.h"

#include "AutoInput.h"
#include "Bills.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "RoomRoadQueries.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace {
const QString FormName = QStringLiteral("frmExpenseDetailInfo");
}

frmExpenseDetailInfo::frmExpenseDetailInfo(QWidget *parent) : RemarkDialog(FormName, parent)
{}

void frmExpenseDetailInfo::ShowThis(const QString &detailID)
{
    frmExpenseDetailInfo w(QApplication::activeWindow());
    w.Init(detailID);
    Dialogs::execModal(&w);
}

void frmExpenseDetailInfo::Init(const QString &detailID)
{
    m_detailID = detailID;
    FormHelpers::SetFormIcon(this);
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this] {
        // The line's own remark in the box, the remembered ones below it.
        // A line that cannot be read shows its box and an empty remark.
        QString remark;
        ErrorTrap::runRead([&] { remark = RoomRoadQueries::lineRemark(m_detailID); });
        m_shown = remark;
        fill(remark);
    });
}

void frmExpenseDetailInfo::SaveData()
{
    const QString text = cmbInfo->currentText();
    // Left as shown: whatever the line holds now stays.
    const Result<Bills::RemarkWrite> stored = text == m_shown ? Result<Bills::RemarkWrite>(Bills::RemarkWrite::Written)
                                                              : Bills::setLineRemark(m_detailID, text, m_shown);
    if (!stored && stored.failure().isRefusal()) {
        // Changed at another station: the box shows what the line holds now.
        QString now;
        ErrorTrap::runRead([&] { now = RoomRoadQueries::lineRemark(m_detailID); });
        m_shown = now;
        cmbInfo->setEditText(now);
        ErrorTrap::show(stored.failure(), this);
        return;
    }
    if (!stored) {
        ErrorTrap::show(
            stored.failure()
                .within(QStringLiteral("SaveData"), FormName)
                .under(QStringLiteral("未找到此消费项目，可能已被其他人删除！\n错误信息： "), Failure::Icon::Warning));
        return;
    }
    // A line deleted at another station: nothing to keep.
    if (*stored == Bills::RemarkWrite::Written)
        AutoInput::AddAutoInput(Kind, text);
    accept();
}
