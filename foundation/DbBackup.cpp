#include "DbBackup.h"

#include "AppState.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbFileCopy.h"
#include "DbRestore.h"
#include "Result.h"
#include "SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace DbBackup {

QString autoBackupFileName()
{
    return AppState::appFile(QStringLiteral("DBBackup/") + Clock::now().toString(QStringLiteral("yyyyMMddHHmm"))
                             + QStringLiteral(".db"));
}

QString autoBackupListFile()
{
    return AppState::appFile(QStringLiteral("DBBackup/autobackup.lst"));
}

namespace {

// The files automatic backups wrote, oldest first. The list names them, so
// a copy the user made by hand into the same folder is never taken for one.
QStringList listedAutoBackups()
{
    QStringList names;
    // A link there is not the list this program wrote: what it names was
    // never backed up here, and none of it may be pruned.
    if (QFileInfo(autoBackupListFile()).isSymLink())
        return names;
    QFile f(autoBackupListFile());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty() && !line.contains(QLatin1Char('/')) && !names.contains(line))
                names << line;
        }
    }
    names.sort(); // "yyyyMMddHHmm.db" sorts by time
    return names;
}

// A list the disk refuses stays as it was; the backup itself is made. A
// link under its name is replaced, never written through.
void writeAutoBackupList(const QStringList &names)
{
    (void)SafeFile::write(autoBackupListFile(), names.join(QLatin1Char('\n')).toUtf8() + '\n',
                          SafeFile::AtLink::Replace);
}

// Names an automatic backup in the list before the file takes its name: a
// program killed at any later step leaves no automatic backup the pruning
// does not know (a name whose file never came is harmless there).
void listAutoBackup(const QString &file)
{
    QStringList names = listedAutoBackups();
    const QString name = QFileInfo(file).fileName();
    if (names.contains(name))
        return;
    names << name;
    names.sort();
    writeAutoBackupList(names);
}

} // namespace

void pruneAutoBackups(const QString &newest)
{
    QStringList names = listedAutoBackups();
    const QString name = QFileInfo(newest).fileName();
    if (!names.contains(name)) {
        names << name;
        names.sort();
    }
    const QDir folder(QFileInfo(autoBackupListFile()).absolutePath());
    // Files first, the list after: killed between the two, the list still
    // names what is gone, never leaves out what is there.
    while (names.size() > KeepAutoBackups) {
        const QString oldest = names.takeFirst();
        QFile::remove(folder.filePath(oldest));
    }
    writeAutoBackupList(names);
}

Result<void> BackupDB(const QString &target, const Progress &progress)
{
    const bool automatic = target.isEmpty();
    const QString file = automatic ? autoBackupFileName() : target;
    std::function<void()> listIt;
    if (automatic)
        listIt = [&file] { listAutoBackup(file); };
    // Renaming a copy over the open database would cut it off from its WAL.
    DbFileCopy::Steps steps;
    steps.makeFolder = automatic;
    // Told as made only when the restore would take it and the name reads
    // back as written.
    steps.checkCopy = [](const QString &copy) {
        const QString why = DbRestore::checkProgramDatabase(copy);
        return why.isEmpty() ? why : QStringLiteral("这个备份以后不能恢复：") + why;
    };
    steps.beforeRename = listIt;
    steps.checkWritten = [](const QString &written) {
        const QString why = DbRestore::readBackProblem(written);
        return why.isEmpty() ? why : QStringLiteral("备份文件写入后无法读取：") + why;
    };
    const QString error = DbConnection::isDatabaseFile(file) ? QStringLiteral("不能备份到正在使用的数据库文件")
                                                             : DbFileCopy::copyLiveDatabase(file, steps, progress);
    if (!error.isEmpty())
        return Failure::refusal(QStringLiteral("数据备份时出错！\n错误描述：") + error, Failure::Icon::Critical);
    if (automatic)
        pruneAutoBackups(file);
    return {};
}

} // namespace DbBackup
