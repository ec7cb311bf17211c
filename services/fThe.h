#pragma once

#include "DbAccess.h"

// Rooms (table The) as record sets for the board and the rooms list; a
// single room reads typed through RoomStates::FindRoom. Holds no state: make
// one, call one operation and keep the record set.
class fThe
{
public:
    // None shows a box: a failed query raises DbError naming its procedure,
    // for the window to show (ErrorTrap::runRead).

    // Rooms of one room type, by room number.
    RecordSet GetAllByAssortType(const QString &assortID);
    // The rooms of one room type ("" for every room) with their waiter's
    // name as EName and their type's AssortName, for the rooms list.
    RecordSet RoomsWithWaiter(const QString &assortID);
};
