#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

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

// The settings store keys of a station. Station 1 has no number in its
// keys and station 2 is the bar's ("IsBT", "btNum").
struct KitchenStationKeys
{
    const char *enabled;
    const char *printer;
    const char *copies;
};
const KitchenStationKeys &kitchenStationKeys(int station);

// The settings many paths read, loaded once from the settings store under the
// key named beside each field and replaced whole by a committed save.
struct SetupValueRecord
{
    double AllDiscount = 0; // "AllDiscount": whole-venue discount factor
    int LockTime = 0; // "LockTime": minutes a room stays locked after checkout
    bool IsAllDiscount = false; // "IsAllDiscount" (flags stored as 1 or 0)
    bool IsUseWareHouse = false; // "IsUseWareHouse": stock keeping
    bool IsDBBackup = false; // "IsDBBackup": backup at exit
    bool PrintStartBill = false; // "PrintStartBill"
    bool PrintEndBill = false; // "PrintEndBill"
    bool PrintChongzhi = false; // "PrintChongzhi"
    bool IsUseHC = false; // "IsUseHC": kitchen-station printing as a whole
    KitchenStation Stations[KitchenStationCount]; // keys: kitchenStationKeys

    // Station 1..5.
    const KitchenStation &station(int n) const { return Stations[n - 1]; }
    KitchenStation &station(int n) { return Stations[n - 1]; }

    bool operator==(const SetupValueRecord &other) const;
    bool operator!=(const SetupValueRecord &other) const { return !(*this == other); }
};

// The current settings. Only their load and a committed save of the options
// replace them (tests too), so a reader never sees half of a save.
const SetupValueRecord &SetupValue();
void SetSetupValue(const SetupValueRecord &value);

// The system's default printer when the first-start load ran.
inline QString DefaultPrinterName;
// The venue's details (table CompanyInfo), printed on receipts.
inline QString ThisCompanyName;
inline QString ThisCompanyAddress;
inline QString ThisCompanyPhone;

// First-start load: default printer, settings store, mirror, venue details;
// a failing step is skipped and the next one runs. Shows nothing: answers
// the texts of the unexpected-error boxes the window shows, in order.
QStringList LoadSystemInfo();
// Fills SetupValue field by field. A whole number outside 16 bits keeps the
// field's old value and loading goes on; those values are named in one
// unexpected-error text at the end. A store that does not answer stops the
// load with that text (earlier fields keep their new values). Shows nothing:
// the failure's reason is the text of the box the window shows.
Result LoadSetupValue();
// Fills the venue's details from the first CompanyInfo row; none: unchanged.
// A failed read raises DbError naming its procedure (no box).
void LoadCompanyInfo();

// Parse rules of the mirror, exposed for tests.
// A flag: 1 when the text's number is exactly 1, else 0.
int SetupFlag(const QString &text);
// A 16-bit whole number: the number rounded, halves to even; false when it
// lies outside -32768..32767.
bool SetupShort(const QString &text, int *result);

} // namespace SystemInfo

namespace SystemInfo {
// Starts the settings store.
void InitSetupObject();
} // namespace SystemInfo
