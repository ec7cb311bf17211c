/*
 * Translates between stored option settings and what the option window's boxes and lists show,
 * reading every text by its leading number through Utils::val. Whole numbers round with
 * std::nearbyint, which halves to even in the default rounding mode, and are range-guarded before
 * any cast to qint64. The print check corrects copy counts in place and reports the first enabled
 * kitchen station without a printer. The station table gives each station's control names in the
 * order they are written.
 */
#include "OptionRules.h"

#include "SalePrice.h"
#include "Settings.h"
#include "Utils.h"

#include <cmath>

namespace OptionRules {

using Utils::val;

qint64 wholeNumber(const QString &text)
{
    const double v = std::nearbyint(val(text));
    // NaN, infinity and magnitudes past 9e15 answer 0, so the cast below cannot overflow; "2.5"
    // gives 2 and "3.5" gives 4.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return 0;
    return qint64(v);
}

QString numberText(const QString &text)
{
    return Utils::plainNumberText(val(text));
}

bool fitsShort(const QString &text)
{
    // A typed count is the number its text starts with.
    const double v = std::nearbyint(val(text));
    return std::isfinite(v) && v >= double(Settings::ShortMin) && v <= double(Settings::ShortMax);
}

int payMoneyFormatIndex(const QString &stored)
{
    const qint64 v = wholeNumber(stored);
    // " 2.0" counts as 2, while "3" or "2.6" (which rounds to 3) falls to 0.
    return v == 1 || v == 2 ? int(v) : 0;
}

int closeHouseIndex(const QString &stored)
{
    return wholeNumber(stored) == 1 ? 1 : 0;
}

int industryCategoryIndex(const QString &stored)
{
    return Settings::readFlag(Settings::Kind::Flag, stored) ? 1 : 0;
}

int topWebIndex(const QString &stored)
{
    return wholeNumber(stored) == 1 ? 1 : 0;
}

QString lockTimeText(const QString &stored)
{
    return val(stored) < 0 ? QStringLiteral("0") : numberText(stored);
}

QString lockTimeStored(const QString &box)
{
    // Truncated, not rounded, so a box of "2.7" stores 2 while lockTimeMirror gives 3.
    const double v = std::trunc(val(box));
    // Callers check fitsShort first; a value past it never reaches the cast.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return QStringLiteral("0");
    return QString::number(qint64(v));
}

int lockTimeMirror(const QString &box)
{
    return int(wholeNumber(box));
}

QString endBillNumText(const QString &stored)
{
    const qint64 n = wholeNumber(stored);
    return n > 1 ? QString::number(n) : QStringLiteral("1");
}

bool discountFactorValid(const QString &text)
{
    double factor = 0;
    // The float test refuses a positive factor too small to survive single precision, the
    // precision discountFactorText stores.
    return Utils::readNumberInRange(text, 0, SalePrice::MaxDiscountFactor, factor) == Utils::RangeRead::Ok
        && float(factor) > 0;
}

QString discountFactorProblem(const QString &text, bool discountOn)
{
    double factor = 0;
    const Utils::RangeRead read = Utils::readNumberInRange(text, -SalePrice::MaxPriceFactor, SalePrice::MaxPriceFactor,
                                                           factor);
    // No number is refused ticked or not; the rest matters only once ticked.
    if (read == Utils::RangeRead::NotNumber)
        return QStringLiteral("折扣比率只能输入数字，请输入正确的折扣比率！");
    if (!discountOn)
        return QString();
    if (!discountFactorValid(text))
        return SalePrice::DiscountFactorRangeText;
    return QString();
}

QString discountFactorText(const QString &text)
{
    return QString::number(float(val(text)), 'g', 7);
}

int checkPrintInput(PrintInput &in)
{
    if (val(in.endBillNum) < 1)
        in.endBillNum = QStringLiteral("1");
    if (val(in.outSaleNum) < 1)
        in.outSaleNum = QStringLiteral("1");
    if (!in.useKitchen)
        return 0;
    // Corrections stop at the first enabled station without a printer, so later stations keep
    // their copies text unchanged.
    for (int i = 0; i < 5; ++i) {
        Station &s = in.stations[i];
        if (!s.enabled)
            continue;
        if (val(s.copies) <= 0)
            s.copies = QStringLiteral("1");
        if (!s.printerChosen)
            return i + 1;
    }
    return 0;
}

QString stationMessage(int station)
{
    return station == 1 ? QStringLiteral("请选择后厨打印机！") : QStringLiteral("请选择后厨打印机%1！").arg(station);
}

// Station 2 uses the bt controls and is written last, after stations 1, 3, 4 and 5.
const StationKeys StationsInWriteOrder[5] = {
    {1, "chkhc", "cmbHC", "txthcNum"},    {3, "chkhc3", "cmbHC3", "txthcNum3"}, {4, "chkhc4", "cmbHC4", "txthcNum4"},
    {5, "chkhc5", "cmbHC5", "txthcNum5"}, {2, "chkbt", "cmbBT", "txtbtNum"},
};

const StationKeys &stationKeys(int station)
{
    for (const StationKeys &k : StationsInWriteOrder)
        if (k.station == station)
            return k;
    // An unknown station number falls back to station 1's keys.
    return StationsInWriteOrder[0];
}

} // namespace OptionRules
