#include "SystemInfo.h"

#include "DbAccess.h"
#include "ErrorText.h"
#include "NotedFailures.h"
#include "RecordSet.h"
#include "Result.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "Utils.h"

namespace SystemInfo {

namespace {
SetupValueRecord g_setupValue;
} // namespace

const SetupValueRecord &SetupValue()
{
    return g_setupValue;
}

void setSetupValue(const SetupValueRecord &value)
{
    g_setupValue = value;
}

Result<void> LoadSetupValue()
{
    // Filled on a copy that becomes current before any box: whatever loaded
    // before a failure counts.
    SetupValueRecord s = g_setupValue;
    // Values that did not fit their field; the field keeps its old value and
    // loading goes on, so one bad value cannot leave later stations unloaded.
    QStringList bad;
    for (const Settings::Key &k : Settings::keys()) {
        if (!k.field)
            continue;
        bool ok = false;
        const QString text = Settings::text(k.id, &ok);
        if (!ok) {
            g_setupValue = s;
            return Failure::error(-2147467259, QStringLiteral("设置存储不能读取：") + QString::fromLatin1(k.name),
                                  QStringLiteral("LoadSetupValue"), QStringLiteral("mdThis"),
                                  ErrorText::ErrorPlace::Module);
        }
        if (!Settings::adopt(s, k.id, text))
            bad << QString::fromLatin1(k.name) + QStringLiteral(" = ") + text;
    }
    g_setupValue = s;
    // Told once, at the load: every checkout after it frees the room.
    std::optional<Failure> lockTime;
    if (s.damaged(Settings::Id::LockTime))
        lockTime = Failure::refusal(Settings::damagedText(Settings::Id::LockTime, QStringLiteral("结帐后包厢不锁定")));
    if (!bad.isEmpty()) {
        Failure overflow = Failure::error(
            Utils::OverflowErrorNumber, QStringLiteral("Overflow: ") + bad.join(QStringLiteral("; ")),
            QStringLiteral("LoadSetupValue"), QStringLiteral("mdThis"), ErrorText::ErrorPlace::Module);
        return lockTime ? overflow.after(*lockTime) : overflow;
    }
    if (lockTime)
        return *lockTime;
    return {};
}

void LoadCompanyInfo()
{
    RecordSet rs = DbAccess::query(QStringLiteral("select * from CompanyInfo"));
    if (rs.isEmpty())
        return;
    rs.moveFirst();
    ThisCompanyName = rs.text(QStringLiteral("CompanyName"));
    ThisCompanyAddress = rs.text(QStringLiteral("companyaddress"));
    ThisCompanyPhone = rs.text(QStringLiteral("phone"));
}

void runLoadStep(const QString &procedure, const std::function<void()> &step)
{
    NotedFailures::runStep(step, procedure, QStringLiteral("mdThis"), ErrorText::ErrorPlace::Module);
}

void LoadSystemInfo()
{
    // Each step on its own: one that fails must not keep the others from running.
    runLoadStep(QStringLiteral("InitSetupObject"), [] { SystemInfo::InitSetupObject(); });
    runLoadStep(QStringLiteral("LoadSetupValue"), [] {
        const Result<void> settings = LoadSetupValue();
        if (!settings)
            NotedFailures::add(settings.failure());
    });
    runLoadStep(QStringLiteral("LoadCompanyInfo"), [] { NotedFailures::tolerate(LoadCompanyInfo); });
}

} // namespace SystemInfo

namespace SystemInfo {

void InitSetupObject()
{
    SettingsStore::InitSetup();
}

} // namespace SystemInfo
