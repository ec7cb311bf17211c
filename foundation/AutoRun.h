#pragma once

#include "Result.h"

#include <QString>

// Starting the program with the desktop session: an XDG autostart entry
// "<valueName>.desktop" in the autostart folder of the user's configuration
// ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart).
namespace AutoRun {

// The autostart folder in use.
QString autostartDir();
// The entry file of valueName.
QString autostartFile(const QString &valueName);

// True when the entry exists, has a non-empty Exec and is not Hidden=true.
bool IsAutoRun(const QString &valueName);

// On: writes the entry, shown as the program with its icon, starting command
// (the program's path, quoted as one argument when needed). Off: removes the entry. When the entry could not be
// written or removed (an empty command cannot be switched on) the reason is
// handed back; the window shows it alone (OK, no icon) and goes on.
Result<void> SetAutoRun(const QString &valueName, const QString &command, bool isOn);

// The program's own entry, "qinghe": the autostart entry shares its file
// name, shown name ("青禾 KTV") and icon with the menu entry that
// scripts/program-folder.sh writes.
QString programEntry();
// The entry name earlier versions wrote ("qel").
QString formerEntry();

// Whether the program starts with the session, under its entry or the former one.
bool isProgramAutoRun();
// Switches the program's entry; a former entry is removed either way, so the
// program never starts twice.
Result<void> setProgramAutoRun(const QString &command, bool isOn);

} // namespace AutoRun
