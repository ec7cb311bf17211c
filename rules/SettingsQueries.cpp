/*
 * Backs the settings pages: lists and guarded deletes for price plans, room types, rooms, ware
 * types, wares and operators, edits of the first three through EditedRow, and saves of setting
 * keys and the venue row. Each settings save runs in one transaction through saveAll, which hands
 * a Writes to the page's write steps. Writes skips keys left as shown and refuses keys another
 * station changed since the page loaded. Only after commit does it copy the saved text into
 * SystemInfo's current setup values. Deletes remove a row only when an SQL guard finds it unused,
 * and answer a DeleteRefusal otherwise.
 */
#include "SettingsQueries.h"

#include "AppState.h"
#include "Clock.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DeleteRefusal.h"
#include "EditedRow.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "NewID.h"
#include "OperationLog.h"
#include "OptionRules.h"
#include "RoomStates.h"
#include "SettingsStore.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <functional>

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::query;

namespace SettingsQueries {

namespace {

// Text of the failure raised when the store refuses a key, naming the key by Settings::name.
QString refusedText(Settings::Id id)
{
    return QStringLiteral("设置没有保存：") + Settings::name(id);
}

// The settings one save writes, in its order, each through the settings
// table; once the save has committed, the current settings take what it
// wrote as a load would read it. A key the store refuses fails the whole
// save: a DbError naming the key unless nameRefusedKey is off.
class Writes
{
public:
    // The page's loaded keys are held by value, so changedHere still compares against them after
    // the page's copy is gone.
    Writes(bool nameRefusedKey, const LoadedSettings &loaded) : m_nameRefusedKey(nameRefusedKey), m_loaded(loaded) {}

    // Writes the key only when changedHere says the page changed it. The key leaves m_read, so
    // m_read keeps just keys left as shown and adopt reaches written keys through m_written. A
    // refusal records the key in m_refused and throws out of the write step, failing the whole
    // save.
    void put(Settings::Id id, const QString &text)
    {
        if (!changedHere(id, text))
            return;
        m_read.remove(id);
        if (!Settings::store(id, text)) {
            m_refused = id;
            // With nameRefusedKey off, as saveDiscount asks, the failure carries no text.
            throw DbError::failed(RefusedNumber, m_nameRefusedKey ? refusedText(id) : QString());
        }
        m_written.append({id, text});
    }
    // A flag goes through the same shown/stored check as text, after Settings::flagText turns it
    // into the stored form.
    void putFlag(Settings::Id id, bool on) { put(id, Settings::flagText(on)); }
    // Whether any key was written.
    bool wroteAny() const { return !m_written.isEmpty(); }
    // Whether the store refused this key.
    bool refused(Settings::Id id) const { return m_refused == id; }
    // The current settings take `text` for the key in place of what was
    // written, when it is written (the lock time is held as the box gives it).
    void hold(Settings::Id id, const QString &text) { m_held.append({id, text}); }

    // Runs from the after-commit hook on a copy of this object. It starts from the current setup
    // values, lays each read key over them, then each written key, and installs the result as one
    // record.
    void adopt() const
    {
        SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
        // A key left as shown takes what the store holds, as a load reads it:
        // one mended or changed at another station counts from now on.
        for (auto it = m_read.cbegin(); it != m_read.cend(); ++it)
            Settings::adopt(next, it.key(), it.value());
        // Written keys come after read ones, and a held text replaces the written one, so the lock
        // time shows as the box gave it.
        for (const auto &[id, text] : m_written)
            Settings::adopt(next, id, heldText(id).value_or(text));
        SystemInfo::setSetupValue(next);
    }

private:
    // A key the page left as shown keeps whatever is stored; one changed here
    // is written only while the store still holds what the page loaded. The
    // save's transaction holds the write lock, so nothing changes after this
    // read.
    bool changedHere(Settings::Id id, const QString &text)
    {
        const auto it = m_loaded.keys.constFind(id);
        // A key the page never loaded counts as changed and is written without a check, as in
        // saveSetting, which passes empty LoadedSettings.
        if (it == m_loaded.keys.constEnd())
            return true;
        bool ok = false;
        const QString now = Settings::text(id, &ok);
        // An unreadable key fails the save as a database failure with number -1, which saveAll
        // answers rather than raising.
        if (!ok)
            throw DbError::failed(-1, QStringLiteral("设置不能读取：") + Settings::name(id));
        // Kept even when the key turns out changed; put then removes it before writing.
        m_read.insert(id, now);
        // Example: shown "10" and text "10" returns false with nothing written, even if the store
        // now holds "12" from another station; adopt then takes "12".
        if (text == it->shown)
            return false;
        // A change elsewhere refuses the save only when it matches neither what was loaded nor
        // what this save writes. Loaded stored "5", now "7", text "9" refuses and names "7". Now
        // "9" writes anyway, since the outcome is the same.
        if (now != it->stored && now != text)
            throw Failure::Raised(
                Failure::refusal(EditedRow::changedText(m_loaded.page, it->caption, EditedRow::toldAsText(now))));
        return true;
    }
    // Returns the first held text for the key, and nullopt when hold was never called for it.
    std::optional<QString> heldText(Settings::Id id) const
    {
        for (const auto &held : m_held)
            if (held.first == id)
                return held.second;
        return std::nullopt;
    }
    bool m_nameRefusedKey;
    LoadedSettings m_loaded;
    // Set just before put throws, so refused() can tell which key the store turned down.
    std::optional<Settings::Id> m_refused;
    // Written keys in the order put wrote them, replayed by adopt in that order.
    QList<QPair<Settings::Id, QString>> m_written;
    QList<QPair<Settings::Id, QString>> m_held;
    QMap<Settings::Id, QString> m_read; // read and left as stored
};

// Only the id is bound. The table and key field are pasted into the SQL, so callers pass this
// file's literal names.
bool rowExists(const QString &table, const QString &keyField, const QString &id)
{
    return DbAccess::queryValue(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + keyField
                                    + QStringLiteral("=?"),
                                Params{id})
               .toInt()
        > 0;
}

// Deletes the row unless the guard (an SQL condition on the same row) holds.
// A row already missing counts as deleted.
Result<void> guardedDelete(const QString &table, const QString &keyField, const QString &id, const QString &inUse,
                           int guardParams = 0)
{
    try {
        // The id fills the key's placeholder, then each of the guard's guardParams placeholders.
        // guardParams must equal the count of "?" in inUse, or the statement binds wrongly.
        Params params{id};
        for (int i = 0; i < guardParams; ++i)
            params << id;
        const qint64 n = ExecuteSQL(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyField
                                        + QStringLiteral("=? and not (") + inUse + QStringLiteral(")"),
                                    params);
        // Nothing deleted has two causes. A row already missing counts as success; a row still
        // present means the guard held and it is refused as in use.
        if (n > 0 || !rowExists(table, keyField, id))
            return {};
        return DeleteRefusal::inUse();
    } catch (const Failure::Raised &e) {
        // A check that could not be read goes to the window for its box.
        if (!DbError::isDatabase(e) || e.failure().isRead())
            throw;
        return DeleteRefusal::inUse();
    }
}

// Runs one settings save in a transaction (the caller's when one is open),
// which rolls itself back when anything throws; the current settings take
// what it wrote once it has committed. Answers the database's failure, or a
// refusal raised inside; any other error goes on up.
Result<void> saveAll(const std::function<void(Writes &)> &write, bool nameRefusedKey, const LoadedSettings &loaded)
{
    // Declared outside the try so the after-commit hook can copy it once the transaction has
    // finished.
    Writes writes(nameRefusedKey, loaded);
    try {
        JoinedTransaction tr;
        // Every key written and every refusal raised here runs inside the transaction; one throw
        // aborts the rest of the page's writes.
        write(writes);
        tr.commit();
    } catch (const Failure::Raised &e) {
        // Only database failures and refusals become the answer. By then tr has been destroyed
        // during unwinding, and other errors propagate unchanged.
        if (!DbError::isDatabase(e) && !e.failure().isRefusal())
            throw;
        return e.failure();
    }
    // The lambda copies writes by value, so its lists outlive this call. Nothing reaches the
    // current settings unless commit succeeded.
    DbConnection::afterCommit([writes] { writes.adopt(); });
    return {};
}

} // namespace

// ---- Lists ----------------------------------------------------------------

RecordSet payLevels()
{
    return query(QStringLiteral("select PayLevel.* from PayLevel"));
}

RecordSet houseAssorts()
{
    // The left join keeps room types whose price plan is gone, with PayLevelName null.
    return query(QStringLiteral("select theAssort.*,PayLevel.PayLevelName from theAssort left join "
                                "PayLevel on theAssort.PayLevelID=PayLevel.PayLevelID"));
}

RecordSet houses(const QString &assortID)
{
    // Rooms with their waiter come from RoomStates, which owns room reads.
    return RoomStates::roomsWithWaiter(assortID);
}

RecordSet wareTypes()
{
    return query(QStringLiteral("select WareType.* from WareType"));
}

RecordSet wares(const QString &wareTypeID)
{
    const QString sql = QStringLiteral("select Ware.*,waretype.waretypename from Ware Left join WareType on "
                                       "ware.waretypeID=waretype.WareTypeid");
    // An empty type id lists every ware; otherwise only that type's, with the id bound.
    if (wareTypeID.isEmpty())
        return query(sql);
    return query(sql + QStringLiteral(" where ware.waretypeid=?"), Params{wareTypeID});
}

RecordSet operators()
{
    return query(QStringLiteral("select Operator.* from Operator"));
}

// ---- Deletes --------------------------------------------------------------

Result<void> deletePayLevel(const QString &id)
{
    // Refused while any room type uses the plan or an expense in state 1 names it; the id fills
    // both guard placeholders.
    return guardedDelete(QStringLiteral("PayLevel"), QStringLiteral("PayLevelID"), id,
                         QStringLiteral("exists (select 1 from TheAssort where PayLevelID=?) or exists "
                                        "(select 1 from Expense where State=1 and PayLevelID=?)"),
                         2);
}

Result<void> deleteHouseAssort(const QString &id)
{
    // A reservation not cancelled still counts on its room type.
    return guardedDelete(QStringLiteral("TheAssort"), QStringLiteral("AssortID"), id,
                         QStringLiteral("exists (select 1 from The where AssortID=?) or exists "
                                        "(select 1 from Reservation where HouseAssortID=? and state>=0)"),
                         2);
}

Result<void> deleteHouse(const QString &id)
{
    // A room in state 1 or 3 is refused, and a null state counts as 0, so it can be deleted. The
    // guard has no placeholders, so guardParams stays 0.
    return guardedDelete(QStringLiteral("The"), QStringLiteral("TheID"), id,
                         QStringLiteral("coalesce(State,0) in (1,3)"));
}

Result<void> deleteWareType(const QString &id)
{
    // Refused while any ware belongs to the type.
    return guardedDelete(QStringLiteral("WareType"), QStringLiteral("WareTypeID"), id,
                         QStringLiteral("exists (select 1 from Ware where WareTypeID=?)"), 1);
}

Result<void> deleteWare(const QString &id)
{
    // Refused while any expense line, outside-sale line, stock-in or loss list names the ware; the
    // id fills all four placeholders.
    return guardedDelete(QStringLiteral("Ware"), QStringLiteral("WareID"), id,
                         QStringLiteral("exists (select 1 from ExpenseDetail where wareID=?) or exists "
                                        "(select 1 from OutsaleDetail where wareID=?) or exists "
                                        "(select 1 from WareInList where wareID=?) or exists "
                                        "(select 1 from WareLossList where wareID=?)"),
                         4);
}

// Deletes the operator's Puissance rows before the operator, in one transaction. Any failure
// raised inside is answered as in use, whatever its cause, with no commit. An operator already
// gone deletes nothing and still answers success.
Result<void> deleteOperator(const QString &id)
{
    try {
        DbConnection::Transaction tr;
        ExecuteSQL(QStringLiteral("delete from Puissance where OperatorID=?"), Params{id});
        ExecuteSQL(QStringLiteral("delete from Operator where OperatorID=?"), Params{id});
        tr.commit();
        return {};
    } catch (const Failure::Raised &) {
        return DeleteRefusal::inUse();
    }
}

// ---- Settings -------------------------------------------------------------

Result<void> saveSetting(Settings::Id id, const QString &text)
{
    // One key set by a command of its own, not from a page's boxes.
    const Result<void> saved = saveAll([&](Writes &w) { w.put(id, text); }, true, LoadedSettings{});
    // Any failure, refusal or database, is rewrapped under SettingNotSavedNumber naming the key,
    // with the inner description kept as details.
    if (!saved)
        return Failure::error(SettingNotSavedNumber, QStringLiteral("设置保存失败：") + Settings::name(id))
            .withDetails(saved.failure().description());
    return {};
}

Result<void> saveDiscount(const QString &payMoneyFormat, bool discountOn, const QString &factorText,
                          const QString &logContent, const LoadedSettings &loaded)
{
    // nameRefusedKey is off here, so a key the store refuses fails with empty text.
    return saveAll(
        [&](Writes &w) {
            w.put(Settings::Id::PayMoneyFormat, payMoneyFormat);
            w.putFlag(Settings::Id::IsAllDiscount, discountOn);
            // An empty factor box leaves AllDiscount as stored.
            if (!factorText.isEmpty())
                w.put(Settings::Id::AllDiscount, factorText);
            // A save that wrote nothing is not logged as one.
            if (w.wroteAny())
                OperationLog::addLogRow(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                                        QStringLiteral("商品及服务设置"), OperationLog::LogChange, true, logContent);
        },
        false, loaded);
}

Result<void> saveCheckoutDefaults(const QString &hClose, const QString &lockTimeBox, bool keepLockTime,
                                  const LoadedSettings &loaded)
{
    return saveAll(
        [&](Writes &w) {
            w.put(Settings::Id::HClose, hClose);
            // Keeping the lock time writes only HClose, and the current lock time stays as it was.
            if (keepLockTime)
                return;
            // Stored as its whole part, held as the box rounds it.
            w.put(Settings::Id::LockTime, OptionRules::lockTimeStored(lockTimeBox));
            w.hold(Settings::Id::LockTime, lockTimeBox);
        },
        true, loaded);
}

Result<void> saveLogRetention(bool byRows, const QString &number, const LoadedSettings &loaded)
{
    return saveAll(
        [&](Writes &w) {
            // The flag is on when the log is kept by row count, and LogSaveNumber holds that count
            // as the page's text.
            w.putFlag(Settings::Id::LogType, byRows);
            w.put(Settings::Id::LogSaveNumber, number);
        },
        true, loaded);
}

// Reads LockTime straight from the store, outside any save, and installs it in the current
// settings at once without waiting for a commit. A failed read answers a failure numbered 0.
Result<StoredLockTime> reloadLockTime()
{
    bool ok = false;
    const QString stored = Settings::text(Settings::Id::LockTime, &ok);
    if (!ok)
        return Failure::error(0, QStringLiteral("设置不能读取：") + Settings::name(Settings::Id::LockTime));
    // A missing key is no lock time; a text SQLite reads as no number is
    // damaged and locks nothing.
    StoredLockTime lock;
    lock.damaged = StoredFigure::readSetting(stored).damaged;
    lock.box = OptionRules::lockTimeText(stored);
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    // Damaged text is installed as stored, so the current settings carry the damage; otherwise
    // they take the box form of the stored value.
    Settings::adopt(next, Settings::Id::LockTime, lock.damaged ? stored : lock.box);
    SystemInfo::setSetupValue(next);
    return lock;
}

namespace {

// rowid comes first so an update can target the exact row read; limit 1 picks one row when several
// exist.
const QString VenueRead = QStringLiteral("select rowid, CompanyName, companyaddress, phone from CompanyInfo limit 1");
// In the same order as the columns after rowid, since venueOf reads column i+1 for field i.
const QStringList VenueFields{QStringLiteral("CompanyName"), QStringLiteral("companyaddress"), QStringLiteral("phone")};

QMap<QString, QString> venueOf(const RecordSet &rs)
{
    QMap<QString, QString> fields;
    for (int i = 0; i < VenueFields.size(); ++i)
        fields.insert(VenueFields[i], rs.isEmpty() ? QString() : rs.value(i + 1).toString());
    return fields;
}

} // namespace

Result<QMap<QString, QString>> storedVenue()
{
    try {
        // A failed read is answered as a failure rather than raised to the caller.
        return venueOf(query(VenueRead));
    } catch (const Failure::Raised &e) {
        return e.failure();
    }
}

Result<void> saveOtherSettings(const OtherSettings &v, const LoadedSettings &loaded,
                               const QMap<QString, LoadedSetting> &loadedVenue)
{
    using Settings::Id;
    // Starts as stored and takes each field written, so after commit the hook installs what the
    // row holds.
    QMap<QString, QString> venue; // as stored once saved
    const Result<void> saved = saveAll(
        [&](Writes &w) {
            // The venue: the first row when there is one, else a new row.
            const RecordSet rs = query(VenueRead);
            venue = venueOf(rs);
            const QStringList shown{v.companyName, v.companyAddress, v.companyPhone};
            QStringList sets;
            Params values;
            for (int i = 0; i < VenueFields.size(); ++i) {
                // As the settings keys: a field left as loaded keeps what is stored.
                const auto it = loadedVenue.constFind(VenueFields[i]);
                const QString now = venue.value(VenueFields[i]);
                if (it != loadedVenue.constEnd()) {
                    if (shown[i] == it->shown)
                        continue;
                    // Same rule as a settings key. Loaded "A", now "B", box "C" refuses; now "C"
                    // writes anyway.
                    if (now != it->stored && now != shown[i])
                        throw Failure::Raised(Failure::refusal(EditedRow::changedText(
                            QStringLiteral("营业设置"), it->caption, EditedRow::toldAsText(now))));
                }
                sets << VenueFields[i] + QStringLiteral("=?");
                values << shown[i];
                venue.insert(VenueFields[i], shown[i]);
            }
            // A missing row is always inserted, so it counts as written even when every field was
            // left as shown.
            const bool venueWritten = rs.isEmpty() || !sets.isEmpty();
            if (rs.isEmpty()) {
                // The insert writes all three boxes whatever loadedVenue says, and venue takes
                // them too.
                ExecuteSQL(
                    QStringLiteral("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)"),
                    Params{v.companyName, v.companyAddress, v.companyPhone});
                for (int i = 0; i < VenueFields.size(); ++i)
                    venue.insert(VenueFields[i], shown[i]);
            } else if (!sets.isEmpty()) {
                // rowid goes last to fill the trailing placeholder after the changed columns.
                values << rs.value(0);
                ExecuteSQL(QStringLiteral("update CompanyInfo set ") + sets.join(QStringLiteral(", "))
                               + QStringLiteral(" where rowid=?"),
                           values);
            }
            w.putFlag(Id::PrintStartBill, v.printStartBill);
            w.putFlag(Id::PrintEndBill, v.printEndBill);
            w.putFlag(Id::PrintChongzhi, v.printChongzhi);
            w.putFlag(Id::PrintOutSale, v.printOutSale);
            w.putFlag(Id::PrintExpenseEndBill, v.printExpenseEndBill);
            w.put(Id::Printer, v.printer);
            w.put(Id::PrinterYM, v.printerYM);
            w.putFlag(Id::IsUseHC, v.useKitchen);
            // With kitchen printing off, every station key keeps what is stored.
            if (v.useKitchen) {
                // Flags, then printers, then copies, each in the order 1, 3, 4, 5, 2.
                for (const StationValues &s : v.stations)
                    w.putFlag(Settings::stationIds(s.station).enabled, s.enabled);
                for (const StationValues &s : v.stations)
                    w.put(Settings::stationIds(s.station).printer, s.printer);
                for (const StationValues &s : v.stations)
                    if (s.copies)
                        w.put(Settings::stationIds(s.station).copies, *s.copies);
            }
            // An absent bill number leaves its key as stored; the same holds for the outside-sale
            // number below.
            if (v.endBillNum)
                w.put(Id::EndBillNum, *v.endBillNum);
            if (v.outSaleNum)
                w.put(Id::OutSaleNum, *v.outSaleNum);
            w.put(Id::IndustryCategory, QString::number(v.industryCategory));
            try {
                w.putFlag(Id::IsUseWareHouse, v.useWareHouse);
            } catch (const Failure::Raised &) {
                // Only the store's refusal of this key gets its own message. Any other failure,
                // including a refusal because another station changed it, goes up unchanged.
                if (!w.refused(Id::IsUseWareHouse))
                    throw;
                throw Failure::Raised(Failure::refusal(QStringLiteral("库存管理设置未成功，请稍候再试！")));
            }
            // Written last, so any earlier throw leaves it unwritten.
            w.putFlag(Id::IsDBBackup, v.dbBackup);
            // A save that wrote nothing is not logged as one.
            if (venueWritten || w.wroteAny())
                OperationLog::addLogRow(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                                        QStringLiteral("库存设置"), OperationLog::LogChange, true,
                                        v.useWareHouse ? QStringLiteral(" 选择使用库存管理等")
                                                       : QStringLiteral(" 选择不使用库存管理等"));
        },
        true, loaded);
    // A failed save registers no hook, so SystemInfo's company fields stay as they were.
    if (!saved)
        return saved;
    // The hook copies venue and fills the three company fields in VenueFields' order.
    DbConnection::afterCommit([venue] {
        SystemInfo::ThisCompanyName = venue.value(VenueFields[0]);
        SystemInfo::ThisCompanyAddress = venue.value(VenueFields[1]);
        SystemInfo::ThisCompanyPhone = venue.value(VenueFields[2]);
    });
    return {};
}

// ---- Price plans ----------------------------------------------------------

RecordSet payLevel(const QString &id)
{
    return query(QStringLiteral("select * from PayLevel where PayLevelID=?"), Params{id});
}

// Keys are lower-case column names; slots are numbered from 1. Slot i=0 fills start1, end1,
// price1, minmoney1, pricea1 and minmoneya1.
QVariantMap payLevelValues(const PayLevelRules::Row &r)
{
    QVariantMap v{{QStringLiteral("paylevelname"), r.name},  {QStringLiteral("description"), r.description},
                  {QStringLiteral("paytype"), r.payType},    {QStringLiteral("unit"), r.unit},
                  {QStringLiteral("notone"), r.notOne},      {QStringLiteral("privilegetime"), r.privilegeTime},
                  {QStringLiteral("aftertime"), r.afterTime}};
    for (int i = 0; i < PayLevelRules::SlotCount; ++i) {
        const QString n = QString::number(i + 1);
        v.insert(QStringLiteral("start") + n, r.start[i]);
        v.insert(QStringLiteral("end") + n, r.end[i]);
        v.insert(QStringLiteral("price") + n, r.price[i]);
        v.insert(QStringLiteral("minmoney") + n, r.minMoney[i]);
        v.insert(QStringLiteral("pricea") + n, r.priceA[i]);
        v.insert(QStringLiteral("minmoneya") + n, r.minMoneyA[i]);
    }
    return v;
}

namespace {

// The plan's columns as the editor names them, with their boxes.
QVector<EditedRow::Field> payLevelFields()
{
    // Money columns are told in change messages as the box shows them. A damaged stored figure is
    // told by StoredFigure::mark instead of a number.
    const auto amount = [](const QVariant &v) {
        const StoredFigure f = StoredFigure::read(v);
        return f.damaged ? StoredFigure::mark() : PayLevelRules::amountText(f.value.toDouble());
    };
    // Each entry gives the column, the caption a change message names, the box that takes focus,
    // and an optional teller for the stored value; an empty teller is told as plain text.
    QVector<EditedRow::Field> fields{
        {QStringLiteral("PayLevelName"), QStringLiteral("计费名称"), QStringLiteral("txtPayLevelName"), {}},
        {QStringLiteral("Description"), QStringLiteral("计费说明"), QStringLiteral("txtDesc"), {}},
        {QStringLiteral("payType"), QStringLiteral("计费方式"), QStringLiteral("ctbThis"),
         [](const QVariant &v) { return v.toInt() == 1 ? QStringLiteral("按时间收费") : QStringLiteral("固定费率"); }},
        {QStringLiteral("AfterTime"), QStringLiteral("开单后开始计费的分钟"), QStringLiteral("txtAfterTime"), {}},
        {QStringLiteral("Unit"), QStringLiteral("计费单位"), QStringLiteral("txtUnit"), {}},
        {QStringLiteral("NotOne"), QStringLiteral("不足一个计费单位时"), QStringLiteral("optNotOne_0"), {}},
        {QStringLiteral("PrivilegeTime"), QStringLiteral("优惠分钟"), QStringLiteral("txtPrivilegeTime"), {}}};
    for (int i = 0; i < PayLevelRules::SlotCount; ++i) {
        const QString n = QString::number(i + 1);
        const QString slot = QStringLiteral("时段") + n;
        fields.append({QStringLiteral("start") + n, slot + QStringLiteral("开始"), QStringLiteral("txtStart") + n, {}});
        fields.append({QStringLiteral("end") + n, slot + QStringLiteral("结束"), QStringLiteral("cmbEnd") + n, {}});
        fields.append(
            {QStringLiteral("Price") + n, slot + QStringLiteral("每小时价格"), QStringLiteral("txtPrice") + n, amount});
        fields.append({QStringLiteral("MinMoney") + n, slot + QStringLiteral("最低消费"),
                       QStringLiteral("txtMinMoney") + n, amount});
        fields.append(
            {QStringLiteral("Pricea") + n, slot + QStringLiteral("买断小时"), QStringLiteral("txtPriceA") + n, amount});
        fields.append({QStringLiteral("MinMoneyA") + n, slot + QStringLiteral("买断价格"),
                       QStringLiteral("txtMinMoneyA") + n, amount});
    }
    return fields;
}

} // namespace

Result<QString> addPayLevel(const PayLevelRules::Row &r)
{
    return attempt([&]() -> Result<QString> {
        const QVariantMap values = payLevelValues(r);
        const QString key = NewID::GetNewID();
        QVariantMap row{{QStringLiteral("PayLevelID"), key}};
        // Each column in payLevelFields is looked up in payLevelValues by its lower-case name, so
        // both lists must name the same columns. A missing one would insert an invalid QVariant.
        for (const EditedRow::Field &f : payLevelFields())
            row.insert(f.column, values.value(f.column.toLower()));
        DbAccess::insertRow(QStringLiteral("PayLevel"), row);
        return key;
    });
}

Result<QString> updatePayLevel(const QString &id, const PayLevelRules::Row &r, const EditedRow::Loaded &loaded)
{
    return attempt([&]() -> Result<QString> {
        EditedRow::Row row{QStringLiteral("PayLevel"), QStringLiteral("PayLevelID"), id,
                           QStringLiteral("计费标准 ")
                               + loaded.stored.value(QStringLiteral("paylevelname")).toString()};
        // The whole flag is passed to EditedRow as set here; saveHouseAssort and saveHouse leave
        // it unset.
        row.whole = true;
        const Result<EditedRow::Outcome> updated = EditedRow::update(row, payLevelFields(), loaded, payLevelValues(r));
        if (!updated)
            return updated.failure();
        // A vanished plan answers the empty text, so the caller can tell it from a saved plan's
        // id.
        return *updated == EditedRow::Outcome::Gone ? QString() : id;
    });
}

// ---- Room types -----------------------------------------------------------

RecordSet houseAssort(const QString &id)
{
    return query(QStringLiteral("select * from theAssort where AssortID=?"), Params{id});
}

QVariantMap houseAssortValues(const QString &name, const QString &payLevelID)
{
    // Lower-case keys matching the field columns in saveHouseAssort, as EditedRow compares them.
    return {{QStringLiteral("assortname"), name}, {QStringLiteral("paylevelid"), payLevelID}};
}

namespace {

// Tells a stored key by the name of its row ("（空）" when none has it).
std::function<QString(const QVariant &)> toldByName(const QString &sql)
{
    // A null key, or one whose name query answers empty, is told by EditedRow::toldAsText, so a
    // dangling key still shows something.
    return [sql](const QVariant &key) {
        const QString name = key.isNull() ? QString() : DbAccess::queryValue(sql, Params{key});
        return name.isEmpty() ? EditedRow::toldAsText(key) : name;
    };
}

} // namespace

Result<QString> saveHouseAssort(const QString &id, const QString &name, const QString &payLevelID,
                                const EditedRow::Loaded &loaded)
{
    return attempt([&]() -> Result<QString> {
        // An empty id adds a new room type with its own key, unchecked against loaded values.
        if (id.isEmpty()) {
            const QString key = NewID::GetNewID();
            ExecuteSQL(QStringLiteral("insert into TheAssort (AssortID, AssortName, PayLevelID) values (?, ?, ?)"),
                       Params{key, name, payLevelID});
            return key;
        }
        const QVector<EditedRow::Field> fields{
            {QStringLiteral("AssortName"), QStringLiteral("分类名称"), QStringLiteral("txtAssortName"), {}},
            {QStringLiteral("PayLevelID"), QStringLiteral("计费标准"), QStringLiteral("imgcmbAssort"),
             toldByName(QStringLiteral("select PayLevelName from PayLevel where PayLevelID=?"))}};
        const EditedRow::Row row{QStringLiteral("TheAssort"), QStringLiteral("AssortID"), id,
                                 QStringLiteral("包厢分类 ")
                                     + loaded.stored.value(QStringLiteral("assortname")).toString()};
        const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded,
                                                                     houseAssortValues(name, payLevelID));
        if (!updated)
            return updated.failure();
        // Gone answers the empty text, as updatePayLevel does.
        return *updated == EditedRow::Outcome::Gone ? QString() : id;
    });
}

// ---- Rooms ----------------------------------------------------------------

RecordSet assortChoices()
{
    return query(QStringLiteral("select AssortID, AssortName from TheAssort"));
}

RecordSet activeEmployees()
{
    // Same query as RoomRoadQueries::activeEmployees: state 0 only, by name under PINYIN.
    return query(QStringLiteral("select employeeID,employeeCode,employeeName from employee where state=0 order "
                                "by employeeName COLLATE PINYIN"));
}

QVariantMap houseRow(const QString &id)
{
    // A missing room gives whatever EditedRow::values makes of an empty record set.
    return EditedRow::values(query(QStringLiteral("select * from The where theid=?"), Params{id}));
}

QVariantMap houseValues(const QString &code, const QString &assortID, const QString &employeeID,
                        const QString &description)
{
    return {{QStringLiteral("thecode"), code},
            {QStringLiteral("assortid"), assortID},
            // No waiter is the empty text, never Null.
            {QStringLiteral("employeeid"), employeeID.isNull() ? QStringLiteral("") : employeeID},
            {QStringLiteral("thedesc"), description}};
}

Result<QString> saveHouse(const QString &id, const QVariantMap &values, const EditedRow::Loaded &loaded)
{
    return attempt([&]() -> Result<QString> {
        // An empty id inserts from the values map under a new key; the map's lower-case keys must
        // match houseValues.
        if (id.isEmpty()) {
            const QString key = NewID::GetNewID();
            ExecuteSQL(QStringLiteral(
                           "insert into The (theid, theCode, AssortID, employeeID, theDesc) values (?, ?, ?, ?, ?)"),
                       Params{key, values.value(QStringLiteral("thecode")), values.value(QStringLiteral("assortid")),
                              values.value(QStringLiteral("employeeid")), values.value(QStringLiteral("thedesc"))});
            return key;
        }
        const QVector<EditedRow::Field> fields{
            {QStringLiteral("theCode"), QStringLiteral("包厢编号"), QStringLiteral("txtHouseCode"), {}},
            {QStringLiteral("AssortID"), QStringLiteral("包厢类型"), QStringLiteral("imgcmbAssort"),
             toldByName(QStringLiteral("select AssortName from TheAssort where AssortID=?"))},
            {QStringLiteral("employeeID"), QStringLiteral("服务员"), QStringLiteral("imgcmbEmployee"),
             toldByName(QStringLiteral("select employeeName from Employee where employeeID=?"))},
            {QStringLiteral("theDesc"), QStringLiteral("备注"), QStringLiteral("txtDesc"), {}}};
        const EditedRow::Row row{QStringLiteral("The"), QStringLiteral("theid"), id,
                                 QStringLiteral("包厢 ") + loaded.stored.value(QStringLiteral("thecode")).toString()};
        // The values map is passed whole; EditedRow writes only the fields the editor changed.
        const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded, values);
        if (!updated)
            return updated.failure();
        return *updated == EditedRow::Outcome::Gone ? QString() : id;
    });
}

Result<void> addHouses(const QStringList &codes, const QString &assortID, const QString &description)
{
    return attempt([&] {
        // The caller's transaction when one is open. An empty code list commits nothing new, and a
        // failing insert throws before commit.
        JoinedTransaction tr;
        for (const QString &code : codes)
            ExecuteSQL(QStringLiteral("insert into The (theid, theCode, AssortID, theDesc) values (?, ?, ?, ?)"),
                       Params{NewID::GetNewID(), code, assortID, description});
        tr.commit();
    });
}

bool houseCodeTaken(const QString &code, const QString &exceptID)
{
    // A null exceptID becomes the empty text, so for a new room every row with the code counts.
    // Example: code "A1" held by room r2 with exceptID r2 answers false.
    return DbAccess::queryValue(QStringLiteral("select count(*) from The where theCode=? and theid<>coalesce(?, '')"),
                                Params{code, exceptID})
               .toInt()
        > 0;
}

} // namespace SettingsQueries
