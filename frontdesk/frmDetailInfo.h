#pragma once

#include "RemarkDialog.h"

// The remark picker (备注信息) of a counter-sale line: answers a remark typed
// or picked from the remembered remarks; writes only those.
class frmDetailInfo : public RemarkDialog
{
    Q_OBJECT
public:
    explicit frmDetailInfo(QWidget *parent = nullptr);

    // Shows the picker with the line's remark; answers the chosen remark
    // (trimmed) after OK, the given remark otherwise.
    static QString ShowThis(const QString &remark);

    void Init(const QString &remark);
    void SaveData() override;
    QString answer() const { return m_answer; }

private:
    QString m_answer;
};
