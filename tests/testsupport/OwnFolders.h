#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// The per-user folders Qt and the program write into (settings: the file
// dialog's history in QtProject.conf, the autostart entry; data, caches,
// state), one temporary folder of the test's own for each: set before the
// application starts, removed when the test program ends. A test never
// writes into the user's ~/.config, and two test programs never share one.
// Answers that folder.
inline QString keepUserFoldersInside()
{
    static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/qel-test-home-XXXXXX"));
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "share"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_STATE_HOME", "state"}};
    for (const auto &f : folders) {
        const QString path = own.filePath(QString::fromLatin1(f.folder));
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    return own.path();
}

} // namespace TestSupport
