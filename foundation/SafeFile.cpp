#include "SafeFile.h"
#include "DbAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

int g_failAt = 0;
int g_count = 0;

} // namespace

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

namespace {

Result failed(int error)
{
    return Result::failed(reasonText(error));
}

// The file a name stands for: a link's target, so that the link itself stays.
QString realTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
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

// A new file beside target under a free name; the umask applies to it as to
// any new file. -1 with errno set when none could be made.
int createBeside(const QByteArray &target, QByteArray &temp)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + '.';
        for (int i = 0; i < 6; ++i)
            temp += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

Result write(const QString &fileName, const QByteArray &bytes)
{
    const bool injected = ++g_count >= g_failAt && g_failAt > 0;
    if (fileName.isEmpty())
        return failed(ENOENT);
    const QByteArray target = QFile::encodeName(realTarget(fileName));
    std::optional<mode_t> keptMode;
    struct stat st;
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failed(EISDIR);
        // A device or a pipe is never replaced by a plain file.
        if (!S_ISREG(st.st_mode))
            return failed(EPERM);
        if (::access(target.constData(), W_OK) != 0)
            return failed(errno);
        keptMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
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
    return Result::done();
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
