#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "ErrorText.h"

#include "WaitCursor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace DbConnection {

namespace {

QString g_connectionName;
quint64 g_generation = 0;

// Held in a function so an observer set while the program starts up finds
// it made.
std::function<void(bool)> &transactionObserver()
{
    static std::function<void(bool)> observer;
    return observer;
}

// Messages wait while the write lock is held; they are shown once it is not
// (a commit, a rollback, or the connection closed under the transaction).
void tellObserver()
{
    if (const auto &observer = transactionObserver())
        observer(inTransaction());
}

void execRaw(const QString &sql)
{
    QSqlDatabase db = DbConnection();
    if (!db.isValid() || !db.isOpen())
        throw DbError::failed(-1, QStringLiteral("数据库没有打开"));
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError::failed(DbErrorText::sqlErrorNumber(query.lastError()),
                              DbErrorText::sqlErrorDescription(query.lastError()));
}

} // namespace

void dropConnection(const QString &name)
{
    if (name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase DbConnection()
{
    if (g_connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(g_connectionName, false);
}

bool isDatabaseFile(const QString &path)
{
    const QString live = DbConnection().databaseName();
    if (live.isEmpty() || path.trimmed().isEmpty())
        return false;
    // stat() opens nothing, so it is safe on the live file.
    struct stat target;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &target) == 0;
    // A name not there yet: the same folder and name as one of the files.
    const auto normal = [](const QString &p) {
        const QFileInfo info(p);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    };
    const QString name = normal(path);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = live + QLatin1String(suffix);
        struct stat st;
        if (exists && ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == target.st_dev
            && st.st_ino == target.st_ino)
            return true;
        if (normal(file) == name)
            return true;
    }
    return false;
}

bool isOpen()
{
    return DbConnection().isOpen();
}

QString connectionName()
{
    return g_connectionName;
}

void setConnection(const QString &connectionName)
{
    if (connectionName == g_connectionName)
        return;
    const QString previous = g_connectionName;
    g_connectionName = connectionName;
    ++g_generation;
    dropConnection(previous);
    tellObserver();
}

void closeDB()
{
    const QString previous = g_connectionName;
    g_connectionName.clear();
    ++g_generation;
    dropConnection(previous);
    tellObserver();
}

void disconnectDB()
{
    ++g_generation;
    QSqlDatabase db = DbConnection();
    if (db.isOpen())
        db.close();
    tellObserver();
}

quint64 generation()
{
    return g_generation;
}

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

sqlite3 *rawHandle()
{
    return rawHandle(DbConnection());
}

bool inTransaction()
{
    sqlite3 *h = rawHandle(DbConnection());
    return h && !sqlite3_get_autocommit(h);
}

void setTransactionObserver(std::function<void(bool open)> observer)
{
    transactionObserver() = std::move(observer);
}

namespace {

std::function<void()> &busyWaitObserver()
{
    static std::function<void()> observer;
    return observer;
}

// The wait for another station's write lock: the engine's own busy timeout,
// but with the wait cursor up from the first refusal, so a click on 保存
// does not look like a frozen window.
struct BusyWait
{
    int timeoutMs = 0;
    QElapsedTimer clock;
    std::optional<WaitCursor> cursor;

    static int retry(void *self, int attempt)
    {
        auto *w = static_cast<BusyWait *>(self);
        if (attempt == 0) {
            w->clock.start();
            w->cursor.emplace();
            if (busyWaitObserver())
                busyWaitObserver()();
        }
        const qint64 left = w->timeoutMs - w->clock.elapsed();
        if (left <= 0)
            return 0;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
        return 1;
    }
};

int busyTimeoutOf(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
        return q.value(0).toInt();
    return DefaultBusyTimeout;
}

} // namespace

void setBusyWaitObserver(std::function<void()> observer)
{
    busyWaitObserver() = std::move(observer);
}

namespace {
std::vector<std::function<void()>> &workAfterCommit()
{
    static std::vector<std::function<void()>> work;
    return work;
}
} // namespace

void afterCommit(std::function<void()> work)
{
    if (!inTransaction()) {
        work();
        return;
    }
    workAfterCommit().push_back(std::move(work));
}

void BeginTrans()
{
    if (inTransaction())
        throw DbError::failed(-1, QStringLiteral("事务已经开始，不能嵌套"));
    workAfterCommit().clear();
    // IMMEDIATE takes the write lock at once (waiting out another writer),
    // so a transaction never fails half way for want of it.
    QSqlDatabase db = DbConnection();
    sqlite3 *h = rawHandle(db);
    if (!h) {
        execRaw(QStringLiteral("BEGIN IMMEDIATE"));
        tellObserver();
        return;
    }
    BusyWait wait;
    wait.timeoutMs = busyTimeoutOf(db);
    sqlite3_busy_handler(h, &BusyWait::retry, &wait);
    try {
        execRaw(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        sqlite3_busy_timeout(h, wait.timeoutMs);
        throw;
    }
    // The plain timeout again for every other statement.
    sqlite3_busy_timeout(h, wait.timeoutMs);
    tellObserver();
}

void CommitTrans()
{
    if (!inTransaction())
        throw DbError::failed(-1, QStringLiteral("没有开始的事务"));
    try {
        execRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        // A busy commit keeps the transaction open; others may have ended it.
        tellObserver();
        throw;
    }
    tellObserver();
    std::vector<std::function<void()>> work;
    work.swap(workAfterCommit());
    for (const auto &w : work)
        w();
}

void RollbackTrans()
{
    // Error handlers roll back whether or not the transaction began; SQLite
    // may have ended it already after a failed statement.
    workAfterCommit().clear();
    if (inTransaction()) {
        try {
            execRaw(QStringLiteral("ROLLBACK"));
        } catch (...) {
            tellObserver();
            throw;
        }
    }
    tellObserver();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        RollbackTrans();
    } catch (...) {} // a destructor must not throw; it may run while an error unwinds
}

void Transaction::commit()
{
    CommitTrans();
    m_done = true;
}

Savepoint::Savepoint()
{
    if (!inTransaction())
        throw DbError::failed(-1, QStringLiteral("没有开始的事务"));
    static quint64 serial = 0;
    m_name = QStringLiteral("joined_%1").arg(++serial);
    m_queuedWork = workAfterCommit().size();
    execRaw(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        // SQLite may have ended the whole transaction after a failed
        // statement: then there is nothing of ours left to undo.
        if (inTransaction()) {
            execRaw(QStringLiteral("ROLLBACK TO ") + m_name);
            execRaw(QStringLiteral("RELEASE ") + m_name);
        }
        if (workAfterCommit().size() > m_queuedWork)
            workAfterCommit().resize(m_queuedWork);
    } catch (...) {} // a destructor must not throw; it may run while an error unwinds
}

void Savepoint::release()
{
    execRaw(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}

} // namespace DbConnection
