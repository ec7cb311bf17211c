#pragma once

#include "Bills.h"
#include "CheckoutRules.h"
#include "Money.h"
#include "RecordSet.h"
#include "Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The data side of checkout and of settling bills put on account: the
// queries the window shows and the save, which writes the bill, the room and
// the member's card in one transaction and prints the final bill before the
// commit. Nothing here shows a box: the save answers what happened and the
// window speaks once the transaction is over.
namespace CheckoutQueries {

// Goods of a bill that members pay in full (goods types marked IsNoMember):
// the sum of their amounts due over lines not deleted; 0 without any. A
// failed query raises DbError naming its procedure and shows no box.
Money excludedFromMemberDiscount(const QString &expenseID);

// Bills put on account, oldest opening first; a non-blank signer text keeps
// those whose signer contains it (its % and _ act as wildcards, as typed).
// A failed query raises DbError naming its procedure and shows no box.
RecordSet onAccountBills(const QString &signerText);
// The fields of those bills a window reads from their configured list, each
// by the name the list's column setup stores for it (kept: venues' saved
// setups carry these names).
enum class OnAccountField { OughtMoney };
QString fieldKey(OnAccountField field);

enum class Mode { Checkout, Settlement };

// The looked-up member's figures the window's member price came from: the
// level's factor and the goods members pay in full (excludedFromMemberDiscount).
struct MemberPrice
{
    QString code;
    double discount = 1;
    bool discountDamaged = false;
    Money excluded;
};

struct SaveRequest
{
    Mode mode = Mode::Checkout;
    QString expenseID;
    QString theID; // checkout: the bill's room
    Bills::Settlement kind = Bills::Paid;
    CheckoutRules::Entry entry;
    QString memberCode; // the looked-up member; empty books nobody and takes no card part
    bool print = false; // the final bill, before the commit
    int lockMinutes = 0; // checkout: the room stays locked this long
    QDateTime now; // the moment of the save (lock time, settlement close time)
    // What the window's figures came from (Bills::BillCharge::basis) and,
    // at checkout, the close time its room charge was worked out to: the
    // save closes the bill only while both still give those figures.
    Bills::Basis basis;
    QDateTime chargedAt;
    // A member looked up: the save closes the bill only while the level's
    // factor and the goods members pay in full are still those.
    std::optional<MemberPrice> memberPrice;
};

// The checkout's own refusals: a save that failed, whatever broke it (it
// was rolled back), and a room gone before its bill could free it.
inline const QString SaveFailedText = QStringLiteral("结帐数据没有保存成功，请重试！");
inline const QString RoomMissingText = QStringLiteral("没有找到这包厢，请检查这个包厢是否已被删除！");

struct Saved
{
    // The bill is no longer open (or on account): closed elsewhere or
    // deleted. Nothing was written; the window tells it and closes.
    bool billGone = false;
    // The bill was changed at another station since the window worked its
    // figures out: what changed (Bills::basisChanges; 收费方案 too when its
    // plan's figures give another room charge; 会员等级的折扣 and
    // 不参与会员折扣的商品 for the member price). Nothing was written; the
    // window works the figures out again for the cashier to settle anew.
    QStringList changed;
    QString printError; // the final bill's print failed: its text
};

// The save in its order: at checkout, a close time other than chargedAt
// refused (CheckoutRules::chargedAtOtherTimeText, focus on 重新计费), the
// window's figures worked out from a failed read told as a failed save, the
// bill read again (gone, or no longer open or on
// account: billGone; changed since the window's figures: changed), a close
// time before its opening refused (CheckoutRules::closeBeforeOpenText, focus
// on the close time), a figure of the bill or of its lines stored as no
// number refused (Bills::DamagedFigure), the bill's amounts checked against what an amount
// box takes (amount due, room charge, settled, discount, payments; nothing
// past it is ever stored, whichever kind), bill row, room freed or locked (checkout only),
// member booked (a paid save with a looked-up member), final bill printed
// when asked, commit. A refusal or a bill gone leaves the database as it
// was. Refused: an amount past the range (Money::entryRangeText()), the
// member's card (MemberCards::bookPayment, a card part with no member to
// charge told as a card too low), a member's figure damaged (its warning,
// focus on the member's code), the room gone (SaveFailedText after
// RoomMissingText) and any error (SaveFailedText). Reads that failed on the
// way go to NotedFailures, for the window to show once the transaction is
// over.
Result<Saved> save(const SaveRequest &request);

} // namespace CheckoutQueries
