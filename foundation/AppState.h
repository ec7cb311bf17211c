#pragma once

#include <QString>
#include <functional>

// Application-wide values that live for the whole run.
namespace ZRmdMain {
inline const QString AppTitle = QStringLiteral("青禾餐饮管理");
// The program folder; everything the program reads or writes lies under it.
inline QString AppPath;
// "版本: " followed by major.minor.revision.
inline QString VersionText;

// Sets AppPath (the executable's folder unless given) and VersionText.
void InitAppInfo(const QString &appPath = QString());
// AppPath joined with a relative path ("Data/dat.db").
QString AppFile(const QString &relative);

// Ends the program at once, without the main window's exit steps (no
// confirmation, no config.ini writes, no backup): leaves every event loop.
// Tests replace it with a handler that records the call.
void EndProgram(int exitCode = 0);
using EndProgramHandler = std::function<void(int)>;
void SetEndProgramHandler(EndProgramHandler handler);
} // namespace ZRmdMain

// The signed-in operator.
namespace mdPuissance {
inline QString ThisOperatorID;
inline QString ThisOperatorName;
inline double ThisOperatorDiscount = 0;
inline double ThisOperatorCloseTimeSet = 0;
} // namespace mdPuissance
