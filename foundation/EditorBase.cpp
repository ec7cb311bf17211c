/*
 * Drives an add-or-edit dialog through its hooks. Add and Edit record the mode and key, then run
 * InitEditor under the error trap. Edit also runs LoadData, which answers whether the row still
 * exists. The dialog is then shown modally, and the call answers whether a save succeeded.
 * SaveData, wired to the OK button by connectButtons, runs CheckData and then StoreData, inside a
 * transaction unless the editor keeps its own. On success it keeps the stored key, calls
 * AfterStore, and either clears for the next entry or closes.
 */
#include "EditorBase.h"

#include "DbAccess.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

EditorBase::EditorBase(QWidget *parent) : QDialog(parent)
{}

QString EditorBase::DefaultVanishedText()
{
    return QStringLiteral("未找到您要修改的数据，可能已被删除！");
}

QString EditorBase::VanishedText() const
{
    return DefaultVanishedText();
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
    // The result is reset on each run, so a reused dialog answers false unless this run saves.
    m_result = false;
    if (!ErrorTrap::run(QStringLiteral("Init"), objectName(), [this] { InitEditor(); }) && m_closeOnInitError)
        return false;
    if (mode == Mode::Edit) {
        // This starts true, so a LoadData that throws (loaded false, dialog kept open) does not
        // also raise the vanished box.
        bool found = true;
        const bool loaded = ErrorTrap::run(QStringLiteral("Init"), objectName(),
                                           [this, &found] { found = LoadData(m_key); });
        if (!loaded && m_closeOnInitError)
            return false;
        if (loaded && !found) {
            Dialogs::warning(VanishedText());
            return false;
        }
    }
    Dialogs::execModal(this);
    return m_result;
}

bool EditorBase::SaveData()
{
    if (!CheckData())
        return false;
    QString stored;
    std::exception_ptr error;
    try {
        if (m_ownTransaction) {
            stored = StoreData();
        } else {
            ZRmdDbAccess::Transaction transaction;
            stored = StoreData();
            // StoreData answers the stored row's key; an empty key means the row was gone, and the
            // transaction then ends without a commit.
            if (!stored.isEmpty())
                transaction.commit();
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Boxes only once the transaction is over.
    if (error) {
        ReportStoreError(error);
        return false;
    }
    if (stored.isEmpty()) {
        vanished();
        return false;
    }
    m_key = stored;
    m_result = true;
    AfterStore();
    // Only an add with m_addLoop stays open for another entry; every edit closes with accept.
    if (m_mode == Mode::Add && m_addLoop)
        ClearForNext();
    else
        accept();
    return true;
}

void EditorBase::vanished()
{
    Dialogs::warning(VanishedText());
    reject();
}

void EditorBase::ReportStoreError(std::exception_ptr error)
{
    ErrorTrap::report(error, QStringLiteral("SaveData"), objectName());
}

bool EditorBase::failCheck(QWidget *field, const QString &text, QMessageBox::Icon icon)
{
    // This always answers false, so CheckData can return its result directly.
    Dialogs::message(icon, text);
    if (!field)
        return false;
    // Bring forward every tab page or stacked page that holds the field.
    for (QWidget *child = field, *parent = field->parentWidget(); parent && child != this;
         child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (!stack || stack->indexOf(child) < 0)
            continue;
        // A tab widget's pages sit in its stack; its tab bar must follow.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    ZRmdForm::SelectControl(field);
    return false;
}

void EditorBase::connectButtons(QPushButton *ok, QPushButton *cancel)
{
    if (ok)
        connect(ok, &QPushButton::clicked, this, [this] { SaveData(); });
    if (cancel)
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}
