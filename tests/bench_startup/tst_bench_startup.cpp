// Start-up timings, reported and never judged: from process start to the login
// window shown, and from OK to the main window shown, first with the delivered
// empty password, then with a password set (hashed), then on a venue's busy
// year (login must not grow with the data). The parent prepares a
// program folder with its database, then starts itself several times as a
// child that measures one real start-up each.
#include "AppState.h"
#include "BusyYear.h"
#include "DbAccess.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "Dialogs.h"
#include "Password.h"
#include "StartUp.h"
#include "TestSupport.h"
#include "Timings.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

int child(QApplication &app, const QString &folder, qint64 launchedAt, const QString &password)
{
    AppState::InitAppInfo(folder);
    qint64 loginShown = 0;
    qint64 okPressed = 0;
    qint64 mainShown = 0;
    Dialogs::setModalHandler([&](QDialog *d) {
        auto *login = qobject_cast<frmLogin *>(d);
        if (!QTest::qWaitForWindowExposed(login))
            return int(QDialog::Rejected);
        loginShown = QDateTime::currentMSecsSinceEpoch();
        login->txtUserName->setText(QStringLiteral("admin"));
        login->txtPassword->setText(password);
        okPressed = QDateTime::currentMSecsSinceEpoch();
        login->cmdOK->click();
        frmMain *main = frmMain::instance();
        if (main && QTest::qWaitForWindowExposed(main))
            mainShown = QDateTime::currentMSecsSinceEpoch();
        return d->result();
    });
    StartUp::ShowLogin();
    app.processEvents();
    frmMain::unload();
    if (!mainShown)
        return 2;
    std::printf("%lld %lld\n", static_cast<long long>(loginShown - launchedAt),
                static_cast<long long>(mainShown - okPressed));
    return 0;
}

// Runs here are whole milliseconds.
qint64 median(const QList<qint64> &ms)
{
    TestSupport::Timings t;
    for (qint64 v : ms)
        t.add(v * 1000000);
    return ms.isEmpty() ? -1 : qRound64(t.medianMs());
}

// Starts the child runs; false when one failed. Answers the median from OK
// to the main window in toMainMedian.
bool series(const QString &folder, const QString &password, const char *label, qint64 *toMainMedian = nullptr)
{
    const int runs = 5;
    QList<qint64> toLogin, toMain;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), folder, QString::number(now), password});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::printf("%s, run %d failed (exit %d)\n", label, i + 1, p.exitCode());
            return false;
        }
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 2) {
            std::printf("%s, run %d: no timings\n", label, i + 1);
            return false;
        }
        toLogin << parts[0].toLongLong();
        toMain << parts[1].toLongLong();
        std::printf("%s, run %d: process start -> login window %lld ms, OK -> main window %lld ms\n", label, i + 1,
                    static_cast<long long>(toLogin.last()), static_cast<long long>(toMain.last()));
    }
    std::printf("%s, median of %d: process start -> login window %lld ms (aim 300), OK -> main window %lld ms "
                "(aim 150)\n",
                label, runs, static_cast<long long>(median(toLogin)), static_cast<long long>(median(toMain)));
    std::fflush(stdout);
    if (toMainMedian)
        *toMainMedian = median(toMain);
    return true;
}

// Process start to the first paint of one run of a program that prints its
// paint time and ends; -1 when it failed.
qint64 toFirstPaint(const QString &program)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    p.start(program, {});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const qint64 painted = p.readAllStandardOutput().trimmed().toLongLong();
    return painted > 0 ? painted - now : -1;
}

// The real program to its painted login window beside an empty window built
// the same way, alternating so that both see the same machine.
bool firstPaintSeries()
{
    const int runs = 12;
    const QString program = QStringLiteral(QEL_PROGRAM_FILE);
    const QString bare = QStringLiteral(QEL_BARE_WINDOW);
    QList<qint64> real, floor;
    toFirstPaint(program); // warm the file cache for both
    toFirstPaint(bare);
    for (int i = 0; i < runs; ++i) {
        const qint64 r = toFirstPaint(program);
        const qint64 b = toFirstPaint(bare);
        if (r < 0 || b < 0) {
            std::printf("first paint, run %d failed\n", i + 1);
            return false;
        }
        real << r;
        floor << b;
    }
    const qint64 rm = median(real);
    const qint64 bm = median(floor);
    std::printf("process start -> first paint, median of %d: login window %lld ms, bare window %lld ms = %.2fx "
                "(aim within 1.3x)\n",
                runs, static_cast<long long>(rm), static_cast<long long>(bm), bm > 0 ? double(rm) / double(bm) : 0.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    AppState::pinLocalTimeZone(); // as the program does
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return child(app, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                     QString::fromLocal8Bit(argv[4]));
    }

    QCoreApplication core(argc, argv);
    if (!firstPaintSeries())
        return 1;
    TestSupport::ProgramDir dir; // program folder with its database, as after the first run
    DbConnection::closeDB();
    qint64 emptyToMain = 0;
    if (!series(dir.path(), QString(), "empty password", &emptyToMain))
        return 1;

    // As the venue is told to do at once: a password for admin.
    if (!DbLinkComponent::OpenDB())
        return 1;
    DbAccess::ExecuteSQL(QStringLiteral("update Operator set pw=? where OperatorID='ph158'"),
                         {Password::makeHash(QStringLiteral("Admin-pw1"))});
    DbConnection::closeDB();
    if (!series(dir.path(), QStringLiteral("Admin-pw1"), "password set"))
        return 1;

    // A year of bills, members and stock behind the same login (admin keeps
    // the delivered empty password there).
    TestSupport::ProgramDir year;
    TestSupport::installBusyYear(year.path());
    DbConnection::closeDB();
    qint64 yearToMain = 0;
    if (!series(year.path(), QString(), "busy year", &yearToMain))
        return 1;
    std::printf("OK -> main window, busy year against empty database: %lld ms / %lld ms = %.2fx (aim within 1.3x)\n",
                static_cast<long long>(yearToMain), static_cast<long long>(emptyToMain),
                emptyToMain > 0 ? double(yearToMain) / double(emptyToMain) : 0.0);
    return 0;
}
