#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "FigureBoxes.h"
#include "PayLevelRules.h"
#include "RecordSet.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The price-plan editor: four day slots with buy-out and by-time terms.
class frmPayLevel : public EditorBase
{
    Q_OBJECT
public:
    explicit frmPayLevel(QWidget *parent = nullptr);

    // Modal; true once a plan was saved.
    static bool Add(QWidget *parent);
    static bool Edit(const QString &payLevelID, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;
    void afterStore() override;

private:
    Result<void> ShowData(const RecordSet &row);
    void showSlots();
    void endChosen(int slot, int index);
    void notOneClicked(int index);
    PayLevelRules::Input entries() const;
    void writeLog(bool succeeded);
    void alignSlotRows();

    PayLevelRules::Slots m_slots;
    // The charging mode: the page last chosen by the user or loaded, never
    // one a failed check brought forward.
    int m_payType = 0;
    bool m_checkTurnsPage = false;
    // The amounts as loaded: a damaged one is not saved over unchanged.
    FigureBoxes m_figures;
    QString m_loadedRow; // "计费标准 name" as loaded
    // What the edit started from: the row as read and the boxes as shown.
    EditedRow::Loaded m_loaded;
    bool m_wrote = false; // the last store wrote the plan (none when nothing was changed)
    QGridLayout *m_slotGrid = nullptr;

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
