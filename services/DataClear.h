#pragma once

#include <QString>
#include <QtGlobal>

// Clearing the database for a fresh start, and removing a card's password.
namespace mdThisSql {

// The administrator operator, whom the full clear keeps with its grants.
inline const QString AdminOperatorID = QStringLiteral("ph158");

// Asks, clears (the business data; with full also the master data), reports
// the rows cleared and ends the program at once (ZRmdMain::EndProgram). A
// failed clear changes nothing, shows the error and leaves the program
// running. True when it cleared.
bool ClearSystemData(bool full);

// Runs the clearing statements in one transaction and answers the rows they
// affected together. On failure everything is rolled back, the error is
// shown and the answer is 0 with ok (when given) false.
qint64 DeleteSystemData(bool full, bool *ok = nullptr);

// Asks, then empties the password of the card with this code. True when a
// card's password was removed.
bool ClearPassword(const QString &memberCode);

} // namespace mdThisSql
