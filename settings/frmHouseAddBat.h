#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Creates one room for every number of a range, all or none.
class frmHouseAddBat : public QDialog
{
    Q_OBJECT
public:
    // Modal; true when a whole range was created.
    static bool Add(QWidget *parent = nullptr);

    void SaveData();

private:
    explicit frmHouseAddBat(QWidget *parent);
    void Init();

    bool m_result = false;
    QLineEdit *txtHouseCode = nullptr;
    QLineEdit *txtEndCode = nullptr;
    QLineEdit *txtMarkerText = nullptr;
    QComboBox *imgcmbAssort = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
};
