#pragma once

#include "DbAccess.h"
#include "RecordSet.h"
#include "mdThisPrint.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class Report;
class RecordSet;

// What the printed documents share; the windows see mdThisPrint.h only.
namespace mdThisPrintParts {

inline const QString S4 = QStringLiteral("Section4");
inline const QString S2 = QStringLiteral("Section2");

inline const QString NoBillText = QStringLiteral("没有找到要打印的帐单。");

// The line table of a room bill or of a counter sale.
QString lineTable(bool isOutsale);

// Rows a job cannot go on without. A failed read is noted (FailedReads) for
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

// The venue as the settings hold it now.
VenueLines currentVenue();
void setVenueLabels(Report &report, mdThisPrint::VenueHeader header, const VenueLines &venue);

// A job on the receipt printer; its failure is handed back, not shown.
mdThisPrint::PrintResult runJob(const std::function<void(mdThisPrint::PrintResult &)> &job);

} // namespace mdThisPrintParts
