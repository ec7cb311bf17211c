#pragma once

#include "ErrorTrap.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <optional>

class QPushButton;

// The record editors' frame: Add() and Edit(key) show the editor modally
// through the dialog layer; the editor supplies initEditor (fill its combos),
// LoadData (show one record), CheckData (with failCheck) and storeData (write
// the record). The base keeps the mode, the key and the result, runs the
// store in one transaction and reports what goes wrong:
// - a record that vanished before Edit could load it, or before OK could
//   store it: a box (vanishedText), the editor closes and answers false;
// - a save the rules refuse (refuse): rolled back, then its box;
// - an error raised by the store: rolled back and the unexpected-error box
//   for procedure "SaveData" of the editor's object name (reportStoreError
//   may be overridden for a message of the editor's own); the editor stays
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
    explicit EditorBase(QWidget *parent = nullptr);

    // Fills lists and combos; runs before LoadData on every showing. Neither
    // cuts what it puts into a length-limited box: a stored value longer than
    // its box allows is shown whole (the box then takes no more than that). An error
    // raised here or in LoadData shows the unexpected-error box for "Init";
    // the editor then still opens with what was filled, unless
    // setCloseOnInitError is on.
    virtual void initEditor() {}
    // Shows the record of key; false when it does not exist.
    virtual bool LoadData(const QString &key) = 0;
    // Checks the input; a failed check calls failCheck and answers false.
    virtual bool CheckData() = 0;
    // Writes the record (add: a new one under a new key, which it answers;
    // edit: the record of key()). Runs inside a transaction; answers an
    // empty key when the edited record is gone. Raises on failure.
    virtual QString storeData() = 0;
    // Prepares the next record in the add loop (focus, cleared boxes).
    virtual void clearForNext() {}
    // Reports an error raised by storeData (after the rollback).
    virtual void reportStoreError(std::exception_ptr error);
    // Text for a vanished record; the default is defaultVanishedText().
    virtual QString vanishedText() const;
    // Runs after a successful store and commit (a message, a refresh).
    virtual void afterStore() {}

    // Refuses the save from inside storeData, which then answers what this
    // answers (""): the base rolls the transaction back, then shows the
    // refusal (ErrorTrap::refuse). A store running its own transaction rolls
    // it back itself.
    QString refuse(const ErrorTrap::Refusal &refusal);

    // Shows the check's box and puts the focus on field with its text
    // selected, first bringing forward the tab page that holds it. Answers
    // false so a check can "return failCheck(...)".
    bool failCheck(QWidget *field, const QString &text, QMessageBox::Icon icon = QMessageBox::Information);

    // OK runs SaveData, Cancel closes with the result as it stands.
    void connectButtons(QPushButton *ok, QPushButton *cancel);
    // In add mode the editor stays open after each save.
    void setAddLoop(bool on) { m_addLoop = on; }
    // Some stores must not run inside a transaction of the base (they open
    // their own); off by default.
    void setOwnTransaction(bool on) { m_ownTransaction = on; }
    // An editor that cannot show a half-loaded record closes after the
    // "Init" box instead of opening; off by default.
    void setCloseOnInitError(bool on) { m_closeOnInitError = on; }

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
    std::optional<ErrorTrap::Refusal> m_refusal;
};
