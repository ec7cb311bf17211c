/*
 * Routes every message box and modal dialog through two optional handlers kept in this file and
 * set by setMessageHandler and setModalHandler. With a handler set, a message is handed to it as a
 * Shown record, and a dialog is shown without its own event loop while the handler supplies the
 * result. With none set, a real QMessageBox or QDialog::exec runs. The helpers message, confirm
 * and askYesNo all funnel into messageWithDetails, so a handler sees every box.
 */
#include "Dialogs.h"

#include "AppState.h"

#include <QDialog>

namespace Dialogs {

namespace {
MessageHandler g_messageHandler;
ModalHandler g_modalHandler;
} // namespace

QMessageBox::StandardButton messageWithDetails(QMessageBox::Icon icon, const QString &text,
                                               const QString &details, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton, const QString &caption)
{
    // The empty caption is swapped for ZRmdMain::AppTitle before the handler is asked, so a
    // handler always sees the caption a real box would show.
    Shown shown{icon, text, caption.isEmpty() ? ZRmdMain::AppTitle : caption, buttons, defaultButton, details};
    if (g_messageHandler)
        return g_messageHandler(shown);
    QMessageBox box(icon, shown.caption, text, buttons);
    if (!details.isEmpty())
        box.setInformativeText(details);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec answers the clicked standard button as an int, cast back to the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString &caption)
{
    return messageWithDetails(icon, text, QString(), buttons, defaultButton, caption);
}

bool confirm(const QString &text, QMessageBox::StandardButton defaultButton, const QString &caption)
{
    // Any answer other than Ok, including one a handler returns, reads as false.
    return message(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, defaultButton, caption)
        == QMessageBox::Ok;
}

bool askYesNo(const QString &text, QMessageBox::StandardButton defaultButton, const QString &caption)
{
    return message(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, defaultButton, caption)
        == QMessageBox::Yes;
}

int execModal(QDialog *dialog)
{
    if (g_modalHandler) {
        // On the handler path the dialog is shown application-modal but not run. If the handler
        // returns with it still visible, it is hidden so it does not outlive the call.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        const int result = g_modalHandler(dialog);
        if (dialog->isVisible())
            dialog->hide();
        return result;
    }
    return dialog->exec();
}

void setMessageHandler(MessageHandler handler)
{
    g_messageHandler = std::move(handler);
}

void setModalHandler(ModalHandler handler)
{
    g_modalHandler = std::move(handler);
}

} // namespace Dialogs
