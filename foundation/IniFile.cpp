#include "IniFile.h"

#include "Result.h"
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
    // The bytes of a line that is not UTF-8 in a UTF-8 file, written back as
    // they were while the line stays unchanged; empty for every other line.
    QList<QByteArray> raw;
    bool bom = false;
    QString eol = QStringLiteral("\r\n");

    void append(const QString &line, const QString &ending)
    {
        lines << line;
        endings << ending;
        raw << QByteArray();
    }
    void insert(int at, const QString &line, const QString &ending)
    {
        lines.insert(at, line);
        endings.insert(at, ending);
        raw.insert(at, QByteArray());
    }
    void replace(int at, const QString &line)
    {
        lines[at] = line;
        raw[at].clear();
    }
};

enum class LoadResult { Ok, Missing, Failed };

// Bytes that belong to well-formed UTF-8 sequences of more than one byte, and
// bytes above ASCII that belong to none.
struct Utf8Tally
{
    qsizetype good = 0;
    qsizetype stray = 0;
};

Utf8Tally tally(const QByteArray &bytes)
{
    Utf8Tally t;
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0; };
    const auto cont = [](uchar c, uchar lo = 0x80, uchar hi = 0xBF) { return c >= lo && c <= hi; };
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = at(i);
        int len = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            len = cont(at(i + 1)) ? 2 : 0;
        else if (b >= 0xE0 && b <= 0xEF)
            len = cont(at(i + 1), b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(at(i + 2)) ? 3 : 0;
        else if (b >= 0xF0 && b <= 0xF4)
            len = cont(at(i + 1), b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && cont(at(i + 2))
                    && cont(at(i + 3))
                ? 4
                : 0;
        if (len == 0) {
            ++t.stray;
            ++i;
        } else {
            t.good += len;
            i += len;
        }
    }
    return t;
}

QString fromGb18030(const QByteArray &bytes)
{
    QStringDecoder gb("GB18030");
    return gb.isValid() ? gb.decode(bytes) : QString::fromLatin1(bytes);
}

// Files written by the old program are in the Chinese ANSI code page
// (GB18030) throughout: most of their bytes above ASCII are no UTF-8. In a
// UTF-8 file, a line with a few stray bytes (a hand edit, a cut copy) keeps
// its bytes; it reads as UTF-8 where most of its bytes are, else as GB18030
// (a line pasted from an old file), and every other line stays as it is.
void decodeLines(const QList<QByteArray> &rawLines, IniText &ini)
{
    Utf8Tally whole;
    for (const QByteArray &line : rawLines) {
        const Utf8Tally t = tally(line);
        whole.good += t.good;
        whole.stray += t.stray;
    }
    const bool oldAnsiFile = whole.stray > whole.good;
    for (int i = 0; i < rawLines.size(); ++i) {
        const QByteArray &bytes = rawLines.at(i);
        if (oldAnsiFile) {
            ini.lines[i] = fromGb18030(bytes);
            continue;
        }
        const Utf8Tally t = tally(bytes);
        if (t.stray == 0) {
            ini.lines[i] = QString::fromUtf8(bytes);
            continue;
        }
        ini.lines[i] = t.good > t.stray ? QString::fromUtf8(bytes) : fromGb18030(bytes);
        ini.raw[i] = bytes;
    }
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
    // Lines are cut at the bytes: a line feed or carriage return is never
    // part of a multi-byte character in UTF-8 or GB18030.
    QList<QByteArray> rawLines;
    bool eolSeen = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            rawLines << bytes.mid(start);
            ini.append(QString(), QString());
            break;
        }
        const bool crlf = nl > start && bytes.at(nl - 1) == '\r';
        rawLines << bytes.mid(start, nl - start - (crlf ? 1 : 0));
        ini.append(QString(), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        if (!eolSeen) {
            ini.eol = ini.endings.last();
            eolSeen = true;
        }
        start = nl + 1;
    }
    decodeLines(rawLines, ini);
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

bool save(const QString &fileName, const IniText &ini, QString *why)
{
    QByteArray bytes = ini.bom ? Utf8Bom : QByteArray();
    for (int i = 0; i < ini.lines.size(); ++i) {
        bytes += ini.raw.at(i).isEmpty() ? ini.lines.at(i).toUtf8() : ini.raw.at(i);
        bytes += ini.endings.at(i).toLatin1();
    }
    const Result<void> written = SafeFile::write(fileName, bytes);
    if (!written && why)
        *why = written.failure().text();
    return bool(written);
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

bool WriteIniFile(const QString &section, const QString &key, const QString &value, const QString &fileName,
                  QString *why)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    if (fileName.isEmpty() || sec.isEmpty() || k.isEmpty() || hasLineBreak(sec) || hasLineBreak(k)
        || hasLineBreak(value) || sec.contains(QLatin1Char(']')) || k.contains(QLatin1Char('='))
        || k.startsWith(QLatin1Char('['))) {
        if (why)
            *why = QStringLiteral("名称或内容不能保存在设置文件中");
        return false;
    }

    IniText ini;
    switch (load(fileName, ini)) {
    case LoadResult::Failed:
        if (why)
            *why = QStringLiteral("无法读取原有的设置文件");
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
            if (!ini.lines.last().trimmed().isEmpty())
                ini.append(QString(), ini.eol);
        }
        ini.append(QLatin1Char('[') + sec + QLatin1Char(']'), ini.eol);
        ini.append(k + QLatin1Char('=') + value, ini.eol);
        return save(fileName, ini, why);
    }

    int end = header + 1; // one past the section's last line
    int lastFilled = header;
    for (; end < ini.lines.size() && !isSection(ini.lines.at(end)); ++end) {
        QString existing, v;
        if (keyValue(ini.lines.at(end), existing, v) && sameName(existing, k)) {
            ini.replace(end, existing + QLatin1Char('=') + value);
            return save(fileName, ini, why);
        }
        if (!ini.lines.at(end).trimmed().isEmpty())
            lastFilled = end;
    }
    // A new key goes after the section's last non-blank line.
    const int at = lastFilled + 1;
    if (ini.endings.at(lastFilled).isEmpty())
        ini.endings[lastFilled] = ini.eol;
    ini.insert(at, k + QLatin1Char('=') + value, ini.eol);
    return save(fileName, ini, why);
}

} // namespace IniFile
