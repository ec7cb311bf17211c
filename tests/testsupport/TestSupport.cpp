/*
 * Lets window tests run without a person. MessageRecorder and ModalDriver each install a handler
 * in Dialogs in their constructor and set an empty one in their destructor, so each answers only
 * while it is alive. The list helpers read a ListView row by row into strings a test can compare,
 * and shot saves a widget's image only when QEL_SHOT_DIR is set.
 */
#include "TestSupport.h"

#include "ListView.h"

#include <QDialog>
#include <QDir>
#include <QWidget>

namespace TestSupport {

MessageRecorder::MessageRecorder()
{
    // Each box is recorded before it is answered. A queued answer comes first; with the queue
    // empty, Ok is chosen if offered, then Yes, else Ok anyway, so a Yes/No box gets Yes.
    Dialogs::setMessageHandler([this](const Dialogs::Shown &s) {
        shown.append(s);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (s.buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (s.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    // The lambda captures this, so the handler must be cleared before the recorder goes away.
    Dialogs::setMessageHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

ModalDriver::ModalDriver()
{
    // The name is recorded before the action runs, so a dialog opened by an action comes after its
    // opener in shown.
    Dialogs::setModalHandler([this](QDialog *dialog) {
        const QString name = dialog->objectName();
        shown << name;
        // operator[] makes an empty queue for a name never registered, which leads into the reject
        // branch.
        QList<Action> &queue = m_actions[name];
        if (queue.isEmpty()) {
            unanswered << name;
            dialog->reject();
            return int(QDialog::Rejected);
        }
        const Action action = queue.takeFirst();
        // Rejected is set first, so an action that neither accepts nor rejects yields Rejected.
        dialog->setResult(QDialog::Rejected);
        action(dialog);
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    });
}

ModalDriver::~ModalDriver()
{
    Dialogs::setModalHandler({});
}

void ModalDriver::on(const QString &objectName, Action action)
{
    // Actions are kept per name in call order, and each showing takes one.
    m_actions[objectName].append(std::move(action));
}

QList<QStringList> listRows(const ListView *list)
{
    QList<QStringList> out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->texts(r);
    return out;
}

QStringList listColumn(const ListView *list, int column)
{
    QStringList out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->text(r, column);
    return out;
}

QStringList listKeys(const ListView *list)
{
    QStringList out;
    for (int r = 0; r < list->itemCount(); ++r)
        out << list->itemKey(r);
    return out;
}

// Duplicate keys are kept; only the order is dropped.
QStringList listKeySet(const ListView *list)
{
    QStringList out = listKeys(list);
    out.sort();
    return out;
}

void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QEL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Lets pending layout and paint events run so the grab shows the current state.
    QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace TestSupport
