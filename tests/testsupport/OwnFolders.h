#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// The per-user folders Qt and the program write into (settings: the file
// dialog's history in QtProject.conf, the autostart entry; data, caches,
// state), one temporary folder of the test's own for each: set before main
// runs (OwnFoldersAtStart.cpp, in every program of the tests), removed when
// the test program ends. A program the test starts inherits them and keeps
// to the same folder. A test never writes into the user's ~/.config, and two
// test programs never share one. Answers that folder.
inline QString keepUserFoldersInside()
{
    static const QString path = [] {
        const QString inherited = qEnvironmentVariable("QEL_TEST_HOME");
        if (!inherited.isEmpty() && QFileInfo(inherited).isDir())
            return inherited;
        static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/qel-test-home-XXXXXX"));
        qputenv("QEL_TEST_HOME", QFile::encodeName(own.path()));
        return own.path();
    }();
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "share"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_STATE_HOME", "state"}};
    for (const auto &f : folders) {
        const QString folder = path + QLatin1Char('/') + QString::fromLatin1(f.folder);
        QDir().mkpath(folder);
        qputenv(f.variable, QFile::encodeName(folder));
    }
    return path;
}

} // namespace TestSupport
