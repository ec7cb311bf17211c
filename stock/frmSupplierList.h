#pragma once

#include "ListWindowBase.h"

class ListView;
class QPushButton;
class QWidget;

// The suppliers, by name: added, edited, deleted and exported in management
// mode, or one chosen and handed back in selection mode. Modal.
class frmSupplierList : public ListWindowBase
{
    Q_OBJECT
public:
    explicit frmSupplierList(QWidget *parent = nullptr);

    // Management mode; returns when the list is closed.
    void ShowMe();
    // Selection mode: the chosen supplier's key, or "" when closed without one.
    QString SelectSupplier();

    void LoadList();
    void addSupplier();
    void editSupplier();
    void deleteSupplier();

    static QString inUseText();

    ListView *lvwThis;
    QWidget *fraManage;
    QPushButton *cmdAdd;
    QPushButton *cmdEdit;
    QPushButton *cmdDel;
    QPushButton *cmdOutExcel;
    QPushButton *cmdClose;
    QWidget *fraSelect;
    QPushButton *OKButton;
    QPushButton *CancelButton;

private:
    void run(bool selecting);
    bool m_selecting = false;
    QString m_chosen;
};
