#pragma once

#include "Result.h"
#include "Settings.h"

#include <QString>
#include <QStringList>
#include <functional>

// Values filled by the first-start load of the main window; they live for the
// whole run and every part reads them.
namespace SystemInfo {

// The current settings' record, as the settings table fills it.
using SetupValueRecord = Settings::SetupValueRecord;
using KitchenStation = Settings::KitchenStation;
constexpr int KitchenStationCount = Settings::KitchenStationCount;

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
// (NotedFailures) for the boxes the window shows, in order.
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
