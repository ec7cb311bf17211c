#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QFileDialog;
class QWidget;

// Every message box and modal dialog of the program goes through here, so
// tests can answer them without a nested event loop.
namespace Dialogs {

struct Shown
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString details; // the smaller second text, when given
};

// A caption left empty becomes the application title.
QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                    const QString &caption = QString());

// The same box with a smaller second text under the first one (the reason
// behind a fixed message).
QMessageBox::StandardButton messageWithDetails(QMessageBox::Icon icon, const QString &text, const QString &details,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               const QString &caption = QString());

inline void information(const QString &text, const QString &caption = QString())
{
    message(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton, caption);
}
inline void critical(const QString &text, const QString &caption = QString())
{
    message(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton, caption);
}
inline void warning(const QString &text, const QString &caption = QString())
{
    message(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::NoButton, caption);
}
// OK/Cancel question; true on OK.
bool confirm(const QString &text, QMessageBox::StandardButton defaultButton = QMessageBox::Ok,
             const QString &caption = QString());
// Yes/No question; true on Yes.
bool askYesNo(const QString &text, QMessageBox::StandardButton defaultButton = QMessageBox::Yes,
              const QString &caption = QString());

// Runs a dialog modally and answers its result (QDialog::Accepted / Rejected).
int execModal(QDialog *dialog);

// Every file dialog of the program, right after it is made (before it is
// given a folder): Qt's own dialog, with icons and type names from the file
// name alone. Qt's default reads each listed file's first bytes to tell its
// type; opening and closing the database file (or its WAL index) that way
// would drop this program's SQLite locks on it.
void prepareFileDialog(QFileDialog *dialog);

// The database layer says when its write transaction opens and closes
// (Dialogs follows it through DbConnection::setTransactionObserver). A
// plain message (an OK button only) raised meanwhile waits and is shown, in
// order, once the transaction is over, so no box keeps the write lock while
// the desk reads it. A question or a modal dialog needs its answer at once:
// it is still shown, and counted.
void setWriteTransactionOpen(bool open);
// Questions and modal dialogs shown with a write transaction open, since start.
int askedInTransaction();

// Test hooks. A message handler answers instead of a box; a modal handler
// drives the dialog (already shown) and answers its result.
using MessageHandler = std::function<QMessageBox::StandardButton(const Shown &)>;
using ModalHandler = std::function<int(QDialog *)>;
void setMessageHandler(MessageHandler handler);
void setModalHandler(ModalHandler handler);

} // namespace Dialogs
