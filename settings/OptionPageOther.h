#pragma once

#include "FigureBoxes.h"
#include "SettingsQueries.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// The "其它设置" tab: the venue's name on the slips, printers and the five
// kitchen stations, stock keeping, backup, autostart and the start page.
// The window stores what values() gives in its one save.
class OptionPageOther : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageOther(QWidget *parent = nullptr);

    // Where the installed printers come from (an empty function: the
    // system's queues).
    static void setPrinterSource(std::function<QStringList()> source);

    // The start page from config.ini, then the stored and running values.
    void load();
    // Corrects the counts in their boxes; false (after its box, with the
    // focus on the control at fault) when one cannot be stored.
    bool CheckPrintInput();
    SettingsQueries::OtherSettings values() const;
    // Autostart and the start page, kept outside the database; each failure
    // shows its own box.
    void saveOutsideDatabase();
    void SetKitchenPrintEnabled();
    // What the page loaded, for the save to write only what was changed here.
    const SettingsQueries::LoadedSettings &loaded() const { return m_loaded; }
    const QMap<QString, SettingsQueries::LoadedSetting> &loadedVenue() const { return m_loadedVenue; }
    // After a refused save: the keys changed at another station since the
    // load show what is stored now and count as loaded; other edits stay.
    void showChangedElsewhere();
    // The boxes as shown count as loaded (when the page loads).
    void keepLoaded();
    // After a good save: what was changed here starts from what was written,
    // the rest from what the page loaded, as its boxes still show it.
    void keepSaved();

signals:
    void saveClicked(); // cmdSave
    void cancelClicked(); // cmdCancel

private:
    void applyEndBillEnabling();
    void applyStationEnabling(int station);
    void selectPrinter(QComboBox *list, const QString &name);
    // A count as stored: its text, or the damaged look for one stored as no number.
    void showCount(QLineEdit *box, const QString &stored, const QString &text, const QString &caption);
    // A count stored as no number that nobody replaced: not written, kept as stored.
    std::optional<QString> countToSave(const QLineEdit *box) const;
    struct KeyBox
    {
        Settings::Id id;
        QWidget *box;
        QString caption;
    };
    QList<KeyBox> keyBoxes() const;
    // The text a save writes of each key as the boxes show it now.
    QMap<Settings::Id, QString> shownTexts() const;
    void showStored(const KeyBox &k);

    QLineEdit *txtCompanyName = nullptr;
    QLineEdit *txtCompanyAddress = nullptr;
    QLineEdit *txtPhone = nullptr;
    QComboBox *cmbPrinter = nullptr;
    QComboBox *cmbIndustryCategory = nullptr;
    QCheckBox *chkPrintStartBill = nullptr;
    QCheckBox *chkPrintOutSale = nullptr;
    QLineEdit *txtOutSaleNum = nullptr;
    QCheckBox *chkPrintChongzhi = nullptr;
    QCheckBox *chkPrintEndBill = nullptr;
    QLabel *lblEndBillNum = nullptr;
    QLineEdit *txtEndBillNum = nullptr;
    QLabel *lblYM = nullptr;
    QLineEdit *txtYM = nullptr;
    QCheckBox *chkPrintExpenseEndBill = nullptr;
    QCheckBox *chkIsUseHC = nullptr;
    QFrame *fraHC = nullptr;
    struct StationRow
    {
        QLabel *label = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *printer = nullptr;
        QLabel *copiesLabel = nullptr;
        QLineEdit *copies = nullptr;
    };
    StationRow stations[5]; // stations 1..5
    QCheckBox *chkDBBackup = nullptr;
    QCheckBox *chkUseWarehouse = nullptr;
    QCheckBox *chkIsAutoRun = nullptr;
    QComboBox *cmbTopWeb = nullptr;
    FigureBoxes m_figures; // the counts stored as no number
    SettingsQueries::LoadedSettings m_loaded;
    QMap<QString, SettingsQueries::LoadedSetting> m_loadedVenue; // by column
    struct VenueBox
    {
        QString field; // the column
        QLineEdit *box;
        QString caption;
    };
    QList<VenueBox> venueBoxes() const;
};
