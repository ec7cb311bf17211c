#pragma once

#include <QString>

// The questions and answers around clearing the database and a card's
// password, for the windows that offer them.
namespace DataClearPrompts {

// Asks, clears (the business data; with full also the master data), reports
// the rows cleared and ends the program at once (AppState::endProgram). A
// failed clear changes nothing, shows the error and leaves the program
// running. True when it cleared.
bool ClearSystemData(bool full);

// Asks, then empties the password of the card with this code. True when a
// card's password was removed.
bool ClearPassword(const QString &memberCode);

} // namespace DataClearPrompts
