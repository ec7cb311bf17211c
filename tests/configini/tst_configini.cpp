/*
 * Tests how ConfigIni reads and writes settings in config.ini inside AppState::AppPath. Before
 * each test, init points AppPath at a shared temporary directory and deletes config.ini, so a test
 * sees no file unless it writes one with writeConfig. Data-driven tests write one [JMVR] line and
 * check how isOn and text read the stored text for each Id. The write tests compare the whole file
 * byte for byte after writeFlag and write.
 */
#include "AppState.h"
#include "ConfigIni.h"
#include "EngineMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ConfigIni::Id;

// Lets Id be a QTest data column through addColumn<Id> and QFETCH.
Q_DECLARE_METATYPE(ConfigIni::Id)

namespace {

// An unreadable or absent file yields an empty array, so a byte comparison fails instead of
// reading stale data.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_ConfigIni : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The file ConfigIni is expected to use, because init sets AppState::AppPath to this same
    // directory.
    QString config() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    void writeConfig(const QByteArray &bytes)
    {
        QFile f(config());
        // A failing QVERIFY here returns only from this helper, so the calling test goes on and
        // fails at its own checks.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    // QTest calls init before every test function and every data row, so no row sees a file left
    // by an earlier one.
    void init()
    {
        QVERIFY(m_dir.isValid());
        AppState::AppPath = m_dir.path();
        QFile::remove(config());
    }

    // Venues keep their config.ini across versions: the names are stored.
    void storedKeysUnchanged()
    {
        // QCOMPARE on the lists also fails if the order of keys() changes, not just a name.
        const QStringList expected{"JMVR/IsShowDBLink", "JMVR/IsTopRun",      "JMVR/WebTop",
                                   "JMVR/ThisTopWeb",   "JMVR/IsAutoAddMode", "JMVR/IsOpenHelp",
                                   "JMVR/Remind",       "JMVR/IsShowToolbar", "JMVR/DbFile"};
        QStringList stored;
        for (const ConfigIni::Key &k : ConfigIni::keys())
            stored << QLatin1String(k.section) + QLatin1Char('/') + QLatin1String(k.name);
        QCOMPARE(stored, expected);
        QCOMPARE(QLatin1String(ConfigIni::HelpSection), QLatin1String("zrHelp"));
    }

    // How each kind reads a stored text; no line means no key at all.
    void readings_data()
    {
        // An empty line leaves only the section header, so the default shows: "0" for IsTopRun and
        // "N" for IsOpenHelp.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Id>("id");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("text");
        QTest::newRow("first run flag 1") << QByteArray("IsTopRun=1") << Id::IsTopRun << true << "1";
        // The flag kinds differ: IsTopRun accepts 1.0 as on, IsShowDBLink needs exactly "1", and
        // IsOpenHelp needs an uppercase "Y".
        QTest::newRow("first run flag 1.0") << QByteArray("IsTopRun=1.0") << Id::IsTopRun << true << "1.0";
        QTest::newRow("first run flag yes") << QByteArray("IsTopRun=yes") << Id::IsTopRun << false << "yes";
        QTest::newRow("first run flag missing") << QByteArray() << Id::IsTopRun << false << "0";
        QTest::newRow("data link 1") << QByteArray("IsShowDBLink=1") << Id::IsShowDBLink << true << "1";
        QTest::newRow("data link 1.0") << QByteArray("IsShowDBLink=1.0") << Id::IsShowDBLink << false << "1.0";
        QTest::newRow("help Y") << QByteArray("IsOpenHelp=Y") << Id::IsOpenHelp << true << "Y";
        QTest::newRow("help y") << QByteArray("IsOpenHelp=y") << Id::IsOpenHelp << false << "y";
        QTest::newRow("help missing") << QByteArray() << Id::IsOpenHelp << false << "N";
        QTest::newRow("quick entry 1") << QByteArray("IsAutoAddMode=1") << Id::IsAutoAddMode << true << "1";
        // Remind is stored with '|' between lines and read back with '\n', and WebTop drops the
        // blanks around its value.
        QTest::newRow("memo lines") << QByteArray("Remind=交班|检查音响") << Id::Remind << false << "交班\n检查音响";
        QTest::newRow("start page blanks") << QByteArray("WebTop= index.htm ") << Id::WebTop << false << "index.htm";
    }

    void readings()
    {
        QFETCH(QByteArray, line);
        QFETCH(Id, id);
        QFETCH(bool, on);
        QFETCH(QString, text);
        // For example, the row "IsTopRun=1" gives the file "[JMVR]\nIsTopRun=1\n".
        writeConfig("[JMVR]\n" + line + "\n");
        QCOMPARE(ConfigIni::isOn(id), on);
        QCOMPARE(ConfigIni::text(id), text);
    }

    // Every run is a first run until one ends through the confirmed exit,
    // which stores the flag as "1"; only a number that is exactly 1 ends it.
    void firstRunFlag_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("1") << QByteArray("[JMVR]\nIsTopRun=1\n") << false;
        QTest::newRow("1.0") << QByteArray("[JMVR]\nIsTopRun=1.0\n") << false;
        // "  1 " still ends the first run once blanks are trimmed, as 1.0 does because it equals
        // 1; 2 does not.
        QTest::newRow("blanks then 1") << QByteArray("[JMVR]\nIsTopRun=  1 \n") << false;
        QTest::newRow("0") << QByteArray("[JMVR]\nIsTopRun=0\n") << true;
        QTest::newRow("yes") << QByteArray("[JMVR]\nIsTopRun=yes\n") << true;
        QTest::newRow("2") << QByteArray("[JMVR]\nIsTopRun=2\n") << true;
        QTest::newRow("empty") << QByteArray("[JMVR]\nIsTopRun=\n") << true;
        QTest::newRow("no key") << QByteArray("[JMVR]\nThisTopWeb=1\n") << true;
        // The key counts only under [JMVR]; the same name under [zrHelp] is ignored.
        QTest::newRow("other section") << QByteArray("[zrHelp]\nIsTopRun=1\n") << true;
        QTest::newRow("no file") << QByteArray() << true;
    }

    void firstRunFlag()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, firstRun);
        // Empty content skips writing, so the "no file" row reads with config.ini absent after
        // init removed it.
        if (!content.isEmpty())
            writeConfig(content);
        QCOMPARE(!ConfigIni::isOn(Id::IsTopRun), firstRun);
    }

    void exitEndsFirstRun()
    {
        // The [zrHelp] section checks that writeFlag changes only the IsTopRun line and keeps the
        // other lines and the file's '\n' line ends.
        writeConfig("[JMVR]\nIsTopRun=0\n[zrHelp]\nfrmMain=x\n");
        QVERIFY(!ConfigIni::isOn(Id::IsTopRun));
        QVERIFY(ConfigIni::writeFlag(Id::IsTopRun, true));
        QVERIFY(ConfigIni::isOn(Id::IsTopRun));
        QCOMPARE(readBytes(config()), QByteArray("[JMVR]\nIsTopRun=1\n[zrHelp]\nfrmMain=x\n"));
        // A change made by hand is seen at once: nothing is cached.
        writeConfig("[JMVR]\nIsTopRun=0\n");
        QVERIFY(!ConfigIni::isOn(Id::IsTopRun));
    }

    void writesAsTheKindStores()
    {
        // No file exists yet, so these writes create it: IsOpenHelp false is stored as "N",
        // IsAutoAddMode true as "1", and both "\r\n" and "\n" in Remind become '|'.
        QVERIFY(ConfigIni::writeFlag(Id::IsOpenHelp, false));
        QVERIFY(ConfigIni::writeFlag(Id::IsAutoAddMode, true));
        QVERIFY(ConfigIni::write(Id::Remind, QStringLiteral("a\r\nb\nc")));
        // A new file takes the Windows line ends.
        QCOMPARE(readBytes(config()), QByteArray("[JMVR]\r\nIsOpenHelp=N\r\nIsAutoAddMode=1\r\nRemind=a|b|c\r\n"));
    }
};

QEL_ENGINE_TEST_MAIN(tst_ConfigIni)
#include "tst_configini.moc"
