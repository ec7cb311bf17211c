/*
 * Manages XDG autostart entries named <valueName>.desktop in autostartDir. SetAutoRun checks the
 * name, then either writes the entry (with the command turned into an Exec value by execArgument)
 * or removes it. IsAutoRun reads the entry back through IniFile. The program-level pair uses the
 * "qinghe" entry and also checks or clears the older "qel" one.
 */
#include "AutoRun.h"

#include "IniFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AutoRun {

namespace {

// A switch the desktop refuses: its reason in a plain box.
Failure refused(const QString &why)
{
    return Failure::refusal(why, Failure::Icon::None);
}

const QString EntryGroup = QStringLiteral("Desktop Entry");
// As the menu entry shows the program (scripts/program-folder.sh).
const QString ShownName = QStringLiteral("青禾 KTV");
const QString IconName = QStringLiteral("qinghe");

// The Exec key's form of one program path: quoted when it holds characters
// the desktop-entry format reserves, "%" doubled as field codes require.
QString execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : path) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    QString out;
    // Worked cases: "/opt/a%b" has no reserved character and becomes "/opt/a%%b" unquoted;
    // "/opt/my app" holds a space and becomes "\"/opt/my app\"".
    for (const QChar c : path) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (needsQuotes
                 && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    if (needsQuotes)
        out = QLatin1Char('"') + out + QLatin1Char('"');
    // The entry file escapes backslashes once more.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

bool validName(const QString &valueName)
{
    // A name with '/' or equal to '.' or '..' would not name one file directly in the autostart
    // folder, and line breaks are refused as well.
    return !valueName.isEmpty() && !valueName.contains(QLatin1Char('/')) && !valueName.contains(QLatin1Char('\n'))
        && !valueName.contains(QLatin1Char('\r')) && valueName != QLatin1String(".")
        && valueName != QLatin1String("..");
}

} // namespace

QString autostartDir()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require, and
    // ~/.config is used instead.
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))
        ? QString::fromLocal8Bit(xdg)
        : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString autostartFile(const QString &valueName)
{
    return autostartDir() + QLatin1Char('/') + valueName + QStringLiteral(".desktop");
}

bool IsAutoRun(const QString &valueName)
{
    if (!validName(valueName))
        return false;
    const QString file = autostartFile(valueName);
    if (!QFileInfo(file).isFile())
        return false;
    if (IniFile::ReadIniFile(EntryGroup, QStringLiteral("Exec"), file).isEmpty())
        return false;
    const QString hidden = IniFile::ReadIniFile(EntryGroup, QStringLiteral("Hidden"), file);
    // Only Hidden=true, in any letter case, counts as off; any other value, empty included, leaves
    // the entry on.
    return hidden.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0;
}

Result<void> SetAutoRun(const QString &valueName, const QString &command, bool isOn)
{
    if (!validName(valueName))
        return refused(QStringLiteral("自动运行项名称无效：") + valueName);
    const QString file = autostartFile(valueName);
    if (!isOn) {
        // An entry that is already absent counts as success. exists() follows links, so a dangling
        // symlink reports false; isSymLink still catches it so it gets removed.
        if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
            return {};
        QFile entry(file);
        if (entry.remove())
            return {};
        return refused(
            QStringLiteral("无法删除自动运行项 %1：%2").arg(QDir::toNativeSeparators(file), entry.errorString()));
    }
    // A line break in the command would end the Exec line and start a new key in the file.
    if (command.trimmed().isEmpty() || command.contains(QLatin1Char('\n')) || command.contains(QLatin1Char('\r')))
        return refused(QStringLiteral("自动运行的程序路径无效：") + command);
    if (!QDir().mkpath(autostartDir()))
        return refused(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(autostartDir())));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=%3\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(ShownName, execArgument(command), IconName);
    const Result<void> written = SafeFile::write(file, text.toUtf8());
    if (!written)
        return refused(
            QStringLiteral("无法写入自动运行项 %1：%2").arg(QDir::toNativeSeparators(file), written.failure().text()));
    return {};
}

QString programEntry()
{
    return QStringLiteral("qinghe");
}

QString formerEntry()
{
    return QStringLiteral("qel");
}

bool isProgramAutoRun()
{
    // Either entry counts, so a setup holding only the older entry still shows as on.
    return IsAutoRun(programEntry()) || IsAutoRun(formerEntry());
}

Result<void> setProgramAutoRun(const QString &command, bool isOn)
{
    const Result<void> result = SetAutoRun(programEntry(), command, isOn);
    if (!result)
        return result;
    // The former entry is removed only after the main switch succeeded. If that removal fails, its
    // failure is returned even though the main entry was already written.
    return SetAutoRun(formerEntry(), command, false);
}

} // namespace AutoRun
