#pragma once

#include <QString>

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

} // namespace SystemInfo
