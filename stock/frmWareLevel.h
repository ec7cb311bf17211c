#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "FigureBoxes.h"
#include "WareQueries.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The hour-slot discount plan of one goods type: up to four consecutive
// slots from 0 to 24, each with a price factor. Choosing the end of a slot
// opens the next one from there up to 24 (the cascade). Edit(typeID) opens
// the type's plan, or an empty one; a save writes the type's one plan row
// and an operation-log row.
class frmWareLevel : public EditorBase
{
    Q_OBJECT
public:
    explicit frmWareLevel(QWidget *parent = nullptr);

    QLineEdit *txtWareLevelName;
    QPlainTextEdit *txtDesc;
    std::array<QLineEdit *, 4> txtStart{};
    std::array<QComboBox *, 4> cmbEnd{};
    std::array<QLineEdit *, 4> txtDiscount{};
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The log text of the slots as the window shows them.
    QString slotText() const;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    // An hour was chosen in the list of slot k (0-based).
    void endChosen(int k);
    void chain(int k);
    Result<void> selectHour(int k, int hour);
    // Shows the stored slot ends (and so the starts) of l.
    Result<void> showSlots(const WareQueries::WareLevelRecord &l);
    void showDiscount(int k, const WareQueries::WareLevelRecord &l);
    // The plan as the boxes give it.
    WareQueries::WareLevelRecord gather() const;
    bool m_busy = false;
    EditedRow::Loaded m_loaded; // the row as loaded (nothing for a new plan) and its values as shown
    FigureBoxes m_figures; // discounts stored as no number
    QString m_loadedRow; // names the plan in a refusal
    QString m_composed; // the slot text once the row is stored
};
