#include "mdThisPrintParts.h"
#include "ReportError.h"
#include "mdThisPrint.h"

#include "DbAccess.h"
#include "ExactSum.h"
#include "Failure.h"
#include "NotedFailures.h"
#include "Printers.h"
#include "RecordSet.h"
#include "Report.h"
#include "Settings.h"
#include "SystemInfo.h"

using DbAccess::Params;

namespace mdThisPrintParts {

QString lineTable(bool isOutsale)
{
    return isOutsale ? QStringLiteral("OutsaleDetail") : QStringLiteral("ExpenseDetail");
}

QString lineTable(const mdThisPrint::Batch &batch)
{
    return lineTable(batch.isCounterSale());
}

RecordSet readRows(const QString &sql, const Params &params, const QString &what)
{
    RecordSet rows;
    if (NotedFailures::tolerate([&] { rows = DbAccess::query(sql, params); }))
        return rows;
    throw ReportError::failed(QStringLiteral("无法读取%1。").arg(what));
}

QString shortTime(const QDateTime &dt, const QString &format)
{
    return dt.isValid() ? dt.toString(format) : QString();
}

VenueLines currentVenue()
{
    return {SystemInfo::ThisCompanyName, SystemInfo::ThisCompanyAddress, SystemInfo::ThisCompanyPhone,
            Settings::receiptSlogan()};
}

void setVenueLabels(Report &report, VenueHeader header, const VenueLines &venue)
{
    if (header == VenueHeader::SloganNameAddressPhone)
        report.setLabelCaption(S4, QStringLiteral("lblYM"), venue.slogan);
    report.setLabelCaption(S4, QStringLiteral("lblCompanyName"), venue.name);
    if (header != VenueHeader::Name) {
        report.setLabelCaption(S4, QStringLiteral("lblAddress"), venue.address);
        report.setLabelCaption(S4, QStringLiteral("lblPhone"), venue.phone);
    }
}

void printCopies(const Printers::PrintJob &job, const QString &document, const QString &reached,
                 std::vector<Failure> &warnings)
{
    const int count = Printers::copies(job.copies);
    for (int copy = 0; copy < count; ++copy) {
        try {
            Printers::print({job.report, job.printer, 1});
        } catch (const Failure::Raised &raised) {
            if (copy == 0 || !ReportError::isPrinting(raised))
                throw;
            warnings.push_back(Failure::refusal(
                mdThisPrint::missingCopyText(document, reached, copy, count - copy, raised.failure().description())));
            return;
        }
    }
}

mdThisPrint::PrintResult runJob(const std::function<void(mdThisPrint::PrintResult &)> &job)
{
    mdThisPrint::PrintResult result;
    try {
        job(result);
    } catch (...) {
        const QString why = Printers::errorDescription(std::current_exception());
        if (!why.isEmpty())
            result.error = Failure::refusal(why, Failure::Icon::None);
    }
    return result;
}

Report openDocument(const QString &layout, const ReportData &data, VenueHeader header)
{
    Report report = Report::load(layout);
    report.setDataSource(data);
    setVenueLabels(report, header, currentVenue());
    return report;
}

Report openDocument(const QString &layout, const RecordSet &data, VenueHeader header)
{
    Report report = openDocument(layout, ReportData(), header);
    report.setDataSource(data);
    return report;
}

RecordSet documentRow(const RecordSet &in, const QString &missing)
{
    RecordSet row = in;
    if (!row.isValid() || row.eof() || row.bof())
        throw ReportError::failed(missing);
    return row;
}

RecordSet documentLines(bool isOutsale, const QString &id)
{
    // A sale's lines of one goods sold at different prices stay apart.
    const QString table = lineTable(isOutsale);
    const QString price = isOutsale ? QStringLiteral("%1.Price AS Price, ").arg(table) : QString();
    const QString byPrice = isOutsale ? QStringLiteral(", %1.Price").arg(table) : QString();
    const auto column = [&](const char *name) { return table + QLatin1Char('.') + QLatin1String(name); };
    RecordSet lines = readRows(
        QStringLiteral("SELECT %1.wareID AS WareID, Ware.WareCode AS warecode, Ware.WareName AS warename, %2"
                       "%4 AS num, %5 AS ExpenseMoney, %6 AS oughtMoney, %7 + %8 + %9 AS notNumbers "
                       "FROM %1 LEFT JOIN Ware ON %1.wareID = Ware.WareID "
                       "WHERE %1.ExpenseID = ? AND COALESCE(%1.isDel, 0) <> 1 "
                       "GROUP BY %1.wareID, Ware.WareCode, Ware.WareName%3 "
                       "ORDER BY MIN(%1.ExpenseTime), MIN(%1.DetailID)")
            .arg(table, price, byPrice, ExactSum::exactSumSql(column("num")),
                 ExactSum::exactSumSql(column("ExpenseMoney")), ExactSum::exactSumSql(column("oughtMoney")),
                 ExactSum::notNumberCountSql(column("num")), ExactSum::notNumberCountSql(column("ExpenseMoney")),
                 ExactSum::notNumberCountSql(column("oughtMoney"))),
        Params{id}, isOutsale ? QStringLiteral("外卖明细") : QStringLiteral("帐单明细"));
    // Nothing prints a sum made of a figure stored as no number.
    for (lines.moveFirst(); !lines.eof(); lines.moveNext())
        if (lines.value(QStringLiteral("notNumbers")).toLongLong() != 0)
            throw ReportError::failed(Failure::damagedFigure((isOutsale ? QStringLiteral("外卖单 %1 的 %2")
                                                                        : QStringLiteral("消费单 %1 的 %2"))
                                                                 .arg(id, lines.text(QStringLiteral("warename"))),
                                                             QStringLiteral("数量或金额"))
                                          .description());
    lines.moveFirst();
    return lines;
}

} // namespace mdThisPrintParts
