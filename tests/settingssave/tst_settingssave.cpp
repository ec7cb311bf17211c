// The settings saves keep the current settings in step with the store: a
// committed save replaces them, a failed one leaves them as they were.
#include "AppState.h"
#include "DbAccess.h"
#include "SettingsQueries.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>
#include <memory>

using TestSupport::ProgramDir;

namespace {

// The tab with kitchen printing on and only `station` ticked; the others
// carry values of their own so a mixed-up station shows.
SettingsQueries::OtherSettings kitchenWith(int station, const QString &printer, const QString &copies)
{
    SettingsQueries::OtherSettings v;
    v.companyName = QStringLiteral("青禾KTV");
    v.useKitchen = true;
    const int order[] = {1, 3, 4, 5, 2};
    for (int i = 0; i < 5; ++i) {
        const int n = order[i];
        v.stations[i] = n == station ? SettingsQueries::StationValues{n, true, printer, copies}
                                     : SettingsQueries::StationValues{n, false, QStringLiteral("Other"), "9"};
    }
    v.endBillNum = v.outSaleNum = QStringLiteral("1");
    return v;
}

QString stored(const QString &key)
{
    return SettingsStore::GetSetupValue(key);
}

} // namespace

class TestSettingsSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<ProgramDir>();
        SettingsStore::InitSetup();
        SystemInfo::SetSetupValue({});
        SystemInfo::ThisCompanyName.clear();
        AppState::ThisOperatorName = QStringLiteral("admin");
    }
    void cleanup() { m_dir.reset(); }

    void eachStationRoundTrips_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("copies"); // as the box gives it
        QTest::addColumn<QString>("copiesKey");
        QTest::addColumn<int>("copiesHeld"); // rounded, halves to even
        QTest::newRow("station 1") << 1 << "厨房"
                                   << "3"
                                   << "HCNum" << 3;
        QTest::newRow("station 2, the bar's keys") << 2 << "Bar"
                                                   << "2.5"
                                                   << "btNum" << 2;
        QTest::newRow("station 3") << 3 << "P3"
                                   << "3.5"
                                   << "HCNum3" << 4;
        QTest::newRow("station 4") << 4 << "P4"
                                   << "7"
                                   << "HCNum4" << 7;
        QTest::newRow("station 5") << 5 << "P5"
                                   << "1"
                                   << "HCNum5" << 1;
    }

    void eachStationRoundTrips()
    {
        QFETCH(int, station);
        QFETCH(QString, printer);
        QFETCH(QString, copies);
        QFETCH(QString, copiesKey);
        QFETCH(int, copiesHeld);
        SettingsQueries::saveOtherSettings(kitchenWith(station, printer, copies));
        QCOMPARE(stored(copiesKey), copies);

        const SystemInfo::SetupValueRecord saved = SystemInfo::SetupValue();
        QVERIFY(saved.IsUseHC);
        for (int n = 1; n <= 5; ++n) {
            const SystemInfo::KitchenStation &s = saved.station(n);
            QCOMPARE(s.enabled, n == station);
            QCOMPARE(s.printer, n == station ? printer : QStringLiteral("Other"));
            QCOMPARE(s.copies, n == station ? copiesHeld : 9);
        }
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));

        // The next start loads exactly what the save left current.
        SystemInfo::SetSetupValue({});
        TestSupport::MessageRecorder rec;
        QVERIFY(SystemInfo::LoadSetupValue());
        QVERIFY(SystemInfo::SetupValue() == saved);
        QVERIFY(rec.shown.isEmpty());
    }

    // With kitchen printing off the stations are neither written nor changed.
    void kitchenOffKeepsTheStations()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseHC = true;
            s.station(3) = {true, QStringLiteral("P3"), 2};
        });
        SettingsQueries::OtherSettings v = kitchenWith(4, QStringLiteral("P4"), QStringLiteral("5"));
        v.useKitchen = false;
        SettingsQueries::saveOtherSettings(v);
        QCOMPARE(SystemInfo::SetupValue().IsUseHC, false);
        QCOMPARE(SystemInfo::SetupValue().station(3).printer, QStringLiteral("P3"));
        QCOMPARE(SystemInfo::SetupValue().station(4).enabled, false);
        QCOMPARE(stored("IsHC4"), QString());
    }

    void failedSaveLeavesTheCurrentSettings_data()
    {
        QTest::addColumn<int>("save");
        QTest::newRow("other settings") << 0;
        QTest::newRow("discount") << 1;
        QTest::newRow("checkout defaults") << 2;
    }

    // Every write failing in turn: nothing in memory moves until the run
    // that goes through, which then changes it.
    void failedSaveLeavesTheCurrentSettings()
    {
        QFETCH(int, save);
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.AllDiscount = 0.9;
            s.LockTime = 5;
            s.station(2) = {true, QStringLiteral("Bar"), 1};
        });
        SystemInfo::ThisCompanyName = QStringLiteral("old");
        const SystemInfo::SetupValueRecord before = SystemInfo::SetupValue();
        int failed = 0, saved = 0;
        QStringList moved;
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"pSetup", "CompanyInfo"}, [&] {
            bool ok = true;
            try {
                if (save == 0)
                    SettingsQueries::saveOtherSettings(kitchenWith(2, QStringLiteral("New"), QStringLiteral("4")));
                else if (save == 1)
                    SettingsQueries::saveDiscount(QStringLiteral("0"), true, QStringLiteral("0.7"), QString());
                else
                    SettingsQueries::saveCheckoutDefaults(QStringLiteral("1"), QStringLiteral("20.6"));
            } catch (const DbError &) {
                ok = false;
            }
            if (ok) {
                ++saved;
                return;
            }
            ++failed;
            if (SystemInfo::SetupValue() != before || SystemInfo::ThisCompanyName != QStringLiteral("old"))
                moved << QStringLiteral("write %1").arg(failed);
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(", ")));
        QVERIFY(failed >= 2);
        QCOMPARE(saved, 1);
        const SystemInfo::SetupValueRecord &now = SystemInfo::SetupValue();
        if (save == 0) {
            QCOMPARE(now.station(2).printer, QStringLiteral("New"));
            QCOMPARE(now.station(2).copies, 4);
            QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));
        } else if (save == 1) {
            QCOMPARE(now.IsAllDiscount, true);
            QCOMPARE(now.AllDiscount, 0.7);
        } else {
            QCOMPARE(stored("LockTime"), QStringLiteral("20"));
            QCOMPARE(now.LockTime, 21);
        }
    }

    void lockTimeReload()
    {
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 8; });
        QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("LockTime"), QStringLiteral("12.5")));
        QCOMPARE(SettingsQueries::reloadLockTime().value_or("none"), QStringLiteral("12.5"));
        QCOMPARE(SystemInfo::SetupValue().LockTime, 12);

        // A store that cannot be read changes nothing.
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        QVERIFY(!SettingsQueries::reloadLockTime());
        QCOMPARE(SystemInfo::SetupValue().LockTime, 12);
    }
    void oneSettingJoinsTheCallersTransaction()
    {
        // On its own it is stored.
        SettingsQueries::saveSetting(Settings::Id::IsPrintThis, QStringLiteral("1"));
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("IsPrintThis")), QStringLiteral("1"));
        // Inside a caller's transaction it goes when the caller rolls back.
        {
            DbAccess::Transaction tr;
            SettingsQueries::saveSetting(Settings::Id::IsPrintThis, QStringLiteral("0"));
        }
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("IsPrintThis")), QStringLiteral("1"));
        // A store that refuses it raises naming the key.
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        try {
            SettingsQueries::saveSetting(Settings::Id::RefurbishTime, QStringLiteral("5"));
            QFAIL("a refused setting must raise");
        } catch (const DbError &e) {
            QCOMPARE(e.description(), QStringLiteral("设置没有保存：RefurbishTime"));
        }
        QVERIFY(!DbAccess::InTransaction());
    }
};

QEL_TEST_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
