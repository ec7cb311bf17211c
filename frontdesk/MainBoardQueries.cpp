#include "MainBoardQueries.h"

namespace MainBoardQueries {

RecordSet RoomTypes()
{
    return ZRmdDbAccess::Query(QStringLiteral("select theAssort.*,PayLevel.PayLevelName from theAssort "
                                              "left join PayLevel on theAssort.PayLevelID=PayLevel.PayLevelID"));
}

} // namespace MainBoardQueries
