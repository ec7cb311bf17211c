/*
 * Reads and writes config.ini keys through one table: each Id is looked up in Keys, its stored
 * text is read through IniFile with the key's missing text standing in for an empty one, and the
 * result is shaped by its Kind. Writes turn multi-line text back into the '|' form first. isOn,
 * number and the save calls all go through key() and the same read path.
 */
#include "ConfigIni.h"

#include "AppState.h"
#include "IniFile.h"
#include "Utils.h"

#include <iterator>

namespace ConfigIni {

namespace {

// The product's own section.
const char *const Main = "JMVR";

const Key Keys[] = {
    {Id::IsShowDBLink, Main, "IsShowDBLink", "0", Kind::ExactFlag},
    {Id::IsTopRun, Main, "IsTopRun", "0", Kind::Flag},
    {Id::WebTop, Main, "WebTop", "", Kind::Trimmed},
    {Id::ThisTopWeb, Main, "ThisTopWeb", "0", Kind::Number},
    {Id::IsAutoAddMode, Main, "IsAutoAddMode", "0", Kind::Flag},
    {Id::IsOpenHelp, Main, "IsOpenHelp", "N", Kind::YesNo},
    {Id::Remind, Main, "Remind", "", Kind::Lines},
    {Id::IsShowToolbar, Main, "IsShowToolbar", "Y", Kind::YesNo},
    {Id::DbFile, Main, "DbFile", "", Kind::Trimmed},
};

QString read(const Key &k, const QString &fileName)
{
    QString stored = IniFile::ReadIniFile(QLatin1String(k.section), QLatin1String(k.name), fileName);
    // An empty stored text and a missing key read alike: IsOpenHelp stored as an empty text reads
    // as N.
    if (stored.isEmpty())
        stored = QString::fromLatin1(k.missing);
    switch (k.kind) {
    case Kind::Trimmed:
        return stored.trimmed();
    case Kind::Lines:
        // Remind stored as a|b reads back as a, a line break, then b.
        return stored.replace(QLatin1Char('|'), QLatin1Char('\n'));
    default:
        return stored;
    }
}

QString stored(const Key &k, const QString &value)
{
    if (k.kind != Kind::Lines)
        return value;
    QString s = value;
    // A CR LF pair is replaced first so that it becomes one '|', not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    s.replace(QLatin1Char('\r'), QLatin1Char('|'));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    s.replace(QChar(0x2029), QLatin1Char('|')); // a text box's paragraph separator
    return s;
}

} // namespace

const char *const HelpSection = "zrHelp";

QString file()
{
    return AppState::appFile(QStringLiteral("config.ini"));
}

std::vector<Key> keys()
{
    return {std::begin(Keys), std::end(Keys)};
}

const Key &key(Id id)
{
    for (const Key &k : Keys) {
        if (k.id == id)
            return k;
    }
    // Reached only for an Id with no row in Keys; every Id is meant to have one.
    Q_UNREACHABLE();
}

QString text(Id id, const QString &fileName)
{
    return read(key(id), fileName);
}

QString text(Id id)
{
    return text(id, file());
}

bool isOn(Id id)
{
    const Key &k = key(id);
    const QString t = read(k, file());
    switch (k.kind) {
    case Kind::Flag:
        // Flag compares the leading number, so 1 and 1.0 are on and 2 is off; ExactFlag below
        // takes only the text 1.
        return Utils::val(t) == 1.0;
    case Kind::ExactFlag:
        return t == QLatin1String("1");
    case Kind::YesNo:
        return t == QLatin1String("Y");
    default:
        return false;
    }
}

double number(Id id)
{
    return Utils::val(text(id));
}

bool write(Id id, const QString &value, const QString &fileName, QString *why)
{
    const Key &k = key(id);
    return IniFile::WriteIniFile(QLatin1String(k.section), QLatin1String(k.name), stored(k, value), fileName, why);
}

Result<void> save(Id id, const QString &value)
{
    QString why;
    if (write(id, value, file(), &why))
        return {};
    // The failure carries the key's stored name and the reason IniFile gave.
    return Failure::error(WriteFailedNumber,
                          QStringLiteral("config.ini 写入失败：%1（%2）").arg(QLatin1String(key(id).name), why));
}

Result<void> saveFlag(Id id, bool on)
{
    // YesNo keys store Y or N; every other kind gets 1 or 0.
    if (key(id).kind == Kind::YesNo)
        return save(id, on ? QStringLiteral("Y") : QStringLiteral("N"));
    return save(id, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool write(Id id, const QString &value)
{
    return save(id, value).ok();
}

bool writeFlag(Id id, bool on)
{
    return saveFlag(id, on).ok();
}

QString helpText(const QString &key)
{
    return IniFile::ReadIniFile(QLatin1String(HelpSection), key, file());
}

} // namespace ConfigIni
