#include "Settings.h"

#include "SettingsStore.h"
#include "Utils.h"

#include <cmath>

namespace Settings {

namespace {

constexpr WholeRange CopiesRange{1, 999, 1, 1, false, false};
constexpr WholeRange RefreshRange{3, MaxRefreshSeconds, 0, 0, true, true};

const Key Keys[] = {
    {Id::PayMoneyFormat, "PayMoneyFormat", Kind::Text, {}},
    {Id::Printer, "Printer", Kind::Text, {}},
    {Id::PrinterYM, "PrinterYM", Kind::Text, {}},
    {Id::IndustryCategory, "IndustryCategory", Kind::NonZeroFlag, {}},
    {Id::EndBillNum, "EndBillNum", Kind::Whole, CopiesRange},
    {Id::OutSaleNum, "OutSaleNum", Kind::Whole, CopiesRange},
    {Id::HClose, "HClose", Kind::TrimmedFlag, {}},
    {Id::PrintOutSale, "PrintOutSale", Kind::ExactFlag, {}},
    {Id::PrintExpenseEndBill, "PrintExpenseEndBill", Kind::ExactFlag, {}},
    {Id::IsPrintThis, "IsPrintThis", Kind::Flag, {}},
    {Id::RefurbishTime, "RefurbishTime", Kind::Whole, RefreshRange},
    {Id::LogType, "LogType", Kind::NonZeroFlag, {}},
    {Id::LogSaveNumber, "LogSaveNumber", Kind::Text, {}},
};

constexpr double TwoPow63 = 9223372036854775808.0;

} // namespace

const Key &key(Id id)
{
    for (const Key &k : Keys)
        if (k.id == id)
            return k;
    Q_UNREACHABLE();
}

QString name(Id id)
{
    return QString::fromLatin1(key(id).name);
}

bool readFlag(Kind kind, const QString &text)
{
    switch (kind) {
    case Kind::Flag:
        return Utils::Val(text) == 1.0;
    case Kind::ExactFlag:
        return text == QLatin1String("1");
    case Kind::TrimmedFlag:
        return text.trimmed() == QLatin1String("1");
    case Kind::NonZeroFlag:
        return Utils::Val(text) != 0.0;
    case Kind::Text:
    case Kind::Whole:
        break;
    }
    return false;
}

qint64 readWhole(const WholeRange &range, const QString &text)
{
    const double v = Utils::Val(range.trimmedFirst ? text.trimmed() : text);
    if (!std::isfinite(v))
        return range.fallback;
    const double r = std::nearbyint(v); // halves to the even neighbour
    if (range.hugeIsFallback && !(r >= -TwoPow63 && r < TwoPow63))
        return range.fallback;
    if (r < double(range.min))
        return range.below;
    if (r > double(range.max))
        return range.max;
    return qint64(r);
}

QString text(Id id, bool *ok)
{
    return SettingsStore::GetSetupValue(name(id), ok);
}

bool flag(Id id, bool *ok)
{
    return readFlag(key(id).kind, text(id, ok));
}

qint64 whole(Id id, bool *ok)
{
    return readWhole(key(id).range, text(id, ok));
}

} // namespace Settings
