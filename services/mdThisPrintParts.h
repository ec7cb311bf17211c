#pragma once

#include "DbAccess.h"
#include "Failure.h"
#include "Printers.h"
#include "RecordSet.h"
#include "mdThisPrint.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class RecordSet;
class Report;
class ReportData;

// What the printed documents share; the windows see mdThisPrint.h only.
namespace mdThisPrintParts {

inline const QString S4 = QStringLiteral("Section4");
inline const QString S2 = QStringLiteral("Section2");

inline const QString NoBillText = QStringLiteral("没有找到要打印的帐单。");

// The line table of a room bill or of a counter sale.
QString lineTable(bool isOutsale);
QString lineTable(const mdThisPrint::Batch &batch);

// Rows a job cannot go on without. A failed read is noted (NotedFailures) for
// the caller to tell before the job's own error.
RecordSet readRows(const QString &sql, const DbAccess::Params &params, const QString &what);

// Times print as month-day and 24-hour clock.
QString shortTime(const QDateTime &dt, const QString &format = QStringLiteral("MM-dd HH:mm"));

// The venue's lines of a document's header.
struct VenueLines
{
    QString name;
    QString address;
    QString phone;
    QString slogan;
};

// The venue lines a document's header (Section4) carries: the name; with
// the address and phone; and with the slogan (lblYM, setting PrinterYM).
enum class VenueHeader { Name, NameAddressPhone, SloganNameAddressPhone };

// The venue as the settings hold it now.
VenueLines currentVenue();
void setVenueLabels(Report &report, VenueHeader header, const VenueLines &venue);

// Prints a job's copies one by one. Once one is out the document has
// reached its reader: a later copy that fails is told in `warnings` as a
// missing copy (missingCopyText), not raised. Raises as Printers::print
// does while no copy is out.
void printCopies(const Printers::PrintJob &job, const QString &document, const QString &reached,
                 std::vector<Failure> &warnings);

// Makes and prints a document; its failure is handed back, not shown.
mdThisPrint::PrintResult runJob(const std::function<void(mdThisPrint::PrintResult &)> &job);

// ---- The opening every document shares ----------------------------------

// A new job's report of a layout: its data and the venue lines of the
// header. Raises ReportError when the layout cannot be loaded.
Report openDocument(const QString &layout, const ReportData &data, VenueHeader header);
Report openDocument(const QString &layout, const RecordSet &data, VenueHeader header);

// A copy of the caller's record set on its current row, which a document
// prints from; ReportError::failed(missing) when there is no current row.
RecordSet documentRow(const RecordSet &in, const QString &missing);

// The lines of a room bill or a counter sale, deleted lines left out,
// summed by goods in the order first entered (a sale's also by price):
// WareID, warecode, warename, [Price,] num, ExpenseMoney, oughtMoney.
// A failed read goes to NotedFailures and raises ReportError.
RecordSet documentLines(bool isOutsale, const QString &id);

} // namespace mdThisPrintParts
