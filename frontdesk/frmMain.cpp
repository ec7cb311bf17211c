#include "frmMain.h"

#include "AppState.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Puissance.h"
#include "SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace {
frmMain *g_main = nullptr;
std::function<void()> g_loginShower;
} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ZRmdMain::AppTitle);
    resize(1024, 700);

    QMenu *sys = menuBar()->addMenu(QStringLiteral("系统"));
    mnuReLogin = sys->addAction(QStringLiteral("重新登录"));
    mnuReLogin->setObjectName(QStringLiteral("mnuReLogin"));
    mnuExit = sys->addAction(QStringLiteral("退出系统"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuReLogin, &QAction::triggered, this, &frmMain::ReLogin);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    auto *sysName = new QLabel(ZRmdMain::AppTitle, this);
    sysName->setObjectName(QStringLiteral("SysName"));
    sbrOperatorName = new QLabel(this);
    sbrOperatorName->setObjectName(QStringLiteral("OperatorName"));
    statusBar()->addWidget(sysName);
    statusBar()->addWidget(sbrOperatorName, 1);
}

frmMain::~frmMain()
{
    if (g_main == this)
        g_main = nullptr;
}

frmMain *frmMain::instance()
{
    return g_main;
}

frmMain *frmMain::ShowMain()
{
    if (!g_main) {
        g_main = new frmMain;
        g_main->FormLoad();
    }
    g_main->show();
    g_main->raise();
    g_main->activateWindow();
    return g_main;
}

void frmMain::Unload()
{
    delete g_main;
    g_main = nullptr;
}

void frmMain::SetLoginShower(std::function<void()> shower)
{
    g_loginShower = std::move(shower);
}

void frmMain::FormLoad()
{
    mdThis::LoadSystemInfo();
    RefreshInfo();
}

void frmMain::RefreshInfo()
{
    sbrOperatorName->setText(QStringLiteral("操作员：") + mdPuissance::ThisOperatorName);
}

void frmMain::UnloadOtherForms()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || w->windowType() == Qt::Desktop || !w->isWindow())
            continue;
        if (w->isVisible())
            w->close();
    }
}

void frmMain::ReLogin()
{
    hide();
    UnloadOtherForms();
    mdPuissance::ClearOperatorForReLogin();
    if (g_loginShower)
        g_loginShower();
}

void frmMain::SaveInfo()
{
    mdIniFile::SetTopRun();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_exiting) {
        event->accept();
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("您真要退出本系统吗？"))) {
        event->ignore();
        return;
    }
    m_exiting = true;
    SaveInfo();
    UnloadOtherForms();
    event->accept();
    ZRmdMain::EndProgram(0);
    m_exiting = false;
}
