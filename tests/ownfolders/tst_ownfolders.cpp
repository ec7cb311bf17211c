#include "AutoRun.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A test keeps Qt's and the program's per-user files in a folder of its
// own: once the file dialog's history landed in the user's
// ~/.config/QtProject.conf, pointing into build/tests, and the user's own
// program then showed it.
class TestOwnFolders : public QObject
{
    Q_OBJECT

    QString m_own;
    QString m_userFile;
    QByteArray m_userBefore;
    bool m_userExisted = false;

    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // True when file lies in folder (and is not folder itself).
    static bool inside(const QString &file, const QString &folder)
    {
        return QDir::cleanPath(file).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
    }

private slots:
    void initTestCase()
    {
        // The folder the main made: the one all four variables lie in.
        m_own = QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).path();
        QVERIFY2(inside(m_own, QDir::tempPath()), qPrintable(m_own));
        QVERIFY(!inside(m_own, QDir::homePath()) || inside(QDir::tempPath(), QDir::homePath()));
        m_userFile = QDir::homePath() + QStringLiteral("/.config/QtProject.conf");
        m_userExisted = QFileInfo::exists(m_userFile);
        m_userBefore = bytes(m_userFile);
    }

    void locationsLieInTheTestsFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("settings") << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QTest::newRow("program's settings") << QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QTest::newRow("data") << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QTest::newRow("program's data") << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QTest::newRow("cache") << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QTest::newRow("Qt's own settings file")
            << QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QTest::newRow("autostart entry") << AutoRun::autostartFile(AutoRun::programEntry());
        QTest::newRow("state") << qEnvironmentVariable("XDG_STATE_HOME");
    }
    void locationsLieInTheTestsFolder()
    {
        QFETCH(QString, where);
        QVERIFY2(inside(where, m_own), qPrintable(where + QStringLiteral(" outside ") + m_own));
    }

    // A file dialog used as the windows use it keeps its history: in the
    // test's own settings, not the user's.
    void fileDialogHistoryStaysInside()
    {
        QTemporaryDir chosen;
        QVERIFY(chosen.isValid());
        {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setDirectory(chosen.path());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.reject();
        }
        const QString own = m_own + QStringLiteral("/config/QtProject.conf");
        QVERIFY2(bytes(own).contains(QFile::encodeName(chosen.path())), bytes(own).constData());
        QCOMPARE(QFileInfo::exists(m_userFile), m_userExisted);
        QCOMPARE(bytes(m_userFile), m_userBefore);
    }

    // A program a test starts, or one with a main of its own started bare
    // (as CTest starts a benchmark), keeps Qt's settings out of the user's
    // folders: a benchmark's children once wrote the user's QtProject.conf.
    void childProgramKeepsItsFilesInside_data()
    {
        QTest::addColumn<bool>("bare"); // started without the test's variables
        QTest::newRow("started by a test") << false;
        QTest::newRow("started bare") << true;
    }
    void childProgramKeepsItsFilesInside()
    {
        QFETCH(bool, bare);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (bare) {
            const QStringList keys = env.keys();
            for (const QString &key : keys)
                if (key.startsWith(QStringLiteral("XDG_")) || key.startsWith(QStringLiteral("QEL_")))
                    env.remove(key);
            env.insert(QStringLiteral("HOME"), home.path());
        }
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(QEL_OWNFOLDERS_CHILD), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString written = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        if (bare) {
            QVERIFY2(inside(written, QDir::tempPath()), qPrintable(written));
            QVERIFY2(!inside(written, home.path()), qPrintable(written));
            QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".config"))));
        } else {
            QVERIFY2(inside(written, m_own), qPrintable(written + QStringLiteral(" outside ") + m_own));
            QVERIFY(bytes(written).contains("file:///child"));
        }
        QCOMPARE(QFileInfo::exists(m_userFile), m_userExisted);
        QCOMPARE(bytes(m_userFile), m_userBefore);
    }
};

QEL_TEST_MAIN(TestOwnFolders)
#include "tst_ownfolders.moc"
