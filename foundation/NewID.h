#pragma once

#include <QString>

// Record keys.
namespace NewID {

// "yyyyMMdd-HHmmss" and a counter 01..100 that starts again at 01. A counter
// this run or another copy of the program on the same database already took
// in that second is passed over for the next free one (after 100 keys in one
// second it waits for the next second), so no two keys are the same. Inside
// an open transaction the key is noted as part of it, and a database that
// cannot note it raises DbError; outside one it never fails.
QString GetNewID();
// The pSetup rows where every copy of the program notes the keys it took
// lately: this name, a blank and the hour of the keys ("yyyyMMddHH"). They
// change with every key made, also for a save that then fails.
inline const QString KeysTakenKey = QStringLiteral("NewIDUsed");
// Test hook: start the key counter afresh as a new run does.
void resetKeyCounter();
QString GetKeyID(const QString &listKey);

} // namespace NewID
