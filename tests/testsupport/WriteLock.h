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

// Makes every write of this process past `bytes` into any file fail with
// EFBIG until it goes out of scope, as a disk that fills up refuses the
// rest of a file. Only for code that writes no other file meanwhile (the
// database's files included).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool held() const { return m_held; }

private:
    bool m_held = false;
    qint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace TestSupport
