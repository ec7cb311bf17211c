// A program with a main of its own, as a benchmark or a test's second
// program has: it keeps a value in Qt's own settings file, as the file
// dialog does, and prints where that file lies.
#include <QCoreApplication>
#include <QSettings>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.setValue(QStringLiteral("history"), QStringLiteral("file:///child"));
    settings.sync();
    std::printf("%s\n", qPrintable(settings.fileName()));
    return settings.status() == QSettings::NoError ? 0 : 1;
}
