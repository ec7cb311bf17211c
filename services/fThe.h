#pragma once

#include "DbAccess.h"

// Rooms (table The) with their room type and price plan. Holds no state: make
// one, call one operation and keep the record set.
class fThe
{
public:
    // Rooms of one room type, by room number.
    RecordSet GetAllByAssortType(const QString &assortID);
    // Every room, all columns of The.
    RecordSet GetAll();
    // Every room (also one without a type or plan) with its type's plan:
    // The.*, PayLevelName, PayType, Price1, MinMoney, AssortName, PayLevelID.
    // strWhere is a where-clause body ("" for none); its values go in params.
    RecordSet GetLinkAll(const QString &strWhere, const ZRmdDbAccess::Params &params = {});
    // Every room with its employee's name as EName and its type's AssortName.
    RecordSet GetEmployee(const QString &strWhere, const ZRmdDbAccess::Params &params = {});
    // GetLinkAll of one room by key.
    RecordSet GetLinkByID(const QString &strID);
    // GetLinkAll of the room whose number is exactly the text passed.
    RecordSet GetLinkByHouseCode(const QString &houseCode);
    // The room row itself (callers change it through UpdateTable).
    RecordSet GetByID(const QString &strID);
};
