#pragma once

#include "ListWindowBase.h"

class ListView;
class QMenu;
class QPushButton;

// The staff list ("员工管理"): every employee by name, added, edited and
// deleted under Rights::SuppliersAndStaff, exported without one. Modal.
class frmEmployeeList : public ListWindowBase
{
    Q_OBJECT
public:
    explicit frmEmployeeList(QWidget *parent = nullptr);

    // Shows the list; returns when it is closed.
    void ShowMe();

    void LoadList();
    void addEmployee();
    void editEmployee();
    void deleteEmployee();

private:
    ListView *lvwThis = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdOutExcel = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenu *mnuSetup = nullptr;
};
