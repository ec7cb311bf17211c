/*
 * Tests a settings store kept as name/text rows in the pSetup table, and the typed readers and
 * in-memory mirror built on it. Before every test function and every data row, a fresh ProgramDir
 * is made and InitSetup runs. Tests then write rows through SaveSetupValue or raw SQL, and read
 * them back through GetSetupValue, the Settings readers, or SystemInfo::LoadSetupValue, which
 * fills the shared SetupValueRecord. Several tests drop pSetup so the store fails, then check that
 * reads report not-ok and the mirror keeps its earlier fields. Load failures are expected to be
 * noted through NotedFailures, with MessageRecorder proving nothing is shown on screen.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Failure.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "Result.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SystemInfo.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>
#include <functional>

using namespace SettingsStore;

namespace {

// Counts the pSetup rows whose setupname is the key, so a test can prove a second save replaced
// the row instead of adding one. A key never written counts 0.
int rowsOf(const QString &key)
{
    return DbAccess::queryValue(QStringLiteral("select count(*) from pSetup where setupname=?"), {key}).toInt();
}
} // namespace

// Init and cleanup bracket every test function and every data row, so each one starts with a new
// ProgramDir and a freshly run InitSetup. A table dropped by one test is therefore not the state
// the next test starts from.
class TestSettingsStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init()
    {
        // The new directory is in place before InitSetup runs, and the tests below expect pSetup
        // to exist right after init.
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        InitSetup();
    }
    // Dropping the directory after each test means no test's rows or dropped tables reach the
    // next.
    void cleanup() { m_dir.reset(); }

    void saveAndRead()
    {
        // Starts false, so the check that follows proves GetSetupValue itself set it true.
        bool ok = false;
        // A key that was never written reads as an empty string and still counts as a good read:
        // absence is not a failure.
        QCOMPARE(GetSetupValue(QStringLiteral("NeverWritten"), &ok), QString());
        QVERIFY(ok);
        // SaveSetupValue answers true once the value is stored.
        QVERIFY(SaveSetupValue(QStringLiteral("PayMoneyFormat"), QStringLiteral("2")));
        QCOMPARE(GetSetupValue(QStringLiteral("PayMoneyFormat")), QStringLiteral("2"));
        // Replacing keeps one row.
        QVERIFY(SaveSetupValue(QStringLiteral("PayMoneyFormat"), QStringLiteral("它's")));
        // Text with non-Latin characters and an apostrophe comes back exactly as saved.
        QCOMPARE(GetSetupValue(QStringLiteral("PayMoneyFormat")), QStringLiteral("它's"));
        QCOMPARE(rowsOf(QStringLiteral("PayMoneyFormat")), 1);
        // Saving the same value again still answers stored.
        QVERIFY(SaveSetupValue(QStringLiteral("PayMoneyFormat"), QStringLiteral("它's")));
    }

    void storeFailureIsReported()
    {
        // With pSetup gone, every later store call in this test fails.
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        QVERIFY(!SaveSetupValue(QStringLiteral("LockTime"), QStringLiteral("5")));
        // Starts true so the check proves the failed read set it false. The returned text is
        // empty, just as for a key never written, so only ok tells the two cases apart.
        bool ok = true;
        QCOMPARE(GetSetupValue(QStringLiteral("LockTime"), &ok), QString());
        QVERIFY(!ok);
    }

    // ---- settings mirror ----

    // What each setting read where it is used makes of the texts a store may
    // hold: the program stores "1"/"0" and plain numbers, older or
    // hand-edited stores anything.
    void typedReadings_data()
    {
        // Each row is one key, one stored text and the expected reading rendered as text: on/off
        // for flags, a number, or "damaged" for a copy count that reads as none. For instance,
        // RefurbishTime " 1" reads 0 because 1 is under 3, while "3.5" reads 4.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        // Adds one row per (stored, reads) pair, named "key [stored]" so a failing row shows which
        // text broke. The texts go through fromUtf8 because some stored texts, such as the
        // full-width digit, are not ASCII.
        const auto rows = [](const char *key, std::initializer_list<std::pair<const char *, const char *>> cases) {
            // Each pair unpacks into the stored text and the reading expected for it.
            for (const auto &[stored, reads] : cases)
                QTest::addRow("%s [%s]", key, stored)
                    << QString::fromLatin1(key) << QString::fromUtf8(stored) << QString::fromUtf8(reads);
        };
        // Texts come back as stored.
        for (const char *key : {"PayMoneyFormat", "Printer", "PrinterYM", "LogSaveNumber"})
            rows(key, {{" 1", " 1"}, {"1.0", "1.0"}, {"", ""}, {"abc", "abc"}});
        // On when the number is not 0; a text SQLite does not read wholly
        // as a number is damaged, off.
        for (const char *key : {"IndustryCategory", "LogType"})
            rows(key,
                 {{" 1", "on"},
                  {"1.0", "on"},
                  {"", "off"},
                  {"abc", "off"},
                  {"0", "off"},
                  {"0.0", "off"},
                  {"2", "on"},
                  {"-1", "on"},
                  {"1abc", "off"},
                  {"1e999", "off"}});
        // Copies: at least 1, at most 999, halves to even; nothing stored is
        // 1; a damaged count prints none from it.
        for (const char *key : {"EndBillNum", "OutSaleNum"})
            rows(key,
                 {{" 1", "1"},
                  {"1.0", "1"},
                  {"", "1"},
                  {"  ", "1"},
                  {"abc", "damaged"},
                  {"0", "1"},
                  {"-5", "1"},
                  {"2", "2"},
                  {"2.5", "2"},
                  {"3.5", "4"},
                  {"4abc", "damaged"},
                  {"2abc", "damaged"},
                  {"1,000", "damaged"},
                  {"１", "damaged"},
                  {"12O", "damaged"},
                  {"1000", "999"},
                  {"1e300", "damaged"},
                  {"1e999", "damaged"}});
        // HClose is on only for the text 1 with spaces around it. "01" and "1.0" are off even
        // though they equal 1 as numbers.
        rows("HClose",
             {{" 1", "on"}, {"1 ", "on"}, {"1.0", "off"}, {"", "off"}, {"abc", "off"}, {"01", "off"}, {"1", "on"}});
        // These two are on only for the exact text "1": even " 1" with a leading space reads off.
        for (const char *key : {"PrintOutSale", "PrintExpenseEndBill"})
            rows(key, {{" 1", "off"}, {"1.0", "off"}, {"", "off"}, {"abc", "off"}, {"1", "on"}, {"0", "off"}});
        // IsPrintThis is on when the text reads wholly as the number 1, so "01", "1.0" and " 1"
        // are on. "2" and "1abc" are off.
        rows("IsPrintThis",
             {{" 1", "on"},
              {"1.0", "on"},
              {"", "off"},
              {"abc", "off"},
              {"1abc", "off"},
              {"01", "on"},
              {"2", "off"},
              {"1", "on"}});
        // Seconds: under 3 is off (0), at most 65; white space of any kind
        // around is dropped first; a number beyond 64 bits is off.
        rows("RefurbishTime",
             {{" 1", "0"},
              {"1.0", "0"},
              {"", "0"},
              {"abc", "0"},
              {"2.5", "0"},
              {"3", "3"},
              {"3.5", "4"},
              {"10", "10"},
              {"\v10", "10"},
              {"65", "65"},
              {"66", "65"},
              {"-5", "0"},
              {"1e300", "0"},
              {"1e999", "0"}});
    }
    // Saves the row, then calls the reader mapped to the key, without any LoadSetupValue call, so
    // each reader must see the value just saved.
    void typedReadings()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, reads);
        QVERIFY(SaveSetupValue(key, stored));
        // Renders a flag reading as the on/off text used in the data table.
        const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
        // An empty optional is a damaged copy count; any other value is rendered as its number.
        const auto copies = [](std::optional<int> n) { return n ? QString::number(*n) : QStringLiteral("damaged"); };
        const QHash<QString, std::function<QString()>> readers{
            {QStringLiteral("PayMoneyFormat"), [] { return Settings::payMoneyFormat(); }},
            {QStringLiteral("Printer"), [] { return Settings::receiptPrinter(); }},
            {QStringLiteral("PrinterYM"), [] { return Settings::receiptSlogan(); }},
            {QStringLiteral("LogSaveNumber"), [] { return Settings::logSaveNumber(); }},
            {QStringLiteral("IndustryCategory"), [&] { return onOff(Settings::conciseBill()); }},
            {QStringLiteral("LogType"), [&] { return onOff(Settings::logKeptByRows()); }},
            {QStringLiteral("EndBillNum"), [&] { return copies(Settings::endBillCopies()); }},
            {QStringLiteral("OutSaleNum"), [&] { return copies(Settings::outSaleCopies()); }},
            {QStringLiteral("HClose"), [&] { return onOff(Settings::checkoutOnPaid()); }},
            {QStringLiteral("PrintOutSale"), [&] { return onOff(Settings::printOutSale()); }},
            {QStringLiteral("PrintExpenseEndBill"), [&] { return onOff(Settings::printedListBarsReturns()); }},
            {QStringLiteral("IsPrintThis"), [&] { return onOff(Settings::printThisTicket()); }},
            {QStringLiteral("RefurbishTime"), [] { return QString::number(Settings::refreshSeconds()); }},
        };
        // Guards against a data row whose key has no reader. Calling the default, empty function
        // that value() returns for a missing key would throw rather than fail the comparison.
        QVERIFY(readers.contains(key));
        QCOMPARE(readers.value(key)(), reads);
    }

    // The typed readers take an optional ok flag. It is true while pSetup answers. Once the table
    // is dropped, a flag reader answers off and a text reader answers empty, both with ok false.
    void typedReadingReportsAStoreNotAnswering()
    {
        QVERIFY(SaveSetupValue(QStringLiteral("LogType"), QStringLiteral("1")));
        bool ok = false;
        QVERIFY(Settings::logKeptByRows(&ok));
        QVERIFY(ok);
        DbAccess::ExecuteSQL(QStringLiteral("drop table pSetup"));
        QVERIFY(!Settings::logKeptByRows(&ok));
        QVERIFY(!ok);
        // Reset to true so the next check proves logSaveNumber clears it itself.
        ok = true;
        QCOMPARE(Settings::logSaveNumber(&ok), QString());
        QVERIFY(!ok);
    }

    // Databases in use hold these keys: a renamed key would read as never
    // written. The order is the load's, which the overflow text follows.
    void storedKeysUnchanged()
    {
        // Expected names in the exact order Settings::keys() yields them. The test fails if a name
        // changes, one is added or removed, or the order shifts.
        const QStringList expected{"PayMoneyFormat",
                                   "Printer",
                                   "PrinterYM",
                                   "IndustryCategory",
                                   "EndBillNum",
                                   "OutSaleNum",
                                   "HClose",
                                   "PrintOutSale",
                                   "PrintExpenseEndBill",
                                   "IsPrintThis",
                                   "RefurbishTime",
                                   "LogType",
                                   "LogSaveNumber",
                                   "AllDiscount",
                                   "LockTime",
                                   "IsAllDiscount",
                                   "IsUseWareHouse",
                                   "IsDBBackup",
                                   "PrintStartBill",
                                   "PrintEndBill",
                                   "PrintChongzhi",
                                   "IsUseHC",
                                   "IsHC",
                                   "IsBT",
                                   "HCNum",
                                   "btNum",
                                   "PrinterHC",
                                   "PrinterBT",
                                   "IsHC3",
                                   "HCNum3",
                                   "PrinterHC3",
                                   "IsHC4",
                                   "HCNum4",
                                   "PrinterHC4",
                                   "IsHC5",
                                   "HCNum5",
                                   "PrinterHC5"};
        QStringList names;
        // Each key's id, looked up through Settings::name, must give back the same name as the
        // table entry, so the id lookup and the key list cannot drift apart.
        for (const Settings::Key &k : Settings::keys()) {
            names << QString::fromLatin1(k.name);
            QCOMPARE(Settings::name(k.id), names.last());
        }
        QCOMPARE(names, expected);
    }

    // A database written by the program as it is today (rows put in by hand,
    // as an existing venue's file holds them) reads the same values.
    void todaysDatabaseReadsTheSame()
    {
        // Rows go in through raw SQL with insert or replace, bypassing SaveSetupValue, so the test
        // shows that readers accept rows in the shape a venue's file already holds.
        const QList<QPair<QString, QString>> rows = {{"PayMoneyFormat", "2"},
                                                     {"Printer", "前台 POS-58"},
                                                     {"PrinterYM", "欢迎光临"},
                                                     {"IndustryCategory", "1"},
                                                     {"EndBillNum", "2"},
                                                     {"OutSaleNum", "3"},
                                                     {"HClose", "1"},
                                                     {"PrintOutSale", "1"},
                                                     {"PrintExpenseEndBill", "0"},
                                                     {"IsPrintThis", "1"},
                                                     {"RefurbishTime", "10"},
                                                     {"LogType", "1"},
                                                     {"LogSaveNumber", "500"},
                                                     {"AllDiscount", "0.85"},
                                                     {"LockTime", "20"},
                                                     {"IsAllDiscount", "1"},
                                                     {"IsUseWareHouse", "1"},
                                                     {"IsDBBackup", "0"},
                                                     {"PrintStartBill", "1"},
                                                     {"PrintEndBill", "1"},
                                                     {"PrintChongzhi", "0"},
                                                     {"IsUseHC", "1"},
                                                     {"IsHC", "1"},
                                                     {"IsBT", "0"},
                                                     {"HCNum", "2"},
                                                     {"btNum", "1"},
                                                     {"PrinterHC", "厨房"},
                                                     {"PrinterBT", "吧台"},
                                                     {"IsHC3", "1"},
                                                     {"HCNum3", "4"},
                                                     {"PrinterHC3", "P3"},
                                                     {"IsHC4", "0"},
                                                     {"HCNum4", "1"},
                                                     {"PrinterHC4", ""},
                                                     {"IsHC5", "1"},
                                                     {"HCNum5", "5"},
                                                     {"PrinterHC5", "P5"}};
        for (const auto &[key, text] : rows)
            DbAccess::ExecuteSQL(QStringLiteral("insert or replace into pSetup (setupname, setupvalue) values (?, ?)"),
                                 {key, text});
        // Clears the mirror first, so every field compared below must have come from this load.
        SystemInfo::setSetupValue({});
        QVERIFY(SystemInfo::LoadSetupValue());
        const SystemInfo::SetupValueRecord &s = SystemInfo::SetupValue();
        QCOMPARE(s.AllDiscount, 0.85);
        QCOMPARE(s.LockTime, 20);
        QCOMPARE(s.IsAllDiscount, true);
        QCOMPARE(s.IsUseWareHouse, true);
        QCOMPARE(s.IsDBBackup, false);
        QCOMPARE(s.PrintStartBill, true);
        QCOMPARE(s.PrintEndBill, true);
        QCOMPARE(s.PrintChongzhi, false);
        QCOMPARE(s.IsUseHC, true);
        // Station 1 comes from IsHC, PrinterHC and HCNum; station 2 from IsBT, PrinterBT and
        // btNum; stations 3 to 5 from IsHCn, PrinterHCn and HCNumn. For example, IsBT "0",
        // PrinterBT and btNum "1" give {false, PrinterBT's text, 1}.
        const SystemInfo::KitchenStation stations[] = {
            {true, "厨房", 2}, {false, "吧台", 1}, {true, "P3", 4}, {false, "", 1}, {true, "P5", 5}};
        // Stations are numbered from 1, while the expectations array is indexed from 0.
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(s.station(n).enabled, stations[n - 1].enabled);
            QCOMPARE(s.station(n).printer, stations[n - 1].printer);
            QCOMPARE(s.station(n).copies, stations[n - 1].copies);
        }
        // The Settings readers, which read the store directly, agree with the same rows the mirror
        // just loaded.
        QCOMPARE(Settings::payMoneyFormat(), QStringLiteral("2"));
        QCOMPARE(Settings::receiptPrinter(), QStringLiteral("前台 POS-58"));
        QCOMPARE(Settings::receiptSlogan(), QStringLiteral("欢迎光临"));
        QCOMPARE(Settings::conciseBill(), true);
        QCOMPARE(Settings::endBillCopies().value_or(0), 2);
        QCOMPARE(Settings::outSaleCopies().value_or(0), 3);
        QCOMPARE(Settings::checkoutOnPaid(), true);
        QCOMPARE(Settings::printOutSale(), true);
        QCOMPARE(Settings::printedListBarsReturns(), false);
        QCOMPARE(Settings::printThisTicket(), true);
        QCOMPARE(Settings::refreshSeconds(), 10);
        QCOMPARE(Settings::logKeptByRows(), true);
        QCOMPARE(Settings::logSaveNumber(), QStringLiteral("500"));
    }

    // Loading from a store with no setting rows succeeds and resets the whole mirror to its
    // default record rather than leaving earlier values in place.
    void mirrorEmptyStore()
    {
        SystemInfo::setSetupValue({});
        // Seeds non-default values, so the equality check proves the load overwrote them.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.LockTime = 99;
            s.station(1).printer = "old";
        });
        // Records any message shown on screen while it lives; it stays empty when the load shows
        // nothing itself.
        TestSupport::MessageRecorder rec;
        QVERIFY(SystemInfo::LoadSetupValue());
        // Every number and flag 0, every printer empty.
        QVERIFY(SystemInfo::SetupValue() == SystemInfo::SetupValueRecord());
        QVERIFY(rec.shown.isEmpty());
    }

    // Values go in through SaveSetupValue, and the mirror reads each plain flag by the flag rule.
    // IsDBBackup "1.0" loads as true, while the station flag IsBT "2" loads as off.
    void mirrorKeys()
    {
        const QList<QPair<QString, QString>> values = {
            {"AllDiscount", "0.85"}, {"LockTime", "15"},      {"IsAllDiscount", "1"}, {"IsUseWareHouse", "1"},
            {"IsDBBackup", "1.0"},   {"PrintStartBill", "1"}, {"PrintEndBill", "0"},  {"PrintChongzhi", "1"},
            {"IsUseHC", "1"},        {"IsHC", "1"},           {"IsBT", "2"},          {"HCNum", "3"},
            {"btNum", "4"},          {"PrinterHC", "厨房 1"}, {"PrinterBT", "Bar"},   {"IsHC3", "1"},
            {"HCNum3", "5"},         {"PrinterHC3", "P3"},    {"IsHC4", "1"},         {"HCNum4", "6"},
            {"PrinterHC4", "P4"},    {"IsHC5", "1"},          {"HCNum5", "7"},        {"PrinterHC5", "P5"}};
        for (const auto &kv : values)
            QVERIFY(SaveSetupValue(kv.first, kv.second));
        QVERIFY(SystemInfo::LoadSetupValue());
        const auto &s = SystemInfo::SetupValue();
        QCOMPARE(s.AllDiscount, 0.85);
        QCOMPARE(s.LockTime, 15);
        QCOMPARE(s.IsAllDiscount, true);
        QCOMPARE(s.IsUseWareHouse, true);
        QCOMPARE(s.IsDBBackup, true);
        QCOMPARE(s.PrintStartBill, true);
        QCOMPARE(s.PrintEndBill, false);
        QCOMPARE(s.PrintChongzhi, true);
        QCOMPARE(s.IsUseHC, true);
        // Field order differs from SystemInfo::KitchenStation, so the expectations use this local
        // struct instead.
        struct
        {
            bool enabled;
            int copies;
            QString printer;
        } const stations[] = {
            {true, 3, "厨房 1"}, {false, 4, "Bar"}, {true, 5, "P3"}, {true, 6, "P4"}, {true, 7, "P5"}};
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(s.station(n).enabled, stations[n - 1].enabled); // station 2 holds 2: not on
            QCOMPARE(s.station(n).copies, stations[n - 1].copies);
            QCOMPARE(s.station(n).printer, stations[n - 1].printer);
        }
    }

    // A station's flag is read as a whole number, not as a plain flag: it is
    // on when the number rounds to 1, and a value past 16 bits keeps the old one.
    void stationFlagRule_data()
    {
        // "before" is the station 3 flag seeded ahead of the load, and "loads" is whether the load
        // succeeds. For "40000", beyond the 16-bit range, the load fails and the flag keeps
        // "before". "1.5" rounds to 2 and "0.5" rounds to 0, half to even, so neither is 1 and
        // both load as off.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("loads");
        QTest::newRow("1") << "1" << false << true << true;
        QTest::newRow("1.4 rounds to 1") << "1.4" << false << true << true;
        QTest::newRow("1.5 rounds to 2") << "1.5" << true << false << true;
        QTest::newRow("0.5 rounds to 0") << "0.5" << true << false << true;
        QTest::newRow("2") << "2" << true << false << true;
        QTest::newRow("beyond 16 bits keeps on") << "40000" << true << true << false;
        QTest::newRow("beyond 16 bits keeps off") << "40000" << false << false << false;
    }
    void stationFlagRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, before);
        QFETCH(bool, on);
        QFETCH(bool, loads);
        SystemInfo::setSetupValue({});
        // The seeded flag is what an overflowing value must leave in place.
        TestSupport::changeSettings([&](SystemInfo::SetupValueRecord &s) { s.station(3).enabled = before; });
        QVERIFY(SaveSetupValue("IsHC3", text));
        TestSupport::MessageRecorder rec;
        const Result<void> load = SystemInfo::LoadSetupValue();
        // A successful load and an empty failure text must go together; a failed load carries a
        // reason.
        QCOMPARE(bool(load), loads);
        QCOMPARE(SystemInfo::SetupValue().station(3).enabled, on);
        QCOMPARE(TestSupport::whyFailed(load).isEmpty(), loads);
        QVERIFY(rec.shown.isEmpty()); // the main window shows the reason
    }

    // The plain flag rule: on only when the text reads as exactly 1 after spaces are trimmed. So
    // "1", "1.0" and " 1" are on, while "1.5", "2", "-1", empty and letters are off.
    void flagRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flag");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("1.0") << "1.0" << 1;
        QTest::newRow("blank 1") << " 1" << 1;
        QTest::newRow("2") << "2" << 0;
        QTest::newRow("-1") << "-1" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("text") << "Y" << 0;
        QTest::newRow("1.5") << "1.5" << 0;
    }
    void flagRule()
    {
        QFETCH(QString, text);
        QFETCH(int, flag);
        // Calls the reader with Kind::Flag and compares the result as 1 or 0.
        QCOMPARE(Settings::readFlag(Settings::Kind::Flag, text) ? 1 : 0, flag);
    }

    // readShort answers whether the value fits a signed 16-bit number. Damaged, blank and empty
    // texts still fit and give 0. Halves round to even, so "2.5" gives 2 and "-2.5" gives -2.
    // "32767.5" rounds to 32768, which does not fit.
    void shortRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("value");
        QTest::newRow("2.5 to even") << "2.5" << true << 2;
        QTest::newRow("3.5 to even") << "3.5" << true << 4;
        QTest::newRow("-2.5") << "-2.5" << true << -2;
        QTest::newRow("leading number is damaged, none") << "30分钟" << true << 0;
        QTest::newRow("thousands comma is damaged") << "1,000" << true << 0;
        QTest::newRow("letter O is damaged") << "12O" << true << 0;
        QTest::newRow("blank") << "  " << true << 0;
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("max") << "32767" << true << 32767;
        QTest::newRow("min") << "-32768" << true << -32768;
        QTest::newRow("beyond max") << "32768" << false << 0;
        QTest::newRow("32767.5 rounds beyond") << "32767.5" << false << 0;
        QTest::newRow("far beyond") << "1e10" << false << 0;
    }
    void shortRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, value);
        // Starts at -7, so a row expecting 0 proves readShort wrote the value. When the value does
        // not fit, v is not checked.
        int v = -7;
        QCOMPARE(Settings::readShort(text, &v), fits);
        if (fits)
            QCOMPARE(v, value);
    }

    // A lock time or a kitchen count stored damaged loads as none (the room
    // is not locked, the station prints nothing) and is marked so; a damaged
    // lock time is told by the load, once. Nothing stored, blank or a plain
    // number loads as ever.
    void damagedCountsLoadAsNone_data()
    {
        // Rows where "stored" is an invalid QVariant write no row at all, covering a key never
        // written.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: never written
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("damaged");
        // The same eight cases run for LockTime and HCNum3, so the two counts load alike and
        // differ only in whether the load reports a failure.
        for (const char *key : {"LockTime", "HCNum3"}) {
            const auto row = [key](const char *name, const QVariant &stored, int value, bool damaged) {
                QTest::addRow("%s %s", key, name) << QString::fromLatin1(key) << stored << value << damaged;
            };
            row("2abc", QStringLiteral("2abc"), 0, true);
            row("1,000", QStringLiteral("1,000"), 0, true);
            row("full-width 1", QStringLiteral("１"), 0, true);
            row("12O", QStringLiteral("12O"), 0, true);
            row("blank", QStringLiteral("  "), 0, false);
            row("never written", QVariant(), 0, false);
            row("15", QStringLiteral("15"), 15, false);
            // "2.5" rounds half to even and loads as 2, and is not marked damaged.
            row("2.5", QStringLiteral("2.5"), 2, false);
        }
    }
    void damagedCountsLoadAsNone()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, value);
        QFETCH(bool, damaged);
        SystemInfo::setSetupValue({});
        // Seeds non-zero values, so an expected 0 proves the load replaced the old count rather
        // than keeping it.
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.LockTime = 7;
            s.station(3).copies = 9;
        });
        if (stored.isValid())
            QVERIFY(SaveSetupValue(key, stored.toString()));
        const bool lockTime = key == QLatin1String("LockTime");
        // Maps the row's key to the Id that damaged() takes.
        const Settings::Id id = lockTime ? Settings::Id::LockTime : Settings::Id::HCNum3;
        TestSupport::MessageRecorder rec;
        const Result<void> load = SystemInfo::LoadSetupValue();
        const SystemInfo::SetupValueRecord &s = SystemInfo::SetupValue();
        QCOMPARE(lockTime ? s.LockTime : s.station(3).copies, value);
        QCOMPARE(s.damaged(id), damaged);
        QVERIFY(rec.shown.isEmpty()); // the main window shows the reason
        // Only a damaged LockTime fails the load. A damaged HCNum3 is marked damaged, yet the load
        // still succeeds.
        if (lockTime && damaged) {
            QVERIFY(!load);
            // The expected reason quotes the stored text through arg, so each damaged row checks
            // its own text.
            QCOMPARE(load.failure().text(),
                     QStringLiteral("设置“锁定时间”（LockTime）数据已损坏（存为“%1”），不是有效的数字，"
                                    "结帐后包厢不锁定！请先修正这个设置。")
                         .arg(stored.toString()));
        } else {
            QVERIFY2(load, qPrintable(TestSupport::whyFailed(load)));
        }
    }

    // A value beyond 16 bits is reported, its field keeps its old value, and
    // the fields after it (printers and stations) still load.
    void mirrorGoesOnPastOverflow()
    {
        // LockTime "40000" and HCNum4 "-99999" lie outside 16 bits. Both must keep the seeded 7
        // and 9, fields stored after them must still load, and the one failure text must name both
        // keys with their stored texts.
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) {
            s.LockTime = 7;
            s.station(4).copies = 9;
        });
        QVERIFY(SaveSetupValue("AllDiscount", "0.9"));
        QVERIFY(SaveSetupValue("LockTime", "40000"));
        QVERIFY(SaveSetupValue("IsAllDiscount", "1"));
        QVERIFY(SaveSetupValue("HCNum4", "-99999"));
        QVERIFY(SaveSetupValue("IsHC5", "1"));
        QVERIFY(SaveSetupValue("PrinterHC5", "厨房五"));
        TestSupport::MessageRecorder rec;
        const Result<void> load = SystemInfo::LoadSetupValue();
        QVERIFY(!load);
        QVERIFY(rec.shown.isEmpty());
        const QString text = load.failure().text();
        // The failure text starts with the error number and ends with the procedure and module,
        // with each overflowing key and value listed in between.
        QVERIFY(text.startsWith("Error 6 ("));
        QVERIFY2(text.contains("LockTime = 40000"), qPrintable(text));
        QVERIFY2(text.contains("HCNum4 = -99999"), qPrintable(text));
        QVERIFY(text.endsWith("in procedure LoadSetupValue of Module mdThis"));
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.9);
        QCOMPARE(SystemInfo::SetupValue().LockTime, 7);
        QCOMPARE(SystemInfo::SetupValue().station(4).copies, 9);
        QCOMPARE(SystemInfo::SetupValue().IsAllDiscount, true);
        QCOMPARE(SystemInfo::SetupValue().station(5).enabled, true);
        QCOMPARE(SystemInfo::SetupValue().station(5).printer, QStringLiteral("厨房五"));
    }

    void mirrorStoreNotAnswering()
    {
        SystemInfo::setSetupValue({});
        TestSupport::changeSettings([](SystemInfo::SetupValueRecord &s) { s.AllDiscount = 0.5; });
        // With pSetup gone the load cannot read anything; AllDiscount must keep its seeded 0.5
        // rather than reset to default.
        DbAccess::ExecuteSQL("drop table pSetup");
        TestSupport::MessageRecorder rec;
        const Result<void> load = SystemInfo::LoadSetupValue();
        QVERIFY(!load);
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(load.failure().text().endsWith("in procedure LoadSetupValue of Module mdThis"));
        QCOMPARE(SystemInfo::SetupValue().AllDiscount, 0.5);
    }

    // LoadCompanyInfo copies name, address and phone from CompanyInfo. With two rows it takes the
    // one inserted first here, and with no rows it leaves the three values untouched.
    void companyInfo()
    {
        // Cleared first, so the empty-table load is checked against known empty values.
        SystemInfo::ThisCompanyName.clear();
        SystemInfo::ThisCompanyAddress.clear();
        SystemInfo::ThisCompanyPhone.clear();
        DbAccess::ExecuteSQL("delete from CompanyInfo");
        SystemInfo::LoadCompanyInfo();
        QCOMPARE(SystemInfo::ThisCompanyName, QString());

        DbAccess::ExecuteSQL("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)",
                             {"青禾KTV", "中山路1号", "12345"});
        DbAccess::ExecuteSQL("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)",
                             {"Second", "x", "y"});
        SystemInfo::LoadCompanyInfo();
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));
        QCOMPARE(SystemInfo::ThisCompanyAddress, QStringLiteral("中山路1号"));
        QCOMPARE(SystemInfo::ThisCompanyPhone, QStringLiteral("12345"));

        // No rows: the values stay as they were.
        DbAccess::ExecuteSQL("delete from CompanyInfo");
        SystemInfo::LoadCompanyInfo();
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("青禾KTV"));
    }

    // LockTime "99999" overflows, so the mirror step of LoadSystemInfo fails. The company info
    // must still be loaded, and that one failure is noted instead of shown.
    void systemInfoGoesOnAfterAFailingStep()
    {
        SystemInfo::ThisCompanyName.clear();
        DbAccess::ExecuteSQL("delete from CompanyInfo");
        DbAccess::ExecuteSQL("insert into CompanyInfo (CompanyName, companyaddress, phone) values (?, ?, ?)",
                             {"Venue", "", ""});
        QVERIFY(SaveSetupValue("LockTime", "99999"));
        TestSupport::MessageRecorder rec;
        std::vector<Failure> boxes;
        {
            // Failures are noted only while the collector lives, so take() runs inside this scope,
            // before the collector is destroyed.
            NotedFailures::Collector noted;
            SystemInfo::LoadSystemInfo();
            boxes = NotedFailures::take();
        }
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(boxes.size(), size_t(1)); // the mirror's text only
        // The noted text begins with the overflow reason, naming the key and the stored value.
        QVERIFY2(boxes[0].text().startsWith("Error 6 (Overflow: LockTime = 99999)"), qPrintable(boxes[0].text()));
        QCOMPARE(SystemInfo::ThisCompanyName, QStringLiteral("Venue"));
    }

    void loadStepFailuresAreNoted_data()
    {
        // Each row is a step that throws a different kind of thing. A runtime_error and an int
        // both become error 5, the int with a fixed text. A Failure::Raised keeps its own number.
        // A DbError without a procedure is reported under the step's own name in mdThis. One
        // naming GetRecordSet is reported under that procedure in ZRmdDbAccess and is marked as a
        // read.
        QTest::addColumn<std::function<void()>>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRead");
        QTest::newRow("a plain error") << std::function<void()>([] { throw std::runtime_error("disk gone"); })
                                       << "Error 5 (disk gone) in procedure InitSetupObject of Module mdThis" << false;
        QTest::newRow("an error with a number")
            << std::function<void()>([] { throw Failure::Raised(Failure::error(91, QStringLiteral("没有对象"))); })
            << "Error 91 (没有对象) in procedure InitSetupObject of Module mdThis" << false;
        QTest::newRow("not even an exception")
            << std::function<void()>([] { throw 7; })
            << "Error 5 (未知错误) in procedure InitSetupObject of Module mdThis" << false;
        QTest::newRow("a statement") << std::function<void()>([] {
            throw DbError::failed(-1, QStringLiteral("数据库没有打开"));
        }) << "Error -1 (数据库没有打开) in procedure InitSetupObject of Module mdThis"
                                     << false;
        QTest::newRow("a read") << std::function<void()>([] {
            throw DbError::failed(1, QStringLiteral("no such table: CompanyInfo"), QStringLiteral("GetRecordSet"));
        }) << "Error 1 (no such table: CompanyInfo) in procedure GetRecordSet of Module ZRmdDbAccess"
                                << true;
    }

    // A start-up step that fails in any way is noted for its box, none shown
    // yet, and the next step still runs.
    void loadStepFailuresAreNoted()
    {
        // Runs the failing step and then a second step that only records that it ran. Exactly one
        // failure must be noted, with the expected text and read marking.
        QFETCH(std::function<void()>, step);
        QFETCH(QString, text);
        QFETCH(bool, isRead);
        TestSupport::MessageRecorder rec;
        std::vector<Failure> noted;
        bool nextRan = false;
        {
            NotedFailures::Collector collector;
            SystemInfo::runLoadStep(QStringLiteral("InitSetupObject"), step);
            // This second step runs only if the first step's failure was caught inside runLoadStep
            // rather than escaping it.
            SystemInfo::runLoadStep(QStringLiteral("LoadCompanyInfo"), [&] { nextRan = true; });
            noted = NotedFailures::take();
        }
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(nextRan);
        QCOMPARE(noted.size(), size_t(1));
        QCOMPARE(noted[0].text(), text);
        QCOMPARE(noted[0].isRead(), isRead);
    }
};

QEL_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
