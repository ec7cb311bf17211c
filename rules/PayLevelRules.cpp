/*
 * Models the four day slots of a price plan, where each slot starts at the previous slot's end
 * hour and choosing an end hour rebuilds every later slot. showStored replays a stored plan
 * through chooseEnd, so a stored end must be one the cascade offers. check runs numbered checks in
 * a fixed order and returns the first refusal, with its focus control and page; toRow converts
 * entries that passed.
 */
#include "PayLevelRules.h"

#include "Money.h"
#include "StoredFigure.h"
#include "Utils.h"

#include <cmath>

namespace PayLevelRules {

namespace {

using Utils::isNumeric;
using Utils::val;
using Utils::valLength;

// The room charge reads every plan value as a 16-bit whole number.
constexpr double MaxStored = 32767;

void cascade(Slots &ds, int slot, int hour)
{
    // slot is 1..3; the next slot is ds.*[slot] (0-based).
    const int next = slot;
    ds.start[next] = QString::number(hour);
    // Every later slot is emptied first, so hours offered by an earlier choice never linger.
    for (int i = next; i < SlotCount; ++i) {
        ds.endItems[i].clear();
        ds.endChosen[i] = 0;
    }
    // Each hour is chosen and cascaded in turn, so the last pass (24) wins: chooseEnd(ds, 1, 20)
    // leaves slot 2 starting "20" with 21..24 offered and 24 chosen, and slots 3 and 4 starting
    // "24" with empty lists.
    for (int h = hour + 1; h <= 24; ++h) {
        ds.endItems[next].append(h);
        ds.endChosen[next] = h;
        if (next + 1 <= 3)
            cascade(ds, next + 1, h);
    }
}

QString slotName(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + QString::number(i + 1);
}

bool wholeInRange(const QString &text)
{
    const double v = val(text);
    return std::isfinite(v) && v == std::floor(v) && v >= 0 && v <= MaxStored;
}

// RoundInt of the text's number, or nothing when it does not fit.
std::optional<qint64> rounded(const QString &text)
{
    qint64 r = 0;
    if (!Utils::tryRoundInt(val(text), r))
        return std::nullopt;
    return r;
}

bool fitsShort(const std::optional<qint64> &v)
{
    return v && *v >= -32768 && *v <= MaxStored;
}

} // namespace

Slots newSlots()
{
    Slots s;
    for (int h = 1; h <= 24; ++h)
        s.endItems[0].append(h);
    return s;
}

bool chooseEnd(Slots &ds, int slot, int hour)
{
    if (slot < 1 || slot > SlotCount || !ds.endItems[slot - 1].contains(hour))
        return false;
    ds.endChosen[slot - 1] = hour;
    if (slot <= 3)
        cascade(ds, slot, hour);
    return true;
}

bool showStored(Slots &ds, const int start[SlotCount], const int end[SlotCount])
{
    // Slot 1's list is left as it is, so it must already offer end[0], as the list from newSlots
    // does.
    for (int i = 1; i < SlotCount; ++i) {
        ds.endItems[i].clear();
        ds.endChosen[i] = 0;
    }
    if (!chooseEnd(ds, 1, end[0]))
        return false;
    // Slot 2's start is written even when 0; slots 3 and 4 keep the cascade's start unless their
    // stored start is non-zero.
    ds.start[1] = QString::number(start[1]);
    for (int i = 1; i < SlotCount; ++i) {
        if (i >= 2 && start[i] != 0)
            ds.start[i] = QString::number(start[i]);
        // A zero stored end is not replayed, so that slot keeps the choice left by the previous
        // slot's cascade.
        if (end[i] != 0 && !chooseEnd(ds, i + 1, end[i]))
            return false;
    }
    return true;
}

std::optional<Refused> check(const Input &in)
{
    auto fail = [](int n, const QString &message, const QString &control, bool select, int page = -1) {
        const Failure refusal = Failure::refusal(message, Failure::Icon::Information).focusOn(control);
        return std::optional<Refused>(Refused{n, select ? refusal : refusal.unselected(), page});
    };
    if (in.name.trimmed().isEmpty())
        return fail(1, QStringLiteral("请计费标准名称！"), QStringLiteral("txtPayLevelName"), false);
    if (!isNumeric(in.afterTime.trimmed()))
        return fail(2, QStringLiteral("请输入开始计费时间！"), QStringLiteral("txtAfterTime"), true);
    if (in.daySlots.endChosen[0] == 0)
        return fail(3, QStringLiteral("请选择时段1结束时间！"), QStringLiteral("cmbEnd1"), false);
    bool has24 = false;
    // Any of the four slots may be the one ending at 24.
    for (int e : in.daySlots.endChosen)
        has24 = has24 || e == 24;
    if (!has24)
        return fail(4, QStringLiteral("必须设置一个时段的结束时间为24点！"), QStringLiteral("cmbEnd1"), false);
    for (int i = 0; i < SlotCount; ++i)
        if (!isNumeric(in.minMoneyA[i].trimmed()))
            return fail(5, QStringLiteral("最低消费金额必须输入数字！输入0表示不计费。"), slotName("txtMinMoneyA", i),
                        true, 0);
    for (int i = 0; i < SlotCount; ++i)
        if (!isNumeric(in.minMoney[i].trimmed()))
            return fail(6, QStringLiteral("最低消费金额必须输入数字！输入0表示没有最低消费要求。"),
                        slotName("txtMinMoney", i), true, 1);
    const std::optional<qint64> unit = rounded(in.unit);
    // A unit that cannot be rounded to a whole number, or that rounds below 1, is refused.
    if (!unit || *unit < 1)
        return fail(7, QStringLiteral("请输入计费单位！"), QStringLiteral("txtUnit"), true);
    if (!isNumeric(in.privilegeTime.trimmed()))
        return fail(8, QStringLiteral("请输入优惠时间！"), QStringLiteral("txtPrivilegeTime"), true);

    // Amounts and hours must be whole numbers the room charge can read.
    const QString amountMessage = QStringLiteral("金额必须是0到32767之间的整数！");
    struct Box
    {
        const QString *texts;
        const char *name;
        int page;
    };
    const Box boxes[] = {{in.priceA, "txtPriceA", 0},
                         {in.minMoneyA, "txtMinMoneyA", 0},
                         {in.price, "txtPrice", 1},
                         {in.minMoney, "txtMinMoney", 1}};
    // Page A's boxes are checked before page B's, and within a page slot by slot, so focus goes to
    // the first bad box in that order.
    for (int page = 0; page <= 1; ++page)
        for (int i = 0; i < SlotCount; ++i)
            for (const Box &b : boxes) {
                if (b.page != page)
                    continue;
                const QString &t = b.texts[i];
                // wholeInRange refuses fractions, negatives and anything past 32767, so "12.5",
                // "-1" and "32768" all fail; misgrouped text fails in every case.
                if ((valLength(t) > 0 && !wholeInRange(t)) || Utils::isMisgrouped(t))
                    return fail(9, amountMessage, slotName(b.name, i), true, b.page);
            }

    // The unit and the privilege minutes sit on page B.
    if (*unit > MaxStored)
        return fail(10, QStringLiteral("请输入计费单位！"), QStringLiteral("txtUnit"), true, 1);
    if (!fitsShort(rounded(in.afterTime)))
        return fail(10, QStringLiteral("请输入开始计费时间！"), QStringLiteral("txtAfterTime"), true);
    const double privilege = val(in.privilegeTime);
    // The negated range also refuses a NaN; the privilege time is not rounded, unlike the unit and
    // the start time.
    if (!(privilege >= -32768 && privilege <= MaxStored))
        return fail(10, QStringLiteral("请输入优惠时间！"), QStringLiteral("txtPrivilegeTime"), true, 1);
    return std::nullopt;
}

Row toRow(const Input &in)
{
    Row r;
    r.name = in.name;
    r.description = in.description.trimmed();
    // Any mode but 1, including -1, is stored as 0.
    r.payType = in.page == 1 ? 1 : 0;
    for (int i = 0; i < SlotCount; ++i) {
        r.start[i] = int(val(in.daySlots.start[i]));
        r.end[i] = in.daySlots.endChosen[i];
        r.price[i] = val(in.price[i]);
        r.minMoney[i] = val(in.minMoney[i]);
        r.priceA[i] = val(in.priceA[i]);
        r.minMoneyA[i] = val(in.minMoneyA[i]);
    }
    r.unit = int(rounded(in.unit).value_or(0));
    r.afterTime = int(rounded(in.afterTime).value_or(0));
    r.notOne = in.notOne;
    r.privilegeTime = val(in.privilegeTime);
    return r;
}

QString amountText(double value)
{
    // Fifteen significant digits drop a trailing .0, so 12.0 shows "12" and 12.5 shows "12.5".
    return QString::number(value, 'g', 15);
}

QString slotSummary(const QString &start, const QString &end, const StoredFigure &buyOut, const StoredFigure &rate)
{
    const auto yuan = [](const StoredFigure &price) {
        return price.text([](Money m) { return amountText(m.toDouble()) + QStringLiteral("元"); });
    };
    return start + QStringLiteral("-") + end + QStringLiteral("点 买断价格:") + yuan(buyOut)
        + QStringLiteral(" 计时价格:") + yuan(rate);
}

} // namespace PayLevelRules
