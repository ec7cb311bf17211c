#pragma once

#include "ErrorTrap.h"

#include <QTest>

// QTEST_MAIN with the program's own application: an error escaping an event
// handler shows its box and the test goes on, as the program does.
#define QEL_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(ErrorTrap::Application) QTEST_DISABLE_KEYPAD_NAVIGATION)
