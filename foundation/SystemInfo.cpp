#include "SystemInfo.h"

#include "DbAccess.h"
#include "SettingsStore.h"
#include "Utils.h"

#include <QPrinterInfo>
#include <cmath>

namespace SystemInfo {

namespace {
struct LoadError
{
    qint64 number;
    QString description;
};

QString read(const QString &key)
{
    bool ok = false;
    const QString text = SettingsStore::GetSetupValue(key, &ok);
    if (!ok)
        throw LoadError{-2147467259, QStringLiteral("设置存储不能读取：") + key};
    return text;
}

// Values that did not fit their field; the field keeps its old value and
// loading goes on, so one bad value cannot leave later stations unloaded.
QStringList *g_badValues = nullptr;

void loadShort(const QString &key, int &field)
{
    int v = 0;
    const QString text = read(key);
    if (!SetupShort(text, &v)) {
        if (g_badValues)
            g_badValues->append(key + QStringLiteral(" = ") + text);
        return;
    }
    field = v;
}

void loadFlag(const QString &key, bool &field)
{
    field = SetupFlag(read(key)) == 1;
}

// A station's flag is a whole number like the copies, on only when it is 1.
void loadStationFlag(const QString &key, bool &field)
{
    int v = field ? 1 : 0;
    loadShort(key, v);
    field = v == 1;
}

SetupValueRecord g_setupValue;

const KitchenStationKeys StationKeys[KitchenStationCount] = {
    {"IsHC", "PrinterHC", "HCNum"},    {"IsBT", "PrinterBT", "btNum"},    {"IsHC3", "PrinterHC3", "HCNum3"},
    {"IsHC4", "PrinterHC4", "HCNum4"}, {"IsHC5", "PrinterHC5", "HCNum5"},
};
} // namespace

int SetupFlag(const QString &text)
{
    return Utils::Val(text) == 1.0 ? 1 : 0;
}

bool SetupShort(const QString &text, int *result)
{
    const double v = Utils::Val(text);
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v); // halves to the even neighbour
    if (r < -32768.0 || r > 32767.0)
        return false;
    *result = static_cast<int>(r);
    return true;
}

const KitchenStationKeys &kitchenStationKeys(int station)
{
    return StationKeys[qBound(1, station, KitchenStationCount) - 1];
}

bool SetupValueRecord::operator==(const SetupValueRecord &o) const
{
    if (AllDiscount != o.AllDiscount || LockTime != o.LockTime || IsAllDiscount != o.IsAllDiscount
        || IsUseWareHouse != o.IsUseWareHouse || IsDBBackup != o.IsDBBackup || PrintStartBill != o.PrintStartBill
        || PrintEndBill != o.PrintEndBill || PrintChongzhi != o.PrintChongzhi || IsUseHC != o.IsUseHC)
        return false;
    for (int i = 0; i < KitchenStationCount; ++i) {
        const KitchenStation &a = Stations[i], &b = o.Stations[i];
        if (a.enabled != b.enabled || a.printer != b.printer || a.copies != b.copies)
            return false;
    }
    return true;
}

const SetupValueRecord &SetupValue()
{
    return g_setupValue;
}

void SetSetupValue(const SetupValueRecord &value)
{
    g_setupValue = value;
}

Result LoadSetupValue()
{
    // Filled on a copy that becomes current before any box: whatever loaded
    // before a failure counts.
    SetupValueRecord s = g_setupValue;
    QStringList bad;
    g_badValues = &bad;
    struct Reset
    {
        ~Reset() { g_badValues = nullptr; }
    } reset;
    auto key = [](int station, const char *KitchenStationKeys::*which) {
        return QString::fromLatin1(kitchenStationKeys(station).*which);
    };
    try {
        s.AllDiscount = Utils::Val(read(QStringLiteral("AllDiscount")));
        loadShort(QStringLiteral("LockTime"), s.LockTime);
        loadFlag(QStringLiteral("IsAllDiscount"), s.IsAllDiscount);
        loadFlag(QStringLiteral("IsUseWareHouse"), s.IsUseWareHouse);
        loadFlag(QStringLiteral("IsDBBackup"), s.IsDBBackup);
        loadFlag(QStringLiteral("PrintStartBill"), s.PrintStartBill);
        loadFlag(QStringLiteral("PrintEndBill"), s.PrintEndBill);
        loadFlag(QStringLiteral("PrintChongzhi"), s.PrintChongzhi);
        loadFlag(QStringLiteral("IsUseHC"), s.IsUseHC);
        // The first two stations load interleaved, the others one after another.
        for (int n : {1, 2})
            loadStationFlag(key(n, &KitchenStationKeys::enabled), s.station(n).enabled);
        for (int n : {1, 2})
            loadShort(key(n, &KitchenStationKeys::copies), s.station(n).copies);
        for (int n : {1, 2})
            s.station(n).printer = read(key(n, &KitchenStationKeys::printer));
        for (int n = 3; n <= KitchenStationCount; ++n) {
            loadStationFlag(key(n, &KitchenStationKeys::enabled), s.station(n).enabled);
            loadShort(key(n, &KitchenStationKeys::copies), s.station(n).copies);
            s.station(n).printer = read(key(n, &KitchenStationKeys::printer));
        }
        g_setupValue = s;
        if (!bad.isEmpty())
            return Result::failed(Utils::ModuleErrorText(Utils::OverflowErrorNumber,
                                                         QStringLiteral("Overflow: ") + bad.join(QStringLiteral("; ")),
                                                         QStringLiteral("LoadSetupValue"), QStringLiteral("mdThis")));
        return Result::done();
    } catch (const LoadError &e) {
        g_setupValue = s;
        return Result::failed(Utils::ModuleErrorText(e.number, e.description, QStringLiteral("LoadSetupValue"),
                                                     QStringLiteral("mdThis")));
    }
}

void LoadCompanyInfo()
{
    RecordSet rs = DbAccess::Query(QStringLiteral("select * from CompanyInfo"));
    if (rs.isEmpty())
        return;
    rs.moveFirst();
    ThisCompanyName = rs.text(QStringLiteral("CompanyName"));
    ThisCompanyAddress = rs.text(QStringLiteral("companyaddress"));
    ThisCompanyPhone = rs.text(QStringLiteral("phone"));
}

QStringList LoadSystemInfo()
{
    QStringList boxes;
    // Each step on its own: one that fails must not keep the others from running.
    try {
        DefaultPrinterName = QPrinterInfo::defaultPrinterName();
    } catch (...) {}
    try {
        SystemInfo::InitSetupObject();
    } catch (...) {}
    try {
        const Result settings = LoadSetupValue();
        if (!settings)
            boxes << settings.reason();
    } catch (...) {}
    try {
        LoadCompanyInfo();
    } catch (const DbError &e) {
        boxes << Utils::ModuleErrorText(e.number(), e.description(), e.procedure(), QStringLiteral("ZRmdDbAccess"));
    } catch (...) {}
    return boxes;
}

} // namespace SystemInfo

namespace SystemInfo {

void InitSetupObject()
{
    SettingsStore::InitSetup();
}

} // namespace SystemInfo
