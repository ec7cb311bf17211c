#pragma once

#include "EditorBase.h"

#include <QDialog>

class ListView;
class QLineEdit;
class QPushButton;

// The member level list ("会员设置"): adds, edits and deletes levels. Modal.
class frmSetupMember : public QDialog
{
    Q_OBJECT
public:
    explicit frmSetupMember(QWidget *parent = nullptr);
    // Shows the list modally (the caller has checked the right).
    static void ShowMe(QWidget *parent = nullptr);

    void LoadData();

    ListView *lvwMemberSetup;
    QPushButton *cmdAdd;
    QPushButton *cmdEdit;
    QPushButton *cmdDelete;

private:
    void addLevel();
    void editLevel();
    void deleteLevel();
};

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
};
