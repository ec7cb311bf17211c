#pragma once

#include "ListWindowBase.h"
#include "SettingsQueries.h"

class ListView;
class QPushButton;

// The operation log viewer: every log row, export, emptying the log and
// its retention settings. Modeless, one instance.
class frmLog : public ListWindowBase
{
    Q_OBJECT
public:
    explicit frmLog(QWidget *parent = nullptr);

    // Shows the viewer (or brings it forward) and loads the list again.
    static frmLog *ShowMe(QWidget *parent = nullptr);

    void LoadList();
    // Empties the log after the Rights::DeleteWholeLog check and the warning.
    void deleteAll();

private:
    ListView *lvwThis = nullptr;
    QPushButton *cmddel = nullptr;
    QPushButton *cmdOutExcel = nullptr;
    QPushButton *cmdSetup = nullptr;
    QPushButton *cmdClose = nullptr;
};

// How many days or rows of the log are kept at exit.
class frmLogSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogSetup(QWidget *parent = nullptr);

    // Shows the stored choice; true when OK stored a new one.
    static bool Edit(QWidget *parent = nullptr);

    // The most days (a hundred years) and rows the boxes take, either way.
    static constexpr double MaxKeepDays = 36500;
    static constexpr double MaxKeepRows = 999999999;

    bool SaveData();

private:
    // The stored choice into the boxes.
    void load();
    // The stored number into the box of the type given.
    void showStoredNumber(int type);
    // The number the type's box gives, as a save writes it ("" for none).
    QString numberShown(int type, const QString &stored) const;
    // After a refusal: what another station changed shows as stored and is
    // what the next save starts from; the rest keeps what was chosen here.
    void showChangedElsewhere();

    bool m_result = false;
    SettingsQueries::LoadedSettings m_loaded;
};
