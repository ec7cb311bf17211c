#include "WriteLock.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestSupport {

namespace {

bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

WriteLock::WriteLock(const QString &path) : m_path(path)
{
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
    return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0;
}

} // namespace TestSupport
