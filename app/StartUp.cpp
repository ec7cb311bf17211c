#include "StartUp.h"

#include "AppState.h"

#include <QApplication>

namespace ZRmdMain {

int Main(QApplication &app)
{
    InitAppInfo();
    return app.exec();
}

} // namespace ZRmdMain
