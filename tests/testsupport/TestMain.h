#pragma once

#include "ErrorTrap.h"
#include "OwnFolders.h"

#include <QTest>

// QTEST_MAIN with the program's own application: an error escaping an event
// handler shows its box and the test goes on, as the program does. The
// user's folders are the test's own from before the application starts.
#define QEL_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, TestSupport::keepUserFoldersInside(); \
                       QTEST_QAPP_SETUP(ErrorTrap::Application) QTEST_DISABLE_KEYPAD_NAVIGATION)
