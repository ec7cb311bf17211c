#pragma once

#include "Failure.h"
#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"
#include "Result.h"
#include "RoomCharge.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The one writer of room bills (table Expense) and their lines (table
// ExpenseDetail): open, add a line, delete a line, close, settle a bill put
// on account, move to another room, merge.
//
// Every write names the state it expects (a line goes only onto a bill still
// open, a checkout closes only an open bill) and answers whether it changed
// what it meant to. The operations join the caller's transaction; called
// outside one, an operation of several statements runs in its own. A
// refusal undoes its own writes, also inside the caller's transaction (a
// move or merge refused half way leaves nothing of it to commit); a false
// answer of a single write means the caller rolls back.
// Database errors raise DbError.
namespace Bills {

// Bill states.
enum BillState : int { BillClosed = 0, BillOpen = 1 };
// How a closed bill was settled (VoucherState).
enum Settlement : int { Paid = 0, Free = 1, OnAccount = 2 };

// The most guests a bill or a reservation takes, either way.
constexpr double MaxGuests = 99999;
inline const QString GuestsRangeText = QStringLiteral("顾客人数超出范围，最多99999人！");

// The refusals of the writes below, as the front desk's windows tell them;
// where the box to mend is the window's, its focus names it by its object
// name.
inline const QString LineMissingText = QStringLiteral("未找到您要删除的数据，可能已被删除！");
inline const QString NewRoomTakenText = QStringLiteral("您要更换的包厢已被占用或暂停使用，请重新输入！");
inline const QString BillMovedAwayText = QStringLiteral(
    "此消费单已被其他用户结帐或换台，请关闭本窗口，刷新主窗口中的数据后再试！");
// What another station changed the remark to while a move's window was open.
QString remarkChangedText(const QString &now);
inline const QString WrongRoomCaption = QStringLiteral("错误的包厢号");
// A return on a bill whose interim list was printed, where the setting bars it.
inline const QString ReturnBarredText = QStringLiteral(
    "此单已打印过消费明细，系统不允许删除！\n如果需要进行删除，请在“营业设置”中进行设置！");
inline const QString MergedNotInUseText = QStringLiteral("请检查要并台的包厢号是否正确，或者是此包厢并没有开台消费！");
inline const QString ReceivingNotInUseText = QStringLiteral(
    "请检查要并入的包厢号是否正确，或者是此包厢并没有开台消费！");
// The merge's moment lies before the merged bill's opening (by minute marks):
// its stay cannot be charged up to it. Names both times and the room, and
// that a station's clock may be wrong.
QString mergeBeforeOpenText(const QString &mergedCode, const QDateTime &at, const QDateTime &openTime);
// A bill whose room charge cannot be worked out is neither checked out nor merged.
inline const QString ChargeFailedText = QStringLiteral(
    "无法计算这个帐单的包厢费：计费标准的数值超出范围或已损坏，或读取帐单时出错。"
    "请检查这个包厢的计费标准后再结帐。");
// A bill that is not there any more (deleted, or replaced by a restore on
// another station) while a room still names it.
inline const QString GoneBillWarning = QStringLiteral(
    "此消费单号没找到，请检查此单据是否被其它用户删除！建议关闭本窗口，刷新主窗口中的数据后再试！");

// The opening columns of a new bill.
struct Opening
{
    QString theID;
    QDateTime openTime; // stored to the minute
    QString description;
    QString openOperator;
    qint64 customerNum = 0;
    QString markerCode;
    Money startMoney;
    bool useMinMoney = true;
    QString employeeName;
    QString employeeID; // empty: no waiter, the column stays unset
    QString payLevelID;
    int payLevelType = 0; // 1 by time, 0 fixed rate
};
// Inserts a new open bill under a new key and answers the key. The room is
// set in use separately (RoomStates::setInUse), after the opening ticket.
QString open(const Opening &opening);

// One line as consumption entry saves it.
struct NewLine
{
    QString expenseID;
    QString wareID;
    Quantity num; // negative for a return, never 0
    Money price; // sale price per unit
    bool isFree = false; // a gift: nothing due
    QString stewardName; // commission employee; empty for none
    Money commissionPerUnit;
    QString operatorName;
    QDateTime time; // stored to the minute
    QString theCode; // the bill's room code
    QString batchCode; // empty: this line starts the batch
};
struct AddedLine
{
    QString detailID;
    QString batchCode; // the batch code the line carries
};
// Inserts the line while the bill is open (State 1), with the list price and
// profit from the goods row when it exists and the kitchen stations when
// kitchen printing is on; with stock keeping on the goods' stock goes down by
// the quantity (up for a return). Refused, with nothing written: a line
// whose amount, or after which the bill's goods money, room charge or amount
// due, would pass what an amount box takes (closesWith at the line's time):
// Money::entryRangeText(), an information, focus on the quantity (txtNum);
// a bill no longer open (closed, merged away or gone): GoneBillWarning; a
// return (a negative quantity) on a bill whose interim list was printed
// while the setting bars returns after it: ReturnBarredText (both read with
// the write lock held).
// A failed read of the kitchen stations saves the line without them and goes
// to NotedFailures for the window to tell.
Result<AddedLine> AddLine(const NewLine &line);
// Whether the goods money of a bill (the amounts due of its lines not
// deleted) with `adding` stays within what an amount box takes.
bool goodsMoneyFits(const QString &expenseID, Money adding);
// Whether the bill could still be checked out with `adding` more goods on
// it: its goods money, its room charge up to `at` (the minimum spend counting
// the new goods) and its amount due, by the rounding setting, within what an
// amount box takes. Goods taken back that lower an amount due still past the
// range pass: that is how a bill whose room charge ran past it is brought
// back. A bill whose room charge cannot be worked out passes (checkout
// refuses it with its own box).
bool closesWith(const QString &expenseID, const QDateTime &at, Money adding);

// Deletes a line of an open bill; a non-empty batchCode also requires the line
// to belong to that batch, and a non-empty expenseID to that bill (a merge
// moves lines onto another bill). With stock keeping on the quantity goes back
// into stock. Refused: no such line (LineMissingText); the bill no longer
// open, or the line left the batch or the bill (GoneBillWarning); a line
// whose quantity or price is stored as no number (its damaged figure).
Result<void> DeleteLine(const QString &detailID, const QString &batchCode = QString(),
                        const QString &expenseID = QString());

// What a line remark's save did.
enum class RemarkWrite { Written, Gone };
// Sets the remark of a bill line (printed on its kitchen ticket), stored as
// given, blanks included; an empty text clears it. Only while the line still
// holds the remark shown (NULL read as empty): one changed at another station
// since is refused, lineRemarkChangedText, focus on cmbInfo, nothing written;
// the line holding the new remark already is left so. Gone: the line is gone.
Result<RemarkWrite> setLineRemark(const QString &detailID, const QString &remark, const QString &shown);
QString lineRemarkChangedText(const QString &now);
// Marks an open bill's interim list as printed (Other2 "1"): consumption
// entry may then refuse returns on it. False when the bill is not open.
bool markListPrinted(const QString &expenseID);

// The checkout columns of a bill.
struct Closing
{
    QDateTime closeTime; // stored to the minute
    QString customerCode;
    QString closeOperator;
    QString jzr;
    QString closeDesc;
    Money theMoney; // room charge
    Money expenseMoney; // amount due (ExpenseMoney and oughtMoney)
    Money noMoney; // discount
    Money freePay; // coupons
    Money factPay; // settled
    Money cashPay; // cash less change
    Settlement settlement = Paid;
    Money income;
    Money cardPay; // card part; written with the card code only when not 0
    QString cardCode;
};
// Checkout: closes the bill only while it is open (State 1).
bool close(const QString &expenseID, const Closing &closing);
// Settles a bill put on account: writes the checkout columns again, only
// while the bill is still on account (closed with VoucherState 2).
bool settleOnAccount(const QString &expenseID, const Closing &closing);

// A move to another room: the old room freed, the new (idle) room in use with
// the bill, the bill's room, plan, remark and operator replaced. Nothing is
// written unless all three rows change.
struct Move
{
    QString expenseID;
    QString oldTheID;
    QString newTheID;
    QString newPayLevelID;
    QString description;
    QString operatorName;
    // The remark as the window showed it. A description equal to it leaves
    // the stored remark alone (another station's change included); another
    // one replaces the remark only while it still reads so.
    QString shownDescription;
};
// Refused: the new room is not idle (any more): NewRoomTakenText, focus on
// the new room's code (txtNewHouseCode); the bill is no longer open in the
// old room: BillMovedAwayText; the remark was changed since it was shown:
// remarkChangedText, focus on txtDesc.
Result<void> moveTo(const Move &move);

// Merges the bill of the room in use numbered mergedCode into the bill of the
// room in use numbered receivingCode: the lines move over, the merged room is
// freed and its bill deleted. What the merged bill ran up besides its lines
// goes onto the receiving bill: its admission, its guests and, onto the
// carried charge oldMoney, its room charge up to `at` without its minimum
// spend (its time or buy-out charge and what it carried itself). One bill has
// one minimum: the receiving bill's, against all goods, its time and the
// carried charge. The numbers are used exactly as typed. A merged room that
// holds another bill than mergedBill by now counts as not in use, and a
// receiving room that holds another bill than receivingBill too.
// The receiving bill as merged, charged up to `at` inside the transaction,
// must keep its goods money, room charge and amount due (by the rounding
// setting) within what an amount box takes.
// Refused, with nothing moved: no room in use under the first number
// (MergedNotInUseText, focus txt1) or the second (ReceivingNotInUseText,
// focus txt2), both captioned WrongRoomCaption; `at` before the merged bill's
// opening (mergeBeforeOpenText); a figure of either bill or of their lines
// stored as no number (its damaged figure); the receiving bill past the
// range (Money::entryRangeText()); a room charge that cannot be worked out
// (ChargeFailedText). Raises DbError when a row cannot be written (nothing is
// left changed).
struct Merging
{
    QString mergedCode;
    QString receivingCode;
    QString mergedBill;
    QString receivingBill;
    QDateTime at; // the merge's moment: the merged room's stay ends here
};
Result<void> merge(const Merging &merging);

// A figure of a bill or of one of its lines stored as no number
// (StoredFigure): the row and the field that a refusal names.
struct DamagedFigure
{
    QString row; // "消费单 X", "消费单 X 的消费明细 Y"
    QString field;
    // The refusal of a save that would charge, settle, sum or write over it.
    Failure failure() const { return Failure::damagedFigure(row, field); }
};

// A bill as stored, with its room's number and type and its own price plan
// (the one its charge uses; empty when the plan is gone).
struct BillRow
{
    QString expenseID;
    QString theID;
    QDateTime openTime; // invalid when not stored
    qint64 state = 0; // BillState
    QString description;
    QString openOperator;
    qint64 customerNum = 0;
    QString markerCode;
    Money startMoney;
    bool useMinMoney = false;
    QString employeeName;
    QString employeeID;
    QString payLevelID;
    qint64 payLevelType = 0; // 1 by time, 0 fixed rate
    Money oldMoney; // room charge carried from a merge
    QDateTime closeTime;
    QString closeOperator;
    QString customerCode;
    QString jzr;
    QString closeDesc;
    Money theMoney;
    Money expenseMoney;
    Money oughtMoney;
    Money noMoney;
    Money freePay;
    Money factPay;
    Money cashPay;
    qint64 voucherState = 0; // Settlement
    Money income;
    Money cardPay;
    QString cardCode;
    bool listPrinted = false; // the interim list came out (Other2 "1")
    QString checkForm; // the reconciliation that took the bill in
    QString theCode;
    QString assortName;
    QString payLevelName;
    // The first money column a checkout charges or writes stored as no
    // number: it reads 0 above, and no save writes over it or settles from it.
    std::optional<DamagedFigure> damaged;
    bool carriedDamaged = false; // oldMoney so: no room charge adds it
    bool admissionDamaged = false; // StartMoney so: no merge adds it
};
// The reads below show no box: a failed query raises DbError naming its
// procedure, for the window to show (ErrorTrap::runRead).
std::optional<BillRow> findBill(const QString &expenseID);
// The open bill of a room.
std::optional<BillRow> openBillOfRoom(const QString &theID);

// One stored bill line.
struct LineRow
{
    QString detailID;
    QString expenseID;
    QString wareID;
    Quantity num;
    Money price;
    bool isFree = false;
    QString stewardName;
    QString operatorName;
    QDateTime time;
    QString theCode;
    QString batchCode;
    QString remark;
    bool isDel = false;
    std::optional<DamagedFigure> damaged; // its quantity or price stored as no number
};
std::optional<LineRow> findLine(const QString &detailID);

// A member's code changed: every bill naming the old code as its customer or
// as the card that paid it names the new one.
void renameMember(const QString &oldCode, const QString &newCode);

// ---- A bill's money as the front desk shows it ----------------------------

// What a bill's figures are worked out from: its lines with their amounts,
// its carried charge, opening time, price plan, room and stored room charge.
// A save that closes the bill reads it again inside its transaction and
// closes nothing when it is not the one the window's figures came from.
struct BasisLine
{
    QString detailID;
    Money oughtMoney;
    Money expenseMoney;
    Money income;
    int isDel = 0;
    bool isFree = false;
    bool operator==(const BasisLine &o) const
    {
        return detailID == o.detailID && oughtMoney == o.oughtMoney && expenseMoney == o.expenseMoney
            && income == o.income && isDel == o.isDel && isFree == o.isFree;
    }
};
struct Basis
{
    bool read = false; // false: the bill, its lines or (charged) its plan could not be read
    std::vector<BasisLine> lines; // by key
    Money oldMoney;
    QDateTime openTime;
    QString payLevelID;
    qint64 payLevelType = 0;
    bool useMinMoney = false;
    QString theID;
    Money theMoney;
};
// What differs from `was` in `now`, each named as the desk names it:
// 消费明细 (a line added, taken away or changed), 并台转入的包厢费 (the
// carried charge), 开台时间, 收费方案 (plan, charging mode or minimum-spend
// choice), 包厢, 包厢费 (the stored room charge); empty when nothing does.
QStringList basisChanges(const Basis &was, const Basis &now);

// Nothing here shows a box: the failed reads go to NotedFailures, the
// missing-plan warning back to the window.
struct BillCharge
{
    bool billRead = false; // false: its read failed
    std::optional<BillRow> bill; // none when gone or not read
    Money goodsMoney;
    std::optional<Money> roomCharge; // none when it cannot be computed
    // The room charge before the minimum spend, and that minimum: what a
    // merge carries, and what a check works the charge of other goods from.
    std::optional<RoomCharge::StayCharge> stay;
    bool warnMissingPlan = false; // show MissingPlanWarning after them
    // The moment lies in a minute before the opening (a station's clock
    // ahead): the stay is unknown, and so is any total holding its charge.
    // The charge above is then what the bill carries, never shown as the
    // room's money.
    bool stayUnknown = false;
    Basis basis; // what these figures were worked out from
    // A figure the sums are made of stored as no number (a line's amount,
    // profit or full amount, the carried charge): the goods money and the
    // room charge are then no money to show or charge.
    std::optional<DamagedFigure> damaged;
    // That, or a bill column a save writes over: what refuses checkout.
    std::optional<DamagedFigure> refusal() const { return damaged ? damaged : (bill ? bill->damaged : std::nullopt); }
};

// The missing-plan warning text.
inline const QString MissingPlanWarning = QStringLiteral("没有找到相关的计费标准！请检查计费标准是否已被删除！");

// Who looks at the bill, for the missing-plan warning.
enum class PlanWarning {
    EachTime, // a person looking at the bill: warn at every call
    OncePerBill, // a window refreshing by itself: warn once per bill for the run
    Never // a check inside a save: no warning, none counted as given
};

// The bill, its goods money and its room charge up to dtEnd. A bill whose
// plan is missing is charged its carried charge oldMoney and asks for the
// warning (see PlanWarning); a bill that is gone asks for none, its plan
// being unknown.
BillCharge charge(const QString &expenseID, const QDateTime &dtEnd, PlanWarning warning = PlanWarning::EachTime);
// The bill and its goods money, without a room charge: for a closed bill
// whose stored charge stands.
BillCharge goodsCharge(const QString &expenseID);
// Forgets the bills already warned of (tests).
void forgetWarnedBills();

// The readers below show no box: a failed query raises DbError naming its
// procedure, for the window to show (ErrorTrap::runRead).

// The bills put on account, by opening time; with a signer text only those
// whose signer (jzr) contains it. For the on-account list.
RecordSet onAccountBills(const QString &signerPart);
// Goods cost of a bill: sum of oughtMoney - Income over lines not deleted
// (a line without Income adds nothing), rounded to two decimals.
Money goodsCost(const QString &expenseID);

} // namespace Bills
