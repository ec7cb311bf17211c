#pragma once

#include "DbAccess.h"

#include <QDateTime>

// Reservations (table Reservation) by time. Holds no state. A failed query
// raises DbError naming its procedure and shows no box.
class fReservation
{
public:
    // Active reservations (state 0 or more) whose arrival lies in
    // [dtStartTime, dtEndTime), by arrival.
    RecordSet FindAfterData(const QDateTime &dtStartTime, const QDateTime &dtEndTime);
    // Active reservations holding their room now: arrival reached, hold not over.
    RecordSet FindNowData();
    // The same at a given moment (tests).
    RecordSet FindNowData(const QDateTime &now);
};
