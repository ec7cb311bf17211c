// The cost of one password check at the default count, reported and never
// judged: it is what every sign-in waits for.
#include "EngineMain.h"
#include "Password.h"

#include <QElapsedTimer>
#include <QTest>

class TestBenchPassword : public QObject
{
    Q_OBJECT

private slots:
    void verifyTime()
    {
        const QString stored = Password::makeHash(QStringLiteral("secret"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(Password::verify(QStringLiteral("secret"), stored));
        qInfo("one check at %d iterations: %lld ms", Password::defaultIterations(),
              static_cast<long long>(timer.elapsed()));
        QVERIFY(!Password::verify(QStringLiteral("Secret"), stored));
    }
};

QEL_ENGINE_TEST_MAIN(TestBenchPassword)
#include "tst_bench_password.moc"
