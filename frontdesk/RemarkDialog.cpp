#include "RemarkDialog.h"

#include "AutoInput.h"
#include "FormParts.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString RemarkDialog::Kind = QStringLiteral("DetailDescription");

RemarkDialog::RemarkDialog(const QString &formName, QWidget *parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("备注信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *label = new QLabel(QStringLiteral("备注"));
    label->setObjectName(QStringLiteral("Label1"));
    cmbInfo = new QComboBox;
    cmbInfo->setObjectName(QStringLiteral("cmbInfo"));
    cmbInfo->setEditable(true);
    cmbInfo->setInsertPolicy(QComboBox::NoInsert);
    // Remembered remarks differ by letter case; completing "less sugar" into
    // "Less Sugar" would lose what was typed.
    cmbInfo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cmbInfo->setMinimumWidth(260);
    cmdDel = new QPushButton(QStringLiteral("X"));
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setFixedWidth(28);
    cmdDel->setAutoDefault(false);
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(nullptr, FormParts::EnterKey::Ok);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(cmbInfo, 1);
    row->addWidget(cmdDel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(row);
    box->addLayout(okCancel.row);
    box->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RemarkDialog::fill(const QString &text)
{
    AutoInput::LoadAutoInput(Kind, cmbInfo);
    cmbInfo->setCurrentIndex(-1);
    cmbInfo->setCurrentIndex(-1);
    cmbInfo->setEditText(text);
}

void RemarkDialog::cmdDel_Click()
{
    QComboBox *combo = cmbInfo;
    const QString text = combo->currentText();
    if (text.trimmed().isEmpty())
        return;
    if (!AutoInput::DeleteAutoInput(Kind, text))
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
