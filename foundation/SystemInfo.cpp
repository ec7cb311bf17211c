#include "SystemInfo.h"

#include "DbAccess.h"
#include "SettingsStore.h"
#include "Utils.h"

#include <QPrinterInfo>
#include <cmath>

namespace mdThis {

namespace {
struct LoadError
{
    qint64 number;
    QString description;
};

QString read(const QString &key)
{
    bool ok = false;
    const QString text = mdZRDll::GetSetupValue(key, &ok);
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

void loadFlag(const QString &key, int &field)
{
    field = SetupFlag(read(key));
}
} // namespace

int SetupFlag(const QString &text)
{
    return ZRmdCommon::Val(text) == 1.0 ? 1 : 0;
}

bool SetupShort(const QString &text, int *result)
{
    const double v = ZRmdCommon::Val(text);
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v); // halves to the even neighbour
    if (r < -32768.0 || r > 32767.0)
        return false;
    *result = static_cast<int>(r);
    return true;
}

bool LoadSetupValue()
{
    SetupValueRecord &s = SetupValue;
    QStringList bad;
    g_badValues = &bad;
    struct Reset
    {
        ~Reset() { g_badValues = nullptr; }
    } reset;
    try {
        s.AllDiscount = ZRmdCommon::Val(read(QStringLiteral("AllDiscount")));
        loadShort(QStringLiteral("LockTime"), s.LockTime);
        loadFlag(QStringLiteral("IsAllDiscount"), s.IsAllDiscount);
        loadFlag(QStringLiteral("IsUseWareHouse"), s.IsUseWareHouse);
        loadFlag(QStringLiteral("IsDBBackup"), s.IsDBBackup);
        loadFlag(QStringLiteral("PrintStartBill"), s.PrintStartBill);
        loadFlag(QStringLiteral("PrintEndBill"), s.PrintEndBill);
        loadFlag(QStringLiteral("PrintChongzhi"), s.PrintChongzhi);
        loadFlag(QStringLiteral("IsUseHC"), s.IsUseHC);
        loadShort(QStringLiteral("IsHC"), s.IsHC);
        loadShort(QStringLiteral("IsBT"), s.IsBT);
        loadShort(QStringLiteral("HCNum"), s.HCNum);
        loadShort(QStringLiteral("btNum"), s.BTNum);
        s.PrinterHC = read(QStringLiteral("PrinterHC"));
        s.PrinterBT = read(QStringLiteral("PrinterBT"));
        loadShort(QStringLiteral("IsHC3"), s.IsHC3);
        loadShort(QStringLiteral("HCNum3"), s.HCNum3);
        s.PrinterHC3 = read(QStringLiteral("PrinterHC3"));
        loadShort(QStringLiteral("IsHC4"), s.IsHC4);
        loadShort(QStringLiteral("HCNum4"), s.HCNum4);
        s.PrinterHC4 = read(QStringLiteral("PrinterHC4"));
        loadShort(QStringLiteral("IsHC5"), s.IsHC5);
        loadShort(QStringLiteral("HCNum5"), s.HCNum5);
        s.PrinterHC5 = read(QStringLiteral("PrinterHC5"));
        if (!bad.isEmpty()) {
            ZRmdCommon::ShowUnexpectedError(
                ZRmdCommon::OverflowErrorNumber, QStringLiteral("Overflow: ") + bad.join(QStringLiteral("; ")),
                QStringLiteral("LoadSetupValue"), QStringLiteral("mdThis"), ZRmdCommon::ErrorPlace::Module);
            return false;
        }
        return true;
    } catch (const LoadError &e) {
        ZRmdCommon::ShowUnexpectedError(e.number, e.description, QStringLiteral("LoadSetupValue"),
                                        QStringLiteral("mdThis"), ZRmdCommon::ErrorPlace::Module);
        return false;
    }
}

void LoadCompanyInfo()
{
    RecordSet rs = ZRmdDbAccess::GetRecordSet(QStringLiteral("select * from CompanyInfo"));
    if (!rs.isValid() || rs.isEmpty())
        return;
    rs.moveFirst();
    ThisCompanyName = rs.text(QStringLiteral("CompanyName"));
    ThisCompanyAddress = rs.text(QStringLiteral("companyaddress"));
    ThisCompanyPhone = rs.text(QStringLiteral("phone"));
}

void LoadSystemInfo()
{
    // Each step on its own: one that fails must not keep the others from running.
    try {
        DefaultPrinterName = QPrinterInfo::defaultPrinterName();
    } catch (...) {}
    try {
        ZRmdMain::InitSetupObject();
    } catch (...) {}
    try {
        LoadSetupValue();
    } catch (...) {}
    try {
        LoadCompanyInfo();
    } catch (...) {}
}

} // namespace mdThis

namespace ZRmdMain {

void InitSetupObject()
{
    mdZRDll::InitSetup();
}

} // namespace ZRmdMain
