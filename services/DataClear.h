#pragma once

#include <QString>
#include <QtGlobal>

// Clearing the database for a fresh start, and removing a card's password.
namespace DataClear {

// The administrator operator, whom the full clear keeps with its grants.
inline const QString AdminOperatorID = QStringLiteral("ph158");

// Runs the clearing statements (the business data; with full also the
// master data) in one transaction and answers the rows they affected
// together. A failure rolls everything back and raises.
qint64 DeleteSystemData(bool full);

// Empties the password of the card with this code; raises DbError when the
// write fails. True when a card's password was removed.
bool ClearPassword(const QString &memberCode);

} // namespace DataClear
