/*
 * Benchmarks the member search and the member list window over 100,000 generated members.
 * initTestCase writes two member levels and the members through one prepared insert inside a
 * transaction. Each row of search_data is timed twice: once as MemberQueries::searchMembers and
 * once as the same statement and parameters from searchStatement, stepped through by hand.
 * listFill reuses those rows to time the Find button of a frmMemberList in Manage mode. Only
 * timings and row counts are logged.
 */
#include "DbAccess.h"
#include "DbConnection.h"
#include "ListView.h"
#include "MemberQueries.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmMemberList.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>

using namespace DbAccess;

// Reports the member search and the member list's fill over 100,000 members;
// never fails on time.
class tst_BenchMembers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void search_data();
    void search();
    void listFill_data();
    void listFill();
    void cleanupTestCase() { m_dir.reset(); }

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

namespace {

// Names are surname i % 10, then given (i / 10) % 15, then given (i / 150) % 15. "伟芳" needs (i /
// 150) % 15 == 1 and (i / 10) % 15 == 0, which holds only for i from 150 to 159 in each block of
// 2250. That gives 45 blocks × 10 = 450 matches.
const int Members = 100000;
const QStringList Surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
const QStringList Given{"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明"};

// Median of `runs` timings of body, in milliseconds.
double medianMs(int runs, const std::function<void()> &body)
{
    return TestSupport::timeRuns(runs, body).medianMs();
}

} // namespace

void tst_BenchMembers::initTestCase()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    insertRow("MemberSetup", {{"SetupID", "L1"}, {"SetupName", "金卡"}, {"discount", 0.8}});
    insertRow("MemberSetup", {{"SetupID", "L2"}, {"SetupName", "银卡"}, {"discount", 0.9}});
    QElapsedTimer t;
    t.start();
    DbConnection::Transaction tx;
    // One prepared insert serves every row. Values are bound again in column order on each pass.
    QSqlQuery q(DbConnection::DbConnection());
    q.prepare("INSERT INTO Member (MemberCode, MemberName, Sex, SetupID, State, MemberValue, chongzhi, sumValue, "
              "AddDate, birthday, phone) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < Members; ++i) {
        const QString name = Surnames[i % Surnames.size()] + Given[(i / 10) % Given.size()]
            + Given[(i / 150) % Given.size()];
        // Codes are "V" plus six digits, so i = 12345 gives V012345, the only code that contains
        // 12345.
        q.addBindValue(QString("V%1").arg(i, 6, 10, QChar('0')));
        q.addBindValue(name);
        // Sex alternates, every third member (i % 3 == 0) gets L2, every 50th gets State 1, and
        // every fourth gets a null birthday.
        q.addBindValue(i % 2 ? "男" : "女");
        q.addBindValue(i % 3 ? "L1" : "L2");
        q.addBindValue(i % 50 == 0 ? 1 : 0);
        q.addBindValue(i % 997);
        q.addBindValue((i % 5000) / 10.0);
        q.addBindValue((i % 7919) * 1.5);
        q.addBindValue(QString("2026-%1-01 00:00:00").arg(i % 12 + 1, 2, 10, QChar('0')));
        q.addBindValue(i % 4 ? QVariant(QString("1990-01-%1 00:00:00").arg(i % 28 + 1, 2, 10, QChar('0')))
                             : QVariant());
        q.addBindValue(QString("139%1").arg(i, 8, 10, QChar('0')));
        QVERIFY(q.exec());
    }
    tx.commit();
    qInfo("%d members written in %.0f ms", Members, t.nsecsElapsed() / 1e6);
}

void tst_BenchMembers::search_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("name contains 伟芳 (a few hundred)") << "伟芳"
                                                        << "";
    QTest::newRow("code contains 12345 (one)") << ""
                                               << "12345";
    QTest::newRow("name and code") << "张"
                                   << "999";
    QTest::newRow("no match") << "无此人"
                              << "";
    QTest::newRow("everyone") << ""
                              << "";
}

void tst_BenchMembers::search()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    int rows = 0;
    // The median of seven runs; rows is the count from the last run.
    const double query = medianMs(7, [&] { rows = MemberQueries::searchMembers(name, code).recordCount(); });
    // The same statement stepped through bare, rows read and dropped.
    Params params;
    // searchStatement fills params, which are then bound in order to the same SQL that
    // searchMembers runs.
    const QString sql = MemberQueries::searchStatement(name, code, &params);
    const double bare = medianMs(7, [&] {
        QSqlQuery q(DbConnection::DbConnection());
        // Forward-only, so the bare run does not keep the rows it has already stepped past.
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        q.exec();
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                q.value(c);
    });
    qInfo("search %s: %d rows, %.1f ms (bare statement %.1f ms; aim under 100 ms)", QTest::currentDataTag(), rows,
          query, bare);
}

void tst_BenchMembers::listFill_data()
{
    // Runs the same name and code cases as the search benchmark.
    search_data();
}

void tst_BenchMembers::listFill()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    // One window serves all three clicks. The item count logged is that of the list after the last
    // click.
    frmMemberList w(frmMemberList::Manage);
    w.txtName->setText(name);
    w.txtCode->setText(code);
    const double ms = medianMs(3, [&] { w.cmdFind->click(); });
    qInfo("member list 查询 %s: %d rows shown in %.1f ms", QTest::currentDataTag(), w.lvwThis->itemCount(), ms);
}

QEL_TEST_MAIN(tst_BenchMembers)
#include "tst_bench_members.moc"
