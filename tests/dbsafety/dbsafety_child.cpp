// A second copy of the program for the crash tests: runs one database
// operation on a program folder and exits 0 when it reports success.
//   dbsafety_child restore <folder> <source>
//   dbsafety_child backup <folder> <target>
//   dbsafety_child create <folder>
//   dbsafety_child writer <folder>   ready, waits for a line, writes a row, done
#include "AppState.h"
#include "DbAccess.h"
#include "DbBackup.h"
#include "Dialogs.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <string>

namespace {
void arm()
{
    using Arm = void (*)();
    if (auto f = reinterpret_cast<Arm>(dlsym(RTLD_DEFAULT, "qel_killpoint_arm")))
        f();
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
    ZRmdMain::InitAppInfo(args.at(2));
    if (mode == QLatin1String("create")) {
        arm();
        return ZRmdDbAccess::OpenDB() ? 0 : 2;
    }
    if (!ZRmdDbAccess::OpenDB())
        return 3;
    if (mode == QLatin1String("restore") && args.size() > 3) {
        arm();
        return ZRmdDBBackup::RestoreDB(args.at(3)) ? 0 : 2;
    }
    if (mode == QLatin1String("backup") && args.size() > 3) {
        arm();
        return ZRmdDBBackup::BackupDB(args.at(3)) ? 0 : 2;
    }
    if (mode == QLatin1String("writer")) {
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        bool ok = true;
        try {
            ZRmdDbAccess::ExecuteSQL(QStringLiteral("insert into s_log (logid, Logdate, theOperator) values (?, ?, ?)"),
                                     {QStringLiteral("second-program"), QStringLiteral("2024-05-31 18:00:00"),
                                      QStringLiteral("二号机")});
        } catch (const DbError &e) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(e.description()));
            ok = false;
        }
        std::cout << (ok ? "done" : "failed") << std::endl;
        return ok ? 0 : 2;
    }
    return 64;
}
