#pragma once

#include "BillLineLists.h"
#include "Bills.h"
#include "CheckoutQueries.h"
#include "CheckoutRules.h"
#include "EditorBase.h"
#include "Failure.h"
#include "Money.h"

#include <QDateTime>
#include <optional>

class CloseHouseMember;
class CloseHousePayAfter;
class ListView;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Checkout ("顾客结帐"): closes a room bill as paid (cash, coupons, a
// member's stored-value card), free or on account, frees or locks the room,
// books the member's card and prints the final bill, all in one transaction.
// In settlement mode (DoPayAfter) the same window lists the bills put on
// account and settles one of them as paid or free.
class frmCloseHouse : public EditorBase
{
    Q_OBJECT
public:
    explicit frmCloseHouse(QWidget *parent = nullptr);

    // Checkout of an open bill; true when a save committed.
    bool Edit(const QString &expenseID);
    // Settlement of a bill on account; true when a settlement committed.
    bool DoPayAfter();

    CheckoutQueries::Mode checkoutMode() const { return m_mode; }
    QString billKey() const { return m_billKey; }

    // The commands of the button bar.
    void saveAs(Bills::Settlement kind); // OKButton and F4: paid
    void cmdFreeMoney_Click();
    void cmdPayAfter_Click();
    void cmdcal_Click();
    // The member panel.
    void LoadMember();
    void passwordEntered();
    void cmdSelect_Click();
    // Settlement mode.
    void findPayAfter();
    void choosePayAfter(int row);

    // Member panel: its boxes are the panel's own.
    CloseHouseMember *memberPanel;
    // Amounts panel.
    QLineEdit *txtExpenseMoney;
    QLineEdit *txtDiscount;
    QLineEdit *txtNoMoney;
    QLineEdit *txtOughtMoney;
    QLineEdit *txtChongzhiD;
    QLineEdit *txtFreePay;
    QLineEdit *txtFactPay;
    QLineEdit *txtjzr;
    QLineEdit *txtCloseDesc;
    QLineEdit *txtTemp;
    // Bill lines and tabs.
    BillLineLists::LineList *lvwDetail;
    QTabWidget *ctbThis;
    QWidget *tabClose;
    QLabel *lblMarkerCode;
    QLabel *lblID;
    QLabel *lblHouse;
    QLabel *lblPayLevelName;
    QLabel *lblAssortName;
    QLabel *lblOpenTime;
    QDateTimeEdit *dtpCloseTime;
    QLabel *lblExpendtime;
    QLabel *lblCustomerNum;
    QLabel *lblHouseMoney;
    QLabel *lblExpenseMoney;
    QLabel *lblDesc;
    // The bills on account (its boxes, as the part holds them).
    CloseHousePayAfter *payAfter;
    QGroupBox *fraPayAfter;
    QLineEdit *txtjzrInfo;
    QPushButton *cmdFindjzrinfo;
    ConfiguredList<CheckoutQueries::OnAccountField> *lvwPayAfter;
    QLabel *lblSumGZ;
    // Button bar.
    QCheckBox *chkPrint;
    QPushButton *cmdcal;
    QPushButton *cmdPayAfter;
    QPushButton *cmdWinCal;
    QPushButton *cmdFreeMoney;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    QString vanishedText() const override;
    void afterStore() override;
    void afterFailedStore() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void wireEvents();
    void clearBill();
    bool loadBill();
    void settleTyped(const QString &text);
    void paymentTyped(QLineEdit *box, const QString &text);
    void setAmounts(const CheckoutRules::State &amounts, const QLineEdit *typedIn = nullptr);
    void checkAllowance();
    void showWhenLeft(QLineEdit *box);
    Money GetMemberOught(Money money, double factor);
    void focusOnEntry();
    void enableSaves();
    // The close time a save would store: the box's at checkout, now when settling.
    QDateTime closeTimeToStore() const;
    // The bill changed at another station: its figures worked out again.
    void reloadChanged();

    CheckoutQueries::Mode m_mode = CheckoutQueries::Mode::Checkout;
    QString m_billKey;
    QString m_theID;
    // The amounts shown; a box's text is read into it once, as it changes.
    CheckoutRules::State m_amounts;
    Money m_goodsCost;
    bool m_chargeFailed = false;
    // A figure of the bill or its lines stored as no number: shown as
    // damaged, and nothing is settled until it is mended.
    std::optional<Bills::DamagedFigure> m_damaged;
    bool nothingToSettle() const { return m_chargeFailed || m_damaged || stayUnknown(); }
    // A checkout at a close time before the opening: the stay, its charge and
    // every total holding it are unknown (a settlement has its stored charge).
    bool stayUnknown() const { return m_mode == CheckoutQueries::Mode::Checkout && m_closeBeforeOpen; }
    bool m_pastRange = false; // the bill's figures passed what a box takes: nothing closes it
    // The close time lies before the bill's opening: nothing closes it until
    // a close time at or after the opening is charged again.
    bool m_closeBeforeOpen = false;
    QDateTime m_openTime;
    // What the shown figures were worked out from, and the close time they
    // were charged to: the save closes the bill only while they still hold.
    Bills::Basis m_basis;
    QDateTime m_chargedAt;
    // What the member price of the last lookup came from, for the save.
    std::optional<CheckoutQueries::MemberPrice> m_memberPrice;
    // The bill was not there at the last load (not merely settled meanwhile).
    bool m_billMissing = false;
    Bills::Settlement m_kind = Bills::Paid;
    bool m_firstFocusDue = true;
    QDateTime m_startCloseTime;
    bool m_inAllowance = false;
    QString m_printError;
    // What the bill's kitchen lines sent ahead of the checkout did not print.
    std::optional<Failure> m_kitchenFailure;
};
