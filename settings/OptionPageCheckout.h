#pragma once

#include "SettingsQueries.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

// The "操作设置" tab: the checkout window's defaults.
class OptionPageCheckout : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageCheckout(QWidget *parent = nullptr);

    // The stored defaults; the lock time also sets the running copy.
    void load();
    void saveCheckoutDefaults(); // cmdSaveCZ

private:
    QComboBox *cmbCloseHouseCur = nullptr;
    QLineEdit *txtLockTime = nullptr;
    QString hCloseShown() const;
    void keepLoaded();
    // One key as stored now, and as the page's boxes give it.
    void showStored(Settings::Id id);
    QString shownText(Settings::Id id) const;

    bool m_lockTimeDamaged = false; // stored as no number: kept as it is
    SettingsQueries::LoadedSettings m_loaded;
};
