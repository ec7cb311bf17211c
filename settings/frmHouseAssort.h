#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The room-type editor: a name and the price plan of the type's rooms.
class frmHouseAssort : public QDialog
{
    Q_OBJECT
public:
    static bool Add(QWidget *parent = nullptr);
    static bool Edit(const QString &assortID, QWidget *parent = nullptr);

    void SaveData();

private:
    frmHouseAssort(const QString &key, QWidget *parent);
    void Init();

    QString m_key;
    bool m_result = false;
    QLineEdit *txtAssortName = nullptr;
    QComboBox *imgcmbAssort = nullptr;
};
