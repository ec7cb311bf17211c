/*
 * Runs a record editor's showing and its save. run resets the mode, key and result, lifts the
 * boxes' length limits, runs initEditor and then LoadData under ErrorTrap in "Init", and restores
 * the limits, never below the text just loaded. It then either stops (an init error with closing
 * on, or a vanished record) or shows the dialog modally. SaveData checks the input, stores inside
 * a transaction that commits only on a non-empty key, shows any box after that transaction has
 * ended, records the key and result, then either prepares the next record or accepts.
 */
#include "EditorBase.h"

#include "DbConnection.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"

#include "FormParts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {
// The limit a box was built with, kept on the box across showings.
const char *const OwnLimit = "ownLengthLimit";
constexpr int NoLimit = 32767; // a line edit's own default

// Only the first call records the limit; later calls return that stored value. Example: a box
// built with 10 is lifted to 32767 and then restored to 15 to hold 15 loaded characters; on the
// next showing it still reports 10, not 15.
int ownLimit(QWidget *box, int current)
{
    if (!box->property(OwnLimit).isValid())
        box->setProperty(OwnLimit, current);
    return box->property(OwnLimit).toInt();
}
} // namespace

EditorBase::EditorBase(QWidget *parent) : QDialog(parent)
{}

void EditorBase::liftLengthLimits()
{
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        ownLimit(e, e->maxLength());
        e->setMaxLength(NoLimit);
    }
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>()) {
        // A plain-text box whose own limit is 0 or less is left untouched.
        if (ownLimit(e, FormParts::lengthLimit(e)) > 0)
            FormParts::limitLength(e, 0);
    }
}

void EditorBase::restoreLengthLimits()
{
    // A box made while the record loaded keeps the limit it was made with.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (e->property(OwnLimit).isValid())
            e->setMaxLength(qMax(e->property(OwnLimit).toInt(), int(e->text().size())));
    }
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>()) {
        // A box without the property reads as 0 and is skipped.
        const int own = e->property(OwnLimit).toInt();
        if (own > 0)
            FormParts::limitLength(e, qMax(own, int(e->toPlainText().size())));
    }
}

QString EditorBase::defaultVanishedText()
{
    return QStringLiteral("未找到您要修改的数据，可能已被删除！");
}

QString EditorBase::vanishedText() const
{
    return defaultVanishedText();
}

bool EditorBase::Add()
{
    return run(Mode::Add, QString());
}

bool EditorBase::Edit(const QString &key)
{
    return run(Mode::Edit, key);
}

bool EditorBase::run(Mode mode, const QString &key)
{
    m_mode = mode;
    m_key = key;
    m_result = false;
    liftLengthLimits();
    const bool initialised = ErrorTrap::run(QStringLiteral("Init"), objectName(), [this] { initEditor(); });
    bool loaded = true;
    bool found = true;
    // If init failed, LoadData still runs when closing on init errors is off.
    if (mode == Mode::Edit && (initialised || !m_closeOnInitError))
        loaded = ErrorTrap::run(QStringLiteral("Init"), objectName(), [this, &found]() -> Result<void> {
            const Result<Load> shown = LoadData(m_key);
            if (!shown)
                return shown.failure();
            found = *shown == Load::Shown;
            return {};
        });
    // Runs before any early return, so the limits are restored on every path.
    restoreLengthLimits();
    // The failing step's box has already been shown by ErrorTrap::run.
    if ((!initialised || !loaded) && m_closeOnInitError)
        return false;
    // found stays true in add mode, so only an edit can get here.
    if (loaded && !found) {
        showFailure(Failure::refusal(vanishedText(), m_vanishedIcon));
        return false;
    }
    Dialogs::execModal(this);
    // SaveData sets m_result while the dialog runs; in the add loop it stays true after the first
    // save.
    return m_result;
}

bool EditorBase::SaveData()
{
    if (!CheckData())
        return false;
    const Result<QString> stored = attempt([this]() -> Result<QString> {
        if (m_ownTransaction)
            return storeData();
        // The transaction ends when the lambda returns; without a commit (a failure or an empty
        // key) nothing is kept.
        DbConnection::Transaction transaction;
        const Result<QString> key = storeData();
        if (key && !key->isEmpty())
            transaction.commit();
        return key;
    });
    // Boxes only once the transaction is over.
    if (!stored) {
        afterFailedStore();
        showFailure(stored.failure());
        return false;
    }
    // An empty key means the edited record is gone.
    if (stored->isEmpty()) {
        vanished();
        return false;
    }
    m_key = *stored;
    m_result = true;
    afterStore();
    if (m_mode == Mode::Add && m_addLoop)
        clearForNext();
    else
        accept();
    return true;
}

void EditorBase::vanished()
{
    showFailure(Failure::refusal(vanishedText(), m_vanishedIcon));
    reject();
}

void EditorBase::showFailure(const Failure &failure, const QString &procedure)
{
    // With no procedure given, the failure is placed in the store's procedure, "SaveData" unless
    // it was changed.
    ErrorTrap::show(failure.within(procedure.isEmpty() ? m_storeProcedure : procedure, objectName()), this);
}

bool EditorBase::failCheck(QWidget *field, const QString &text, QMessageBox::Icon icon)
{
    showFailure(Failure::refusal(text, ErrorTrap::iconOf(icon)).focusOn(field));
    return false;
}

void EditorBase::connectButtons(QPushButton *ok, QPushButton *cancel)
{
    if (ok)
        connect(ok, &QPushButton::clicked, this, [this] { SaveData(); });
    if (cancel)
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}
