#pragma once

#include "Money.h"
#include "Result.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

// The kind of a column as declared in the schema; decides the text of an
// empty field (GetFieldValue).
enum class FieldKind {
    SmallInt,
    Integer,
    Double,
    Currency,
    Numeric, // empty reads "0"
    Date, // empty reads "1900-01-01 01:01"
    Single,
    Byte,
    Boolean,
    Text,
    Memo,
    Binary,
    Unknown // empty reads ""
};

// Kind from a declared column type ("INTEGER", "CURRENCY", "DATETIME", ...).
FieldKind fieldKindFromDeclType(const QString &declType);

// Raised by ExecuteSQL / UpdateTable and the bound-value variants, and by
// the readers that show no box (Query, QueryValue, ForEachRow, the binary
// columns), which name their procedure for the box a window shows
// (ErrorTrap::showDbFailure).
class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &description, const QString &procedure = QString());
    // A service's own error over the read that failed under it: the window
    // shows the read's box first, then this one.
    DbError(int number, const QString &description, const DbError &failedRead);
    int number() const { return m_number; }
    QString description() const { return m_description; }
    // The database module's procedure that raised it; empty for a statement.
    QString procedure() const { return m_procedure; }
    // The read that failed under a service's error; null when none did.
    const DbError *failedRead() const { return m_failedRead.get(); }

private:
    int m_number;
    QString m_description;
    QString m_procedure;
    std::shared_ptr<const DbError> m_failedRead;
};

// Rows of a query held in memory: the row count is known at once, the cursor
// moves freely, and a filter narrows the visible rows.
class RecordSet
{
public:
    RecordSet() = default;

    bool isValid() const { return m_data != nullptr; } // false: the query failed
    int recordCount() const { return m_visible.size(); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    bool eof() const { return m_pos >= m_visible.size(); }
    bool bof() const { return m_pos < 0; }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = m_visible.size() - 1; }
    void moveNext()
    {
        if (m_pos < m_visible.size())
            ++m_pos;
    }
    void movePrevious()
    {
        if (m_pos >= 0)
            --m_pos;
    }
    int position() const { return m_pos; }
    void setPosition(int row) { m_pos = row; }

    int fieldCount() const;
    QString fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Values of the current row.
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const;
    QString text(const QString &name) const; // GetFieldValue of the field
    QString text(int column) const;
    Money money(const QString &name) const; // null reads 0
    qint64 integer(const QString &name) const; // null or junk reads 0
    double number(const QString &name) const;
    QDateTime dateTime(const QString &name) const; // invalid when null

    // Narrows the visible rows; the cursor goes to the first of them.
    void setFilter(const std::function<bool(const RecordSet &)> &keep);
    void clearFilter();

    // Raw access for list fillers.
    QVariant valueAt(int row, int column) const;

private:
    friend class RecordSetBuilder;
    struct Data
    {
        QStringList names;
        QVector<FieldKind> kinds;
        QVector<QVector<QVariant>> rows;
        QHash<QString, int> byName; // case-folded name -> column, filled on first look-up
    };
    std::shared_ptr<Data> m_data;
    QVector<int> m_visible; // indices into m_data->rows
    int m_pos = 0;
    const QVector<QVariant> *currentRow() const;
};

struct sqlite3;

// Date-times are stored as text in this one format.
inline const QString DbDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
QString toDbText(const QDateTime &dt);
QDateTime fromDbText(const QString &text);

// Common database library: the one connection and the operations on it.
// Values from input reach SQL only through the Params ('?' placeholders).
namespace DbAccess {

using Params = QVariantList;

// Converts a C++ value for binding: Money as a double of four decimals,
// QDateTime as DbDateTimeFormat text, others unchanged.
QVariant bindValue(const QVariant &value);
inline QVariant bindValue(Money m)
{
    return QVariant(m.toDouble());
}
inline QVariant bindValue(const QDateTime &dt)
{
    return QVariant(toDbText(dt));
}

// Opens the program's database through a new DbLinkComponent and makes its
// connection the current one (the previous one is closed). On failure keeps
// the old one and shows nothing; the reason (a damaged file, a folder that
// cannot be written ...) is handed back and the login tells it
// (ErrorTrap::openDatabase).
Result OpenDB();
// The current connection (invalid before the first OpenDB).
QSqlDatabase DbConnection();
bool IsOpen();
// The current connection's name ("" before the first OpenDB).
QString ConnectionName();
// Makes an already open connection current; the previous one is closed and
// removed, so the whole run works on one connection.
void SetConnection(const QString &connectionName);
// Closes and forgets the current connection.
void CloseDB();
// Closes and forgets a named connection (no-op for an empty name).
void DropConnection(const QString &connectionName);
// Closes the current connection but keeps its settings for ReopenDB.
void DisconnectDB();
// Opens the current connection again on the same file with the same settings
// (after DisconnectDB, or closing it first when open). False when the file
// does not open as a sound database.
bool ReopenDB();

// Whether path names the open database file or one of SQLite's files beside
// it (its WAL, shared memory or journal), also through another name (a link).
// Such a file is never opened by anything but SQLite while a connection is
// open: closing any other descriptor of it drops this process's locks on it,
// and another program would then take the file for unused.
bool IsDatabaseFile(const QString &path);

// The SQLite handle of an open connection (the current one by default), or
// null when it is not open or not SQLite.
sqlite3 *RawHandle(const QSqlDatabase &db);
sqlite3 *RawHandle();

// Forgets the declared column types remembered per query, as a schema change
// through ExecuteSQL does; for schema changes made on another connection.
void ForgetColumnKinds();

// Runs a query; shows no box: a failure raises DbError naming GetRecordSet
// (the procedure the read's box names), for the window to show
// (ErrorTrap::runRead). The reader of the data layer.
RecordSet Query(const QString &sql, const Params &params = {});
// First field of the first row as text, or "" when there is none; a failure
// raises DbError naming GetFirstValue.
QString QueryValue(const QString &sql, const Params &params = {});

// Runs a statement; answers the rows affected; raises DbError on failure.
qint64 ExecuteSQL(const QString &sql, const Params &params = {});
// "Update table Set setClause where whereClause"; raises DbError.
qint64 UpdateTable(const QString &table, const QString &setClause, const QString &whereClause,
                   const Params &params = {});
// Deletes the rows whose key column holds keyValue (bound) and answers how
// many went: 0 when none matched. Raises DbError when the statement fails,
// so a failure is never read as "nothing to delete"; shows no box.
qint64 DeleteByKey(const QString &table, const QString &keyField, const QString &keyValue);
// Inserts one row from column/value pairs (bound); raises DbError.
void InsertRow(const QString &table, const QVariantMap &values);
// The same row written only while condition (SQL with its own '?' marks,
// bound from conditionParams) holds, in one statement; answers 1 when
// written, 0 when the condition did not hold. Raises DbError.
qint64 InsertRowWhere(const QString &table, const QVariantMap &values, const QString &condition,
                      const Params &conditionParams = {});

QString GetFieldValue(const QVariant &value, FieldKind kind);
// "yyyyMMdd-HHmmss" and a counter 01..100 that starts again at 01. A counter
// this run or another copy of the program on the same database already took
// in that second is passed over for the next free one (after 100 keys in one
// second it waits for the next second), so no two keys are the same. Inside
// an open transaction the key is noted as part of it, and a database that
// cannot note it raises DbError; outside one it never fails.
QString GetNewID();
// Test hook: start the key counter afresh as a new run does.
void ResetKeyCounter();
QString GetKeyID(const QString &listKey);
QString ReplaceQuote(const QString &text);

// Binary column to and from a file, on the row where keyField = keyValue.
// Raise DbError naming WriteDataToDB or ReadDataDB (a missing row, a file
// that cannot be read or written, the live database file).
void WriteDataToDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                   const QString &fileName);
void ReadDataDB(const QString &table, const QString &column, const QString &keyField, const QString &keyValue,
                const QString &fileName);

// Test hook: the nth write statement from now on (INSERT, UPDATE, DELETE or
// REPLACE through ExecuteSQL and everything built on it; 1 the next one)
// raises DbError(FaultErrorNumber) instead of running. 0 turns it off.
constexpr int FaultErrorNumber = 9999;
void FailWriteAt(int n);
// Write statements run (or failed) since the last FailWriteAt.
int WriteCount();
// The same for queries read through Query, QueryValue, ForEachRow
// and ReadDataDB: the nth fails as a broken query does.
void FailReadAt(int n);
int ReadCount();
// Counts a read made outside this module (ForEachRow); raises the injected
// fault as DbError when it is the read FailReadAt chose.
void CountRead(const QString &procedure);

// Transactions on the one connection, never nested. BeginTrans raises DbError
// when one is already open. While another station holds the write lock it
// waits the connection's busy timeout under the wait cursor, then raises the
// busy error.
void BeginTrans();
void CommitTrans();
void RollbackTrans();
bool InTransaction();
// Told whenever the write transaction opens or closes (also when the
// connection closes under it): the message layer holds plain boxes
// meanwhile. One observer; a new one replaces the old.
void SetTransactionObserver(std::function<void(bool open)> observer);

// Told from inside BeginTrans each time it starts waiting for another
// station's write lock (the wait cursor is up by then). For tests.
void SetBusyWaitObserver(std::function<void()> observer);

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

} // namespace DbAccess
