#pragma once

#include <QDate>
#include <QString>

// Business settings: text values under text keys, kept in table pSetup
// (setupname, setupvalue). The store always works on the connection that is
// current at the moment of the call, so that a new connection after a
// re-login (and a transaction open on it) is the one that sees its writes.
namespace SettingsStore {

class Table
{
public:
    // The value stored under key, or "" for a key never written.
    // ok (when given) turns false when the store could not be read.
    QString value(const QString &key, bool *ok = nullptr) const;
    // Stores value under key, replacing the old one; true when stored.
    bool setValue(const QString &key, const QString &value);

    // The program's own bookkeeping kept in the store (the record keys every
    // copy of the program took lately). Written beside the write-fault hook,
    // so that the writes a save counts stay the save's own. Raise DbError.
    QString bookkeeping(const QString &key) const;
    void setBookkeeping(const QString &key, const QString &value);
};

// Bookkeeping key: the record keys every copy of the program took lately
// (GetNewID). Changes with every key made, also for a save that then fails.
inline const QString KeysTakenKey = QStringLiteral("NewIDUsed");

// Creates the store; called once by the first-start load.
void InitSetup();
// The store (created on first use when InitSetup has not run yet).
Table &Store();

// The raw store under the settings table (Settings.h), which the program
// reads and writes settings through, and under the serial numbers below.
// "" for a key never written or a store that cannot be read (ok false then).
QString GetSetupValue(const QString &key, bool *ok = nullptr);
// True when the value was stored.
bool SaveSetupValue(const QString &key, const QString &value);

// Next dated serial number of a kind: today's "yyyyMMdd", the separator and a
// counter of at least five digits ("00001" first each day), remembered under
// "NextNo_" + kind. Reads and raises the counter in one step: inside the
// caller's open transaction when there is one, else in a transaction of its
// own. When no number can be made it answers a GetNewID key and stores nothing.
QString GetNextNo(const QString &kind, const QString &separator);
// The same with the day given (tests).
QString GetNextNo(const QString &kind, const QString &separator, const QDate &today);

} // namespace SettingsStore
