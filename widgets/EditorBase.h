#pragma once

#include "Failure.h"
#include "Result.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QPushButton;

// The record editors' frame: Add() and Edit(key) show the editor modally
// through the dialog layer; the editor supplies initEditor (fill its combos),
// LoadData (show one record), CheckData (with failCheck) and storeData (write
// the record). The base keeps the mode, the key and the result, runs the
// store in one transaction and reports what goes wrong:
// - a record that vanished before Edit could load it, or before OK could
//   store it: a box (vanishedText), the editor closes and answers false;
// - a store that answers a failure (a refusal of the rules, a service's
//   failure told in the editor's words) or raises an error: rolled back,
//   then its box (showFailure; an error raised is the unexpected-error box
//   for procedure "SaveData" of the editor's object name); the editor stays
//   open with the input.
// With the add loop on, a save in add mode keeps the editor open for the
// next record (clearForNext prepares it) and Add() answers true when any
// record was saved while it was shown.
class EditorBase : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    bool Add();
    bool Edit(const QString &key);

    Mode mode() const { return m_mode; }
    bool isAdding() const { return m_mode == Mode::Add; }
    // The key being edited; after a store in add mode, the key just stored.
    QString key() const { return m_key; }
    // True when a record was saved in this showing.
    bool result() const { return m_result; }

    // What OK runs: check, store in one transaction, then close (or, in the
    // add loop, prepare the next record). True when the record was stored.
    bool SaveData();

    // The text shown for a record that no longer exists.
    static QString defaultVanishedText();

protected:
    // What LoadData found: the record, now shown, or no such record.
    enum class Load { Shown, Gone };

    explicit EditorBase(QWidget *parent = nullptr);

    // Fills lists and combos; runs before LoadData on every showing. Neither
    // cuts what it puts into a length-limited box: a stored value longer than
    // its box allows is shown whole (the box then takes no more than that). A
    // failure LoadData answers, or an error raised here or there, shows its
    // box placed in "Init"; the editor then still opens with what was filled,
    // unless setCloseOnInitError is on.
    virtual void initEditor() {}
    // Shows the record of key, or answers that it does not exist.
    virtual Result<Load> LoadData(const QString &key) = 0;
    // Checks the input; a failed check calls failCheck and answers false.
    virtual bool CheckData() = 0;
    // Writes the record (add: a new one under a new key, which it answers;
    // edit: the record of key()). Runs inside a transaction; answers an
    // empty key when the edited record is gone, and the failure that keeps
    // it from saving (the base rolls back, then shows it). A store running
    // its own transaction rolls it back itself.
    virtual Result<QString> storeData() = 0;
    // Prepares the next record in the add loop (focus, cleared boxes).
    virtual void clearForNext() {}
    // Text for a vanished record; the default is defaultVanishedText().
    virtual QString vanishedText() const;
    // Runs after a successful store and commit (a message, a refresh).
    virtual void afterStore() {}
    // Runs after a store that failed, once it is rolled back and before its
    // box (a log row that says so).
    virtual void afterFailedStore() {}

    // Shows a failure of this editor (ErrorTrap::show): an error not placed
    // yet is placed in procedure of the editor (by default the procedure the
    // store runs in).
    void showFailure(const Failure &failure, const QString &procedure = QString());

    // Shows the check's refusal (showFailure) with the focus on field, its
    // text selected and the tab page that holds it brought forward. Answers
    // false so a check can "return failCheck(...)".
    bool failCheck(QWidget *field, const QString &text, QMessageBox::Icon icon = QMessageBox::Information);

    // OK runs SaveData, Cancel closes with the result as it stands.
    void connectButtons(QPushButton *ok, QPushButton *cancel);
    // In add mode the editor stays open after each save.
    void setAddLoop(bool on) { m_addLoop = on; }
    // Some stores must not run inside a transaction of the base (they open
    // their own); off by default.
    void setOwnTransaction(bool on) { m_ownTransaction = on; }
    // The procedure an error of the store is placed in; "SaveData" by default.
    void setStoreProcedure(const QString &procedure) { m_storeProcedure = procedure; }
    // An editor that cannot show a half-loaded record closes after the
    // "Init" box instead of opening; off by default.
    void setCloseOnInitError(bool on) { m_closeOnInitError = on; }
    // The icon of the vanished record's box; a warning by default.
    void setVanishedIcon(Failure::Icon icon) { m_vanishedIcon = icon; }

private:
    bool run(Mode mode, const QString &key);
    // Around initEditor and LoadData: every box's own length limit lifted,
    // then put back, raised to what the box shows.
    void liftLengthLimits();
    void restoreLengthLimits();
    void vanished();

    Mode m_mode = Mode::Add;
    QString m_key;
    bool m_result = false;
    bool m_addLoop = false;
    bool m_ownTransaction = false;
    bool m_closeOnInitError = false;
    QString m_storeProcedure = QStringLiteral("SaveData");
    Failure::Icon m_vanishedIcon = Failure::Icon::Warning;
};
