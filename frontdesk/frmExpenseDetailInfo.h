#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The remark of one room-bill line (备注信息), printed on its kitchen ticket:
// typed, or picked from the remembered remarks. The box starts with the
// line's current remark.
class frmExpenseDetailInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmExpenseDetailInfo(QWidget *parent = nullptr);

    // Shows the dialog modally for the line detailID.
    static void ShowThis(const QString &detailID);

    // Remembered remarks are kept under this kind.
    static const QString Kind;

    QComboBox *cmbInfo;
    QPushButton *cmdDel;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Init(const QString &detailID);
    void SaveData();
    void cmdDel_Click();

private:
    QString m_detailID;
};
