/*
 * Reads and writes goods types, goods, imported goods and a type's discount time slots. Each read
 * fills a record with typed values and keeps its stored row by lower-case column. The matching
 * *Values function gives the same lower-case keys for what the editor would write. The update
 * functions hand both to EditedRow::update, along with one Field per column that holds its
 * caption, its box and how a stored value is told in a refusal. Figures are read through
 * StoredFigure, so a stored text that is no number can be told apart.
 */
#include "WareQueries.h"

#include "DbAccess.h"
#include "DbError.h"
#include "DbValues.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "Result.h"
#include "Utils.h"

#include <utility>

using namespace DbAccess;

namespace WareQueries {

namespace {

int flag(bool on)
{
    return on ? 1 : 0;
}

// The five station flag columns, in the order of WareTypeRecord::stations; the box names and
// captions in updateWareType follow the same index.
const char *const StationColumns[5] = {"isHC", "isBT", "isHC3", "isHC4", "isHC5"};

} // namespace

bool readWareType(const QString &id, WareTypeRecord *out)
{
    RecordSet rs = query(QStringLiteral("SELECT * FROM WareType WHERE WareTypeID = ?"), {id});
    if (rs.isEmpty())
        return false;
    out->id = rs.text(QStringLiteral("WareTypeID"));
    out->name = rs.text(QStringLiteral("wareTypeName"));
    // A flag holds only when the column reads exactly 1; any other value reads as off.
    out->isDoDiscount = rs.integer(QStringLiteral("isDoDiscount")) == 1;
    out->isNomember = rs.integer(QStringLiteral("isNomember")) == 1;
    for (int i = 0; i < 5; ++i)
        out->stations[i] = rs.integer(QString::fromLatin1(StationColumns[i])) == 1;
    // The stored row, by lower-case column, is what a later update compares against.
    out->stored = EditedRow::values(rs);
    return true;
}

Result<void> insertWareType(const WareTypeRecord &type)
{
    QVariantMap v{{QStringLiteral("WareTypeID"), type.id},
                  {QStringLiteral("wareTypeName"), type.name},
                  {QStringLiteral("isDoDiscount"), flag(type.isDoDiscount)},
                  {QStringLiteral("isNomember"), flag(type.isNomember)}};
    for (int i = 0; i < 5; ++i)
        v.insert(QString::fromLatin1(StationColumns[i]), flag(type.stations[i]));
    return attempt([&] { insertRow(QStringLiteral("WareType"), v); });
}

QVariantMap wareTypeValues(const WareTypeRecord &type)
{
    // The same columns as the insert, lower-cased and without the key, as EditedRow compares them.
    QVariantMap v{{QStringLiteral("waretypename"), type.name},
                  {QStringLiteral("isdodiscount"), flag(type.isDoDiscount)},
                  {QStringLiteral("isnomember"), flag(type.isNomember)}};
    for (int i = 0; i < 5; ++i)
        v.insert(QString::fromLatin1(StationColumns[i]).toLower(), flag(type.stations[i]));
    return v;
}

Result<EditedRow::Outcome> updateWareType(const WareTypeRecord &type, bool keepStations,
                                          const EditedRow::Loaded &loaded)
{
    // Every reader takes a flag as set only when it is 1.
    const auto ticked = [](const QVariant &v) {
        // A refusal shows a flag as 选中 only for a non-null 1, which matches how readWareType reads
        // it.
        return !v.isNull() && v.toInt() == 1 ? QStringLiteral("选中") : QStringLiteral("不选");
    };
    QVector<EditedRow::Field> fields{
        {QStringLiteral("wareTypeName"), QStringLiteral("分类名称"), QStringLiteral("txtWareTypeName"), {}},
        {QStringLiteral("isDoDiscount"), QStringLiteral("允许分时段折扣"), QStringLiteral("chkisDoDiscount"), ticked},
        {QStringLiteral("isNomember"), QStringLiteral("不参与会员折扣"), QStringLiteral("chkIsNoMember"), ticked}};
    const char *const boxes[5] = {"chkhc", "chkbt", "chkhc3", "chkhc4", "chkhc5"};
    // With keepStations the five station flags are left out of the fields handed to
    // EditedRow::update. Otherwise the captions number the stations by index plus one, so isBT is
    // printer 2.
    if (!keepStations)
        for (int i = 0; i < 5; ++i)
            fields.append({QString::fromLatin1(StationColumns[i]), QStringLiteral("使用后厨打印机%1").arg(i + 1),
                           QString::fromLatin1(boxes[i]), ticked});
    // A refusal names the type by its key and by its name as loaded.
    const EditedRow::Row row{QStringLiteral("WareType"), QStringLiteral("WareTypeID"), type.id,
                             QStringLiteral("商品分类 %1（%2）")
                                 .arg(type.id, loaded.stored.value(QStringLiteral("waretypename")).toString())};
    return attempt([&] { return EditedRow::update(row, fields, loaded, wareTypeValues(type)); });
}

RecordSet wareTypes()
{
    return query(QStringLiteral("SELECT WareTypeID, wareTypeName FROM WareType"));
}

bool readWare(const QString &id, WareRecord *out)
{
    RecordSet rs = query(QStringLiteral("SELECT * FROM Ware WHERE WareID = ?"), {id});
    if (rs.isEmpty())
        return false;
    out->id = rs.text(QStringLiteral("WareID"));
    out->name = rs.text(QStringLiteral("WareName"));
    out->mnemonics = rs.text(QStringLiteral("Mnemonics"));
    out->unit = rs.text(QStringLiteral("wareUnit"));
    // Each figure keeps its StoredFigure, which tells a damaged text apart, next to the value used
    // for editing.
    out->storedPrice = StoredFigure::read(rs.value(QStringLiteral("Price")));
    out->storedCost = StoredFigure::read(rs.value(QStringLiteral("ProcurePrice")));
    out->storedMinNum = StoredFigure::read(rs.value(QStringLiteral("minnum")));
    out->storedNowNum = StoredFigure::read(rs.value(QStringLiteral("nownum")));
    out->storedTiCheng = StoredFigure::read(rs.value(QStringLiteral("tiCheng")));
    // Price, cost and commission are rounded to the fen for editing.
    out->price = out->storedPrice.value.toFen();
    out->procurePrice = out->storedCost.value.toFen();
    // The quantities reuse the figure's raw value unchanged as a Quantity raw.
    out->minNum = Quantity::fromRaw(out->storedMinNum.value.raw());
    out->nowNum = Quantity::fromRaw(out->storedNowNum.value.raw());
    out->tiCheng = out->storedTiCheng.value.toFen();
    out->typeID = rs.text(QStringLiteral("WareTypeID"));
    out->stored = EditedRow::values(rs);
    return true;
}

void insertWare(const WareRecord &w)
{
    // nownum is not among the inserted columns; stock arrives only through the stock writer or an
    // import.
    insertRow(QStringLiteral("Ware"),
              {{QStringLiteral("WareID"), w.id},
               {QStringLiteral("WareName"), w.name},
               {QStringLiteral("Mnemonics"), w.mnemonics},
               {QStringLiteral("wareUnit"), w.unit},
               {QStringLiteral("Price"), DbValues::bindValue(w.price)},
               {QStringLiteral("ProcurePrice"), DbValues::bindValue(w.procurePrice)},
               {QStringLiteral("minnum"), w.minNum.toVariant()},
               {QStringLiteral("tiCheng"), DbValues::bindValue(w.tiCheng)},
               {QStringLiteral("WareTypeID"), w.typeID}});
}

QVariantMap wareValues(const WareRecord &w)
{
    // There is no nownum and no key, so the stock count is never part of an edit.
    return {{QStringLiteral("warename"), w.name},
            {QStringLiteral("mnemonics"), w.mnemonics},
            {QStringLiteral("wareunit"), w.unit},
            {QStringLiteral("price"), DbValues::bindValue(w.price)},
            {QStringLiteral("ticheng"), DbValues::bindValue(w.tiCheng)},
            {QStringLiteral("waretypeid"), w.typeID},
            {QStringLiteral("minnum"), w.minNum.toVariant()},
            {QStringLiteral("procureprice"), DbValues::bindValue(w.procurePrice)}};
}

EditedRow::Loaded wareLoadedFrom(const WareRecord &read)
{
    // Pairs the row as read with the values the editor would write of it, so the first save
    // compares against exactly what was loaded.
    return {read.stored, wareValues(read)};
}

Result<EditedRow::Outcome> updateWare(const WareRecord &w, bool keepCost, const EditedRow::Loaded &loaded)
{
    const auto figure = [](const QVariant &v) {
        const StoredFigure f = StoredFigure::read(v);
        // A damaged figure is told by StoredFigure's mark, and any other by the plain number text
        // of its value.
        return f.damaged ? StoredFigure::mark() : Utils::plainNumberText(f.value.toDouble());
    };
    const auto typeName = [](const QVariant &v) {
        WareTypeRecord type;
        // A type key is told by its type's name when that type can still be read; otherwise, and
        // for null, by the stored text itself.
        return !v.isNull() && readWareType(v.toString(), &type) ? type.name : EditedRow::toldAsText(v);
    };
    QVector<EditedRow::Field> fields{
        {QStringLiteral("WareName"), QStringLiteral("品项名称"), QStringLiteral("txtWareName"), {}},
        {QStringLiteral("Mnemonics"), QStringLiteral("助记符"), QStringLiteral("txtMnemonics"), {}},
        {QStringLiteral("wareUnit"), QStringLiteral("单位"), QStringLiteral("txtWareUnit"), {}},
        {QStringLiteral("Price"), QStringLiteral("单价"), QStringLiteral("txtPrice"), figure, true},
        {QStringLiteral("tiCheng"), QStringLiteral("员工提成"), QStringLiteral("txtTicheng"), figure, true},
        {QStringLiteral("WareTypeID"), QStringLiteral("所属分类"), QStringLiteral("imgcmbWareType"), typeName}};
    // keepMinNum and keepCost drop those columns from the fields, so a save leaves them out of
    // what EditedRow::update handles.
    if (!w.keepMinNum)
        fields.append(
            {QStringLiteral("minnum"), QStringLiteral("最低库存"), QStringLiteral("txtMinNum"), figure, true});
    if (!keepCost)
        fields.append({QStringLiteral("ProcurePrice"), QStringLiteral("单位成本"), QStringLiteral("txtProcurePrice"),
                       figure, true});
    // A refusal names the goods by key and by the name as loaded.
    const EditedRow::Row row{
        QStringLiteral("Ware"), QStringLiteral("WareID"), w.id,
        QStringLiteral("商品 %1（%2）").arg(w.id, loaded.stored.value(QStringLiteral("warename")).toString())};
    return attempt([&] { return EditedRow::update(row, fields, loaded, wareValues(w)); });
}

bool FindWareByMnemonics(const QString &mnemonics, WareLookup *out)
{
    // When several goods share a mnemonic, the one with the lowest rowid wins.
    RecordSet rs = query(QStringLiteral("SELECT Ware.WareID, Ware.WareName, Ware.wareUnit, Ware.Price, "
                                        "WareType.wareTypeName FROM Ware LEFT JOIN WareType "
                                        "ON Ware.WareTypeID = WareType.WareTypeID "
                                        "WHERE Ware.Mnemonics = ? ORDER BY Ware.rowid"),
                         {mnemonics});
    if (rs.isEmpty())
        return false;
    out->id = rs.text(QStringLiteral("WareID"));
    out->name = rs.text(QStringLiteral("WareName"));
    out->unit = rs.text(QStringLiteral("wareUnit"));
    const StoredFigure price = StoredFigure::read(rs.value(QStringLiteral("Price")));
    out->price = price.value.toFen();
    // priceDamaged tells the caller that the stored price was no number.
    out->priceDamaged = price.damaged;
    return true;
}

// Refuses the row before anything is written, raising DbError numbered ImportRefusedNumber, in
// four cases: a key that is empty after trimming (so a key of spaces only too), a key already in
// Ware, a misgrouped figure, or a price past the entry range.
void insertImportedWare(const ImportRow &r)
{
    // Goods without a key could be neither edited nor deleted afterwards.
    if (r.id.trimmed().isEmpty())
        throw DbError::failed(ImportRefusedNumber, QStringLiteral("商品编号为空"));
    const RecordSet same = DbAccess::query(QStringLiteral("SELECT 1 FROM Ware WHERE WareID = ?"), {r.id});
    if (!same.isEmpty())
        throw DbError::failed(ImportRefusedNumber, QStringLiteral("商品编号 %1 已存在").arg(r.id));
    // A figure whose commas do not group it by three ("1,5") is neither 1
    // nor 0; the window names the sheet row.
    const std::pair<const char *, const QString *> figures[] = {
        {"单价", &r.price}, {"成本价", &r.procurePrice}, {"当前库存", &r.nowNum}, {"最低库存", &r.minNum}};
    // All four figures are checked before any is converted, and the first misgrouped one refuses
    // the row, named by its caption.
    for (const auto &[name, text] : figures)
        if (Utils::isMisgrouped(*text))
            throw DbError::failed(ImportRefusedNumber,
                                  QStringLiteral("%1 %2：数字有误").arg(QString::fromUtf8(name), *text));
    // Prices to the fen, as the goods editor stores them. One past what an
    // amount box takes could never be sold or booked; the window names the
    // sheet row, the figure to the fen as the cell's binary value hides it.
    const auto priceOf = [](const QString &cell, const QString &caption) {
        QString shown;
        try {
            // A price within the entry range is returned; one past it is shown to the fen in the
            // refusal.
            const Money m = Money::fromText(cell).toFen();
            if (m.fitsEntry())
                return m;
            shown = m.toString(2);
        } catch (const Failure::Raised &) {
            // When the text is too large for Money, the message shows it through Utils::val to two
            // decimals instead.
            shown = QString::number(Utils::val(cell), 'f', 2); // past what money holds
        }
        // Every path that does not return a price ends in this refusal, which gives the caption,
        // the figure and the allowed range.
        throw DbError::failed(ImportRefusedNumber,
                              QStringLiteral("%1 %2：").arg(caption, shown) + Money::entryRangeText());
    };
    const Money price = priceOf(r.price, QStringLiteral("单价"));
    const Money procurePrice = priceOf(r.procurePrice, QStringLiteral("成本价"));
    // An empty cell is empty text, as a typed-in goods item's is.
    auto text = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    // The text lambda turns a null cell into empty text, so those columns store '' rather than
    // null. The stock figures go through Quantity::fromText, and only the two prices were
    // range-checked above.
    insertRow(QStringLiteral("Ware"),
              {{QStringLiteral("WareID"), r.id},
               {QStringLiteral("WareName"), text(r.name)},
               {QStringLiteral("wareUnit"), text(r.unit)},
               {QStringLiteral("Mnemonics"), text(r.mnemonics)},
               {QStringLiteral("Price"), DbValues::bindValue(price)},
               {QStringLiteral("WareTypeID"), text(r.typeID)},
               // An opening stock comes in with the new row; afterwards only
               // the stock writer moves it.
               {QStringLiteral("nownum"), Quantity::fromText(r.nowNum).toVariant()},
               {QStringLiteral("minnum"), Quantity::fromText(r.minNum).toVariant()},
               {QStringLiteral("ProcurePrice"), DbValues::bindValue(procurePrice)}});
}

bool readWareLevel(const QString &typeID, WareLevelRecord *out)
{
    // The slot row is looked up under the type's key.
    RecordSet rs = query(QStringLiteral("SELECT * FROM WareLevel WHERE WareLevelID = ?"), {typeID});
    if (rs.isEmpty())
        return false;
    out->id = rs.text(QStringLiteral("WareLevelID"));
    out->name = rs.text(QStringLiteral("WareLevelName"));
    // There are four slots, with columns numbered 1 to 4: start1, end1, Discount1 and so on.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        out->starts[i] = int(rs.integer(QStringLiteral("start") + n));
        out->ends[i] = int(rs.integer(QStringLiteral("end") + n));
        out->storedDiscounts[size_t(i)] = StoredFigure::read(rs.value(QStringLiteral("Discount") + n));
        // A damaged discount edits as 0, while storedDiscounts keeps the mark.
        out->discounts[size_t(i)] = out->storedDiscounts[size_t(i)].damaged ? 0
                                                                            : rs.number(QStringLiteral("Discount") + n);
    }
    out->description = rs.text(QStringLiteral("Description"));
    out->stored = EditedRow::values(rs);
    return true;
}

QVariantMap wareLevelValues(const WareLevelRecord &l)
{
    // Lower-case keys for every column saveWareLevel handles, with the starts and ends as
    // integers.
    QVariantMap v{{QStringLiteral("warelevelname"), l.name}, {QStringLiteral("description"), l.description}};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        v.insert(QStringLiteral("start") + n, l.starts[size_t(i)]);
        v.insert(QStringLiteral("end") + n, l.ends[size_t(i)]);
        v.insert(QStringLiteral("discount") + n, l.discounts[size_t(i)]);
    }
    return v;
}

Result<EditedRow::Outcome> saveWareLevel(const WareLevelRecord &l, const EditedRow::Loaded &loaded)
{
    QVector<EditedRow::Field> fields{
        {QStringLiteral("WareLevelName"), QStringLiteral("时段名称"), QStringLiteral("txtWareLevelName"), {}}};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        // Slot 1's start points at cmbEnd1, and slot n's start at the end box of slot n-1, so slot
        // 3's start focuses cmbEnd2.
        const QString slot = QStringLiteral("时段") + n;
        // A slot starts where the one before ends; its start box takes no input.
        fields.append({QStringLiteral("start") + n,
                       slot + QStringLiteral("开始时间"),
                       QStringLiteral("cmbEnd") + QString::number(i == 0 ? 1 : i),
                       {}});
        fields.append({QStringLiteral("end") + n, slot + QStringLiteral("结束时间"), QStringLiteral("cmbEnd") + n, {}});
        fields.append({QStringLiteral("Discount") + n, slot + QStringLiteral("折扣"), QStringLiteral("txtDiscount") + n,
                       [](const QVariant &v) {
                           const StoredFigure f = StoredFigure::read(v);
                           // A refusal shows a damaged discount by the mark, and any other by its
                           // stored text.
                           return f.damaged ? StoredFigure::mark() : EditedRow::toldAsText(v);
                       }});
    }
    fields.append({QStringLiteral("Description"), QStringLiteral("备注"), QStringLiteral("txtDesc"), {}});
    const QVariantMap values = wareLevelValues(l);
    return attempt([&]() -> Result<EditedRow::Outcome> {
        JoinedTransaction transaction;
        // The row is checked inside the transaction, so the choice between insert and update rests
        // on the row as it is now.
        const bool stored = !query(QStringLiteral("SELECT 1 FROM WareLevel WHERE WareLevelID = ?"), {l.id}).isEmpty();
        if (!stored) {
            // None, or deleted since: the type's one plan row is added.
            QVariantMap row{{QStringLiteral("WareLevelID"), l.id}};
            // The inserted row holds exactly the fourteen field columns plus the key, each taken
            // from values by its lower-case name.
            for (const EditedRow::Field &f : fields)
                row.insert(f.column, values.value(f.column.toLower()));
            insertRow(QStringLiteral("WareLevel"), row);
            transaction.commit();
            return EditedRow::Outcome::Saved;
        }
        // The row is named by its stored name, or by the name being saved when nothing was loaded.
        EditedRow::Row row{
            QStringLiteral("WareLevel"), QStringLiteral("WareLevelID"), l.id,
            QStringLiteral("商品折扣时段 ")
                + (loaded.stored.isEmpty() ? l.name : loaded.stored.value(QStringLiteral("warelevelname")).toString())};
        row.whole = true;
        const Result<EditedRow::Outcome> updated = EditedRow::update(row, fields, loaded, values);
        // A refusal or failure from the update returns without a commit.
        if (updated)
            transaction.commit();
        return updated;
    });
}

} // namespace WareQueries
