#include "fReservation.h"

#include "Clock.h"

using ZRmdDbAccess::GetRecordSet;
using ZRmdDbAccess::Params;

RecordSet fReservation::FindAfterData(const QDateTime &dtStartTime, const QDateTime &dtEndTime)
{
    return GetRecordSet(QStringLiteral("SELECT * FROM Reservation WHERE state >= 0 "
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
    return GetRecordSet(QStringLiteral("SELECT * FROM Reservation WHERE state >= 0 "
                                       "AND startTime <= ? AND endtime > ? ORDER BY startTime"),
                        Params{t, t});
}
