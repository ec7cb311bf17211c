#pragma once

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
};

// Creates the store; called once by the first-start load.
void InitSetup();
// The store (created on first use when InitSetup has not run yet).
Table &Store();

// The raw store under the settings table (Settings.h), which the program
// reads and writes settings through, and under the counters of the serial
// numbers (SerialNumbers.h).
// "" for a key never written or a store that cannot be read (ok false then).
QString GetSetupValue(const QString &key, bool *ok = nullptr);
// True when the value was stored.
bool SaveSetupValue(const QString &key, const QString &value);

} // namespace SettingsStore
