#pragma once

#include "Result.h"

#include <QString>

// Starting the program with the desktop session: an XDG autostart entry
// "<valueName>.desktop" in the autostart folder of the user's configuration
// ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart).
namespace mdAutoRun {

// The autostart folder in use.
QString AutostartDir();
// The entry file of valueName.
QString AutostartFile(const QString &valueName);

// True when the entry exists, has a non-empty Exec and is not Hidden=true.
bool IsAutoRun(const QString &valueName);

// On: writes the entry starting command (the program's path, quoted as one
// argument when needed). Off: removes the entry. When the entry could not be
// written or removed (an empty command cannot be switched on) the reason is
// handed back; the window shows it alone (OK, no icon) and goes on.
Result SetAutoRun(const QString &valueName, const QString &command, bool isOn);

} // namespace mdAutoRun
