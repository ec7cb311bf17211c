#pragma once

#include "Money.h"
#include "Result.h"
#include "StoredFigure.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The one writer of a member card's balance (Member.chongzhi), points
// (MemberValue), total spending (sumValue) and password (pw), and of the
// top-up rows (table chongzhi).
//
// Balances, points and totals change only by relative statements, after the
// row was read again in the same transaction and only while it still
// qualifies: a top-up made at another station meanwhile is never lost and a
// card is never charged below zero. The operations join the caller's
// transaction (a write of several statements runs in one of its own when the
// caller has none); anything but a success inside the caller's transaction
// means the caller rolls back. Database errors raise DbError; a figure to
// change that does not read as a number as stored (damaged outside the
// program) raises DbError::damagedFigure before anything is written.
namespace MemberCards {

enum CardState : int { Usable = 0, Stopped = 1 };

// A member row with its level.
struct Member
{
    bool found = false;
    QString code; // as stored
    QString name;
    int state = Usable;
    QString setupID;
    bool levelFound = false;
    QString levelName;
    double discount = 1; // the level's factor; 1 (none) without a level or with an empty or 0 factor
    double stepValue = 0; // money per point; 0: no points
    // The level's factor or points rule stored as no number SQLite reads
    // (StoredFigure): it reads 1 or 0 above, and no payment is booked.
    bool discountDamaged = false;
    bool stepValueDamaged = false;
    Money balance; // an empty balance reads 0; a damaged one 0 too
    bool balanceDamaged = false; // stored as no number SQLite reads (StoredFigure)
    double points = 0;
    Money total;
    bool pointsDamaged = false; // as balanceDamaged
    bool totalDamaged = false;
    QString password; // stored form; empty: none
};
// Shows no box: a failed read goes to NotedFailures and raises the service's
// own DbError.
Member read(const QString &code);

// A level's discount factor as the checkout applies it, for the lists and
// the editor to show the same: none stored (NULL, a blank text) or 0 is no
// discount, 1. A damaged one stays damaged.
StoredFigure levelDiscount(const QVariant &stored);

// Points earned by settling `settled` at `stepValue` per point: settled /
// stepValue rounded to a whole number, halves away from zero; none at 0.
qint64 pointsFor(Money settled, double stepValue);

// The refusals of a payment booked on the card, told as the checkout's
// member lookup and card part tell them: the focus names the checkout's
// box to mend.
inline const QString MemberMissingText = QStringLiteral("没找到这个会员！请检查您输入的编号是否正确！");
inline const QString CardStoppedText = QStringLiteral("您不能使用此会员的服务，因为此会员的状态为停用！");
inline const QString CardTooLowText = QStringLiteral("您输入的储值卡消费金额大于储值卡剩余金额，请重新输入！");
// The booking's refusal names what the card holds as stored: another station
// may have taken from it since the checkout showed its balance.
QString cardTooLowText(Money storedBalance);
inline const QString MemberCodeField = QStringLiteral("txtCustomerCode");
inline const QString CardPartField = QStringLiteral("txtChongzhiD");

// A paid bill booked on the card: points raised by pointsFor(settled) at the
// member's level, total spending raised by `settled`, balance lowered by
// cardPart. Refused, with nothing written, for a member gone or stopped
// (focus on the code) or a card part below 0 or above the balance as it
// stands now (focus on the card part; cardTooLowText of that balance).
Result<void> bookPayment(const QString &code, Money settled, Money cardPart);

// The refusal of a top-up (or of choosing a card to top up) on a stopped card.
inline const QString TopUpStoppedText = QStringLiteral("不能操作此会员的数据，因为此会员已暂停服务！");

struct TopUp
{
    QString code;
    Money credited; // raises the balance (a negative amount lowers it)
    Money received; // money taken at the desk
    QString description;
    QString operatorName;
    QDateTime time; // stored with its seconds
};
struct TopUpDone
{
    QString topUpID; // the new row's key; empty when the member is gone (nothing written)
    Money credited; // both amounts as stored: to the fen
    Money received;
    Money balance; // as stored after the top-up
};
// Writes the top-up row and raises the balance (an empty balance counts 0),
// both amounts to the fen. Refused, nothing written: a stopped card
// (TopUpStoppedText), and a top-up that would leave the balance below 0
// (belowZeroText of the fen the balance holds in full, the figure the check
// uses too; the focus on the amount, txtThisMemoney); a correction may lower
// it to 0.
Result<TopUpDone> addTopUp(const TopUp &topUp);
// The refusal of a top-up that would leave `balance` below 0.
QString belowZeroText(Money balance);

// Stores a new card password in the program's password form; an empty
// password is stored empty (no password). False when the member is gone.
bool setPassword(const QString &code, const QString &plain);
// True when the member exists and `typed` is its password (an empty stored
// password matches only an empty entry; a value an older database holds in
// the clear is compared exactly). A failed read raises DbError naming its
// procedure and shows no box.
bool checkPassword(const QString &code, const QString &typed);

// A member's code changed: its top-ups follow to the new code.
void renameTopUps(const QString &oldCode, const QString &newCode);
// Removes every top-up of the member (the member is being deleted).
void deleteTopUps(const QString &code);

} // namespace MemberCards
