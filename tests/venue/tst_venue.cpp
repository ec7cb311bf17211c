/*
 * Checks that the venue TestSupport::fillVenue writes holds its rooms in each state, an open
 * bill's charge, operators and their rights, and members with their levels, passwords and top-ups.
 * init() gives every test a fresh ProgramDir filled at the fixed m_now, and cleanup() releases it,
 * so no test sees another's changes.
 */
#include "Bills.h"
#include "DbAccess.h"
#include "Money.h"
#include "Password.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "Rights.h"
#include "ShownCharge.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"

#include <QTest>

using namespace DbAccess;

// The shared venue must hold what its description promises, or every test
// built on it checks the wrong thing.
class TestVenue : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // A fixed moment keeps room times and charges the same on every run.
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(20, 0));

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        TestSupport::fillVenue(m_now);
    }
    void cleanup() { m_dir.reset(); }

    void roomsOnePerState()
    {
        RecordSet rs = query(QStringLiteral("select theCode, State, ExpenseID from The order by theCode"));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext())
            rows << rs.text(0) + QLatin1Char(':') + rs.text(1) + QLatin1Char(':') + rs.text(2);
        // Rows read code:state:expense id; states 0 to 4 each appear, and only 102 and 201 carry
        // an id.
        QCOMPARE(rows, (QStringList{"101:0:", "102:1:E1", "103:2:", "201:3:V1", "202:4:", "203:0:"}));
        QCOMPARE(queryValue(QStringLiteral("select Other1 from The where theid='R5'")),
                 QStringLiteral("2026-12-15 21:00"));
    }

    void openBillIsPricedByItsPlan()
    {
        // Opened at 18:00 in the 90-an-hour slot; the deleted cola is left out.
        Money goods;
        std::optional<Money> room;
        TestSupport::chargeShowingNotes(QStringLiteral("E1"), m_now, goods, room);
        QCOMPARE(goods, Money::fromYuan(25));
        // From 18:00 to m_now's 20:00 is two hours at 90 an hour, giving 180.
        QCOMPARE(room, std::optional<Money>(Money::fromYuan(180)));
        // Exactly one expense is open.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Expense where State=1")), QStringLiteral("1"));
    }

    void operatorsWithAndWithoutRights_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("configures");
        QTest::newRow("cashier") << "cashier"
                                 << "123" << true << false;
        QTest::newRow("trainee") << "trainee"
                                 << "" << false << false;
        QTest::newRow("administrator") << "admin"
                                       << "" << true << true;
    }
    void operatorsWithAndWithoutRights()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        QFETCH(bool, configures);
        Puissance::OperatorRecord op;
        QVERIFY(Puissance::findOperator(login, &op));
        QVERIFY(Puissance::passwordMatches(op, password));
        // An extra character must fail, so an empty password does not match everything.
        QVERIFY(!Puissance::passwordMatches(op, password + QLatin1Char('x')));
        TestSupport::signIn(login);
        QCOMPARE(Puissance::hasPuissance(Rights::OpenRoom), opens);
        QCOMPARE(Puissance::hasPuissance(Rights::PricePlans), configures);
    }

    void membersLevelsAndCards()
    {
        QCOMPARE(queryValue(QStringLiteral("select SetupName from Member join MemberSetup "
                                           "on Member.SetupID=MemberSetup.SetupID where MemberCode='C002'")),
                 QStringLiteral("金卡"));
        QVERIFY(Password::verify(QStringLiteral("888"),
                                 queryValue(QStringLiteral("select pw from Member where MemberCode='C002'"))));
        // C001's stored balance must equal the sum of its top-ups.
        QCOMPARE(queryValue(QStringLiteral("select sum(thismemoney) from chongzhi where MemberCode='C001'")).toDouble(),
                 queryValue(QStringLiteral("select chongzhi from Member where MemberCode='C001'")).toDouble());
    }
};

QEL_TEST_MAIN(TestVenue)
#include "tst_venue.moc"
