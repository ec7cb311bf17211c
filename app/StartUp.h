#pragma once

class QApplication;

namespace StartUp {
// The start-up routine: application values, then the login window; after a
// good login runs the event loop and answers the exit code. Cancel in the
// login window ends the program (answer 0).
int Main(QApplication &app);
} // namespace StartUp

namespace StartUp {
// Shows the login window modally; errors show "没有找到初始的数据！".
void ShowLogin();
// Shows a new login window modeless (re-login from the main window).
void showReLogin();
// Opens the program's database (DbConnection::OpenDB); when it does not
// open shows "没能打开系统的数据库，请检查您的数据库配置是否正确！" with the
// reason under it, so the venue knows what to mend, and answers false.
bool openDatabase();
} // namespace StartUp
