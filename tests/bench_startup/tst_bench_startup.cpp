// Start-up timings, reported and never judged: from process start to the login
// window shown, and from OK to the main window shown. The parent prepares a
// program folder with its database, then starts itself several times as a
// child that measures one real start-up each.
#include "AppState.h"
#include "DbAccess.h"
#include "Dialogs.h"
#include "StartUp.h"
#include "TestSupport.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

int child(QApplication &app, const QString &folder, qint64 launchedAt)
{
    ZRmdMain::InitAppInfo(folder);
    qint64 loginShown = 0;
    qint64 okPressed = 0;
    qint64 mainShown = 0;
    Dialogs::setModalHandler([&](QDialog *d) {
        auto *login = qobject_cast<frmLogin *>(d);
        if (!QTest::qWaitForWindowExposed(login))
            return int(QDialog::Rejected);
        loginShown = QDateTime::currentMSecsSinceEpoch();
        login->txtUserName->setText(QStringLiteral("admin"));
        login->txtPassword->clear();
        okPressed = QDateTime::currentMSecsSinceEpoch();
        login->cmdOK->click();
        frmMain *main = frmMain::instance();
        if (main && QTest::qWaitForWindowExposed(main))
            mainShown = QDateTime::currentMSecsSinceEpoch();
        return d->result();
    });
    mdThis::ShowLogin();
    app.processEvents();
    frmMain::Unload();
    if (!mainShown)
        return 2;
    std::printf("%lld %lld\n", static_cast<long long>(loginShown - launchedAt),
                static_cast<long long>(mainShown - okPressed));
    return 0;
}

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return child(app, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }

    QCoreApplication core(argc, argv);
    TestSupport::ProgramDir dir; // program folder with its database, as after the first run
    ZRmdDbAccess::CloseDB();

    const int runs = 5;
    QList<qint64> toLogin, toMain;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), dir.path(), QString::number(now)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::printf("run %d failed (exit %d)\n", i + 1, p.exitCode());
            return 1;
        }
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 2) {
            std::printf("run %d: no timings\n", i + 1);
            return 1;
        }
        toLogin << parts[0].toLongLong();
        toMain << parts[1].toLongLong();
        std::printf("run %d: process start -> login window %lld ms, OK -> main window %lld ms\n", i + 1,
                    static_cast<long long>(toLogin.last()), static_cast<long long>(toMain.last()));
    }
    std::printf("median of %d: process start -> login window %lld ms (aim 300), OK -> main window %lld ms "
                "(aim 150)\n",
                runs, static_cast<long long>(median(toLogin)), static_cast<long long>(median(toMain)));
    return 0;
}
