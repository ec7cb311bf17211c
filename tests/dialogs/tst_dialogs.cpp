#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "JoinedTransaction.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

using namespace DbAccess;

namespace {

// What a box showed and whether the write lock was held when it did.
struct Seen
{
    bool inTransaction;
    QString text;
    QString details;
    QMessageBox::Icon icon;
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    QList<Seen> m_seen;
    std::function<void(const Dialogs::Shown &)> m_onShown;

    QStringList texts() const
    {
        QStringList out;
        for (const Seen &s : m_seen)
            out << s.text;
        return out;
    }
    // Texts of the boxes shown while a write transaction was open.
    QStringList shownInTransaction() const
    {
        QStringList out;
        for (const Seen &s : m_seen)
            if (s.inTransaction)
                out << s.text;
        return out;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        ExecuteSQL(QStringLiteral("create table T (k text primary key)"));
        m_seen.clear();
        m_onShown = {};
        Dialogs::setMessageHandler([this](const Dialogs::Shown &s) {
            m_seen.append({DbConnection::inTransaction(), s.text, s.details, s.icon});
            if (m_onShown)
                m_onShown(s);
            return (s.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }

    void cleanup()
    {
        failReadAt(0);
        DbConnection::RollbackTrans();
        Dialogs::setMessageHandler({});
        Dialogs::setModalHandler({});
        m_dir.reset();
    }

    void outsideATransactionAtOnce()
    {
        Dialogs::information(QStringLiteral("一"));
        QCOMPARE(texts(), QStringList{QStringLiteral("一")});
    }

    // Every way a transaction ends lets its messages out, in the order raised,
    // with their icons and second texts.
    void heldUntilTheTransactionEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("commit") << "commit" << 1;
        QTest::newRow("rollback") << "rollback" << 0;
        QTest::newRow("scope left") << "scope" << 0;
        QTest::newRow("connection reopened") << "reopen" << 0;
    }
    void heldUntilTheTransactionEnds()
    {
        QFETCH(QString, end);
        QFETCH(int, rowsLeft);
        {
            DbConnection::Transaction t;
            ExecuteSQL(QStringLiteral("insert into T values ('a')"));
            QCOMPARE(Dialogs::message(QMessageBox::Information, QStringLiteral("一")), QMessageBox::Ok);
            Dialogs::warning(QStringLiteral("二"));
            QCOMPARE(Dialogs::messageWithDetails(QMessageBox::Critical, QStringLiteral("三"), QStringLiteral("细")),
                     QMessageBox::Ok);
            QVERIFY(m_seen.isEmpty());
            if (end == QLatin1String("commit"))
                t.commit();
            else if (end == QLatin1String("rollback"))
                DbConnection::RollbackTrans();
            else if (end == QLatin1String("reopen"))
                QVERIFY(DbLinkComponent::reopenDB());
            if (end != QLatin1String("scope"))
                QCOMPARE(m_seen.size(), 3);
        }
        QCOMPARE(texts(), (QStringList{"一", "二", "三"}));
        QVERIFY(shownInTransaction().isEmpty());
        QCOMPARE(m_seen[0].icon, QMessageBox::Information);
        QCOMPARE(m_seen[1].icon, QMessageBox::Warning);
        QCOMPARE(m_seen[2].icon, QMessageBox::Critical);
        QCOMPARE(m_seen[2].details, QStringLiteral("细"));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from T")), QString::number(rowsLeft));
        // Once out, boxes show at once again.
        Dialogs::information(QStringLiteral("四"));
        QCOMPARE(m_seen.size(), 4);
    }

    // A joined transaction and a refused nested begin leave the messages to
    // the outermost end; a joined transaction of its own releases them itself.
    void onlyTheOutermostEndReleases()
    {
        {
            DbConnection::Transaction outer;
            Dialogs::information(QStringLiteral("一"));
            {
                JoinedTransaction joined;
                ExecuteSQL(QStringLiteral("insert into T values ('a')"));
                Dialogs::information(QStringLiteral("二"));
                joined.commit();
            }
            QVERIFY_THROWS_EXCEPTION(Failure::Raised, DbConnection::BeginTrans());
            QVERIFY(m_seen.isEmpty());
            outer.commit();
        }
        QCOMPARE(texts(), (QStringList{"一", "二"}));
        QVERIFY(shownInTransaction().isEmpty());

        m_seen.clear();
        {
            JoinedTransaction own;
            Dialogs::information(QStringLiteral("三"));
            QVERIFY(m_seen.isEmpty());
            own.commit();
            QCOMPARE(texts(), QStringList{QStringLiteral("三")});
        }
    }

    // A question needs its answer inside the transaction: it is shown there and
    // counted, as is a modal dialog; outside a transaction neither counts.
    void questionsInsideAreShownAndCounted()
    {
        Dialogs::setModalHandler([](QDialog *) { return int(QDialog::Accepted); });
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("frmAsk"));
        const int before = Dialogs::askedInTransaction();
        QVERIFY(Dialogs::askYesNo(QStringLiteral("外")));
        Dialogs::execModal(&dialog);
        QCOMPARE(Dialogs::askedInTransaction(), before);
        {
            DbConnection::Transaction t;
            Dialogs::information(QStringLiteral("先"));
            QVERIFY(Dialogs::askYesNo(QStringLiteral("是否")));
            QVERIFY(Dialogs::confirm(QStringLiteral("确定")));
            QCOMPARE(Dialogs::execModal(&dialog), int(QDialog::Accepted));
            QCOMPARE(Dialogs::askedInTransaction(), before + 3);
            QCOMPARE(shownInTransaction(), (QStringList{"是否", "确定"}));
            t.commit();
        }
        QCOMPARE(texts(), (QStringList{"外", "是否", "确定", "先"}));
    }

    // The error trap's path: the transaction rolls back as the error leaves its
    // scope, the held message comes out, then the trap's box.
    void errorTrapPathKeepsTheOrder()
    {
        const bool ran = ErrorTrap::run(QStringLiteral("SaveData"), QStringLiteral("frmHouse"), [] {
            DbConnection::Transaction t;
            ExecuteSQL(QStringLiteral("insert into T values ('a')"));
            Dialogs::information(QStringLiteral("先"));
            throw Failure::Raised(Failure::error(91, QStringLiteral("坏了")));
        });
        QVERIFY(!ran);
        QCOMPARE(m_seen.size(), 2);
        QCOMPARE(m_seen[0].text, QStringLiteral("先"));
        QVERIFY2(m_seen[1].text.startsWith(QStringLiteral("Error 91 (坏了) in procedure SaveData")),
                 qPrintable(m_seen[1].text));
        QVERIFY(shownInTransaction().isEmpty());
        QCOMPARE(queryValue(QStringLiteral("select count(*) from T")), QStringLiteral("0"));

        // A trap inside a caller's transaction: its box waits for the caller.
        m_seen.clear();
        {
            DbConnection::Transaction t;
            QVERIFY(!ErrorTrap::run(QStringLiteral("Step"), QStringLiteral("frmHouse"),
                                    [] { throw Failure::Raised(Failure::error(92, QStringLiteral("又坏了"))); }));
            QVERIFY(m_seen.isEmpty());
        }
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(m_seen[0].text.startsWith(QStringLiteral("Error 92")));
    }

    // A held box whose reader starts another save: the rest waits for that
    // save's end and everything still comes out in the order raised.
    void aSaveDuringAHeldBox()
    {
        bool once = true;
        m_onShown = [&](const Dialogs::Shown &s) {
            if (!once || s.text != QStringLiteral("一"))
                return;
            once = false;
            DbConnection::Transaction again;
            Dialogs::information(QStringLiteral("三"));
            again.commit();
        };
        {
            DbConnection::Transaction t;
            Dialogs::information(QStringLiteral("一"));
            Dialogs::information(QStringLiteral("二"));
            t.commit();
        }
        QCOMPARE(texts(), (QStringList{"一", "二", "三"}));
        QVERIFY(shownInTransaction().isEmpty());
    }

    // A narrow box still shows its whole title: as wide as the title in a
    // bold title-bar font, plus the window icon, the title-bar buttons and
    // their margins (120 px at the least).
    void boxIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QString>("caption"); // "" the program's title
        QTest::addColumn<QString>("text");
        QTest::newRow("program title, one character") << "" << QStringLiteral("好");
        QTest::newRow("program title, with details") << "" << QStringLiteral("否");
        QTest::newRow("long caption") << QStringLiteral("请检查您输入的手牌编号是否已存在") << QStringLiteral("是");
    }
    void boxIsWideEnoughForItsTitle()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Dialogs::setMessageHandler({});
        QString title;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            width = box->frameGeometry().width();
            box->accept();
        });
        if (QTest::currentDataTag() == QByteArray("program title, with details"))
            Dialogs::messageWithDetails(QMessageBox::Information, text, QStringLiteral("细"));
        else
            Dialogs::message(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton, caption);
        QCOMPARE(title, caption.isEmpty() ? QStringLiteral("青禾餐饮管理") : caption);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 120;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // A query that fails inside a save: its box comes after the rollback.
    void aFailedReadInsideASave()
    {
        failReadAt(1);
        QVERIFY(!ErrorTrap::runRead([] { query(QStringLiteral("select * from T")); }));
        QCOMPARE(m_seen.size(), 1);
        QVERIFY2(m_seen[0].text.startsWith(QStringLiteral("Error 9999 ")), qPrintable(m_seen[0].text));

        m_seen.clear();
        failReadAt(2);
        {
            DbConnection::Transaction t;
            ExecuteSQL(QStringLiteral("insert into T values ('a')"));
            QString count;
            QVERIFY(ErrorTrap::runRead([&] { count = queryValue(QStringLiteral("select count(*) from T")); }));
            QCOMPARE(count, QStringLiteral("1"));
            QVERIFY(!ErrorTrap::runRead([&] { count = queryValue(QStringLiteral("select count(*) from T")); }));
            QCOMPARE(readCount(), 2);
            QVERIFY(m_seen.isEmpty());
        }
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(!m_seen[0].inTransaction);
        QVERIFY(m_seen[0].text.contains(QStringLiteral("GetFirstValue")));
    }
};

QEL_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
