#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstddef>
#include <functional>

struct sqlite3;

// The one connection the whole run works on, and its transactions.
namespace DbConnection {

// Milliseconds a statement waits for another program's write lock.
constexpr int DefaultBusyTimeout = 10000;

// The current connection (invalid before the first DbLinkComponent::OpenDB).
QSqlDatabase DbConnection();
bool isOpen();
// The current connection's name ("" before the first OpenDB).
QString connectionName();
// Makes an already open connection current; the previous one is closed and
// removed, so the whole run works on one connection.
void setConnection(const QString &connectionName);
// Closes and forgets the current connection.
void closeDB();
// Closes and forgets a named connection (no-op for an empty name).
void dropConnection(const QString &connectionName);
// Closes the current connection but keeps its settings, for
// DbLinkComponent::reopenDB.
void disconnectDB();
// Changes whenever the current connection is replaced, closed or
// disconnected: what was learnt of the schema through the old one may no
// longer hold.
quint64 generation();
// Whether path names the open database file or one of SQLite's files beside
// it (its WAL, shared memory or journal), also through another name (a link).
// Such a file is never opened by anything but SQLite while a connection is
// open: closing any other descriptor of it drops this process's locks on it,
// and another program would then take the file for unused.
bool isDatabaseFile(const QString &path);

// The SQLite handle of an open connection (the current one by default), or
// null when it is not open or not SQLite.
sqlite3 *rawHandle(const QSqlDatabase &db);
sqlite3 *rawHandle();

// Transactions on the one connection, never nested. BeginTrans raises DbError
// when one is already open. While another station holds the write lock it
// waits the connection's busy timeout under the wait cursor, then raises the
// busy error.
void BeginTrans();
void CommitTrans();
void RollbackTrans();
bool inTransaction();
// Runs work once the open transaction has committed (at once when none is
// open); a rollback, or a transaction begun after one that never committed,
// drops it. For values kept in memory that must follow what is stored.
void afterCommit(std::function<void()> work);
// Told whenever the write transaction opens or closes (also when the
// connection closes under it): the message layer holds plain boxes
// meanwhile. One observer; a new one replaces the old.
void setTransactionObserver(std::function<void(bool open)> observer);

// Told from inside BeginTrans each time it starts waiting for another
// station's write lock (the wait cursor is up by then). For tests.
void setBusyWaitObserver(std::function<void()> observer);

// Rolls back on scope exit unless committed.
class Transaction
{
public:
    Transaction() { BeginTrans(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    bool m_done = false;
};

// A savepoint inside the open transaction (raises DbError when none is
// open): leaving the scope without release() undoes the writes made since it
// was set and drops the work they queued for after the commit; the
// transaction and what was written before stay open for its owner.
class Savepoint
{
public:
    Savepoint();
    ~Savepoint();
    void release();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

private:
    QString m_name;
    std::size_t m_queuedWork = 0;
    bool m_done = false;
};

} // namespace DbConnection
