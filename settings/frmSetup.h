#pragma once

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QPushButton;
class QToolButton;

// Data management: backs the database up to a chosen file, restores it from
// one (the program then ends, to be started again on the restored data) and
// clears the business data. The file work is the backup module's, the
// clearing the data-clearing module's; this window supplies the file names
// and the confirmations.
class frmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);

    // Shows the window modally.
    static void ShowMe(QWidget *parent = nullptr);

    void cmdSelectBackup_Click();
    void cmdSelectResume_Click();
    void cmdBackup_Click();
    void cmdResume_Click();
    void cmdClearBusinessData_Click();

private:
    QLineEdit *txtBackupFileName = nullptr;
    QLineEdit *txtResumeFileName = nullptr;
    QToolButton *cmdSelectBackup = nullptr;
    QToolButton *cmdSelectResume = nullptr;
    QPushButton *cmdBackup = nullptr;
    QPushButton *cmdResume = nullptr;
    QPushButton *cmdClearBusinessData = nullptr;
    QPushButton *cmdClose = nullptr;
    QFileDialog *openDialog();
    QFileDialog *dlgOpen = nullptr;
};
