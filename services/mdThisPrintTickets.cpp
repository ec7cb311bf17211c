#include "mdThisPrint.h"
#include "mdThisPrintParts.h"

#include "Bills.h"
#include "Clock.h"
#include "DbAccess.h"
#include "FailedReads.h"
#include "Failure.h"
#include "Money.h"
#include "NewID.h"
#include "PrinterSwitch.h"
#include "RecordSet.h"
#include "Report.h"
#include "ReportError.h"
#include "SerialNumbers.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <algorithm>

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
};

QVector<Station> stations()
{
    static const char *const typeFlags[SystemInfo::KitchenStationCount] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};
    QVector<Station> out;
    for (int n = 1; n <= SystemInfo::KitchenStationCount; ++n) {
        const SystemInfo::KitchenStation &s = SystemInfo::SetupValue().station(n);
        out.append({n, QString::fromLatin1(typeFlags[n - 1]), s.enabled, s.printer, s.copies});
    }
    return out;
}

// One station's ticket on its printer. Copies go one by one: once one is
// out, the kitchen has the order (`out`), even when a later copy fails.
void printStationTicket(const Station &st, RecordSet &lines, const QString &number, bool reprint, bool isOutsale,
                        const QString &waiter, bool &out)
{
    const QString mark = reprint ? QStringLiteral("补") : QString();
    PrinterSwitch::SetPrinter(st.printer);
    Report &report = Report::get(QStringLiteral("DRExpenseThisHC"));
    report.setDataSource(lines);
    report.setLabelCaption(S4, QStringLiteral("lblPrintNo"), number);
    report.setLabelCaption(S4, QStringLiteral("lblNo"), mark);
    report.setLabelCaption(S2, QStringLiteral("lblExpenseID"), lines.text(QStringLiteral("ExpenseID")));
    report.setLabelCaption(S2, QStringLiteral("lblTheCode"), lines.text(QStringLiteral("theCode")));
    if (isOutsale) {
        report.setLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("收银员"));
        report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), lines.text(QStringLiteral("operatorname")));
    } else {
        report.setLabelCaption(S2, QStringLiteral("lblTitle"), QStringLiteral("服务员"));
        report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), waiter);
    }
    report.setCaption(number);
    for (int copy = 0; copy < PrinterSwitch::copies(st.copies); ++copy) {
        report.printReport(1);
        out = true;
    }
}

// The batch's lines that go to at least one station, in the order entered.
RecordSet kitchenLines(bool isOutsale, const QString &thisCode)
{
    return readRows(QStringLiteral("SELECT %1.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isBT, "
                                   "WareType.isHC3, WareType.isHC4, WareType.isHC5 "
                                   "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                                   "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                                   "WHERE %1.thisCode = ? AND (WareType.isHC = 1 OR WareType.isBT = 1 OR "
                                   "WareType.isHC3 = 1 OR WareType.isHC4 = 1 OR WareType.isHC5 = 1) "
                                   "ORDER BY %1.ExpenseTime, %1.DetailID")
                        .arg(lineTable(isOutsale)),
                    Params{thisCode}, QStringLiteral("后厨打印的消费项目"));
}

void stationLines(RecordSet &lines, const Station &st)
{
    const QString flag = st.typeFlag;
    lines.setFilter([flag](const RecordSet &r) { return r.integer(flag) == 1; });
}

// Stores a station's ticket number on the batch's lines that go there.
void stampPrintNo(bool isOutsale, const QString &thisCode, int station, const QString &number)
{
    DbAccess::ExecuteSQL(QStringLiteral("UPDATE %1 SET printNo = ? WHERE thisCode = ? AND isPrint%2 = 1")
                             .arg(lineTable(isOutsale), QString::number(station)),
                         Params{number, thisCode});
}

// The kitchen tickets of a run; the ones that failed are answered
// (kitchenTicketFailure, a line each, then what stopped the rest), and an
// error is raised only when it stops them before any failed.
QStringList runStations(bool isOutsale, const QString &thisCode, bool reprint, KitchenRun &run);

} // namespace

PrintResult PrintExpenseThis(bool print, const QString &thisCode, const QString &waiterName)
{
    PrintResult result;
    if (thisCode.isEmpty())
        return result;
    // Each document is tried on its own: a jammed receipt printer must not
    // keep the kitchen from its order.
    QStringList failed;
    if (print) {
        try {
            PrinterSwitch::SetPrinter(QString());
            RecordSet rs = readRows(
                QStringLiteral("SELECT ExpenseDetail.*, Ware.WareCode, Ware.WareName, WareType.isHC, WareType.isHC3 "
                               "FROM ExpenseDetail LEFT JOIN Ware ON ExpenseDetail.wareID = Ware.WareID "
                               "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                               "WHERE ExpenseDetail.thisCode = ? AND COALESCE(ExpenseDetail.isDel, 0) <> 1 "
                               "ORDER BY ExpenseDetail.ExpenseTime, ExpenseDetail.DetailID"),
                Params{thisCode}, QStringLiteral("本次消费"));
            if (!rs.isEmpty()) {
                Money sum;
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    sum += rs.money(QStringLiteral("oughtMoney"));
                rs.moveFirst();
                Report &report = openDocument(QStringLiteral("DRExpenseThis"), rs, VenueHeader::Name);
                report.setLabelCaption(S4, QStringLiteral("lblNo"), QString());
                report.setLabelCaption(S2, QStringLiteral("lblExpenseID"), rs.text(QStringLiteral("ExpenseID")));
                report.setLabelCaption(S2, QStringLiteral("lblTheCode"), rs.text(QStringLiteral("theCode")));
                report.setLabelCaption(S2, QStringLiteral("lblEmployeeName"), waiterName);
                report.setLabelCaption(S2, QStringLiteral("lblThisSum"), sum.toString(2));
                report.setCaption(ConsumptionJobPrefix + rs.text(QStringLiteral("thisCode")));
                report.printReport(1);
            }
        } catch (...) {
            failed << ConsumptionTicketName + QStringLiteral("：")
                    + PrinterSwitch::errorDescription(std::current_exception());
        }
    }
    if (SystemInfo::SetupValue().IsUseHC) {
        KitchenRun run;
        try {
            const QStringList tickets = runStations(false, thisCode, false, run);
            if (!tickets.isEmpty())
                failed << tickets.join(QLatin1Char('\n')) << KitchenReprintHint;
        } catch (...) {
            failed << KitchenTicketName + QStringLiteral("：")
                    + PrinterSwitch::errorDescription(std::current_exception());
        }
        result.warnings.insert(result.warnings.end(), run.warnings.begin(), run.warnings.end());
    }
    PrinterSwitch::RestorePrinter();
    if (!failed.isEmpty())
        result.error = Failure::refusal(failed.join(QLatin1Char('\n')), Failure::Icon::None);
    return result;
}

QString kitchenTicketFailure(const QString &number, int station, const QString &why)
{
    const QString ticket = number.isEmpty() ? KitchenTicketName : KitchenTicketName + QLatin1Char(' ') + number;
    return QStringLiteral("%1（后厨打印机%2）：%3").arg(ticket, QString::number(station), why);
}

QString NewPrintNo(bool isOutsale, const QString &thisCode, int station)
{
    if (station < 1 || station > 5)
        return QString();
    const QString digit = QString::number(station);
    const QString lead = QStringLiteral("H") + digit + QStringLiteral("_");
    // A station's numbers land on the lines of both kinds of batch.
    const QString printNo = QStringLiteral("printNo");
    const QString time = QStringLiteral("ExpenseTime");
    const QString number = lead
        + SerialNumbers::GetNextNo(QStringLiteral("Pr") + digit, QStringLiteral("-"), Clock::today(),
                                   {{lineTable(false), printNo, lead, time}, {lineTable(true), printNo, lead, time}});
    stampPrintNo(isOutsale, thisCode, station, number);
    return number;
}

namespace {

QStringList runStations(bool isOutsale, const QString &thisCode, bool reprint, KitchenRun &run)
{
    RecordSet lines = kitchenLines(isOutsale, thisCode);
    if (lines.isEmpty())
        return {};

    QString waiter;
    if (!isOutsale) {
        lines.moveFirst();
        std::optional<Bills::BillRow> bill;
        if (!FailedReads::tolerate([&] { bill = Bills::findBill(lines.text(QStringLiteral("ExpenseID"))); }))
            throw ReportError::failed(QStringLiteral("无法读取帐单。"));
        if (!bill) {
            run.warnings.push_back(Failure::refusal(QStringLiteral("错误！此消费已被删除，无法完成后厨打印！")));
            return {};
        }
        waiter = bill->employeeName;
    }

    QStringList failed;
    try {
        for (const Station &st : stations()) {
            if (!st.inUse)
                continue;
            stationLines(lines, st);
            if (lines.isEmpty())
                continue;
            const auto sent = std::find_if(run.sent.begin(), run.sent.end(),
                                           [&](const KitchenTicket &t) { return t.station == st.number; });
            if (!reprint && sent != run.sent.end()) {
                // The kitchen has this ticket already: its lines carry its number.
                stampPrintNo(isOutsale, thisCode, st.number, sent->number);
                continue;
            }
            if (st.printer.trimmed().isEmpty()) {
                run.warnings.push_back(Failure::refusal(
                    QStringLiteral("未找到后厨打印机%1，请在“营业设置”中重新设置后厨打印机%1！").arg(st.number)));
                continue;
            }
            lines.moveFirst();
            // The number is stored before anything is printed: a ticket that
            // fails to print keeps it and can be printed again from the
            // reprint window, and the stations after it still print.
            const QString number = reprint ? lines.text(QStringLiteral("printNo"))
                                           : NewPrintNo(isOutsale, thisCode, st.number);
            bool out = false;
            try {
                printStationTicket(st, lines, number, reprint, isOutsale, waiter, out);
            } catch (...) {
                // A print job's own fault fails this ticket only.
                const Failure why = Failure::caught();
                if (why.source() != Failure::Source::Printing) {
                    if (out)
                        run.printed.push_back({st.number, number});
                    throw;
                }
                failed << kitchenTicketFailure(number, st.number, why.description());
            }
            if (out)
                run.printed.push_back({st.number, number});
        }
    } catch (...) {
        PrinterSwitch::RestorePrinter();
        if (failed.isEmpty())
            throw;
        // The tickets that failed before are told with what stopped the rest.
        failed << KitchenTicketName + QStringLiteral("：") + PrinterSwitch::errorDescription(std::current_exception());
        return failed;
    }
    PrinterSwitch::RestorePrinter();
    return failed;
}

// The tickets that failed, as one error for the caller.
void raiseFailedTickets(const QStringList &failed)
{
    if (!failed.isEmpty())
        throw ReportError::failed(failed.join(QLatin1Char('\n')));
}

} // namespace

void PrintHC(bool isOutsale, const QString &thisCode, bool reprint, std::vector<Failure> &warnings)
{
    KitchenRun run;
    QStringList failed;
    try {
        failed = runStations(isOutsale, thisCode, reprint, run);
    } catch (...) {
        warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
        throw;
    }
    warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
    raiseFailedTickets(failed);
}

void printKitchenTickets(bool isOutsale, const QString &thisCode, KitchenRun &run)
{
    raiseFailedTickets(runStations(isOutsale, thisCode, false, run));
}

QStringList unreadyQueues(bool isOutsale, const QString &thisCode, bool receipt, const std::vector<int> &leaveOut)
{
    QStringList unready;
    if (PrinterSwitch::pdfMode())
        return unready;
    if (receipt) {
        const QString why = PrinterSwitch::queueRefusal();
        if (!why.isEmpty())
            unready << (isOutsale ? OutSaleReceiptName : ConsumptionTicketName) + QStringLiteral("：") + why;
    }
    if (!SystemInfo::SetupValue().IsUseHC)
        return unready;
    RecordSet lines = kitchenLines(isOutsale, thisCode);
    for (const Station &st : stations()) {
        if (!st.inUse || st.printer.trimmed().isEmpty()
            || std::find(leaveOut.begin(), leaveOut.end(), st.number) != leaveOut.end())
            continue;
        stationLines(lines, st);
        if (lines.isEmpty())
            continue;
        const QString why = PrinterSwitch::queueRefusal(st.printer);
        if (!why.isEmpty())
            unready << kitchenTicketFailure(QString(), st.number, why);
    }
    return unready;
}

} // namespace mdThisPrint
