/*
 * Keeps the kitchen ticket numbers of each line per station in KitchenTicketLine, beside the
 * line's own printNo column, for both room-bill lines (ExpenseDetail) and counter-sale lines
 * (OutsaleDetail). Readers pass a line's kept numbers to lineNumbers and wentOut, which fall back
 * to printNo when none were kept. Writers go through storeLines, which sets printNo and keeps the
 * number per station in one JoinedTransaction. storeFlagged first picks the batch's lines by their
 * isPrint flag for the station.
 */
#include "KitchenTicketNumbers.h"

#include "DbAccess.h"
#include "JoinedTransaction.h"
#include "RecordSet.h"

#include <QRegularExpression>

using DbAccess::Params;

namespace KitchenTicketNumbers {

namespace {

QString lineTable(bool isOutsale)
{
    return isOutsale ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
}

// Groups rows by DetailID, one entry per station; if a station repeats for a line, the row read
// last wins.
QHash<QString, Numbers> read(const QString &sql, const Params &params)
{
    QHash<QString, Numbers> out;
    RecordSet rs = DbAccess::query(sql, params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out[rs.text(QStringLiteral("DetailID"))].insert(int(rs.integer(QStringLiteral("station"))),
                                                        rs.text(QStringLiteral("printNo")));
    return out;
}

// isOutsale is written as 1 or 0, the same form ofBatch and ofBill match on.
void keep(bool isOutsale, int station, const QString &detailID, const QString &number)
{
    DbAccess::ExecuteSQL(QStringLiteral("INSERT OR REPLACE INTO KitchenTicketLine (DetailID, isOutsale, station, "
                                        "printNo) VALUES (?, ?, ?, ?)"),
                         Params{detailID, isOutsale ? 1 : 0, station, number});
}

} // namespace

int stationOf(const QString &printNo)
{
    // Only H1_ to H5_ at the start of the trimmed text count. "H3_12" gives 3, while "H6_1" or
    // "h3_1" gives 0.
    static const QRegularExpression number(QStringLiteral("^H([1-5])_"));
    const QRegularExpressionMatch m = number.match(printNo.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

Numbers lineNumbers(const Numbers &kept, const QString &printNo)
{
    if (!kept.isEmpty())
        return kept;
    const int station = stationOf(printNo);
    return station == 0 ? Numbers() : Numbers{{station, printNo.trimmed()}};
}

bool wentOut(const Numbers &kept, const QString &printNo, int station)
{
    if (!kept.isEmpty())
        return kept.contains(station);
    // Fallback for lines numbered by an older version: a printNo of station 3 means stations 1 to
    // 3 took the line, so station 2 is true and station 4 is false. A text that is no ticket
    // number (0) is false for stations 1 to 5.
    return stationOf(printNo) >= station;
}

QHash<QString, Numbers> ofBatch(bool isOutsale, const QString &batchCode)
{
    return read(QStringLiteral("SELECT k.DetailID, k.station, k.printNo FROM KitchenTicketLine k "
                               "JOIN %1 d ON d.DetailID = k.DetailID AND k.isOutsale = ? WHERE d.thisCode = ?")
                    .arg(lineTable(isOutsale)),
                Params{isOutsale ? 1 : 0, batchCode});
}

QHash<QString, Numbers> ofBill(const QString &expenseID)
{
    return read(QStringLiteral("SELECT k.DetailID, k.station, k.printNo FROM KitchenTicketLine k "
                               "JOIN ExpenseDetail d ON d.DetailID = k.DetailID AND k.isOutsale = 0 "
                               "WHERE d.ExpenseID = ?"),
                Params{expenseID});
}

void storeFlagged(bool isOutsale, const QString &batchCode, int station, const QString &number)
{
    // The station number is put into the SQL text to pick the flag column, so station 2 reads
    // isPrint2. Only lines flagged exactly 1 are chosen.
    RecordSet rs = DbAccess::query(QStringLiteral("SELECT DetailID FROM %1 WHERE thisCode = ? AND isPrint%2 = 1")
                                       .arg(lineTable(isOutsale), QString::number(station)),
                                   Params{batchCode});
    QStringList ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        ids << rs.text(QStringLiteral("DetailID"));
    storeLines(isOutsale, batchCode, station, ids, number);
}

void storeLines(bool isOutsale, const QString &batchCode, int station, const QStringList &detailIDs,
                const QString &number)
{
    // A ticket's number is on all its lines or on none.
    JoinedTransaction transaction;
    for (const QString &id : detailIDs) {
        DbAccess::ExecuteSQL(
            QStringLiteral("UPDATE %1 SET printNo = ? WHERE thisCode = ? AND DetailID = ?").arg(lineTable(isOutsale)),
            Params{number, batchCode, id});
        // A number of another station, such as "H2_7" stored with station 3, updates printNo but
        // keeps no entry for station 3.
        if (stationOf(number) == station)
            keep(isOutsale, station, id, number);
    }
    transaction.commit();
}

} // namespace KitchenTicketNumbers
