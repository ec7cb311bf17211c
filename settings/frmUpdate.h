#pragma once

#include <QDialog>

namespace DbConsole {
class Runner;
}
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The database console: shows the database's version and runs the typed
// statements, parts separated by "-|sql|-", all of one press in one
// transaction. Shows no rows, only whether the run went through.
class frmUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit frmUpdate(QWidget *parent = nullptr);

    // Shows the console modally for a holder of Rights::DatabaseConsole; without it the
    // right check's box shows and nothing opens.
    static void ShowMe(QWidget *parent = nullptr);

    void cmdSQL_Click();

protected:
    // While a run is going, Esc and the close box stop it instead.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbConsole::Runner *m_running = nullptr;
    QPushButton *cmdStop = nullptr;
    QLabel *lblNow = nullptr;
    QPlainTextEdit *txtSQL = nullptr;
    QPushButton *cmdSQL = nullptr;
    QPushButton *cmdCancel = nullptr;
};
