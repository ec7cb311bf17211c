#pragma once

#include "FigureBoxes.h"
#include "SettingsQueries.h"

#include <QWidget>

class ListView;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The "计费标准" tab: the price plans, the rounding of the amount due and the
// whole-venue discount.
class OptionPagePayLevel : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPagePayLevel(QWidget *parent = nullptr);

    // The stored rounding and the discount as the program runs with it.
    void load();
    void LoadPayLevelList();
    void DeletePayLevel();
    void saveDiscount(); // cmdAllDiscount

private:
    struct Discount
    {
        QString format, flag, factor;
    };
    // What a save writes of the boxes; a factor unfit to store is left empty.
    Discount discountShown() const;
    void keepLoaded();
    // One key as stored now, and as the page's boxes give it.
    void showStored(Settings::Id id);
    QString shownText(Settings::Id id) const;

    ListView *lvwPayLevel = nullptr;
    QRadioButton *optPayMoneyFormat[3] = {};
    QCheckBox *ChkAllDiscount = nullptr;
    QLineEdit *txtAllDiscount = nullptr;
    FigureBoxes m_figures; // the factor, when stored as no number
    SettingsQueries::LoadedSettings m_loaded;
};
