/*
 * Rules of the main window that need no widgets and no database. They count elapsed minutes and
 * turn a room state into an icon key and label through RoomStates::countsAs. That key then decides
 * the board filter and which menu commands are enabled. The file also reads and stores the refresh
 * interval box. It recognises links to the program's own pages under webface and help, and the
 * command word after '#'.
 */
#include "MainRules.h"

#include "RoomStates.h"
#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace MainRules {

namespace {

qint64 minuteNumber(const QDateTime &t)
{
    // Local wall-clock minutes, so a change of daylight-saving time does not
    // shift a lock by an hour.
    const QDate d = t.date();
    const QTime tm = t.time();
    // Julian day times 1440 plus the minutes of the day; seconds are dropped.
    return d.toJulianDay() * 1440 + tm.hour() * 60 + tm.minute();
}

} // namespace

qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to)
{
    // This counts minute boundaries crossed, not whole minutes: 10:00:59 to 10:01:00 gives 1, and
    // 10:00:00 to 10:00:59 gives 0.
    return minuteNumber(to) - minuteNumber(from);
}

ShownState roomShownState(const QVariant &state, const QString &other1, const QDateTime &now)
{
    // Any state that counts as none of the four shows as idle.
    switch (RoomStates::countsAs(state, other1, now)) {
    case RoomStates::InUse:
        return {KeyUse, QStringLiteral("使用")};
    case RoomStates::Stopped:
        return {KeyStop, QStringLiteral("停用")};
    case RoomStates::Held:
        return {KeyReservation, QStringLiteral("预定")};
    case RoomStates::Locked:
        return {KeyLock, QStringLiteral("锁定")};
    default:
        return {KeyCommon, QStringLiteral("空闲")};
    }
}

bool passesFilter(int boardFilter, const QString &iconKey)
{
    // Any other filter value lets every room pass.
    if (boardFilter == FilterInUse)
        return iconKey == KeyUse;
    if (boardFilter == FilterNotInUse)
        return iconKey != KeyUse;
    return true;
}

QMap<QString, bool> commandEnabling(const QString &iconKey)
{
    const bool idle = iconKey == KeyCommon;
    const bool use = iconKey == KeyUse;
    const bool stopOrLock = iconKey == KeyStop || iconKey == KeyLock;
    const bool held = iconKey == KeyReservation;
    // An idle or held room can be opened; a room in use enables expense, closing, printing and
    // changing rooms; a stopped or locked room can be resumed.
    return {
        {QStringLiteral("mnuOpOpen"), idle || held},
        {QStringLiteral("mnuOpExpense"), use},
        {QStringLiteral("mnuOpEnd"), use},
        {QStringLiteral("mnuPrintExpense"), use},
        {QStringLiteral("mnuHouseChange"), use},
        {QStringLiteral("mnuHouseStop"), idle},
        {QStringLiteral("mnuHouseResume"), stopOrLock},
        {QStringLiteral("mnuReservation"), idle},
        {QStringLiteral("mnuReservationView"), held},
        {QStringLiteral("mnuReservationCancel"), held},
    };
}

// Only these three menus have toolbar buttons; the rest answer "".
QString toolbarKeyOfMenu(const QString &menuName)
{
    if (menuName == QLatin1String("mnuOpOpen"))
        return QStringLiteral("OpenHouse");
    if (menuName == QLatin1String("mnuOpExpense"))
        return QStringLiteral("Expense");
    if (menuName == QLatin1String("mnuOpEnd"))
        return QStringLiteral("CloseHouse");
    return QString();
}

QString timeUsedText(const QDateTime &openTime, const QDateTime &now)
{
    const qint64 n = minuteBoundaries(openTime, now);
    // An open time after now gives 未知; 125 minutes gives "2小时5分钟".
    if (n < 0)
        return QStringLiteral("未知");
    const qint64 hours = n / 60;
    const qint64 minutes = n % 60;
    return QString::number(hours) + QStringLiteral("小时") + QString::number(minutes) + QStringLiteral("分钟");
}

IntervalInput readIntervalBox(const QString &text)
{
    IntervalInput in;
    in.boxText = text;
    // A misgrouped number resets the box to "0" with a warning and leaves milliseconds at its
    // default.
    if (Utils::isMisgrouped(text)) {
        in.boxText = QStringLiteral("0");
        in.warning = MisgroupedWarning;
        return in;
    }
    const double seconds = Utils::val(text.trimmed());
    // Zero turns the timer off without a warning.
    if (seconds == 0)
        return in; // off, silently; the box keeps what was typed
    // From 3 seconds up the value becomes milliseconds, e.g. 4.5 gives 4500; anything below 3,
    // negatives included, resets the box to "0" with TooShortWarning.
    if (seconds >= 3) {
        if (seconds > MaxRefreshSeconds) {
            // The timer cannot count longer: cut to the longest interval.
            in.milliseconds = MaxRefreshSeconds * 1000;
            in.boxText = QString::number(MaxRefreshSeconds);
        } else {
            in.milliseconds = static_cast<int>(Utils::cLng(seconds * 1000.0));
        }
        return in;
    }
    in.boxText = QStringLiteral("0");
    in.warning = TooShortWarning;
    return in;
}

QString intervalToStore(const QString &boxText)
{
    // A box not yet left may hold anything; store what leaving it would give
    // for a number past the longest interval, and never an exponent.
    double seconds = Utils::val(boxText.trimmed());
    // Positive infinity stores the longest interval; negative infinity and NaN store 0.
    if (!std::isfinite(seconds))
        seconds = seconds > 0 ? MaxRefreshSeconds : 0;
    else if (seconds > MaxRefreshSeconds)
        seconds = MaxRefreshSeconds;
    return Utils::plainNumberText(seconds);
}

QString commandWord(const QString &address)
{
    // The text after the first '#' is percent-decoded and lowered: "page.htm#Open%20House" gives
    // "open house".
    const int hash = address.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return QString();
    return QUrl::fromPercentEncoding(address.mid(hash + 1).toUtf8()).toLower();
}

bool isOwnPage(const QString &localFile, const QString &appPath)
{
    if (localFile.isEmpty() || appPath.isEmpty())
        return false;
    // canonicalFilePath resolves "..", "." and links and is empty for a file that does not exist,
    // so only an existing file inside the folders counts.
    const QString file = QFileInfo(localFile).canonicalFilePath();
    if (file.isEmpty())
        return false;
    for (const char *folder : {"webface", "help"}) {
        const QString dir = QFileInfo(QDir(appPath).filePath(QLatin1String(folder))).canonicalFilePath();
        // The trailing '/' keeps a sibling folder such as "webface2" from matching "webface".
        if (!dir.isEmpty() && file.startsWith(dir + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString ownPageFile(const QString &address, const QString &appPath)
{
    QString path = address.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || appPath.isEmpty())
        return QString();
    // A bare name is looked for only in webface; a name with a folder must name webface or help
    // itself, compared without letter case.
    const bool bare = !path.contains(QLatin1Char('/'));
    const QString name = QFileInfo(path).fileName();
    const QString folderOfPath = bare ? QString() : QDir::cleanPath(QFileInfo(path).absolutePath());
    for (const char *folder : {"webface", "help"}) {
        const QDir dir(QDir(appPath).filePath(QLatin1String(folder)));
        if (bare ? qstrcmp(folder, "webface") != 0
                 : folderOfPath.compare(QDir::cleanPath(dir.absolutePath()), Qt::CaseInsensitive) != 0)
            continue;
        // Names are compared without letter case, and the entry's own spelling on disk is
        // answered.
        for (const QString &entry : dir.entryList(QDir::Files)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
        }
    }
    return QString();
}

} // namespace MainRules
