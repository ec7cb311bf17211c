/*
 * Computes goods sale prices and loads the goods list with them. currentWholeVenue takes "on" from
 * the start-up settings copy, but takes the factor and its damage from one fresh read of the
 * stored text. Price uses that factor when the discount is on. Otherwise it uses the hour slot of
 * the type's plan via slotOfHour, else the list price, each rounded by roundPrice. loadGoods
 * prices every goods row at the hour of at and gathers each missing-plan type name once for the
 * caller's warning.
 */
#include "SalePrice.h"

#include "DbAccess.h"
#include "DbError.h"
#include "Failure.h"
#include "Money.h"
#include "RecordSet.h"
#include "Settings.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "Utils.h"

#include <QSet>
#include <cmath>

namespace SalePrice {

WholeVenue currentWholeVenue()
{
    WholeVenue v;
    v.on = SystemInfo::SetupValue().IsAllDiscount;
    v.factor = SystemInfo::SetupValue().AllDiscount;
    // Off: the start-up copy's factor is returned unchecked and the store is not read.
    if (!v.on)
        return v;
    // The factor and whether it is damaged from one read of the store: a
    // factor mended or spoilt at another station counts here at once, never
    // the start-up copy's number beside a state read now.
    bool ok = false;
    const QString stored = Settings::text(Settings::Id::AllDiscount, &ok);
    if (!ok)
        throw DbError::failed(-1, QStringLiteral("全场折扣读取失败"), QStringLiteral("currentWholeVenue"));
    // The damage flag and the number below both come from this one stored text.
    v.damaged = StoredFigure::readSetting(stored).damaged;
    Settings::SetupValueRecord read;
    Settings::adopt(read, Settings::Id::AllDiscount, stored);
    v.factor = read.AllDiscount;
    v.stored = stored;
    // The settings page refuses such a factor; one stored before it did (or
    // by another program) is refused here alike, never priced by.
    if (!v.damaged && !(v.factor > 0 && v.factor <= MaxDiscountFactor)) {
        v.damaged = true;
        v.outOfRange = true;
    }
    return v;
}

QString wholeVenueDamageText(const WholeVenue &venue)
{
    // Only an out-of-range factor quotes the stored text; a non-number gets the general
    // damaged-figure wording.
    if (!venue.outOfRange)
        return Failure::damagedFigure(QStringLiteral("营业设置"), QStringLiteral("全场折扣")).description();
    return QStringLiteral("营业设置的“全场折扣”存为“%1”，不在允许的范围内：折扣比率必须大于0且不大于1，例如9折应为"
                          "0.9。本次操作没有保存！请先在营业设置中修正这个数据。")
        .arg(venue.stored);
}

int slotOfHour(const SlotPlan &plan, int hour)
{
    // Slots are tried in order and the first holding the hour wins; example: slot 1 from 18 to 22
    // holds 21 but not 22.
    for (int k = 0; k < 4; ++k)
        if (plan.start[k] <= hour && hour < plan.end[k])
            return k + 1;
    return 0;
}

Money roundPrice(Money exact)
{
    // Example: 12.345 becomes 12.35 and -12.345 becomes -12.35.
    return exact.rounded(2, Money::Rounding::HalfAwayFromZero);
}

namespace {

// The list price times a stored factor; nothing when the factor is not a
// number or the product does not fit, so one bad setting cannot stop a
// whole goods list from loading.
std::optional<Money> discounted(Money listPrice, double factor)
{
    if (!std::isfinite(factor))
        return std::nullopt;
    try {
        return roundPrice(listPrice.times(factor));
    } catch (const Failure::Raised &) {
        return std::nullopt;
    }
}

} // namespace

Priced Price(Money listPrice, bool typeDiscounts, const std::optional<SlotPlan> &plan, int hour,
             const WholeVenue &venue)
{
    Priced p;
    if (venue.on) {
        // The whole-venue discount overrides any slot plan; a factor that cannot price falls back
        // to the rounded list price without setting missingPlan.
        p.price = discounted(listPrice, venue.factor).value_or(roundPrice(listPrice));
        return p;
    }
    if (typeDiscounts) {
        const int slot = plan ? slotOfHour(*plan, hour) : 0;
        // Example: list price 10.00 at hour 19, with slot 1 from 18 to 22 at 0.8, gives 8.00 and
        // slot 1.
        const std::optional<Money> priced = slot > 0 ? discounted(listPrice, plan->factor[slot - 1]) : std::nullopt;
        if (priced) {
            p.slot = slot;
            p.price = *priced;
            return p;
        }
        // A plan whose slots hold none of this hour is not missing: the hour just has no discount,
        // so the list price below carries no warning.
        if (!plan || slot > 0) {
            // Sold at the list price rather than at no price at all.
            p.missingPlan = true;
            p.price = roundPrice(listPrice);
            return p;
        }
    }
    p.price = roundPrice(listPrice);
    return p;
}

QString missingPlanWarning(const QString &typeName)
{
    return QStringLiteral("对不起，您设置 ") + typeName
        + QStringLiteral(" 类商品使用时段折扣，但没有设置此类商品的具体折扣数值，请在“营业设置”的“商品分类”中设置此类商"
                         "品的“折扣时段”！");
}

QString wholeVenueBanner(double factor)
{
    return QStringLiteral("当前全场商品折扣: ") + Money::fromDouble(factor).toString(2);
}

QString wholeVenueBanner(const WholeVenue &venue)
{
    // A damaged factor shows StoredFigure's mark in place of any number.
    return venue.damaged ? QStringLiteral("当前全场商品折扣: ") + StoredFigure::mark() : wholeVenueBanner(venue.factor);
}

QVector<GoodsType> loadTypes()
{
    RecordSet types = DbAccess::query(
        QStringLiteral("SELECT WareTypeID, wareTypeName FROM WareType ORDER BY wareTypeName COLLATE PINYIN"));
    QVector<GoodsType> out;
    out.reserve(types.recordCount());
    for (types.moveFirst(); !types.eof(); types.moveNext())
        out.append({types.text(QStringLiteral("WareTypeID")), types.text(QStringLiteral("wareTypeName"))});
    return out;
}

GoodsList loadGoods(const QDateTime &at, const WholeVenue &venue)
{
    GoodsList out;
    // WareLevel is joined on the type's own ID, so a type's plan is the WareLevel row sharing its
    // key; TypeKey is NULL when the goods name no existing type.
    RecordSet rs = DbAccess::query(QStringLiteral(
        "SELECT Ware.WareID, Ware.WareName, Ware.Mnemonics, Ware.Price, Ware.tiCheng, Ware.WareTypeID, "
        "WareType.WareTypeID AS TypeKey, WareType.wareTypeName, WareType.isDoDiscount, "
        "WareLevel.WareLevelID, WareLevel.WareLevelName, WareLevel.start1, WareLevel.end1, WareLevel.Discount1, "
        "WareLevel.start2, WareLevel.end2, WareLevel.Discount2, WareLevel.start3, WareLevel.end3, "
        "WareLevel.Discount3, WareLevel.start4, WareLevel.end4, WareLevel.Discount4 "
        "FROM Ware LEFT JOIN WareType ON Ware.WareTypeID = WareType.WareTypeID "
        "LEFT JOIN WareLevel ON WareLevel.WareLevelID = WareType.WareTypeID "
        "ORDER BY Ware.WareCode, Ware.WareID"));

    // One hour for the whole list, so every item is priced in the same slot.
    const int hour = at.time().hour();
    const int cWareID = rs.fieldIndex(QStringLiteral("WareID"));
    const int cName = rs.fieldIndex(QStringLiteral("WareName"));
    const int cMnemonic = rs.fieldIndex(QStringLiteral("Mnemonics"));
    const int cTypeID = rs.fieldIndex(QStringLiteral("WareTypeID"));
    const int cTypeName = rs.fieldIndex(QStringLiteral("wareTypeName"));
    QSet<QString> warned;
    out.goods.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Goods g;
        g.wareID = rs.text(cWareID);
        g.name = rs.text(cName);
        g.mnemonic = rs.text(cMnemonic);
        g.typeID = rs.text(cTypeID);
        g.typeExists = !rs.isNull(QStringLiteral("TypeKey"));
        g.typeName = rs.text(cTypeName);
        // Goods prices count to the fen, however many decimals a row holds.
        const StoredFigure listPrice = StoredFigure::read(rs.value(QStringLiteral("Price")));
        const StoredFigure commission = StoredFigure::read(rs.value(QStringLiteral("tiCheng")));
        g.listPrice = listPrice.value.toFen();
        g.priceDamaged = listPrice.damaged;
        g.commission = commission.value.toFen();
        g.commissionDamaged = commission.damaged;
        // Goods without an existing type never take a slot discount and never warn.
        const bool typeDiscounts = g.typeExists && rs.integer(QStringLiteral("isDoDiscount")) == 1;
        std::optional<SlotPlan> plan;
        bool factorDamaged[4] = {false, false, false, false};
        // With discounts asked for but no WareLevel row, plan stays empty and Price marks the
        // goods missingPlan.
        if (typeDiscounts && !rs.isNull(QStringLiteral("WareLevelID"))) {
            SlotPlan sp;
            for (int k = 0; k < 4; ++k) {
                const QString n = QString::number(k + 1);
                sp.start[k] = int(rs.integer(QStringLiteral("start") + n));
                sp.end[k] = int(rs.integer(QStringLiteral("end") + n));
                sp.factor[k] = rs.number(QStringLiteral("Discount") + n);
                factorDamaged[k] = StoredFigure::read(rs.value(QStringLiteral("Discount") + n)).damaged;
            }
            plan = sp;
            g.discountPlanName = rs.text(QStringLiteral("WareLevelName"));
        }
        // The slot's factor is read as the plan's editor shows it: a damaged
        // one prices nothing.
        if (plan && !venue.on) {
            const int slot = slotOfHour(*plan, hour);
            // Only the slot in use at this hour counts, so a damaged factor in another slot leaves
            // the goods unmarked; under the whole-venue discount no slot is flagged.
            if (slot > 0 && factorDamaged[slot - 1])
                g.damagedDiscountSlot = slot;
        }
        const Priced p = Price(g.listPrice, typeDiscounts, plan, hour, venue);
        g.salePrice = p.price;
        g.venueDiscountDamaged = venue.on && venue.damaged;
        g.missingPlan = p.missingPlan;
        // Keyed by the lower-cased type ID, so IDs differing only in letter case warn once, under
        // the name of the first goods met.
        if (p.missingPlan && !warned.contains(g.typeID.toLower())) {
            warned.insert(g.typeID.toLower());
            out.missingPlanTypes.append(g.typeName);
        }
        out.goods.append(g);
    }
    return out;
}

} // namespace SalePrice
