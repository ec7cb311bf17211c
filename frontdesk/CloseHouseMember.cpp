/*
 * Checkout's member panel. It builds the code, name and password boxes and the labels for type,
 * balance and discount, looks a member up by the typed code and shows the facts, with failed reads
 * handled through ErrorTrap. Three remembered codes follow the box: m_lookedUpCode is the last
 * lookup tried, m_memberCodeText is the code the found member was taken for, and m_panelCode is
 * the last lookup's or the bill's code. Together with m_typedSinceLookup they decide whether the
 * member is still taken, whether leaving the box needs a new lookup, and whether a save must look
 * up first.
 */
#include "CloseHouseMember.h"

#include "CheckoutRules.h"
#include "ErrorTrap.h"
#include "FormParts.h"
#include "StoredFigure.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CloseHouseMember::CloseHouseMember(QWidget *parent) : QGroupBox(QStringLiteral("会员资料"), parent)
{
    txtCustomerCode = FormParts::lineEdit(this, QStringLiteral("txtCustomerCode"));
    // The same code typed again is a new lookup: the card may have changed.
    connect(txtCustomerCode, &QLineEdit::textEdited, this, [this] { m_typedSinceLookup = true; });
    cmdSelect = new QPushButton(QStringLiteral("..."), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setFixedWidth(30);
    cmdSelect->setFocusPolicy(Qt::NoFocus);
    txtMemberName = FormParts::lineEdit(this, QStringLiteral("txtMemberName"));
    // The name is filled only by a lookup, never typed.
    txtMemberName->setEnabled(false);
    txtpw = FormParts::lineEdit(this, QStringLiteral("txtpw"));
    FormParts::hideAsPassword(txtpw);
    lblSetupName = FormParts::valueLabel(this, QStringLiteral("lblSetupName"), 110);
    lblchongzhi = FormParts::valueLabel(this, QStringLiteral("lblchongzhi"), 110);
    lblchongzhi->setText(QStringLiteral("0"));
    lblMemberDiscount = FormParts::valueLabel(this, QStringLiteral("lblMemberDiscount"), 110);
    auto *mg = new QGridLayout(this);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(txtCustomerCode);
    codeRow->addWidget(cmdSelect);
    mg->addWidget(new QLabel(QStringLiteral("会员编号"), this), 0, 0);
    mg->addLayout(codeRow, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("姓名"), this), 1, 0);
    mg->addWidget(txtMemberName, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("密码"), this), 2, 0);
    mg->addWidget(txtpw, 2, 1);
    mg->addWidget(new QLabel(QStringLiteral("会员类型"), this), 3, 0);
    mg->addWidget(lblSetupName, 3, 1);
    mg->addWidget(new QLabel(QStringLiteral("储值"), this), 4, 0);
    mg->addWidget(lblchongzhi, 4, 1);
    mg->addWidget(new QLabel(QStringLiteral("折扣"), this), 5, 0);
    mg->addWidget(lblMemberDiscount, 5, 1);
}

bool CloseHouseMember::taken() const
{
    // Editing the code box ends taken() at once while m_member stays as it was, so the balance and
    // card stop counting for a different code.
    return m_member.found && !txtMemberName->text().isEmpty() && m_memberCodeText == txtCustomerCode->text();
}

Money CloseHouseMember::shownBalance() const
{
    return taken() ? m_member.balance : Money();
}

bool CloseHouseMember::passwordMatches() const
{
    bool matches = false;
    ErrorTrap::runRead([&] { matches = MemberCards::checkPassword(txtCustomerCode->text(), txtpw->text()); });
    return matches;
}

void CloseHouseMember::clearFacts()
{
    lblMemberDiscount->clear();
    txtMemberName->clear();
    lblSetupName->clear();
    lblchongzhi->setText(QStringLiteral("0"));
}

void CloseHouseMember::forgetMember()
{
    m_member = MemberCards::Member();
    m_lookedUpCode.clear();
    clearFacts();
}

bool CloseHouseMember::lookUp(const QString &window)
{
    // Reset before any exit, so an empty or failed lookup leaves no member. Recording the
    // attempted code keeps codeChangedSinceLookup false until the box is edited again.
    m_member = MemberCards::Member();
    clearFacts();
    const QString code = txtCustomerCode->text();
    m_lookedUpCode = code;
    m_panelCode = code;
    m_typedSinceLookup = false;
    if (code.trimmed().isEmpty())
        return false;
    MemberCards::Member found;
    if (!ErrorTrap::run(QStringLiteral("LoadMember"), window, [&] { found = MemberCards::read(code); }))
        return false;
    if (!found.found) {
        // Told as a save refused for the same reason tells it.
        ErrorTrap::show(Failure::refusal(MemberCards::MemberMissingText).focusOn(txtCustomerCode), this->window());
        return false;
    }
    if (found.state == MemberCards::Stopped) {
        ErrorTrap::show(Failure::refusal(MemberCards::CardStoppedText).focusOn(txtCustomerCode), this->window());
        return false;
    }
    m_member = found;
    m_memberCodeText = code;
    // A damaged stored figure shows the mark instead of a number.
    lblMemberDiscount->setText(found.discountDamaged ? StoredFigure::mark() : QString::number(found.discount, 'f', 2));
    txtMemberName->setText(found.name.isEmpty() ? found.code : found.name);
    lblSetupName->setText(found.levelName);
    showBalance();
    return true;
}

void CloseHouseMember::showBalance()
{
    lblchongzhi->setText(m_member.balanceDamaged ? StoredFigure::mark() : CheckoutRules::plainText(m_member.balance));
}

void CloseHouseMember::showStoredBalance()
{
    if (!taken())
        return;
    MemberCards::Member now;
    // A failed read or a member no longer found keeps the old balance on show.
    if (!ErrorTrap::runRead([&] { now = MemberCards::read(m_member.code); }) || !now.found)
        return;
    m_member.balance = now.balance;
    m_member.balanceDamaged = now.balanceDamaged;
    showBalance();
}

void CloseHouseMember::showBillCode(const QString &code)
{
    // The same code keeps a taken member; any other code drops it before the box changes.
    if (code != txtCustomerCode->text())
        forgetMember();
    txtCustomerCode->setText(code);
    m_panelCode = code;
}

bool CloseHouseMember::codeChangedSinceLookup() const
{
    return m_typedSinceLookup || txtCustomerCode->text() != m_lookedUpCode;
}

bool CloseHouseMember::codeStandsForPanel() const
{
    return txtCustomerCode->text() == m_panelCode;
}
