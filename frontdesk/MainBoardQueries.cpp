/*
 * Reads every room type with its price plan's name; the left join keeps types whose plan is gone.
 */
#include "MainBoardQueries.h"
#include "DbAccess.h"

namespace MainBoardQueries {

RecordSet RoomTypes()
{
    return DbAccess::Query(QStringLiteral("select theAssort.*,PayLevel.PayLevelName from theAssort "
                                          "left join PayLevel on theAssort.PayLevelID=PayLevel.PayLevelID"));
}

} // namespace MainBoardQueries
