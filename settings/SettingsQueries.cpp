/*
 * Holds the SQL behind the settings tabs: list queries, guarded deletes, saves of setup keys, and
 * saves of price plans, room types and rooms. Setup saves go through saveAll, which runs the
 * writes in one transaction and turns a key the store refused into a DbError. After the commit,
 * the setup record held in SystemInfo is updated to match. Deletes report Deleted, InUse or
 * Failed. Row saves return the row's key, or an empty string when the row to update is gone.
 */
#include "SettingsQueries.h"

#include "AppState.h"
#include "Clock.h"
#include "JoinedTransaction.h"
#include "OperationLog.h"
#include "OptionRules.h"
#include "RoomStates.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <functional>

using DbAccess::ExecuteSQL;
using DbAccess::Params;
using DbAccess::Query;

namespace SettingsQueries {

namespace {

// A refused key is a failure of the whole save.
struct Refused
{
    // The name of the refused key, carried up to saveAll for its error message.
    QString key;
};

// Throws instead of returning, so a write lambda stops at the first refused key and saveAll
// reports it.
void save(const QString &key, const QString &value)
{
    if (!SettingsStore::SaveSetupValue(key, value))
        throw Refused{key};
}

QString flag(bool on)
{
    // Booleans are stored as the text "1" or "0".
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool rowExists(const QString &table, const QString &keyField, const QString &id)
{
    // The table and key names are spliced into the SQL text; only the id is bound.
    return DbAccess::QueryValue(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + keyField
                                    + QStringLiteral("=?"),
                                Params{id})
               .toInt()
        > 0;
}

// Deletes the row unless the guard (an SQL condition on the same row) holds.
// A row already missing counts as deleted.
DeleteResult guardedDelete(const QString &table, const QString &keyField, const QString &id, const QString &inUse,
                           int guardParams = 0)
{
    try {
        Params params{id};
        // The id is bound once for the key and once more for each ? in the guard, so guardParams
        // must equal that count. For example, deleteWare's guard has four, so params holds the id
        // five times.
        for (int i = 0; i < guardParams; ++i)
            params << id;
        const qint64 n = ExecuteSQL(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyField
                                        + QStringLiteral("=? and not (") + inUse + QStringLiteral(")"),
                                    params);
        // Zero rows deleted means either the guard held or the row was already gone. The count
        // that follows tells the two apart: a row still present is InUse, a missing one is
        // Deleted.
        if (n > 0)
            return DeleteResult::Deleted;
        return rowExists(table, keyField, id) ? DeleteResult::InUse : DeleteResult::Deleted;
    } catch (const DbError &e) {
        // A check that could not be read goes to the window for its box.
        if (!e.procedure().isEmpty())
            throw;
        return DeleteResult::Failed;
    }
}

// What memory holds of a committed save of the "其它设置" tab.
void adoptOtherSettings(const OtherSettings &v)
{
    // Runs only after a commit. Of the saved keys, PrintOutSale, PrintExpenseEndBill, Printer,
    // PrinterYM, EndBillNum, OutSaleNum and IndustryCategory are not copied here.
    SystemInfo::ThisCompanyName = v.companyName;
    SystemInfo::ThisCompanyAddress = v.companyAddress;
    SystemInfo::ThisCompanyPhone = v.companyPhone;
    // Copies the current record, changes the fields, and hands the whole record back with
    // SetSetupValue.
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    next.PrintStartBill = v.printStartBill;
    next.PrintEndBill = v.printEndBill;
    next.PrintChongzhi = v.printChongzhi;
    next.IsUseHC = v.useKitchen;
    // The stations are written only with kitchen printing on.
    if (v.useKitchen)
        for (const StationValues &s : v.stations)
            next.station(s.station) = {s.enabled, s.printer, int(OptionRules::wholeNumber(s.copies))};
    next.IsUseWareHouse = v.useWareHouse;
    next.IsDBBackup = v.dbBackup;
    SystemInfo::SetSetupValue(next);
}

// Runs one settings save in a transaction, which rolls itself back when
// anything throws. A key the store refused fails the save as a DbError, its
// message naming the key unless nameRefusedKey is off.
void saveAll(const std::function<void()> &write, bool nameRefusedKey = true)
{
    // The Refused handler sits outside the block holding tr, so the transaction is already gone
    // when the DbError is thrown. Any other exception passes through unchanged. For example, a
    // refused LockTime gives DbError(RefusedNumber, "设置没有保存：LockTime").
    try {
        DbAccess::Transaction tr;
        write();
        tr.commit();
    } catch (const Refused &r) {
        throw DbError(RefusedNumber, nameRefusedKey ? QStringLiteral("设置没有保存：") + r.key : QString());
    }
}

} // namespace

// ---- Lists ----------------------------------------------------------------

RecordSet payLevels()
{
    return Query(QStringLiteral("select PayLevel.* from PayLevel"));
}

RecordSet houseAssorts()
{
    // The left join keeps room types that have no price plan, with a null PayLevelName.
    return Query(QStringLiteral("select theAssort.*,PayLevel.PayLevelName from theAssort left join "
                                "PayLevel on theAssort.PayLevelID=PayLevel.PayLevelID"));
}

RecordSet houses(const QString &assortID)
{
    return RoomStates::RoomsWithWaiter(assortID);
}

RecordSet wareTypes()
{
    return Query(QStringLiteral("select WareType.* from WareType"));
}

RecordSet wares(const QString &wareTypeID)
{
    const QString sql = QStringLiteral("select Ware.*,waretype.waretypename from Ware Left join WareType on "
                                       "ware.waretypeID=waretype.WareTypeid");
    // An empty type ID lists every goods item. Otherwise the ID is bound as a filter. The left
    // join keeps goods whose type row is missing.
    if (wareTypeID.isEmpty())
        return Query(sql);
    return Query(sql + QStringLiteral(" where ware.waretypeid=?"), Params{wareTypeID});
}

RecordSet operators()
{
    return Query(QStringLiteral("select Operator.* from Operator"));
}

// ---- Deletes --------------------------------------------------------------

DeleteResult deletePayLevel(const QString &id)
{
    // A plan is in use while any room type points to it or an expense with State=1 does, so the
    // guard has two ? marks.
    return guardedDelete(QStringLiteral("PayLevel"), QStringLiteral("PayLevelID"), id,
                         QStringLiteral("exists (select 1 from TheAssort where PayLevelID=?) or exists "
                                        "(select 1 from Expense where State=1 and PayLevelID=?)"),
                         2);
}

DeleteResult deleteHouseAssort(const QString &id)
{
    // A reservation not cancelled still counts on its room type.
    return guardedDelete(QStringLiteral("TheAssort"), QStringLiteral("AssortID"), id,
                         QStringLiteral("exists (select 1 from The where AssortID=?) or exists "
                                        "(select 1 from Reservation where HouseAssortID=? and state>=0)"),
                         2);
}

DeleteResult deleteHouse(const QString &id)
{
    // The guard has no ? marks, so guardParams stays 0. It tests the room's own State, with null
    // counted as 0, and keeps rooms whose state is 1 or 3.
    return guardedDelete(QStringLiteral("The"), QStringLiteral("TheID"), id,
                         QStringLiteral("coalesce(State,0) in (1,3)"));
}

DeleteResult deleteWareType(const QString &id)
{
    return guardedDelete(QStringLiteral("WareType"), QStringLiteral("WareTypeID"), id,
                         QStringLiteral("exists (select 1 from Ware where WareTypeID=?)"), 1);
}

DeleteResult deleteWare(const QString &id)
{
    return guardedDelete(QStringLiteral("Ware"), QStringLiteral("WareID"), id,
                         QStringLiteral("exists (select 1 from ExpenseDetail where wareID=?) or exists "
                                        "(select 1 from OutsaleDetail where wareID=?) or exists "
                                        "(select 1 from WareInList where wareID=?) or exists "
                                        "(select 1 from WareLossList where wareID=?)"),
                         4);
}

DeleteResult deleteOperator(const QString &id)
{
    // Removes the operator's Puissance rows before the operator, both in one transaction, with no
    // in-use guard. A missing operator still reports Deleted. Every DbError becomes Failed,
    // including one that names a procedure.
    try {
        DbAccess::Transaction tr;
        ExecuteSQL(QStringLiteral("delete from Puissance where OperatorID=?"), Params{id});
        ExecuteSQL(QStringLiteral("delete from Operator where OperatorID=?"), Params{id});
        tr.commit();
        return DeleteResult::Deleted;
    } catch (const DbError &) {
        return DeleteResult::Failed;
    }
}

// ---- Settings -------------------------------------------------------------

void saveSetting(Settings::Id id, const QString &text)
{
    JoinedTransaction tr;
    // The key is written only when the store accepts it. A refusal throws a DbError naming the
    // key, and the commit is never reached.
    if (!SettingsStore::SaveSetupValue(Settings::name(id), text))
        throw DbError(RefusedNumber, QStringLiteral("设置没有保存：") + Settings::name(id));
    tr.commit();
}

void saveDiscount(const QString &payMoneyFormat, bool discountOn, const QString &factorText, const QString &logContent)
{
    // nameRefusedKey is off, so a refusal fails with an empty message. The log row is written in
    // the same transaction as the keys.
    saveAll(
        [&] {
            save(QStringLiteral("PayMoneyFormat"), payMoneyFormat);
            save(QStringLiteral("IsAllDiscount"), flag(discountOn));
            // An empty factor leaves AllDiscount untouched, both in the store and in memory.
            if (!factorText.isEmpty())
                save(QStringLiteral("AllDiscount"), factorText);
            OperationLog::AddLogRow(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                                    QStringLiteral("商品及服务设置"), OperationLog::LogChange, true, logContent);
        },
        false);
    // Memory changes only after the commit. PayMoneyFormat is stored but not copied to the record,
    // and the factor text is turned into a number with Utils::Val.
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    next.IsAllDiscount = discountOn;
    if (!factorText.isEmpty())
        next.AllDiscount = Utils::Val(factorText);
    SystemInfo::SetSetupValue(next);
}

// The lock time is stored in one form (lockTimeStored) and mirrored in another (lockTimeMirror),
// both derived from the same box text. HClose is not mirrored.
void saveCheckoutDefaults(const QString &hClose, const QString &lockTimeBox)
{
    saveAll([&] {
        save(QStringLiteral("HClose"), hClose);
        save(QStringLiteral("LockTime"), OptionRules::lockTimeStored(lockTimeBox));
    });
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    next.LockTime = OptionRules::lockTimeMirror(lockTimeBox);
    SystemInfo::SetSetupValue(next);
}

void saveLogRetention(bool byRows, const QString &number)
{
    saveAll([&] {
        save(QStringLiteral("LogType"), flag(byRows));
        save(QStringLiteral("LogSaveNumber"), number);
    });
}

std::optional<QString> reloadLockTime()
{
    bool ok = false;
    const QString stored = SettingsStore::GetSetupValue(QStringLiteral("LockTime"), &ok);
    // If the read fails, the call returns nullopt and leaves memory as it was. Otherwise it turns
    // the stored text into box text, mirrors it, and returns it.
    if (!ok)
        return std::nullopt;
    const QString box = OptionRules::lockTimeText(stored);
    SystemInfo::SetupValueRecord next = SystemInfo::SetupValue();
    next.LockTime = OptionRules::lockTimeMirror(box);
    SystemInfo::SetSetupValue(next);
    return box;
}

void saveOtherSettings(const OtherSettings &v)
{
    saveAll([&] {
        // The venue: the first row when there is one, else a new row.
        const RecordSet rs = Query(QStringLiteral("select rowid from CompanyInfo limit 1"));
        if (rs.isEmpty()) {
            ExecuteSQL(QStringLiteral("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)"),
                       Params{v.companyName, v.companyAddress, v.companyPhone});
        } else {
            ExecuteSQL(QStringLiteral("update CompanyInfo set CompanyName=?, companyaddress=?, phone=? where rowid=?"),
                       Params{v.companyName, v.companyAddress, v.companyPhone, rs.value(0)});
        }
        save(QStringLiteral("PrintStartBill"), flag(v.printStartBill));
        save(QStringLiteral("PrintEndBill"), flag(v.printEndBill));
        save(QStringLiteral("PrintChongzhi"), flag(v.printChongzhi));
        save(QStringLiteral("PrintOutSale"), flag(v.printOutSale));
        save(QStringLiteral("PrintExpenseEndBill"), flag(v.printExpenseEndBill));
        save(QStringLiteral("Printer"), v.printer);
        save(QStringLiteral("PrinterYM"), v.printerYM);
        save(QStringLiteral("IsUseHC"), flag(v.useKitchen));
        if (v.useKitchen) {
            // Flags, then printers, then copies, each in the order 1, 3, 4, 5, 2.
            for (const StationValues &s : v.stations)
                save(QString::fromLatin1(SystemInfo::kitchenStationKeys(s.station).enabled), flag(s.enabled));
            for (const StationValues &s : v.stations)
                save(QString::fromLatin1(SystemInfo::kitchenStationKeys(s.station).printer), s.printer);
            for (const StationValues &s : v.stations)
                save(QString::fromLatin1(SystemInfo::kitchenStationKeys(s.station).copies), s.copies);
        }
        save(QStringLiteral("EndBillNum"), v.endBillNum);
        save(QStringLiteral("OutSaleNum"), v.outSaleNum);
        save(QStringLiteral("IndustryCategory"), QString::number(v.industryCategory));
        // This key throws its own WareHouseRefusedNumber as a DbError instead of Refused, so
        // saveAll lets it pass unchanged.
        if (!SettingsStore::SaveSetupValue(QStringLiteral("IsUseWareHouse"), flag(v.useWareHouse)))
            throw DbError(WareHouseRefusedNumber, QStringLiteral("设置没有保存：IsUseWareHouse"));
        // The log row is inside the transaction, so a refusal of IsDBBackup after it undoes the
        // log entry as well.
        OperationLog::AddLogRow(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                                QStringLiteral("库存设置"), OperationLog::LogChange, true,
                                v.useWareHouse ? QStringLiteral(" 选择使用库存管理等")
                                               : QStringLiteral(" 选择不使用库存管理等"));
        save(QStringLiteral("IsDBBackup"), flag(v.dbBackup));
    });
    // Memory is updated only when saveAll returned without throwing.
    adoptOtherSettings(v);
}

// ---- Price plans ----------------------------------------------------------

RecordSet payLevel(const QString &id)
{
    return Query(QStringLiteral("select * from PayLevel where PayLevelID=?"), Params{id});
}

QString savePayLevel(const QString &id, const PayLevelRules::Row &r)
{
    QString key = id;
    // An update whose row is gone writes nothing and returns an empty string.
    if (!key.isEmpty() && !rowExists(QStringLiteral("PayLevel"), QStringLiteral("PayLevelID"), key))
        return QString();
    QStringList columns{QStringLiteral("PayLevelName"), QStringLiteral("Description"), QStringLiteral("payType")};
    Params values{r.name, r.description, r.payType};
    // For each slot n from 1 upward, six columns are added: startn, endn, Pricen, MinMoneyn,
    // Pricean and MinMoneyAn. Their values are appended in the same order, so each value stays at
    // its column's position.
    for (int i = 0; i < PayLevelRules::SlotCount; ++i) {
        const QString n = QString::number(i + 1);
        columns << QStringLiteral("start") + n << QStringLiteral("end") + n << QStringLiteral("Price") + n
                << QStringLiteral("MinMoney") + n << QStringLiteral("Pricea") + n << QStringLiteral("MinMoneyA") + n;
        values << r.start[i] << r.end[i] << r.price[i] << r.minMoney[i] << r.priceA[i] << r.minMoneyA[i];
    }
    columns << QStringLiteral("Unit") << QStringLiteral("NotOne") << QStringLiteral("PrivilegeTime")
            << QStringLiteral("AfterTime");
    values << r.unit << r.notOne << r.privilegeTime << r.afterTime;
    if (key.isEmpty()) {
        key = DbAccess::GetNewID();
        // The key column and its value are prepended together, so positions still match.
        columns.prepend(QStringLiteral("PayLevelID"));
        values.prepend(key);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ExecuteSQL(QStringLiteral("insert into PayLevel (") + columns.join(QLatin1Char(','))
                       + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                   values);
        return key;
    }
    values << key;
    // Joining with "=?," gives "PayLevelName=?,Description=?,…,AfterTime", and the final "=?"
    // closes the last column. The key, appended last, binds to the where clause.
    const qint64 n = ExecuteSQL(QStringLiteral("update PayLevel set ") + columns.join(QStringLiteral("=?,"))
                                    + QStringLiteral("=? where PayLevelID=?"),
                                values);
    // Zero rows updated, for example when the row vanished after the existence check, returns an
    // empty string.
    return n > 0 ? key : QString();
}

// ---- Room types -----------------------------------------------------------

RecordSet houseAssort(const QString &id)
{
    return Query(QStringLiteral("select * from theAssort where AssortID=?"), Params{id});
}

QString saveHouseAssort(const QString &id, const QString &name, const QString &payLevelID)
{
    if (id.isEmpty()) {
        const QString key = DbAccess::GetNewID();
        ExecuteSQL(QStringLiteral("insert into TheAssort (AssortID, AssortName, PayLevelID) values (?, ?, ?)"),
                   Params{key, name, payLevelID});
        return key;
    }
    // Unlike savePayLevel, there is no existence check first; an update that touches no row
    // returns an empty string.
    const qint64 n = ExecuteSQL(QStringLiteral("update TheAssort set AssortName=?, PayLevelID=? where AssortID=?"),
                                Params{name, payLevelID, id});
    return n > 0 ? id : QString();
}

// ---- Rooms ----------------------------------------------------------------

RecordSet assortChoices()
{
    return Query(QStringLiteral("select AssortID, AssortName from TheAssort"));
}

RecordSet activeEmployees()
{
    // Only employees with state 0 are listed, ordered by name with the PINYIN collation.
    return Query(QStringLiteral("select employeeID,employeeCode,employeeName from employee where state=0 order "
                                "by employeeName COLLATE PINYIN"));
}

QString saveHouse(const QString &id, const QString &code, const QString &assortID, const QString &employeeIDText,
                  const QString &description)
{
    // No waiter is the empty text, never Null.
    const QString employeeID = employeeIDText.isNull() ? QStringLiteral("") : employeeIDText;
    if (id.isEmpty()) {
        const QString key = DbAccess::GetNewID();
        ExecuteSQL(
            QStringLiteral("insert into The (theid, theCode, AssortID, employeeID, theDesc) values (?, ?, ?, ?, ?)"),
            Params{key, code, assortID, employeeID, description});
        return key;
    }
    const qint64 n = ExecuteSQL(
        QStringLiteral("update The set theCode=?, AssortID=?, employeeID=?, theDesc=? where theid=?"),
        Params{code, assortID, employeeID, description, id});
    return n > 0 ? id : QString();
}

void addHouses(const QStringList &codes, const QString &assortID, const QString &description)
{
    JoinedTransaction tr;
    // Inserts one room per code, each with a fresh ID and no waiter column. The commit is reached
    // only after every insert has returned.
    for (const QString &code : codes)
        ExecuteSQL(QStringLiteral("insert into The (theid, theCode, AssortID, theDesc) values (?, ?, ?, ?)"),
                   Params{DbAccess::GetNewID(), code, assortID, description});
    tr.commit();
}

bool houseCodeTaken(const QString &code, const QString &exceptID)
{
    // The room with exceptID is left out of the count. coalesce turns a null exceptID into '', so
    // a new room compares against every room.
    return DbAccess::QueryValue(QStringLiteral("select count(*) from The where theCode=? and theid<>coalesce(?, '')"),
                                Params{code, exceptID})
               .toInt()
        > 0;
}

} // namespace SettingsQueries
