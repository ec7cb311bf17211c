#include "TestSupport.h"

#include "AppState.h"
#include "DbAccess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace TestSupport {

MessageRecorder::MessageRecorder()
{
    Dialogs::setMessageHandler([this](const Dialogs::Shown &s) {
        shown.append(s);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (s.buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (s.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    Dialogs::setMessageHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

ProgramDir::ProgramDir(bool openDatabase)
{
    QDir dir(m_dir.path());
    for (const char *sub : {"Data", "Image", "webface", "help", "layouts", "DBBackup", "Export"})
        dir.mkpath(QString::fromLatin1(sub));
    const QString src = sourceDir();
    QFile::copy(src + "/resources/config.ini", dir.filePath("config.ini"));
    QFile::setPermissions(dir.filePath("config.ini"), QFile::ReadOwner | QFile::WriteOwner);
    QDir layouts(src + "/layouts");
    for (const QString &f : layouts.entryList(QDir::Files))
        QFile::copy(layouts.filePath(f), dir.filePath("layouts/" + f));
    ZRmdMain::InitAppInfo(m_dir.path());
    if (openDatabase && !ZRmdDbAccess::OpenDB())
        qFatal("test database could not be opened");
}

ProgramDir::~ProgramDir()
{
    ZRmdDbAccess::CloseDB();
}

QString ProgramDir::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QString sourceDir()
{
    const QByteArray env = qgetenv("QEL_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(QEL_SOURCE_DIR_FALLBACK);
}

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &file)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace TestSupport
