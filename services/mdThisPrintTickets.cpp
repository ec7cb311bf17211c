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
#include "ReportError.h"
#include "SerialNumbers.h"
#include "Settings.h"
#include "SystemInfo.h"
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

// Who a room bill's tickets name: the bill's waiter, and the room the bill
// is in now (moved or merged since the goods were ordered, the kitchen
// brings them there).
struct BillHeading
{
    QString waiter;
    QString room;
};

// One station's ticket on its printer. Copies go one by one: once one is
// out, the kitchen has the order (`out`), even when a later copy fails.
void printStationTicket(const Station &st, RecordSet &lines, const QString &number, bool reprint, const Batch &batch,
                        const BillHeading &heading, bool &out)
{
    const QString mark = reprint ? QStringLiteral("补") : QString();
    Report report = Report::load(QStringLiteral("DRExpenseThisHC"));
    report.setDataSource(lines);
    report.setLabelCaption(S4, QStringLiteral("lblPrintNo"), number);
    report.setLabelCaption(S4, QStringLiteral("lblNo"), mark);
    report.setLabelCaption(S2, QStringLiteral("lblExpenseID"), lines.text(QStringLiteral("ExpenseID")));
    const QString ordered = lines.text(QStringLiteral("theCode"));
    report.setLabelCaption(S2, QStringLiteral("lblTheCode"), heading.room.isEmpty() ? ordered : heading.room);
    if (batch.isCounterSale()) {
        report.setLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("收银员"));
        report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), lines.text(QStringLiteral("operatorname")));
    } else {
        report.setLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("服务员"));
        report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), heading.waiter);
    }
    report.setCaption(number);
    for (int copy = 0; copy < Printers::copies(st.copies); ++copy) {
        Printers::print({report, st.printer, 1});
        out = true;
    }
}

// The batch's lines that go to at least one station, in the order entered.
RecordSet kitchenLines(const Batch &batch)
{
    return readRows(QStringLiteral("SELECT %1.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isBT, "
                                   "WareType.isHC3, WareType.isHC4, WareType.isHC5 "
                                   "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                                   "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                                   "WHERE %1.thisCode = ? AND (WareType.isHC = 1 OR WareType.isBT = 1 OR "
                                   "WareType.isHC3 = 1 OR WareType.isHC4 = 1 OR WareType.isHC5 = 1) "
                                   "ORDER BY %1.ExpenseTime, %1.DetailID")
                        .arg(lineTable(batch)),
                    Params{batch.code}, QStringLiteral("后厨打印的消费项目"));
}

void stationLines(RecordSet &lines, const Station &st)
{
    const QString flag = st.typeFlag;
    lines.setFilter([flag](const RecordSet &r) { return r.integer(flag) == 1; });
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

// Keeps, of the station's lines, those whose key is listed.
void onlyLines(RecordSet &lines, const Station &st, const QStringList &detailIDs)
{
    const QString flag = st.typeFlag;
    lines.setFilter([&](const RecordSet &r) {
        return r.integer(flag) == 1 && detailIDs.contains(r.text(QStringLiteral("DetailID")));
    });
}

// What one station gets in a run, against the papers it already has.
struct StationPlan
{
    // Per sent paper of the station (index into KitchenRun::sent): the
    // lines of it the batch still holds.
    std::vector<std::pair<std::size_t, QStringList>> kept;
    QStringList fresh; // lines no paper lists
    std::vector<TakenOff> takenOff;

    bool prints(bool copies) const
    {
        if (!fresh.isEmpty())
            return true;
        if (copies)
            for (const auto &k : kept)
                if (!k.second.isEmpty())
                    return true;
        return false;
    }
};

StationPlan planStation(RecordSet &lines, const Station &st, const KitchenRun &run)
{
    StationPlan plan;
    std::vector<PaperLine> now;
    for (lines.moveFirst(); !lines.eof(); lines.moveNext())
        now.push_back(paperLine(lines));
    std::vector<bool> listed(now.size(), false);
    for (std::size_t p = 0; p < run.sent.size(); ++p) {
        const KitchenTicket &paper = run.sent[p];
        if (paper.station != st.number)
            continue;
        QStringList kept;
        for (const PaperLine &had : paper.lines) {
            bool still = false;
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (!listed[i] && now[i].sameOrder(had)) {
                    listed[i] = still = true;
                    kept << now[i].detailID;
                    break;
                }
            }
            if (!still)
                plan.takenOff.push_back({paper.number, had});
        }
        plan.kept.emplace_back(p, kept);
    }
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!listed[i])
            plan.fresh << now[i].detailID;
    lines.moveFirst();
    return plan;
}

// The station's lines by the station's ticket numbers they went out on, in
// the order first seen: one paper each. A line without a number of the
// station goes with the first.
std::vector<std::pair<QString, QStringList>> papersByNumber(
    RecordSet &lines, const Station &st, const QHash<QString, KitchenTicketNumbers::Numbers> &numbers)
{
    const QString lead = QStringLiteral("H%1_").arg(st.number);
    std::vector<std::pair<QString, QStringList>> papers;
    QStringList strays;
    for (lines.moveFirst(); !lines.eof(); lines.moveNext()) {
        const QString id = lines.text(QStringLiteral("DetailID"));
        const QString number = KitchenTicketNumbers::lineNumbers(numbers.value(id),
                                                                 lines.text(QStringLiteral("printNo")))
                                   .value(st.number);
        if (!number.startsWith(lead)) {
            if (papers.empty() && strays.isEmpty())
                papers.emplace_back(QString(), QStringList()); // numbered by the station's first own number
            strays << id;
            continue;
        }
        auto it = std::find_if(papers.begin(), papers.end(), [&](const auto &p) { return p.first == number; });
        if (it == papers.end()) {
            // The first paper of the station's own numbers takes the strays.
            if (papers.size() == 1 && !papers[0].first.startsWith(lead))
                papers[0].first = number;
            else
                papers.emplace_back(number, QStringList());
            it = std::find_if(papers.begin(), papers.end(), [&](const auto &p) { return p.first == number; });
        }
        it->second << id;
    }
    if (!papers.empty())
        papers.front().second << strays;
    return papers;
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
                      std::vector<Failure> &warnings)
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
        sendKitchenLines(thisCode, expenseID, failed, result.warnings);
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

namespace {

QStringList runStations(const Batch &batch, bool reprint, KitchenRun &run)
{
    RecordSet lines = kitchenLines(batch);
    if (lines.isEmpty())
        return {};

    BillHeading heading;
    if (!batch.isCounterSale()) {
        lines.moveFirst();
        std::optional<Bills::BillRow> bill;
        if (!NotedFailures::tolerate([&] { bill = Bills::findBill(lines.text(QStringLiteral("ExpenseID"))); }))
            throw ReportError::failed(QStringLiteral("无法读取帐单。"));
        if (!bill) {
            run.warnings.push_back(Failure::refusal(QStringLiteral("错误！此消费已被删除，无法完成后厨打印！")));
            return {};
        }
        heading = {bill->employeeName, bill->theCode};
    }

    // Each station's own numbers, for a reprint.
    QHash<QString, KitchenTicketNumbers::Numbers> numbers;
    if (reprint && !NotedFailures::tolerate([&] {
            numbers = KitchenTicketNumbers::ofBatch(batch.isCounterSale(), batch.code);
        }))
        throw ReportError::failed(QStringLiteral("无法读取后厨单号。"));

    QStringList failed;
    try {
        for (const Station &st : stations()) {
            if (!st.inUse)
                continue;
            stationLines(lines, st);
            if (lines.isEmpty())
                continue;
            // A ticket that fails to print keeps its number (stored before
            // anything prints): the reprint window lists it, and the
            // stations after it still print.
            const auto print = [&](const QString &number, const QStringList &ids, bool copy) {
                onlyLines(lines, st, ids);
                lines.moveFirst();
                std::vector<PaperLine> listed;
                for (; !lines.eof(); lines.moveNext())
                    listed.push_back(paperLine(lines));
                lines.moveFirst();
                bool out = false;
                const auto keep = [&] {
                    if (out && !copy)
                        run.printed.push_back({st.number, number, listed});
                };
                try {
                    printStationTicket(st, lines, number, copy, batch, heading, out);
                } catch (const Failure::Raised &raised) {
                    // A print job's own fault fails this ticket only.
                    if (!ReportError::isPrinting(raised)) {
                        keep();
                        throw;
                    }
                    failed << kitchenTicketFailure(number, st.number, raised.failure().description());
                } catch (...) {
                    keep();
                    throw;
                }
                keep();
            };
            const auto noPrinter = [&] {
                if (st.printer.trimmed().isEmpty()) {
                    run.warnings.push_back(Failure::refusal(
                        QStringLiteral("未找到后厨打印机%1，请在“营业设置”中重新设置后厨打印机%1！").arg(st.number)));
                    return true;
                }
                // A copies count stored as no number prints nothing and says which setting to mend.
                if (st.copiesDamaged) {
                    run.warnings.push_back(Failure::refusal(
                        Settings::damagedText(Settings::stationIds(st.number).copies,
                                              QStringLiteral("后厨打印机%1的后厨单没有打印").arg(st.number))));
                    return true;
                }
                return false;
            };
            if (reprint) {
                if (!noPrinter())
                    for (const auto &[number, ids] : papersByNumber(lines, st, numbers))
                        print(number, ids, true);
                continue;
            }
            // The lines a paper that went out lists carry its number.
            const StationPlan plan = planStation(lines, st, run);
            run.takenOff.insert(run.takenOff.end(), plan.takenOff.begin(), plan.takenOff.end());
            for (const auto &[paper, kept] : plan.kept)
                stampLines(batch, st.number, kept, run.sent[paper].number);
            if (!plan.prints(run.copies) || noPrinter())
                continue;
            if (run.copies)
                for (const auto &[paper, kept] : plan.kept)
                    if (!kept.isEmpty())
                        print(run.sent[paper].number, kept, true);
            if (plan.fresh.isEmpty())
                continue;
            // A station with no paper yet numbers all its lines at once.
            const bool first = plan.kept.empty();
            const QString number = first ? NewPrintNo(batch, st.number) : takeNumber(st.number);
            if (!first)
                stampLines(batch, st.number, plan.fresh, number);
            print(number, plan.fresh, false);
        }
    } catch (...) {
        if (failed.isEmpty())
            throw;
        // The tickets that failed before are told with what stopped the rest.
        failed << KitchenTicketName + QStringLiteral("：") + Printers::errorDescription(std::current_exception());
        return failed;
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
    RecordSet lines = kitchenLines(batch);
    for (const Station &st : stations()) {
        if (!st.inUse || st.printer.trimmed().isEmpty() || st.copiesDamaged)
            continue;
        stationLines(lines, st);
        if (lines.isEmpty() || !planStation(lines, st, run).prints(run.copies))
            continue;
        const QString why = Printers::queueRefusal(st.printer);
        if (!why.isEmpty())
            unready << kitchenTicketFailure(QString(), st.number, why);
    }
    return unready;
}

} // namespace mdThisPrint
