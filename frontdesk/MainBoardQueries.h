#pragma once

#include "DbAccess.h"

// Queries of the main window's room board.
namespace MainBoardQueries {

// Every room type with its price plan's name (PayLevelName, null when the
// plan is gone), in the database's order: one board tab each. An invalid set
// when the query failed (its box shown).
RecordSet RoomTypes();

} // namespace MainBoardQueries
