/*
 * Checks the two operation-log writers against the s_log table. WriteLog stores one row per call
 * and turns the numeric kind and the ok flag into text. It keeps quoted text exactly as given,
 * joins the caller's open transaction, and never shows a box even when the table or the connection
 * is gone. addLogRow throws Failure::Raised instead, so the caller can roll back. init gives every
 * test a fresh program directory and an empty s_log, so each row count starts from zero.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "Failure.h"
#include "OperationLog.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTest>

namespace {
// Counts every row of s_log with one scalar query. Tests compare this count after writing instead
// of reading the rows back.
int logRows()
{
    return DbAccess::queryValue(QStringLiteral("select count(*) from s_log")).toInt();
}
} // namespace

class TestOpLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        // s_log is emptied once the program directory exists, so the counts in every test begin at
        // zero.
        DbAccess::ExecuteSQL(QStringLiteral("delete from s_log"));
    }
    void cleanup() { m_dir.reset(); }

    // Kinds 1, 2 and 3 each have their own label, and any other kind (4, 0, 200) falls to 其它. The
    // flag gives 成功 for true and 失败 for false. For example, kind 0 with false must store 其它 and
    // 失败.
    void row_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("kindText");
        QTest::addColumn<QString>("resultText");
        QTest::newRow("add") << 1 << true << "新增"
                             << "成功";
        QTest::newRow("change") << 2 << false << "修改"
                                << "失败";
        QTest::newRow("delete") << 3 << true << "删除"
                                << "成功";
        QTest::newRow("other") << 4 << true << "其它"
                               << "成功";
        QTest::newRow("zero") << 0 << false << "其它"
                              << "失败";
        QTest::newRow("large") << 200 << true << "其它"
                               << "成功";
    }

    void row()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QString, kindText);
        QFETCH(QString, resultText);
        // The time carries 42 seconds, but the check on Logdate expects 18:07 exactly, so the
        // stored date keeps only hours and minutes.
        const QDateTime when(QDate(2024, 5, 31), QTime(18, 7, 42));
        OperationLog::WriteLog(when, "张三", "营业设置", "设置包厢", kind, ok, "编辑包厢数据，包厢号：A01");
        RecordSet rs = DbAccess::query(QStringLiteral("select * from s_log"));
        QVERIFY(rs.isValid());
        QCOMPARE(rs.recordCount(), 1);
        // logid is checked only by shape: eight digits, a dash, six digits, then two or three more
        // digits.
        QVERIFY(QRegularExpression("^\\d{8}-\\d{6}\\d{2,3}$").match(rs.text("logid")).hasMatch());
        QCOMPARE(rs.dateTime("Logdate"), QDateTime(QDate(2024, 5, 31), QTime(18, 7)));
        QCOMPARE(rs.text("theOperator"), QStringLiteral("张三"));
        QCOMPARE(rs.text("theModel"), QStringLiteral("营业设置"));
        QCOMPARE(rs.text("theDoName"), QStringLiteral("设置包厢"));
        QCOMPARE(rs.text("Dotype"), kindText);
        QCOMPARE(rs.text("dook"), resultText);
        QCOMPARE(rs.text("theContent"), QStringLiteral("编辑包厢数据，包厢号：A01"));
    }

    void quotesStoredExactly()
    {
        const QString tricky = QStringLiteral("O'Neil'); delete from s_log; --");
        // Quotes, a semicolon and a trailing comment marker go into the operator and the content.
        // "c''d" checks that doubled quotes are stored as two quotes. The second call, with an
        // empty operator and null content, must still add a row, which gives the count of 2.
        OperationLog::WriteLog(QDateTime::currentDateTime(), tricky, "a'b", "c''d", 1, true, tricky);
        OperationLog::WriteLog(QDateTime::currentDateTime(), "", "m", "a", 4, false, QString());
        QCOMPARE(logRows(), 2);
        RecordSet rs = DbAccess::query(QStringLiteral("select * from s_log where theModel=?"), {"a'b"});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.text("theOperator"), tricky);
        QCOMPARE(rs.text("theDoName"), QStringLiteral("c''d"));
        QCOMPARE(rs.text("theContent"), tricky);
    }

    // Thirty rows share one timestamp and all must survive, so logids written within the same
    // second must not collide.
    void sameSecondRowsAllKept()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 30; ++i)
            OperationLog::WriteLog(now, "op", "m", "a", 4, true, QString::number(i));
        QCOMPARE(logRows(), 30);
    }

    void belongsToCallersTransaction()
    {
        {
            // The transaction is destroyed without commit, so the row written inside it disappears
            // with the rollback.
            DbConnection::Transaction t;
            OperationLog::WriteLog(QDateTime::currentDateTime(), "op", "外卖", "外卖", 1, true, "rolled back");
        }
        QCOMPARE(logRows(), 0);
        {
            DbConnection::Transaction t;
            OperationLog::WriteLog(QDateTime::currentDateTime(), "op", "外卖", "外卖", 1, true, "kept");
            t.commit();
        }
        QCOMPARE(logRows(), 1);
    }

    void failureNeverReachesCaller()
    {
        // MessageRecorder captures every box. The first write meets a dropped table and the second
        // a closed connection, and neither may show anything.
        TestSupport::MessageRecorder rec;
        DbAccess::ExecuteSQL(QStringLiteral("drop table s_log"));
        OperationLog::WriteLog(QDateTime::currentDateTime(), "op", "m", "a", 4, true, "x");
        DbConnection::closeDB();
        OperationLog::WriteLog(QDateTime::currentDateTime(), "op", "m", "a", 4, true, "x");
        QVERIFY(rec.shown.isEmpty());
    }

    void strictRowRaisesSoTheCallerRollsBack()
    {
        // addLogRow succeeds while the table exists. Once the table is dropped it must throw
        // Failure::Raised rather than swallow the error as WriteLog does.
        OperationLog::addLogRow(QDateTime::currentDateTime(), "op", "营业设置", "库存设置", 2, true, "x");
        QCOMPARE(logRows(), 1);
        DbAccess::ExecuteSQL(QStringLiteral("drop table s_log"));
        QVERIFY_THROWS_EXCEPTION(Failure::Raised,
                                 OperationLog::addLogRow(QDateTime::currentDateTime(), "op", "m", "a", 4, true, "x"));
    }
};

QEL_TEST_MAIN(TestOpLog)
#include "tst_oplog.moc"
