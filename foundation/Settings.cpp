/*
 * Holds the table of every settings key and reads stored texts through it. Each Key row pairs an
 * Id with its stored name, its reading Kind, a WholeRange for Whole keys and, for keys the current
 * settings record holds, a function giving a pointer to that record's field. The row order is the
 * order in which LoadSetupValue walks keys(). text, flag and whole fetch a key's text from
 * SettingsStore and read it with readFlag or readWhole. adopt writes a read value into a
 * SetupValueRecord and sets or clears that key's bit in damagedKeys.
 */
#include "Settings.h"

#include "SettingsStore.h"
#include "StoredFigure.h"
#include "Utils.h"

#include <cmath>
#include <iterator>

namespace Settings {

namespace {

// Builds a Field for a top-level member: the template argument is a pointer to member, so each
// instantiation is a plain function whose address fits a Key row.
template<auto Member>
FieldRef field(SetupValueRecord &r)
{
    return &(r.*Member);
}

// Station is 1-based, since station(n) indexes Stations[n - 1], so only 1 to 5 are valid here.
template<int Station, auto Member>
FieldRef stationField(SetupValueRecord &r)
{
    return &(r.station(Station).*Member);
}

// Copies: anything below 1 reads 1 (the default), above 999 reads 999, and the text is read
// without trimming.
constexpr WholeRange CopiesRange{1, 999, 1, false, false};
// Refresh: read after trimming; below 3 or beyond 64 bits reads 0, so "2" gives 0 while " 70 "
// gives 65.
constexpr WholeRange RefreshRange{3, MaxRefreshSeconds, 0, true, true};

constexpr auto Enabled = &KitchenStation::enabled;
constexpr auto StationPrinter = &KitchenStation::printer;
constexpr auto Copies = &KitchenStation::copies;

// key() returns the first row with an id, so every Id needs a row here; only rows with a field are
// loaded into the record, the others are read where they are used.
const Key Keys[] = {
    {Id::PayMoneyFormat, "PayMoneyFormat", Kind::Text, {}, nullptr},
    {Id::Printer, "Printer", Kind::Text, {}, nullptr},
    {Id::PrinterYM, "PrinterYM", Kind::Text, {}, nullptr},
    {Id::IndustryCategory, "IndustryCategory", Kind::NonZeroFlag, {}, nullptr},
    {Id::EndBillNum, "EndBillNum", Kind::Whole, CopiesRange, nullptr},
    {Id::OutSaleNum, "OutSaleNum", Kind::Whole, CopiesRange, nullptr},
    {Id::HClose, "HClose", Kind::TrimmedFlag, {}, nullptr},
    {Id::PrintOutSale, "PrintOutSale", Kind::ExactFlag, {}, nullptr},
    {Id::PrintExpenseEndBill, "PrintExpenseEndBill", Kind::ExactFlag, {}, nullptr},
    {Id::IsPrintThis, "IsPrintThis", Kind::Flag, {}, nullptr},
    {Id::RefurbishTime, "RefurbishTime", Kind::Whole, RefreshRange, nullptr},
    {Id::LogType, "LogType", Kind::NonZeroFlag, {}, nullptr},
    {Id::LogSaveNumber, "LogSaveNumber", Kind::Text, {}, nullptr},

    {Id::AllDiscount, "AllDiscount", Kind::Number, {}, &field<&SetupValueRecord::AllDiscount>},
    {Id::LockTime, "LockTime", Kind::Short, {}, &field<&SetupValueRecord::LockTime>},
    {Id::IsAllDiscount, "IsAllDiscount", Kind::Flag, {}, &field<&SetupValueRecord::IsAllDiscount>},
    {Id::IsUseWareHouse, "IsUseWareHouse", Kind::Flag, {}, &field<&SetupValueRecord::IsUseWareHouse>},
    {Id::IsDBBackup, "IsDBBackup", Kind::Flag, {}, &field<&SetupValueRecord::IsDBBackup>},
    {Id::PrintStartBill, "PrintStartBill", Kind::Flag, {}, &field<&SetupValueRecord::PrintStartBill>},
    {Id::PrintEndBill, "PrintEndBill", Kind::Flag, {}, &field<&SetupValueRecord::PrintEndBill>},
    {Id::PrintChongzhi, "PrintChongzhi", Kind::Flag, {}, &field<&SetupValueRecord::PrintChongzhi>},
    {Id::IsUseHC, "IsUseHC", Kind::Flag, {}, &field<&SetupValueRecord::IsUseHC>},

    {Id::IsHC, "IsHC", Kind::ShortFlag, {}, &stationField<1, Enabled>},
    {Id::IsBT, "IsBT", Kind::ShortFlag, {}, &stationField<2, Enabled>},
    {Id::HCNum, "HCNum", Kind::Short, {}, &stationField<1, Copies>},
    {Id::btNum, "btNum", Kind::Short, {}, &stationField<2, Copies>},
    {Id::PrinterHC, "PrinterHC", Kind::Text, {}, &stationField<1, StationPrinter>},
    {Id::PrinterBT, "PrinterBT", Kind::Text, {}, &stationField<2, StationPrinter>},
    {Id::IsHC3, "IsHC3", Kind::ShortFlag, {}, &stationField<3, Enabled>},
    {Id::HCNum3, "HCNum3", Kind::Short, {}, &stationField<3, Copies>},
    {Id::PrinterHC3, "PrinterHC3", Kind::Text, {}, &stationField<3, StationPrinter>},
    {Id::IsHC4, "IsHC4", Kind::ShortFlag, {}, &stationField<4, Enabled>},
    {Id::HCNum4, "HCNum4", Kind::Short, {}, &stationField<4, Copies>},
    {Id::PrinterHC4, "PrinterHC4", Kind::Text, {}, &stationField<4, StationPrinter>},
    {Id::IsHC5, "IsHC5", Kind::ShortFlag, {}, &stationField<5, Enabled>},
    {Id::HCNum5, "HCNum5", Kind::Short, {}, &stationField<5, Copies>},
    {Id::PrinterHC5, "PrinterHC5", Kind::Text, {}, &stationField<5, StationPrinter>},
};

// Indexed by station minus one; each entry names that station's enabled, printer and copies keys,
// as stationIds returns them.
const StationIds Stations[KitchenStationCount] = {
    {Id::IsHC, Id::PrinterHC, Id::HCNum},    {Id::IsBT, Id::PrinterBT, Id::btNum},
    {Id::IsHC3, Id::PrinterHC3, Id::HCNum3}, {Id::IsHC4, Id::PrinterHC4, Id::HCNum4},
    {Id::IsHC5, Id::PrinterHC5, Id::HCNum5},
};

// 2 to the 63rd, exact as a double: a rounded value at or above it, or below its negative, does
// not fit a qint64.
constexpr double TwoPow63 = 9223372036854775808.0;

// The damaged keys are bits of one 64-bit word.
static_assert(int(Id::PrinterHC5) < 64);

} // namespace

KeyList keys()
{
    return {std::begin(Keys), std::end(Keys)};
}

// Linear search over the table; an id with no row reaches Q_UNREACHABLE, so a new Id needs a row
// in Keys.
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

// Out-of-range stations are clamped, not rejected: 0 gives station 1's keys and 9 gives station
// 5's.
StationIds stationIds(int station)
{
    return Stations[qBound(1, station, KitchenStationCount) - 1];
}

bool isDamaged(const QString &text)
{
    return StoredFigure::readSetting(text).damaged;
}

QString damagedText(Id id, const QString &undone)
{
    QString caption;
    switch (id) {
    case Id::EndBillNum:
        caption = QStringLiteral("结帐单据打印份数");
        break;
    case Id::OutSaleNum:
        caption = QStringLiteral("外卖单据打印份数");
        break;
    case Id::LockTime:
        caption = QStringLiteral("锁定时间");
        break;
    case Id::LogSaveNumber:
        caption = QStringLiteral("日志保留数");
        break;
    // Any station's copies key gets a numbered caption; other ids keep an empty caption and fall
    // back to the key name below.
    default:
        for (int n = 1; n <= KitchenStationCount; ++n)
            if (stationIds(n).copies == id)
                caption = QStringLiteral("后厨打印机%1打印份数").arg(n);
        break;
    }
    if (caption.isEmpty())
        caption = name(id);
    // The stored text is fetched from the store again, so the message shows what is stored at this
    // moment.
    return QStringLiteral("设置“%1”（%2）数据已损坏（存为“%3”），不是有效的数字，%4！请先修正这个设置。")
        .arg(caption, name(id), text(id), undone);
}

bool readFlag(Kind kind, const QString &text)
{
    switch (kind) {
    case Kind::Flag:
        // Damage is checked first, so a damaged text reads off whatever number it starts with,
        // while "1.0" reads on.
        return !isDamaged(text) && Utils::val(text) == 1.0;
    case Kind::ExactFlag:
        // Plain text comparison: "1.0" and " 1" are off here.
        return text == QLatin1String("1");
    case Kind::TrimmedFlag:
        return text.trimmed() == QLatin1String("1");
    case Kind::NonZeroFlag:
        return !isDamaged(text) && Utils::val(text) != 0.0;
    // Through readShort: a damaged text reads 0 and so off, and a number past 16 bits makes
    // readShort fail, which is off too.
    case Kind::ShortFlag: {
        int v = 0;
        return readShort(text, &v) && v == 1;
    }
    // Kinds that are not flags always read off.
    case Kind::Text:
    case Kind::Whole:
    case Kind::Short:
    case Kind::Number:
        break;
    }
    return false;
}

std::optional<qint64> readWhole(const WholeRange &range, const QString &text)
{
    // A damaged text gives no value at all, unlike a non-finite or out-of-range number, which
    // gives def or max.
    if (isDamaged(text))
        return std::nullopt;
    const double v = Utils::val(range.trimmedFirst ? text.trimmed() : text);
    if (!std::isfinite(v))
        return range.def;
    const double r = std::nearbyint(v); // halves to the even neighbour
    // The negated test also catches NaN; with CopiesRange 1e30 falls through to the max test and
    // reads 999, while with RefreshRange it reads 0 here.
    if (range.hugeIsDefault && !(r >= -TwoPow63 && r < TwoPow63))
        return range.def;
    // Below min reads def, not min: with CopiesRange "0" and "-5" both read 1 because def is 1.
    if (r < double(range.min))
        return range.def;
    if (r > double(range.max))
        return range.max;
    // r lies between min and max here, so the cast cannot overflow.
    return qint64(r);
}

bool readShort(const QString &text, int *result, bool *damaged)
{
    const bool unreadable = isDamaged(text);
    if (damaged)
        *damaged = unreadable;
    // A damaged text counts as read: the result is 0 and true is returned, so adopt stores 0 for
    // it.
    if (unreadable) {
        *result = 0;
        return true;
    }
    const double v = Utils::val(text);
    // Infinite or NaN readings fail and leave *result unchanged.
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v); // halves to the even neighbour
    // The check comes after rounding: 32767.5 rounds to 32768 and fails, while -32768.5 rounds to
    // -32768 and fits.
    if (r < double(ShortMin) || r > double(ShortMax))
        return false;
    *result = static_cast<int>(r);
    return true;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString text(Id id, bool *ok)
{
    return SettingsStore::GetSetupValue(name(id), ok);
}

bool flag(Id id, bool *ok)
{
    return readFlag(key(id).kind, text(id, ok));
}

std::optional<qint64> whole(Id id, bool *ok)
{
    return readWhole(key(id).range, text(id, ok));
}

bool store(Id id, const QString &text)
{
    return SettingsStore::SaveSetupValue(name(id), text);
}

bool adopt(SetupValueRecord &into, Id id, const QString &text)
{
    const Key &k = key(id);
    // Keys read where they are used change nothing and never touch damagedKeys.
    if (!k.field)
        return true;
    struct Taker
    {
        const Key &k;
        const QString &text;
        bool operator()(std::monostate) const { return true; }
        bool operator()(bool *f) const
        {
            // A station's flag past 16 bits keeps its old value like a count.
            int unused = 0;
            // Only ShortFlag is range-checked; the other flag kinds always store their reading.
            if (k.kind == Kind::ShortFlag && !readShort(text, &unused))
                return false;
            *f = readFlag(k.kind, text);
            return true;
        }
        bool operator()(int *f) const { return readShort(text, f); }
        // A damaged text stores 0, not the number it starts with.
        bool operator()(double *f) const
        {
            *f = isDamaged(text) ? 0 : Utils::val(text);
            return true;
        }
        bool operator()(QString *f) const
        {
            *f = text;
            return true;
        }
    };
    // The variant's pointer type picks the matching operator; a false return leaves both the field
    // and its damaged bit as they were.
    if (!std::visit(Taker{k, text}, k.field(into)))
        return false;
    // Text keys are never marked, so a stored printer name is kept as is; every other kind sets or
    // clears its bit on each successful adopt.
    into.setDamaged(id, k.kind != Kind::Text && isDamaged(text));
    return true;
}

bool SetupValueRecord::damaged(Id id) const
{
    return (damagedKeys >> int(id)) & 1U;
}

void SetupValueRecord::setDamaged(Id id, bool on)
{
    // Every Id is below 64, so the shift stays within the 64-bit word.
    const quint64 bit = quint64(1) << int(id);
    damagedKeys = on ? (damagedKeys | bit) : (damagedKeys & ~bit);
}

bool SetupValueRecord::operator==(const SetupValueRecord &o) const
{
    // damagedKeys is compared too, so two records with equal values still differ when only one
    // marks a key damaged.
    if (AllDiscount != o.AllDiscount || LockTime != o.LockTime || IsAllDiscount != o.IsAllDiscount
        || IsUseWareHouse != o.IsUseWareHouse || IsDBBackup != o.IsDBBackup || PrintStartBill != o.PrintStartBill
        || PrintEndBill != o.PrintEndBill || PrintChongzhi != o.PrintChongzhi || IsUseHC != o.IsUseHC
        || damagedKeys != o.damagedKeys)
        return false;
    for (int i = 0; i < KitchenStationCount; ++i) {
        // Stations here is the record's own array, which hides the file's StationIds table inside
        // this member.
        const KitchenStation &a = Stations[i], &b = o.Stations[i];
        if (a.enabled != b.enabled || a.printer != b.printer || a.copies != b.copies)
            return false;
    }
    return true;
}

} // namespace Settings
