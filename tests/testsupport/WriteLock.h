#pragma once

#include <QString>

namespace TestSupport {

// Makes a file or folder refuse writes (a folder: new files) until it goes
// out of scope. Permissions do not bind root, so where the tests run as root
// the immutable flag does it; held() is false when neither took hold.
class WriteLock
{
public:
    explicit WriteLock(const QString &path);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool held() const;

private:
    QString m_path;
    bool m_immutable = false;
    bool m_chmod = false;
};

} // namespace TestSupport
