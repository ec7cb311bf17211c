#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// The connection set-up window: a database file kept in config.ini
// ("JMVR"/"DbFile"; empty means the default Data/dat.db).
class frmDbLink : public QDialog
{
    Q_OBJECT
public:
    explicit frmDbLink(const QString &programFolder, QWidget *parent = nullptr);
    // Shows the window modally; true when a choice was saved.
    static bool ShowMe(const QString &programFolder);
    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void browse();
    void save();
    QString m_programFolder;
};
