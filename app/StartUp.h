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
} // namespace StartUp
