#include "RemarkBox.h"

#include "FormHelpers.h"
#include "FormParts.h"
#include "frmExpenseDetailInfo.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace RemarkBox {

Controls Build(QDialog *dialog)
{
    Controls c;
    dialog->setWindowTitle(QStringLiteral("备注信息"));
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    auto *label = new QLabel(QStringLiteral("备注"));
    label->setObjectName(QStringLiteral("Label1"));
    c.cmbInfo = new QComboBox;
    c.cmbInfo->setObjectName(QStringLiteral("cmbInfo"));
    c.cmbInfo->setEditable(true);
    c.cmbInfo->setInsertPolicy(QComboBox::NoInsert);
    // Remembered remarks differ by letter case; completing "less sugar" into
    // "Less Sugar" would lose what was typed.
    c.cmbInfo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    c.cmbInfo->setMinimumWidth(260);
    c.cmdDel = new QPushButton(QStringLiteral("X"));
    c.cmdDel->setObjectName(QStringLiteral("cmdDel"));
    c.cmdDel->setFixedWidth(28);
    c.cmdDel->setAutoDefault(false);
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(nullptr, FormParts::EnterKey::Ok);
    c.OKButton = okCancel.ok;
    c.CancelButton = okCancel.cancel;

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(c.cmbInfo, 1);
    row->addWidget(c.cmdDel);
    auto *box = new QVBoxLayout(dialog);
    box->addLayout(row);
    box->addLayout(okCancel.row);
    box->setSizeConstraint(QLayout::SetFixedSize);
    return c;
}

void Fill(QComboBox *combo, const QString &text)
{
    ZRmdForm::LoadAutoInput(frmExpenseDetailInfo::Kind, combo);
    combo->setCurrentIndex(-1);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

void Forget(QComboBox *combo)
{
    const QString text = combo->currentText();
    if (text.trimmed().isEmpty())
        return;
    if (!ZRmdForm::DeleteAutoInput(frmExpenseDetailInfo::Kind, text))
        return;
    // The list follows the table: every entry of exactly this text goes,
    // whether it was picked or stands in the box as the line's own remark.
    // The box keeps the text until the user changes it.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemText(i) == text)
            combo->removeItem(i);
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace RemarkBox
