#pragma once

#include <QString>
#include <functional>

// Application-wide values that live for the whole run.
namespace AppState {
inline const QString AppTitle = QStringLiteral("青禾餐饮管理");
// The program folder; everything the program reads or writes lies under it.
inline QString AppPath;
// "版本: " followed by major.minor.revision.
inline QString VersionText;

// Sets AppPath (the executable's folder unless given) and VersionText.
void InitAppInfo(const QString &appPath = QString());

// With TZ unset the C library checks /etc/localtime with a file-system call
// on every local-time conversion (some 0.5 us each; a year's bill list reads
// a hundred thousand stored times). This names that same file in TZ once, so
// it is read at the first conversion and times come out the same; a change
// of the system's zone is then seen at the next start. A TZ already set,
// empty included (UTC to the C library), is left alone. Call at the top of
// main(), before any thread starts.
void pinLocalTimeZone();
// Dates, month and day names and the week in the pickers and file dialogs
// follow the default locale, not the system's: a fresh Linux install runs
// in C.UTF-8 and would show "December" and start weeks on Monday, while the
// venue's reports count weeks from Sunday. Chinese (China) starts on Sunday.
void useChineseLocale();
// AppPath joined with a relative path ("Data/dat.db").
QString appFile(const QString &relative);

// Ends the program at once, without the main window's exit steps (no
// confirmation, no config.ini writes, no backup): leaves every event loop.
// Tests replace it with a handler that records the call.
void endProgram(int exitCode = 0);
using EndProgramHandler = std::function<void(int)>;
void setEndProgramHandler(EndProgramHandler handler);
} // namespace AppState

// The signed-in operator.
namespace AppState {
inline QString ThisOperatorID;
inline QString ThisOperatorName;
inline double ThisOperatorDiscount = 0;
inline double ThisOperatorCloseTimeSet = 0;
} // namespace AppState
