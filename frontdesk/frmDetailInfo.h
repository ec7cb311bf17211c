#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The remark picker (备注信息) of a counter-sale line: answers a remark typed
// or picked from the remembered remarks; writes only those.
class frmDetailInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmDetailInfo(QWidget *parent = nullptr);

    // Shows the picker with the line's remark; answers the chosen remark
    // (trimmed) after OK, the given remark otherwise.
    static QString ShowThis(const QString &remark);

    QComboBox *cmbInfo;
    QPushButton *cmdDel;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Init(const QString &remark);
    void SaveData();
    void cmdDel_Click();
    QString answer() const { return m_answer; }

private:
    QString m_answer;
};
