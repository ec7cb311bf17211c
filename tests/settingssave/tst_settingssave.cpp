// The settings saves keep the current settings in step with the store: a
// committed save replaces them, a failed one leaves them as they were.
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Failure.h"
#include "RecordSet.h"
#include "Settings.h"
#include "SettingsQueries.h"
#include "SettingsStore.h"
#include "SystemInfo.h"

#include <QTest>
#include <memory>

using TestSupport::ProgramDir;

namespace {

// The tab with kitchen printing on and only `station` ticked; the others
// carry values of their own so a mixed-up station shows.
SettingsQueries::OtherSettings kitchenWith(int station, const QString &printer, const QString &copies)
{
    // Slot i of stations holds station number order[i], so the bar's station 2 sits last; e.g.
    // kitchenWith(2, "Bar", "2.5") puts {2, true, "Bar", "2.5"} in stations[4] and {n, false,
    // "Other", "9"} in every other slot.
    SettingsQueries::OtherSettings v;
    v.companyName = QStringLiteral("青禾KTV");
    v.useKitchen = true;
    // Station numbers are not in slot order, which lets a save that matched stations by slot
    // instead of by number write a ticked station's values under a neighbour's keys.
    const int order[] = {1, 3, 4, 5, 2};
    for (int i = 0; i < 5; ++i) {
        const int n = order[i];
        v.stations[i] = n == station ? SettingsQueries::StationValues{n, true, printer, copies}
                                     : SettingsQueries::StationValues{n, false, QStringLiteral("Other"), "9"};
    }
    // Both bill counts are set to "1" so the save has a figure for every field it writes.
    v.endBillNum = v.outSaleNum = QStringLiteral("1");
    return v;
}

// Reads the text held in the store rather than the in-memory record, so a check can tell what was
// written from what is current.
QString stored(const QString &key)
{
    return SettingsStore::GetSetupValue(key);
}

} // namespace

// Each test gets its own ProgramDir through m_dir, set up in init and released in cleanup.
class TestSettingsSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;

private slots:
    void init()
    {
        // A new ProgramDir for each test, followed by an empty in-memory record and company name,
        // keeps one test's saves from reaching the next.
        m_dir = std::make_unique<ProgramDir>();
        SettingsStore::InitSetup();
        SystemInfo::setSetupValue({});
        SystemInfo::ThisCompanyName.clear();
        AppState::ThisOperatorName = QStringLiteral("admin");
    }
    // Releasing m_dir after each test ends the ProgramDir that init made for it.
    void cleanup() { m_dir.reset(); }

    // Each row ticks one station and names the key its copy count is stored under, together with
    // the count the in-memory record should hold for that text.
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
        // Station 2 stores its count under btNum, not an HC key; "2.5" is held as 2 and "3.5" as 4
        // in the next row, while the store keeps the box text.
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
        // The empty arguments leave the save with nothing beyond the tab's values; the store must
        // keep the copies text as typed, e.g. "2.5" rather than "2".
        QVERIFY(SettingsQueries::saveOtherSettings(kitchenWith(station, printer, copies), {}, {}));
        QCOMPARE(stored(copiesKey), copies);

        const SystemInfo::SetupValueRecord saved = SystemInfo::SetupValue();
        QVERIFY(saved.IsUseHC);
        // All five stations are checked, so the unticked ones must still carry kitchenWith's
        // "Other" and 9, and only the ticked one the row's printer and rounded count.
        for (int n = 1; n <= 5; ++n) {
            const SystemInfo::KitchenStation &s = saved.station(n);
            QCOMPARE(s.enabled, n == station);
            QCOMPARE(s.printer, n == station ? printer : QStringLiteral("Other"));
            QCOMPARE(s.copies, n == station ? copiesHeld : 9);
        }
        // The company name in memory must follow the tab's value once the save commits.
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));

        // The next start loads exactly what the save left current.
        SystemInfo::setSetupValue({});
        // presented gathers the failures shown while it lives; a clean load must show none.
        TestSupport::PresentedFailures presented;
        QVERIFY(SystemInfo::LoadSetupValue());
        // Comparing the whole record proves that loading from the store rebuilds exactly what the
        // save left in memory.
        QVERIFY(SystemInfo::SetupValue() == saved);
        QVERIFY(presented.texts.isEmpty());
    }

    // With kitchen printing off the stations are neither written nor changed.
    void kitchenOffKeepsTheStations()
    {
        // Station 3 starts ticked in memory, so a save that touched the stations would show in it.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.IsUseHC = true;
            s.station(3) = {true, QStringLiteral("P3"), 2};
        });
        SettingsQueries::OtherSettings v = kitchenWith(4, QStringLiteral("P4"), QStringLiteral("5"));
        // Kitchen printing off, although kitchenWith ticked station 4.
        v.useKitchen = false;
        QVERIFY(SettingsQueries::saveOtherSettings(v, {}, {}));
        // IsUseHC itself still follows the tab, while station 3 keeps "P3", station 4 stays
        // unticked and IsHC4 has no stored text.
        QCOMPARE(SystemInfo::SetupValue().IsUseHC, false);
        QCOMPARE(SystemInfo::SetupValue().station(3).printer, QStringLiteral("P3"));
        QCOMPARE(SystemInfo::SetupValue().station(4).enabled, false);
        QCOMPARE(stored("IsHC4"), QString());
    }

    // The index picks which of the four saves the sweep runs: 0 other settings, 1 discount, 2
    // checkout defaults, 3 log retention.
    void failedSaveLeavesTheCurrentSettings_data()
    {
        QTest::addColumn<int>("save");
        QTest::newRow("other settings") << 0;
        QTest::newRow("discount") << 1;
        QTest::newRow("checkout defaults") << 2;
        QTest::newRow("log retention") << 3;
    }

    // Every write failing in turn: nothing in memory moves until the run
    // that goes through, which then changes it.
    void failedSaveLeavesTheCurrentSettings()
    {
        QFETCH(int, save);
        // A known starting record and company name that every save in the sweep would change if it
        // went through.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.AllDiscount = 0.9;
            s.LockTime = 5;
            s.station(2) = {true, QStringLiteral("Bar"), 1};
        });
        SystemInfo::ThisCompanyName = QStringLiteral("old");
        // The snapshot that each failed run is compared against.
        const SystemInfo::SetupValueRecord before = SystemInfo::SetupValue();
        int failed = 0, saved = 0;
        QStringList moved;
        // The lambda runs once for each write into pSetup or CompanyInfo, with that write failing,
        // and then once with none failing; the counters and moved add up over all those runs.
        const TestSupport::FaultSweep sweep = TestSupport::sweepWriteFaults({"pSetup", "CompanyInfo"}, [&] {
            const Result<void> done = save == 0
                ? SettingsQueries::saveOtherSettings(kitchenWith(2, QStringLiteral("New"), QStringLiteral("4")), {}, {})
                : save == 1
                ? SettingsQueries::saveDiscount(QStringLiteral("0"), true, QStringLiteral("0.7"), QString(), {})
                : save == 2
                ? SettingsQueries::saveCheckoutDefaults(QStringLiteral("1"), QStringLiteral("20.6"), false, {})
                : SettingsQueries::saveLogRetention(true, QStringLiteral("500"), {});
            const bool ok = done.ok();
            // A run that went through is only counted here; what it changed is checked after the
            // sweep.
            if (ok) {
                ++saved;
                return;
            }
            ++failed;
            // Any failed run that left the record or company name changed is recorded by its
            // count, so the message names which write it was.
            if (SystemInfo::SetupValue() != before || SystemInfo::ThisCompanyName != QStringLiteral("old"))
                moved << QStringLiteral("write %1").arg(failed);
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(", ")));
        // At least two writes failed in turn and exactly one run went through, so the checks below
        // see that run's values.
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
        } else if (save == 2) {
            // The box text "20.6" leaves "20" in the store but 21 in memory.
            QCOMPARE(stored("LockTime"), QStringLiteral("20"));
            QCOMPARE(now.LockTime, 21);
        } else {
            // The true flag is stored as "1", and the count as its text "500".
            QCOMPARE(stored("LogType"), QStringLiteral("1"));
            QCOMPARE(stored("LogSaveNumber"), QStringLiteral("500"));
        }
    }

    // Inside a caller's transaction a save is the caller's: what memory keeps
    // of it follows the caller's commit, and a rollback leaves both as before.
    void saveInsideACallersTransaction()
    {
        // Start with AllDiscount 0.9 and the company name "old", so that any change is visible.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.AllDiscount = 0.9; });
        SystemInfo::ThisCompanyName = QStringLiteral("old");
        {
            // tr is never committed here, so leaving the block rolls back both saves.
            DbConnection::Transaction tr;
            QVERIFY(SettingsQueries::saveDiscount(QStringLiteral("0"), true, QStringLiteral("0.7"), QString(), {}));
            QVERIFY(
                SettingsQueries::saveOtherSettings(kitchenWith(3, QStringLiteral("P3"), QStringLiteral("2")), {}, {}));
            QVERIFY(DbConnection::inTransaction());
            // Although both saves returned success, memory keeps 0.9 and "old" while the caller's
            // transaction is still open.
            QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.9);
            QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("old"));
        }
        // After the rollback neither key has any stored text, and memory still holds its starting
        // values.
        QCOMPARE(stored("AllDiscount"), QString());
        QCOMPARE(stored("PrinterHC3"), QString());
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.9);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, false);
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("old"));
        {
            // The same two saves again, but this time the caller commits.
            DbConnection::Transaction tr;
            QVERIFY(SettingsQueries::saveDiscount(QStringLiteral("0"), true, QStringLiteral("0.7"), QString(), {}));
            QVERIFY(
                SettingsQueries::saveOtherSettings(kitchenWith(3, QStringLiteral("P3"), QStringLiteral("2")), {}, {}));
            // Even in this block, memory only changes once the caller commits.
            QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.9);
            tr.commit();
        }
        // Once committed, both saves' values are current: the discount from the first and station
        // 3 and the company name from the second.
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.7);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, true);
        QCOMPARE(SystemInfo::SetupValue().station(3).printer, QStringLiteral("P3"));
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));
    }

    // The saves store the texts they always stored, under the same keys.
    void savesWriteTheTextsTheyAlwaysWrote()
    {
        // Station 2 ticked with the printer "吧台", so its values must appear under the BT keys and
        // the other four stations under the HC keys as "Other" and 9.
        SettingsQueries::OtherSettings v = kitchenWith(2, QStringLiteral("吧台"), QStringLiteral("2"));
        v.printStartBill = v.printChongzhi = v.printExpenseEndBill = v.useWareHouse = true;
        v.printer = QStringLiteral("POS");
        v.printerYM = QStringLiteral("欢迎");
        v.endBillNum = QStringLiteral("2");
        v.outSaleNum = QStringLiteral("3");
        v.industryCategory = 1;
        QVERIFY(SettingsQueries::saveOtherSettings(v, {}, {}));
        QVERIFY(SettingsQueries::saveDiscount(QStringLiteral("1"), false, QStringLiteral("0.85"), QString(), {}));
        QVERIFY(SettingsQueries::saveCheckoutDefaults(QStringLiteral("1"), QStringLiteral("20.6"), false, {}));
        QVERIFY(SettingsQueries::saveLogRetention(false, QStringLiteral("30"), {}));
        QVERIFY(SettingsQueries::saveSetting(Settings::Id::RefurbishTime, QStringLiteral("10")));
        QVERIFY(SettingsQueries::saveSetting(Settings::Id::IsPrintThis, QStringLiteral("1")));
        // Station 1's keys carry no number (IsHC, PrinterHC, HCNum) while stations 3 to 5 have the
        // digit appended; flags are stored as "1" or "0".
        const QMap<QString, QString> expected{{"PrintStartBill", "1"},
                                              {"PrintEndBill", "0"},
                                              {"PrintChongzhi", "1"},
                                              {"PrintOutSale", "0"},
                                              {"PrintExpenseEndBill", "1"},
                                              {"Printer", "POS"},
                                              {"PrinterYM", "欢迎"},
                                              {"IsUseHC", "1"},
                                              {"IsHC", "0"},
                                              {"IsHC3", "0"},
                                              {"IsHC4", "0"},
                                              {"IsHC5", "0"},
                                              {"IsBT", "1"},
                                              {"PrinterHC", "Other"},
                                              {"PrinterHC3", "Other"},
                                              {"PrinterHC4", "Other"},
                                              {"PrinterHC5", "Other"},
                                              {"PrinterBT", "吧台"},
                                              {"HCNum", "9"},
                                              {"HCNum3", "9"},
                                              {"HCNum4", "9"},
                                              {"HCNum5", "9"},
                                              {"btNum", "2"},
                                              {"EndBillNum", "2"},
                                              {"OutSaleNum", "3"},
                                              {"IndustryCategory", "1"},
                                              {"IsUseWareHouse", "1"},
                                              {"IsDBBackup", "0"},
                                              {"PayMoneyFormat", "1"},
                                              {"IsAllDiscount", "0"},
                                              {"AllDiscount", "0.85"},
                                              {"HClose", "1"},
                                              {"LockTime", "20"},
                                              {"LogType", "0"},
                                              {"LogSaveNumber", "30"},
                                              {"RefurbishTime", "10"},
                                              {"IsPrintThis", "1"}};
        // Every row of pSetup is read straight from the table, bypassing the in-memory record.
        QMap<QString, QString> rows;
        RecordSet rs = DbAccess::query(QStringLiteral("select setupname, setupvalue from pSetup"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            rows.insert(rs.text(QStringLiteral("setupname")), rs.text(QStringLiteral("setupvalue")));
        // A missing row reads as "(none)", so an absent key fails as absent rather than matching
        // an empty expected value.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(rows.value(it.key(), QStringLiteral("(none)")), it.value());
    }

    // Every key saved on its own and loaded at the next start: each lands in
    // its own field, and the start loads what the saves left current.
    void roundTripOverTheTable()
    {
        QMap<QString, QString> written;
        // Each key is saved on its own with text chosen by its kind, and written keeps every text
        // to check the store against afterwards.
        for (const Settings::Key &k : Settings::keys()) {
            QString text;
            switch (k.kind) {
            case Settings::Kind::Text:
                text = QStringLiteral("文本 ") + QString::fromLatin1(k.name);
                break;
            case Settings::Kind::Whole:
                text = QStringLiteral("7");
                break;
            case Settings::Kind::Short:
                text = QStringLiteral("12");
                break;
            case Settings::Kind::Number:
                text = QStringLiteral("0.5");
                break;
            // Any other kind gets "1", which the expected record reads as a set flag.
            default:
                text = QStringLiteral("1");
            }
            QVERIFY(SettingsQueries::saveSetting(k.id, text));
            written.insert(QString::fromLatin1(k.name), text);
        }
        // The expected record follows from the texts: Number keys give 0.5, Short keys give 12
        // (LockTime and each station's copies), and the flags are true.
        SystemInfo::SetupValueRecord expected;
        expected.AllDiscount = 0.5;
        expected.LockTime = 12;
        expected.IsAllDiscount = expected.IsUseWareHouse = expected.IsDBBackup = true;
        expected.PrintStartBill = expected.PrintEndBill = expected.PrintChongzhi = expected.IsUseHC = true;
        // Printer keys in station order, with station 2 at index 1, so e.g. station 2 expects the
        // printer "文本 PrinterBT".
        const char *printers[] = {"PrinterHC", "PrinterBT", "PrinterHC3", "PrinterHC4", "PrinterHC5"};
        for (int n = 1; n <= 5; ++n)
            expected.station(n) = {true, QStringLiteral("文本 ") + QLatin1String(printers[n - 1]), 12};
        // Memory must match straight after the saves, before any reload.
        QVERIFY(SystemInfo::SetupValue() == expected);
        for (auto it = written.begin(); it != written.end(); ++it)
            QCOMPARE(stored(it.key()), it.value());

        // Clearing the record and loading again must rebuild the same record from the stored
        // texts.
        SystemInfo::setSetupValue({});
        QVERIFY(SystemInfo::LoadSetupValue());
        QVERIFY(SystemInfo::SetupValue() == expected);
        // These values are read through the Settings accessors rather than the record: the Whole
        // keys give 7, the Text key its own text, and a flag true.
        QCOMPARE(Settings::endBillCopies().value_or(0), 7);
        QCOMPARE(Settings::refreshSeconds(), 7);
        QCOMPARE(Settings::payMoneyFormat(), QStringLiteral("文本 PayMoneyFormat"));
        QCOMPARE(Settings::checkoutOnPaid(), true);
    }

    // A kitchen count stored damaged reads as no count; saved again as a
    // figure, the running settings print by it and no longer hold it damaged.
    void mendedCountIsNoLongerDamaged_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<QString>("copiesKey");
        QTest::newRow("station 1") << 1 << "HCNum";
        QTest::newRow("station 3") << 3 << "HCNum3";
    }
    void mendedCountIsNoLongerDamaged()
    {
        QFETCH(int, station);
        QFETCH(QString, copiesKey);
        // A full-width digit rather than an ASCII figure, so the load takes the count as damaged.
        QVERIFY(SettingsStore::SaveSetupValue(copiesKey, QStringLiteral("２")));
        {
            // Kept in its own scope so the failure the load shows is gathered here; the load's
            // result is not what this test checks.
            TestSupport::PresentedFailures presented;
            (void)SystemInfo::LoadSetupValue();
        }
        const Settings::Id copies = Settings::stationIds(station).copies;
        QVERIFY(SystemInfo::SetupValue().damaged(copies));
        // Saving the station again with the figure "2" must replace the damaged text and clear the
        // damaged mark in memory.
        QVERIFY(
            SettingsQueries::saveOtherSettings(kitchenWith(station, QStringLiteral("P"), QStringLiteral("2")), {}, {}));
        QCOMPARE(stored(copiesKey), QStringLiteral("2"));
        QVERIFY(!SystemInfo::SetupValue().damaged(copies));
        QCOMPARE(SystemInfo::SetupValue().station(station).copies, 2);
    }

    void lockTimeReload()
    {
        // Memory starts at 8 so that the reload visibly changes it.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.LockTime = 8; });
        QVERIFY(SettingsStore::SaveSetupValue(QStringLiteral("LockTime"), QStringLiteral("12.5")));
        // The reload hands back the stored text for the box unchanged ("12.5") and puts 12 in
        // memory.
        const Result<SettingsQueries::StoredLockTime> lock = SettingsQueries::reloadLockTime();
        QVERIFY(lock);
        QCOMPARE(lock->box, QStringLiteral("12.5"));
        QVERIFY(!lock->damaged);
        QCOMPARE(SystemInfo::SetupValue().LockTime, 12);

        // A store that cannot be read changes nothing.
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        // With the table gone the reload fails, and memory keeps the 12 from the previous reload.
        QVERIFY(!SettingsQueries::reloadLockTime());
        QCOMPARE(SystemInfo::SetupValue().LockTime, 12);
    }
    void oneSettingJoinsTheCallersTransaction()
    {
        // On its own it is stored.
        QVERIFY(SettingsQueries::saveSetting(Settings::Id::IsPrintThis, QStringLiteral("1")));
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("IsPrintThis")), QStringLiteral("1"));
        // Inside a caller's transaction it goes when the caller rolls back.
        {
            // tr is destroyed uncommitted, so the "0" is rolled back and "1" stays stored.
            DbConnection::Transaction tr;
            QVERIFY(SettingsQueries::saveSetting(Settings::Id::IsPrintThis, QStringLiteral("0")));
        }
        QCOMPARE(SettingsStore::GetSetupValue(QStringLiteral("IsPrintThis")), QStringLiteral("1"));
        // A store that refuses it raises naming the key.
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        // The failure carries the key's name in both its details and its description, and the
        // number 5.
        const Result<void> refused = SettingsQueries::saveSetting(Settings::Id::RefurbishTime, QStringLiteral("5"));
        QVERIFY(!refused);
        QCOMPARE(refused.failure().details(), QStringLiteral("设置没有保存：RefurbishTime"));
        QCOMPARE(refused.failure().number(), qint64(5));
        QCOMPARE(refused.failure().description(), QStringLiteral("设置保存失败：RefurbishTime"));
        // No transaction is left open after the refused save.
        QVERIFY(!DbConnection::inTransaction());
    }
};

QEL_ENGINE_TEST_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
