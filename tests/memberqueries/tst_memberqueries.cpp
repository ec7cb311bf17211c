/*
 * Tests the member data layer directly against a fresh database for each test: member search,
 * reading and saving members, carrying a renamed code onto top-ups and bills, deleting members,
 * levels, top-up history, and readers whose query fails. init builds a new program directory and
 * one level, L1, before each test. cleanup drops the directory, then fails the test if m_presented
 * collected any box text. So every call exercised here must report problems through its Result or
 * a raised Failure and never show a box itself. The helpers in the anonymous namespace count rows,
 * insert members and top-ups, and collect member codes from a RecordSet.
 */
#include "AppState.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "EngineMain.h"
#include "EngineSupport.h"
#include "Failure.h"
#include "MemberQueries.h"
#include "Money.h"
#include "RecordSet.h"
#include "RowBuilders.h"

#include <QTest>

using namespace DbAccess;
using namespace MemberQueries;

namespace {

// Builds the COUNT(*) query by concatenation, so where is raw SQL and callers quote their own
// literals. An empty where counts every row of the table.
int count(const QString &table, const QString &where = QString())
{
    return queryValue("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where)).toInt();
}

// The default level L1 exists from init. Passing another SetupID, such as "gone", gives a member
// whose level has no MemberSetup row, which the search tests use to show such members are still
// listed.
void addMember(const QString &code, const QString &name, const QString &setupID = "L1")
{
    insertRow("Member", {{"MemberCode", code}, {"MemberName", name}, {"SetupID", setupID}});
}

// The same amount goes into thismemoney and factpay. The tests here only look at the id, member
// code and time.
void addTopUp(const QString &id, const QString &code, const QString &time, double amount = 100)
{
    insertRow("chongzhi",
              {{"chongzhiid", id},
               {"MemberCode", code},
               {"OperatorTime", time},
               {"thismemoney", amount},
               {"factpay", amount}});
}

// Rewinds with moveFirst before walking, so it lists every row whatever the cursor position was
// when the RecordSet was handed over.
QStringList codes(RecordSet rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text("MemberCode");
    return out;
}

} // namespace

class TestMemberQueries : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a new ProgramDir, and L1 is named 金卡 with discount 0.8, which
    // searchCarriesLevel reads back through a member.
    void init()
    {
        m_dir.reset(new TestSupport::ProgramDir);
        insertRow("MemberSetup", {{"SetupID", "L1"}, {"SetupName", "金卡"}, {"discount", 0.8}});
    }
    // The collected texts are copied and cleared before the check, so a failing QVERIFY2 here does
    // not carry them into the next test. The failure message joins them with " | ".
    void cleanup()
    {
        m_dir.reset();
        const QStringList boxes = m_presented.texts;
        m_presented.texts.clear();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
    }

    // Name and code filters are substring matches that must both hold, and results come ordered by
    // code. A filter of blanks only is ignored. In the code filter '_' and '%' act as LIKE
    // wildcards: "X_" matches X%1 as well as X_1, and "%1" matches every code containing a 1 (A01,
    // B1, O'1, X%1, X_1), but not A02. A single quote matches only O'1, so it is taken literally.
    void search_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("both empty: all by code") << ""
                                                 << "" << QStringList{"A01", "A02", "B1", "O'1", "X%1", "X_1"};
        QTest::newRow("blanks only are ignored") << "   "
                                                 << "  " << QStringList{"A01", "A02", "B1", "O'1", "X%1", "X_1"};
        QTest::newRow("name contains") << "三"
                                       << "" << QStringList{"A01", "B1"};
        QTest::newRow("code contains") << ""
                                       << "0" << QStringList{"A01", "A02"};
        QTest::newRow("both must match") << "三"
                                         << "A" << QStringList{"A01"};
        QTest::newRow("quote is literal") << ""
                                          << "'" << QStringList{"O'1"};
        QTest::newRow("underscore is a wildcard") << ""
                                                  << "X_" << QStringList{"X%1", "X_1"};
        QTest::newRow("percent is a wildcard") << ""
                                               << "%1" << QStringList{"A01", "B1", "O'1", "X%1", "X_1"};
    }
    // Members are inserted out of code order, so the expected order shows the query sorts them.
    // X%1 names the missing level "gone" yet is still found, so a member without a level row is
    // not dropped.
    void search()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        addMember("B1", "李三");
        addMember("A02", "王五");
        addMember("A01", "张三");
        addMember("O'1", "欧阳");
        addMember("X_1", "甲");
        addMember("X%1", "乙", "gone");
        RecordSet rs = searchMembers(name, code);
        QVERIFY(rs.isValid());
        QCOMPARE(codes(rs), expected);
    }

    // The rows come as A01 then A02. A01 carries its level's name and discount of 0.8. A02's level
    // has no row, so SetupName reads empty and Discount reads as the text "0".
    void searchCarriesLevel()
    {
        addMember("A01", "张三");
        addMember("A02", "王五", "gone");
        RecordSet rs = searchMembers("", "");
        QCOMPARE(rs.text("SetupName"), QString("金卡"));
        QCOMPARE(rs.number("Discount"), 0.8);
        rs.moveNext();
        QCOMPARE(rs.text("SetupName"), QString());
        QCOMPARE(rs.text("Discount"), QString("0")); // a missing level reads 0
    }

    // The operator name set here is what the s_log row records as theOperator. The save is
    // expected to trim the SMS field ("  139  " becomes "139") and to store the photo because
    // photoChange is Store. It must also leave the balance at zero and write exactly one log row
    // whose content is 会员资料： followed by the code, a space and the name.
    void saveNewAndRead()
    {
        AppState::ThisOperatorName = "小李";
        MemberRecord m;
        m.code = "M1";
        m.name = "张三";
        m.sex = "女";
        m.birthday = QDate(1990, 2, 3);
        m.setupID = "L1";
        m.memberValue = 12.5;
        m.sms = "  139  ";
        m.addDate = QDate(2026, 12, 1);
        m.photoChange = PhotoChange::Store;
        m.photo = QByteArray("\x89PNG\r\n", 6);
        // An empty second argument means a new member, not an edit. The Result is dereferenced, so
        // the comparison also requires the save to have succeeded.
        QCOMPARE(*saveMember(m, QString()), SaveMemberResult::Saved);
        MemberRecord r;
        QVERIFY(readMember("m1", &r)); // codes compare without case
        QCOMPARE(r.code, QString("M1"));
        QCOMPARE(r.sex, QString("女"));
        QCOMPARE(r.birthday, QDate(1990, 2, 3));
        QCOMPARE(r.addDate, QDate(2026, 12, 1));
        QCOMPARE(r.memberValue, 12.5);
        QCOMPARE(r.sms, QString("139"));
        QCOMPARE(r.photo, m.photo);
        QVERIFY(r.balance.isZero());
        QCOMPARE(count("s_log",
                       "theOperator='小李' AND theModel='会员管理' AND theDoName='会员资料' AND Dotype='新增' "
                       "AND theContent='会员资料：M1 张三'"),
                 1);
    }

    // A code equal to an existing one apart from letter case, "m1" against "M1", is expected to
    // give an error rather than a refusal. It must add no member row and no log row.
    void saveDuplicateCodeFailsAndStoresNothing()
    {
        addMember("M1", "张三");
        MemberRecord m;
        m.code = "m1";
        m.name = "另一人";
        const Result<SaveMemberResult> saved = saveMember(m, QString());
        QVERIFY(!saved);
        QVERIFY(saved.failure().isError());
        QCOMPARE(count("Member"), 1);
        QCOMPARE(count("s_log"), 0);
    }

    // A code a deleted member's records still carry is refused, whether a
    // new member takes it or an edited one moves to it; the refusal names
    // the code as typed and the box to mend.
    void codeCarriedIsRefused_data()
    {
        QTest::addColumn<QString>("editedCode"); // "": a new member
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byBill"); // else by a top-up
        QTest::addColumn<QString>("text");
        // The refusal text is the code as typed plus this shared tail. Row two types "old" and
        // expects "old" in the message, not the stored case.
        const QString tail = " 曾属于已删除的会员，它的储卡充值记录或消费单据仍在使用此编号，请重新输入会员编号！";
        QTest::newRow("new member, a top-up's code") << ""
                                                     << "OLD" << false << "会员编号 OLD" + tail;
        QTest::newRow("new member, a bill's code, other case") << ""
                                                               << "old" << true << "会员编号 old" + tail;
        QTest::newRow("code change to a top-up's code") << "M1"
                                                        << "OLD" << false << "会员编号 OLD" + tail;
        QTest::newRow("code change to a bill's code") << "M1"
                                                      << "OLD" << true << "会员编号 OLD" + tail;
    }

    // No member OLD exists, so the bill or top-up carrying OLD stands for a deleted member's
    // records. The save must fail as a refusal, not an error, with a warning icon and focus on
    // txtMemberCode. M1 must stay untouched, nothing may be logged, and no transaction may be left
    // open.
    void codeCarriedIsRefused()
    {
        QFETCH(QString, editedCode);
        QFETCH(QString, code);
        QFETCH(bool, byBill);
        QFETCH(QString, text);
        addMember("M1", "张三");
        if (byBill)
            TestSupport::newBill("E1").member("OLD").make();
        else
            addTopUp("T1", "OLD", "2026-12-01 10:00:00");
        MemberRecord m;
        m.code = code;
        m.name = "新人";
        const Result<SaveMemberResult> saved = saveMember(m, editedCode);
        QVERIFY(!saved);
        QVERIFY(saved.failure().isRefusal());
        QCOMPARE(saved.failure().text(), text);
        QCOMPARE(int(saved.failure().icon()), int(Failure::Icon::Warning));
        QCOMPARE(saved.failure().focusName(), QString("txtMemberCode"));
        QCOMPARE(count("Member"), 1);
        QCOMPARE(count("Member", "MemberCode='M1' AND MemberName='张三'"), 1);
        QCOMPARE(count("s_log"), 0);
        QVERIFY(!DbConnection::inTransaction());
    }

    // The photo, a balance of 50 and pw are set by raw SQL, outside the fields saveMember is
    // given. loadedFrom captures the row as read and is passed as the base of the edit. Renaming
    // OLD to NEW must keep all three values. OLD's top-up and its bill, in both CustomerCode and
    // chongzhiIDCare, must move to NEW, while OTHER's records stay as they were.
    void editKeepsPhotoAndCarriesCode()
    {
        addMember("OLD", "张三");
        addMember("OTHER", "李四");
        ExecuteSQL("UPDATE Member SET ThisPhoto=?, chongzhi=50, pw='h' WHERE MemberCode='OLD'", {QByteArray("img")});
        addTopUp("T1", "OLD", "2026-12-01 10:00:00");
        addTopUp("T2", "OTHER", "2026-12-01 10:00:00");
        TestSupport::newBill("E1").member("OLD").card("OLD").make();
        TestSupport::newBill("E2").member("OTHER").make();
        MemberRecord m;
        QVERIFY(readMember("OLD", &m));
        const EditedRow::Loaded loaded = loadedFrom(m);
        m.code = "NEW";
        QCOMPARE(*saveMember(m, "OLD", loaded), SaveMemberResult::Saved);
        MemberRecord r;
        QVERIFY(readMember("NEW", &r));
        QCOMPARE(r.photo, QByteArray("img"));
        QCOMPARE(r.balance, Money::fromYuan(50));
        QCOMPARE(queryValue("SELECT pw FROM Member WHERE MemberCode='NEW'"), QString("h"));
        QCOMPARE(count("chongzhi", "MemberCode='NEW'"), 1);
        QCOMPARE(count("chongzhi", "MemberCode='OTHER'"), 1);
        QCOMPARE(count("Expense", "CustomerCode='NEW' AND chongzhiIDCare='NEW'"), 1);
        QCOMPARE(count("Expense", "CustomerCode='OTHER'"), 1);
    }

    // Moving to a code another member holds is an error. The whole edit is expected to leave
    // nothing behind: the name change is not stored, the top-up and bill still carry OLD, and no
    // transaction stays open.
    void editToTakenCodeChangesNothing()
    {
        addMember("OLD", "张三");
        addMember("TAKEN", "李四");
        addTopUp("T1", "OLD", "2026-12-01 10:00:00");
        TestSupport::newBill("E1").member("OLD").make();
        MemberRecord m;
        QVERIFY(readMember("OLD", &m));
        const EditedRow::Loaded loaded = loadedFrom(m);
        m.code = "TAKEN";
        m.name = "改名";
        const Result<SaveMemberResult> saved = saveMember(m, "OLD", loaded);
        QVERIFY(!saved);
        QVERIFY(saved.failure().isError());
        QCOMPARE(queryValue("SELECT MemberName FROM Member WHERE MemberCode='OLD'"), QString("张三"));
        QCOMPARE(count("chongzhi", "MemberCode='OLD'"), 1);
        QCOMPARE(count("Expense", "CustomerCode='OLD'"), 1);
        QVERIFY(!DbConnection::inTransaction());
    }

    // PhotoChange::Clear stores NULL. The second save names GONE, for which no row exists, and
    // passes no loaded row. It must return Missing rather than fail, and it writes no log row, so
    // s_log keeps the single row from the first save.
    void photoClearAndEditOfVanishedMember()
    {
        addMember("M1", "张三");
        ExecuteSQL("UPDATE Member SET ThisPhoto=? WHERE MemberCode='M1'", {QByteArray("img")});
        MemberRecord m;
        QVERIFY(readMember("M1", &m));
        const EditedRow::Loaded loaded = loadedFrom(m);
        m.photoChange = PhotoChange::Clear;
        QCOMPARE(*saveMember(m, "M1", loaded), SaveMemberResult::Saved);
        QCOMPARE(count("Member", "ThisPhoto IS NULL"), 1);
        QCOMPARE(*saveMember(m, "GONE"), SaveMemberResult::Missing);
        QCOMPARE(count("s_log"), 1); // only the first save logged
        QVERIFY(!DbConnection::inTransaction());
    }

    // memberBillCount counts only M1's bill. With false, the top-ups of M2, which has no bills,
    // stay; with true, M1's top-ups are removed. The Expense row survives both deletes. A second
    // delete of M1 yields a Result holding false: valueOr(true) would return true on failure, so
    // false means the call succeeded and deleted nothing.
    void deleteMember()
    {
        addMember("M1", "张三");
        addMember("M2", "李四");
        addTopUp("T1", "M1", "2026-12-01 10:00:00");
        addTopUp("T2", "M2", "2026-12-01 10:00:00");
        TestSupport::newBill("E1").member("M1").make();
        QCOMPARE(memberBillCount("M1"), 1);
        QCOMPARE(memberBillCount("M2"), 0);
        QCOMPARE(MemberQueries::deleteMember("M2", false).valueOr(false), true); // without bills the top-ups stay
        QCOMPARE(count("chongzhi", "MemberCode='M2'"), 1);
        QCOMPARE(MemberQueries::deleteMember("M1", true).valueOr(false), true);
        QCOMPARE(count("chongzhi", "MemberCode='M1'"), 0);
        QCOMPARE(count("Expense"), 1); // bills are never deleted
        QCOMPARE(count("Member"), 0);
        QCOMPARE(MemberQueries::deleteMember("M1", true).valueOr(true), false);
    }

    // saveLevel with an empty setupID is expected to give l a new id. The name is stored as typed,
    // spaces included. Saving again with that id updates the row, so stepValue reads 5. An id with
    // no row makes the save fail. deleteLevel is refused with the information icon while M1 uses
    // the level. Once members are gone it succeeds, leaving only L1, so the count goes from 2 to
    // 1.
    void levels()
    {
        MemberLevel l;
        l.name = " 银卡 ";
        l.discount = 0.9;
        l.initValue = 100;
        l.stepValue = 3;
        QVERIFY(saveLevel(l));
        QVERIFY(!l.setupID.isEmpty());
        MemberLevel r;
        QVERIFY(readLevel(l.setupID, &r));
        QCOMPARE(r.name, QString(" 银卡 "));
        QCOMPARE(r.discount, 0.9);
        l.stepValue = 5;
        QVERIFY(saveLevel(l));
        QVERIFY(readLevel(l.setupID, &r));
        QCOMPARE(r.stepValue, 5.0);
        MemberLevel gone = l;
        gone.setupID = "nope";
        QVERIFY(!saveLevel(gone));

        addMember("M1", "张三", l.setupID);
        const Result<void> inUse = deleteLevel(l.setupID);
        QVERIFY(!inUse);
        QCOMPARE(inUse.failure().text(), QString("不能删除此数据，因为它已经使用！"));
        QCOMPARE(int(inUse.failure().icon()), int(Failure::Icon::Information));
        QCOMPARE(count("MemberSetup"), 2);
        ExecuteSQL("DELETE FROM Member");
        QVERIFY(deleteLevel(l.setupID));
        QCOMPARE(count("MemberSetup"), 1);
    }

    // The day row shows the period is half-open: T5 at 2026-12-02 00:00:00 is left out, and rows
    // come newest first. With start equal to end at 20:09, only T2, stamped exactly 20:09:00, is
    // returned and T3 at 20:09:37 is not. An end before the start returns no rows.
    void history_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("half-open day") << "2026-12-01 00:00"
                                       << "2026-12-02 00:00" << QStringList{"T4", "T3", "T2", "T1"};
        QTest::newRow("same minute: zero seconds only") << "2026-12-01 20:09"
                                                        << "2026-12-01 20:09" << QStringList{"T2"};
        QTest::newRow("end before start") << "2026-12-02 00:00"
                                          << "2026-12-01 00:00" << QStringList{};
    }
    // T4 belongs to GONE, which has no member row, yet it is listed. The first row is T4 in the
    // day case, so membername must then read empty; in the same-minute case the first row is T2,
    // owned by 张三.
    void history()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, expected);
        addMember("M1", "张三");
        addTopUp("T1", "M1", "2026-12-01 00:00:00");
        addTopUp("T2", "M1", "2026-12-01 20:09:00");
        addTopUp("T3", "M1", "2026-12-01 20:09:37");
        addTopUp("T4", "GONE", "2026-12-01 23:59:59");
        addTopUp("T5", "M1", "2026-12-02 00:00:00");
        // The row strings carry no seconds, so both ends of the period fall on whole minutes.
        const QString f = "yyyy-MM-dd HH:mm";
        RecordSet rs = topUpHistory(PeriodRules::periodCondition(
            "chongzhi.OperatorTime", QDateTime::fromString(start, f), QDateTime::fromString(end, f)));
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text("chongzhiid");
        QCOMPARE(ids, expected);
        if (!expected.isEmpty()) {
            rs.moveFirst();
            QCOMPARE(rs.text("membername"), expected.first() == "T4" ? QString() : QString("张三"));
        }
    }

    // A reader whose query fails raises under the name the box gives it and
    // shows nothing itself (cleanup checks no box was shown); a missing row
    // is not a failure.
    void failedReadRaisesWithoutABox_data()
    {
        // reader picks the case in the switch in the test body. procedure is the read procedure
        // the raised Failure must name.
        QTest::addColumn<int>("reader");
        QTest::addColumn<QString>("procedure");
        const QStringList names{"levels",  "one level",     "one member", "use count",     "search",
                                "top-ups", "card spending", "bill count", "top-up history"};
        // Index 3 (use count) and index 7 (bill count) return single values and go through
        // GetFirstValue. Every other reader goes through GetRecordSet; for example, index 4,
        // "search", expects GetRecordSet.
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(names[i]))
                << i << (i == 3 || i == 7 ? QStringLiteral("GetFirstValue") : QStringLiteral("GetRecordSet"));
    }
    // The first call runs with no injected failure and must not throw, which also covers reading
    // rows that do not exist, such as member C1. failReadAt(1) makes the next read fail. If the
    // reader swallows the failure instead of raising, raised stays empty and the compare fails.
    void failedReadRaisesWithoutABox()
    {
        QFETCH(int, reader);
        QFETCH(QString, procedure);
        const auto read = [reader] {
            MemberLevel level;
            MemberRecord member;
            switch (reader) {
            case 0:
                levelRows();
                break;
            case 1:
                readLevel("L1", &level);
                break;
            case 2:
                readMember("C1", &member);
                break;
            case 3:
                levelUseCount("L1");
                break;
            case 4:
                searchMembers("张", QString());
                break;
            case 5:
                memberTopUps("C1");
                break;
            case 6:
                cardSpending("C1");
                break;
            case 7:
                memberBillCount("C1");
                break;
            default:
                // "1=1" selects every top-up, so the reader really queries.
                topUpHistory(PeriodRules::SqlCondition{"1=1", {}});
            }
        };
        read(); // no fault: no error
        failReadAt(1);
        QString raised;
        try {
            read();
        } catch (const Failure::Raised &e) {
            raised = e.failure().readProcedure();
        }
        // The injected failure is cleared before the compare, so a failing QCOMPARE cannot leave
        // it armed for later tests.
        failReadAt(0);
        QCOMPARE(raised, procedure);
    }

private:
    // Owns the per-test program directory. init replaces it and cleanup releases it.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Collects failure texts that would have been shown; cleanup requires it to be empty.
    TestSupport::PresentedFailures m_presented;
};

QEL_ENGINE_TEST_MAIN(TestMemberQueries)
#include "tst_memberqueries.moc"
