#pragma once

#include "MemberCards.h"
#include "Money.h"

#include <QGroupBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The member panel of checkout ("会员资料"): the code, name and password
// boxes, the member's type, balance and discount, and the member they stand
// for. The window works the amounts out from it.
class CloseHouseMember : public QGroupBox
{
    Q_OBJECT
public:
    explicit CloseHouseMember(QWidget *parent);

    QLineEdit *txtCustomerCode;
    QPushButton *cmdSelect;
    QLineEdit *txtMemberName;
    QLineEdit *txtpw;
    QLabel *lblSetupName;
    QLabel *lblchongzhi;
    QLabel *lblMemberDiscount;

    // The looked-up member (found: taken for the code it was looked up for).
    const MemberCards::Member &member() const { return m_member; }
    // A member is taken for the code now in the box.
    bool taken() const;
    // Only the card of the code in the box may pay: none once the code changed.
    Money shownBalance() const;
    // The password box matches the code box; a password that cannot be
    // read shows the read's box and counts as wrong.
    bool passwordMatches() const;

    // Forgets the member and empties the panel's facts; the code box stays.
    void forgetMember();
    // Looks up the code in the box. False when none is taken: an empty code,
    // a failed read (its box shown, named after window), or a code that
    // finds no member or a stopped one (told, the code box selected).
    bool lookUp(const QString &window);
    // The taken member's balance read again and shown, the rest of the panel
    // and the payments as they are: after a save refused because another
    // station took from the card. A failed read shows its box.
    void showStoredBalance();
    // The code the bill carries; a member taken for another code goes.
    void showBillCode(const QString &code);
    // The code box's text differs from the last lookup's, or was typed again
    // since: leaving the box looks it up again.
    bool codeChangedSinceLookup() const;
    // The code box's text is what the panel stands for (the last lookup's
    // or the bill's): otherwise a save looks it up first, so a card is never
    // charged for a code not looked up.
    bool codeStandsForPanel() const;

private:
    void clearFacts();
    void showBalance();

    MemberCards::Member m_member;
    QString m_memberCodeText; // the code box's text the member was taken for
    QString m_lookedUpCode;
    QString m_panelCode;
    bool m_typedSinceLookup = false;
};
