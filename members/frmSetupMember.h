#pragma once

#include <QDialog>

class ListView;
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
    QPushButton *cmdClose;

private:
    void addLevel();
    void editLevel();
    void deleteLevel();
};
