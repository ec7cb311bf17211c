#include "RecordSet.h"
#pragma once

#include <QString>

// The reads of the opening and consumption windows.
namespace RoomRoadQueries {

// The reads show no box: a failed query raises DbError naming its procedure,
// for the window to show (ErrorTrap::runRead).

// Active employees (state 0) by name: employeeID, employeeCode, employeeName.
RecordSet activeEmployees();
// The remark of a bill line; empty when the line is gone.
QString lineRemark(const QString &detailID);

} // namespace RoomRoadQueries
