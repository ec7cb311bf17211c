#pragma once

#include "EditorBase.h"
#include "Money.h"

#include <QDateTime>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The card top-up ("储值卡充值"): finds the member by code, refuses a stopped
// card, stores the top-up and raises the balance in one transaction, then
// prints the receipt when its box is ticked.
class frmChongzhi : public EditorBase
{
    Q_OBJECT
public:
    explicit frmChongzhi(QWidget *parent = nullptr);

    // Shows the dialog modally for this member (locked) or, with an empty
    // code, for a member still to be typed. True when a top-up was saved.
    bool Add(const QString &memberCode);

    // Enter in 会员编号: forgets the chosen member and looks the typed code up.
    void lookupMember();
    // The chosen member's code, "" while none is chosen.
    QString chosenCode() const { return m_code; }

    QLineEdit *txtMemberCode;
    QLineEdit *txtMemberName;
    QLineEdit *txtchongzhi;
    QLineEdit *txtFactPay;
    QLineEdit *txtThisMemoney;
    QLineEdit *txtDesc;
    QCheckBox *chkPrint;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &) override { return Load::Shown; }
    bool CheckData() override;
    Result<QString> storeData() override;
    QString vanishedText() const override;
    void afterStore() override;

private:
    // Looks the member up (the chosen one, else the typed code); the amounts
    // and the remark are emptied unless keepAmounts.
    void lookup(bool keepAmounts = false);
    void PrintReceipt();

    QString m_passedCode;
    QString m_code;
    QString m_name; // of the chosen member
    // What the receipt prints of the saved top-up.
    QDateTime m_savedTime;
    QString m_savedCode;
    QString m_savedName;
    Money m_savedReceived; // 实收金额 as saved
    Money m_savedCredited; // 充值金额 as saved
    Money m_newBalance;
};
