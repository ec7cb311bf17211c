#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>
#include <functional>

// Values filled by the first-start load of the main window; they live for the
// whole run and every part reads them.
namespace SystemInfo {

constexpr int KitchenStationCount = 5;

// One kitchen station: whether its tickets print, where and how many.
struct KitchenStation
{
    bool enabled = false; // stored as a whole number; only 1 means on
    QString printer;
    int copies = 0;
};

// The settings many paths read, loaded once from the settings store and
// replaced whole by a committed save. Which key fills which field, and how,
// is declared in the settings table (Settings.h); a key never written leaves
// a field as initialised here.
struct SetupValueRecord
{
    double AllDiscount = 0;
    int LockTime = 0;
    bool IsAllDiscount = false;
    bool IsUseWareHouse = false;
    bool IsDBBackup = false;
    bool PrintStartBill = false;
    bool PrintEndBill = false;
    bool PrintChongzhi = false;
    bool IsUseHC = false;
    KitchenStation Stations[KitchenStationCount];

    // Station 1..5.
    const KitchenStation &station(int n) const { return Stations[n - 1]; }
    KitchenStation &station(int n) { return Stations[n - 1]; }

    bool operator==(const SetupValueRecord &other) const;
    bool operator!=(const SetupValueRecord &other) const { return !(*this == other); }
};

// The current settings. Only their load and a committed save of the options
// replace them (tests too), so a reader never sees half of a save.
const SetupValueRecord &SetupValue();
void setSetupValue(const SetupValueRecord &value);

// The system's default printer when the first-start load ran.
inline QString DefaultPrinterName;
// The venue's details (table CompanyInfo), printed on receipts.
inline QString ThisCompanyName;
inline QString ThisCompanyAddress;
inline QString ThisCompanyPhone;

// First-start load: settings store, mirror, venue details; a failing step
// is skipped and the next one runs. Shows nothing: each failure is noted
// (FailedReads) for the boxes the window shows, in order.
void LoadSystemInfo();
// Runs one step of the load: a read that fails is noted as itself, any
// other error as the unexpected-error text naming procedure of mdThis; the
// load goes on.
void runLoadStep(const QString &procedure, const std::function<void()> &step);
// Fills SetupValue key by key, in the table's order. A whole number outside 16 bits keeps the
// field's old value and loading goes on; those values are named in one
// unexpected-error text at the end. A store that does not answer stops the
// load with that text (earlier fields keep their new values). Shows nothing:
// the failure's reason is the text of the box the window shows.
Result<void> LoadSetupValue();
// Fills the venue's details from the first CompanyInfo row; none: unchanged.
// A failed read raises DbError naming its procedure (no box).
void LoadCompanyInfo();

} // namespace SystemInfo

namespace SystemInfo {
// Starts the settings store.
void InitSetupObject();
} // namespace SystemInfo
