#pragma once

#include "EditorBase.h"
#include "Failure.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Opening a room (开单): a new open bill for the room and the room in use
// with it, in one transaction; the opening ticket prints inside it when its
// button is down. F3 opens consumption entry on the new bill at once.
class frmOpenHouse : public EditorBase
{
    Q_OBJECT
public:
    explicit frmOpenHouse(QWidget *parent = nullptr);

    // Opens the room theID; answers the new bill's key, or "" when nothing
    // was saved. Saved with F3, it answers once consumption entry (under the
    // same parent) has closed.
    static QString Add(const QString &theID, QWidget *parent = nullptr);

    // The refusal when another station opened or stopped the room meanwhile.
    static const QString RoomTakenText;
    static const QString RoomGoneText;

    QLineEdit *txtHouseCode;
    QLineEdit *txtHouseAssortName;
    QLineEdit *txtMarkerCode;
    QComboBox *imgcmbEmployee;
    QLineEdit *txtNum;
    QLineEdit *txtStartMoney;
    QRadioButton *optPayType0; // 固定费率
    QRadioButton *optPayType1; // 按时间计费
    QCheckBox *chkUseMinMoney;
    QPlainTextEdit *txtDesc;
    QPushButton *chkPrint;
    QPushButton *OKButton;
    QPushButton *cmdExpense;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &) override { return Load::Shown; }
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterStore() override;

private:
    void cmdExpense_Click();

    QString m_theID;
    QString m_operatorName;
    std::optional<Failure> m_printFailure;
    bool m_thenExpense = false;
};
