#pragma once

#include "EditedRow.h"
#include "Money.h"
#include "Quantity.h"
#include "RecordSet.h"
#include "Result.h"
#include "StoredFigure.h"

#include <QString>
#include <QVector>
#include <array>

// Reads and writes of the goods catalogue: goods types, goods items and the
// hour-slot discount plans. Writes and reads raise DbError and show no box;
// a failed read names its procedure, for the window to show
// (ErrorTrap::runRead).
namespace WareQueries {

struct WareTypeRecord
{
    QString id;
    QString name;
    bool isDoDiscount = false;
    bool isNomember = false;
    // Stations 1 to 5: isHC, isBT, isHC3, isHC4, isHC5.
    std::array<bool, 5> stations{};
    QVariantMap stored; // the row as read, by lower-case column (EditedRow)
};

// False when no type has that key.
bool readWareType(const QString &id, WareTypeRecord *out);
Result<void> insertWareType(const WareTypeRecord &type);
// What the type editor writes, by lower-case column (EditedRow): the name
// and the flags, 1 or 0.
QVariantMap wareTypeValues(const WareTypeRecord &type);
// Updates the type of type.id: only the fields that differ from what the
// edit started from, each only while the row still holds what was read
// there; one changed here that another station changed meanwhile refuses
// the save (EditedRow::changedText, focus on its box), nothing written. With
// keepStations the station flags are not the editor's.
Result<EditedRow::Outcome> updateWareType(const WareTypeRecord &type, bool keepStations,
                                          const EditedRow::Loaded &loaded);
// Every type as the database returns them: WareTypeID, wareTypeName.
RecordSet wareTypes();

struct WareRecord
{
    QString id;
    QString name;
    QString mnemonics;
    QString unit;
    Money price;
    Money procurePrice;
    Quantity minNum;
    Quantity nowNum; // read only here; the editor never writes it
    Money tiCheng;
    QString typeID;
    // Reading: each figure as stored (a damaged one reads 0 above).
    StoredFigure storedPrice, storedCost, storedMinNum, storedNowNum, storedTiCheng;
    // Saving: the minimum stock stays as stored.
    bool keepMinNum = false;
    // Reading: the row as stored, column by column (what an edit starts from).
    QVariantMap stored;
};

bool readWare(const QString &id, WareRecord *out);
// A new item (nownum left to the column's default).
void insertWare(const WareRecord &ware);
// What the goods editor writes, by lower-case column (EditedRow).
QVariantMap wareValues(const WareRecord &ware);
// What an edit of an item read by readWare starts from, its boxes showing it
// as read.
EditedRow::Loaded wareLoadedFrom(const WareRecord &read);
// What the editor owns, never WareID, nownum or WareCode, the unit cost only
// when keepCost is off and the minimum stock unless keepMinNum; of those only
// the fields that differ from what the edit started from, each only while the
// row still holds what was read there (a price left as shown is written to
// the fen then). One changed here that another station changed meanwhile (a
// stock-in's unit cost, another editor's price) refuses the save
// (EditedRow::changedText, focus on its box), nothing written. Raises DbError.
Result<EditedRow::Outcome> updateWare(const WareRecord &ware, bool keepCost, const EditedRow::Loaded &loaded);

// The first goods item whose mnemonic is exactly the text, with its type's
// name: WareID, WareName, wareUnit, Price, wareTypeName. False when none.
struct WareLookup
{
    QString id;
    QString name;
    QString unit;
    Money price;
    bool priceDamaged = false; // stored as no number (StoredFigure): nothing is priced from it
};
bool FindWareByMnemonics(const QString &mnemonics, WareLookup *out);

// One row of an import: texts as the sheet shows them.
struct ImportRow
{
    QString id, name, unit, mnemonics, price, typeName, typeID, nowNum, minNum, procurePrice;
};
// Appends the goods row; raises DbError for a row without a key, with a key
// that exists or with a price or cost past what an amount box takes (all
// numbered ImportRefusedNumber) and for a failed write.
// A failed look-up of the key raises the read's DbError (its procedure
// named, no box shown); the window shows its box and tells the row refused
// with ImportUnreadText.
constexpr int ImportRefusedNumber = 5;
inline const QString ImportUnreadText = QStringLiteral("读取商品资料失败");
void insertImportedWare(const ImportRow &row);

struct WareLevelRecord
{
    QString id; // the goods type's key
    QString name;
    std::array<int, 4> starts{};
    std::array<int, 4> ends{};
    std::array<double, 4> discounts{{1, 1, 1, 1}};
    // The discounts as stored: one stored as no number reads 0 above and is
    // damaged here.
    std::array<StoredFigure, 4> storedDiscounts{};
    QString description;
    QVariantMap stored; // the row as read, by lower-case column (EditedRow); empty when none
};
bool readWareLevel(const QString &typeID, WareLevelRecord *out);
// What the plan editor writes, by lower-case column (EditedRow).
QVariantMap wareLevelValues(const WareLevelRecord &level);
// Writes the type's one plan row: adds it when there is none; else writes
// only the fields that differ from what the edit started from (loaded; a
// plan that did not exist then started from nothing stored). The slots make
// one whole: a save that changes any field is refused while another station
// changed any of them since (EditedRow::changedText, focus on its box),
// nothing written; or the statement's error.
Result<EditedRow::Outcome> saveWareLevel(const WareLevelRecord &level, const EditedRow::Loaded &loaded);

} // namespace WareQueries
