#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// What the two remark dialogs (备注信息) share: "备注", an editable combo of
// the remembered remarks, "X" to forget one, 确定 and 取消. Each dialog says
// where the remark comes from and where 确定 puts it.
class RemarkDialog : public QDialog
{
    Q_OBJECT
public:
    // Remembered remarks are kept under this kind.
    static const QString Kind;

    QComboBox *cmbInfo;
    QPushButton *cmdDel;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    virtual void SaveData() = 0;
    // "X": forgets the text in the box (nothing for a blank one); when that
    // succeeds the entries of exactly that text leave the drop-down.
    void cmdDel_Click();

protected:
    RemarkDialog(const QString &formName, QWidget *parent);
    // Fills the drop-down with the remembered remarks and puts text in the box.
    void fill(const QString &text);
};
