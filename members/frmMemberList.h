#pragma once

#include "FieldList.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

// The member list ("会员管理"): searches members by name and code and shows,
// for the selected card, its top-ups and the bills it paid. In management
// mode members are registered, edited and deleted from here, passwords
// cleared, cards topped up and levels maintained; in pick mode it only
// answers the chosen member's code. Modal in both modes.
class frmMemberList : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Manage = 0, Pick = 1 };

    // Management mode, modal.
    static void ShowMe(QWidget *parent = nullptr);
    // Pick mode, modal: the chosen member's code, or "" when closed without one.
    static QString SelectMember(QWidget *parent = nullptr);

    explicit frmMemberList(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QString result() const { return m_result; }

    // The search ("查询").
    void LoadData();
    // The selected member's top-ups, and its card's bills (filled once per member).
    void LoadChongzhi();
    void LoadChongzhiExpense();
    // The selected member's code, or "".
    QString selectedCode() const;

    // Columns of lvwThis.
    enum class Column { Code, Name, State, Birthday, Sex, Balance, AddDate, Level, Points, Sum, Discount };

    QLineEdit *txtName;
    QLineEdit *txtCode;
    QPushButton *cmdFind;
    FieldList<Column> *lvwThis;
    QTabWidget *ctbRecord;
    ListView *lvwChongzhi;
    ListView *lvwExpense;
    QPushButton *cmdAdd;
    QPushButton *cmdEdit;
    QPushButton *cmdDelete;
    QPushButton *cmdExport;
    QPushButton *cmdClearPw;
    QPushButton *cmdChangePw;
    QPushButton *cmdChongzhi;
    QPushButton *cmdSetup;
    QPushButton *cmdOK;
    QPushButton *cmdClose;

private:
    void addMember();
    void editMember();
    void DeleteData();
    void clearPw();
    void changePw();
    void topUp();
    void setupLevels();
    void choose();

    Mode m_mode;
    QString m_result;
};
