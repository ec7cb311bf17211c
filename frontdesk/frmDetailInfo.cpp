/*
 * Runs a modal remark picker: ShowThis builds it over the active window, Init preloads the given
 * remark as the answer before filling the box, and SaveData replaces the answer with the trimmed
 * entry and accepts.
 */
#include "frmDetailInfo.h"

#include "AutoInput.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace {
const QString FormName = QStringLiteral("frmDetailInfo");
}

frmDetailInfo::frmDetailInfo(QWidget *parent) : RemarkDialog(FormName, parent)
{}

QString frmDetailInfo::ShowThis(const QString &remark)
{
    frmDetailInfo w(QApplication::activeWindow());
    w.Init(remark);
    Dialogs::execModal(&w);
    return w.m_answer;
}

void frmDetailInfo::Init(const QString &remark)
{
    // Set before the fill, so a cancel or a failed fill still answers the remark that was passed
    // in.
    m_answer = remark;
    FormHelpers::SetFormIcon(this);
    ErrorTrap::run(QStringLiteral("Init"), FormName, [this, remark] { fill(remark); });
}

void frmDetailInfo::SaveData()
{
    const QString text = cmbInfo->currentText();
    m_answer = text.trimmed();
    // Remembered as shown; a failure here does not keep the answer back.
    AutoInput::AddAutoInput(Kind, text);
    accept();
}
