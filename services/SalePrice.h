#pragma once

#include "Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The price a goods item sells at, in a room bill or over the counter: the
// whole-venue discount when it is on, else the hour-slot plan of the goods
// type when the type asks for one, else the list price; two decimals.
namespace SalePrice {

// The largest factor a discount box takes (whole venue, hour slots): ten
// times the list price is more than any discount means.
constexpr double MaxPriceFactor = 10;
inline const QString PriceFactorRangeText = QStringLiteral("折扣超出范围，最大为10！");
// A discount (whole venue, an hour slot in use, a member level) multiplies
// prices: above 0 and at most 1, as a cashier's "9折" is 0.9. A factor above
// 1 would raise every price it touches.
constexpr double MaxDiscountFactor = 1;
inline const QString DiscountFactorRangeText = QStringLiteral(
    "折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！");

// The hour-slot plan of a goods type: slot k holds the hours start[k] up to
// but not including end[k]; a slot ending at 0 holds none.
struct SlotPlan
{
    int start[4] = {0, 0, 0, 0};
    int end[4] = {0, 0, 0, 0};
    double factor[4] = {1, 1, 1, 1};
};

// The whole-venue discount of the settings (IsAllDiscount, AllDiscount).
struct WholeVenue
{
    bool on = false;
    double factor = 1;
    // The factor is stored as no number SQLite reads, or as one outside
    // (0, 1] (a "9" for 9折 would multiply every price by 9): it prices
    // nothing.
    bool damaged = false;
    bool outOfRange = false; // damaged for being outside (0, 1]
    QString stored; // the factor's text as stored
};
// Whether it is on as the settings copy holds it; the factor and whether it
// is damaged as the store holds them now, from one read (a station that
// started with it damaged prices by it once another station mended it).
// Raises DbError when that read fails.
WholeVenue currentWholeVenue();
// What a sale refused by a damaged whole-venue factor says: the setting to
// mend, and for one out of range its stored value and the range.
QString wholeVenueDamageText(const WholeVenue &venue);

struct Priced
{
    Money price;
    // The type asks for its hour-slot plan but has none, or the slot's
    // stored factor cannot price anything (infinite, or a product past what
    // money holds); the list price is taken then (the caller warns once per
    // type).
    bool missingPlan = false;
    // The slot whose factor was taken (1..4), 0 for none.
    int slot = 0;
};

// The sale price at hour (0..23). typeDiscounts: the goods type's
// isDoDiscount is 1 (false as well for goods without an existing type).
Priced Price(Money listPrice, bool typeDiscounts, const std::optional<SlotPlan> &plan, int hour,
             const WholeVenue &venue);

// The slot of a plan holding the hour: the first, 1 to 4; 0 when none does.
int slotOfHour(const SlotPlan &plan, int hour);

// A price rounded to two decimals as "0.00" shows it (halves away from zero).
Money roundPrice(Money exact);

// The warning for a type that asks for its plan but has none.
QString missingPlanWarning(const QString &typeName);
// The banner of the whole-venue discount: "当前全场商品折扣: " and the factor.
QString wholeVenueBanner(double factor);
QString wholeVenueBanner(const WholeVenue &venue);

// One goods item as the sale windows list it.
struct Goods
{
    QString wareID;
    QString name;
    QString mnemonic;
    QString typeID; // as the goods row holds it
    bool typeExists = false;
    QString typeName;
    Money listPrice;
    Money salePrice;
    Money commission; // per unit (tiCheng)
    bool missingPlan = false;
    // The list price or the commission is stored as no number SQLite reads
    // (StoredFigure): the goods cannot be sold until it is mended.
    bool priceDamaged = false;
    bool commissionDamaged = false;
    // The discount of the type's slot for the hour is stored as no number:
    // no sale price, sold nothing. Names the plan and its slot (1..4).
    int damagedDiscountSlot = 0;
    bool venueDiscountDamaged = false; // the whole-venue factor, as WholeVenue::damaged
    QString discountPlanName;
};

struct GoodsType
{
    QString typeID;
    QString name;
};

// Every goods type by name. Raises DbError when it cannot be read.
QVector<GoodsType> loadTypes();

// Every goods item (also those whose type does not exist) by goods code, each
// with its sale price at the moment `at`. Raises DbError when it cannot be
// read; the types are read apart so a window can still show them.
struct GoodsList
{
    QVector<Goods> goods;
    QStringList missingPlanTypes; // names, each once, in the order met
};
GoodsList loadGoods(const QDateTime &at, const WholeVenue &venue);

} // namespace SalePrice
