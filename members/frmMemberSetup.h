#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "FigureBoxes.h"
#include "MemberQueries.h"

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
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    // The level the boxes give now.
    MemberQueries::MemberLevel gather() const;
    // Shows one column (lower case) of a level as read.
    void showColumn(const QString &column, const MemberQueries::MemberLevel &level);
    // The figures as loaded: a damaged one is not saved over unchanged.
    FigureBoxes m_figures;
    QString m_loadedRow; // "会员等级 name" as loaded
    // What the edit started from: the row as read and the boxes as shown.
    EditedRow::Loaded m_loaded;
};
