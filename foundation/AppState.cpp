/*
 * Holds the run-wide values. InitAppInfo fills AppPath and VersionText, and appFile builds paths
 * under AppPath, so InitAppInfo must run before appFile. endProgram ends the run, either through a
 * handler set by setEndProgramHandler or through the application's exit.
 */
#include "AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdlib>
#include <ctime>

namespace AppState {

namespace {
EndProgramHandler g_endProgram;
} // namespace

void InitAppInfo(const QString &appPath)
{
    // The title is set only when an application object exists, so the call also works without one
    // and still fills the paths.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(AppTitle);
    AppPath = appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath;
    VersionText = QStringLiteral("版本: %1.%2.%3").arg(QEL_VERSION_MAJOR).arg(QEL_VERSION_MINOR).arg(QEL_VERSION_PATCH);
}

void pinLocalTimeZone()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    // tzset makes the C library take up the new TZ at once rather than at some later call.
    tzset();
#endif
}

void useChineseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString appFile(const QString &relative)
{
    return QDir(AppPath).filePath(relative);
}

void endProgram(int exitCode)
{
    // A handler that has been set takes over completely, and the default exit is skipped.
    if (g_endProgram) {
        g_endProgram(exitCode);
        return;
    }
    // exit() leaves nested event loops too, so a modal window that asked for
    // the end does not keep the program alive.
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
    else
        std::exit(exitCode);
}

void setEndProgramHandler(EndProgramHandler handler)
{
    g_endProgram = std::move(handler);
}

} // namespace AppState
