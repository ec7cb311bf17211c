#include "frmDetailInfo.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "RemarkBox.h"
#include "frmExpenseDetailInfo.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace {
const QString FormName = QStringLiteral("frmDetailInfo");
}

frmDetailInfo::frmDetailInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    const RemarkBox::Controls c = RemarkBox::Build(this);
    cmbInfo = c.cmbInfo;
    cmdDel = c.cmdDel;
    OKButton = c.OKButton;
    CancelButton = c.CancelButton;
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmDetailInfo::ShowThis(const QString &remark)
{
    frmDetailInfo w(QApplication::activeWindow());
    w.Init(remark);
    Dialogs::execModal(&w);
    return w.m_answer;
}

void frmDetailInfo::Init(const QString &remark)
{
    m_answer = remark;
    ZRmdForm::SetFormIcon(this);
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this, remark] { RemarkBox::Fill(cmbInfo, remark); });
}

void frmDetailInfo::SaveData()
{
    const QString text = cmbInfo->currentText();
    m_answer = text.trimmed();
    // Remembered as shown; a failure here does not keep the answer back.
    ZRmdForm::AddAutoInput(frmExpenseDetailInfo::Kind, text);
    accept();
}

void frmDetailInfo::cmdDel_Click()
{
    RemarkBox::Forget(cmbInfo);
}
