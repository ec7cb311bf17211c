#include "mdThisPrint.h"
#include "mdThisPrintParts.h"

#include "Bills.h"
#include "Clock.h"
#include "DbAccess.h"
#include "Failure.h"
#include "FigureTotal.h"
#include "KitchenTicketNumbers.h"
#include "Money.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "Printers.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportError.h"
#include "SerialNumbers.h"
#include "Settings.h"
#include "SystemInfo.h"
#include "TicketPlan.h"
#include "UnsentKitchenLines.h"
#include "Utils.h"

#include <algorithm>
#include <optional>

// The consumption ticket of a batch and the kitchen-station tickets.

using DbAccess::Params;
using namespace mdThisPrintParts;

namespace mdThisPrint {

namespace {

struct Station
{
    int number;
    QString typeFlag; // goods-type column sending goods to the station
    bool inUse;
    QString printer;
    int copies;
    bool copiesDamaged; // stored as no number: the station prints nothing
};

QVector<Station> stations()
{
    static const char *const typeFlags[SystemInfo::KitchenStationCount] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    QVector<Station> out;
    for (int n = 1; n <= SystemInfo::KitchenStationCount; ++n) {
        const SystemInfo::KitchenStation &s = SystemInfo::SetupValue().station(n);
        out.append({n, QString::fromLatin1(typeFlags[n - 1]), s.enabled, s.printer, s.copies,
                    SystemInfo::SetupValue().damaged(Settings::stationIds(n).copies)});
    }
    return out;
}

std::vector<TicketPlan::StationSetup> setups(const QVector<Station> &all)
{
    std::vector<TicketPlan::StationSetup> out;
    for (const Station &st : all)
        out.push_back({st.number, st.inUse, !st.printer.trimmed().isEmpty(), st.copiesDamaged});
    return out;
}

// One ticket on its station's printer, printed from the lines it was
// handed. Once its first copy is out, the kitchen has the order (`out`); a
// later copy that fails is told as missing, once.
void printStationTicket(const Station &st, const TicketPlan::Paper &paper, const TicketPlan::Head &head,
                        const Batch &batch, bool &out, std::vector<Failure> &warnings)
{
    ReportData data(QStringList{QStringLiteral("WareName"), QStringLiteral("Num"), QStringLiteral("Description")});
    for (const PaperLine &l : paper.lines)
        data << QVariantList{l.name, l.num, l.remark};
    Report report = Report::load(QStringLiteral("DRExpenseThisHC"));
    report.setDataSource(data);
    report.setLabelCaption(S4, QStringLiteral("lblPrintNo"), paper.number);
    report.setLabelCaption(S4, QStringLiteral("lblNo"), paper.copy ? QStringLiteral("补") : QString());
    report.setLabelCaption(S2, QStringLiteral("lblExpenseID"), head.expenseID);
    report.setLabelCaption(S2, QStringLiteral("lblTheCode"), head.theCode);
    report.setLabelCaption(S2, QStringLiteral("lblTitle"),
                           batch.isCounterSale() ? QStringLiteral("收银员") : QStringLiteral("服务员"));
    report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), head.staff);
    report.setCaption(paper.number);
    printCopies(
        {report, st.printer, st.copies},
        QStringLiteral("%1 %2（后厨打印机%3）").arg(KitchenTicketName, paper.number, QString::number(st.number)),
        QStringLiteral("已经送到厨房"), warnings);
    out = true;
}

// Every line of the batch in the order entered, with its goods and the
// stations its goods type sends it to.
RecordSet batchLines(const Batch &batch)
{
    return readRows(QStringLiteral("SELECT %1.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isBT, "
                                   "WareType.isHC3, WareType.isHC4, WareType.isHC5 "
                                   "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                                   "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                                   "WHERE %1.thisCode = ? "
                                   "ORDER BY %1.ExpenseTime, %1.DetailID")
                        .arg(lineTable(batch)),
                    Params{batch.code}, QStringLiteral("后厨打印的消费项目"));
}

// Stores a station's ticket number on the batch's lines that go there.
void stampPrintNo(const Batch &batch, int station, const QString &number)
{
    KitchenTicketNumbers::storeFlagged(batch.isCounterSale(), batch.code, station, number);
}

// Stores a station's ticket number on the lines it lists.
void stampLines(const Batch &batch, int station, const QStringList &detailIDs, const QString &number)
{
    KitchenTicketNumbers::storeLines(batch.isCounterSale(), batch.code, station, detailIDs, number);
}

QStringList detailIDs(const std::vector<PaperLine> &lines)
{
    QStringList out;
    for (const PaperLine &l : lines)
        out << l.detailID;
    return out;
}

// The station's next ticket number, "H" + station + "_" + dated serial.
QString takeNumber(int station)
{
    const QString digit = QString::number(station);
    const QString lead = QStringLiteral("H") + digit + QStringLiteral("_");
    // A station's numbers land on the lines of both kinds of batch.
    const QString printNo = QStringLiteral("printNo");
    const QString time = QStringLiteral("ExpenseTime");
    return lead
        + SerialNumbers::GetNextNo(QStringLiteral("Pr") + digit, QStringLiteral("-"), Clock::today(),
                                   {{lineTable(false), printNo, lead, time},
                                    {lineTable(true), printNo, lead, time},
                                    {QStringLiteral("KitchenTicketLine"), printNo, lead}});
}

PaperLine paperLine(const RecordSet &lines)
{
    return {lines.text(QStringLiteral("DetailID")), lines.text(QStringLiteral("wareID")),
            lines.text(QStringLiteral("WareName")), lines.text(QStringLiteral("Num")),
            lines.text(QStringLiteral("Description"))};
}

// A batch as the planner takes it: its lines, and the head its tickets
// carry, read from its first kitchen line.
struct BatchNow
{
    std::vector<TicketPlan::Line> lines;
    QStringList printNos; // each line's stored printNo, the last number it went out on
    bool anyKitchenLine = false;
    TicketPlan::Head head;
};

BatchNow readBatch(const Batch &batch, const QVector<Station> &all)
{
    BatchNow now;
    now.head.expenseID = batch.code;
    RecordSet rs = batchLines(batch);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        TicketPlan::Line l;
        l.paper = paperLine(rs);
        now.printNos << rs.text(QStringLiteral("printNo"));
        l.numbers = KitchenTicketNumbers::lineNumbers({}, now.printNos.last());
        for (const Station &st : all)
            if (rs.integer(st.typeFlag) == 1)
                l.stations << st.number;
        if (!l.stations.isEmpty() && !now.anyKitchenLine) {
            now.anyKitchenLine = true;
            now.head = {rs.text(QStringLiteral("ExpenseID")), rs.text(QStringLiteral("theCode")),
                        batch.isCounterSale() ? rs.text(QStringLiteral("operatorname")) : QString()};
        }
        now.lines.push_back(l);
    }
    return now;
}

// Each station's own number for the batch's lines (KitchenTicketNumbers),
// which a reprint prints under; a line an older version numbered keeps its
// printNo under its own station.
void readNumbers(const Batch &batch, BatchNow &now)
{
    QHash<QString, KitchenTicketNumbers::Numbers> kept;
    if (!NotedFailures::tolerate([&] { kept = KitchenTicketNumbers::ofBatch(batch.isCounterSale(), batch.code); }))
        throw ReportError::failed(QStringLiteral("无法读取后厨单号。"));
    for (std::size_t i = 0; i < now.lines.size(); ++i)
        now.lines[i].numbers = KitchenTicketNumbers::lineNumbers(kept.value(now.lines[i].paper.detailID),
                                                                 now.printNos[int(i)]);
}

TicketPlan::Mode modeOf(bool reprint, const KitchenRun &run)
{
    if (reprint)
        return TicketPlan::Mode::Reprint;
    return run.copies ? TicketPlan::Mode::NewAndCopies : TicketPlan::Mode::New;
}

// The kitchen tickets of a run; the ones that failed are answered
// (kitchenTicketFailure, a line each, then what stopped the rest), and an
// error is raised only when it stops them before any failed.
QStringList runStations(const Batch &batch, bool reprint, KitchenRun &run);

} // namespace

namespace {

// The batch's kitchen tickets, then those of the bill's lines that an
// earlier close left without a ticket; each station gets only what none of
// its papers lists. A failure that leaves lines unsent says how to send them.
void sendKitchenLines(const QString &thisCode, const QString &expenseID, QStringList &failed,
                      std::vector<Failure> &warnings, bool &linesLeft)
{
    QString bill = expenseID;
    bool stopped = false;
    bool reprintable = false;
    const auto send = [&](const QString &code, bool earlier) {
        KitchenRun run;
        try {
            if (earlier)
                run.sent = UnsentKitchenLines::sentPapers(code);
            const QStringList tickets = runStations(Batch::roomBill(code), false, run);
            if (!tickets.isEmpty()) {
                failed << tickets.join(QLatin1Char('\n'));
                reprintable = true;
            }
        } catch (...) {
            warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
            throw;
        }
        warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
    };
    try {
        if (!thisCode.isEmpty())
            send(thisCode, false);
        if (bill.isEmpty() && !thisCode.isEmpty())
            bill = DbAccess::queryValue(QStringLiteral("SELECT ExpenseID FROM ExpenseDetail WHERE thisCode = ?"),
                                        Params{thisCode});
        if (!bill.isEmpty())
            for (const QString &code : UnsentKitchenLines::batches(bill))
                if (code != thisCode)
                    send(code, true);
    } catch (...) {
        // What stopped one batch (the write lock held elsewhere) stops the rest.
        failed << KitchenTicketName + QStringLiteral("：") + Printers::errorDescription(std::current_exception());
        stopped = true;
    }
    if (reprintable)
        failed << KitchenReprintHint;
    if (!stopped && !reprintable)
        return;
    // Unread, the lines are taken as unsent: the hint costs nothing then.
    bool unsent = true;
    try {
        unsent = bill.isEmpty() || !UnsentKitchenLines::batches(bill).isEmpty();
    } catch (...) {}
    linesLeft = unsent;
    if (unsent)
        failed << UnsentKitchenLines::ResendHint;
}

} // namespace

PrintResult PrintExpenseThis(bool print, const QString &thisCode, const QString &waiterName, const QString &expenseID)
{
    PrintResult result;
    if (thisCode.isEmpty() && expenseID.isEmpty())
        return result;
    // Each document is tried on its own: a jammed receipt printer must not
    // keep the kitchen from its order.
    QStringList failed;
    if (print && !thisCode.isEmpty()) {
        try {
            RecordSet rs = readRows(
                QStringLiteral("SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isHC3 "
                               "FROM ExpenseDetail LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.WareID "
                               "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                               "WHERE ExpenseDetail.thisCode = ? AND COALESCE(ExpenseDetail.isDel, 0) <> 1 "
                               "ORDER BY ExpenseDetail.ExpenseTime, ExpenseDetail.DetailID"),
                Params{thisCode}, QStringLiteral("本次消费"));
            if (!rs.isEmpty()) {
                FigureTotal sum;
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    sum.add(
                        rs.value(QStringLiteral("oughtMoney")),
                        [&] {
                            return QStringLiteral("消费单 %1 的消费明细 %2")
                                .arg(rs.text(QStringLiteral("ExpenseID")), rs.text(QStringLiteral("DetailID")));
                        },
                        "金额");
                // No ticket prints a sum made of a figure stored as no number.
                if (const std::optional<Failure> damaged = sum.failure())
                    throw ReportError::failed(damaged->description());
                rs.moveFirst();
                Report report = openDocument(QStringLiteral("DRExpenseThis"), rs, VenueHeader::Name);
                report.setLabelCaption(S4, QStringLiteral("lblNo"), QString());
                report.setLabelCaption(S2, QStringLiteral("lblExpenseID"), rs.text(QStringLiteral("ExpenseID")));
                report.setLabelCaption(S2, QStringLiteral("lblTheCode"), rs.text(QStringLiteral("theCode")));
                report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), waiterName);
                report.setLabelCaption(S2, QStringLiteral("lblThisSum"), sum.value().toString(2));
                report.setCaption(ConsumptionJobPrefix + rs.text(QStringLiteral("thisCode")));
                Printers::print({report, QString(), 1});
            }
        } catch (...) {
            failed << ConsumptionTicketName + QStringLiteral("：")
                    + Printers::errorDescription(std::current_exception());
        }
    }
    if (SystemInfo::SetupValue().IsUseHC)
        sendKitchenLines(thisCode, expenseID, failed, result.warnings, result.kitchenLinesLeft);
    if (!failed.isEmpty())
        result.error = Failure::refusal(failed.join(QLatin1Char('\n')), Failure::Icon::None);
    return result;
}

QString kitchenTicketFailure(const QString &number, int station, const QString &why)
{
    const QString ticket = number.isEmpty() ? KitchenTicketName : KitchenTicketName + QLatin1Char(' ') + number;
    return QStringLiteral("%1（后厨打印机%2）：%3").arg(ticket, QString::number(station), why);
}

QString NewPrintNo(const Batch &batch, int station)
{
    if (station < 1 || station > 5)
        return QString();
    const QString number = takeNumber(station);
    stampPrintNo(batch, station, number);
    return number;
}

QString takenOffText(const std::vector<TakenOff> &takenOff)
{
    if (takenOff.empty())
        return QString();
    QStringList lines;
    for (const TakenOff &t : takenOff)
        lines << QStringLiteral("%1 %2：%3 %4").arg(KitchenTicketName, t.number, t.line.name, t.line.num);
    return QStringLiteral("以下商品已经从这笔外卖中去掉，但厨房已收到列有它们的后厨单，请告诉厨房不要再做：\n")
        + lines.join(QLatin1Char('\n'));
}

QString changedText(const std::vector<ChangedLine> &changed)
{
    if (changed.empty())
        return QString();
    QStringList lines;
    for (const ChangedLine &c : changed) {
        const QString now = c.newNumbers.isEmpty()
            ? QStringLiteral("（没有新的后厨单）")
            : QStringLiteral("（%1 %2）").arg(KitchenTicketName, c.newNumbers.join(QStringLiteral("、")));
        lines << QStringLiteral("%1 %2：%3 改为 %4%5")
                     .arg(KitchenTicketName, c.number, TicketPlan::lineText(c.was), TicketPlan::lineText(c.now), now);
    }
    return QStringLiteral("以下商品在后厨单打印出去以后改过，请告诉厨房按新的后厨单做，不要按旧单做：\n")
        + lines.join(QLatin1Char('\n'));
}

QString missingCopyText(const QString &document, const QString &reached, int printed, int missing, const QString &why)
{
    return QStringLiteral("%1%2，但只打印了 %3 份，少了 %4 份：%5")
        .arg(document, reached, QString::number(printed), QString::number(missing), why);
}

namespace {

QStringList runStations(const Batch &batch, bool reprint, KitchenRun &run)
{
    const QVector<Station> all = stations();
    BatchNow now = readBatch(batch, all);
    if (!now.anyKitchenLine && run.sent.empty())
        return {};

    if (!batch.isCounterSale() && now.anyKitchenLine) {
        std::optional<Bills::BillRow> bill;
        if (!NotedFailures::tolerate([&] { bill = Bills::findBill(now.head.expenseID); }))
            throw ReportError::failed(QStringLiteral("无法读取帐单。"));
        if (!bill) {
            run.warnings.push_back(Failure::refusal(QStringLiteral("错误！此消费已被删除，无法完成后厨打印！")));
            return {};
        }
        now.head.staff = bill->employeeName;
        // The room the bill is in now: moved or merged since the goods were
        // ordered, the kitchen brings them there.
        if (!bill->theCode.isEmpty())
            now.head.theCode = bill->theCode;
    }
    if (reprint)
        readNumbers(batch, now);

    std::vector<TicketPlan::Station> plan = TicketPlan::plan(setups(all), now.lines, run.sent, modeOf(reprint, run));
    QStringList failed;
    try {
        for (TicketPlan::Station &planned : plan) {
            const Station &st = all[planned.number - 1];
            // The lines a paper that went out lists carry its number.
            for (const auto &[number, ids] : planned.keep)
                stampLines(batch, st.number, ids, number);
            run.takenOff.insert(run.takenOff.end(), planned.takenOff.begin(), planned.takenOff.end());
            if (planned.papers.empty())
                continue;
            if (planned.skip == TicketPlan::Skip::NoPrinter) {
                run.warnings.push_back(Failure::refusal(
                    QStringLiteral("未找到后厨打印机%1，请在“营业设置”中重新设置后厨打印机%1！").arg(st.number)));
                continue;
            }
            // A copies count stored as no number prints nothing and says which setting to mend.
            if (planned.skip == TicketPlan::Skip::CopiesDamaged) {
                run.warnings.push_back(Failure::refusal(
                    Settings::damagedText(Settings::stationIds(st.number).copies,
                                          QStringLiteral("后厨打印机%1的后厨单没有打印").arg(st.number))));
                continue;
            }
            for (TicketPlan::Paper &paper : planned.papers) {
                // A new ticket's number is stored before anything prints: a
                // ticket that fails to print keeps it (the reprint window
                // lists it), and the stations after it still print.
                if (!paper.copy) {
                    paper.number = paper.numberAll ? NewPrintNo(batch, st.number) : takeNumber(st.number);
                    if (!paper.numberAll)
                        stampLines(batch, st.number, detailIDs(paper.lines), paper.number);
                }
                const TicketPlan::Head &head = paper.head ? *paper.head : now.head;
                bool out = false;
                const auto listOut = [&] {
                    if (out && !paper.copy)
                        run.printed.push_back({st.number, paper.number, paper.lines, head});
                };
                try {
                    printStationTicket(st, paper, head, batch, out, run.warnings);
                } catch (const Failure::Raised &raised) {
                    // A print job's own fault fails this ticket only.
                    if (!ReportError::isPrinting(raised)) {
                        listOut();
                        throw;
                    }
                    failed << kitchenTicketFailure(paper.number, st.number, raised.failure().description());
                } catch (...) {
                    listOut();
                    throw;
                }
                listOut();
            }
        }
    } catch (...) {
        if (failed.isEmpty())
            throw;
        // The tickets that failed before are told with what stopped the rest.
        failed << KitchenTicketName + QStringLiteral("：") + Printers::errorDescription(std::current_exception());
        return failed;
    }
    // A changed line names the tickets that list it now.
    for (const TicketPlan::Station &planned : plan)
        for (ChangedLine c : planned.changed) {
            c.newNumbers = TicketPlan::ticketsListing(plan, c.now.detailID);
            run.changed.push_back(c);
        }
    return failed;
}

// The tickets that failed, as one error for the caller.
void raiseFailedTickets(const QStringList &failed)
{
    if (!failed.isEmpty())
        throw ReportError::failed(failed.join(QLatin1Char('\n')));
}

} // namespace

void PrintHC(const Batch &batch, bool reprint, std::vector<Failure> &warnings)
{
    KitchenRun run;
    QStringList failed;
    try {
        failed = runStations(batch, reprint, run);
    } catch (...) {
        warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
        throw;
    }
    warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
    raiseFailedTickets(failed);
}

void printKitchenTickets(const Batch &batch, KitchenRun &run)
{
    raiseFailedTickets(runStations(batch, false, run));
}

QStringList unreadyQueues(const Batch &batch, bool receipt, const KitchenRun &run)
{
    QStringList unready;
    if (receipt) {
        const QString why = Printers::queueRefusal();
        if (!why.isEmpty())
            unready << (batch.isCounterSale() ? OutSaleReceiptName : ConsumptionTicketName) + QStringLiteral("：")
                    + why;
    }
    if (!SystemInfo::SetupValue().IsUseHC)
        return unready;
    const QVector<Station> all = stations();
    const BatchNow now = readBatch(batch, all);
    // Only the stations that print in this run: one switched off, or with
    // nothing new, is not asked, whatever became of its printer.
    for (const TicketPlan::Station &planned : TicketPlan::plan(setups(all), now.lines, run.sent, modeOf(false, run))) {
        if (!planned.prints())
            continue;
        const QString why = Printers::queueRefusal(all[planned.number - 1].printer);
        if (!why.isEmpty())
            unready << kitchenTicketFailure(QString(), planned.number, why);
    }
    return unready;
}

} // namespace mdThisPrint
