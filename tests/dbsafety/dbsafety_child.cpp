// A second copy of the program for the crash tests: runs one database
// operation on a program folder and exits 0 when it reports success.
//   dbsafety_child restore <folder> <source>
//   dbsafety_child backup <folder> <target>
//   dbsafety_child create <folder>
//   dbsafety_child writer <folder>   ready, waits for a line, writes a row, done
//   dbsafety_child session <folder> [touch]  signs in, signs in again, opens
//       and closes another connection to the file, tries the touch on the
//       database file by another name (restore, backup, photo) or shows the
//       file dialog on its folder (dialog), says "ready",
//       then answers lines:
//       "write <key>" writes a log row, "quit" ends as the program does
//   dbsafety_child exit <folder>     signs in, loads the main window and
//       leaves the program through it, its exit steps (backup at exit
//       included when the setting is on) counted for the killer
#include "AppState.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "DbConnection.h"
#include "DbLinkComponent.h"
#include "DbRestore.h"
#include "Dialogs.h"
#include "Failure.h"
#include "PhotoFile.h"
#include "frmDbLink.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {
void arm()
{
    using Arm = void (*)();
    if (auto f = reinterpret_cast<Arm>(dlsym(RTLD_DEFAULT, "qel_killpoint_arm")))
        f();
}
bool writeLog(const QString &key, const QString &who)
{
    try {
        DbAccess::ExecuteSQL(QStringLiteral("insert into s_log (logid, Logdate, theOperator) values (?, ?, ?)"),
                             {key, QStringLiteral("2024-05-31 18:00:00"), who});
        return true;
    } catch (const Failure::Raised &e) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(e.failure().description()));
        return false;
    }
}

// Another connection of this process to the live file comes and goes, as a
// check or a backup's reader does.
void outsideConnections(const QString &file)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(h, "select count(*) from s_log", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(file);
        if (db.open())
            QSqlQuery(QStringLiteral("select count(*) from Operator"), db).next();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

// A copy of the program that stays: the first sign-in, a re-login (a second
// open while the first connection is in use), another connection closing.
int session(const QString &touch)
{
    if (!DbLinkComponent::OpenDB() || !DbLinkComponent::OpenDB())
        return 3;
    const QString live = DbConnection::DbConnection().databaseName();
    outsideConnections(live);
    // The database file under another name: each is refused without the
    // file being opened outside SQLite.
    const QString alias = live + QStringLiteral(".alias");
    if (!touch.isEmpty() && touch != QLatin1String("dialog")
        && ::link(QFile::encodeName(live).constData(), QFile::encodeName(alias).constData()) != 0)
        return 4;
    if (touch == QLatin1String("restore") && DbRestore::RestoreDB(alias))
        return 5;
    if (touch == QLatin1String("backup") && DbBackup::BackupDB(alias))
        return 5;
    if (touch == QLatin1String("photo")) {
        if (PhotoFile::read(alias))
            return 5;
    }
    QFile::remove(alias);
    // The set-up window's file dialog, which opens on the database's folder.
    if (touch == QLatin1String("dialog")) {
        Dialogs::setModalHandler([](QDialog *) {
            QElapsedTimer shown;
            shown.start();
            while (shown.elapsed() < 1500) {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            return int(QDialog::Rejected);
        });
        frmDbLink window(AppState::AppPath);
        window.show();
        window.cmdBrowse->click();
        Dialogs::setModalHandler({});
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command == QLatin1String("quit"))
            break;
        if (command.startsWith(QLatin1String("write "))) {
            const bool ok = writeLog(command.mid(6), QStringLiteral("一号机"));
            std::cout << (ok ? "done" : "failed") << std::endl;
        }
    }
    // The end of a run closes the connection, which checkpoints its WAL.
    DbConnection::closeDB();
    return 0;
}

// The exit a cashier takes: the main window as the first good login leaves
// it, closed, the question answered OK by the box handler.
int exitThroughMainWindow()
{
    AppState::ThisOperatorID = QStringLiteral("ph158");
    AppState::ThisOperatorName = QStringLiteral("管理员");
    frmMain *main = frmMain::showMain();
    if (!main)
        return 6;
    arm();
    return main->close() ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Dialogs::setMessageHandler([](const Dialogs::Shown &s) {
        std::fprintf(stderr, "box: %s\n", qPrintable(s.text));
        return QMessageBox::Ok;
    });
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    const QString mode = args.at(1);
    AppState::InitAppInfo(args.at(2));
    if (mode == QLatin1String("session"))
        return session(args.value(3));
    if (mode == QLatin1String("create")) {
        arm();
        return DbLinkComponent::OpenDB() ? 0 : 2;
    }
    if (!DbLinkComponent::OpenDB())
        return 3;
    if (mode == QLatin1String("restore") && args.size() > 3) {
        arm();
        return DbRestore::RestoreDB(args.at(3)) ? 0 : 2;
    }
    if (mode == QLatin1String("backup") && args.size() > 3) {
        arm();
        return DbBackup::BackupDB(args.at(3)) ? 0 : 2;
    }
    if (mode == QLatin1String("exit"))
        return exitThroughMainWindow();
    if (mode == QLatin1String("writer")) {
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        const QString key = args.size() > 3 ? args.at(3) : QStringLiteral("second-program");
        const bool ok = writeLog(key, QStringLiteral("二号机"));
        std::cout << (ok ? "done" : "failed") << std::endl;
        return ok ? 0 : 2;
    }
    return 64;
}
