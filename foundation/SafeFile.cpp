#include "SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

int g_failAt = 0;
int g_count = 0;

// Seconds since the epoch at which process pid started, or -1 when unknown.
qint64 processStart(qint64 pid, char *state)
{
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!statFile.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const QByteArray line = statFile.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    *state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    const qint64 ticks = fields.at(19).toLongLong(); // starttime, the 22nd field
    static qint64 bootTime = [] {
        QFile f(QStringLiteral("/proc/stat"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &l : f.readAll().split('\n')) {
                if (l.startsWith("btime "))
                    return l.mid(6).trimmed().toLongLong();
            }
        }
        return qint64(-1);
    }();
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || hz <= 0)
        return -1;
    return bootTime + ticks / hz;
}

// Whether the process that named a file after its id still runs and can be
// the one writing it. A zombie has ended; a process of that id started after
// the file was last written is another program that got the id again.
bool writerRuns(qint64 pid, const QFileInfo &file)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    char state = '?';
    const qint64 started = processStart(pid, &state);
    if (state == 'Z' || state == 'X')
        return false;
    // Some slack for the clock the start time is worked out from.
    constexpr qint64 SlackSeconds = 10;
    if (started > 0 && file.lastModified().isValid() && started > file.lastModified().toSecsSinceEpoch() + SlackSeconds)
        return false;
    return true;
}

} // namespace

QString partialName(const QString &file)
{
    return file + QLatin1Char('.') + QLatin1String(PartialTag) + QLatin1Char('-') + QString::number(qint64(::getpid()));
}

void removeStale(const QString &folderPath, const QString &tag, const QString &forName)
{
    // "<name>.<tag>-<process id>", with SQLite's companions of such a file.
    const QString name = forName.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(forName);
    const QRegularExpression pattern(
        QStringLiteral("^(%1\\.%2-(\\d+))(-journal|-wal|-shm)?$").arg(name, QRegularExpression::escape(tag)));
    QDir folder(folderPath);
    QHash<QString, bool> running; // by the main file's name
    const QStringList names = folder.entryList({QStringLiteral("*.") + tag + QStringLiteral("-*")},
                                               QDir::Files | QDir::Hidden);
    for (const QString &file : names) {
        const QRegularExpressionMatch m = pattern.match(file);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(2).toLongLong();
        // Our own id too: a copy killed earlier may have had it (a container
        // gives its program the same id at every start).
        if (pid <= 0)
            continue;
        // Judged by the main file (the companions go with it); a companion
        // alone is judged by itself.
        const QString main = m.captured(1);
        if (!running.contains(main)) {
            const QFileInfo judged(folder.filePath(names.contains(main) ? main : file));
            running.insert(main, writerRuns(pid, judged));
        }
        if (!running.value(main))
            folder.remove(file);
    }
}

namespace {

QString tempPrefix()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("qinghe") : name;
}

} // namespace

QString tempTemplate(const QString &suffix)
{
    return QDir::temp().filePath(
        QStringLiteral("%1-%2-XXXXXX%3").arg(tempPrefix()).arg(qint64(::getpid())).arg(suffix));
}

void removeStaleTemp()
{
    const QDir temp = QDir::temp();
    // QTemporaryDir and QTemporaryFile fill the six places with letters and digits.
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d+)-[A-Za-z0-9]{6}(\\.pdf)?$").arg(QRegularExpression::escape(tempPrefix())));
    const QStringList names = temp.entryList({tempPrefix() + QStringLiteral("-*")},
                                             QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks
                                                 | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = temp.filePath(name);
        struct stat st;
        // Another user's names are theirs, whatever they look like.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid <= 0 || writerRuns(pid, QFileInfo(path)))
            continue;
        if (S_ISDIR(st.st_mode))
            QDir(path).removeRecursively();
        else if (S_ISREG(st.st_mode))
            QFile::remove(path);
    }
}

QString reasonText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EFBIG:
        return QStringLiteral("文件超出系统允许的大小");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("同名的文件夹已存在");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString readReasonText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有读取权限");
    case ENOENT:
        return QStringLiteral("文件不存在");
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ELOOP:
        return QStringLiteral("链接太多或链接循环");
    default:
        return reasonText(error);
    }
}

int createNew(const QString &path, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    // unlink takes a link itself, never what it leads to.
    if (::unlink(name.constData()) != 0 && errno != ENOENT && errno != EISDIR)
        return -1;
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

namespace {

Failure failed(int error)
{
    return Failure::refusal(reasonText(error), Failure::Icon::Critical);
}

// The file a name stands for: a link's target, so that the link itself stays.
QString realTarget(const QString &fileName, AtLink atLink)
{
    const QFileInfo info(fileName);
    if (atLink == AtLink::Replace || !info.isSymLink())
        return fileName;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(size, qint64(1) << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The partial file beside target; the umask applies to it as to any new
// file. -1 with errno set when it could not be made.
int createBeside(const QByteArray &target, QByteArray &temp)
{
    const QString name = QFile::decodeName(target);
    const QFileInfo info(name);
    removeStale(info.absolutePath(), QLatin1String(PartialTag), info.fileName());
    temp = QFile::encodeName(partialName(name));
    // One of ours left by this very process id in an earlier run, or by a
    // write of this run that could not remove it: nobody writes it now.
    return createNew(QFile::decodeName(temp), 0666);
}

// The folder's entry of the renamed file reaches the disk too; where the
// folder cannot be synced the file itself already is.
void syncFolder(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Result<void> write(const QString &fileName, const QByteArray &bytes, AtLink atLink)
{
    const bool injected = ++g_count >= g_failAt && g_failAt > 0;
    if (fileName.isEmpty())
        return failed(ENOENT);
    const QByteArray target = QFile::encodeName(realTarget(fileName, atLink));
    std::optional<mode_t> keptMode;
    struct stat st;
    // A link that is replaced is not looked through: the new file gets the
    // usual permissions.
    const bool replacedLink = atLink == AtLink::Replace && ::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (!replacedLink && ::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failed(EISDIR);
        // A device or a pipe is never replaced by a plain file.
        if (!S_ISREG(st.st_mode))
            return failed(EPERM);
        if (::access(target.constData(), W_OK) != 0)
            return failed(errno);
        keptMode = st.st_mode & 07777;
    } else if (!replacedLink && errno != ENOENT) {
        return failed(errno);
    }

    QByteArray temp;
    const int fd = createBeside(target, temp);
    if (fd < 0)
        return failed(errno);
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return failed(error);
    };
    if (keptMode && ::fchmod(fd, *keptMode) != 0)
        return abandon(errno);
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return abandon(errno);
    if (injected)
        return abandon(ENOSPC);
    // Space the file system only hands out when the data is written back
    // (delayed allocation, network and quota file systems) fails here.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return failed(error);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return failed(error);
    }
    syncFolder(target);
    return {};
}

void failWriteAt(int n)
{
    g_failAt = n;
    g_count = 0;
}

int writeCount()
{
    return g_count;
}

} // namespace SafeFile
