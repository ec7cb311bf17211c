#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QPushButton;

// The shared face of the two remark dialogs: "备注", an editable combo of the
// remembered remarks, "X" to forget one, 确定 and 取消.
namespace RemarkBox {

struct Controls
{
    QComboBox *cmbInfo = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
Controls Build(QDialog *dialog);

// Fills the drop-down with the remembered remarks and puts text in the box.
void Fill(QComboBox *combo, const QString &text);

// "X": forgets the text in the box (nothing for a blank one); when that
// succeeds the entries of exactly that text leave the drop-down.
void Forget(QComboBox *combo);

} // namespace RemarkBox
