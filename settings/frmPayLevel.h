#pragma once

#include "DbAccess.h"
#include "PayLevelRules.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The price-plan editor: four day slots with buy-out and by-time terms.
class frmPayLevel : public QDialog
{
    Q_OBJECT
public:
    // Modal; true once a plan was saved.
    static bool Add(QWidget *parent = nullptr);
    static bool Edit(const QString &payLevelID, QWidget *parent = nullptr);

    void SaveData();

private:
    frmPayLevel(const QString &key, QWidget *parent);
    void Init();
    bool ShowData(const RecordSet &row);
    void showSlots();
    void endChosen(int slot, int index);
    void notOneClicked(int index);
    PayLevelRules::Input entries() const;

    QString m_key;
    bool m_result = false;
    PayLevelRules::Slots m_slots;

    QLineEdit *txtPayLevelName = nullptr;
    QLineEdit *txtDesc = nullptr;
    QLineEdit *txtAfterTime = nullptr;
    QTabWidget *ctbThis = nullptr;
    QLineEdit *txtStart[4] = {};
    QComboBox *cmbEnd[4] = {};
    QLineEdit *txtPriceA[4] = {};
    QLineEdit *txtMinMoneyA[4] = {};
    QLineEdit *txtPrice[4] = {};
    QLineEdit *txtMinMoney[4] = {};
    QLineEdit *txtUnit = nullptr;
    QRadioButton *optNotOne[3] = {};
    QLineEdit *txtPrivilegeTime = nullptr;
    QLabel *lblPrivilegeTime1 = nullptr;
    QLabel *lblPrivilegeTime2 = nullptr;
};
