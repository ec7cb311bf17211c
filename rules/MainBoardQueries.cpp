/*
 * Runs the room-type query, left-joining PayLevel so that a type whose plan row is gone still
 * appears.
 */
#include "MainBoardQueries.h"
#include "DbAccess.h"

namespace MainBoardQueries {

RecordSet roomTypes()
{
    return DbAccess::query(QStringLiteral("select theAssort.*,PayLevel.PayLevelName from theAssort "
                                          "left join PayLevel on theAssort.PayLevelID=PayLevel.PayLevelID"));
}

} // namespace MainBoardQueries
