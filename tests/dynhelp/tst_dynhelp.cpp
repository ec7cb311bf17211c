/*
 * Checks the dynamic help module against help texts that it writes into the zrHelp section of the
 * config ini inside a test program directory. initTestCase registers one shared help box and one
 * checkable menu action with DynamicHelp, and every later test reads that box, so a test that
 * swaps the box must put m_box back. The data-driven tests fix how help text is formatted and how
 * keys are built. The other tests cover switching help on and off, updates driven by focus, and a
 * box that has been deleted.
 */
#include "ConfigIni.h"
#include "DynamicHelp.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

class TestDynHelp : public QObject
{
    Q_OBJECT

private:
    // Owns the program directory whose ConfigIni::file() receives the help texts; it stays alive
    // until cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    QPlainTextEdit *m_box = nullptr;
    QAction *m_menu = nullptr;

    void setText(const QString &key, const QString &text)
    {
        // QVERIFY in a void helper only returns from the helper, so a failed write marks the test
        // failed while the caller keeps running.
        QVERIFY(IniFile::WriteIniFile(QStringLiteral("zrHelp"), key, text, ConfigIni::file()));
    }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>(false);
        setText(QStringLiteral("main"), QStringLiteral("主界面"));
        // The '|' splits this entry into two displayed lines, as the helpText rows expect.
        setText(QStringLiteral("Main-txtFindHouse"), QStringLiteral("输入包厢号|回车查找"));
        // Stored in lower case while helpKey yields WareIn, so the ShowHelp checks depend on the
        // lookup ignoring case.
        setText(QStringLiteral("warein"), QStringLiteral("进货单"));
        m_box = new QPlainTextEdit;
        m_menu = new QAction(QStringLiteral("动态帮助"));
        // Made checkable so the effect of OpenHelp and CloseHelp on the check mark can be
        // observed.
        m_menu->setCheckable(true);
        DynamicHelp::setHelpBox(m_box);
        DynamicHelp::setHelpMenuItem(m_menu);
    }
    void cleanupTestCase()
    {
        // Runs while the box still exists, since CloseHelp clears the box text.
        DynamicHelp::CloseHelp();
        delete m_box;
        delete m_menu;
        m_dir.reset();
    }

    void helpText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Every line of help text comes back indented by four spaces, and a missing key still
        // yields the bare indent.
        QTest::newRow("plain") << "main"
                               << "    主界面";
        QTest::newRow("two lines, any case") << "MAIN-TXTFINDHOUSE"
                                             << "    输入包厢号\n    回车查找";
        QTest::newRow("missing key") << "nothing"
                                     << "    ";
    }
    void helpText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(DynamicHelp::GetHelpText(key), text);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        // The frm prefix is dropped. An empty control gives the form key alone; otherwise form and
        // control are joined with a hyphen, so frmMain with txtFindHouse becomes
        // Main-txtFindHouse.
        QTest::newRow("window") << "frmWareIn"
                                << ""
                                << "WareIn";
        QTest::newRow("control") << "frmMain"
                                 << "txtFindHouse"
                                 << "Main-txtFindHouse";
    }
    void keys()
    {
        QFETCH(QString, form);
        QFETCH(QString, control);
        QFETCH(QString, key);
        QCOMPARE(DynamicHelp::helpKey(form, control), key);
    }

    void switchingOnAndOff()
    {
        // Starts from a known off state with the mark cleared, because DynamicHelp state carries
        // over between tests.
        DynamicHelp::CloseHelp();
        m_menu->setChecked(false);
        m_box->setPlainText(QStringLiteral("left alone"));
        DynamicHelp::ShowHelp(QStringLiteral("frmWareIn"));
        QCOMPARE(m_box->toPlainText(), QStringLiteral("left alone")); // off: nothing changes

        DynamicHelp::OpenHelp();
        QVERIFY(DynamicHelp::IsHelpOn());
        QVERIFY(m_menu->isChecked());
        // Opening help shows the main entry at once, before any ShowHelp call.
        QCOMPARE(m_box->toPlainText(), QStringLiteral("    主界面"));

        DynamicHelp::ShowHelp(QStringLiteral("frmWareIn"));
        QCOMPARE(m_box->toPlainText(), QStringLiteral("    进货单"));
        DynamicHelp::ShowHelp(QStringLiteral("frmMain"), QStringLiteral("txtFindHouse"));
        QCOMPARE(m_box->toPlainText(), QStringLiteral("    输入包厢号\n    回车查找"));
        DynamicHelp::ShowHelp(QStringLiteral("frmNoHelpWritten"));
        QCOMPARE(m_box->toPlainText(), QStringLiteral("    "));

        DynamicHelp::CloseHelp();
        QVERIFY(!DynamicHelp::IsHelpOn());
        QCOMPARE(m_box->toPlainText(), QString());
        QVERIFY(m_menu->isChecked()); // the caller turns the mark over
    }

    void focusShowsControlHelp()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        auto *other = new QLineEdit(&window);
        auto *find = new QLineEdit(&window);
        find->setObjectName(QStringLiteral("txtFindHouse"));
        auto *l = new QVBoxLayout(&window);
        l->addWidget(other);
        l->addWidget(find);
        DynamicHelp::showHelpOnFocus(find, window.objectName());
        window.show();
        // Focus changes reach only a window that is exposed and active.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Focus is parked on the other edit before help opens, so focusing find afterwards is a
        // real focus change while help is on.
        other->setFocus();
        DynamicHelp::OpenHelp();
        find->setFocus();
        QCOMPARE(m_box->toPlainText(), QStringLiteral("    输入包厢号\n    回车查找"));
        DynamicHelp::CloseHelp();
    }

    void boxGoneIsHarmless()
    {
        auto *box = new QPlainTextEdit;
        DynamicHelp::setHelpBox(box);
        delete box;
        DynamicHelp::OpenHelp();
        // After the registered box is deleted, OpenHelp must still run and helpBoxText yields an
        // empty string.
        QCOMPARE(DynamicHelp::helpBoxText(), QString());
        DynamicHelp::CloseHelp();
        // Restores the shared box for the tests that run after this one.
        DynamicHelp::setHelpBox(m_box);
    }
};

QEL_TEST_MAIN(TestDynHelp)
#include "tst_dynhelp.moc"
