#include "Dialogs.h"

#include "AppState.h"
#include "DbConnection.h"
#include "NotedFailures.h"

#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>

namespace Dialogs {

namespace {
MessageHandler g_messageHandler;
ModalHandler g_modalHandler;
bool g_transactionOpen = false;
QList<Shown> g_held;
int g_asked = 0;

// Room beside the title in a title bar: the window icon, the buttons and
// their margins.
constexpr int TitleBarFrame = 160;

// A box sizes itself to its text: a short text would cut the title (window
// managers draw titles bold and larger than Qt reckons). The button row spans
// the whole box, so its width holds the box open.
void fitTitle(QMessageBox *box)
{
    auto *buttons = box->findChild<QDialogButtonBox *>();
    if (!buttons || !box->layout())
        return;
    QFont font = box->font();
    font.setBold(true);
    const QMargins m = box->layout()->contentsMargins();
    const int wanted = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + TitleBarFrame;
    buttons->setMinimumWidth(wanted - m.left() - m.right());
}

QMessageBox::StandardButton show(const Shown &shown)
{
    if (g_messageHandler)
        return g_messageHandler(shown);
    QMessageBox box(shown.icon, shown.caption, shown.text, shown.buttons);
    if (!shown.details.isEmpty())
        box.setInformativeText(shown.details);
    if (shown.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(shown.defaultButton);
    fitTitle(&box);
    // A box met during long work is answered with the ordinary pointer.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    return answer;
}

void noteAsked(const QString &what)
{
    ++g_asked;
#ifndef NDEBUG
    qWarning("Dialogs: \"%s\" asked inside a write transaction", qPrintable(what));
#else
    Q_UNUSED(what);
#endif
}

// Icons and type names without reading the files.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override { return QFileIconProvider::icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix().toUpper() + QStringLiteral(" 文件");
    }
};

} // namespace

void prepareFileDialog(QFileDialog *dialog)
{
    static NameOnlyIconProvider provider;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (dialog->iconProvider() != &provider)
        dialog->setIconProvider(&provider);
}

QMessageBox::StandardButton messageWithDetails(QMessageBox::Icon icon, const QString &text, const QString &details,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton, const QString &caption)
{
    const Shown shown{icon, text, caption.isEmpty() ? AppState::AppTitle : caption, buttons, defaultButton, details};
    if (g_transactionOpen) {
        if (buttons == QMessageBox::Ok || buttons == QMessageBox::NoButton) {
            g_held.append(shown);
            return QMessageBox::Ok;
        }
        noteAsked(text);
    }
    return show(shown);
}

QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString &caption)
{
    return messageWithDetails(icon, text, QString(), buttons, defaultButton, caption);
}

bool confirm(const QString &text, QMessageBox::StandardButton defaultButton, const QString &caption)
{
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
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
        prepareFileDialog(files);
    if (g_transactionOpen)
        noteAsked(dialog->objectName());
    // The dialog's own reads are told as it meets them, not when the
    // operation that opened it ends.
    const NotedFailures::Apart apart;
    if (g_modalHandler) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        const int result = g_modalHandler(dialog);
        if (dialog->isVisible())
            dialog->hide();
        return result;
    }
    return dialog->exec();
}

void setWriteTransactionOpen(bool open)
{
    g_transactionOpen = open;
    // A box shown here may run another save: what is left then waits for
    // that transaction's end.
    while (!g_transactionOpen && !g_held.isEmpty())
        show(g_held.takeFirst());
}

namespace {
// Boxes follow the database's write transaction from the start on.
const bool g_followsTransactions = [] {
    DbConnection::setTransactionObserver(&setWriteTransactionOpen);
    return true;
}();
} // namespace

int askedInTransaction()
{
    return g_asked;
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
