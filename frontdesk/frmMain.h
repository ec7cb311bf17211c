#pragma once

#include <QMainWindow>
#include <functional>

class QLabel;
class QAction;

// The main window. Loaded once per run by the first good login; later logins
// only show it again.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The loaded main window, or nullptr before the first good login.
    static frmMain *instance();
    static bool isLoaded() { return instance() != nullptr; }
    // Loads the window on its first call (first-start steps), shows it
    // otherwise; brings it to the front.
    static frmMain *ShowMain();
    // Destroys the window (end of the run, tests).
    static void Unload();

    // Shows how the login window is opened again at re-login (set by start-up,
    // which owns the login window).
    static void SetLoginShower(std::function<void()> shower);

    // Status-bar panel "OperatorName": "操作员：" and the operator's name.
    void RefreshInfo();
    // Hides this window, unloads the others, empties the operator and shows
    // the login window modeless.
    void ReLogin();
    // Unloads every loaded top-level window but this one.
    void UnloadOtherForms();

    QLabel *sbrOperatorName = nullptr;
    QAction *mnuReLogin = nullptr;
    QAction *mnuExit = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;
    void FormLoad();
    void SaveInfo();
    bool m_exiting = false;
};
