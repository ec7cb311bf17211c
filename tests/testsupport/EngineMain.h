#pragma once

#include "AppState.h"
#include "OwnFolders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

// The main of a test of the engine, which links no widget library: the
// program's Chinese locale, on a QCoreApplication, the user's folders the
// test's own (OwnFolders.h).
#define QEL_ENGINE_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, TestSupport::keepUserFoldersInside(); \
                       QTEST_QAPP_SETUP(QCoreApplication) AppState::useChineseLocale();)

// The same on a QGuiApplication, for a test whose code paints printed pages
// (fonts need one).
#define QEL_PAINTING_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, TestSupport::keepUserFoldersInside(); \
                       QTEST_QAPP_SETUP(QGuiApplication) AppState::useChineseLocale();)
