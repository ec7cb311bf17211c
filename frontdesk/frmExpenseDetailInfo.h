#pragma once

#include "RemarkDialog.h"

// The remark of one room-bill line (备注信息), printed on its kitchen ticket:
// typed, or picked from the remembered remarks. The box starts with the
// line's current remark.
class frmExpenseDetailInfo : public RemarkDialog
{
    Q_OBJECT
public:
    explicit frmExpenseDetailInfo(QWidget *parent = nullptr);

    // Shows the dialog modally for the line detailID.
    static void ShowThis(const QString &detailID);

    void Init(const QString &detailID);
    void SaveData() override;

private:
    QString m_detailID;
    QString m_shown; // the line's remark as the box showed it
};
