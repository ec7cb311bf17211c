#include "fReservation.h"

#include "Clock.h"

using ZRmdDbAccess::Params;
using ZRmdDbAccess::Query;

RecordSet fReservation::FindAfterData(const QDateTime &dtStartTime, const QDateTime &dtEndTime)
{
    return Query(QStringLiteral("SELECT * FROM Reservation WHERE state >= 0 "
                                "AND startTime >= ? AND startTime < ? ORDER BY startTime"),
                 Params{toDbText(dtStartTime), toDbText(dtEndTime)});
}

RecordSet fReservation::FindNowData()
{
    return FindNowData(Clock::now());
}

RecordSet fReservation::FindNowData(const QDateTime &now)
{
    const QString t = toDbText(now);
    return Query(QStringLiteral("SELECT * FROM Reservation WHERE state >= 0 "
                                "AND startTime <= ? AND endtime > ? ORDER BY startTime"),
                 Params{t, t});
}
