#include "RecordSet.h"
#pragma once

// Queries of the main window's room board.
namespace MainBoardQueries {

// Every room type with its price plan's name (PayLevelName, null when the
// plan is gone), in the database's order: one board tab each. A failed query
// raises DbError naming its procedure and shows no box.
RecordSet roomTypes();

} // namespace MainBoardQueries
