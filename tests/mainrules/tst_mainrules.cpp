// The board's refresh interval, at start from the stored setting and when
// the interval box is left: whole tables, no window.
#include "EngineMain.h"
#include "MainRules.h"

#include <QTest>

class TestMainRules : public QObject
{
    Q_OBJECT

private slots:
    void startupRefreshSeconds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds"); // -1: damaged, read as none
        QTest::newRow("never stored") << "" << 0;
        QTest::newRow("not a number") << "abc" << -1;
        QTest::newRow("below 3") << "2" << 0;
        QTest::newRow("2.5 rounds to 2") << "2.5" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("3.5 rounds to 4") << "3.5" << 4;
        QTest::newRow("4.5 rounds to 4") << "4.5" << 4;
        QTest::newRow("leading number") << "10秒" << -1;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("the longest") << "65" << 65;
        QTest::newRow("65.5 rounds to 66, cut") << "65.5" << 65;
        QTest::newRow("five minutes, cut") << "300" << 65;
    }
    void startupRefreshSeconds()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        QCOMPARE(Settings::readWhole(Settings::key(Settings::Id::RefurbishTime).range, stored).value_or(-1), seconds);
    }

    void readIntervalBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("warning");
        // 0 or no number: off without a word, the box as typed.
        QTest::newRow("empty") << "" << 0 << "" << QString();
        QTest::newRow("0") << "0" << 0 << "0" << QString();
        QTest::newRow("not a number") << "abc" << 0 << "abc" << QString();
        QTest::newRow("3") << "3" << 3000 << "3" << QString();
        QTest::newRow("3.5") << "3.5" << 3500 << "3.5" << QString();
        QTest::newRow("4.2") << "4.2" << 4200 << "4.2" << QString();
        QTest::newRow("leading number") << "10秒" << 10000 << "10秒" << QString();
        QTest::newRow("the longest") << "65" << 65000 << "65" << QString();
        QTest::newRow("over the longest") << "65.5" << 65000 << "65" << QString();
        QTest::newRow("an hour") << "3600" << 65000 << "65" << QString();
        // Too short: off, the box shows 0 and the cashier is told.
        QTest::newRow("2.9") << "2.9" << 0 << "0" << MainRules::TooShortWarning;
        QTest::newRow("1") << "1" << 0 << "0" << MainRules::TooShortWarning;
        QTest::newRow("negative") << "-4" << 0 << "0" << MainRules::TooShortWarning;
        // A comma that groups nothing: off, the box shows 0 and the cashier is told.
        QTest::newRow("3,0") << "3,0" << 0 << "0" << MainRules::MisgroupedWarning;
        QTest::newRow("grouped by thousands") << "1,000" << 65000 << "65" << QString();
    }
    void readIntervalBox()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QFETCH(QString, box);
        QFETCH(QString, warning);
        const MainRules::IntervalInput in = MainRules::readIntervalBox(text);
        QCOMPARE(in.milliseconds, ms);
        QCOMPARE(in.boxText, box);
        QCOMPARE(in.warning, warning);
    }
};

QEL_ENGINE_TEST_MAIN(TestMainRules)
#include "tst_mainrules.moc"
