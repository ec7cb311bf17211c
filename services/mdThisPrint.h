#pragma once

#include "Bills.h"
#include "Failure.h"
#include "RecordSet.h"
#include "ReportLayout.h"
#include "TicketPlan.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class RecordSet;
class Report;
class ReportData;

// The front desk's printed documents: the consumption ticket of a batch, the
// kitchen-station tickets with their numbers, the room bill (interim list and
// final bill), the counter-sale receipt and the opening ticket. Each prints on
// its printer through the print-job mechanism of Printers.h and leaves
// the start-up default printer as the default afterwards.
namespace mdThisPrint {

// How a print job ended, for the window that asked for it to show once it
// may (a save shows it only after its transaction is over). No job here
// shows a box itself: the reads that failed on the way go to NotedFailures.
struct PrintResult
{
    // What the user is told besides, a warning box each, ahead of the error:
    // a kitchen station without its printer, a bill gone, a bill's plan gone.
    std::vector<Failure> warnings;
    // Why the job failed, its description in a plain box; none when it printed.
    std::optional<Failure> error;
    // Kitchen lines of the bill are still without a ticket at their station
    // (the numbering was refused): nothing lists them for a reprint.
    bool kitchenLinesLeft = false;

    bool failed() const { return error.has_value(); }
    // The error's description; empty when nothing failed.
    QString errorText() const;
    // Every box of the job in order, the warnings ahead of the error, for one
    // ErrorTrap::show; none when there is nothing to tell. A window that
    // words the error its own way hands in told(description).
    std::optional<Failure> failure() const;
    std::optional<Failure> failure(const std::function<Failure(const QString &)> &told) const;
};

// The box after a save whose document failed to print: it says first what
// was saved, so the cashier does not do it twice, then why nothing printed.
QString savedNotPrintedText(const QString &saved, const QString &printError);

// Job name of a consumption ticket: this prefix followed by the batch code.
inline const QString ConsumptionJobPrefix = QStringLiteral("mvr_q0");

// Prints the consumption ticket of a room-bill batch on the receipt printer
// when `print`, then the batch's kitchen tickets when kitchen printing is on
// (SetupValue().IsUseHC). An empty batch code does nothing at all. The
// kitchen tickets print whether or not the consumption ticket did. The
// error names, one line each, every document that did not print: the
// consumption ticket, and each kitchen ticket with its number and station
// (numbered ones can be printed again from the reprint window). The kitchen
// lines of bill expenseID (empty: the batch's bill) that an earlier close
// left without a ticket go out too, each station getting only what none of
// its tickets listed (UnsentKitchenLines); a failure that leaves such lines
// says how to send them and sets kitchenLinesLeft. An empty batch code
// prints those alone (the checkout sends them so before it closes the
// bill). The printer is restored at the end.
PrintResult PrintExpenseThis(bool print, const QString &thisCode, const QString &waiterName,
                             const QString &expenseID = QString());
// The context text of a failed consumption or kitchen ticket's box.
inline const QString ExpenseThisErrorContext = QStringLiteral("打印时发生错误！");

// The documents' names in the lines of a failure.
inline const QString ConsumptionTicketName = QStringLiteral("消费单");
inline const QString KitchenTicketName = QStringLiteral("后厨单");
inline const QString OutSaleReceiptName = QStringLiteral("外卖结帐单");
inline const QString EndBillName = QStringLiteral("结帐单");
inline const QString OpenSlipName = QStringLiteral("开单单据");
inline const QString TopUpReceiptName = QStringLiteral("储值卡充值单");
// Said after the kitchen tickets that were numbered but did not print.
inline const QString KitchenReprintHint = QStringLiteral("没有打印的后厨单保留了单号，可在“补打后厨单据”中补打。");
// One failed kitchen ticket: "后厨单 <number>（后厨打印机<station>）：<why>";
// without a number (a reprint of unnumbered lines) the number is left out.
QString kitchenTicketFailure(const QString &number, int station, const QString &why);
// A document that went out with fewer copies than asked for: "<document>
// <reached>，但只打印了 <printed> 份，少了 <missing> 份：<why>"; a kitchen
// ticket is "后厨单 <number>（后厨打印机<station>）" that "已经送到厨房".
QString missingCopyText(const QString &document, const QString &reached, int printed, int missing, const QString &why);

// A batch the kitchen tickets print from: the lines of one consumption-entry
// batch of a room bill (ExpenseDetail), or of one counter sale
// (OutsaleDetail, the sale number its code).
struct Batch
{
    enum class Kind { RoomBill, CounterSale };
    Kind kind = Kind::RoomBill;
    QString code;

    static Batch roomBill(const QString &code) { return {Kind::RoomBill, code}; }
    static Batch counterSale(const QString &code) { return {Kind::CounterSale, code}; }
    bool isCounterSale() const { return kind == Kind::CounterSale; }
};

// Prints, for each station 1..5 in use that has lines in the batch, its
// kitchen ticket on the station's printer with the station's copies. New
// tickets take a new number per station (NewPrintNo); a reprint prints one
// ticket per number of that station its lines went out on, each with its
// lines and the mark "补". A station's number is
// stored before its ticket prints; a ticket that fails to print keeps it (the
// reprint window lists it) and the other stations still print, then a
// ReportError names the failed ones (kitchenTicketFailure, a line each).
// Other errors (DbError) stop at once, told after the tickets that failed
// before them. Every error reaches the caller after the printer is
// restored. A ticket whose first copy printed has reached the kitchen: a
// later copy that fails is told as a missing copy (missingCopyText), not
// as a failed ticket. What the user should be told besides (a station
// without its printer, a bill gone, a missing copy) is added to `warnings`
// (a warning box each), also when an error follows.
// A failed read shows nothing: it goes to NotedFailures for the caller to tell
// first.
void PrintHC(const Batch &batch, bool reprint, std::vector<Failure> &warnings);

// The values a run of kitchen tickets is planned from (TicketPlan.h).
using PaperLine = TicketPlan::PaperLine;
using KitchenTicket = TicketPlan::Ticket;
using TakenOff = TicketPlan::TakenOff;
using ChangedLine = TicketPlan::Changed;

// One run of a batch's new kitchen tickets, as PrintHC prints them, with
// what each station already has on paper.
struct KitchenRun
{
    // In: the tickets of this batch that went out before. A station gets a
    // new ticket, with a number of its own, only for the lines none of its
    // papers lists; the lines a paper lists keep its number.
    std::vector<KitchenTicket> sent;
    // In: print each sent paper again as it went out: its number, its
    // lines and its head, marked "补".
    bool copies = false;
    // Out: the new tickets that reached their printer this run, in station
    // order; also when an error follows. Copies are not listed.
    std::vector<KitchenTicket> printed;
    // Out: lines of sent papers the batch no longer sells.
    std::vector<TakenOff> takenOff;
    // Out: lines of sent papers the batch sells otherwise now, each with the
    // tickets that list it now.
    std::vector<ChangedLine> changed;
    std::vector<Failure> warnings;
};
// PrintHC's new tickets, each station's sent papers taken into account;
// raises as PrintHC does.
void printKitchenTickets(const Batch &batch, KitchenRun &run);

// What the cashier is told of lines taken off papers that went out; empty
// when there are none.
QString takenOffText(const std::vector<TakenOff> &takenOff);
// What the cashier is told of lines changed since their paper went out;
// empty when there are none.
QString changedText(const std::vector<ChangedLine> &changed);

// Asks the print server, before anything of a batch prints, whether each
// of its documents' queues will print: the receipt's when `receipt`, and,
// when kitchen printing is on, that of each station in use with a printer
// that a run with these sent papers prints on. Answers a line for each that
// will not: "外卖结帐单：<why>" or "后厨单（后厨打印机<n>）：<why>". A
// printer that is not installed is named as missing. A failed read of the
// lines goes to NotedFailures and raises.
QStringList unreadyQueues(const Batch &batch, bool receipt, const KitchenRun &run);

// The next ticket number of a station ("H" + station + "_" + dated serial),
// stored on the batch's lines flagged for that station, as their printNo
// and as their number at that station (KitchenTicketNumbers). Empty for
// a station outside 1..5. Raises DbError when the lines cannot be updated.
QString NewPrintNo(const Batch &batch, int station);

// Prints a room bill on the receipt printer: the interim list (`isFinal`
// false: room charge and total up to now, one copy) or the final bill (the
// amounts stored at checkout, EndBillNum copies). No bill fails the job. The
// window shows a failure in a plain box.
PrintResult PrintExpense(const std::optional<Bills::BillRow> &bill, bool isFinal);

// The layout of a room bill: with or without the room charge, detailed or
// concise (setting IndustryCategory not 0).
QString billLayoutName(bool withRoomCharge, bool concise);

// A picture of a made-up room bill in the detailed or the concise style,
// drawn through the bill's own layout at dpi dots per inch, under the
// venue's name, address, phone and slogan (sample lines where it has none).
// Raises ReportError when the layout cannot be loaded.
QImage billSamplePicture(bool concise, int dpi = 110);

// Prints a counter sale's receipt (`sale` positioned on its Outsale row) with
// OutSaleNum copies; each goods line shows the price it was sold at. The
// window shows a failure under OutSaleErrorContext. Once a copy is out the
// receipt has printed: a later copy refused is a warning (missingCopyText).
PrintResult PrintOutSale(const RecordSet &sale);
// The context of a failed receipt's error box.
inline const QString OutSaleErrorContext = QStringLiteral("外卖结帐打印时出错！");

// Prints the opening ticket of a new bill (as stored) with the room code and
// the admission text as the opening window shows them. No bill fails the
// job. The window shows a failure in a plain box.
PrintResult PrintOpenSlip(const std::optional<Bills::BillRow> &bill, const QString &theCode,
                          const QString &startMoneyText);

} // namespace mdThisPrint
