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
        fill(remark);
    });
}

void frmExpenseDetailInfo::SaveData()
{
    const QString text = cmbInfo->currentText();
    bool stored = false;
    try {
        stored = Bills::setLineRemark(m_detailID, text);
    } catch (...) {
        ErrorTrap::show(
            Failure::caught()
                .within(QStringLiteral("SaveData"), FormName)
                .under(QStringLiteral("未找到此消费项目，可能已被其他人删除！\n错误信息： "), Failure::Icon::Warning));
        return;
    }
    // A line deleted at another station: nothing to keep.
    if (stored)
        AutoInput::AddAutoInput(Kind, text);
    accept();
}
