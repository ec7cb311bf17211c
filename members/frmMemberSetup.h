#pragma once

#include "EditorBase.h"
#include "FigureBoxes.h"

class QLineEdit;
class QPushButton;

// The level editor (also "会员设置").
class frmMemberSetup : public EditorBase
{
    Q_OBJECT
public:
    explicit frmMemberSetup(QWidget *parent = nullptr);

    QLineEdit *txtSetupName;
    QLineEdit *txtDiscount;
    QLineEdit *txtInitValue;
    QLineEdit *txtStepValue;
    QLineEdit *txtDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void initEditor() override;
    Result<bool> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;

private:
    // The figures as loaded: a damaged one is not saved over unchanged.
    FigureBoxes m_figures;
    QString m_loadedRow; // "会员等级 name" as loaded
};
