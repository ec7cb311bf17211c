#include "AppState.h"

#include <QCoreApplication>
#include <QDir>

namespace ZRmdMain {

void InitAppInfo(const QString &appPath)
{
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(AppTitle);
    AppPath = appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath;
    VersionText = QStringLiteral("版本: %1.%2.%3").arg(QEL_VERSION_MAJOR).arg(QEL_VERSION_MINOR).arg(QEL_VERSION_PATCH);
}

QString AppFile(const QString &relative)
{
    return QDir(AppPath).filePath(relative);
}

} // namespace ZRmdMain
