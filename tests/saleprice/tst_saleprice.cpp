/*
 * Tests of SalePrice: single-item pricing from list price, type flag, slot plan, hour and
 * whole-venue factor; the slot chosen for an hour; the user-facing texts; and goods loaded from a
 * test database. The data-driven slots feed rows into SalePrice::Price and slotOfHour, while the
 * database tests each build a fresh TestSupport::ProgramDir, insert types and goods through the
 * row builders, then call loadGoods at a fixed moment. The whole-venue tests store settings, load
 * them with SystemInfo::LoadSetupValue and check how currentWholeVenue marks stored factors it
 * cannot use.
 */
#include "DbAccess.h"
#include "EngineSupport.h"
#include "Money.h"
#include "RowBuilders.h"
#include "SalePrice.h"
#include "Settings.h"
#include "StoredFigure.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>
#include <limits>

using DbAccess::ExecuteSQL;
using SalePrice::SlotPlan;
using SalePrice::WholeVenue;

// Registering std::optional<SlotPlan> as a metatype lets it be a QTest data column, so a row can
// carry either a plan or none.
Q_DECLARE_METATYPE(std::optional<SlotPlan>)

namespace {

// Three slots over the day: 0-14 at 0.9, 14-20 at 0.8, 20-24 at 0.5.
SlotPlan dayPlan()
{
    SlotPlan p;
    p.start[0] = 0;
    p.end[0] = 14;
    p.factor[0] = 0.9;
    p.start[1] = 14;
    p.end[1] = 20;
    p.factor[1] = 0.8;
    p.start[2] = 20;
    // With end exclusive, an end of 24 is what lets hour 23 fall in the third slot; 14 ends slot 1
    // and starts slot 2 without overlap.
    p.end[2] = 24;
    p.factor[2] = 0.5;
    return p;
}

// Money parsed from text keeps expected figures exact, where a double such as 0.1 would not be.
Money yuan(const char *text)
{
    return Money::fromText(QString::fromLatin1(text));
}

} // namespace

class TestSalePrice : public QObject
{
    Q_OBJECT

private slots:
    void price_data()
    {
        // The slot column is 1-based: 0 means no slot priced the item, as when the list price or
        // the whole-venue factor was used.
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("typeDiscounts");
        QTest::addColumn<std::optional<SlotPlan>>("plan");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("venueOn");
        QTest::addColumn<double>("venueFactor");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("missingPlan");
        QTest::addColumn<int>("slot");

        const std::optional<SlotPlan> plan = dayPlan();
        const std::optional<SlotPlan> none;
        // At hour 15 the plan would also give 0.8, but slot 0 shows the whole-venue factor priced
        // the item (12.50 × 0.8 = 10.00), not the slot.
        QTest::newRow("whole venue beats the plan")
            << "12.50" << true << plan << 15 << true << 0.8 << "10.00" << false << 0;
        QTest::newRow("whole venue, flagged type without plan: no warning")
            << "12.50" << true << none << 15 << true << 0.8 << "10.00" << false << 0;
        QTest::newRow("whole venue on a type without flag")
            << "38" << false << none << 3 << true << 0.75 << "28.50" << false << 0;
        // Hour 23 lies in 20-24, so 20 × 0.5 = 10.00 from slot 3.
        QTest::newRow("23:30 is in the slot ending at 24")
            << "20" << true << plan << 23 << false << 1.0 << "10.00" << false << 3;
        QTest::newRow("0:10 is in the first slot")
            << "20" << true << plan << 0 << false << 1.0 << "18.00" << false << 1;
        QTest::newRow("13:59 still slot 1") << "20" << true << plan << 13 << false << 1.0 << "18.00" << false << 1;
        QTest::newRow("14:00 is slot 2") << "20" << true << plan << 14 << false << 1.0 << "16.00" << false << 2;
        // A discounted type with no plan sells at its list price and sets missingPlan so the
        // caller can warn.
        QTest::newRow("flag without plan: list price, warned")
            << "20" << true << none << 14 << false << 1.0 << "20.00" << true << 0;
        QTest::newRow("plan without flag: list price")
            << "20" << false << plan << 23 << false << 1.0 << "20.00" << false << 0;
        // 1.25 × 0.5 = 0.625, which rounds up to 0.63; the negative row gives -0.63 rather than
        // -0.62.
        QTest::newRow("rounded half away from zero")
            << "1.25" << true << plan << 21 << false << 1.0 << "0.63" << false << 3;
        // 9.99 × 0.85 = 8.4915, which rounds down to 8.49.
        QTest::newRow("factor 0.85 of 9.99") << "9.99" << false << none << 9 << true << 0.85 << "8.49" << false << 0;
        QTest::newRow("negative list price rounds away from zero")
            << "-1.25" << true << plan << 22 << false << 1.0 << "-0.63" << false << 3;
        // A factor stored before the boxes were checked: the goods still load,
        // at their list price, and the type is warned about as planless.
        std::optional<SlotPlan> infinite = dayPlan();
        // Only the slot whose factor is infinite is unusable: hour 22 falls back to list price
        // with a warning, while hour 15 still uses slot 2 (20 × 0.8 = 16.00).
        infinite->factor[2] = std::numeric_limits<double>::infinity();
        QTest::newRow("infinite factor in the slot of the hour")
            << "20" << true << infinite << 22 << false << 1.0 << "20.00" << true << 0;
        QTest::newRow("infinite factor in another slot")
            << "20" << true << infinite << 15 << false << 1.0 << "16.00" << false << 2;
        std::optional<SlotPlan> huge = dayPlan();
        // 99999999.99 × 1e15 exceeds what Money holds, so the list price is kept and the type is
        // warned about as planless.
        huge->factor[0] = 1e15;
        QTest::newRow("factor whose price money cannot hold")
            << "99999999.99" << true << huge << 9 << false << 1.0 << "99999999.99" << true << 0;
        // An overflowing whole-venue factor also leaves the list price, but without a missing-plan
        // warning, since no plan was involved.
        QTest::newRow("whole venue factor money cannot hold")
            << "12" << false << none << 9 << true << 1e300 << "12.00" << false << 0;
    }

    void price()
    {
        QFETCH(QString, list);
        QFETCH(bool, typeDiscounts);
        QFETCH(std::optional<SlotPlan>, plan);
        QFETCH(int, hour);
        QFETCH(bool, venueOn);
        QFETCH(double, venueFactor);
        QFETCH(QString, expected);
        QFETCH(bool, missingPlan);
        QFETCH(int, slot);
        const SalePrice::Priced p = SalePrice::Price(Money::fromText(list), typeDiscounts, plan, hour,
                                                     WholeVenue{venueOn, venueFactor});
        // Comparing at four decimals makes a result off in the third or fourth place fail instead
        // of matching after rounding to the fen.
        QCOMPARE(p.price.toString(4), Money::fromText(expected).toString(4));
        QCOMPARE(p.missingPlan, missingPlan);
        QCOMPARE(p.slot, slot);
    }

    void slotOfHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("slot");
        QTest::newRow("before the first slot's start") << 5 << 0;
        QTest::newRow("first slot") << 8 << 1;
        QTest::newRow("overlap: lower slot wins") << 10 << 1;
        QTest::newRow("second slot alone") << 12 << 2;
        QTest::newRow("gap") << 16 << 0;
        QTest::newRow("slot ending at 0 holds nothing") << 23 << 0;
    }

    void slotOfHour()
    {
        QFETCH(int, hour);
        QFETCH(int, slot);
        // The factors are left unset because slotOfHour only reads the start and end hours.
        SlotPlan p;
        p.start[0] = 6;
        p.end[0] = 11;
        p.start[1] = 9;
        p.end[1] = 15;
        p.start[2] = 20;
        p.end[2] = 0; // out of use
        // Expected: 5 precedes every start; 8 lies in 6-11 only; 10 lies in both 6-11 and 9-15 and
        // the first slot wins; 12 lies in 9-15 only; 16 falls in the gap; 23 finds nothing, since
        // slot 3 ends at 0.
        QCOMPARE(SalePrice::slotOfHour(p, hour), slot);
    }

    void texts()
    {
        // The banner prints the factor to two decimals, so 0.8 reads 0.80.
        QCOMPARE(SalePrice::wholeVenueBanner(0.8), QStringLiteral("当前全场商品折扣: 0.80"));
        QCOMPARE(SalePrice::missingPlanWarning(QStringLiteral("酒水")),
                 QStringLiteral("对不起，您设置 酒水 类商品使用时段折扣，但没有设置此类商品的具体折扣数值，"
                                "请在“营业设置”的“商品分类”中设置此类商品的“折扣时段”！"));
    }

    // The goods of a database priced at one moment: a warning per type, not
    // per item; goods of a missing type listed at their list price.
    void loadGoods()
    {
        TestSupport::ProgramDir dir;
        using TestSupport::newGoods;
        using TestSupport::newGoodsType;
        newGoodsType("T1").name("酒水").discounted().make();
        newGoodsType("T2").name("小吃").discounted().make();
        newGoodsType("T3").name("果盘").discounted(false).make();
        // Only T1 gets a WareLevel plan (0-20 at 1, 20-24 at 0.5); T2 is flagged discounted but
        // has none, which is what triggers the 小吃 warning.
        ExecuteSQL("insert into WareLevel (WareLevelID, WareLevelName, start1, end1, Discount1, start2, end2, "
                   "Discount2) values ('T1', '夜场', 0, 20, 1, 20, 24, 0.5)");
        newGoods("W1").name("啤酒").mnemonic("pj").price(10).commission(1).type("T1").code("003").make();
        newGoods("W2").name("花生").mnemonic("hs").price(8).type("T2").code("001").make();
        newGoods("W3").name("瓜子").mnemonic("gz").price(6).type("T2").code("002").make();
        newGoods("W4").name("拼盘").mnemonic("pp").price(30).commission(2).type("T3").code("004").make();
        // No price at all, of a type that is gone.
        newGoods("W5").name("旧货").mnemonic("jh").set("Price", QVariant()).type("GONE").code("005").make();

        // A default WholeVenue applies no venue factor in these results, so at 23:30 W1 sells at
        // 10 × 0.5 = 5.00.
        SalePrice::GoodsList late = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(23, 30)), WholeVenue{});
        QStringList ids;
        for (const auto &g : late.goods)
            ids << g.wareID + '=' + g.salePrice.toString(2);
        // The expected order matches the goods codes 001 to 005, not the insertion order of W1 to
        // W5.
        QCOMPARE(ids, QStringList({"W2=8.00", "W3=6.00", "W1=5.00", "W4=30.00", "W5=0.00"}));
        // Both W2 and W3 are of type 小吃, yet its name appears once.
        QCOMPARE(late.missingPlanTypes, QStringList{QStringLiteral("小吃")});
        QVERIFY(!late.goods.last().typeExists);
        const QVector<SalePrice::GoodsType> types = SalePrice::loadTypes();
        // W5's type GONE has no row, so only the three stored types come back.
        QCOMPARE(types.size(), 3);
        QCOMPARE(types.first().name, QStringLiteral("果盘")); // by name in pinyin: guo, jiu, xiao

        SalePrice::GoodsList early = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 2), QTime(0, 10)), WholeVenue{});
        // Item 2 is W1; at 0:10 it falls in slot 0-20 at factor 1, so it keeps its list price of
        // 10.
        QCOMPARE(early.goods.at(2).salePrice, yuan("10"));

        SalePrice::GoodsList venue = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(23, 30)),
                                                          WholeVenue{true, 0.9});
        // With the venue factor on, no type is warned about, and even the non-discounted W4 drops
        // to 30 × 0.9 = 27.
        QVERIFY(venue.missingPlanTypes.isEmpty());
        QCOMPARE(venue.goods.at(2).salePrice, yuan("9"));
        QCOMPARE(venue.goods.at(3).salePrice, yuan("27"));

        // An infinite factor stored by an older save: the list still loads.
        ExecuteSQL("update WareLevel set Discount2 = 1e999 where WareLevelID = 'T1'");
        SalePrice::GoodsList spoilt = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(23, 30)), WholeVenue{});
        QCOMPARE(spoilt.goods.size(), 5);
        QCOMPARE(spoilt.goods.at(2).salePrice, yuan("10"));
        QCOMPARE(spoilt.missingPlanTypes, (QStringList{QStringLiteral("小吃"), QStringLiteral("酒水")}));
    }

    // A goods row stored before prices were kept to the fen sells, lists and
    // pays commission at its fen figures: at half price 6.666 sells at 3.34
    // (half of 6.67 as the list shows it), not 3.33.
    void storedPriceReadToTheFen()
    {
        TestSupport::ProgramDir dir;
        TestSupport::newGoodsType("T1").name("酒水").discounted(false).make();
        TestSupport::newGoods("W1").name("可乐").price(6.666).commission(1.555).type("T1").make();
        // Here {} is a default WholeVenue, so the loaded prices are the stored ones, read to the
        // fen.
        const SalePrice::GoodsList plain = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(21, 0)), {});
        QCOMPARE(plain.goods.size(), 1);
        QCOMPARE(plain.goods[0].listPrice, yuan("6.67"));
        QCOMPARE(plain.goods[0].salePrice, yuan("6.67"));
        QCOMPARE(plain.goods[0].commission, yuan("1.56"));
        const SalePrice::GoodsList half = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(21, 0)),
                                                               WholeVenue{true, 0.5});
        // Half of the listed 6.67 is 3.335, which rounds up to 3.34, whereas half of the raw 6.666
        // would give 3.33.
        QCOMPARE(half.goods[0].salePrice, yuan("3.34"));
    }

    void wholeVenueFactorOutsideTheRange_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty price marks a row whose stored factor must be flagged damaged and out of range,
        // with no sale price checked.
        QTest::addColumn<QString>("price"); // of goods listed at 15; "" for none
        // A cashier's "9折" typed as 9 multiplied every price by 9 (135.00).
        QTest::newRow("9") << "9"
                           << "";
        QTest::newRow("1.5") << "1.5"
                             << "";
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("-0.5") << "-0.5"
                              << "";
        QTest::newRow("1, the list price") << "1"
                                           << "15.00";
        QTest::newRow("0.9") << "0.9"
                             << "13.50";
    }

    // A whole-venue factor stored outside (0, 1], as the settings page now
    // refuses it, prices nothing and names the setting, its value and the
    // range.
    void wholeVenueFactorOutsideTheRange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, price);
        TestSupport::ProgramDir dir;
        TestSupport::newGoodsType("T1").name("酒水").discounted(false).make();
        TestSupport::newGoods("W1").name("啤酒").price(15).type("T1").make();
        QVERIFY(Settings::store(Settings::Id::IsAllDiscount, "1"));
        QVERIFY(Settings::store(Settings::Id::AllDiscount, stored));
        // The settings are stored first and then loaded, so currentWholeVenue sees the factor as
        // this program would at start-up.
        QVERIFY(SystemInfo::LoadSetupValue());
        const WholeVenue venue = SalePrice::currentWholeVenue();
        QVERIFY(venue.on);
        QCOMPARE(venue.damaged, price.isEmpty());
        QCOMPARE(venue.outOfRange, price.isEmpty());
        const SalePrice::GoodsList list = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(21, 0)), venue);
        QCOMPARE(list.goods.size(), 1);
        QCOMPARE(list.goods[0].venueDiscountDamaged, price.isEmpty());
        if (price.isEmpty()) {
            // StoredFigure::mark() stands in the banner where an unusable figure would be printed.
            QCOMPARE(SalePrice::wholeVenueBanner(venue), "当前全场商品折扣: " + StoredFigure::mark());
            QCOMPARE(SalePrice::wholeVenueDamageText(venue),
                     "营业设置的“全场折扣”存为“" + stored
                         + "”，不在允许的范围内：折扣比率必须大于0且不大于1，例如9折应为0.9。"
                           "本次操作没有保存！请先在营业设置中修正这个数据。");
        } else {
            QCOMPARE(list.goods[0].salePrice.toString(2), price);
        }
    }

    void wholeVenueChangedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("meanwhile");
        // An empty price means the factor stored at the other station is unusable and the goods
        // must be marked damaged.
        QTest::addColumn<QString>("price"); // of goods listed at 10; "" for none
        // A start-up copy that read the damaged text as 0.
        QTest::newRow("mended") << "九折"
                                << "0.9"
                                << "9.00";
        QTest::newRow("mended, full-width digits") << "０.９"
                                                   << "0.9"
                                                   << "9.00";
        // A comma decimal is not accepted as a factor, so 0,8 leaves the goods unpriced and marked
        // damaged.
        QTest::newRow("spoilt") << "0.9"
                                << "0,8"
                                << "";
        QTest::newRow("changed") << "0.9"
                                 << "0.8"
                                 << "8.00";
        // Full-width digits stored by the other station stay damaged here.
        QTest::newRow("left damaged") << "０.９"
                                      << "０.８"
                                      << "";
    }

    // This station starts with the whole-venue discount on and its factor as
    // stored then; another station stores a new factor. The goods are priced
    // by the factor stored now and marked damaged only when that one is,
    // never priced 0.00 by the start-up copy of a damaged one.
    void wholeVenueChangedAtAnotherStation()
    {
        QFETCH(QString, atStart);
        QFETCH(QString, meanwhile);
        QFETCH(QString, price);
        TestSupport::ProgramDir dir;
        TestSupport::newGoodsType("T1").name("酒水").discounted(false).make();
        TestSupport::newGoods("W1").name("啤酒").price(10).type("T1").make();
        QVERIFY(Settings::store(Settings::Id::IsAllDiscount, "1"));
        QVERIFY(Settings::store(Settings::Id::AllDiscount, atStart));
        QVERIFY(SystemInfo::LoadSetupValue());
        // The update runs after this station has loaded its settings, so these rows pass only if
        // currentWholeVenue reads the factor stored now.
        QVERIFY(TestSupport::atAnotherStation(
            {"UPDATE pSetup SET setupvalue = '" + meanwhile + "' WHERE setupname = 'AllDiscount'"}));
        const WholeVenue venue = SalePrice::currentWholeVenue();
        QVERIFY(venue.on);
        QCOMPARE(venue.damaged, price.isEmpty());
        const SalePrice::GoodsList list = SalePrice::loadGoods(QDateTime(QDate(2024, 6, 1), QTime(21, 0)), venue);
        QCOMPARE(list.goods.size(), 1);
        QCOMPARE(list.goods[0].venueDiscountDamaged, price.isEmpty());
        if (!price.isEmpty()) {
            QCOMPARE(list.goods[0].salePrice.toString(2), price);
            // The banner shows two decimals, so a stored 0.9 reads 0.90, hence the appended 0.
            QCOMPARE(SalePrice::wholeVenueBanner(venue), "当前全场商品折扣: " + meanwhile + "0");
        } else {
            QCOMPARE(SalePrice::wholeVenueBanner(venue), "当前全场商品折扣: " + StoredFigure::mark());
        }
    }
};

QEL_TEST_MAIN(TestSalePrice)
#include "tst_saleprice.moc"
