/*
 * Makes file writes fail on purpose in tests, on Linux, through the inode flags ioctl and rlimits.
 * WriteLock first tries the immutable flag. If that fails, it clears every write permission bit,
 * and its destructor undoes whichever of the two took. FileSizeLimit lowers the soft file size
 * limit and ignores SIGXFSZ, and restores both when destroyed.
 */
#include "WriteLock.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TestSupport {

namespace {

bool setImmutable(const QString &path, bool on)
{
    // Opening read-only is enough for the flag ioctls, and it also opens a folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; the other flags read are written back as they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

WriteLock::WriteLock(const QString &path) : m_path(path)
{
    // Setting the immutable flag needs privilege, so an ordinary user falls back to chmod.
    m_immutable = setImmutable(path, true);
    if (!m_immutable) {
        const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser
            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        m_chmod = QFile::setPermissions(path, QFile::permissions(path) & ~write);
    }
}

WriteLock::~WriteLock()
{
    if (m_immutable)
        setImmutable(m_path, false);
    if (m_chmod)
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

bool WriteLock::held() const
{
    // access is refused while a lock holds, so a nonzero result means held.
    return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // Only the soft limit changes. A size above the hard limit makes setrlimit fail, and m_held
    // stays false.
    m_oldSoft = qint64(limit.rlim_cur);
    // Past the limit the write fails instead of the signal ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    m_held = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_held) {
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The hard limit is read again so that only the saved soft limit is put back.
        limit.rlim_cur = rlim_t(m_oldSoft);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // If the earlier signal call failed with SIG_ERR, the default action is installed instead.
    std::signal(SIGXFSZ, m_oldHandler == SIG_ERR ? SIG_DFL : m_oldHandler);
}

} // namespace TestSupport
