/*
 * Reads a room bill's lines and the kitchen numbers kept for them, to find batches that still have
 * lines a station did not receive and to rebuild what each station already has as KitchenTicket
 * values. Both consult the goods type's station flag and KitchenTicketNumbers::wentOut per line
 * and station; batches also needs the station enabled and the line's own isPrint flag. sentPapers
 * groups lines per station, by the number they went out on there.
 */
#include "UnsentKitchenLines.h"
#include "mdThisPrintParts.h"

#include "DbAccess.h"
#include "KitchenTicketNumbers.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "ReportError.h"
#include "SystemInfo.h"

#include <algorithm>

using DbAccess::Params;

namespace UnsentKitchenLines {

namespace {

// Indexed by station minus one: callers pass stations 1 to KitchenStationCount, so typeFlag(1)
// names the "isHC" column.
const char *const TypeFlags[SystemInfo::KitchenStationCount] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};

QString typeFlag(int station)
{
    return QString::fromLatin1(TypeFlags[station - 1]);
}

} // namespace

QStringList batches(const QString &expenseID)
{
    // Lines taken off (isDel 1) are left out, and the order by ExpenseTime then DetailID makes the
    // result oldest first.
    RecordSet rs = DbAccess::query(
        QStringLiteral(
            "SELECT d.DetailID, d.thisCode, d.printNo, d.isPrint1, d.isPrint2, d.isPrint3, d.isPrint4, d.isPrint5, "
            "WareType.isHC, WareType.isBT, WareType.isHC3, WareType.isHC4, WareType.isHC5 "
            "FROM ExpenseDetail d LEFT JOIN Ware ON d.wareID = Ware.WareID "
            "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
            "WHERE d.ExpenseID = ? AND COALESCE(d.isDel, 0) <> 1 "
            "ORDER BY d.ExpenseTime, d.DetailID"),
        Params{expenseID});
    // One read for the whole bill, looked up per line by DetailID; a line with no entry gets empty
    // Numbers.
    const QHash<QString, KitchenTicketNumbers::Numbers> kept = KitchenTicketNumbers::ofBill(expenseID);
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("thisCode"));
        // A batch is listed once; after that its later lines are skipped, as are lines with no
        // batch code.
        if (code.isEmpty() || out.contains(code))
            continue;
        const KitchenTicketNumbers::Numbers numbers = kept.value(rs.text(QStringLiteral("DetailID")));
        const QString printNo = rs.text(QStringLiteral("printNo"));
        for (int n = 1; n <= SystemInfo::KitchenStationCount; ++n) {
            // All four must hold for one station: enabled, the line's own flag, the goods type's
            // flag, and not yet gone out there; the first such station is enough.
            if (SystemInfo::SetupValue().station(n).enabled && rs.integer(QStringLiteral("isPrint%1").arg(n)) == 1
                && rs.integer(typeFlag(n)) == 1 && !KitchenTicketNumbers::wentOut(numbers, printNo, n)) {
                out << code;
                break;
            }
        }
    }
    return out;
}

std::vector<mdThisPrint::KitchenTicket> sentPapers(const QString &batchCode)
{
    // No isDel filter here: a line taken off since still shows on the paper it went out on.
    RecordSet lines = mdThisPrintParts::readRows(
        QStringLiteral("SELECT d.*, Ware.WareName, WareType.isHC, WareType.isBT, WareType.isHC3, WareType.isHC4, "
                       "WareType.isHC5 "
                       "FROM ExpenseDetail d LEFT JOIN Ware ON d.wareID = Ware.WareID "
                       "LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
                       "WHERE d.thisCode = ? ORDER BY d.ExpenseTime, d.DetailID"),
        Params{batchCode}, QStringLiteral("后厨打印的消费项目"));
    QHash<QString, KitchenTicketNumbers::Numbers> kept;
    // A failed read of the numbers is noted and raised with this wording, rather than every line
    // reading as unsent.
    if (!NotedFailures::tolerate([&] { kept = KitchenTicketNumbers::ofBatch(false, batchCode); }))
        throw ReportError::failed(QStringLiteral("无法读取后厨单号。"));
    std::vector<mdThisPrint::KitchenTicket> papers;
    // Stations form the outer loop, so papers come grouped by station in ascending order, and
    // within it by the order of their first line.
    for (int n = 1; n <= SystemInfo::KitchenStationCount; ++n) {
        for (lines.moveFirst(); !lines.eof(); lines.moveNext()) {
            const KitchenTicketNumbers::Numbers numbers = kept.value(lines.text(QStringLiteral("DetailID")));
            const QString printNo = lines.text(QStringLiteral("printNo")).trimmed();
            // Only the goods type's flag and wentOut are checked; the station's enabled state and
            // the line's isPrint flag are not.
            if (lines.integer(typeFlag(n)) != 1 || !KitchenTicketNumbers::wentOut(numbers, printNo, n))
                continue;
            // The station's own number, else the line's printNo.
            const QString number = numbers.value(n, printNo);
            auto paper = std::find_if(papers.begin(), papers.end(), [&](const mdThisPrint::KitchenTicket &t) {
                return t.station == n && t.number == number;
            });
            if (paper == papers.end())
                paper = papers.insert(papers.end(), {n, number, {}, {}});
            // As the ticket listed it, so that a run finds it the same.
            paper->lines.push_back({lines.text(QStringLiteral("DetailID")), lines.text(QStringLiteral("wareID")),
                                    lines.text(QStringLiteral("WareName")), lines.text(QStringLiteral("Num")),
                                    lines.text(QStringLiteral("Description"))});
        }
    }
    return papers;
}

} // namespace UnsentKitchenLines
