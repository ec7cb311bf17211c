#pragma once

class QApplication;

namespace ZRmdMain {
// The start-up routine: application values, then the login window; runs the
// event loop and answers the exit code.
int Main(QApplication &app);
} // namespace ZRmdMain
