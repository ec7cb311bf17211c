#include "IniFile.h"

#include "AppState.h"
#include "ConfigIni.h"
#include "SafeFile.h"
#include "Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringList>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// A profile file held as its lines, each with its own line ending, so that
// untouched lines are written back byte for byte.
struct IniText
{
    QStringList lines; // without their endings
    QStringList endings; // "\n", "\r\n" or "" (last line without a break)
    bool bom = false;
    QString eol = QStringLiteral("\r\n");
};

enum class LoadResult { Ok, Missing, Failed };

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by the old program are in the Chinese ANSI code page.
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb.decode(bytes);
    return QString::fromLatin1(bytes);
}

LoadResult load(const QString &fileName, IniText &ini)
{
    QFileInfo info(fileName);
    if (!info.exists())
        return LoadResult::Missing;
    if (info.isDir())
        return LoadResult::Failed;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Failed;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Failed;
    if (bytes.startsWith(Utf8Bom)) {
        ini.bom = true;
        bytes.remove(0, Utf8Bom.size());
    }
    const QString text = decode(bytes);
    bool eolSeen = false;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            ini.lines << text.mid(start);
            ini.endings << QString();
            break;
        }
        const bool crlf = nl > start && text.at(nl - 1) == QLatin1Char('\r');
        ini.lines << text.mid(start, nl - start - (crlf ? 1 : 0));
        ini.endings << (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        if (!eolSeen) {
            ini.eol = ini.endings.last();
            eolSeen = true;
        }
        start = nl + 1;
    }
    return LoadResult::Ok;
}

// "[name]" (blanks allowed around) gives the name; other lines give a null string.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isSection(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

// Splits "key = value" into its trimmed parts; false for lines without "=".
bool keyValue(const QString &line, QString &key, QString &value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of the section, or -1.
int findSection(const IniText &ini, const QString &section)
{
    for (int i = 0; i < ini.lines.size(); ++i) {
        if (isSection(ini.lines.at(i)) && sameName(sectionName(ini.lines.at(i)), section))
            return i;
    }
    return -1;
}

bool save(const QString &fileName, const IniText &ini)
{
    QString text;
    for (int i = 0; i < ini.lines.size(); ++i)
        text += ini.lines.at(i) + ini.endings.at(i);
    QByteArray bytes = text.toUtf8();
    if (ini.bom)
        bytes.prepend(Utf8Bom);
    return bool(SafeFile::Write(fileName, bytes));
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

namespace IniFile {

QString ReadIniFile(const QString &section, const QString &key, const QString &fileName)
{
    if (fileName.isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return QString();
    IniText ini;
    if (load(fileName, ini) != LoadResult::Ok)
        return QString();
    const int header = findSection(ini, section.trimmed());
    if (header < 0)
        return QString();
    const QString wanted = key.trimmed();
    for (int i = header + 1; i < ini.lines.size() && !isSection(ini.lines.at(i)); ++i) {
        QString k, v;
        if (keyValue(ini.lines.at(i), k, v) && sameName(k, wanted))
            return v;
    }
    return QString();
}

bool WriteIniFile(const QString &section, const QString &key, const QString &value, const QString &fileName)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    if (fileName.isEmpty() || sec.isEmpty() || k.isEmpty() || hasLineBreak(sec) || hasLineBreak(k)
        || hasLineBreak(value) || sec.contains(QLatin1Char(']')) || k.contains(QLatin1Char('='))
        || k.startsWith(QLatin1Char('[')))
        return false;

    IniText ini;
    switch (load(fileName, ini)) {
    case LoadResult::Failed:
        return false; // never replace a file we could not read
    case LoadResult::Missing:
    case LoadResult::Ok:
        break;
    }

    const int header = findSection(ini, sec);
    if (header < 0) {
        if (!ini.lines.isEmpty()) {
            if (ini.endings.last().isEmpty())
                ini.endings.last() = ini.eol;
            if (!ini.lines.last().trimmed().isEmpty()) {
                ini.lines << QString();
                ini.endings << ini.eol;
            }
        }
        ini.lines << QLatin1Char('[') + sec + QLatin1Char(']') << k + QLatin1Char('=') + value;
        ini.endings << ini.eol << ini.eol;
        return save(fileName, ini);
    }

    int end = header + 1; // one past the section's last line
    int lastFilled = header;
    for (; end < ini.lines.size() && !isSection(ini.lines.at(end)); ++end) {
        QString existing, v;
        if (keyValue(ini.lines.at(end), existing, v) && sameName(existing, k)) {
            ini.lines[end] = existing + QLatin1Char('=') + value;
            return save(fileName, ini);
        }
        if (!ini.lines.at(end).trimmed().isEmpty())
            lastFilled = end;
    }
    // A new key goes after the section's last non-blank line.
    const int at = lastFilled + 1;
    if (ini.endings.at(lastFilled).isEmpty())
        ini.endings[lastFilled] = ini.eol;
    ini.lines.insert(at, k + QLatin1Char('=') + value);
    ini.endings.insert(at, ini.eol);
    return save(fileName, ini);
}

QString ConfigFile()
{
    return AppState::AppFile(QStringLiteral("config.ini"));
}

QString ReadIni(const QString &key)
{
    return ReadIniFile(QStringLiteral("JMVR"), key, ConfigFile());
}

bool WriteIni(const QString &key, const QString &value)
{
    return WriteIniFile(QStringLiteral("JMVR"), key, value, ConfigFile());
}

} // namespace IniFile

namespace IniFile {

bool IsFirstRun()
{
    return !ConfigIni::isOn(ConfigIni::Id::IsTopRun);
}

bool SetTopRun()
{
    return ConfigIni::writeFlag(ConfigIni::Id::IsTopRun, true);
}

} // namespace IniFile
