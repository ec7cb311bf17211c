#include "DbAccess.h"
#include "ErrorTrap.h"
#include "TestSupport.h"

#include <QTest>

using TestSupport::MessageRecorder;

class TestErrorTrap : public QObject
{
    Q_OBJECT

private slots:
    void trappedErrorsShowTheUnexpectedErrorBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("database error")
            << 0 << QStringLiteral("Error 19 (UNIQUE constraint failed) in procedure SaveData of Form frmHouse");
        QTest::newRow("numbered failure")
            << 1 << QStringLiteral("Error 91 (包厢数据读取失败) in procedure SaveData of Form frmHouse");
        QTest::newRow("overflow") << 2 << QStringLiteral("Error 6 (Overflow) in procedure SaveData of Form frmHouse");
        QTest::newRow("any other error") << 3
                                         << QStringLiteral("Error 5 (坏了) in procedure SaveData of Form frmHouse");
        QTest::newRow("not an exception class")
            << 4 << QStringLiteral("Error 5 (未知错误) in procedure SaveData of Form frmHouse");
    }
    void trappedErrorsShowTheUnexpectedErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        MessageRecorder boxes;
        bool after = false;
        const bool ok = ErrorTrap::run(QStringLiteral("SaveData"), QStringLiteral("frmHouse"), [&] {
            switch (kind) {
            case 0:
                throw DbError(19, QStringLiteral("UNIQUE constraint failed"));
            case 1:
                throw ErrorTrap::Failure(91, QStringLiteral("包厢数据读取失败"));
            case 2:
                throw ZRmdCommon::OverflowError();
            case 3:
                throw std::runtime_error("坏了");
            default:
                throw 42;
            }
            after = true;
        });
        QVERIFY(!ok);
        QVERIFY(!after);
        QCOMPARE(boxes.texts(), QStringList{text});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::NoIcon);
    }

    void moduleHoldersAreNamedAsModules()
    {
        MessageRecorder boxes;
        ErrorTrap::run(
            QStringLiteral("PruneLog"), QStringLiteral("mdThis"), [] { throw DbError(1, QStringLiteral("x")); },
            ZRmdCommon::ErrorPlace::Module);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Error 1 (x) in procedure PruneLog of Module mdThis")});
    }

    void aBodyThatFinishesShowsNothing()
    {
        MessageRecorder boxes;
        int runs = 0;
        QVERIFY(ErrorTrap::run(QStringLiteral("Init"), QStringLiteral("frmMain"), [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(boxes.shown.isEmpty());
    }

    void contextTrapShowsTheErrorBoxWithItsContext()
    {
        MessageRecorder boxes;
        QVERIFY(!ErrorTrap::runWithContext(QStringLiteral("打印时发生错误！"),
                                           [] { throw DbError(1, QStringLiteral("打印机不在")); }));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("错误信息: 打印机不在\n错误描述: 打印时发生错误！")});
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    }
};

QTEST_MAIN(TestErrorTrap)
#include "tst_errortrap.moc"
