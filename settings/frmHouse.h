#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The room editor: adds rooms one after another, or edits one room.
class frmHouse : public QDialog
{
    Q_OBJECT
public:
    // Modal; true when any room was saved while the window was open.
    static bool Add(QWidget *parent = nullptr);
    // Modal; true when the room was saved.
    static bool Edit(const QString &theID, QWidget *parent = nullptr);

    void SaveData();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmHouse(const QString &key, QWidget *parent);
    void Init();

    QString m_key;
    bool m_result = false;
    bool m_anySaved = false;
    QLineEdit *txtHouseCode = nullptr;
    QComboBox *imgcmbAssort = nullptr;
    QComboBox *imgcmbEmployee = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
    QCheckBox *chkClear = nullptr;
};
