#pragma once

#include "EditedRow.h"
#include "PayLevelRules.h"
#include "RecordSet.h"
#include "Result.h"
#include "Settings.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Queries and writes of the options window and the price-plan, room-type
// and room editors. The windows hold no SQL; every write that touches more
// than one row runs in one transaction here. Reads raise DbError and show no
// box; a failed read names its procedure, for the window to show
// (ErrorTrap::runRead). A save answers a Result and shows no box; when it
// failed, it has rolled back.
namespace SettingsQueries {

// ---- Lists --------------------------------------------------------------

RecordSet payLevels();
RecordSet houseAssorts(); // theAssort.* with PayLevelName, key first
RecordSet houses(const QString &assortID); // "" for every room
RecordSet wareTypes();
RecordSet wares(const QString &wareTypeID); // "" for every goods item
RecordSet operators();

// ---- Deletes ------------------------------------------------------------

// The row is deleted only when nothing refers to it: a price plan named by a
// room type or an open bill; a room type that has rooms; a room in use or
// held (State 1 or 3); a goods type that has goods; goods named by a bill
// line, a counter-sale line or a stock document line. A row already missing
// counts as deleted. Refused (DeleteRefusal::inUse) while in use and when
// the delete itself fails; a check that cannot be read raises DbError naming
// its procedure, for the window to show.
Result<void> deletePayLevel(const QString &id);
Result<void> deleteHouseAssort(const QString &id);
Result<void> deleteHouse(const QString &id);
Result<void> deleteWareType(const QString &id);
Result<void> deleteWare(const QString &id);
// The operator's grants and row together.
Result<void> deleteOperator(const QString &id);

// ---- Settings -----------------------------------------------------------

// Each save below brings the current settings (SystemInfo::SetupValue) and the
// venue's details in memory up to date after its commit, and leaves them as
// they were when it fails: it then answers the database's failure, nothing
// of it stored.

// What a settings page started from, key by key: the text stored when it
// loaded, the text it writes of the key as shown, and the key's caption on
// the page. A save handed them writes only the keys changed on the page, and
// refuses, nothing written, while a key changed here was changed at another
// station since: EditedRow::changedText naming the page (`page`) and the key.
struct LoadedSetting
{
    QString stored;
    QString shown;
    QString caption;
};
struct LoadedSettings
{
    QString page;
    QMap<Settings::Id, LoadedSetting> keys;
};

// A settings key the store refused; the description names the key.
constexpr int RefusedNumber = 0;

// One setting written on its own, in a transaction (the caller's when one is
// open). When the store refuses it, nothing of it is stored and it answers
// error 5 "设置保存失败：<key>", the store's reason as its details.
constexpr int SettingNotSavedNumber = 5;
Result<void> saveSetting(Settings::Id id, const QString &text);

// The pricing panel: PayMoneyFormat, IsAllDiscount, AllDiscount in one
// transaction with the 成功 log row. A refused key fails with an empty
// description. An empty factor leaves the stored one. With `loaded`, only
// the keys changed on the page are written (LoadedSettings).
Result<void> saveDiscount(const QString &payMoneyFormat, bool discountOn, const QString &factorText,
                          const QString &logContent, const LoadedSettings &loaded);

// The checkout defaults: HClose and, from the lock-time box, LockTime together.
// keepLockTime: the stored lock time stays as it is (one stored as no number).
// With `loaded`, only the keys changed on the page are written.
Result<void> saveCheckoutDefaults(const QString &hClose, const QString &lockTimeBox, bool keepLockTime,
                                  const LoadedSettings &loaded);

// The operation log's retention: LogType ("1" by rows, "0" by days) and
// LogSaveNumber together.
// With `loaded`, only the keys changed in the window are written.
Result<void> saveLogRetention(bool byRows, const QString &number, const LoadedSettings &loaded);

// The stored lock time as the options window's box shows it; the current
// settings take it too, so a value changed in the store counts from the
// window's opening on. Its failure (nothing changed) when the store cannot
// be read; the window goes on without it and shows no box.
struct StoredLockTime
{
    QString box;
    bool damaged = false; // the stored text is no number SQLite reads (StoredFigure)
};
Result<StoredLockTime> reloadLockTime();

// Everything the "其它设置" tab stores.
struct StationValues
{
    int station = 1;
    bool enabled = false;
    QString printer;
    // The leading number as text; none: the stored copies stay as they are
    // (stored as no number, and left so).
    std::optional<QString> copies;
};
struct OtherSettings
{
    QString companyName, companyAddress, companyPhone;
    bool printStartBill = false, printEndBill = false, printChongzhi = false;
    bool printOutSale = false, printExpenseEndBill = false;
    QString printer, printerYM;
    bool useKitchen = false;
    StationValues stations[5]; // in the write order 1, 3, 4, 5, 2
    std::optional<QString> endBillNum, outSaleNum; // as the copies
    int industryCategory = 0;
    bool useWareHouse = false;
    bool dbBackup = false;
};

// The venue row's fields as stored, keyed by column (CompanyName,
// companyaddress, phone): all empty when there is no row. The read's failure
// when the table cannot be read.
Result<QMap<QString, QString>> storedVenue();

// Writes the venue row (a new one when there is none), the keys and the 库存设置 log row in one
// transaction; on any failure nothing stays written. The stock-keeping key
// refused is a refusal: "库存管理设置未成功，请稍候再试！". With `loaded`, only
// the keys changed on the page are written (LoadedSettings); `loadedVenue`
// does the same for the venue's fields, keyed as storedVenue gives them.
Result<void> saveOtherSettings(const OtherSettings &values, const LoadedSettings &loaded,
                               const QMap<QString, LoadedSetting> &loadedVenue);

// ---- Price plans --------------------------------------------------------

RecordSet payLevel(const QString &id);
// What the plan editor writes, by lower-case column (EditedRow).
QVariantMap payLevelValues(const PayLevelRules::Row &row);
// Adds the plan under a new key and answers it, or the statement's error.
Result<QString> addPayLevel(const PayLevelRules::Row &row);
// Updates the plan; answers its key, or "" when it no longer exists. It
// writes only the fields that differ from what the edit started from
// (loaded: the row as read and the values shown of it); a plan is one
// whole, so a save that changes any field is refused while another station
// changed any of them since (EditedRow::changedText, focus on its box),
// nothing written; or the statement's error.
Result<QString> updatePayLevel(const QString &id, const PayLevelRules::Row &row, const EditedRow::Loaded &loaded);

// ---- Room types ---------------------------------------------------------

RecordSet houseAssort(const QString &id);
// What the room-type editor writes, by lower-case column (EditedRow).
QVariantMap houseAssortValues(const QString &name, const QString &payLevelID);
// Adds (id empty: under a new key) or updates the room type; answers its
// key, or "" when the type to update no longer exists. An update writes only
// the fields that differ from what the edit started from, each only while the
// row still holds what was read there; one changed here that another station
// changed meanwhile refuses the save (EditedRow::changedText, focus on its
// box), nothing written.
Result<QString> saveHouseAssort(const QString &id, const QString &name, const QString &payLevelID,
                                const EditedRow::Loaded &loaded);

// ---- Rooms --------------------------------------------------------------

RecordSet assortChoices();
RecordSet activeEmployees(); // state 0, by name
// The room's row by lower-case column (EditedRow); empty when it is gone.
QVariantMap houseRow(const QString &id);
// What the room editor writes, by lower-case column (EditedRow); no waiter
// is the empty text.
QVariantMap houseValues(const QString &code, const QString &assortID, const QString &employeeID,
                        const QString &description);
// Adds (id empty) or updates a room; answers its key, "" when the room to
// update is gone, or the statement's error. An update writes only what
// differs from what the edit started from, as saveHouseAssort.
Result<QString> saveHouse(const QString &id, const QVariantMap &values, const EditedRow::Loaded &loaded);
// One room per code, all in one transaction (the caller's when one is open),
// or the error of the first that failed; nothing stays then.
Result<void> addHouses(const QStringList &codes, const QString &assortID, const QString &description);
// True when a room other than exceptID holds the code.
bool houseCodeTaken(const QString &code, const QString &exceptID = QString());

} // namespace SettingsQueries
